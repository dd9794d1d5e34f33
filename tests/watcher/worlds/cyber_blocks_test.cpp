#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/decode.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/lazy_column.h"
#include "kit/spinner.h"
#include "kit/skins.h"
#include "net/act.h"
#include "net/feed.h"
#include "standin/watcher/watcher_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "watcher/cards/cyber_details.h"
#include "watcher/cards/cyber_glass.h"
#include "watcher/worlds/cyber_guard_panel.h"
#include "watcher/records/cyber_records.h"
#include "watcher/actions/cyber_treat.h"
#include "watcher/cards/cyber_treat_block.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_blocks_test {

namespace {

// gtest puts this after the suite's name, so a failing row is known by its word and not by a
// number; two rows of one suite may not share a name.
template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

// Rows describe records as JSON and let decode fill them in, because many of them are about fields
// that are absent, which a struct built by hand would not put to the test.
CyberGuard guardWith(const char *json)
{
    return CyberGuard::decode(Json::parse(QByteArray(json)));
}

CyberFinding findingWith(const char *json)
{
    return CyberFinding::decode(Json::parse(QByteArray(json)));
}

CyberMachine machineWith(const char *json)
{
    return CyberMachine::decode(Json::parse(QByteArray(json)));
}

// The widget of that object name that is visible in the window's tree now.
template <typename W = QWidget> W *shown(QWidget &root, const QString &name)
{
    // isVisibleTo asks whether the widget would show if the root did, so this works on a root that
    // was never shown. Several widgets may carry one name, for instance two entries of one source;
    // hidden ones are passed over, and null means that none is visible.
    for (W *widget : root.findChildren<W *>(name)) {
        if (widget->isVisibleTo(&root))
            return widget;
    }
    return nullptr;
}

void settle()
{
    // One pass may not be enough: handling an event can post new ones, as when a new size leads to
    // a layout and that to new cards.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

TEST(GuardCounts, GroupDigitsInTheDeviceLocaleAndShowWholeBeyond32Bits)
{
    // A default-constructed QLocale is the default of that moment. The EXPECT checks below do not
    // return early, so the line that puts it back is reached even when one fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(CyberGuardWords::count(std::nullopt), u"0"_s);
    EXPECT_EQ(CyberGuardWords::count(1284), u"1,284"_s);
    // Above 4,294,967,295, the most that 32 bits hold, so a narrower type on the way would show
    // another number.
    EXPECT_EQ(CyberGuardWords::count(5'000'000'000LL), u"5,000,000,000"_s);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(CyberGuardWords::count(1284), u"1.284"_s);
    QLocale::setDefault(before);
}

TEST(GuardEvidence, IsPlainQuotedTextWithoutControlCharacters)
{
    // The tab, the line break and the bell character each become one space, and curly quotes go
    // around the whole.
    EXPECT_EQ(CyberGuardWords::quoted(u"a\tb\nc\u0007d"_s), u"\u201ca b c d\u201d"_s);
    const QString huge = QString(100'000, u'x');
    const QString quoted = CyberGuardWords::quoted(huge);
    // Evidence is cut rather than shown in full: 100,000 characters must come out below 2,000,
    // starting with the beginning of the text.
    EXPECT_LT(quoted.size(), 2000);
    EXPECT_TRUE(quoted.startsWith(u"\u201cxxx"_s));
}

struct SeparatorRow
{
    const char *name;
    const char *guard;
    std::vector<bool> lines;
};
class Separators : public testing::TestWithParam<SeparatorRow>
{
};
TEST_P(Separators, FollowTheIdentityOfTheFirstCut)
{
    const CyberGuard guard = guardWith(GetParam().guard);
    std::vector<bool> lines;
    for (qsizetype i = 0; i < guard.recent.size(); ++i)
        lines.push_back(CyberGuardWords::separated(guard.recent, i));
    EXPECT_EQ(lines, GetParam().lines);
}
// An entry gets a separator when its at and source differ from those of the first. In
// TwinOfTheFirst the third entry has at 1 and source a like the first, so the flags are false,
// true, false although it stands last; two empty entries are equal as well and get none.
INSTANTIATE_TEST_SUITE_P(Rows, Separators,
    testing::Values(SeparatorRow {"One", R"({"recent":[{"at":1,"source":"a"}]})", {false}},
        SeparatorRow {"Three", R"({"recent":[{"at":1,"source":"a"},{"at":2,"source":"a"},{"at":3}]})",
            {false, true, true}},
        SeparatorRow {"TwinOfTheFirst",
            R"({"recent":[{"at":1,"source":"a"},{"at":2},{"at":1,"source":"a"}]})", {false, true, false}},
        SeparatorRow {"NeitherAtNorSource", R"({"recent":[{},{}]})", {false, false}}),
    rowName<SeparatorRow>);

// The panel against a plain record, with an Act that runs nothing.
struct PanelRow
{
    const char *name;
    const char *guard;
    const char *title;
    bool on;
    bool warning;
    const char *counters; // checked, cut, day
    int model; // 0 none, 1 online, 2 not answering
    bool blockedCaption;
    bool recentCaption;
};
class GuardPanels : public testing::TestWithParam<PanelRow>
{
protected:
    void SetUp() override
    {
        L::setCurrent(L::Language::En);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};
TEST_P(GuardPanels, ShowTheRecordAsGiven)
{
    // Declared before the root, so it is destroyed after the panel that was given it.
    Act act;
    QWidget root;
    auto *panel = new CyberGuardPanel(
        guardWith(GetParam().guard), act, []() -> QCoro::Task<> { co_return; }, [](const std::exception *) {},
        Skins::current().accent, &root);
    (void)panel;
    // Takes the first ClampedText found below the root as the title, which ties the test to the
    // panel's order of children; value(0) gives null on an empty list.
    auto *title = root.findChildren<ClampedText *>().value(0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text().toStdString(), GetParam().title);
    auto *switcher = root.findChild<CyberGuardSwitch *>(u"cyber.guard.switch"_s);
    ASSERT_TRUE(switcher);
    EXPECT_EQ(switcher->isOn(), GetParam().on);
    // The capsule of the guard, not a plain switch: its shield, its word and what it says aloud.
    EXPECT_EQ(switcher->text(), GetParam().on ? u"On"_s : u"Turn on"_s);
    EXPECT_EQ(switcher->symbol(), GetParam().on ? u"checkmark.shield.fill"_s : u"shield.slash"_s);
    EXPECT_EQ(switcher->accessibleName(),
        GetParam().on ? u"Injection Guard is on, turn off"_s : u"Turn the Injection Guard on"_s);
    const QString counters = root.findChild<QLabel *>(u"cyber.guard.checked"_s)->text() + u' '
        + root.findChild<QLabel *>(u"cyber.guard.cut"_s)->text() + u' '
        + root.findChild<QLabel *>(u"cyber.guard.day"_s)->text();
    EXPECT_EQ(counters.toStdString(), GetParam().counters);
    QWidget *model = root.findChild<QWidget *>(u"cyber.guard.model"_s);
    EXPECT_EQ(model->isVisibleTo(&root), GetParam().model != 0);
    if (GetParam().model == 1) {
        EXPECT_TRUE(model->accessibleName().startsWith(u"Our own model reads"_s));
    }
    if (GetParam().model == 2) {
        EXPECT_TRUE(model->accessibleName().startsWith(u"Our own model is not answering"_s));
    }
    // Stays false both when the text does not exist and when it is there but hidden, since a row
    // only cares about what is seen. The captions below are read the same way.
    bool warning = false;
    for (ClampedText *text : root.findChildren<ClampedText *>()) {
        if (text->text().startsWith(u"The guard's model is missing"_s))
            warning = text->isVisibleTo(&root);
    }
    EXPECT_EQ(warning, GetParam().warning);
    bool blocked = false;
    bool recent = false;
    for (QLabel *label : root.findChildren<QLabel *>()) {
        if (label->text() == u"Blocked sources"_s)
            blocked = label->isVisibleTo(&root);
        if (label->text() == u"Cut most recently"_s)
            recent = label->isVisibleTo(&root);
    }
    EXPECT_EQ(blocked, GetParam().blockedCaption);
    EXPECT_EQ(recent, GetParam().recentCaption);
}
// An absent enabled counts as on, and an absent counter as 0. In these rows the model warning goes
// with a record that has no engine field. A model without online counts as not answering, which
// differs from having no model, where its line is hidden. One entry is enough to show a list's
// caption, even an empty object in recent.
INSTANTIATE_TEST_SUITE_P(Rows, GuardPanels,
    testing::Values(PanelRow {"EnabledAbsent", "{}", "Guarding now", true, true, "0 0 0", 0, false, false},
        PanelRow {"EnabledTrue", R"({"enabled":true,"engine":"rules"})", "Guarding now", true, false, "0 0 0",
            0, false, false},
        PanelRow {"EnabledFalse", R"({"enabled":false,"engine":""})", "Off", false, false, "0 0 0", 0, false,
            false},
        PanelRow {"OneCounterAbsent", R"({"stats":{"runs":1284,"fixes_24h":5000000000}})", "Guarding now",
            true, true, "1,284 0 5,000,000,000", 0, false, false},
        PanelRow {"ModelOnline", R"({"model":{"online":true,"checked":3}})", "Guarding now", true, true,
            "0 0 0", 1, false, false},
        PanelRow {"ModelOnlineAbsent", R"({"model":{"checked":3}})", "Guarding now", true, true, "0 0 0", 2,
            false, false},
        PanelRow {"Lists", R"({"blocked":[{"source":"mail"}],"recent":[{}]})", "Guarding now", true, true,
            "0 0 0", 0, true, true}),
    rowName<PanelRow>);

// A panel shown in a window of a page's size, inside a scroll area as the page places it: the
// cards of its lists exist only near what is on screen.
struct ShownPanel
{
    // Sets up the page in the order the lazy lists need: the panel goes into the page, the page
    // into the scroll area, and only then is it shown and settled, so that the cards near the top
    // exist when the constructor returns. The area owns the page and with it the panel; the Act
    // stays the caller's and must outlive this object.
    explicit ShownPanel(const CyberGuard &guard, Act &act)
    {
        area.setWidgetResizable(true);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        panel = new CyberGuardPanel(
            guard, act, []() -> QCoro::Task<> { co_return; }, [](const std::exception *) {},
            Skins::current().accent, page);
        column->addWidget(panel);
        area.setWidget(page);
        area.resize(440, 900);
        area.show();
        settle();
    }
    QScrollArea area;
    CyberGuardPanel *panel = nullptr;
};

TEST(GuardPanel, TwoEntriesOfOneSourceShareOneBusyKey)
{
    Act act;
    std::shared_ptr<bool> release = std::make_shared<bool>(false);
    ShownPanel shownPanel(
        guardWith(R"({"blocked":[{"source":"mail"},{"source":"mail"},{"source":"web"}]})"), act);
    QWidget &root = shownPanel.area;
    const QList<QAbstractButton *> mail = root.findChildren<QAbstractButton *>(u"cyber.guard.release.mail"_s);
    ASSERT_EQ(mail.size(), 2);
    // Runs under the key that the panel uses for releasing this source, without a click, so the
    // buttons must react to the Act itself. It ends only when the flag is set.
    act.run(u"release-mail"_s, [release]() -> QCoro::Task<> {
        while (!*release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    });
    // Read without turning the event loop: the key is busy as soon as run returns.
    EXPECT_FALSE(mail.at(0)->isEnabled());
    EXPECT_FALSE(mail.at(1)->isEnabled());
    EXPECT_TRUE(root.findChild<QAbstractButton *>(u"cyber.guard.release.web"_s)->isEnabled());
    *release = true;
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"release-mail"_s); }));
    EXPECT_TRUE(mail.at(0)->isEnabled());
}

TEST(GuardPanel, TheSwitchSpinsAndRefusesWhileItsWriteRuns)
{
    Act act;
    ShownPanel shownPanel(guardWith(R"({"enabled":false})"), act);
    auto *switcher = shownPanel.area.findChild<CyberGuardSwitch *>(u"cyber.guard.switch"_s);
    ASSERT_TRUE(switcher);
    std::shared_ptr<bool> release = std::make_shared<bool>(false);
    // The write is only played here: the task changes nothing, so once it ends the switch must
    // show off again.
    act.run(u"guard"_s, [release]() -> QCoro::Task<> {
        while (!*release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    });
    EXPECT_TRUE(switcher->isBusy());
    EXPECT_TRUE(switcher->symbol().isEmpty()); // the spinner in the shield's place
    EXPECT_EQ(switcher->text(), u"Turn on"_s);
    // Counts turned from here on; a click on a busy switch must not emit it, or a second write
    // could start.
    QSignalSpy turned(switcher, &CyberGuardSwitch::turned);
    switcher->click();
    EXPECT_EQ(turned.count(), 0);
    *release = true;
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"guard"_s); }));
    EXPECT_EQ(switcher->symbol(), u"shield.slash"_s);
}

