#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "net/screen.h"
#include "support/printers.h"
#include "support/shots.h"
#include "system/marketing/device_work_view.h"
#include "system/marketing/session_row.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace device_work_view_test {

namespace {

// Both paths name the device that open() takes by default. A test that opens another id must set
// its own path, since delays and counts made on these would not touch it.
const QString pixelPath = u"webapi/marketing/devices/d-pixel"_s;
const QString queuePath = u"webapi/marketing/devices/d-pixel/queue"_s;

class DeviceWorkViewTest : public SignedInTest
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
        // The page goes before the signed-in setup is taken down, so nothing on it can still be
        // using that setup.
        stack.reset();
        SignedInTest::TearDown();
    }
    // Replaces the fixture's stack and points view at the new page. The old view is dead as soon
    // as its stack is reset, so a test opening a second page must not keep widgets from the first.
    DeviceWorkView &open(const QString &id = u"d-pixel"_s)
    {
        auto *page = new DeviceWorkView(id);
        stack = std::make_unique<PageStack>(page, page->title(), u"device"_s);
        stack->resize(720, 1600);
        stack->show();
        view = page;
        return *page;
    }
    bool loaded()
    {
        return waitUntil([&] { return view->feed().value() != nullptr && !view->feed().loading(); });
    }
    // Gives null when the page has no such button, which the tests use as an answer in itself.
    // Look the button up again after each reply instead of keeping the pointer, since a redraw may
    // put another in its place.
    QAbstractButton *button(const QString &word) const
    {
        return view->findChild<QAbstractButton *>(u"queue-"_s + word);
    }
    // Counts the writes that reached the server, leaving out any other method seen on the same
    // path. A tap that the page swallowed does not show up here.
    int queuePosts()
    {
        int posts = 0;
        for (const Standin::Seen &seen : standin().seen(queuePath))
            posts += seen.method == "POST" ? 1 : 0;
        return posts;
    }
    std::unique_ptr<PageStack> stack;
    DeviceWorkView *view = nullptr;
};

TEST_F(DeviceWorkViewTest, ShowsTheHolderTheNumberedLineAndTheLog)
{
    open();
    ASSERT_TRUE(loaded());
    // The rows of the long lists are placed once the page is laid out.
    ASSERT_TRUE(waitUntil([&] { return !view->findChildren<QLabel *>(u"waiter.number"_s).isEmpty(); }));
    EXPECT_EQ(view->title(), u"Pixel 7"_s);
    EXPECT_EQ(view->findChild<QLabel *>(u"now.who"_s)->text(), u"Morning posts"_s);
    QStringList numbers;
    for (QLabel *number : view->findChildren<QLabel *>(u"waiter.number"_s))
        numbers.append(number->text());
    // The numbers are made by position in the line, from 1, and the labels are found in the same
    // order.
    EXPECT_EQ(numbers, (QStringList {u"1."_s, u"2."_s, u"3."_s}));
    EXPECT_EQ(view->findChildren<QLabel *>(u"waiter.since"_s).first()->text(), u"just now"_s);
    EXPECT_TRUE(button(u"stop"_s));
    EXPECT_TRUE(button(u"refresh"_s));
    EXPECT_FALSE(button(u"resume"_s));
    EXPECT_EQ(view->findChildren<SessionRow *>().size(), 5);
    EXPECT_TRUE(view->findChild<QLabel *>(u"uses.planned"_s));
    EXPECT_EQ(view->findChild<QLabel *>(u"now.action"_s)->layoutDirection(), Qt::LeftToRight);
}

TEST_F(DeviceWorkViewTest, AnEmptyReplyShowsTheEmptyLog)
{
    open(u"unknown"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->title(), u"unknown"_s);
    // With nobody holding the device and no sessions, these two parts say so in words, while the
    // controls, the queue and the uses are left out altogether.
    EXPECT_TRUE(view->findChild<QLabel *>(u"now.nobody"_s));
    EXPECT_TRUE(view->findChild<QWidget *>(u"sessions.empty"_s));
    EXPECT_FALSE(view->findChild<QWidget *>(u"controls"_s));
    EXPECT_FALSE(view->findChild<QWidget *>(u"queue"_s));
    EXPECT_FALSE(view->findChild<QWidget *>(u"uses"_s));
}

