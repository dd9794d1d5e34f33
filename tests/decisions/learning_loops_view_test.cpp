#include "decisions/learning_loops_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/loop_row.h"
#include "decisions/loops_hero.h"
#include "decisions/records/rux_flip.h"
#include "decisions/cards/rux_switch_card.h"
#include "decisions/cards/side_or_stack.h"
#include "kit/lazy_rows.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "net/feed.h"
#include "net/project_cache.h"
#include "net/path_segment.h"
#include "net/screen.h"
#include "app/segmented_picker.h"
#include "app/session.h"
#include "support/json_text.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace learning_loops_view_test {

namespace {

const QString listPath = u"webapi/learning-loops"_s;
const QString tone = u"reply tone"_s;
const QString lead = u"lead-score"_s;

// Gives for "reply tone" the path "webapi/learning-loops/reply%20tone/switch". The name must have
// a segment form, because the optional is dereferenced unchecked.
QString switchPath(const QString &name)
{
    return listPath + u'/' + *pathSegment(name) + u"/switch"_s;
}

class LoopsPage : public SignedInTest
{
protected:
    // Preferences go to a file of the test's own, so a saved sort order neither comes from nor
    // reaches the user's settings. The base set-up runs first, before its data folder is used.
    void SetUp() override
    {
        SignedInTest::SetUp();
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
    }
    // The order matters: the window goes first, then the deletions its widgets had put off are
    // carried out, and after that the preferences file and the signed-in session are taken down.
    // Widgets thus end while what they use is still there.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Defaults::useFileForTesting(QString());
        SignedInTest::TearDown();
    }

