#include <QAction>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "app/mac_commands.h"
#include "app/session.h"
#include "core/clock.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/symbol_button.h"
#include "kit/tone_button.h"
#include "net/api.h"
#include "net/screen.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "support/clock_watch.h"
#include "support/json_text.h"
#include "support/poll_turns.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/calls/call_detail_view.h"
#include "system/calls/calls_install.h"
#include "system/calls/calls_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace calls_view_test {

namespace {

const QString callsPath = u"webapi/calls"_s;

// Runs the event loop until a call posted now has run: whatever was posted before it has run too.
void postedBeforeHaveRun()
{
    bool after = false;
    QMetaObject::invokeMethod(
        qApp, [&after] { after = true; }, Qt::QueuedConnection);
    // An ASSERT in a helper leaves just the helper. A timeout here marks the test as failed, but
    // its remaining lines still run.
    ASSERT_TRUE(waitUntil([&] { return after; }));
}

// U+2066 and U+2069 open and close a left-to-right isolate. Numbers on screen are wrapped in the
// pair, so expected texts have to include both.
const QString lri = u"\u2066"_s;
const QString pdi = u"\u2069"_s;

// Sets an environment variable for one test.
class EnvGuard
{
public:
    EnvGuard(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~EnvGuard() { qunsetenv(m_name); }

private:
    // Points at the caller's string, which must outlive the guard; string literals do.
    const char *m_name;
};

int gets(Standin &standin)
{
    int n = 0;
    for (const Standin::Seen &seen : standin.seen(callsPath))
        n += seen.method == "GET";
    return n;
}

QList<QJsonObject> posts(Standin &standin)
{
    return postedBodies(standin, callsPath);
}

class CallsViewTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // The audio session is shared by the whole process, so it is reset before and after each
        // test to keep the sound of one out of the next.
        AudioSession::shared().resetForTesting();
        ClipPlayer::setFakeForTesting(&fake);
    }
    void TearDown() override
    {
        // The views go first, while the fake player is still installed, because a view that is
        // destroyed during playback may still have a sound to stop.
        stack.reset();
        detail.reset();
        ClipPlayer::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        SignedInTest::TearDown();
    }
    CallsView &open()
    {
        // Kept as a plain pointer beside the stack that shows the page; it must not be used once
        // TearDown has reset the stack.
        page = new CallsView;
        stack = std::make_unique<PageStack>(page, CallsView::title(), u"calls"_s);
        stack->resize(720, 1400);
        stack->show();
        return *page;
    }
    bool loaded()
    {
        // Needs a decoded value as well as an idle feed. A reply that does not decode leaves
        // value() null and would make this time out, so the test for that case waits on failure()
        // instead.
        return waitUntil([&] { return page->feed().value() != nullptr && !page->feed().loading(); });
    }
    CallDetailView *shownDetail() const
    {
        // Depth 0 is the calls page itself. Above it the cast gives nullptr for a page that is not
        // a call detail, so callers can wait for a non-null result.
        return stack->depth() > 0 ? qobject_cast<CallDetailView *>(stack->current()) : nullptr;
    }
    CallDetailView &openDetail(const CallsPayload::Row &row, const QString &from = u"+97237630500"_s)
    {
        detail = std::make_unique<CallDetailView>(row, from);
        detail->resize(720, 1200);
        detail->show();
        return *detail;
    }
    template <typename T> T *find(QWidget *in, const QString &id) const { return in->findChild<T *>(id); }
    // The list places its rows on a later turn of the event loop.
    QAbstractButton *row(const QString &id) const
    {
        QAbstractButton *found = nullptr;
        // The result of the wait is dropped on purpose: after a timeout found is still null, and
        // callers assert on the returned pointer.
        waitUntil(
            [&] { return (found = page->findChild<QAbstractButton *>(u"calls.row."_s + id)) != nullptr; });
        return found;
    }
    QDialog *sheet(const QString &id) const
    {
        // Sheets are windows of their own, so they are searched for among the top-level widgets.
        // The visibility test passes over one that is closed but not yet deleted.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == id && top->isVisible())
                return qobject_cast<QDialog *>(top);
        }
        return nullptr;
    }
    void answerCalls(const QJsonArray &calls, const QString &callerId = u"+97237630500"_s)
    {
        standin().setPage(
            callsPath, QJsonDocument(QJsonObject {{u"calls"_s, calls}, {u"caller_id"_s, callerId}}).toJson());
    }

    ClipPlayer::Fake fake;
    CallsView *page = nullptr;
    std::unique_ptr<PageStack> stack;
    std::unique_ptr<CallDetailView> detail;
};