// Two thousand cards of each list used to be built at once, most of a second before the page showed.
TEST(GuardPanel, KeepsCardsByIdentityAcrossRefreshesAndTakesThousands)
{
    Act act;
    QString json = u"{\"blocked\":["_s;
    for (int i = 0; i < 2000; ++i)
        json += (i ? u","_s : QString()) + u"{\"source\":\"s%1\",\"evidence\":\"e\"}"_s.arg(i);
    // at begins at 1 and goes up, so the 2000 entries of recent have identities of their own even
    // though they share one source.
    json += u"],\"recent\":["_s;
    for (int i = 0; i < 2000; ++i)
        json += (i ? u","_s : QString()) + u"{\"at\":%1,\"source\":\"s\"}"_s.arg(i + 1);
    json += u"]}"_s;
    const CyberGuard big = CyberGuard::decode(Json::parse(json.toUtf8()));
    ShownPanel shownPanel(big, act);
    QWidget &root = shownPanel.area;
    // Of 4000 records fewer than 100 cards may exist. The lower bound keeps the test from passing
    // on an empty panel.
    const qsizetype built = root.findChildren<CyberGuardPiece *>().size();
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 100);
    // The same pointer before and after refresh shows that a card is kept by its identity, so a
    // button does not vanish under a press.
    QAbstractButton *kept = shown<QAbstractButton>(root, u"cyber.guard.release.s1"_s);
    ASSERT_TRUE(kept);
    shownPanel.panel->refresh(big);
    settle();
    EXPECT_EQ(shown<QAbstractButton>(root, u"cyber.guard.release.s1"_s), kept);
    // The last card is reached by scrolling and is the source's own.
    QScrollBar *bar = shownPanel.area.verticalScrollBar();
    auto *blocked = root.findChild<LazyColumn *>(u"cyber.guard.blocked"_s);
    ASSERT_TRUE(blocked);
    // Rows measured on the way in move the ones after them: scroll until the last one stands still.
    EXPECT_TRUE(waitUntil([&] {
        // Indexes count from 0, so 1999 is the last of 2000; the row lands 100 pixels below the
        // view's top edge.
        bar->setValue(blocked->mapTo(shownPanel.area.widget(), blocked->rowRect(1999).topLeft()).y() - 100);
        settle();
        return shown<QAbstractButton>(root, u"cyber.guard.release.s1999"_s) != nullptr;
    }));
    // Checked again at the far end: cards left behind must go, or scrolling would pile them up.
    EXPECT_LT(root.findChildren<CyberGuardPiece *>().size(), 100);
}