    // Tall enough for the whole small page to stand in sight.
    LearningLoopsView &show(int width = 560, int height = 5000)
    {
        // A second call replaces the window and destroys the earlier one, as the sort test does to
        // see what outlives a page.
        window = std::make_unique<QWidget>();
        page = new LearningLoopsView;
        stack = new PageStack(page, LearningLoopsView::title(), u"learning-loops"_s, window.get());
        // The window has no layout, so resizing it does not resize the stack. Tests that change
        // the size later set both as well.
        window->resize(width, height);
        stack->resize(width, height);
        window->show();
        return *page;
    }
    // A value alone is not enough during a reload, when the page can still hold the earlier reply,
    // so the load must also have ended. Waiting for the cards keeps a test from reading a list
    // that has its data but no widgets yet.
    bool settle(int ms = patientMs)
    {
        // Loaded, and the cards in sight are made (the list makes them as it places its rows).
        return waitUntil(
            [this] { return page->feed().value() && !page->refreshing() && cardsInSight(); }, ms);
    }
    // Every system whose row stands in sight has its card.
    bool cardsInSight() const
    {
        const LazyRows *list = page->loopList();
        const auto *area = page->screen()->findChild<QScrollArea *>();
        // With no scroll area or a hidden list there are no rows to place, which is right only if
        // nothing is listed.
        if (!area || !list->isVisible())
            return page->listed().isEmpty();
        // Row rectangles are in the list's coordinates, so the visible part of the page is mapped
        // into them before the two are compared.
        const QRect sight(list->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
        for (int at = 0; at < list->rows().size(); ++at) {
            // A row that merely touches the visible part counts as in sight, so a half-shown card
            // has to be made too.
            if (list->rowRect(at).intersects(sight) && !list->made(list->rows().at(at).key))
                return false;
        }
        return true;
    }
    // Counts the GET requests for the list. Tests compare it with a number taken beforehand, so
    // that "one more load" holds whatever ran earlier.
    int loads() const
    {
        int n = 0;
        for (const Standin::Seen &seen : server().seen(listPath))
            n += seen.method == "GET";
        return n;
    }
    QList<QJsonObject> posted(const QString &name) const { return postedBodies(server(), switchPath(name)); }
    // The card of a system as a reader reaches it: scrolled to when it is not in sight.
    LoopRow *row(const QString &name) const
    {
        // A card that exists is returned as it is, even out of sight, so the page moves just when
        // it has to.
        if (LoopRow *made = madeRow(name))
            return made;
        return scrollTo(name);
    }
    // Null both when no widget stands under that key and when it is of another type.
    LoopRow *madeRow(const QString &name) const
    {
        return qobject_cast<LoopRow *>(page->shown(u"system."_s + name));
    }
    // May scroll the page, since it goes through row(). Ask for it again after a reload or a
    // scroll rather than keeping the pointer, because the card may have been destroyed.
    RuxListSwitch *onOff(const QString &name) const
    {
        LoopRow *found = row(name);
        return found ? found->onOff() : nullptr;
    }
    // Null while the system's switch is asking nothing.
    QMessageBox *question(const QString &name) const
    {
        return onOff(name) ? onOff(name)->question() : nullptr;
    }
    // The systems whose cards stand in sight, top to bottom.
    QStringList order() const
    {
        QStringList out;
        for (const LoopRow *shown : page->rows())
            out << shown->loop().name;
        return out;
    }
    // Scrolls the page until the card of `name` stands in sight, as a reader would, and answers it.
    LoopRow *scrollTo(const QString &name) const
    {
        const QList<LearningLoop> &listed = page->listed();
        const auto found = std::find_if(
            listed.cbegin(), listed.cend(), [&](const LearningLoop &loop) { return loop.name == name; });
        auto *area = page->screen()->findChild<QScrollArea *>();
        // An unknown name or a page without a scroll area gives null at once instead of waiting
        // out the time.
        if (found == listed.cend() || !area || !area->widget())
            return nullptr;
        // Where the row stands is a guess until the rows around it are made: the list is asked to
        // bring it in sight, and it counts once it is there, made.
        auto *list = const_cast<LazyRows *>(page->loopList());
        const int at = int(found - listed.cbegin());
        // Each poll asks for the scroll again, since the row's place shifts as the cards around it
        // are made. The outcome of the wait is not used; the check below decides, so a scroll that
        // never arrives gives null.
        waitUntil([&] { return list->scrollToRow(at) && madeRow(name) != nullptr && cardsInSight(); });
        return inSight(madeRow(name)) ? madeRow(name) : nullptr;
    }
    // Any overlap with the viewport counts, and a null card is simply not in sight.
    bool inSight(const QWidget *card) const
    {
        const auto *area = page->screen()->findChild<QScrollArea *>();
        return card && area && card->isVisible()
            && QRect(card->mapTo(area->viewport(), QPoint(0, 0)), card->size())
                   .intersects(area->viewport()->rect());
    }
    Standin &server() const { return const_cast<LoopsPage *>(this)->SignedInTest::standin(); }

    std::unique_ptr<QWidget> window;
    // These two clear themselves when their widgets are destroyed, so a test that resets the
    // window is not left with stale pointers.
    QPointer<LearningLoopsView> page;
    QPointer<PageStack> stack;
};

// ---- the page in each language

struct LanguageCase
{
    const char *name;
    L::Language language;
    QString code;
    // This and the row title below it are left empty by the narrow-list cases, which use the
    // language alone.
    QString title;
    QString toneTitle;
};

class LoopsLanguage : public LoopsPage, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(LoopsLanguage, LoadsTheListInTheInterfaceLanguage)
{
    // Set before the page is made, because the language goes into the request as well as into the
    // labels.
    L::setCurrent(GetParam().language);
    show();
    ASSERT_TRUE(settle());
    // The language is checked twice: in the path the feed was given and in the query the server
    // received.
    EXPECT_EQ(page->feed().path(), u"webapi/learning-loops?lang="_s + GetParam().code);
    EXPECT_EQ(server().last(listPath).queryItem(u"lang"_s), GetParam().code);
    EXPECT_EQ(LearningLoopsView::title(), GetParam().title);
    ASSERT_NE(row(tone), nullptr);
    EXPECT_EQ(LoopRow::title(row(tone)->loop()), GetParam().toneTitle);
    // A member: hero, store, System 2, totals, local models, suggestions, sort, the code systems,
    // heading, router, then the systems.
    EXPECT_EQ(page->shownKeys(),
        (QStringList {u"hero"_s, u"store"_s, u"system2"_s, u"summary"_s, u"local-models"_s, u"suggestions"_s,
            u"sort"_s, u"installs"_s, u"projects"_s, u"system2-systems"_s, u"systems"_s,
            u"system.rux-router"_s, u"system.reply tone"_s, u"system.lead-score"_s,
            u"system.invoices/approve"_s}));
}

INSTANTIATE_TEST_SUITE_P(Languages, LoopsLanguage,
    testing::Values(
        LanguageCase {"english", L::Language::En, u"en"_s, u"Decision Systems"_s, u"Reply tone"_s},
        LanguageCase {"hebrew", L::Language::He, u"he"_s, u"מערכות החלטות"_s, u"טון התשובה"_s},
        LanguageCase {"russian", L::Language::Ru, u"ru"_s, u"Системы решений"_s, u"Тон ответа"_s}),
    [](const auto &row) { return std::string(row.param.name); });

class NarrowList : public LoopsPage, public testing::WithParamInterface<LanguageCase>
{
};

// The router row, the fine-tunes row and the manual card once asked for more width than the
// narrowest list has, which pushed the whole column past the page's edge.
TEST_P(NarrowList, EverySectionFitsTheNarrowestList)
{
    // The fine-tunes row appears for an owner, and it is one of the parts that has to fit, so the
    // test makes sure of it before measuring.
    signInOwner();
    L::setCurrent(GetParam().language);
    show(380, 4600);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(page->shownKeys().contains(u"finetunes"_s));
    for (const QString &key : page->shownKeys()) {
        const QWidget *part = page->shown(key);
        ASSERT_NE(part, nullptr) << key.toStdString();
        // A part whose smallest width exceeds the width it was given would be cut off or push the
        // column wider.
        EXPECT_LE(part->minimumSizeHint().width(), part->width()) << key.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NarrowList,
    testing::Values(LanguageCase {"english", L::Language::En, u"en"_s, {}, {}},
        LanguageCase {"hebrew", L::Language::He, u"he"_s, {}, {}},
        LanguageCase {"russian", L::Language::Ru, u"ru"_s, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LoopsPage, TheOwnerAlsoSeesTheFineTunesRow)
{
    signInOwner();
    show();
    ASSERT_TRUE(settle());
    ASSERT_GE(page->shownKeys().size(), 2);
    EXPECT_EQ(page->shownKeys().at(1), u"finetunes"_s);
    EXPECT_NE(page->shown(u"finetunes"_s), nullptr);
}

TEST_F(LoopsPage, ARowOpensTheSystemsPageTitledWithItsName)
{
    show();
    ASSERT_TRUE(settle());
    // The link's object name holds the system's name as it is, "/" included, unlike the request
    // path, where it is escaped.
    auto *link
        = row(u"invoices/approve"_s)->findChild<QAbstractButton *>(u"learning-loop.invoices/approve"_s);
    ASSERT_NE(link, nullptr);
    link->click();
    // The depth is 1 with a single page opened over the list.
    ASSERT_EQ(stack->depth(), 1);
    auto *detail = qobject_cast<LearningLoopDetail *>(stack->current());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->name(), u"invoices/approve"_s);
    EXPECT_EQ(stack->title(), u"invoices/approve"_s);
}

// ---- loading again

TEST_F(LoopsPage, RefreshWaitsWhileALoadRunsAndTheKeyDoesNothingThen)
{
    show();
    ASSERT_TRUE(settle());
    auto *refresh = page->findChild<QToolButton *>(u"learning-loops.refresh"_s);
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->text(), u"Refresh"_s);
    EXPECT_TRUE(refresh->isEnabled());
    const int before = loads();
    // Holds back the next reply for 300 ms, so that there is time to look at the page while the
    // load runs.
    server().delay(listPath, 300, 1);
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1; }));
    EXPECT_TRUE(page->refreshing());
    EXPECT_FALSE(refresh->isEnabled());
    // The key reaches the widget that has the focus, so the page takes it first.
    page->setFocus();
    QTest::keySequence(page->window()->windowHandle(), QKeySequence::Refresh); // pull while it runs
    // Asking again in code while the load runs starts no request of its own either: the count
    // further down is still one above the start.
    run(page->load());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(loads(), before + 1);

    // With nothing running, the key loads.
    page->screen()->setFocus();
    QTest::keySequence(page->window()->windowHandle(), QKeySequence::Refresh);
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 2; }));
    ASSERT_TRUE(settle());
}