// A finished call without recording, error, retry, summary or transcript, so that each test adds
// just the field it is about.
CallsPayload::Row rowOf(const QString &id, const QString &other)
{
    CallsPayload::Row row;
    row.id = id;
    row.other = other;
    row.at = u"2026-12-18T09:15:00+0200"_s;
    row.seconds = 65;
    row.status = u"done"_s;
    return row;
}

TEST_F(CallsViewTest, HeaderAndOneRowPerCallFromTheStandin)
{
    open();
    ASSERT_TRUE(loaded());
    const QString x = lri + u"\u200E+97237630500"_s + pdi;
    EXPECT_EQ(find<QLabel>(page, u"calls.explain"_s)->text(),
        u"Your phone rings, you answer, and the client sees "_s + x
            + u". Both sides are recorded and summarised."_s);
    EXPECT_EQ(find<ToneButton>(page, u"calls.dial"_s)->text(), u"Call from "_s + x);
    EXPECT_FALSE(find<Placeholder>(page, u"calls.empty"_s)->isVisible());
    ASSERT_EQ(page->feed().value()->calls.size(), 6);
    QWidget *first = row(u"c-101"_s);
    ASSERT_TRUE(first);
    EXPECT_EQ(find<QLabel>(first, u"calls.row.number"_s)->text(), lri + u"050-123-4567"_s + pdi);
    // The length is written as minutes and seconds, with the seconds padded: 65 s gives 1:05.
    EXPECT_TRUE(find<QLabel>(first, u"calls.row.time"_s)->text().endsWith(u" · 1:05"_s));
    EXPECT_EQ(find<Pill>(first, u"calls.row.status"_s)->text(), u"Transcribed"_s);
    QWidget *unknown = row(u"c-106"_s);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(find<QLabel>(unknown, u"calls.row.number"_s)->text(), lri + u"Unknown"_s + pdi);
    // The summary widget exists in the row and is merely hidden. The detail view differs: it
    // leaves out the widgets it has no text for.
    EXPECT_FALSE(find<QWidget>(unknown, u"calls.row.summary"_s)->isVisible());
    // A stamp with a fraction and an offset without its colon is read like any other.
    QWidget *voicemail = row(u"c-103"_s);
    ASSERT_TRUE(voicemail);
    const QString stamp = find<QLabel>(voicemail, u"calls.row.time"_s)->text();
    EXPECT_TRUE(stamp.endsWith(u" · 0:38"_s)) << stamp.toStdString();
    // The letter T between date and time belongs to the raw stamp, so finding it here would mean
    // that the stamp was shown unread.
    EXPECT_FALSE(stamp.contains(u"T16:05"_s)) << stamp.toStdString();
}

TEST_F(CallsViewTest, AReplyWithoutCallsShowsThePlaceholderAndAWorkingHeader)
{
    standin().setPage(callsPath, "{}");
    open();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(find<Placeholder>(page, u"calls.empty"_s)->isVisible());
    EXPECT_EQ(find<Placeholder>(page, u"calls.empty"_s)->titleLabel()->text(), u"No calls yet"_s);
    // An empty caller id leaves the isolate pair empty.
    EXPECT_EQ(find<ToneButton>(page, u"calls.dial"_s)->text(), u"Call from "_s + lri + pdi);
    // The button must work even though the reply carried neither calls nor a caller id; the sheet
    // then opens with an empty number.
    find<ToneButton>(page, u"calls.dial"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return sheet(u"calls.sheet.dial"_s) != nullptr; }));
    ASSERT_TRUE(page->dialing());
    EXPECT_EQ(page->dialing()->number, QString());
}

