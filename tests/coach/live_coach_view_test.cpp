#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "coach/coach_api.h"
#include "coach/coach_engine.h"
#include "coach/coach_prep_card.h"
#include "coach/coach_session_detail.h"
#include "coach/live_coach_view.h"
#include "core/clock.h"
#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/title_bar.h"
#include "net/api.h"
#include "net/screen.h"
#include "platform/app_phase.h"
#include "platform/microphone.h"
#include "standin/coach/coach_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace live_coach_view_test {

namespace {

// Reading the list (GET) and starting a session (POST) share this path. A canned answer set here
// can meet either one, and request counts include both, so tests compare differences or filter by
// method.
const QString listPath = u"webapi/coach/sessions"_s;

// Builds a live English session in memory, without asking the service for it. Passing std::nullopt
// as the goal gives a session that has none, which is different from an empty goal.
CoachSession sessionOf(const QString &id, std::optional<QString> goal = u"Close the deal"_s)
{
    CoachSession session;
    session.id = id;
    session.goal = std::move(goal);
    session.language = u"en"_s;
    session.status = u"live"_s;
    return session;
}

CoachCue cueOf(const QString &text)
{
    CoachCue cue;
    cue.text = text;
    return cue;
}

} // namespace

class LiveCoachViewTest : public StandinTest
{
protected:
    // Pins language and locale because the expected texts are literal: "95%" and "No microphone
    // was found." hold only in English. The phase is forced to foreground before any page exists,
    // so a later switch to background and back is a real change.
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        AppPhase::shared().setBackgroundForTesting(false);
        signIn();
    }
    void TearDown() override
    {
        stack.reset();
        engine.close();
        AppPhase::shared().setBackgroundForTesting(std::nullopt);
        AppPhase::shared().setActiveForTesting(std::nullopt);
        QLocale::setDefault(QLocale::c());
        StandinTest::TearDown();
    }
    // The service's own state behind the HTTP answers, for facts a test cannot know beforehand,
    // such as the id given to a session it has just started.
    standin::CoachService &service() { return standin().state<standin::CoachService>(); }

    // Builds a fresh page on the fixture's engine, which may already hold a forced state. The
    // owner check is a lambda reading the member when it is called, so a test sets owner before
    // opening. The view is handed to the stack and is not deleted here; the returned reference and
    // the view pointer are good only until stack is reset or open() runs again.
    LiveCoachView &open(bool show = true)
    {
        view = new LiveCoachView(engine, [this] { return owner; });
        stack = std::make_unique<PageStack>(view, LiveCoachView::title(), u"live-coach"_s);
        stack->resize(720, 1000);
        if (show)
            stack->show();
        return *view;
    }
    // Searches the whole tree under the stack and gives null when there is no widget of that name
    // and type. It needs open() to have run, since it goes through stack.
    template <typename T = QWidget> T *find(const QString &name) const { return stack->findChild<T *>(name); }
    // False both for a missing widget and for a hidden one. isVisible() also needs each parent to
    // be visible, so a card inside a hidden page counts as not shown, and nothing counts when the
    // stack was opened with show set to false.
    bool shown(const QString &name) const
    {
        const QWidget *widget = find(name);
        return widget && widget->isVisible();
    }
    // The button must already exist, as the result of find() is used directly; wait for rows that
    // are built later. Qt ignores click() on a disabled button, so a tap on one passes silently.
    void tap(const QString &name) { find<QAbstractButton>(name)->click(); }
    // Waits until the list is no longer loading, whether it succeeded or failed; false means the
    // wait ran out. Row widgets may come later still, so tests that use a row wait for it
    // separately.
    bool listed()
    {
        return waitUntil([&] { return !view->feed().loading(); });
    }
    // A missing label gives the same empty result as a label without words. Where that difference
    // matters, check shown() as well.
    QString text(const QString &name) const
    {
        if (const auto *label = find<QLabel>(name))
            return label->text();
        return {};
    }

    // Declared before stack so that it is destroyed after it: members go in reverse order, and the
    // page refers to the engine.
    CoachEngine engine;
    bool owner = true;
    LiveCoachView *view = nullptr;
    std::unique_ptr<PageStack> stack;
};

// The arrangement by engine state: which cards stand on the page.
struct ArrangementCase
{
    const char *name;
    bool owner;
    bool session;
    bool preparing;
    bool prepared;
    CoachEngine::MicState mic;
    // Must list the names in the order of the cards list in the test body, because the two lists
    // are compared element by element.
    QStringList visible;
};

class Arrangements : public LiveCoachViewTest, public testing::WithParamInterface<ArrangementCase>
{
};

TEST_P(Arrangements, ShowTheCardsOfTheState)
{
    const ArrangementCase &row = GetParam();
    owner = row.owner;
    CoachEngine::Shown state;
    if (row.session)
        state.session = sessionOf(u"cs-1"_s);
    state.preparing = row.preparing;
    state.prepared = row.prepared;
    state.mic = row.mic;
    // Set before open(), so this checks the page's first layout from a state that already exists.
    // Changes to a page already open are covered by ARunningSessionIsHeadedByThePagesName.
    engine.showForTesting(state);
    open();
    const QStringList cards {u"live-coach.intro"_s, u"live-coach.compose"_s, u"live-coach.recent"_s,
        u"live-coach.prep"_s, u"live-coach.say-now"_s, u"live-coach.session"_s, u"live-coach.audio"_s,
        u"live-coach.manual"_s};
    QStringList seen;
    for (const QString &card : cards)
        if (shown(card))
            seen.append(card);
    EXPECT_EQ(seen, row.visible);
    // The owner notice is the screen's failure text, not a card. With an owner the failure must be
    // empty, which also catches a page that shows its cards and an error together.
    EXPECT_EQ(
        view->findChild<Screen *>()->failure(), row.owner ? QString() : u"Available to the owner only"_s);
}