// Stop turns into Resume from the write's reply, before any poll.
TEST_F(DeviceWorkViewTest, StopShowsResumeAtOnceFromTheReply)
{
    open();
    ASSERT_TRUE(loaded());
    // Taken before the tap and compared after Resume appears. An equal count proves that the
    // change came from the write's own reply and not from a poll that happened to run in between.
    const int gets = standin().answered(pixelPath);
    button(u"stop"_s)->click();
    button(u"stop"_s)->click(); // a second quick tap sends nothing more
    ASSERT_TRUE(waitUntil([&] { return button(u"resume"_s) != nullptr; }));
    EXPECT_EQ(queuePosts(), 1);
    EXPECT_EQ(standin().answered(pixelPath), gets) << "no poll was needed";
    EXPECT_TRUE(view->findChild<QLabel *>(u"queue.stopped"_s));
}

// A poll sent before a stop and landing after its reply used to put "Stop queue" back.
TEST_F(DeviceWorkViewTest, APollSentBeforeAWriteNeverReplacesItsReply)
{
    open();
    ASSERT_TRUE(loaded());
    // The delay must be set before the reload starts, and be long enough for the stop's reply to
    // overtake it. The order is then: poll sent, stop sent, stop answered, poll answered.
    standin().delay(pixelPath, 400, 1);
    bool polled = false;
    QObject anchor;
    // The reload is started without waiting for it, so the click below falls while it is under
    // way. The anchor ties the callback to this test's scope.
    QCoro::connect(view->reload(), &anchor, [&] { polled = true; });
    button(u"stop"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return button(u"resume"_s) != nullptr; }));
    // Without waiting for the late poll to finish, the checks below would pass before it had a
    // chance to do harm.
    ASSERT_TRUE(waitUntil([&] { return polled; }));
    EXPECT_TRUE(button(u"resume"_s)) << "the older poll must not bring Stop queue back";
    EXPECT_FALSE(button(u"stop"_s));
}

TEST_F(DeviceWorkViewTest, ARefusedWriteIsTheNoteAndTheNextTapClearsIt)
{
    open();
    ASSERT_TRUE(loaded());
    // Only one request is refused, so the stop further down goes through and can show Resume.
    standin().answer(queuePath, 409, R"({"detail":"The phone is busy"})", "application/json", 1);
    button(u"refresh"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->screen()->note().isEmpty(); }));
    EXPECT_EQ(view->screen()->note(), u"The phone is busy"_s);
    EXPECT_TRUE(button(u"stop"_s)) << "the page stays as it was";
    button(u"stop"_s)->click();
    // Checked straight after the click with no wait: the old note goes when the tap is made, not
    // when its reply arrives.
    EXPECT_EQ(view->screen()->note(), QString());
    ASSERT_TRUE(waitUntil([&] { return button(u"resume"_s) != nullptr; }));
}

TEST_F(DeviceWorkViewTest, StopAndRefreshRunTogether)
{
    open();
    ASSERT_TRUE(loaded());
    // Holds back the first queue answer, so that both writes can be seen under way at once.
    standin().delay(queuePath, 300, 1);
    button(u"stop"_s)->click();
    button(u"refresh"_s)->click();
    // Busy is kept for each word apart. A second tap on "stop" is swallowed while the first runs,
    // but "refresh" is another word and is sent, hence two writes below.
    EXPECT_TRUE(view->act().isBusy(u"stop"_s) && view->act().isBusy(u"refresh"_s));
    ASSERT_TRUE(
        waitUntil([&] { return !view->act().isBusy(u"stop"_s) && !view->act().isBusy(u"refresh"_s); }));
    EXPECT_EQ(queuePosts(), 2);
}