TEST_F(CallsViewTest, AReplyThatDoesNotDecodeShowsTheFailureAndNoRows)
{
    // The seconds are text and not a number, which makes the whole reply fail and not just this
    // row.
    standin().setPage(callsPath, R"({"calls":[{"id":"c1","seconds":"65"}]})");
    open();
    ASSERT_TRUE(waitUntil([&] { return !page->feed().failure().isEmpty(); }));
    EXPECT_TRUE(page->feed().failure().startsWith(u"The server answered in an unexpected shape: "_s));
    EXPECT_EQ(page->feed().value(), nullptr);
    // The page hands the feed's message to its Screen unchanged.
    EXPECT_EQ(page->findChild<Screen *>()->failure(), page->feed().failure());
}

TEST_F(CallsViewTest, PollsEveryTenSecondsWhileShownAndStopsWhenHidden)
{
    open();
    ASSERT_TRUE(loaded());
    const int first = gets(standin());
    // Two further requests, because a single one could still be left over from the first load.
    ASSERT_TRUE(waitUntil([&] { return gets(standin()) >= first + 2; }));
    const double every = page->feed().every();
    // Records the waits asked of the clock from here on, so that pauses can be counted by their
    // length.
    const ClockWatch waits;
    stack->hide();
    const int hidden = gets(standin());
    // The polling asks the clock for its pause after each poll. Two pauses as long, one after the
    // other, begun after the hide: one that was under way has ended, and the next poll has had its
    // turn.
    const int paused = waits.of(every);
    run(Clock::shared().sleep(every));
    run(Clock::shared().sleep(every));
    // The two added waits are the test's own. A polling loop that was still alive would have asked
    // for another pause of the same length and made it three or more.
    EXPECT_EQ(waits.of(every), paused + 2) << "the polling went on";
    // A request already on its way when the page was hidden may still arrive, hence the allowance
    // of one.
    EXPECT_LE(gets(standin()), hidden + 1) << "at most the poll under way";
}

// Leaving and coming back must not leave two polling loops behind.
TEST_F(CallsViewTest, LeavingAndReturningKeepsOnePollingLoop)
{
    open();
    ASSERT_TRUE(loaded());
    stack->hide();
    stack->show();
    stack->hide();
    stack->show();
    // Starts measuring once the feed is watching again after the last show, so that the quick
    // hiding and showing is not taken for polling.
    ASSERT_TRUE(waitUntil([&] { return page->feed().watching(); }));
    const PollTurns turns(standin(), callsPath, page->feed().every());
    // Several polls are needed to see a rhythm: a second loop would show up as extra polls between
    // those of the first.
    ASSERT_TRUE(waitUntil([&] { return turns.polls() >= 4; }));
    EXPECT_TRUE(turns.oneLoop()) << turns.text();
}

struct OpenCase
{
    const char *name;
    QByteArray id;
    // The id of the call that should open, or nothing when the page has to stay as it is.
    std::optional<QString> opens;
};

class CallsOpenPreset : public CallsViewTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(CallsOpenPreset, OpensTheNamedCallAfterTheFirstLoadAndAgainOnReturn)
{
    const EnvGuard env("QV_CALLS_OPEN", GetParam().id);
    open();
    ASSERT_TRUE(loaded());
    if (!GetParam().opens) {
        // Opening could have been queued by the load, so its turn must pass before the unchanged
        // depth proves anything.
        postedBeforeHaveRun();
        EXPECT_EQ(stack->depth(), 0);
        EXPECT_FALSE(page->opened());
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return shownDetail() != nullptr; }));
    EXPECT_EQ(shownDetail()->call().id, *GetParam().opens);
    ASSERT_TRUE(page->opened());
    stack->pop();
    // Waits for the pop to be complete. Otherwise the next wait could find the detail that is just
    // leaving and take it for a reopened one.
    ASSERT_TRUE(waitUntil([&] { return stack->depth() == 0 && !page->opened(); }));
    // Back on the page: after its reload the preset opens the call again.
    ASSERT_TRUE(waitUntil([&] { return shownDetail() != nullptr; }));
    EXPECT_EQ(shownDetail()->call().id, *GetParam().opens);
}