// The treatment block on its own, against hand-made findings.
class TreatBlock : public testing::Test
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }

    // The block belongs to root. Its two callbacks write into others and treated, so a test can
    // see which was called and with which option.
    CyberTreatBlock *block(const char *finding, const char *machine)
    {
        return new CyberTreatBlock(
            findingWith(finding), machineWith(machine), act, [this] { ++others; },
            [this](const CyberOption &option) { treated << option.id; }, &root);
    }
    void click(const QString &name)
    {
        QAbstractButton *button = shown<QAbstractButton>(root, name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        settle();
    }

    Act act;
    QWidget root;
    int others = 0;
    QStringList treated;
};

const char *const twoOptions
    = R"({"id":"f1","severity":"critical","options":[{"id":"a","title":"Remove"},{"id":"b","title":"Keep","detail":"Mine"}]})";
const char *const online = R"({"online":true})";

TEST_F(TreatBlock, PickingShowsTheButtonAndTreatingClearsThePick)
{
    CyberTreatBlock *b = block(twoOptions, online);
    EXPECT_EQ(shown(root, u"cyber.treat.f1"_s), nullptr);
    click(u"cyber.option.f1.a"_s);
    EXPECT_EQ(b->picked(), u"a"_s);
    EXPECT_TRUE(shown<QAbstractButton>(root, u"cyber.option.f1.a"_s)->isChecked());
    QAbstractButton *treat = shown<QAbstractButton>(root, u"cyber.treat.f1"_s);
    ASSERT_TRUE(treat);
    EXPECT_EQ(treat->text(), u"Treat now: Remove"_s);
    EXPECT_TRUE(treat->isEnabled());
    // A second click on the picked option takes the pick back, and the button goes with it.
    click(u"cyber.option.f1.a"_s);
    EXPECT_EQ(b->picked(), std::nullopt);
    EXPECT_EQ(shown(root, u"cyber.treat.f1"_s), nullptr);
    click(u"cyber.option.f1.b"_s);
    // The callback must receive b although the block drops the pick in the same click.
    click(u"cyber.treat.f1"_s);
    EXPECT_EQ(treated, QStringList {u"b"_s});
    EXPECT_EQ(b->picked(), std::nullopt);
    EXPECT_EQ(shown(root, u"cyber.treat.f1"_s), nullptr);
}