// A switch's reload asked for while a load runs is not lost: one more load follows and the page
// shows the switch's result.
TEST_F(LoopsPage, AReloadAskedForWhileALoadRunsLeadsToOneMoreLoad)
{
    show();
    ASSERT_TRUE(settle());
    ASSERT_EQ(row(lead)->loop().enabled, false);
    const int before = loads();
    // The held reply guarantees that the switch's write is answered, and its reload asked for,
    // while the first load is still running.
    server().delay(listPath, 400, 1);
    page->reload(); // the Refresh button
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1; }));
    onOff(lead)->control()->click(); // on: sent at once; its reload meets the running load
    ASSERT_TRUE(waitUntil([&] { return posted(lead).size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return row(lead) && row(lead)->loop().enabled == true; }));
    ASSERT_TRUE(settle());
    // Two in all: the load asked for above and a single follow-up. The first could have been read
    // before the write, so its reply cannot be relied on to show the switch on.
    EXPECT_EQ(loads(), before + 2);
    EXPECT_TRUE(onOff(lead)->control()->isOn());
    // The listed value has caught up, so the switch no longer holds a position of its own.
    EXPECT_FALSE(onOff(lead)->flip().wanted());
}

TEST_F(LoopsPage, AFailedLoadKeepsThePageWithTheFailureAbove)
{
    show();
    ASSERT_TRUE(settle());
    // Refuses one load; the text of "detail" is what the page is expected to show.
    server().answer(listPath, 500, R"({"detail":"The loops are resting"})", "application/json", 1);
    page->reload();
    // Both conditions are needed: the message is there and the load is over, so the page is read
    // in its final state.
    ASSERT_TRUE(waitUntil([&] { return !page->screen()->failure().isEmpty() && !page->refreshing(); }));
    EXPECT_EQ(page->screen()->failure(), u"The loops are resting"_s);
    ASSERT_NE(row(tone), nullptr);
    EXPECT_TRUE(row(tone)->isVisibleTo(page));
}