INSTANTIATE_TEST_SUITE_P(Rows, CallsOpenPreset,
    testing::Values(OpenCase {"third", "c-103", u"c-103"_s}, OpenCase {"unknown", "c-999", std::nullopt},
        OpenCase {"empty", "", std::nullopt}),
    [](const testing::TestParamInfo<OpenCase> &info) { return std::string(info.param.name); });

TEST_F(CallsViewTest, PressingARowPushesItsDetailWithTheCallerId)
{
    open();
    ASSERT_TRUE(loaded());
    QAbstractButton *agent = row(u"c-104"_s);
    ASSERT_TRUE(agent);
    agent->click();
    ASSERT_TRUE(shownDetail());
    EXPECT_EQ(shownDetail()->call().direction, u"agent"_s);
    // The detail names the caller id that came with the list, not a field of the pressed row.
    EXPECT_EQ(find<ToneButton>(shownDetail(), u"calls.callback"_s)->text(),
        u"Call back from "_s + lri + u"\u200E+97237630500"_s + pdi);
}

TEST_F(CallsViewTest, PresetsOpenTheSheetsWhenThePageAppears)
{
    const EnvGuard login("QV_CALLS_LOGIN", "1");
    // Set but empty still counts as set: the dial sheet opens, with no number in it. The login
    // preset is stricter and asks for the value "1".
    const EnvGuard dial("QV_CALLS_DIAL", "");
    open();
    // Checked without a wait, so the presets have to take effect while the page is being shown and
    // before a reply arrives.
    EXPECT_TRUE(page->showingLogin());
    ASSERT_TRUE(page->dialing());
    EXPECT_EQ(page->dialing()->number, QString());
    ASSERT_TRUE(waitUntil([&] { return sheet(u"calls.sheet.login"_s) && sheet(u"calls.sheet.dial"_s); }));
    // Dismissing the dialog must also clear the page's own note that it is showing.
    sheet(u"calls.sheet.login"_s)->reject();
    ASSERT_TRUE(waitUntil([&] { return !page->showingLogin(); }));
}

TEST_F(CallsViewTest, ALoginOtherThanOneOpensNoSheet)
{
    const EnvGuard login("QV_CALLS_LOGIN", "yes");
    open();
    EXPECT_FALSE(page->showingLogin());
    ASSERT_TRUE(loaded());
    postedBeforeHaveRun();
    EXPECT_FALSE(sheet(u"calls.sheet.login"_s));
}

TEST_F(CallsViewTest, FiveThousandRowsBuildOnlyWhatIsInView)
{
    QJsonArray calls;
    // Mixes awkward values into the list: odd rows last -5 s and even ones 1e12 s, row 0 has a
    // stamp of 10240 characters, and each third row has no summary. The number is padded to four
    // digits, so i = 7 ends in 0007.
    for (int i = 0; i < 5000; ++i)
        calls.append(QJsonObject {{u"id"_s, u"c%1"_s.arg(i)},
            {u"other"_s, u"+97250000%1"_s.arg(i, 4, 10, QChar(u'0'))}, {u"seconds"_s, i % 2 ? -5 : 1e12},
            {u"at"_s, i == 0 ? QString(10240, u'9') : u"2026-12-18T09:15:00Z"_s},
            {u"summary"_s, i % 3 ? u"Line one\nline two\nline three"_s : QString()}});
    answerCalls(calls);
    open();
    ASSERT_TRUE(
        waitUntil([&] { return page->feed().value() && page->feed().value()->calls.size() == 5000; }));
    QWidget *rows = find<QWidget>(page, u"calls.rows"_s);
    ASSERT_TRUE(waitUntil([&] { return rows->findChildren<QAbstractButton *>().size() > 3; }));
    // Fewer than 100 buttons for 5000 calls shows that rows are built for the visible part alone.
    // The wait before it makes sure that building has begun, since zero buttons would pass too.
    EXPECT_LT(rows->findChildren<QAbstractButton *>().size(), 100);
    QWidget *first = row(u"c0"_s);
    ASSERT_TRUE(first);
    // The stamp of 10240 characters must have been cut down, as the limit of 130 covers the whole
    // line with the duration.
    EXPECT_LE(find<QLabel>(first, u"calls.row.time"_s)->text().size(), 130);
    QWidget *second = row(u"c1"_s);
    ASSERT_TRUE(second);
    // Row c1 is an odd one with -5 s, and a negative length is shown as zero.
    EXPECT_TRUE(find<QLabel>(second, u"calls.row.time"_s)->text().endsWith(u" · 0:00"_s));
}