TEST_F(TreatBlock, SomethingElseIsNeverPickedAndCallsOtherEachTime)
{
    block(twoOptions, online);
    // Clicked twice to show that the row is a plain action: it does not stay checked, so a second
    // click is not taken as undoing the first.
    click(u"cyber.option.f1.other"_s);
    click(u"cyber.option.f1.other"_s);
    EXPECT_EQ(others, 2);
    EXPECT_FALSE(shown<QAbstractButton>(root, u"cyber.option.f1.other"_s)->isChecked());
    EXPECT_EQ(shown(root, u"cyber.treat.f1"_s), nullptr);
}

// An option's title is shown whole however long, and its detail line is in the skin's dim colour.
TEST(CyberChoice, TitleIsWholeAndTheDetailDim)
{
    const QString title
        = u"Close the remote desktop port on this computer and keep it closed after the next restart"_s;
    CyberChoiceRow row(title, u"Takes a minute"_s, false, Skins::current().accent, QString(), {});
    const QList<ClampedText *> texts = row.findChildren<ClampedText *>();
    ASSERT_EQ(texts.size(), 2);
    // Wrapped at a width of 140 pixels. Joining the lines with spaces gives back the title only if
    // no word was cut or lost.
    const QStringList lines = texts[0]->shownLines(140);
    EXPECT_GT(lines.size(), 2);
    EXPECT_EQ(lines.join(u' '), title);
    EXPECT_EQ(texts[1]->color(), Skins::current().dim.resolve());
    // Without this the check above would prove little in a skin whose dim and text colours are
    // equal.
    EXPECT_NE(texts[1]->color(), Skins::current().text.resolve());
}