// ---- the switches

TEST_F(LoopsPage, TurningOnSendsAtOnceAndASecondTurnIsIgnored)
{
    show();
    ASSERT_TRUE(settle());
    // Keeps the write on its way long enough to see the busy switch and to click it a second time.
    server().delay(switchPath(lead), 300, 1);
    OnOffSwitch *control = onOff(lead)->control();
    EXPECT_FALSE(control->isOn());
    control->click();
    EXPECT_TRUE(control->isOn()); // the position asked for, while it is sent
    EXPECT_TRUE(control->isBusy());
    control->click();
    // A second click on a switch that shows "on" could be taken as turning it off, which would ask
    // first. It does not get that far while the write is being sent.
    EXPECT_EQ(question(lead), nullptr);
    ASSERT_TRUE(waitUntil([&] { return !onOff(lead)->flip().sending(); }));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return row(lead)->loop().enabled == true; }));
    const QList<QJsonObject> sent = posted(lead);
    // The ignored click left no trace: one write was sent, and it says on.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(u"on"_s), true);
}

TEST_F(LoopsPage, TurningOffAsksFirstAndCancelSendsNothing)
{
    show();
    ASSERT_TRUE(settle());
    OnOffSwitch *control = onOff(tone)->control();
    ASSERT_TRUE(control->isOn());
    control->click();
    // The click returns while the question is open, so the test can read and answer it like any
    // other widget.
    QMessageBox *box = question(tone);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), u"Switch this system off?"_s);
    EXPECT_EQ(box->informativeText(),
        u"It stops deciding at once, and whatever calls it falls back to its usual path."_s);
    // Unlike turning on, the position does not move until the question has been answered.
    EXPECT_TRUE(control->isOn());
    box->findChild<QPushButton *>(u"learning-loops.switch.reply tone.cancel"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return question(tone) == nullptr; }));
    EXPECT_TRUE(posted(tone).isEmpty());
    EXPECT_TRUE(control->isOn());

    const int before = loads();
    control->click();
    // Fetched anew, because the first question went away with Cancel and the old pointer no longer
    // holds.
    box = question(tone);
    ASSERT_NE(box, nullptr);
    box->findChild<QPushButton *>(u"learning-loops.switch.reply tone.confirm"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return posted(tone).size() == 1; }));
    EXPECT_EQ(posted(tone).first().value(u"on"_s), false);
    // The confirmed write leads to exactly one reload, and the row takes its value from there.
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1 && !page->refreshing(); }));
    ASSERT_TRUE(waitUntil([&] { return row(tone)->loop().enabled == false; }));
    EXPECT_FALSE(onOff(tone)->control()->isOn());
}

// One refusal: what the server answers to the write, and the sentence the switch shows for it.
struct RefusalCase
{
    const char *name;
    int status;
    QByteArray body;
    QByteArray type;
    QString failure;
};