// ---- the call detail

TEST_F(CallsViewTest, APlainRowShowsOnlyTheMainCardAndCallBackForIsraeliNumbers)
{
    CallDetailView &d = openDetail(rowOf(u"c1"_s, u"+972501234567"_s));
    EXPECT_EQ(find<QLabel>(&d, u"calls.kind"_s)->text(), u"Incoming call"_s);
    EXPECT_FALSE(find<SymbolButton>(&d, u"calls.play"_s));
    // findChild also returns hidden widgets, so a null result means that the card was not built at
    // all.
    EXPECT_FALSE(find<QWidget>(&d, u"calls.detail.error"_s));
    EXPECT_FALSE(find<QWidget>(&d, u"calls.summary"_s));
    EXPECT_FALSE(find<QWidget>(&d, u"calls.transcript"_s));
    auto *back = find<ToneButton>(&d, u"calls.callback"_s);
    ASSERT_TRUE(back);
    back->click();
    ASSERT_TRUE(d.dialing());
    // The sheet dials the number as the service sent it, not its display form.
    EXPECT_EQ(d.dialing()->number, u"+972501234567"_s);
    ASSERT_TRUE(waitUntil([&] { return sheet(u"calls.sheet.dial"_s) != nullptr; }));
}

struct CallBackCase
{
    const char *name;
    QString other;
    QString title;
    bool callBack;
};

class CallsCallBack : public CallsViewTest, public testing::WithParamInterface<CallBackCase>
{
};

// The title shows an Israeli number in its local form, +97231234567 becoming 03-123-4567, while a
// foreign one stays as it is and an empty one reads "Unknown". The callback button exists for the
// Israeli number alone.
TEST_P(CallsCallBack, OnlyIsraeliNumbersAreCalledBack)
{
    CallDetailView &d = openDetail(rowOf(u"c1"_s, GetParam().other));
    EXPECT_EQ(d.findChild<Screen *>()->windowTitle(), GetParam().title);
    EXPECT_EQ(find<ToneButton>(&d, u"calls.callback"_s) != nullptr, GetParam().callBack);
}

INSTANTIATE_TEST_SUITE_P(Rows, CallsCallBack,
    testing::Values(CallBackCase {"israel", u"+97231234567"_s, u"03-123-4567"_s, true},
        CallBackCase {"unitedStates", u"+14155550123"_s, u"+14155550123"_s, false},
        CallBackCase {"empty", QString(), u"Unknown"_s, false}),
    [](const testing::TestParamInfo<CallBackCase> &info) { return std::string(info.param.name); });

TEST_F(CallsViewTest, PlayDownloadsThenPausesResumesAndLeavingStopsTheSound)
{
    CallsPayload::Row row = rowOf(u"c-101"_s, u"+972501234567"_s);
    row.recording = u"rec-101"_s;
    // Slows the download so that the loading text can be seen before the sound starts.
    standin().delay(u"webapi/calls/rec-101/audio"_s, 200, 1);
    CallDetailView &d = openDetail(row);
    auto *play = find<SymbolButton>(&d, u"calls.play"_s);
    auto *line = find<QLabel>(&d, u"calls.play.line"_s);
    ASSERT_TRUE(play && line);
    EXPECT_EQ(play->symbol(), u"play.circle.fill"_s);
    play->click();
    EXPECT_EQ(line->text(), u"Loading…"_s);
    ASSERT_TRUE(waitUntil([&] { return d.player().playing(); }));
    EXPECT_EQ(play->symbol(), u"pause.circle.fill"_s);
    EXPECT_EQ(line->text(), lri + u"0:00 / 0:04"_s + pdi);
    play->click();
    EXPECT_EQ(play->symbol(), u"play.circle.fill"_s);
    play->click();
    // After play, pause and play again there is one sound running, so resuming did not start a
    // second beside the first.
    EXPECT_EQ(fake.playing(), 1);
    // Hiding stands for leaving the page; the sound must stop although the view still exists.
    d.hide();
    EXPECT_EQ(fake.playing(), 0);
    EXPECT_FALSE(d.player().playing());
}

