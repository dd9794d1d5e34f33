#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/card.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/tint.h"
#include "net/act.h"
#include "net/api.h"
#include "net/feed.h"
#include "net/screen.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/sample_page.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

// What the user sees of the frame: which of note, spinner, failure and content show.
struct Shown
{
    bool note;
    bool spinner;
    bool failure;
    bool content;
    bool operator==(const Shown &) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it in failure messages, so
// it has to stay in the namespace of Shown.
void PrintTo(const Shown &shown, std::ostream *out)
{
    *out << "{note " << shown.note << ", spinner " << shown.spinner << ", failure " << shown.failure
         << ", content " << shown.content << "}";
}

struct Frame
{
    Screen screen;
    QLabel *content = new QLabel(u"rows"_s);

    Frame()
    {
        content->setObjectName(u"test.content"_s);
        screen.setContent(content);
        screen.resize(360, 480);
        // isVisible() is true only when the widget's ancestors are shown as well, so without this
        // call shown() would give false in all four fields.
        screen.show();
    }
    // Gives null for an unknown name. shown() uses the result unchecked, so the note, spinner and
    // failure widgets must exist even while they are hidden.
    QWidget *find(const QString &name) const { return screen.findChild<QWidget *>(name); }
    Shown shown() const
    {
        return {find(u"screen.note"_s)->isVisible(), find(u"screen.loading"_s)->isVisible(),
            find(u"screen.failure"_s)->isVisible(), content->isVisible()};
    }
};

struct FrameCase
{
    const char *name;
    bool loading;
    QString failure;
    QString note;
    Shown shown;
};
class ScreenFrame : public testing::TestWithParam<FrameCase>
{
};

TEST_P(ScreenFrame, ShowsExactlyOneOfSpinnerFailureAndContent)
{
    Frame frame;
    // Loading is set first and the failure after it, yet the row with both expects the spinner:
    // the state decides what shows, not the latest call. The note is independent of that choice
    // and can stand beside any of the three.
    frame.screen.setLoading(GetParam().loading);
    frame.screen.setFailure(GetParam().failure);
    frame.screen.setNote(GetParam().note);
    EXPECT_EQ(frame.shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScreenFrame,
    testing::Values(FrameCase {"contentOnly", false, {}, {}, {false, false, false, true}},
        FrameCase {"loadingWinsOverFailure", true, u"Fleet is resting"_s, {}, {false, true, false, false}},
        FrameCase {"failureInPlaceOfContent", false, u"Fleet is resting"_s, {}, {false, false, true, false}},
        FrameCase {
            "noteAboveFailure", false, u"Fleet is resting"_s, u"Save failed"_s, {true, false, true, false}},
        FrameCase {"noteAboveContent", false, {}, u"Save failed"_s, {true, false, false, true}},
        FrameCase {"noteWhileLoading", true, {}, u"Save failed"_s, {true, true, false, false}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ScreenLayout, TheNoteStandsAboveTheFailure)
{
    Frame frame;
    frame.screen.setFailure(u"Fleet is resting"_s);
    frame.screen.setNote(u"Save failed"_s);
    // Lets pending events run, so the layout has placed both labels before their positions are
    // read.
    QTest::qWait(0);
    QWidget *note = frame.find(u"screen.note"_s);
    QWidget *failure = frame.find(u"screen.failure"_s);
    // Both positions are mapped to the screen, so they compare correctly even if the two labels
    // have different parents.
    EXPECT_LT(note->mapTo(&frame.screen, QPoint()).y(), failure->mapTo(&frame.screen, QPoint()).y());
    EXPECT_EQ(static_cast<QLabel *>(failure)->text(), u"Fleet is resting"_s);
}

const QString boardPath = u"webapi/board"_s;

class ScreenFollows : public StandinTest
{
protected:
    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called by hand, and before
        // signing in.
        StandinTest::SetUp();
        signIn();
    }
};

TEST_F(ScreenFollows, ServerFailureTakesThePlaceOfTheContent)
{
    standin().answer(boardPath, 500, R"({"detail":"Fleet is resting"})");
    Feed<Board> feed(boardPath);
    Frame frame;
    frame.screen.follow(feed);
    // A feed that has not been asked to load yet already shows the spinner, so following it before
    // load() does not show the content too early.
    EXPECT_EQ(frame.shown(), (Shown {false, true, false, false}));
    run(feed.load());
    EXPECT_EQ(frame.shown(), (Shown {false, false, true, false}));
    EXPECT_EQ(static_cast<QLabel *>(frame.find(u"screen.failure"_s))->text(), u"Fleet is resting"_s);
}

TEST_F(ScreenFollows, APageThatLoadsShowsTheContent)
{
    standin().setPage(boardPath, R"({"n":3})");
    Feed<Board> feed(boardPath);
    Frame frame;
    frame.screen.follow(feed);
    run(feed.load());
    EXPECT_EQ(frame.shown(), (Shown {false, false, false, true}));
}

TEST_F(ScreenFollows, TheNoteFollowsTheActionRunner)
{
    standin().answer(u"webapi/save"_s, 409, R"({"detail":"Name taken"})");
    Act act;
    Frame frame;
    frame.screen.follow(act);
    // The lambda captures nothing on purpose to note: a coroutine lambda reads captures from the
    // lambda object, which would then have to live until the coroutine ends.
    act.run(u"save"_s, []() -> QCoro::Task<> { co_await API::post(u"webapi/save"_s, QJsonObject {}); });
    // run() does not wait for the reply. The note is read only once the key is no longer busy,
    // with 5000 ms as the limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !act.isBusy(u"save"_s); }, 5000));
    EXPECT_TRUE(frame.find(u"screen.note"_s)->isVisible());
    EXPECT_EQ(frame.screen.note(), u"Name taken"_s);
}

// --- Refresh --------------------------------------------------------------------------------

TEST(ScreenRefresh, WithoutAnActionItEndsAtOnce)
{
    Screen screen;
    run(screen.refresh(), std::chrono::milliseconds(200));
    EXPECT_FALSE(screen.refreshing());
}

class ScreenRefreshing : public testing::Test
{
protected:
    // At this scale the sleep of 5 below shrinks to 0.05, well inside the 2000 ms that the test
    // allows.
    void SetUp() override { Clock::shared().setScale(0.01); }
    void TearDown() override { Clock::shared().setScale(1.0); }
};

// A refresh started from the screen must finish even when the user leaves meanwhile.
TEST_F(ScreenRefreshing, RunsToItsEndWhenTheScreenGoesAway)
{
    auto finished = std::make_shared<bool>(false);
    auto screen = std::make_unique<Screen>();
    // The flag is captured by value as a shared pointer, but the capture itself lives in the
    // lambda object and not in the coroutine frame. The callable must therefore outlast the screen
    // while a refresh is running, or the write after the sleep would go through a dead capture.
    screen->setRefresh([finished]() -> QCoro::Task<> {
        co_await Clock::shared().sleep(5);
        *finished = true;
    });
    // The task starts at the call and stops at its first real wait, so refreshing() is already
    // true on the next line, before the event loop has run.
    QCoro::Task<> running = screen->refresh();
    EXPECT_TRUE(screen->refreshing());
    // The screen is destroyed while the refresh is asleep; only the task held here is left to wait
    // on.
    screen.reset();
    run(std::move(running), std::chrono::milliseconds(2000));
    EXPECT_TRUE(*finished);
}

// --- Jump -----------------------------------------------------------------------------------

struct TallContent
{
    QWidget *widget = new QWidget;
    QVBoxLayout *rows = new QVBoxLayout(widget);

    explicit TallContent(int count)
    {
        for (int i = 0; i < count; ++i)
            add(i);
    }
    void add(int i)
    {
        auto *row = new QLabel(u"Row %1"_s.arg(i));
        row->setObjectName(u"row.%1"_s.arg(i));
        // A fixed height makes the overflow certain: 40 rows take at least 1600 pixels, against a
        // screen 400 high.
        row->setFixedHeight(40);
        rows->addWidget(row);
    }
};

class ScreenJump : public testing::Test
{
protected:
    void SetUp() override { Clock::shared().setScale(0.05); }
    void TearDown() override { Clock::shared().setScale(1.0); }

    // Takes the first scroll area inside the screen and does not check for null, so the Screen
    // must contain one.
    static QScrollBar *bar(Screen &screen) { return screen.findChild<QScrollArea *>()->verticalScrollBar(); }
};

TEST_F(ScreenJump, BringsTheRowToTheTopAfterTheScreenOpens)
{
    Screen screen;
    // Row 30 can reach the top only because enough follows it: rows 30 to 39 take at least 400
    // pixels, which fills a viewport no taller than the screen. With fewer rows the bar would stop
    // at its maximum and leave the row lower down.
    TallContent content(40);
    screen.setContent(content.widget);
    screen.setJump(u"row.30"_s);
    screen.resize(360, 400);
    screen.show();
    // show() itself does not scroll; the jump comes later, once the event loop runs.
    EXPECT_EQ(bar(screen)->value(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar(screen)->value() > 0; }, 5000));
    QWidget *row = screen.findChild<QWidget *>(u"row.30"_s);
    // Measured against the viewport and not the content, so 0 is the top edge of what the user
    // sees. Two pixels of tolerance are allowed.
    const QPoint top = row->mapTo(screen.findChild<QScrollArea *>()->viewport(), QPoint());
    EXPECT_NEAR(top.y(), 0, 2);
}

TEST_F(ScreenJump, ARowFromALaterPageIsFoundByALaterScroll)
{
    Screen screen;
    // Rows 0 to 29 exist at first, so the first scroll cannot find row.35. It arrives with rows 30
    // to 39, added during the wait for the second.
    TallContent content(30);
    screen.setContent(content.widget);
    screen.setJump(u"row.35"_s);
    screen.resize(360, 400);
    // Made before show(), so that it sees the waits which showing the screen begins.
    const ClockWatch waits;
    screen.show();
    // Past the first scroll: the second's wait has begun.
    ASSERT_TRUE(waitUntil([&] { return waits.of(4.0) == 1; }));
    for (int i = 30; i < 40; ++i)
        content.add(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar(screen)->value() > 0; }, 5000));
}