class LoopsRefusal : public LoopsPage, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(LoopsRefusal, DropsThePositionAskedForSaysSoInAmberAndReloads)
{
    show();
    ASSERT_TRUE(settle());
    // Applies to the next write alone, so a repeated write would be met differently, and the count
    // of writes below would show it as well.
    server().answer(switchPath(lead), GetParam().status, GetParam().body, GetParam().type, 1);
    const int before = loads();
    onOff(lead)->control()->click();
    ASSERT_TRUE(waitUntil([&] { return !onOff(lead)->flip().sending(); }));
    EXPECT_FALSE(onOff(lead)->control()->isOn());
    EXPECT_EQ(onOff(lead)->failureLabel()->text(), GetParam().failure);
    EXPECT_FALSE(onOff(lead)->failureLabel()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1 && !page->refreshing(); }));
    EXPECT_EQ(posted(lead).size(), 1); // nothing sent twice
    // The failure stays across the reload: the switch is the same one.
    EXPECT_EQ(onOff(lead)->failureLabel()->text(), GetParam().failure);
}

// An HTML error page is not quoted to the reader but replaced by the general sentence. A known
// code in a JSON "detail" gets a sentence of its own.
INSTANTIATE_TEST_SUITE_P(Answers, LoopsRefusal,
    testing::Values(RefusalCase {"html", 502, "<html><body><h1>Bad gateway</h1></body></html>", "text/html",
                        u"That did not go through, try again"_s},
        RefusalCase {"chat_unavailable", 503, R"({"detail":"chat_unavailable"})", "application/json",
            u"Chat is unavailable right now, try again in a moment"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LoopsPage, TheListSwitchKeepsThePositionAskedForUntilTheListedValueChanges)
{
    // The callback refers to this flag, so it is declared before the objects that may call it and
    // is destroyed after them.
    bool reloaded = false;
    QObject list;
    RuxFlip *flip = RuxFlip::list(
        lead, RuxSystemAction::switchWrite, [&] { reloaded = true; }, &list);
    // The control stands alone, without a page. The test plays the list's part by calling
    // setListed itself.
    RuxListSwitch control(lead, false, flip);
    control.control()->click();
    ASSERT_TRUE(waitUntil([&] { return reloaded; }));
    EXPECT_TRUE(control.control()->isOn()); // the service agreed; the list has not said so yet
    // Repeating the old value is no news: the list may have been read before the write. It takes a
    // changed value to let go of the position asked for.
    control.setListed(false); // the same value again
    EXPECT_TRUE(control.control()->isOn());
    control.setListed(true);
    EXPECT_FALSE(control.flip().wanted());
    EXPECT_TRUE(control.control()->isOn());
}

// The card waits for its page's reload before it lets go of the position asked for.
TEST_F(LoopsPage, TheSwitchCardAwaitsItsReload)
{
    LearningLoopPayload data;
    data.loop.name = lead;
    data.loop.enabled = false;
    RuxSwitchState state;
    state.offEffect = u"השיחות חוזרות לדרך הרגילה"_s;
    data.switchState = state;
    bool reloading = false;
    bool reloaded = false;
    RuxSwitchCard shown(lead, data, [&]() -> QCoro::Task<> {
        reloading = true;
        Feed<LearningLoopsPayload> feed(LearningLoopsView::path(u"en"_s));
        server().delay(listPath, 200, 1);
        co_await feed.load();
        reloaded = true;
    });
    shown.control()->click();
    ASSERT_TRUE(waitUntil([&] { return reloading; }));
    EXPECT_TRUE(shown.flip().sending());
    EXPECT_TRUE(shown.control()->isOn());
    ASSERT_TRUE(waitUntil([&] { return reloaded && !shown.flip().sending(); }));
    EXPECT_FALSE(shown.flip().wanted());
    EXPECT_FALSE(shown.control()->isOn()); // the reply it was given still says off
    EXPECT_EQ(posted(lead).size(), 1);

    // Off asks first, with what stops, in its own direction.
    data.loop.enabled = true;
    // New data now says on, so the next click turns off and takes the way through the question.
    shown.setData(data);
    shown.control()->click();
    ASSERT_NE(shown.question(), nullptr);
    // The Hebrew text is wrapped in a right-to-left isolate (U+2067 to U+2069), so it keeps its
    // direction inside an interface in another language.
    EXPECT_EQ(shown.question()->informativeText(), QChar(0x2067) + *state.offEffect + QChar(0x2069));
    shown.question()->findChild<QPushButton *>(u"learning-loop.switch.cancel"_s)->click();
    EXPECT_EQ(posted(lead).size(), 1);
}

// ---- the sort card

TEST_F(LoopsPage, TheSortReordersAtOnceAndOutlivesThePage)
{
    show();
    ASSERT_TRUE(settle());
    const QStringList served = order();
    EXPECT_EQ(served, (QStringList {tone, lead, u"invoices/approve"_s}));
    const int before = loads();
    auto *lowest = page->findChild<QAbstractButton *>(u"learning-loops.sort.low"_s);
    ASSERT_NE(lowest, nullptr);
    lowest->click();
    // lead-score sends no 7-day cost: it counts 0 and comes first.
    EXPECT_EQ(page->listed().first().name, lead);
    // The listed order changes with the click, but cards for the new order are made as their rows
    // are placed, so reading them has to wait.
    ASSERT_TRUE(waitUntil([&] { return cardsInSight() && !order().isEmpty(); }));
    EXPECT_EQ(order().first(), lead);
    // Sorting works on the reply already held and sends no request.
    EXPECT_EQ(loads(), before);
    // Read through a separate QSettings on the file, which shows that the choice was written out
    // and not just kept in memory.
    EXPECT_EQ(
        QSettings(Defaults::file(), QSettings::IniFormat).value(u"rux.sort.price"_s).toString(), u"low"_s);

    // Destroys the page altogether, so that the order seen next can come from the saved choice
    // alone.
    window.reset();
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(order().first(), lead);
    auto *picker = page->findChild<SegmentedPicker *>(u"learning-loops.sort"_s);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->value(), u"low"_s);
}

TEST_F(LoopsPage, ASortValueOfTenKilobytesReadsAsTheServiceOrder)
{
    // The value is stored before the page is made, as a damaged preferences file would present it.
    // It matches neither "high" nor "low", so the order is the service's and the picker shows its
    // default.
    Defaults::set(LearningLoopsView::sortKey(), QString(10240, u'h'));
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(order(), (QStringList {tone, lead, u"invoices/approve"_s}));
    EXPECT_EQ(page->findChild<SegmentedPicker *>(u"learning-loops.sort"_s)->value(), QString());
}

// ---- what the stand-in sends

TEST_F(LoopsPage, TheMembersListHasNoManualButStillCountsTheFineTunes)
{
    // Looks at the replies and not at the page. The first account's list carries the manual and
    // the member's does not, while both may know how many fine-tunes there are; hiding that row
    // from members is the page's task.
    Feed<LearningLoopsPayload> owners(LearningLoopsView::path(u"en"_s));
    run(owners.load());
    ASSERT_TRUE(owners.value());
    EXPECT_TRUE(owners.value()->manual);
    signIn(u"member"_s);
    ProjectCache::clear();
    Feed<LearningLoopsPayload> feed(LearningLoopsView::path(u"en"_s));
    run(feed.load());
    ASSERT_TRUE(feed.value());
    EXPECT_FALSE(feed.value()->manual);
    ASSERT_TRUE(feed.value()->finetunes);
    EXPECT_GT(feed.value()->finetunes->models.value_or(0), 0);
}

// ---- bad input

QByteArray manyLoops(int count)
{
    // Loop i is monitored when 3 divides it, on when it is even, and costs 1e300 a day when 5
    // divides it, otherwise 0.01 × i. So loop-1 is running, off and costs 0.01, while loop-15 is
    // monitored, off and costs 1e300. The tests below work out places and switch positions from
    // these rules.
    QJsonArray loops;
    for (int i = 0; i < count; ++i) {
        const QString mixed = u"סוכן %1 picks the tone · בוחר טון"_s.arg(i);
        QJsonObject loop {{u"name"_s, u"loop-%1"_s.arg(i)}, {u"title"_s, mixed}, {u"activity"_s, mixed},
            {u"status"_s, i % 3 ? u"running"_s : u"monitoring"_s}, {u"enabled"_s, i % 2 == 0},
            {u"impact"_s, QJsonObject {{u"live"_s, i % 2 == 0}, {u"note"_s, mixed}}},
            {u"meter"_s,
                QJsonObject {{u"per_day"_s,
                    QJsonObject {{u"d7"_s, QJsonObject {{u"cost_usd"_s, i % 5 == 0 ? 1e300 : 0.01 * i}}}}}}}};
        loops.append(loop);
    }
    return QJsonDocument(
        QJsonObject {{u"loops"_s, loops}, {u"summary"_s, QJsonObject {{u"all_cost_usd"_s, 1e300}}}})
        .toJson(QJsonDocument::Compact);
}

TEST_F(LoopsPage, TwoThousandMixedSystemsShowInOrder)
{
    // The -1 keeps this answer in place for later loads too, where a 1 would serve a single
    // request.
    server().answer(listPath, 200, manyLoops(2000), "application/json", -1);
    // Saved before the page is made, so its first drawing is already sorted.
    Defaults::set(LearningLoopsView::sortKey(), u"high"_s);
    show(560, 900);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return !page->drawing(); }));
    // The heading counts them all; only the cards in sight are made.
    EXPECT_NE(page->shown(u"systems"_s)->accessibleName().indexOf(u"2000"_s), -1);
    ASSERT_EQ(page->listed().size(), 2000);
    ASSERT_GE(page->rows().size(), 1);
    // The limit is far above what fits into 900 pixels and far below 2000, so it tells rows made
    // on demand from rows made all at once.
    EXPECT_LT(page->rows().size(), 100);
    // 1e300 a day first (every fifth, in the service's order), then the rest from the dearest.
    const QStringList inSight = order();
    // The systems at 1e300 are equal and keep the service's order: places 0, 1 and 2 hold loop-0,
    // loop-5 and loop-10.
    for (qsizetype at = 0; at < inSight.size(); ++at)
        EXPECT_EQ(inSight.at(at), u"loop-%1"_s.arg(5 * at));
    struct Far
    {
        QString name;
        int place;
    };
    // 400 of the 2000 names are multiples of 5 and fill places 0 to 399, so loop-1650 stands at
    // 1650 / 5 = 330. The dearest of the rest is loop-1999 at 19.99, which takes place 400, and
    // loop-1 at 0.01 comes last, at 1999.
    for (const Far &far : {Far {u"loop-1650"_s, 330}, Far {u"loop-1999"_s, 400}, Far {u"loop-1"_s, 1999}}) {
        LoopRow *card = scrollTo(far.name);
        ASSERT_NE(card, nullptr) << qPrintable(far.name);
        EXPECT_EQ(page->listed().at(far.place).name, far.name);
        // Cutting the five characters of "loop-" off the name leaves the number that was put into
        // the title.
        EXPECT_EQ(LoopRow::title(card->loop()), u"סוכן %1 picks the tone · בוחר טון"_s.arg(far.name.mid(5)));
        EXPECT_NE(card->onOff(), nullptr);
        // The cards in sight stand in the list's order around it.
        const QStringList around = order();
        // The place of the first card in sight: the known place of this system less its position
        // among the visible cards.
        const qsizetype from = far.place - around.indexOf(far.name);
        for (qsizetype at = 0; at < around.size(); ++at)
            EXPECT_EQ(around.at(at), page->listed().at(from + at).name);
        EXPECT_LT(around.size(), 100);
    }
}