TEST_F(CallsViewTest, ARecordingThatDoesNotLoadSaysSoInPink)
{
    CallsPayload::Row row = rowOf(u"c-x"_s, u"+972501234567"_s);
    row.recording = u"rec-none"_s;
    CallDetailView &d = openDetail(row);
    find<SymbolButton>(&d, u"calls.play"_s)->click();
    auto *line = find<QLabel>(&d, u"calls.play.line"_s);
    ASSERT_TRUE(waitUntil([&] { return line->text() == u"Recording did not load"_s; }));
    EXPECT_EQ(line->palette().color(QPalette::WindowText), Ink::pink().resolve());
}

TEST_F(CallsViewTest, RunAgainTwiceSendsOnceAndTurnsToRunningAgain)
{
    CallsPayload::Row row = rowOf(u"c-105"_s, u"+14155550123"_s);
    row.error = u"Transcription timed out after **3 tries**."_s;
    row.retry = u"job-105"_s;
    CallDetailView &d = openDetail(row);
    // The doubled asterisks of the message must reach the label as bold markup and not as text.
    EXPECT_EQ(find<QLabel>(&d, u"calls.error"_s)->text().contains(u"<b>3 tries</b>"_s), true);
    auto *retry = find<ToneButton>(&d, u"calls.retry"_s);
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), u"Run again"_s);
    // Keeps the first request open while the second click comes. With an instant reply the button
    // might already be disabled, and the double click would prove nothing.
    standin().delay(callsPath, 150, 1);
    retry->click();
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return d.retried(); }));
    EXPECT_EQ(retry->text(), u"Running again…"_s);
    EXPECT_FALSE(retry->isEnabled());
    const QList<QJsonObject> sent = posts(standin());
    ASSERT_EQ(sent.size(), 1);
    // The id sent is the row's retry value, job-105, and not the id of the call, c-105.
    EXPECT_EQ(sent.first(), (QJsonObject {{u"op"_s, u"retry"_s}, {u"id"_s, u"job-105"_s}}));
    EXPECT_TRUE(find<QLabel>(&d, u"calls.error"_s)->isVisible());
}

struct RetryReplyCase
{
    const char *name;
    int status;
    QByteArray body;
    // Whether a failure text is expected. A 200 reply without ok true leaves none; the 500 reply
    // does.
    bool note;
};

class CallsRetryReply : public CallsViewTest, public testing::WithParamInterface<RetryReplyCase>
{
};