// An option's detail was cut at eight lines; it is shown whole, as its title is.
TEST(CyberChoice, TheDetailIsShownWhole)
{
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << u"step%1 done"_s.arg(i);
    const QString detail = words.join(u' ');
    CyberChoiceRow row(u"Remove"_s, detail, false, Skins::current().accent, QString(), {});
    const QList<ClampedText *> texts = row.findChildren<ClampedText *>();
    ASSERT_EQ(texts.size(), 2);
    const QStringList lines = texts[1]->shownLines(140);
    EXPECT_GT(lines.size(), 8);
    EXPECT_EQ(lines.join(u' '), detail);
}

TEST_F(TreatBlock, NoOptionsLeaveOnlySomethingElse)
{
    block(R"({"id":"f1"})", online);
    EXPECT_EQ(root.findChildren<CyberChoiceRow *>().size(), 1);
    EXPECT_TRUE(shown(root, u"cyber.option.f1.other"_s));
}

TEST_F(TreatBlock, AReloadThatDropsThePickedOptionHidesTheButtonUntilItReturns)
{
    CyberTreatBlock *b = block(twoOptions, online);
    click(u"cyber.option.f1.b"_s);
    // The pick is remembered by option id and is not cleared when the option is gone from the
    // finding; only the button hides. When the same id comes back the user's choice is still
    // there.
    b->refresh(findingWith(R"({"id":"f1","severity":"critical","options":[{"id":"a","title":"Remove"}]})"),
        machineWith(online));
    EXPECT_EQ(shown(root, u"cyber.treat.f1"_s), nullptr);
    EXPECT_EQ(b->picked(), u"b"_s);
    b->refresh(findingWith(twoOptions), machineWith(online));
    EXPECT_TRUE(shown(root, u"cyber.treat.f1"_s));
}

struct MachineRow
{
    const char *name;
    const char *machine;
    bool pick;
    bool button;
    bool enabled;
    bool note;
};
class TreatButtons : public TreatBlock, public testing::WithParamInterface<MachineRow>
{
};
TEST_P(TreatButtons, FollowTheMachine)
{
    block(twoOptions, GetParam().machine);
    if (GetParam().pick)
        click(u"cyber.option.f1.a"_s);
    QAbstractButton *treat = shown<QAbstractButton>(root, u"cyber.treat.f1"_s);
    EXPECT_EQ(treat != nullptr, GetParam().button);
    if (treat) {
        EXPECT_EQ(treat->isEnabled(), GetParam().enabled);
    }
    EXPECT_EQ(shown(root, u"cyber.treat.offline"_s) != nullptr, GetParam().note);
}
// The offline note comes with the pick: an offline machine with nothing picked shows neither
// button nor note. A busy machine also disables the button, but without a note.
INSTANTIATE_TEST_SUITE_P(Rows, TreatButtons,
    testing::Values(MachineRow {"OfflinePicked", R"({"online":false})", true, true, false, true},
        MachineRow {"OfflineNotPicked", R"({"online":false})", false, false, false, false},
        MachineRow {"OnlineBusy", R"({"online":true,"busy":{"what":"check"}})", true, true, false, false},
        MachineRow {"OnlineFree", R"({"online":true})", true, true, true, false}),
    rowName<MachineRow>);