// A switch's card that left the screen (and went) before its write was answered took the page's
// reload after the write with it: the page kept showing the old value.
TEST_F(LoopsPage, AWriteWhoseCardScrolledAwayStillReloadsThePage)
{
    server().answer(listPath, 200, manyLoops(300), "application/json", -1);
    show(560, 900);
    ASSERT_TRUE(settle());
    const QString off = u"loop-1"_s; // off: turning it on sends at once
    server().answer(switchPath(off), 200, R"({"ok":true,"on":true})", "application/json", 1);
    server().delay(switchPath(off), 24 * 3600 * 1000, 1); // held until released
    // Becomes null when the card is destroyed, which is the event the rest of the test depends on.
    QPointer<LoopRow> card = scrollTo(off);
    ASSERT_NE(card, nullptr);
    card->onOff()->control()->click();
    // The write must have reached the server before the card goes; otherwise the test would be
    // about a write that was not sent.
    ASSERT_TRUE(waitUntil([&] { return server().count(switchPath(off)) == 1; }));
    const int before = loads();

    // Scrolled far away, in a window tall enough to take more rows than the list keeps spare
    // holders, the card's holder goes to another row: the card is destroyed.
    const auto sendAway = [&](const QPointer<LoopRow> &gone) {
        if (!scrollTo(u"loop-299"_s))
            return false;
        // Making the window tall alone is not enough without the scroll before it, which puts the
        // old row far out of sight.
        window->resize(560, 6000);
        stack->resize(560, 6000);
        const bool destroyed = waitUntil([&] { return gone.isNull() && cardsInSight(); });
        // Back to the small size, so that scrolling to the system again has to make its card anew.
        window->resize(560, 900);
        stack->resize(560, 900);
        return destroyed;
    };
    ASSERT_TRUE(sendAway(card));
    // Made again meanwhile, the card shows the write on its way.
    ASSERT_NE(scrollTo(off), nullptr);
    EXPECT_TRUE(onOff(off)->control()->isBusy());
    EXPECT_TRUE(onOff(off)->control()->isOn());
    // The card made in the meantime is sent away too, so when the answer comes, neither the card
    // that was clicked nor its successor is there to ask for the reload.
    card = row(off);
    ASSERT_TRUE(sendAway(card));
    // The write is still held, so nothing may have reloaded by now; the one load further down
    // belongs to its answer.
    EXPECT_EQ(loads(), before);

    server().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1 && !page->refreshing(); }));
    EXPECT_EQ(posted(off).size(), 1);
    EXPECT_EQ(posted(off).first().value(u"on"_s), true);
    ASSERT_NE(scrollTo(off), nullptr);
    EXPECT_FALSE(onOff(off)->control()->isBusy());
    EXPECT_TRUE(onOff(off)->control()->isOn()); // accepted; this list still says off
}