TEST_F(ScreenJump, ARowThatIsNotThereScrollsNowhere)
{
    Screen screen;
    TallContent content(40);
    screen.setContent(content.widget);
    screen.setJump(u"row.99"_s);
    screen.resize(360, 400);
    // Replaces the 0.05 from SetUp, so the wait of 6.0 shrinks to 0.12. TearDown resets this scale
    // as well.
    Clock::shared().setScale(0.02);
    const ClockWatch waits;
    screen.show();
    // The last scroll's wait has begun; one as long, begun after it, ends after that scroll.
    ASSERT_TRUE(waitUntil([&] { return waits.of(6.0) == 1; }));
    run(Clock::shared().sleep(6.0));
    EXPECT_EQ(bar(screen)->value(), 0);
}

// --- Screenshots (for looking, not asserting; QV_SHOTS_DIR names a folder to keep them in) --------

class ScreenShots : public testing::TestWithParam<ShotCase>
{
};

TEST_P(ScreenShots, FailureWithNoteAndContent)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"screen"_s);

    Screen failed;
    failed.setTitle(L::t(u"מכונות"_s, u"Machines"_s));
    failed.setNote(L::t(u"השמירה לא הסתיימה."_s, u"Save did not finish."_s, u"Сохранение не завершилось."_s));
    failed.setFailure(L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s));
    failed.setRefresh([]() -> QCoro::Task<> { co_return; });
    failed.resize(400, 420);
    failed.show();
    shots.save(failed, u"failure"_s);

    Screen filled;
    filled.setTitle(L::t(u"מכונות"_s, u"Machines"_s));
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const QString &state : {u"running"_s, u"degraded"_s, u"failed"_s}) {
        auto *card = new Card;
        auto *name = new QLabel(u"build-box-"_s + state);
        Tint::text(name, &Skin::text);
        card->add(name);
        // With an alignment the pill keeps its own width instead of stretching across the card,
        // and leading follows the layout direction, so it moves to the right in Hebrew.
        card->content()->addWidget(Pill::status(state), 0, Qt::AlignLeading);
        column->addWidget(card);
    }
    filled.setContent(rows);
    filled.setLoading(false);
    filled.resize(400, 520);
    filled.show();
    shots.save(filled, u"content"_s);

    Screen loading;
    loading.setTitle(L::t(u"מכונות"_s, u"Machines"_s));
    loading.setLoading(true);
    loading.resize(400, 260);
    loading.show();
    shots.save(loading, u"loading"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ScreenShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