// width is the window's fixed width in pixels and lines the number of lines the label must take at
// it, so the right pairs depend on the fonts in use.
struct TreatLabelRow
{
    const char *name;
    L::Language language;
    const char *title;
    int width;
    int lines;
};
class TreatLabels : public TreatBlock, public testing::WithParamInterface<TreatLabelRow>
{
protected:
    // The language is global, so later tests would otherwise run in that of the last row.
    void TearDown() override { L::setCurrent(L::Language::En); }
};
TEST_P(TreatLabels, WrapOnTwoLinesAndKeepAFingersHeight)
{
    L::setCurrent(GetParam().language);
    const QString finding = uR"({"id":"f1","severity":"critical","options":[{"id":"a","title":"%1"}]})"_s.arg(
        QString::fromUtf8(GetParam().title));
    auto *b = new CyberTreatBlock(
        findingWith(finding.toUtf8().constData()), machineWith(online), act, [] {},
        [](const CyberOption &) {}, &root);
    b->setLayoutDirection(GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    root.setFixedWidth(GetParam().width);
    auto *column = new QVBoxLayout(&root);
    column->setContentsMargins({});
    column->addWidget(b);
    root.show();
    click(u"cyber.option.f1.a"_s);
    auto *treat = shown<CyberTreatButton>(root, u"cyber.treat.f1"_s);
    ASSERT_TRUE(treat);
    settle();
    const QStringList lines = treat->lines(treat->width());
    ASSERT_EQ(lines.size(), GetParam().lines) << lines.join(u" | "_s).toStdString();
    // Shown whole: every word of the label is on one of its lines, and no line is cut.
    EXPECT_EQ(lines.join(u' ').simplified(), treat->text().simplified());
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(u'…')) << line.toStdString();
        EXPECT_LE(treat->fontMetrics().horizontalAdvance(line), treat->width() - 20);
    }
    // Two lower bounds: 44 pixels whatever the text, and 8 more than the lines take. With a line
    // spacing of 20, two lines need 2 * 20 + 8 = 48, so there the second bound decides.
    EXPECT_GE(treat->height(), 44);
    // Its lines stand inside it with room above and below.
    EXPECT_GE(treat->height(), GetParam().lines * treat->fontMetrics().lineSpacing() + 8);
}
INSTANTIATE_TEST_SUITE_P(Rows, TreatLabels,
    testing::Values(TreatLabelRow {"EnglishShort", L::Language::En, "Remove", 360, 1},
        TreatLabelRow {"EnglishNarrow", L::Language::En, "Remove the helper from login items", 240, 2},
        TreatLabelRow {"RussianLong", L::Language::Ru, "Удалить помощника из автозагрузки", 300, 2},
        TreatLabelRow {"HebrewLong", L::Language::He, "להסיר את העוזר מפריטי ההתחברות", 260, 2},
        TreatLabelRow {"HebrewShort", L::Language::He, "להסיר", 360, 1}),
    rowName<TreatLabelRow>);

