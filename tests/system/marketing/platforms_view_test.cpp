/*
 * Drives the list of platforms against a scripted test server: how cards are filled, polled, kept
 * across reloads and opened, how a failed load shows, and how a platform is added through a sheet.
 * Tests that need the page open it in a stack, wait for the cards, then read widgets or the posted
 * bodies. The text rules of a card are checked apart, on static methods with no page. A write
 * marks its action busy; success reloads the list and drops the typed text, while failure leaves a
 * note and keeps that text for the next sheet.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/surface.h"
#include "core/clock.h"
#include "kit/clamped_text.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/symbol_view.h"
#include "net/app_icon.h"
#include "net/screen.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/shots.h"
#include "system/marketing/add_platform_sheet.h"
#include "system/marketing/platform_view.h"
#include "system/marketing/platforms_view.h"
#include "system/system.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace platforms_view_test {

namespace {

const QString platformsPath = u"webapi/marketing/platforms"_s;

// A row with fixed counts of one; running is the value that the test on kept cards changes between
// two replies.
QJsonObject platformJson(const QString &id, const QString &name, qint64 running = 0)
{
    return {
        {u"id"_s, id}, {u"name"_s, name}, {u"automations"_s, 1}, {u"running"_s, running}, {u"active"_s, 1}};
}

QByteArray listOf(const QJsonArray &platforms)
{
    return QJsonDocument(QJsonObject {{u"platforms"_s, platforms}}).toJson(QJsonDocument::Compact);
}

class PlatformsViewTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // No poll comes between a test's scripted answers and the writes they are for.
        Clock::shared().setScale(1);
    }
    void TearDown() override
    {
        Clock::shared().setScale(1);
        // Destroyed here and not with the fixture's members, which go after TearDown: the page
        // would otherwise still be alive when the signed-in state is torn down.
        stack.reset();
        SignedInTest::TearDown();
    }
    PlatformsView &open()
    {
        auto *page = new PlatformsView;
        // The title is read when the stack is made, so a test that changes the language does it
        // before open().
        stack = std::make_unique<PageStack>(page, PlatformsView::title(), u"agentic"_s);
        stack->resize(720, 1000);
        stack->show();
        view = page;
        return *page;
    }
    bool loaded()
    {
        // The outcome is kept before the event rounds, so a reply that never came is still
        // reported after them.
        const bool came
            = waitUntil([&] { return view->feed().value() != nullptr && !view->feed().loading(); });
        // The cards are placed from the event loop.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        return came;
    }
    PlatformCard *card(const QString &id) const
    {
        // With repeated ids this finds one of the cards and not a chosen one, so such a test goes
        // through cards() and an index. The type counts too: "platform-add" is also the name of
        // the Add button.
        return view->findChild<PlatformCard *>(u"platform-"_s + id);
    }
    template <typename T> T *part(PlatformCard *card, const QString &name) const
    {
        return card->findChild<T *>(name);
    }
    QList<QJsonObject> posts() { return postedBodies(standin(), platformsPath); }
    AddPlatformSheet *openSheet()
    {
        view->findChild<QAbstractButton *>(u"platform-add"_s)->click();
        return view->sheet();
    }
    QPushButton *saveOf(AddPlatformSheet *sheet) const
    {
        return sheet->findChild<QPushButton *>(u"platform-add.save"_s);
    }
    void type(AddPlatformSheet *sheet, const QString &name, const QString &url) const
    {
        sheet->findChild<QLineEdit *>(u"platform-add.name"_s)->setText(name);
        sheet->findChild<QLineEdit *>(u"platform-add.url"_s)->setText(url);
    }
    QString note() const { return view->screen()->note(); }

    std::unique_ptr<PageStack> stack;
    PlatformsView *view = nullptr;
};

// Every part of a card, as the demo's three platforms show them.
TEST_F(PlatformsViewTest, CardsShowEachPlatformOfTheDemo)
{
    open();
    ASSERT_TRUE(loaded());
    // The demo holds three platforms, the number that later tests count up from: four cards mean
    // an added platform.
    ASSERT_EQ(view->cards().size(), 3);
    PlatformCard *linkedin = card(u"linkedin"_s);
    ASSERT_TRUE(linkedin);
    // isVisibleTo asks whether the part would show if the card did, so the answer does not depend
    // on the window or on scrolling. Logo and letter tile take turns: linkedin has the first,
    // tiktok the second.
    EXPECT_TRUE(part<AppIcon>(linkedin, u"platform.logo"_s)->isVisibleTo(linkedin));
    EXPECT_FALSE(part<QWidget>(linkedin, u"platform.tile"_s)->isVisibleTo(linkedin));
    EXPECT_EQ(part<ClampedText>(linkedin, u"platform.name"_s)->text(), u"LinkedIn"_s);
    EXPECT_EQ(part<ClampedText>(linkedin, u"platform.account"_s)->text(), u"Orvane Foods"_s);
    Pill *running = part<Pill>(linkedin, u"platform.running"_s);
    EXPECT_TRUE(running->isVisibleTo(linkedin));
    // The card counts what the platform's page lists.
    EXPECT_EQ(running->text(), u"1 running"_s);
    EXPECT_EQ(part<QLabel>(linkedin, u"platform.counts"_s)->text(), u"2 automations · 2 active"_s);
    EXPECT_EQ(part<ClampedText>(linkedin, u"platform.devices"_s)->text(), u"Pixel 7 · Office browser"_s);
    EXPECT_EQ(part<SymbolView>(linkedin, u"platform.chevron"_s)->name(), u"chevron.right"_s);

    PlatformCard *tiktok = card(u"tiktok"_s);
    ASSERT_TRUE(tiktok);
    EXPECT_FALSE(part<AppIcon>(tiktok, u"platform.logo"_s)->isVisibleTo(tiktok));
    EXPECT_TRUE(part<QWidget>(tiktok, u"platform.tile"_s)->isVisibleTo(tiktok));

    PlatformCard *instagram = card(u"instagram"_s);
    ASSERT_TRUE(instagram);
    // This platform has no running pill and no account line, but both parts still exist in the
    // card and are merely hidden.
    EXPECT_FALSE(part<Pill>(instagram, u"platform.running"_s)->isVisibleTo(instagram));
    EXPECT_FALSE(part<ClampedText>(instagram, u"platform.account"_s)->isVisibleTo(instagram));
    EXPECT_EQ(view->findChild<QLabel *>(u"platforms.heading"_s)->text(), u"Platforms"_s);
}

TEST_F(PlatformsViewTest, HebrewShowsHebrewNamesAndAChevronPointingLeft)
{
    L::setCurrent(L::Language::He);
    open();
    ASSERT_TRUE(loaded());
    PlatformCard *linkedin = card(u"linkedin"_s);
    ASSERT_TRUE(linkedin);
    // Hebrew reads from right to left, so the way onward is to the left.
    EXPECT_EQ(part<SymbolView>(linkedin, u"platform.chevron"_s)->name(), u"chevron.left"_s);
    EXPECT_EQ(part<ClampedText>(linkedin, u"platform.devices"_s)->text(), u"פיקסל 7 · דפדפן משרדי"_s);
    EXPECT_EQ(part<Pill>(linkedin, u"platform.running"_s)->text(), u"1 רץ עכשיו"_s);
    EXPECT_EQ(part<QLabel>(linkedin, u"platform.counts"_s)->text(), u"2 אוטומציות · 2 פעילות"_s);
    // No Hebrew names: the plain ones.
    EXPECT_EQ(part<ClampedText>(card(u"instagram"_s), u"platform.devices"_s)->text(), u"Cloud phone 2"_s);
}

TEST_F(PlatformsViewTest, RussianKeepsTheEnglishWordsButTitleAndButtons)
{
    L::setCurrent(L::Language::Ru);
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(PlatformsView::title(), u"Маркетинг"_s);
    EXPECT_EQ(view->findChild<QLabel *>(u"platforms.heading"_s)->text(), u"Platforms"_s);
    EXPECT_EQ(part<QLabel>(card(u"linkedin"_s), u"platform.counts"_s)->text(), u"2 automations · 2 active"_s);
    EXPECT_EQ(view->findChild<QAbstractButton *>(u"platform-add"_s)->text(), u"Add platform"_s);
    AddPlatformSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(saveOf(sheet)->text(), u"Сохранить"_s);
    EXPECT_EQ(sheet->findChild<QPushButton *>(u"platform-add.cancel"_s)->text(), u"Отмена"_s);
    EXPECT_EQ(AddPlatformSheet::title(), u"New platform"_s);
}

struct CardCase
{
    const char *name;
    L::Language language;
    MarketingOverview::Platform platform;
    QString counts;
    // The first letter of the name as a reader sees it, in upper case; it may take several code
    // points.
    QString letter;
    QString devices; // empty: no devices line
};

class PlatformCardText : public testing::TestWithParam<CardCase>
{
protected:
    // The language outlives a single test, so a row's choice is put back to English here.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PlatformCardText, CountsLetterAndDevices)
{
    const CardCase &row = GetParam();
    L::setCurrent(row.language);
    EXPECT_EQ(PlatformCard::counts(row.platform), row.counts);
    EXPECT_EQ(PlatformCard::letter(row.platform.name), row.letter);
    EXPECT_EQ(PlatformCard::devicesLine(row.platform), row.devices);
}

MarketingOverview::Platform platformOf(QString name, qint64 automations, qint64 running, qint64 active,
    QStringList devices = {}, QStringList devicesHe = {})
{
    // Filled by position: the three counts are automations, running and active in that order, all
    // qint64, so two swapped values would still compile. The two empty braces leave their fields
    // at the defaults.
    return {u"p"_s, std::move(name), {}, {}, automations, running, active, std::move(devices),
        std::move(devicesHe)};
}

// Nine running among five automations do not alter the counts line, and 12345 is written without a
// separator. The letter is a whole visible character: the pointed shin keeps its two marks, three
// code points in all, and the emoji pair keeps its joiner. Hebrew shows its own list whole, three
// names against one plain name, but an empty plain list hides even that.
INSTANTIATE_TEST_SUITE_P(Rows, PlatformCardText,
    testing::Values(CardCase {"countsWhateverRunning", L::Language::En, platformOf(u"threads"_s, 5, 9, 2),
                        u"5 automations · 2 active"_s, u"T"_s, {}},
        CardCase {"noGrouping", L::Language::En, platformOf(u"x"_s, 12345, 0, 1000),
            u"12345 automations · 1000 active"_s, u"X"_s, {}},
        CardCase {
            "emptyName", L::Language::En, platformOf({}, 0, 0, 0), u"0 automations · 0 active"_s, {}, {}},
        CardCase {"hebrewName", L::Language::He, platformOf(u"טיקטוק"_s, 1, 0, 1),
            u"אוטומציה אחת · 1 פעילות"_s, u"ט"_s, {}},
        CardCase {"oneAutomation", L::Language::En, platformOf(u"x"_s, 1, 0, 1), u"1 automation · 1 active"_s,
            u"X"_s, {}},
        CardCase {"pointedLetter", L::Language::En, platformOf(u"\u05E9\u05C1\u05B8x"_s, 0, 0, 0),
            u"0 automations · 0 active"_s, u"\u05E9\u05C1\u05B8"_s, {}},
        CardCase {"emojiLetter", L::Language::En, platformOf(u"\U0001F468\u200D\U0001F469 team"_s, 0, 0, 0),
            u"0 automations · 0 active"_s, u"\U0001F468\u200D\U0001F469"_s, {}},
        CardCase {"onlyCombiningMarks", L::Language::En, platformOf(u"\u0301\u0301"_s, 0, 0, 0),
            u"0 automations · 0 active"_s, u"\u0301\u0301"_s, {}},
        CardCase {"devicesInEnglish", L::Language::En,
            platformOf(u"a"_s, 0, 0, 0, {u"Pixel"_s, u"Mac"_s}, {u"פיקסל"_s}), u"0 automations · 0 active"_s,
            u"A"_s, u"Pixel · Mac"_s},
        CardCase {"hebrewTwinsAsAWholeList", L::Language::He,
            platformOf(u"a"_s, 0, 0, 0, {u"Pixel"_s}, {u"פיקסל"_s, u"מק"_s, u"עוד"_s}),
            u"0 אוטומציות · 0 פעילות"_s, u"A"_s, u"פיקסל · מק · עוד"_s},
        CardCase {"hebrewWithoutTwins", L::Language::He, platformOf(u"a"_s, 0, 0, 0, {u"Pixel"_s}),
            u"0 אוטומציות · 0 פעילות"_s, u"A"_s, u"Pixel"_s},
        CardCase {"noDevicesHidesTwins", L::Language::He, platformOf(u"a"_s, 0, 0, 0, {}, {u"פיקסל"_s}),
            u"0 אוטומציות · 0 פעילות"_s, u"A"_s, {}},
        CardCase {"russianCounts", L::Language::Ru, platformOf(u"a"_s, 5, 0, 2),
            u"5 automations · 2 active"_s, u"A"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PlatformCardRunning, ShowsAPillFromOneUp)
{
    // An empty text stands for no pill; zero and negative counts both give it.
    EXPECT_EQ(PlatformCard::runningText(0), QString());
    EXPECT_EQ(PlatformCard::runningText(-2), QString());
    EXPECT_EQ(PlatformCard::runningText(3), u"3 running"_s);
}

TEST_F(PlatformsViewTest, PollsEveryTwentySecondsWhileShownAndStopsWhenHidden)
{
    Clock::shared().setScale(0.005); // 20 s in 100 ms
    open();
    ASSERT_TRUE(loaded());
    const int first = standin().answered(platformsPath);
    ASSERT_TRUE(waitUntil([&] { return standin().answered(platformsPath) >= first + 2; }));
    stack->hide();
    QCoreApplication::processEvents();
    const int stopped = standin().answered(platformsPath);
    // Waits two whole poll periods, enough for a running poll to be answered about twice; the one
    // answer allowed below is for a request already sent when the page was hidden.
    quietAfter(standin(), 2 * PlatformsView::pollEvery);
    EXPECT_LE(standin().answered(platformsPath), stopped + 1);
}

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown; // how the failure begins
};

class PlatformsFailure : public PlatformsViewTest, public testing::WithParamInterface<FailureCase>
{
};

// The failure of a later load shows over a list that was already shown.
TEST_P(PlatformsFailure, ShowsAlsoOverAList)
{
    open();
    ASSERT_TRUE(loaded());
    // Given without a limit, so the failure lasts until clearScripts() below, even if more than
    // one load happens.
    standin().answer(platformsPath, GetParam().status, GetParam().body);
    QCoro::waitFor(view->screen()->refresh());
    EXPECT_TRUE(view->screen()->failure().startsWith(GetParam().shown))
        << view->screen()->failure().toStdString();
    auto *failure = view->findChild<QLabel *>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    standin().clearScripts();
    // The same page recovers: one good load clears the text, and the three cards stand.
    QCoro::waitFor(view->screen()->refresh());
    EXPECT_EQ(view->screen()->failure(), QString());
    EXPECT_EQ(view->cards().size(), 3);
}

// A 200 reply can fail as well: a platform without an id does not fit the expected shape. The
// comparison covers the start alone, so the detail after the colon is left open.
INSTANTIATE_TEST_SUITE_P(Rows, PlatformsFailure,
    testing::Values(
        FailureCase {"reason", 500, R"({"detail":"Marketing is resting"})", u"Marketing is resting"_s},
        FailureCase {"wrongShape", 200, R"({"platforms":[{"name":"no id"}]})",
            u"The server answered in an unexpected shape: "_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PlatformsViewTest, SaveNeedsANameAndSendsItTrimmedWithTheLinkAsTyped)
{
    open();
    ASSERT_TRUE(loaded());
    AddPlatformSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(saveOf(sheet)->isEnabled());
    // Spaces and a tab make no name, so Save stays off as it does for an empty field.
    type(sheet, u" \t "_s, QString());
    EXPECT_FALSE(saveOf(sheet)->isEnabled());
    type(sheet, u" \tThreads \t"_s, u"  https://threads.example/@me "_s);
    ASSERT_TRUE(saveOf(sheet)->isEnabled());
    saveOf(sheet)->click();
    // The sheet may still exist just after the tap, so a hidden one counts as closed.
    EXPECT_FALSE(view->sheet() && view->sheet()->isVisible()) << "the sheet closes on Save";
    ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 4; })) << "success reloads the list";
    ASSERT_EQ(posts().size(), 1);
    // The name loses its outer spaces and tabs, while the link keeps both its leading and its
    // trailing spaces.
    EXPECT_EQ(posts()[0],
        (QJsonObject {{u"name"_s, u"Threads"_s}, {u"url"_s, u"  https://threads.example/@me "_s}}));
    EXPECT_EQ(note(), QString());
    EXPECT_FALSE(view->unsent());
}

TEST_F(PlatformsViewTest, AnEmptyLinkIsSentAsEmptyText)
{
    open();
    ASSERT_TRUE(loaded());
    AddPlatformSheet *sheet = openSheet();
    type(sheet, u"Threads"_s, QString());
    saveOf(sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return posts().size() == 1 && !view->act().isBusy(u"add"_s); }));
    // Checked apart from the value, because the server is to get the key even when the link is
    // empty; leaving the key out would be a different request.
    ASSERT_TRUE(posts()[0].contains(u"url"_s));
    EXPECT_EQ(posts()[0].value(u"url"_s), QJsonValue(QString()));
}

TEST_F(PlatformsViewTest, CancelWritesNothing)
{
    open();
    ASSERT_TRUE(loaded());
    AddPlatformSheet *sheet = openSheet();
    type(sheet, u"Threads"_s, QString());
    sheet->findChild<QPushButton *>(u"platform-add.cancel"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->sheet(); }));
    quietAfter(standin(), 0); // a request sent after the cancel reaches the service after it
    EXPECT_TRUE(posts().isEmpty());
}

// A failed write used to lose what was typed; now the next sheet opens with it until a write
// succeeds.
TEST_F(PlatformsViewTest, AFailedAddIsTheNoteAndKeepsWhatWasTyped)
{
    open();
    ASSERT_TRUE(loaded());
    // One scripted failure, then the normal replies again: the first Save meets it, and the
    // second, sent from the refilled sheet, succeeds.
    standin().answer(platformsPath, 500, R"({"detail":"Name taken"})", "application/json", 1);
    AddPlatformSheet *sheet = openSheet();
    type(sheet, u"Threads"_s, u"https://t.example"_s);
    saveOf(sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"add"_s) && !note().isEmpty(); }));
    EXPECT_EQ(note(), u"Name taken"_s);
    EXPECT_EQ(view->cards().size(), 3);
    // The old sheet has to be gone before the next tap, or sheet() could still return the closing
    // one, and finding the same texts in it would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !view->sheet(); }));
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->name(), u"Threads"_s);
    EXPECT_EQ(sheet->url(), u"https://t.example"_s);
    saveOf(sheet)->click();
    ASSERT_TRUE(waitUntil([&] { return view->cards().size() == 4; }));
    EXPECT_EQ(note(), QString()) << "the next run clears the note";
    ASSERT_TRUE(waitUntil([&] { return !view->sheet(); }));
    sheet = openSheet();
    EXPECT_EQ(sheet->name(), QString()) << "after a success the sheet starts empty";
}

// A Save while the first write runs used to do nothing and lose what was typed: Save now waits.
TEST_F(PlatformsViewTest, SaveWaitsWhileAWriteRuns)
{
    open();
    ASSERT_TRUE(loaded());
    // Holds the first reply for 400 ms, the time in which the second sheet is opened, filled and
    // refused.
    standin().delay(platformsPath, 400, 1);
    AddPlatformSheet *sheet = openSheet();
    type(sheet, u"Threads"_s, QString());
    saveOf(sheet)->click();
    ASSERT_TRUE(view->act().isBusy(u"add"_s));
    ASSERT_TRUE(waitUntil([&] { return !view->sheet(); }));
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    type(sheet, u"Mastodon"_s, QString());
    // Checked again since the wait above takes time: if the first write had ended by now, the
    // refusal below would not be tested.
    EXPECT_TRUE(view->act().isBusy(u"add"_s));
    EXPECT_FALSE(saveOf(sheet)->isEnabled());
    view->save(u"Mastodon"_s, QString()); // as a tap that came anyway
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays open with what was typed";
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"add"_s); }));
    // The open sheet gets its button back by itself when the write ends, with the text still there
    // and a single request sent.
    EXPECT_TRUE(saveOf(sheet)->isEnabled());
    EXPECT_EQ(sheet->name(), u"Mastodon"_s);
    EXPECT_EQ(posts().size(), 1);
}

// The sidebar's Marketing entry opens the list as the root of its own stack.
TEST_F(PlatformsViewTest, TheMarketingEntryOpensTheListInAStack)
{
    // Installing comes first; the surface is then asked for its view, and the test owns the widget
    // it gets.
    systems::install();
    std::unique_ptr<QWidget> page(Surface(Surface::Agentic).view());
    auto *entry = qobject_cast<PageStack *>(page.get());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(qobject_cast<PlatformsView *>(entry->root()));
}

TEST_F(PlatformsViewTest, TappingACardPushesItsPage)
{
    open();
    ASSERT_TRUE(loaded());
    card(u"tiktok"_s)->click();
    // depth() does not count the root, so one means that the platform's page alone was pushed.
    ASSERT_EQ(stack->depth(), 1);
    auto *platform = qobject_cast<PlatformView *>(stack->current());
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform->id(), u"tiktok"_s);
    // Titled with the id until the page's head names it.
    EXPECT_TRUE(waitUntil([&] { return stack->title() == u"טיקטוק"_s; })) << stack->title().toStdString();
}

// Rows that share an id keep a card each; a poll keeps each card and changes only what changed.
TEST_F(PlatformsViewTest, CardsAreKeptByIdAndRepeatsAreNotDropped)
{
    // Two rows share the id "a". Both replies keep the same order, and the one difference is the
    // third row's running count, which goes from 0 to 2.
    standin().setPage(platformsPath,
        listOf({platformJson(u"a"_s, u"One"_s), platformJson(u"a"_s, u"Two"_s),
            platformJson(u"b"_s, u"Three"_s)}));
    open();
    ASSERT_TRUE(loaded());
    ASSERT_EQ(view->cards().size(), 3);
    const QList<PlatformCard *> before = view->cards();
    standin().setPage(platformsPath,
        listOf({platformJson(u"a"_s, u"One"_s), platformJson(u"a"_s, u"Two"_s),
            platformJson(u"b"_s, u"Three"_s, 2)}));
    QCoro::waitFor(view->reload());
    ASSERT_EQ(view->cards().size(), 3);
    // Compares pointers, so equality means that the very same card objects were filled again
    // rather than replaced.
    EXPECT_EQ(view->cards(), before);
    // The second card of a shared id still shows the second row, so repeats are matched in order
    // and not merged into the first.
    EXPECT_EQ(part<ClampedText>(view->cards()[1], u"platform.name"_s)->text(), u"Two"_s);
    EXPECT_EQ(part<Pill>(view->cards()[2], u"platform.running"_s)->text(), u"2 running"_s);
}

// Odd replies show what they can and never crash: many platforms, names of marks alone, logo
// slugs that try to leave their folder, more Hebrew names than names, numbers past 2^53, a big body.
TEST_F(PlatformsViewTest, BadInputShowsAClearState)
{
    QJsonArray many;
    for (int i = 0; i < 200; ++i) {
        // Running is i % 3, so every third card has no pill. The odd rows are the first seven
        // because cards are made near the visible part alone, and the checks below need p1, p3 and
        // p4 without scrolling.
        QJsonObject one = platformJson(u"p%1"_s.arg(i), u"Platform %1"_s.arg(i), i % 3);
        if (i == 0)
            one.insert(u"name"_s, u"\u0301\u0302"_s);
        if (i == 1)
            one.insert(u"logo"_s, u"../../webapi/me"_s);
        if (i == 2)
            one.insert(u"logo"_s, u"a/b"_s);
        if (i == 3) {
            one.insert(u"devices"_s, QJsonArray {u"Pixel"_s});
            one.insert(u"devices_he"_s, QJsonArray {u"פיקסל"_s, u"עוד"_s, u"ועוד"_s});
        }
        // 2^53 + 1 has no exact double, so the literal becomes 9007199254740992; the check below
        // compares just the first three digits.
        if (i == 4)
            one.insert(u"automations"_s, 9007199254740993.0);
        if (i == 5)
            one.insert(u"account"_s, QString(200 * 1024, u'a'));
        if (i == 6)
            one.insert(u"notes"_s, QString(1900 * 1024, u'n')); // a key the page does not read
        many.append(one);
    }
    standin().setPage(platformsPath, listOf(many));
    open();
    ASSERT_TRUE(loaded());
    // All two hundred stand in the list; only the cards near the visible part are made.
    auto *list = static_cast<PlatformList *>(view->findChild<LazyColumn *>(u"platforms.list"_s));
    // The list is found by its base class and name, and the cast keeps a null as null, so this
    // check covers a missing list.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows().size(), 200);
    EXPECT_LT(view->cards().size(), 200);
    // None of the odd rows makes the whole reply fail, unlike the row without an id in
    // PlatformsFailure.
    EXPECT_EQ(view->screen()->failure(), QString());
    EXPECT_EQ(part<QLabel>(card(u"p4"_s), u"platform.counts"_s)->text().left(3), u"900"_s);
    EXPECT_EQ(part<AppIcon>(card(u"p1"_s), u"platform.logo"_s)->slug(), u"../../webapi/me"_s);
    EXPECT_EQ(part<ClampedText>(card(u"p3"_s), u"platform.devices"_s)->text(), u"Pixel"_s);
}

class PlatformsShots : public PlatformsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(PlatformsShots, PageAndSheet)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"marketing"_s, QString());
    open();
    ASSERT_TRUE(loaded());
    // This write is made to fail, so that the first picture has a note on the page and the sheet
    // opens with the kept name.
    standin().answer(platformsPath, 500, R"({"detail":"Name taken"})", "application/json", 1);
    view->save(u"Threads"_s, QString());
    ASSERT_TRUE(waitUntil([&] { return !view->act().isBusy(u"add"_s); }));
    shots.save(*stack, u"platforms"_s);
    AddPlatformSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    shots.save(*sheet, u"add-sheet"_s);
    // Closed before the card is tapped, so that the last picture shows the pushed page with no
    // sheet over it.
    sheet->reject();
    card(u"linkedin"_s)->click();
    auto *platform = qobject_cast<PlatformView *>(stack->current());
    ASSERT_TRUE(platform);
    // Waits for the pushed page's own reply, or the picture could catch it before it has content.
    ASSERT_TRUE(waitUntil([&] { return platform->feed().value() != nullptr; }));
    shots.save(*stack, u"pushed-platform"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, PlatformsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace platforms_view_test
