#include <QLabel>

#include <gtest/gtest.h>

#include <functional>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/symbol_view.h"
#include "net/screen.h"
#include "support/in_zone.h"
#include "support/printers.h"
#include "support/shots.h"
#include "system/marketing/automation_view.h"
#include "system/marketing/session_row.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace automation_view_test {

namespace {

// The current language is global state. Setting it back to English here keeps a Hebrew or Russian
// row from changing the words expected by the test that runs next, even when an assertion has
// failed.
class MarketingSessionText : public testing::Test
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

struct ReasonCase
{
    const char *name;
    L::Language language;
    QString reason;
    QString word;
};

class SessionReasonWord : public MarketingSessionText, public testing::WithParamInterface<ReasonCase>
{
};

TEST_P(SessionReasonWord, MatchesTheWholeReason)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(SessionRow::reasonWord(GetParam().reason), GetParam().word);
}

// The reason is matched whole, not by a part of it: "run finished" gives "Run ended" although it
// contains "finished", which gives "Finished". A reason with no word is shown as sent, capitals
// included, and an empty one stays empty. "stopped by owner" reads in English under Russian, which
// shows the fallback for a missing translation.
INSTANTIATE_TEST_SUITE_P(Rows, SessionReasonWord,
    testing::Values(ReasonCase {"released", L::Language::En, u"released"_s, u"Finished"_s},
        ReasonCase {"finished", L::Language::En, u"finished"_s, u"Finished"_s},
        ReasonCase {"finishedRussian", L::Language::Ru, u"finished"_s, u"Завершено"_s},
        ReasonCase {"idleHebrew", L::Language::He, u"idle"_s, u"הסתיים (שקט)"_s},
        ReasonCase {"runFinished", L::Language::En, u"run finished"_s, u"Run ended"_s},
        ReasonCase {"stoppedByOwnerRussian", L::Language::Ru, u"stopped by owner"_s, u"Stopped by you"_s},
        ReasonCase {"unknownAsSent", L::Language::He, u"Timed Out"_s, u"Timed Out"_s},
        ReasonCase {"empty", L::Language::En, QString(), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// Fields not named here keep their defaults, so a row in the tables below differs from its
// neighbours only in what it states.
MarketingSession sessionOf(QString kind, qint64 dropped = 0)
{
    MarketingSession session;
    session.kind = std::move(kind);
    session.dropped = dropped;
    return session;
}

struct EventCase
{
    const char *name;
    L::Language language;
    MarketingSession session;
    QString word;
    QString symbol;
};

class SessionEventWord : public MarketingSessionText, public testing::WithParamInterface<EventCase>
{
};

TEST_P(SessionEventWord, NamesTheQueueEvent)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(SessionRow::eventWord(GetParam().session), GetParam().word);
    SessionRow row(GetParam().session);
    // The word comes from a static function, but the symbol can be read only from a built row,
    // found by its object name.
    EXPECT_EQ(row.findChild<SymbolView *>(u"session.event.symbol"_s)->name(), GetParam().symbol);
}

// The dropped count is added only to a refresh and only above zero: a refresh with 3 reads "Queue
// refreshed · 3 dropped", with 0 just "Queue refreshed", and a pause carrying 2 leaves the number
// out. An empty kind takes the same word and symbol as a refresh.
INSTANTIATE_TEST_SUITE_P(Rows, SessionEventWord,
    testing::Values(
        EventCase {"paused", L::Language::En, sessionOf(u"paused"_s), u"Queue stopped"_s, u"pause.circle"_s},
        EventCase {
            "resumedHebrew", L::Language::He, sessionOf(u"resumed"_s), u"התור המשיך"_s, u"play.circle"_s},
        EventCase {"refreshNothingDropped", L::Language::En, sessionOf(u"refresh"_s), u"Queue refreshed"_s,
            u"arrow.clockwise.circle"_s},
        EventCase {"refreshDroppedThree", L::Language::En, sessionOf(u"refresh"_s, 3),
            u"Queue refreshed · 3 dropped"_s, u"arrow.clockwise.circle"_s},
        EventCase {"emptyKindIsARefresh", L::Language::Ru, sessionOf(QString(), 3),
            u"Queue refreshed · 3 dropped"_s, u"arrow.clockwise.circle"_s},
        EventCase {"pausedNeverDrops", L::Language::He, sessionOf(u"paused"_s, 2), u"התור נעצר"_s,
            u"pause.circle"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// 2026-03-05 15:30 UTC, read in UTC.
constexpr qint64 spanNow = 1772724600;

// Times are in seconds since the epoch, and 0 stands for a time that is not known or has not come
// yet.
struct SpanCase
{
    const char *name;
    qint64 started;
    qint64 ended;
    qint64 actions;
    QString span;
    QString actionsText;
};

class SessionSpan : public MarketingSessionText, public testing::WithParamInterface<SpanCase>
{
protected:
    void SetUp() override
    {
        // The shift is the distance from the present reading to spanNow, so the clock reads 15:30
        // on that day and goes on from there. If it read 600 seconds before spanNow, the shift
        // would be 600. It is kept in m_shift because TearDown must take away exactly this amount.
        m_shift = double(spanNow) - Clock::shared().now();
        Clock::shared().shift(m_shift);
    }
    void TearDown() override
    {
        // The clock outlives the test, so without the opposite shift each row would leave it moved
        // for whatever runs after.
        Clock::shared().shift(-m_shift);
        MarketingSessionText::TearDown();
    }
    double m_shift = 0;
};

TEST_P(SessionSpan, StartsAndEnds)
{
    // The expected texts are wall-clock times, so the zone is fixed while they are made; elsewhere
    // the same seconds would read as another hour.
    const InZone zone("UTC");
    MarketingSession session = sessionOf(u"session"_s);
    session.started = GetParam().started;
    session.ended = GetParam().ended;
    session.actions = GetParam().actions;
    EXPECT_EQ(SessionRow::span(session), GetParam().span);
    EXPECT_EQ(SessionRow::actionsText(session.actions), GetParam().actionsText);
}

// With spanNow at 15:30, 1500 seconds earlier is 3:05 PM and 600 seconds earlier is 3:20 PM. An
// end of 0 leaves the start alone with no dash, while a start of 0 keeps the dash before the end.
// No actions give an empty text, not "0 actions", and one action still takes the plural word.
INSTANTIATE_TEST_SUITE_P(Rows, SessionSpan,
    testing::Values(SpanCase {"runningOn", spanNow - 1500, 0, 0, u"3:05 PM"_s, QString()},
        SpanCase {"closed", spanNow - 1500, spanNow - 600, 12, u"3:05 PM – 3:20 PM"_s, u"12 actions"_s},
        SpanCase {"noStart", 0, spanNow - 600, 1, u" – 3:20 PM"_s, u"1 actions"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(MarketingSessionText, ASessionShowsItsTitleAndState)
{
    MarketingSession session = sessionOf(u"session"_s);
    session.owner = u"bot"_s;
    session.automationNameHe = u"פוסטים"_s;
    // The session is open and has a closing reason at once, to show that being open wins: the pill
    // reads as active, and the reason gives its word only after open turns false.
    session.open = true;
    session.reason = u"released"_s;
    L::setCurrent(L::Language::He);
    SessionRow open(session);
    EXPECT_EQ(open.findChild<QLabel *>(u"session.title"_s)->text(), u"bot"_s) << "no name: the owner";
    EXPECT_EQ(open.findChild<Pill *>(u"session.state"_s)->text(), u"פעיל"_s);
    session.open = false;
    // The Hebrew name takes effect only once the plain name is set too. With automationName empty,
    // the row above fell back to the owner although automationNameHe was filled.
    session.automationName = u"Posts"_s;
    SessionRow closed(session);
    EXPECT_EQ(closed.findChild<QLabel *>(u"session.title"_s)->text(), u"פוסטים"_s);
    EXPECT_EQ(closed.findChild<Pill *>(u"session.state"_s)->text(), u"הסתיים"_s);
    EXPECT_FALSE(closed.findChild<QWidget *>(u"session.last"_s));
}

struct FactCase
{
    const char *name;
    std::function<void(MarketingAutomation &)> make;
    QStringList labels;
};

class AutomationFacts : public MarketingSessionText, public testing::WithParamInterface<FactCase>
{
};

TEST_P(AutomationFacts, ShowEachUnderItsCondition)
{
    MarketingAutomation automation;
    automation.id = u"a"_s;
    GetParam().make(automation);
    QStringList labels;
    for (const auto &fact : AutomationView::facts(automation))
        labels.append(fact.first);
    // The lists are compared with their order, so moving a fact on the page fails here as surely
    // as dropping one.
    EXPECT_EQ(labels, GetParam().labels);
}

// "What" and "Device" show even for a bare automation. A next run of 0 counts as none, and a run
// length does not wait for a last run. The planned device goes by whether the value is set, not by
// its text: assigning an empty name still brings the "Planned" row, while leaving it unset does
// not.
INSTANTIATE_TEST_SUITE_P(Rows, AutomationFacts,
    testing::Values(FactCase {"bare", [](auto &) {}, {u"What"_s, u"Device"_s}},
        FactCase {"nextRunZeroHidden", [](auto &a) { a.nextRun = 0; }, {u"What"_s, u"Device"_s}},
        FactCase {"nextRunShown", [](auto &a) { a.nextRun = 100; }, {u"What"_s, u"Next"_s, u"Device"_s}},
        FactCase {"lengthWithoutLastRun", [](auto &a) { a.lastSecs = 45; },
            {u"What"_s, u"Run length"_s, u"Device"_s}},
        FactCase {"plannedEmptyStillShows", [](auto &a) { a.plannedDeviceName = QString(); },
            {u"What"_s, u"Device"_s, u"Planned"_s}},
        FactCase {"all",
            [](auto &a) {
                a.why = u"y"_s;
                a.schedule = u"s"_s;
                a.stoppedNote = u"n"_s;
                a.lastRun = 5;
                a.lastSecs = 5;
                a.nextRun = 6;
                a.plannedDeviceName = u"p"_s;
            },
            {u"What"_s, u"Why"_s, u"When"_s, u"Stopped"_s, u"Last run"_s, u"Run length"_s, u"Next"_s,
                u"Device"_s, u"Planned"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// In Russian only "Next" has a word of its own; the other labels read in English.
TEST_F(MarketingSessionText, RussianFactsKeepEnglishButNext)
{
    L::setCurrent(L::Language::Ru);
    MarketingAutomation automation;
    automation.id = u"a"_s;
    automation.nextRun = 100;
    automation.lastSecs = 45;
    QStringList labels;
    for (const auto &fact : AutomationView::facts(automation))
        labels.append(fact.first);
    EXPECT_EQ(labels, (QStringList {u"What"_s, u"Run length"_s, u"Далее"_s, u"Device"_s}));
}

class AutomationViewTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Clock::shared().setScale(1);
    }
    void TearDown() override
    {
        Clock::shared().setScale(1);
        // The page must go while the signed-in setup still stands. Left to the member's
        // destructor, it would outlive the base TearDown.
        stack.reset();
        SignedInTest::TearDown();
    }
    // The stack is held by the fixture, and view is a plain pointer into it, valid only until the
    // stack is reset or replaced. Call loaded() before looking for content, as the reply has not
    // arrived when this returns.
    AutomationView &open(const QString &id = u"a-morning"_s)
    {
        auto *page = new AutomationView(id);
        stack = std::make_unique<PageStack>(page, page->title(), u"automation"_s);
        stack->resize(720, 1400);
        stack->show();
        view = page;
        return *page;
    }
    // Both conditions matter: a value may be there while a newer load is still running, and a load
    // may have ended without a value. The result is false when the wait runs out, so callers
    // assert it.
    bool loaded()
    {
        return waitUntil([&] { return view->feed().value() != nullptr && !view->feed().loading(); });
    }
    std::unique_ptr<PageStack> stack;
    AutomationView *view = nullptr;
};

TEST_F(AutomationViewTest, ShowsFactsResultsSessionsAndALeftToRightLog)
{
    L::setCurrent(L::Language::He);
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->title(), u"פוסטים של בוקר"_s);
    for (const QString &group : {u"head"_s, u"results"_s, u"sessions"_s, u"log"_s})
        EXPECT_TRUE(view->findChild<QWidget *>(group)) << group.toStdString();
    // The log lines get a wait of their own, since a settled feed does not mean that they have
    // been made.
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QLabel *>(u"log.line"_s) != nullptr; }));
    QLabel *lines = view->findChild<QLabel *>(u"log.line"_s);
    ASSERT_TRUE(lines);
    // The page runs right to left in Hebrew, but the log must keep its own direction.
    EXPECT_EQ(lines->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(view->findChildren<SessionRow *>().size(), 2);
}

TEST_F(AutomationViewTest, EmptySectionsAreHiddenAndNoAutomationShowsTheId)
{
    standin().setPage(
        u"webapi/marketing/automations/x"_s, R"({"automation":{"id":"x","name":"","results":[]}})");
    // The reply is set before the page opens, so that its first load gets it.
    open(u"x"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->title(), QString()) << "an empty name is the title, not the id";
    EXPECT_TRUE(view->findChild<QWidget *>(u"head"_s));
    for (const QString &group : {u"results"_s, u"sessions"_s, u"log"_s})
        EXPECT_FALSE(view->findChild<QWidget *>(group)) << group.toStdString();
    stack.reset();
    // Here the reply has no automation at all. That is not a failure: the title falls back to the
    // id and the head is left out, whereas the automation above with an empty name kept its head
    // and an empty title.
    open(u"unknown"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->title(), u"unknown"_s);
    EXPECT_FALSE(view->findChild<QWidget *>(u"head"_s));
    EXPECT_EQ(view->screen()->failure(), QString());
    EXPECT_FALSE(view->screen()->loading());
}

TEST_F(AutomationViewTest, AFailedPollKeepsThePageAndARefusedIdSendsNothing)
{
    open();
    ASSERT_TRUE(loaded());
    standin().answer(u"webapi/marketing/automations/a-morning"_s, 500, R"({"detail":"Resting"})");
    // Blocks until the poll has ended, so the checks below see the page after the refusal and not
    // before it.
    QCoro::waitFor(view->reload());
    EXPECT_EQ(view->screen()->failure(), QString());
    EXPECT_TRUE(view->findChild<QWidget *>(u"head"_s));
    stack.reset();
    open(u".."_s);
    // No value will ever come for this id, so the wait is for the failure text and not for
    // loaded(). The empty path checked next is how such an id is turned down.
    EXPECT_TRUE(waitUntil([&] { return !view->screen()->failure().isEmpty(); }));
    EXPECT_TRUE(AutomationView::pagePath(u".."_s).isEmpty());
}

class AutomationShots : public AutomationViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AutomationShots, Page)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"marketing"_s, QString());
    open();
    ASSERT_TRUE(loaded());
    shots.save(*stack, u"automation"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, AutomationShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace automation_view_test