// Three groups: without a session the form and the list stand; with preparing or prepared set the
// preparation card takes the place of the running cards; otherwise the running cards stand. Among
// the running rows, listening is the one without the manual card, since typing is offered when the
// microphone does not hear.
INSTANTIATE_TEST_SUITE_P(States, Arrangements,
    testing::Values(ArrangementCase {"not_owner", false, false, false, false, CoachEngine::MicState::Off, {}},
        ArrangementCase {"no_session", true, false, false, false, CoachEngine::MicState::Off,
            {u"live-coach.intro"_s, u"live-coach.compose"_s, u"live-coach.recent"_s}},
        ArrangementCase {"preparing", true, true, true, false, CoachEngine::MicState::Off,
            {u"live-coach.prep"_s, u"live-coach.session"_s}},
        ArrangementCase {"prepared", true, true, false, true, CoachEngine::MicState::Off,
            {u"live-coach.prep"_s, u"live-coach.session"_s}},
        ArrangementCase {"running_listening", true, true, false, false, CoachEngine::MicState::Listening,
            {u"live-coach.say-now"_s, u"live-coach.session"_s, u"live-coach.audio"_s}},
        ArrangementCase {"running_off", true, true, false, false, CoachEngine::MicState::Off,
            {u"live-coach.say-now"_s, u"live-coach.session"_s, u"live-coach.audio"_s,
                u"live-coach.manual"_s}},
        ArrangementCase {"running_denied", true, true, false, false, CoachEngine::MicState::Denied,
            {u"live-coach.say-now"_s, u"live-coach.session"_s, u"live-coach.audio"_s,
                u"live-coach.manual"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LiveCoachViewTest, StartingDisablesTheButtonUntilTheGoalHasWords)
{
    open();
    auto *start = find<QAbstractButton>(u"live-coach.start"_s);
    auto *goal = find<QTextEdit>(u"live-coach.goal"_s);
    EXPECT_FALSE(start->isEnabled());
    // Spaces, a line break and a tab are text to the editor but hold no words, so a plain check
    // for an empty field would wrongly enable the button here.
    goal->setPlainText(u"  \n \t "_s);
    EXPECT_FALSE(start->isEnabled());
    goal->setPlainText(u"  Agree a date \n"_s);
    EXPECT_TRUE(start->isEnabled());
}

// The bar's easing, tick by tick.
struct EaseCase
{
    const char *name;
    double progress;
    bool preparing;
    int ticks;
    // The value after the given number of ticks, starting from 0. The tolerance is 0.0005, small
    // enough to tell even the first creeping step, 0.002375, from no movement.
    double expected;
};

class Easing : public testing::TestWithParam<EaseCase>
{
};

TEST_P(Easing, ClosesFivePercentOfTheGapAndCreeps)
{
    const EaseCase &row = GetParam();
    double shown = 0;
    double highest = 0;
    for (int i = 0; i < row.ticks; ++i) {
        shown = CoachPrepBar::next(shown, row.preparing, row.progress);
        // Keeps the peak over the whole run, not just the last value, so a bar that overshot 0.95
        // and came back would still fail.
        highest = std::max(highest, shown);
    }
    EXPECT_NEAR(shown, row.expected, 0.0005);
    if (row.preparing) {
        EXPECT_LE(highest, 0.95);
    }
}

// Worked from the numbers: progress 0.5 moves 5% of the gap, 0.05 x 0.5 = 0.025. Progress 1.0 and
// 3.0 both count as 0.95, giving 0.0475. With no progress the bar still creeps by 0.05 x 0.05 x
// 0.95 = 0.002375, and zero, negative and not-a-number inputs share that result. Once preparing
// ends, progress no longer matters: each tick adds 0.25 and the fifth stays at 1.0.
INSTANTIATE_TEST_SUITE_P(Ticks, Easing,
    testing::Values(EaseCase {"nothing_first", 0, true, 1, 0.002375},
        EaseCase {"nothing_100", 0, true, 100, 0.210}, EaseCase {"nothing_600", 0, true, 600, 0.738},
        EaseCase {"nothing_forever", 0, true, 20000, 0.95}, EaseCase {"half_first", 0.5, true, 1, 0.025},
        EaseCase {"whole_first", 1.0, true, 1, 0.0475}, EaseCase {"above_whole_first", 3.0, true, 1, 0.0475},
        EaseCase {"below_zero", -2.0, true, 1, 0.002375},
        EaseCase {"not_a_number", std::nan(""), true, 1, 0.002375},
        EaseCase {"done_one", 0.3, false, 1, 0.25}, EaseCase {"done_four", 0.3, false, 4, 1.0},
        EaseCase {"done_five", 0.3, false, 5, 1.0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LiveCoachViewTest, PercentageFollowsTheBarInTheLocale)
{
    EXPECT_EQ(CoachPrepBar::percent(0.954), u"95%"_s);
    EXPECT_EQ(CoachPrepBar::percent(0), u"0%"_s);
    EXPECT_EQ(CoachPrepBar::percent(1), u"100%"_s);
}

TEST_F(LiveCoachViewTest, PreparedFromTheStartFillsInFourTicks)
{
    CoachEngine::Shown state;
    state.session = sessionOf(u"cs-1"_s);
    state.prepared = true;
    engine.showForTesting(state);
    QStringList figures;
    // Real tenths of a second: each tick is seen on its own, even on a busy machine.
    Clock::shared().setScale(1.0);
    open();
    auto *card = stack->findChild<CoachPrepCard *>();
    ASSERT_TRUE(card);
    auto *percent = find<QLabel>(u"live-coach.prep.percent"_s);
    // Read before any waiting, so the first figure is the 0% the card starts with, although the
    // engine was already prepared when the page opened.
    figures.append(percent->text());
    for (int i = 0; i < 4; ++i) {
        // Any step changes the value, so an exact comparison is enough to notice one tick. The
        // label is read straight after, which requires the card to update its figure together with
        // its value. Two ticks falling between checks would skip a figure and fail the list below.
        const double before = card->shown();
        ASSERT_TRUE(waitUntil([&] { return card->shown() != before; }));
        figures.append(percent->text());
    }
    Clock::shared().setScale(0.01);
    EXPECT_EQ(figures, (QStringList {u"0%"_s, u"25%"_s, u"50%"_s, u"75%"_s, u"100%"_s}));
    EXPECT_EQ(text(u"live-coach.prep.title"_s), u"Ready"_s);
}

TEST_F(LiveCoachViewTest, BarNeverRunsAheadOfTheEngineWhilePreparing)
{
    CoachEngine::Shown state;
    state.session = sessionOf(u"cs-1"_s);
    state.preparing = true;
    state.prepProgress = 0.3;
    engine.showForTesting(state);
    open();
    auto *card = stack->findChild<CoachPrepCard *>();
    ASSERT_TRUE(card);
    // With progress 0.3 and 5% of the gap closed at each tick, the bar passes 0.2 at tick 22: 0.3
    // x (1 - 0.95^22) is about 0.203. The next check therefore looks at a bar that has clearly
    // moved but still trails the engine.
    ASSERT_TRUE(waitUntil([&] { return card->shown() > 0.2; }));
    EXPECT_LT(card->shown(), 0.3);
    EXPECT_EQ(text(u"live-coach.prep.title"_s), u"Preparing your conversation"_s);
}

// A machine without a microphone cannot turn listening on, and the page says why; one with a
// microphone can.
TEST_F(LiveCoachViewTest, WithoutAMicrophoneListeningStaysOffAndSaysWhy)
{
    Capture::Fake microphone;
    microphone.failure = std::make_unique<Capture::Trouble>(Capture::Trouble::Kind::NoInput, u"none"_s);
    Capture::setFakeForTesting(&microphone);
    // A scope guard: the deleter removes the fake when the test body ends, also when an ASSERT
    // returns early. It is declared after microphone, so it runs before that object is destroyed.
    // The pointer itself is ignored by the deleter but must not be null, since unique_ptr skips
    // the deleter for null.
    const std::unique_ptr<void, void (*)(void *)> putBack(
        &microphone, [](void *) { Capture::setFakeForTesting(nullptr); });
    open();
    ASSERT_TRUE(listed());
    auto *toggle = find<QAbstractButton>(u"live-coach.microphone"_s);
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(shown(u"live-coach.microphone.none"_s));
    EXPECT_EQ(text(u"live-coach.microphone.none"_s), u"No microphone was found."_s);
}

// While a session runs the introduction that names the page is gone: the page's bar names it.
TEST_F(LiveCoachViewTest, ARunningSessionIsHeadedByThePagesName)
{
    open();
    ASSERT_TRUE(listed());
    auto *heading = view->findChild<Screen *>()->bar()->titleLabel();
    // Either form of absence is accepted: a title label with no text, or one that is hidden.
    EXPECT_TRUE(heading->text().isEmpty() || !heading->isVisible());
    EXPECT_TRUE(shown(u"live-coach.intro"_s));
    CoachEngine::Shown state;
    state.session = sessionOf(u"cs-1"_s);
    engine.showForTesting(state);
    // Read directly after the state change with no wait, so the page has to rearrange itself
    // within showForTesting() and not on a later turn of the event loop.
    EXPECT_FALSE(shown(u"live-coach.intro"_s));
    EXPECT_TRUE(heading->isVisible());
    EXPECT_EQ(heading->text(), LiveCoachView::title());
}

// The microphone's words for each state.
struct MicCase
{
    const char *name;
    CoachEngine::MicState mic;
    bool reconnecting;
    bool speaking;
    // The label is what micLabel() returns; stateLine is what the page displays. They differ only
    // in the speaking row, where the page says "Speaking" while the label stays "Microphone on".
    // An empty trouble means the trouble line must be hidden.
    QString label;
    std::optional<QString> trouble;
    QString stateLine;
};

class MicWords : public LiveCoachViewTest, public testing::WithParamInterface<MicCase>
{
};

TEST_P(MicWords, NameTheStateAndTheTrouble)
{
    const MicCase &row = GetParam();
    CoachEngine::Shown state;
    state.session = sessionOf(u"cs-1"_s);
    state.mic = row.mic;
    state.reconnecting = row.reconnecting;
    state.speaking = row.speaking;
    engine.showForTesting(state);
    // Both functions are static and work from the engine alone, so they are checked before a page
    // exists.
    EXPECT_EQ(LiveCoachView::micLabel(engine), row.label);
    EXPECT_EQ(LiveCoachView::micTrouble(engine), row.trouble);
    open();
    EXPECT_EQ(text(u"live-coach.audio-state"_s), row.stateLine);
    EXPECT_EQ(shown(u"live-coach.mic.trouble"_s), row.trouble.has_value());
    // While permission is being asked the button is disabled; in the other states, trouble
    // included, it stays usable so the user can try again.
    EXPECT_EQ(
        find<QAbstractButton>(u"live-coach.mic"_s)->isEnabled(), row.mic != CoachEngine::MicState::Asking);
    // The ears line and the manual card exclude each other and depend on the microphone state
    // alone. Reconnecting and speaking are still listening, so typing is not offered in those
    // rows.
    const bool listening = row.mic == CoachEngine::MicState::Listening;
    EXPECT_EQ(shown(u"live-coach.ears"_s), listening);
    EXPECT_EQ(shown(u"live-coach.manual"_s), !listening);
}

// The leading space is part of the expected text: it separates this sentence from the trouble
// sentence before it.
const QString typeSuffix = u" You can type what was said."_s;

INSTANTIATE_TEST_SUITE_P(States, MicWords,
    testing::Values(MicCase {"off", CoachEngine::MicState::Off, false, false, u"Microphone off"_s,
                        std::nullopt, u"Microphone off"_s},
        MicCase {"asking", CoachEngine::MicState::Asking, false, false, u"Asking permission"_s, std::nullopt,
            u"Asking permission"_s},
        MicCase {"listening", CoachEngine::MicState::Listening, false, false, u"Microphone on"_s,
            std::nullopt, u"Microphone on"_s},
        MicCase {"reconnecting", CoachEngine::MicState::Listening, true, false,
            u"Reconnecting, still listening"_s, std::nullopt, u"Reconnecting, still listening"_s},
        MicCase {"speaking", CoachEngine::MicState::Listening, false, true, u"Microphone on"_s, std::nullopt,
            u"Speaking"_s},
        MicCase {"interrupted", CoachEngine::MicState::Interrupted, false, false, u"Microphone interrupted"_s,
            std::nullopt, u"Microphone interrupted"_s},
        MicCase {"denied", CoachEngine::MicState::Denied, false, false, u"Microphone off"_s,
            u"Microphone access is off. Allow it in the device Settings."_s + typeSuffix,
            u"Microphone off"_s},
        // A machine without any microphone was told its access was off.
        MicCase {"missing", CoachEngine::MicState::Missing, false, false, u"Microphone off"_s,
            u"No microphone was found."_s + typeSuffix, u"Microphone off"_s},
        MicCase {"failed", CoachEngine::MicState::Failed, false, false, u"Microphone off"_s,
            u"Transcription stopped. Turn the microphone on again."_s + typeSuffix, u"Microphone off"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Needs neither a session nor a page. The stack stays null, which TearDown accepts, and the
// language goes back to English in the next SetUp.
TEST_F(LiveCoachViewTest, HebrewTroubleCarriesItsOwnSuffix)
{
    L::setCurrent(L::Language::He);
    CoachEngine::Shown state;
    state.mic = CoachEngine::MicState::Denied;
    engine.showForTesting(state);
    EXPECT_EQ(LiveCoachView::micTrouble(engine),
        u"אין הרשאת מיקרופון. אפשר לאשר בהגדרות המכשיר. אפשר להקליד מה נאמר."_s);
}

// What the recent list shows for the service's answers.
struct ListCase
{
    const char *name;
    // Sent as the raw response body, so a row can leave out a field altogether, which differs from
    // sending it as null.
    QByteArray body;
    bool empty;
    QString title;
    QString status;
    QString date;
    bool endButton;
};

class ListAnswers : public LiveCoachViewTest, public testing::WithParamInterface<ListCase>
{
};

TEST_P(ListAnswers, ShowRowsOrThePlaceholder)
{
    const ListCase &row = GetParam();
    standin().answer(listPath, 200, row.body);
    open();
    ASSERT_TRUE(listed());
    EXPECT_EQ(shown(u"live-coach.sessions.empty"_s), row.empty);
    EXPECT_FALSE(shown(u"live-coach.sessions.failure"_s));
    if (row.empty)
        return;
    QAbstractButton *link = nullptr;
    // The link is assigned inside the condition, so the wait ends with the pointer in hand. The
    // extra parentheses mark the assignment as intended.
    ASSERT_TRUE(waitUntil([&] { return (link = find<QAbstractButton>(u"live-coach.session.s1"_s)); }));
    EXPECT_EQ(link->findChild<ClampedText *>()->text(), row.title);
    const QList<Pill *> pills = link->findChildren<Pill *>();
    // Two pills are expected although none of the bodies carries a language; the first is the
    // status.
    ASSERT_EQ(pills.size(), 2);
    EXPECT_EQ(pills[0]->text(), row.status);
    // findChild() returns the first match, so a plain label placed ahead of the date in the row
    // would be compared instead.
    EXPECT_EQ(link->findChild<QLabel *>()->text(), row.date);
    EXPECT_EQ(shown(u"live-coach.session.end.s1"_s), row.endButton);
}

// The three empty forms give the same placeholder. For a row, the title falls back from goal to
// id, and the date from updated_at to created_at to "No timestamp". Dates that cannot be parsed,
// such as "x1", appear as sent. An unknown status such as "paused" is shown raw and gets no End
// button, which is kept for live sessions.
INSTANTIATE_TEST_SUITE_P(Bodies, ListAnswers,
    testing::Values(ListCase {"empty", R"({"sessions":[]})", true, {}, {}, {}, false},
        ListCase {"null", R"({"sessions":null})", true, {}, {}, {}, false},
        ListCase {"absent", R"({})", true, {}, {}, {}, false},
        ListCase {"no_goal", R"({"sessions":[{"id":"s1","status":"ended","created_at":"x1"}]})", false,
            u"s1"_s, u"Ended"_s, u"x1"_s, false},
        ListCase {"no_updated", R"({"sessions":[{"id":"s1","goal":"G","status":"live","created_at":"c"}]})",
            false, u"G"_s, u"Live"_s, u"c"_s, true},
        ListCase {"updated_wins",
            R"({"sessions":[{"id":"s1","goal":"G","status":"live","created_at":"c","updated_at":"u"}]})",
            false, u"G"_s, u"Live"_s, u"u"_s, true},
        ListCase {"no_dates", R"({"sessions":[{"id":"s1","goal":"G","status":"paused"}]})", false, u"G"_s,
            u"paused"_s, u"No timestamp"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Opened again with the list remembered and unchanged, the page once kept its first look: a spinner,
// an empty failure card and "No sessions yet" over a hidden list.
TEST_F(LiveCoachViewTest, OpenedAgainTheRememberedListShowsAlone)
{
    standin().answer(
        listPath, 200, R"({"sessions":[{"id":"s1","goal":"G","status":"ended","created_at":"c"}]})");
    open();
    ASSERT_TRUE(listed());
    ASSERT_TRUE(waitUntil([&] { return find<QAbstractButton>(u"live-coach.session.s1"_s) != nullptr; }));
    // Destroys the page but not the engine, so the second opening starts with whatever is
    // remembered outside the page.
    stack.reset();
    open();
    // One read per opening. Waiting for the second answer matters because a remembered list could
    // otherwise satisfy the checks before the service has replied.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(listPath) >= 2; }));
    ASSERT_TRUE(listed());
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.session.s1"_s); }));
    EXPECT_FALSE(shown(u"live-coach.sessions.loading"_s));
    EXPECT_FALSE(shown(u"live-coach.sessions.failure"_s));
    EXPECT_FALSE(shown(u"live-coach.sessions.empty"_s));
    EXPECT_TRUE(shown(u"live-coach.session.s1"_s));
}

// The list's failure card: the owner and not-available texts, others as they are.
struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};

class ListFailures : public LiveCoachViewTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ListFailures, MapTheServiceTextAndKeepTheRows)
{
    const FailureCase &row = GetParam();
    open();
    ASSERT_TRUE(listed());
    ASSERT_TRUE(waitUntil([&] { return find(u"live-coach.session.cs-3"_s) != nullptr; }));
    standin().answer(listPath, row.status, row.body);
    run(view->findChild<Screen *>()->refresh());
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.sessions.failure"_s); }));
    EXPECT_EQ(find(u"live-coach.sessions.failure"_s)->findChild<QLabel *>()->text(), row.shown);
    EXPECT_TRUE(shown(u"live-coach.session.cs-3"_s));
}

// 403 and 404 are turned into texts about the feature, while another status keeps its general
// form, here "HTTP 500". The empty bodies mean the text must come from the status alone.
INSTANTIATE_TEST_SUITE_P(Statuses, ListFailures,
    testing::Values(FailureCase {"owner_only", 403, {}, u"Available to the owner only"_s},
        FailureCase {"not_available", 404, {}, u"Earpiece Agent is not available on the server yet."_s},
        FailureCase {"other", 500, {}, u"HTTP 500"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Tries the paths that normally load the list, which are opening, an explicit refresh and
// returning from the background, and expects that none of them sends a request for a member.
TEST_F(LiveCoachViewTest, AMemberSeesTheNoticeAndNothingIsAsked)
{
    owner = false;
    open();
    run(view->findChild<Screen *>()->refresh());
    AppPhase::shared().setBackgroundForTesting(true);
    AppPhase::shared().setBackgroundForTesting(false);
    EXPECT_EQ(view->findChild<Screen *>()->failure(), u"Available to the owner only"_s);
    EXPECT_EQ(standin().count(listPath), 0);
}

TEST_F(LiveCoachViewTest, ComingBackFromTheBackgroundReloadsOnceAndLosingFocusDoesNot)
{
    open();
    ASSERT_TRUE(listed());
    // count() is compared for requests received and answered() is waited on for replies. The sums
    // are: first load 1, the test's read 2, the reload after the background 3, the test's second
    // read 4. A reload on regained focus or on entering the background would raise the first sum.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(listPath) == 1; }));
    AppPhase::shared().setActiveForTesting(false);
    AppPhase::shared().setActiveForTesting(true);
    AppPhase::shared().setBackgroundForTesting(true);
    // A read of the test's own, sent after, reaches the service after any the page sent.
    run(API::raw(listPath, "GET", 10));
    EXPECT_EQ(standin().count(listPath), 2) << "the first load and the test's read only";
    AppPhase::shared().setBackgroundForTesting(false);
    ASSERT_TRUE(waitUntil([&] { return standin().answered(listPath) == 3; }));
    run(API::raw(listPath, "GET", 10));
    EXPECT_EQ(standin().count(listPath), 4) << "one reload, and the test's two reads";
}

TEST_F(LiveCoachViewTest, AWholeSessionWithTheMicrophoneOff)
{
    open();
    ASSERT_TRUE(listed());
    find<QTextEdit>(u"live-coach.goal"_s)->setPlainText(u"Agree a start date"_s);
    tap(u"live-coach.language.he"_s);
    EXPECT_TRUE(find<CapsuleChip>(u"live-coach.language.he"_s)->isChecked());
    EXPECT_FALSE(find<CapsuleChip>(u"live-coach.language.en"_s)->isChecked());
    // Turns listening off on a machine that has a microphone. On one without, the button is
    // disabled and already off, so the click does nothing and the session runs the same way.
    find<QAbstractButton>(u"live-coach.microphone"_s)->click();
    tap(u"live-coach.start"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.prep"_s); }));
    bool hebrew = false;
    // The list reads share this path, so only a POST counts. The search is for exact bytes without
    // a space after the colon, which ties it to a compactly written JSON body.
    for (const auto &request : standin().seen(listPath))
        hebrew = hebrew || (request.method == "POST" && request.body.contains("\"language\":\"he\""));
    EXPECT_TRUE(hebrew);
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.say-now"_s); }));
    EXPECT_TRUE(shown(u"live-coach.waiting"_s));
    EXPECT_TRUE(shown(u"live-coach.manual"_s));

    auto *typed = find<QTextEdit>(u"live-coach.typed"_s);
    typed->setPlainText(u"They want a discount"_s);
    tap(u"live-coach.send"_s);
    // Checked without a wait: the field must empty on sending, not when the answer comes, so the
    // user can type the next sentence at once.
    EXPECT_TRUE(typed->toPlainText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.cue"_s); }));
    EXPECT_FALSE(text(u"live-coach.cue"_s).isEmpty());
    EXPECT_TRUE(shown(u"live-coach.manual"_s));

    // Counts so far include the first load and the start itself, so what follows is measured as a
    // difference. The request that ends a session goes to that session's own path and does not
    // count here.
    const int before = standin().count(listPath);
    tap(u"live-coach.end"_s);
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.compose"_s); }));
    ASSERT_TRUE(waitUntil([&] { return standin().answered(listPath) == before + 1; }));
    // A read of the test's own, sent after, reaches the service after any the page sent.
    run(API::raw(listPath, "GET", 10));
    EXPECT_EQ(standin().count(listPath), before + 2) << "one reload, and the test's read";
    // The form comes back as it was left, with goal, language and microphone choice, so the next
    // session can start from the same settings.
    EXPECT_EQ(find<QTextEdit>(u"live-coach.goal"_s)->toPlainText(), u"Agree a start date"_s);
    EXPECT_TRUE(find<CapsuleChip>(u"live-coach.language.he"_s)->isChecked());
    EXPECT_FALSE(find<QAbstractButton>(u"live-coach.microphone"_s)->isChecked());
    // The id was made by the service, so it is read from there to find the row. The row must show
    // the session as ended, which proves the reload brought fresh data.
    const QString started = service().order.last();
    ASSERT_TRUE(waitUntil([&] { return find(u"live-coach.session."_s + started) != nullptr; }));
    EXPECT_EQ(find(u"live-coach.session."_s + started)->findChildren<Pill *>().first()->text(), u"Ended"_s);
}

TEST_F(LiveCoachViewTest, AFailedStartKeepsTheFormAndSaysWhy)
{
    open();
    ASSERT_TRUE(listed());
    // Set only after the list has loaded, because the first read uses the same path and would take
    // this answer in place of the start.
    standin().answer(listPath, 503, R"({"detail":"The coach is resting."})", "application/json", 1);
    find<QTextEdit>(u"live-coach.goal"_s)->setPlainText(u"Agree a start date"_s);
    tap(u"live-coach.start"_s);
    ASSERT_TRUE(waitUntil([&] { return !view->findChild<Screen *>()->note().isEmpty(); }));
    EXPECT_TRUE(shown(u"live-coach.compose"_s));
    EXPECT_EQ(find<QTextEdit>(u"live-coach.goal"_s)->toPlainText(), u"Agree a start date"_s);
    EXPECT_TRUE(find<QAbstractButton>(u"live-coach.start"_s)->isEnabled());
}

// A live row's End: one request for two quick taps, and the id is released after success and
// after failure alike.
struct EndStaleCase
{
    const char *name;
    int status; // 0: the service's own answer
};

class EndStale : public LiveCoachViewTest, public testing::WithParamInterface<EndStaleCase>
{
};

// Follows one id through closing(): added on the first request, held while the answer is delayed,
// and released once the list has been read again. Both outcomes must release it, or the row's
// button would stay disabled for good.
TEST_P(EndStale, ReleasesTheIdAfterTheReload)
{
    const QString endPath = CoachAPI::sessionPath(u"cs-3"_s, u"end"_s);
    if (GetParam().status)
        standin().answer(endPath, GetParam().status, {});
    // Keeps the request open long enough for the second call and the checks after it to happen
    // while the first is still running.
    standin().delay(endPath, 30);
    open();
    ASSERT_TRUE(listed());
    QAbstractButton *end = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (end = find<QAbstractButton>(u"live-coach.session.end.cs-3"_s)); }));
    const int lists = standin().count(listPath);
    end->click();
    // Calls the view directly instead of clicking again: a disabled button would swallow the
    // click, and the guard against a repeated id would go untested.
    view->endStale(u"cs-3"_s);
    EXPECT_TRUE(view->closing().contains(u"cs-3"_s));
    EXPECT_FALSE(find<QAbstractButton>(u"live-coach.session.end.cs-3"_s)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return view->closing().isEmpty(); }));
    EXPECT_EQ(standin().count(endPath), 1);
    // The reload has already been counted when the id is released, so the button is not enabled
    // again over the old row.
    EXPECT_EQ(standin().count(listPath), lists + 1);
    if (!GetParam().status) {
        // The button is looked up again by name, since the reload may have replaced the row and
        // the earlier pointer cannot be relied on.
        EXPECT_FALSE(find(u"live-coach.session.end.cs-3"_s) && shown(u"live-coach.session.end.cs-3"_s));
    } else {
        EXPECT_TRUE(find<QAbstractButton>(u"live-coach.session.end.cs-3"_s)->isEnabled());
        EXPECT_FALSE(engine.failure().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EndStale,
    testing::Values(EndStaleCase {"success", 0}, EndStaleCase {"failure", 500}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LiveCoachViewTest, CueSizeAndHearingLine)
{
    EXPECT_TRUE(LiveCoachView::largeCue(QString(90, u'a')));
    EXPECT_FALSE(LiveCoachView::largeCue(QString(91, u'a')));
    CoachEngine::Shown state;
    state.session = sessionOf(u"cs-1"_s);
    state.cue = cueOf(QString(91, u'a'));
    engine.showForTesting(state);
    open();
    // The font of the 91-character cue, the smaller of the two sizes; the 90-character cue below
    // must exceed it.
    const QFont large = find<QLabel>(u"live-coach.cue"_s)->font();
    EXPECT_FALSE(shown(u"live-coach.hearing"_s));
    state.cue = cueOf(QString(90, u'a'));
    state.partial = u"so what about"_s;
    engine.showForTesting(state);
    // A QFont reports -1 for whichever of pixel and point size is not set, so the sum works with
    // either unit: 20 pixels gives 20 - 1 = 19. Both cues must use the same unit for the
    // comparison to mean anything.
    EXPECT_GT(find<QLabel>(u"live-coach.cue"_s)->font().pixelSize()
            + find<QLabel>(u"live-coach.cue"_s)->font().pointSize(),
        large.pixelSize() + large.pointSize());
    EXPECT_TRUE(shown(u"live-coach.hearing"_s));
    // A cue whose text is empty counts as no cue: the waiting line returns instead of a blank
    // label.
    state.cue = cueOf(QString());
    engine.showForTesting(state);
    EXPECT_FALSE(shown(u"live-coach.cue"_s));
    EXPECT_TRUE(shown(u"live-coach.waiting"_s));
}

TEST_F(LiveCoachViewTest, ARowOpensTheDetailWithItsHeader)
{
    open();
    ASSERT_TRUE(listed());
    QAbstractButton *link = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (link = find<QAbstractButton>(u"live-coach.session.cs-1"_s)); }));
    link->click();
    // The page is pushed during the click itself, so the depth is checked at once; the header
    // needs the session to load and is awaited.
    ASSERT_EQ(stack->depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.detail.header"_s); }));
    EXPECT_EQ(text(u"live-coach.detail.goal"_s), u"Agree a start date for the new hire"_s);
    EXPECT_EQ(find<Pill>(u"live-coach.detail.status"_s)->text(), u"Ended"_s);
    EXPECT_TRUE(
        find<QLabel>(u"live-coach.detail.goal"_s)->textInteractionFlags() & Qt::TextSelectableByMouse);
    const QString detailPath = CoachAPI::sessionPath(u"cs-1"_s);
    // Taken after the header is shown, so the first read is included and exactly one more is
    // expected from the refresh button.
    const int reads = standin().count(detailPath);
    tap(u"live-coach.detail.refresh"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().answered(detailPath) == reads + 1; }));
}

// The detail for someone else than the owner, for an id that cannot be sent, and for refusals.
struct DetailCase
{
    const char *name;
    bool owner;
    QString id;
    // 0 leaves the service's answer alone and also states that no request for cs-1 may be made.
    int status;
    QByteArray body;
    // Compared as a prefix, since an unexpected-shape message goes on with details. For
    // wrong_shape it is empty and matches any text, so that row only requires that some failure
    // appears.
    QString failure;
};

class DetailFailures : public LiveCoachViewTest, public testing::WithParamInterface<DetailCase>
{
};

TEST_P(DetailFailures, ShowTheirTextsInPlaceOfTheCard)
{
    const DetailCase &row = GetParam();
    owner = row.owner;
    if (row.status)
        standin().answer(CoachAPI::sessionPath(u"cs-1"_s), row.status, row.body);
    // Stands alone without a page stack and is destroyed with the test body, before the fixture
    // member its lambda reads.
    auto detail = std::make_unique<CoachSessionDetail>(row.id, [this] { return owner; });
    detail->resize(600, 500);
    detail->show();
    ASSERT_TRUE(waitUntil([&] { return !detail->findChild<Screen *>()->failure().isEmpty(); }));
    EXPECT_TRUE(detail->findChild<Screen *>()->failure().startsWith(row.failure));
    // The button follows the local owner check, not the service's reply: an owner refused with 403
    // can still try again, while a member cannot.
    EXPECT_EQ(detail->findChild<QAbstractButton *>(u"live-coach.detail.refresh"_s)->isEnabled(), row.owner);
    if (!row.status) {
        EXPECT_EQ(standin().count(CoachAPI::sessionPath(u"cs-1"_s)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DetailFailures,
    testing::Values(DetailCase {"member", false, u"cs-1"_s, 0, {}, u"Available to the owner only"_s},
        DetailCase {"dot_dot", true, u".."_s, 0, {}, u"The server answered in an unexpected shape: "_s},
        DetailCase {"refused", true, u"cs-1"_s, 403, {}, u"Available to the owner only"_s},
        DetailCase {
            "absent", true, u"cs-1"_s, 404, {}, u"Earpiece Agent is not available on the server yet."_s},
        DetailCase {"wrong_shape", true, u"cs-1"_s, 200, "[1]", {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LiveCoachViewTest, BadInputKeepsThePageWhole)
{
    QJsonArray rows;
    // Even rows are ended and odd rows live, so b0 is ended. The language code "xx" is not a known
    // one and must appear as it was sent.
    for (int i = 0; i < 500; ++i)
        rows.append(QJsonObject {{u"id"_s, u"b%1"_s.arg(i)}, {u"goal"_s, QString(40, u'g')},
            {u"language"_s, u"xx"_s}, {u"status"_s, i % 2 ? u"live"_s : u"ended"_s}});
    standin().answer(listPath, 200, QJsonDocument(QJsonObject {{u"sessions"_s, rows}}).toJson());
    open();
    ASSERT_TRUE(listed());
    QWidget *row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = find(u"live-coach.session.b0"_s)); }));
    EXPECT_EQ(row->findChildren<Pill *>().last()->text(), u"xx"_s);
    // The limit is far below the 500 rows sent, so a page that built a card for each row at once
    // would fail.
    EXPECT_LT(stack->findChildren<Card *>().size(), 120);

    QString goal;
    // 200 pieces of 10 characters make 2000, switching between left-to-right and right-to-left at
    // each piece. After the failed start the text must match exactly, including the space at the
    // end.
    for (int i = 0; i < 200; ++i)
        goal += i % 2 ? u"שלום עולם "_s : u"hello you "_s;
    find<QTextEdit>(u"live-coach.goal"_s)->setPlainText(goal);
    standin().answer(listPath, 500, {}, "application/json", 1);
    tap(u"live-coach.start"_s);
    ASSERT_TRUE(waitUntil([&] { return !view->findChild<Screen *>()->note().isEmpty(); }));
    EXPECT_EQ(find<QTextEdit>(u"live-coach.goal"_s)->toPlainText(), goal);

    CoachEngine::Shown state;
    state.session = sessionOf(u"cs-1"_s);
    state.cue = cueOf(QString(100000, u'w'));
    engine.showForTesting(state);
    // The label must hold the full cue; shortening it for layout would change this length.
    EXPECT_EQ(text(u"live-coach.cue"_s).size(), 100000);
}

class LiveCoachShots : public LiveCoachViewTest, public testing::WithParamInterface<ShotCase>
{
};

// Saves one picture per state in each look, mainly for viewing by eye. One state object is carried
// from picture to picture, so a flag set for one stays on until it is cleared.
TEST_P(LiveCoachShots, NoSessionPreparingRunningAndDetail)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    const Shots shots(GetParam(), u"live-coach"_s, QString());
    open();
    ASSERT_TRUE(listed());
    ASSERT_TRUE(waitUntil([&] { return find(u"live-coach.session.cs-3"_s) != nullptr; }));
    shots.save(*stack, u"no-session"_s);

    CoachEngine::Shown state;
    state.session = sessionOf(u"cs-9"_s, u"לבקש העלאה בשכר — and a start date"_s);
    state.preparing = true;
    state.prepProgress = 0.4;
    engine.showForTesting(state);
    auto *card = stack->findChild<CoachPrepCard *>();
    ASSERT_TRUE(card);
    // Waits until the bar has visibly moved, so the picture does not show it empty.
    ASSERT_TRUE(waitUntil([&] { return card->shown() > 0.1; }));
    shots.save(*stack, u"preparing"_s);

    state.preparing = false;
    // Cue and partial are the test's own words and are not translated by the app, so they are
    // picked here to match the look's language.
    state.cue = cueOf(GetParam().language == L::Language::He ? u"שאל מה הכי חשוב להם"_s
                                                             : u"Ask what matters most to them"_s);
    state.partial
        = GetParam().language == L::Language::He ? u"אז מה לגבי המחיר"_s : u"so what about the price"_s;
    state.earbud = true;
    state.speaking = true;
    engine.showForTesting(state);
    QTest::qWait(300); // the cue's fade in
    shots.save(*stack, u"running"_s);
    // Cleared before the listening picture, because the speaking line would otherwise replace
    // "Microphone on".
    state.speaking = false;

    state.mic = CoachEngine::MicState::Listening;
    engine.showForTesting(state);
    shots.save(*stack, u"listening"_s);
    state.reconnecting = true;
    engine.showForTesting(state);
    shots.save(*stack, u"reconnecting"_s);
    state.deviceEars = true;
    state.partial = GetParam().language == L::Language::He ? u"ומתי אפשר להתחיל בעבודה"_s
                                                           : u"and when could I start the job"_s;
    engine.showForTesting(state);
    shots.save(*stack, u"device-ears"_s);
    // Both flags are dropped so that the next picture shows the failed microphone alone.
    state.deviceEars = false;
    state.reconnecting = false;

    state.mic = CoachEngine::MicState::Failed;
    state.earbud = false;
    engine.showForTesting(state);
    shots.save(*stack, u"running-trouble"_s);

    // An empty state has no session, so the form and the list return and a row can be opened for
    // the last picture.
    engine.showForTesting({});
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.compose"_s); }));
    QAbstractButton *link = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (link = find<QAbstractButton>(u"live-coach.session.cs-3"_s)); }));
    link->click();
    ASSERT_TRUE(waitUntil([&] { return shown(u"live-coach.detail.header"_s); }));
    shots.save(*stack, u"detail"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, LiveCoachShots, testing::ValuesIn(everyLook()), shotName);

} // namespace live_coach_view_test