TEST_F(TreatBlock, RunsAloneWhileTheKeyOrTheFeedSaysSo)
{
    // The finding has both treating and an old treatment. Running wins: neither the outcome nor
    // the something-else row is shown.
    CyberTreatBlock *b = block(R"({"id":"f1","treating":true,"treatment":{"ok":true,"choice":"x"}})", online);
    EXPECT_TRUE(shown(root, u"cyber.treating.f1"_s));
    EXPECT_EQ(shown(root, u"cyber.treated.f1"_s), nullptr);
    EXPECT_EQ(shown(root, u"cyber.option.f1.other"_s), nullptr);

    std::shared_ptr<bool> release = std::make_shared<bool>(false);
    b->refresh(findingWith(R"({"id":"f1","treatment":{"ok":false}})"), machineWith(online));
    EXPECT_EQ(shown(root, u"cyber.treating.f1"_s), nullptr);
    // This time the record does not say treating; the busy key alone must switch the block over,
    // with no refresh. Once it ends, the failed treatment in the record shows again.
    act.run(u"treat-f1"_s, [release]() -> QCoro::Task<> {
        while (!*release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    });
    EXPECT_TRUE(shown(root, u"cyber.treating.f1"_s));
    *release = true;
    ASSERT_TRUE(waitUntil([&] { return !act.isBusy(u"treat-f1"_s); }));
    EXPECT_EQ(shown(root, u"cyber.treating.f1"_s), nullptr);
    EXPECT_TRUE(shown(root, u"cyber.treated.f1"_s));
}

TEST_F(TreatBlock, AFailedTreatmentWithEmptyFieldsShowsOnlyItsWord)
{
    // Empty choice and answer are treated like absent ones, so no blank lines appear under the
    // outcome.
    block(R"({"id":"f1","treatment":{"ok":false,"choice":"","answer":""}})", online);
    QWidget *outcome = shown(root, u"cyber.treated.f1"_s);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->accessibleName(), u"The treatment failed"_s);
    EXPECT_EQ(shown(root, u"cyber.treated.choice"_s), nullptr);
    EXPECT_EQ(shown(root, u"cyber.treated.answer"_s), nullptr);
    bool again = false;
    for (ClampedText *text : root.findChildren<ClampedText *>())
        again = again || text->text() == u"Treat it again?"_s;
    EXPECT_TRUE(again);
}

TEST_F(TreatBlock, TakesAnAllEmptyTreatmentAndAHugeTitle)
{
    // A thousand letters without a space leave no natural place to break a line, and an empty
    // treatment object still counts as a treatment, so the outcome must show along with the
    // option.
    const QString title(1000, u'T');
    const QString json
        = u"{\"id\":\"f1\",\"treatment\":{},\"options\":[{\"id\":\"a\",\"title\":\"%1\"}]}"_s.arg(title);
    new CyberTreatBlock(
        CyberFinding::decode(Json::parse(json.toUtf8())), machineWith(online), act, [] {},
        [](const CyberOption &) {}, &root);
    root.resize(360, 800);
    root.show();
    settle();
    EXPECT_TRUE(shown(root, u"cyber.treated.f1"_s));
    EXPECT_TRUE(shown(root, u"cyber.option.f1.a"_s));
}

TEST(Details, HidesWithoutRowsAndShowsThemInTwoColumns)
{
    QWidget root;
    // cpu_pct alone gives the details no row to show, so the widget hides itself.
    auto *details = new CyberDetails(machineWith(R"({"device_id":"m1"})"),
        CyberVitals::decode(Json::parse(QByteArray(R"({"cpu_pct":5})"))), &root);
    EXPECT_FALSE(details->isVisibleTo(&root));
    EXPECT_EQ(details->objectName(), u"cyber.details.m1"_s);
    details->refresh(machineWith(R"({"device_id":"m1"})"),
        CyberVitals::decode(Json::parse(QByteArray(R"({"cores":8,"disk_free_gb":3})"))));
    EXPECT_TRUE(details->isVisibleTo(&root));
    EXPECT_EQ(details->accessibleName(), u"8 cores, 3 GB free"_s);
}

// The blocks as the worlds will place them, fed by the stand-in's feed with a real Act and a
// reload of that feed. Always dark: the watcher draws its glass in the night tones.
const std::vector<ShotCase> &darkLooks()
{
    // Built on the first call, so it is ready whenever gtest asks for the rows, and the reference
    // stays valid for the whole run.
    static const std::vector<ShotCase> looks {
        {"en_night", L::Language::En, true}, {"he_night", L::Language::He, true}};
    return looks;
}

// A window takes its height from the size hints, not from the height its texts need at its
// width; a page in a scroll area gives them that height.
void fitHeight(QWidget &root)
{
    root.setFixedHeight(root.layout()->totalHeightForWidth(root.width()));
}

class CyberBlocksShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
protected:
    QWidget *page(QWidget &root)
    {
        root.setAutoFillBackground(true);
        QPalette palette = root.palette();
        palette.setColor(QPalette::Window, Skins::current().shell.resolve(true));
        root.setPalette(palette);
        root.setFixedWidth(440);
        auto *column = new QVBoxLayout(&root);
        column->setContentsMargins(16, 16, 16, 16);
        return &root;
    }
};