// ---- System 2 rows follow the width

TEST_F(LoopsPage, System2RowsStackWhenTheyDoNotFitSideBySide)
{
    // One run with a long title and a long model name, and one with just a short name, so that a
    // narrow panel has to treat the two rows differently.
    const QJsonObject run {{u"title"_s, u"The approval of the small invoices of the northern shops"_s},
        {u"model"_s, u"a-thinking-model-with-a-long-name"_s}};
    const QJsonObject reply {{u"loops"_s, QJsonArray {}},
        {u"system2"_s, QJsonObject {{u"active"_s, QJsonArray {run, QJsonObject {{u"name"_s, u"tone"_s}}}}}}};
    server().answer(
        listPath, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact), "application/json", -1);
    show(900, 1600);
    ASSERT_TRUE(settle());
    auto *panel = qobject_cast<System2Panel *>(page->shown(u"system2"_s));
    ASSERT_NE(panel, nullptr);
    // The runs' rows are made as they come in sight, on the panel's first placing.
    ASSERT_TRUE(waitUntil([&] { return panel->rows().size() == 2; }));
    SideOrStack *longer = panel->rows().first();
    // Before the first layout the row has no width, and whether it is stacked would say nothing.
    ASSERT_TRUE(waitUntil([&] { return longer->width() > 0; }));
    EXPECT_FALSE(longer->stacked());
    window->resize(360, 1600);
    stack->resize(360, 1600);
    // Waits for the new width as well as for the change, so the row is judged at its final size.
    ASSERT_TRUE(waitUntil([&] { return longer->width() < 360 && longer->stacked(); }));
    // Each row decides for itself: the long one stacking does not make its neighbour follow.
    EXPECT_FALSE(panel->rows().at(1)->stacked()); // the short one still fits
}

// ---- screenshots

class LoopsShots : public LoopsPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(LoopsShots, WideAndNarrow)
{
    // Without a folder in this variable there is nowhere to save, so the test counts as skipped
    // and not as passed.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    signInOwner();
    const Shots shots(GetParam(), u"decisions"_s);
    show(900, 3600);
    ASSERT_TRUE(settle());
    // A refused write puts the switch's failure line into the pictures, where its colour and
    // wrapping can be seen.
    server().answer(switchPath(lead), 502, "<html>Bad gateway</html>", "text/html", 1);
    onOff(lead)->control()->click();
    // The refusal also sets off a reload, so the picture waits until both the write and the load
    // are over.
    ASSERT_TRUE(waitUntil([&] { return !onOff(lead)->flip().sending() && !page->refreshing(); }));
    shots.save(*stack, u"wide"_s);
    window->resize(380, 4600);
    stack->resize(380, 4600);
    shots.save(*stack, u"narrow"_s);
}

// One run for each look that everyLook() returns, named by shotName.
INSTANTIATE_TEST_SUITE_P(Looks, LoopsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace learning_loops_view_test