TEST_P(CallsRetryReply, AnythingButOkTrueLeavesRunAgain)
{
    CallsPayload::Row row = rowOf(u"c-105"_s, u"+14155550123"_s);
    row.error = u"Failed"_s;
    row.retry = u"job-105"_s;
    standin().answer(callsPath, GetParam().status, GetParam().body, "application/json", 1);
    CallDetailView &d = openDetail(row);
    auto *retry = find<ToneButton>(&d, u"calls.retry"_s);
    retry->click();
    // Depends on the click marking the action busy at once; otherwise this would return before the
    // request had been answered.
    ASSERT_TRUE(waitUntil([&] { return !d.act().isBusy(u"retry"_s); }));
    EXPECT_FALSE(d.retried());
    EXPECT_EQ(retry->text(), u"Run again"_s);
    EXPECT_TRUE(retry->isEnabled());
    EXPECT_EQ(!d.act().failure().isEmpty(), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Rows, CallsRetryReply,
    testing::Values(RetryReplyCase {"okMissing", 200, "{}", false},
        RetryReplyCase {"okFalse", 200, R"({"ok":false})", false},
        RetryReplyCase {"okText", 200, R"({"ok":"true"})", false},
        RetryReplyCase {"notJson", 200, "fine", false},
        RetryReplyCase {"serverError", 500, R"({"error":"boom","detail":"Queue is full"})", true}),
    [](const testing::TestParamInfo<RetryReplyCase> &info) { return std::string(info.param.name); });

TEST_F(CallsViewTest, AnErrorWithoutRetryHasNoButton)
{
    CallsPayload::Row row = rowOf(u"c-1"_s, u"+14155550123"_s);
    row.error = u"No audio"_s;
    CallDetailView &d = openDetail(row);
    EXPECT_TRUE(find<QLabel>(&d, u"calls.error"_s));
    // The error card is there without a button: retrying needs an id to send, and this row has
    // none.
    EXPECT_FALSE(find<ToneButton>(&d, u"calls.retry"_s));
}

TEST_F(CallsViewTest, SummaryAndTranscriptAreRenderedAndSelectable)
{
    CallsPayload::Row row = rowOf(u"c-1"_s, u"+972501234567"_s);
    row.summary = u"Booked **Monday** at 10."_s;
    row.transcript = u"שלום, מדבר דני.\nכן, מתאים."_s;
    CallDetailView &d = openDetail(row);
    auto *summary = find<QLabel>(&d, u"calls.summary"_s);
    auto *transcript = find<QLabel>(&d, u"calls.transcript"_s);
    ASSERT_TRUE(summary && transcript);
    EXPECT_TRUE(summary->text().contains(u"<b>Monday</b>"_s));
    EXPECT_TRUE(summary->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(transcript->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    // The direction follows the text: the transcript is Hebrew, so the label is laid out from
    // right to left.
    EXPECT_EQ(transcript->layoutDirection(), Qt::RightToLeft);
}

TEST_F(CallsViewTest, PlayAndRetryPresetsActWhenTheDetailShows)
{
    const EnvGuard play("QV_CALLS_PLAY", "1");
    const EnvGuard retry("QV_CALLS_RETRY", "1");
    CallsPayload::Row row = rowOf(u"c-105"_s, u"+14155550123"_s);
    row.recording = u"rec-105"_s;
    row.error = u"Failed"_s;
    row.retry = u"job-105"_s;
    CallDetailView &d = openDetail(row);
    // Both presets must take effect on the same showing, so the wait asks for both results
    // together.
    ASSERT_TRUE(waitUntil([&] { return d.player().playing() && d.retried(); }));
    EXPECT_EQ(posts(standin()).size(), 1);
}

TEST_F(CallsViewTest, ThePlayPresetDoesNothingWithoutARecording)
{
    const EnvGuard play("QV_CALLS_PLAY", "1");
    CallDetailView &d = openDetail(rowOf(u"c-1"_s, u"+972501234567"_s));
    sendAMark(standin());
    postedBeforeHaveRun();
    EXPECT_FALSE(d.player().loading() || d.player().playing());
    EXPECT_EQ(fake.loads, 0);
}

// ---- screenshots

class CallsShots : public CallsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(CallsShots, PageAndADetailWhilePlaying)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"calls"_s, QString());
    open();
    stack->resize(720, 1100);
    ASSERT_TRUE(loaded());
    shots.save(*stack, u"page"_s);
    const CallsPayload &payload = *page->feed().value();
    CallsPayload::Row agent;
    CallsPayload::Row failed;
    // Goes through the whole list, so the last match of each kind is kept. The rows are copied,
    // because a later poll may replace the payload they come from.
    for (const CallsPayload::Row &row : payload.calls) {
        if (row.direction == u"agent")
            agent = row;
        if (!row.retry.isEmpty())
            failed = row;
    }
    page->open(agent);
    CallDetailView *d = shownDetail();
    ASSERT_TRUE(d);
    find<SymbolButton>(d, u"calls.play"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return d->player().playing(); }));
    // The fake player's time moves when it is told to, so the picture shows a position of 1.5 s
    // however long the run takes.
    fake.advance(1.5);
    ASSERT_TRUE(waitUntil([&] { return d->player().elapsed() >= 1.5; }));
    shots.save(*stack, u"detail-playing"_s);
    stack->pop();
    page->open(failed);
    ASSERT_TRUE(shownDetail());
    shots.save(*stack, u"detail-failed"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, CallsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace calls_view_test