TEST_P(CyberBlocksShots, DetailsTreatmentsAndGuard)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watchui"_s, dataFolder() + u"/shots"_s);
    Feed<CyberFeed> feed(u"webapi/cyber-watcher"_s);
    run(feed.load());
    ASSERT_NE(feed.value(), nullptr);
    const CyberMachine mac = feed.value()->machines.at(0);
    ASSERT_EQ(mac.deviceId, u"mac-studio"_s);
    Act act;

    {
        QWidget root;
        page(root);
        auto *glass = new CyberGlass(Skins::current().accent, &root);
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(mac.label, glass), 1);
        auto *spinner = new Spinner(
            16, [] { return Skins::current().accent; }, Spinner::Look::Arc, glass);
        head->addWidget(spinner);
        glass->content()->addLayout(head);
        glass->content()->addWidget(new CyberDetails(mac, *mac.lastCheck->vitals, glass));
        root.layout()->addWidget(glass);
        fitHeight(root);
        root.show();
        shots.save(root, u"details"_s);
    }

    // Refers into the copy in mac, so it stays valid when the feed loads again.
    const QList<CyberFinding> &findings = mac.lastCheck->findings;
    // An empty pick means that nothing is clicked; running asks for a picture with the finding's
    // key busy.
    struct Look
    {
        QString what;
        CyberFinding finding;
        CyberMachine machine;
        QString pick;
        bool running;
    };
    CyberMachine offline = mac;
    offline.online = false;
    CyberFinding failed = findings.at(0);
    failed.treatment = CyberTreatment {};
    failed.treatment->answer = u"The agent could not unload it: permission denied."_s;
    const QList<Look> looks {{u"offering"_s, findings.at(0), mac, findings.at(0).options.at(0).id, false},
        {u"treated"_s, findings.at(1), mac, QString(), false}, {u"failed"_s, failed, mac, QString(), false},
        {u"offline"_s, findings.at(0), offline, findings.at(0).options.at(1).id, false},
        {u"running"_s, findings.at(0), mac, QString(), true}};
    for (const Look &look : looks) {
        QWidget root;
        page(root);
        auto *glass = new CyberGlass(CyberTreat::tone(look.finding.severity), &root);
        auto *title = new CyberAuthored(look.finding.title, glass);
        glass->content()->addWidget(title);
        auto *block = new CyberTreatBlock(
            look.finding, look.machine, act, [] {}, [](const CyberOption &) {}, glass);
        glass->content()->addWidget(block);
        root.layout()->addWidget(glass);
        std::shared_ptr<bool> release = std::make_shared<bool>(false);
        if (look.running)
            act.run(CyberTreat::busyKey(look.finding.id), [release]() -> QCoro::Task<> {
                while (!*release)
                    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            });
        if (!look.pick.isEmpty()) {
            // Works before the window is shown, because shown() asks for visibility relative to
            // the root. The click comes before the fitting, as the button it brings adds height.
            shown<QAbstractButton>(root, u"cyber.option."_s + look.finding.id + u'.' + look.pick)->click();
            settle();
        }
        fitHeight(root);
        root.show();
        shots.save(root, u"treat-"_s + look.what);
        *release = true;
        // The key is made from the finding's id and several looks share one finding, so it must be
        // free before the next look is drawn.
        ASSERT_TRUE(waitUntil([&] { return act.busy().isEmpty(); }));
    }

    {
        QWidget root;
        page(root);
        QString note;
        auto *panel = new CyberGuardPanel(
            *feed.value()->guard, act, [&feed]() -> QCoro::Task<> { co_await feed.load(); },
            [&note](
                const std::exception *error) { note = error ? QString::fromUtf8(error->what()) : QString(); },
            Skins::current().accent2, &root);
        root.layout()->addWidget(panel);
        fitHeight(root);
        root.show();
        // The lists measure their cards once shown; the window then takes their real height.
        settle();
        fitHeight(root);
        shots.save(root, u"guard"_s);
        // A copy of the guard with its engine gone, switched off, and with a model that does not
        // say whether it is online.
        CyberGuard missing = *feed.value()->guard;
        missing.engine.reset();
        missing.enabled = false;
        missing.model->online.reset();
        panel->refresh(missing);
        settle();
        fitHeight(root);
        // The new height can bring other cards into view, which need a turn of the event loop
        // before the picture is taken.
        settle();
        shots.save(root, u"guard-off"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, CyberBlocksShots, testing::ValuesIn(darkLooks()), shotName);

} // namespace

} // namespace cyber_blocks_test