TEST_F(DeviceWorkViewTest, AFailedPollKeepsThePageAndARefusedIdSendsNothing)
{
    open();
    ASSERT_TRUE(loaded());
    standin().answer(pixelPath, 500, R"({"detail":"Resting"})");
    // Waits for the failed poll to end. A page that already has content keeps it and shows no
    // failure, unlike a first load that fails.
    QCoro::waitFor(view->reload());
    EXPECT_EQ(view->screen()->failure(), QString());
    EXPECT_TRUE(view->findChild<QLabel *>(u"now.who"_s));
    stack.reset();
    // Dropping the first two characters of "a/.." leaves "..", an id for which pagePath gives an
    // empty path. The page then reports a failure instead of loading, so the wait is for that
    // text.
    open(u"a/.."_s.mid(2));
    EXPECT_TRUE(waitUntil([&] { return !view->screen()->failure().isEmpty(); }));
    EXPECT_TRUE(DeviceWorkView::pagePath(u".."_s).isEmpty());
}

TEST_F(DeviceWorkViewTest, ControlsOffWithAPausedQueueShowTheStoppedLineAlone)
{
    // The reply leaves out the day's count and gives the step a time of 0: the count then reads as
    // 0, and the time label is there but empty. The stopped line depends on "paused" alone, so it
    // shows even with the controls turned off.
    standin().setPage(u"webapi/marketing/devices/x"_s,
        R"({"live":{"controls":false,"paused":true,"recent_actions":[{"at":0,"action":"x","ok":false}]}})");
    open(u"x"_s);
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(view->findChild<QLabel *>(u"queue.stopped"_s));
    EXPECT_FALSE(view->findChild<QWidget *>(u"controls"_s));
    EXPECT_EQ(view->findChild<QLabel *>(u"actions.today"_s)->text(), u"Today: 0 actions on the device"_s);
    EXPECT_EQ(view->findChild<QLabel *>(u"step.at"_s)->text(), QString());
}

// A reply of another shape is a failed write: its words are the note and the page stays.
TEST_F(DeviceWorkViewTest, AQueueReplyThatIsNotAPageIsTheNoteAndThePageStays)
{
    open();
    ASSERT_TRUE(loaded());
    // The status is a success and the body is valid JSON, but a list where the page needs an
    // object. Success is therefore judged by the shape of the reply as well as by its status.
    standin().answer(queuePath, 200, R"([1,2,3])", "application/json", 1);
    button(u"stop"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !view->screen()->note().isEmpty(); }));
    EXPECT_TRUE(button(u"stop"_s)) << "the page stays as it was";
    EXPECT_FALSE(button(u"resume"_s));
    EXPECT_TRUE(view->findChild<QLabel *>(u"now.who"_s));
}

// Steps that share an id, or whose detail is nothing but combining marks, are rows of their own.
TEST_F(DeviceWorkViewTest, OddStepsEachShowARow)
{
    standin().setPage(u"webapi/marketing/devices/odd"_s, uR"({"live":{"actions_today":3,"recent_actions":[
            {"id":"s1","at":1772700000,"action":"liked","ok":true,"detail":"\u0301\u0301\u0301"},
            {"id":"s1","at":1772700000,"action":"liked","ok":true,"detail":"\u0301\u0301\u0301"},
            {"id":"","at":0,"action":"","ok":false,"detail":"\u0300"}]}})"_s.toUtf8());
    open(u"odd"_s);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(view->findChildren<QLabel *>(u"step.action"_s).size(), 3);
    EXPECT_EQ(view->findChildren<QLabel *>(u"step.at"_s).size(), 3);
}

// A thousand tasks waiting and five thousand sessions: the rows on screen exist and are drawn,
// numbered from the head of the line, and the rest wait below them.
TEST_F(DeviceWorkViewTest, LongListsShowTheirRowsOnScreen)
{
    QJsonArray waiting;
    // Names count from 0 but the line is numbered from 1, so "Task 0" is the row marked "1.".
    for (int i = 0; i < 1000; ++i)
        waiting.append(QJsonObject {{u"who"_s, u"Task %1"_s.arg(i)}, {u"owner"_s, u"o"_s}, {u"since"_s, 0}});
    QJsonArray sessions;
    for (int i = 0; i < 5000; ++i)
        sessions.append(
            QJsonObject {{u"kind"_s, u"session"_s}, {u"owner"_s, u"o"_s}, {u"started"_s, 1772000000 + i}});
    standin().setPage(u"webapi/marketing/devices/busy"_s,
        QJsonDocument(
            QJsonObject {{u"live"_s, QJsonObject {{u"waiting"_s, waiting}}}, {u"sessions"_s, sessions}})
            .toJson(QJsonDocument::Compact));
    open(u"busy"_s);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(waitUntil([&] { return !view->findChildren<QLabel *>(u"waiter.number"_s).isEmpty(); }));
    const QList<QLabel *> numbers = view->findChildren<QLabel *>(u"waiter.number"_s);
    // The bound is loose on purpose: it does not fix how many rows fit, only that the number built
    // does not grow with the thousand in the reply.
    EXPECT_LT(numbers.size(), 100) << "only the rows near the screen are built";
    QStringList texts;
    for (QLabel *number : numbers)
        texts.append(number->text());
    EXPECT_TRUE(texts.contains(u"1."_s));
    for (QWidget *card : view->findChildren<QWidget *>(u"waiter"_s)) {
        // findChildren also returns cards that are built but hidden, and those need not have a
        // height yet.
        if (card->isVisible()) {
            EXPECT_GT(card->height(), 20) << "a row must be drawn at its height";
        }
    }
    EXPECT_LT(view->findChildren<SessionRow *>().size(), 200);
}

struct RussianCase
{
    const char *name;
    const char *object;
    QString text;
};

class DeviceRussian : public DeviceWorkViewTest, public testing::WithParamInterface<RussianCase>
{
protected:
    void TearDown() override
    {
        // The language is global, so it goes back to English for the tests that follow, whichever
        // fixture they use.
        L::setCurrent(L::Language::En);
        DeviceWorkViewTest::TearDown();
    }
};

// The shared Russian table has words for the connection and two controls; the rest read in English.
TEST_P(DeviceRussian, LabelsReadAsTheTableGivesThem)
{
    // Set before the page is built, so that its labels are made in Russian from the start.
    L::setCurrent(L::Language::Ru);
    open();
    ASSERT_TRUE(loaded());
    const QString object = QString::fromLatin1(GetParam().object);
    // The rows name labels, buttons and a pill, which have no common way to read their text. The
    // widget is found by name alone and then tried as each type; any other type leaves the text
    // empty, which matches no row.
    QWidget *found = view->findChild<QWidget *>(object);
    ASSERT_TRUE(found) << GetParam().object;
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(found))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(found))
        shown = button->text();
    else if (auto *pill = qobject_cast<Pill *>(found))
        shown = pill->text();
    EXPECT_EQ(shown, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceRussian,
    testing::Values(RussianCase {"connected", "device.connection", u"Подключено"_s},
        RussianCase {"refresh", "queue-refresh", u"Обновить"_s},
        RussianCase {"stopKeepsEnglish", "queue-stop", u"Stop queue"_s},
        RussianCase {"workingNowKeepsEnglish", "now.label", u"Working now"_s}),
    [](const auto &info) { return std::string(info.param.name); });

class DeviceShots : public DeviceWorkViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(DeviceShots, HeldThenStopped)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"marketing"_s, QString());
    open();
    ASSERT_TRUE(loaded());
    shots.save(*stack, u"device"_s);
    button(u"stop"_s)->click();
    // The second picture must wait for the reply to the stop, or it would show the queue still
    // running.
    ASSERT_TRUE(waitUntil([&] { return button(u"resume"_s) != nullptr; }));
    shots.save(*stack, u"device-stopped"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, DeviceShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace device_work_view_test
