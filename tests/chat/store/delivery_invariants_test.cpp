#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

#include "core/clock.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "net/api.h"
#include "standin/chat/chat_state.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace delivery_invariants_test_file {

namespace {

// Breaking any of these loses messages or turns without a word: the chat looks complete and is not.
class ChatInvariants : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        signIn(u"demo"_s);
        ChatState &chat = standin().state<ChatState>();
        chat.clear(u"demo"_s, u"main"_s);
        chat.append(u"demo"_s, u"main"_s,
            {{u"role"_s, u"assistant"_s}, {u"text"_s, u"Good morning"_s}, {u"created_at"_s, 1700000000.0}});
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    ChatState &chat() { return standin().state<ChatState>(); }
    static QString transcript() { return Transcript::file(u"demo"_s, 5); }
};

TEST_F(ChatInvariants, TheTranscriptNeverHoldsMessagesPastTheCursor)
{
    // The open chat refreshes itself every 12 s, which on the tests' fast clock is 120 ms: on a
    // busy machine that refresh took the message in between before the check below, and the case
    // was gone. On the real clock it comes long after the test has ended.
    Clock::shared().setScale(1);
    ChatStore &store = ChatStore::shared();
    run(store.open());
    ASSERT_EQ(store.cursor(), 1);
    // The service takes a message the store has not read yet, then the user's turn: its answer
    // gives the turn a seq past the cursor, with the message between not fetched.
    chat().append(u"demo"_s, u"main"_s, {{u"role"_s, u"assistant"_s}, {u"text"_s, u"Between"_s}});
    run(store.send(u"Is the van booked?"_s));
    ASSERT_TRUE(waitUntil([&] { return store.outbox().turns.isEmpty(); }));
    const qint64 turnSeq = chat().lastSeq(u"demo"_s, u"main"_s);
    ASSERT_GT(turnSeq, store.cursor());
    // A page that only updates what is held (the cursor stays) rewrites the transcript.
    QJsonObject first = chat().messages(u"demo"_s, u"main"_s).first();
    first.insert(u"text"_s, u"Good morning!"_s);
    const QJsonObject page {{u"messages"_s, QJsonArray {first}}, {u"cursor"_s, 1}, {u"has_more"_s, false}};
    standin().answer(
        u"webapi/messages"_s, 200, QJsonDocument(page).toJson(QJsonDocument::Compact), "application/json", 1);
    run(store.refresh());
    Transcript::settleForTesting();
    const QList<ChatMessage> kept = Transcript::read(transcript());
    ASSERT_FALSE(kept.isEmpty());
    for (const ChatMessage &message : kept)
        EXPECT_LE(message.seq, store.cursor()) << message.text.toStdString();

    // The next start fetches from where the cursor was and finds the message in between.
    ChatStore::resetForTesting();
    ChatStore &next = ChatStore::shared();
    run(next.open());
    Transcript::settleForTesting();
    QStringList texts;
    for (const ChatMessage &message : next.messages())
        texts.append(message.text);
    EXPECT_TRUE(texts.contains(u"Between"_s)) << texts.join(u" | ").toStdString();
    EXPECT_TRUE(texts.contains(u"Is the van booked?"_s)) << texts.join(u" | ").toStdString();
}

// A run poll whose answer does not come gives up after 25 s and asks again 2 s later: both on the
// app clock, so a silent service never stops the chat from following its run.
TEST_F(ChatInvariants, ARunPollWithoutAnAnswerTimesOutAfterTwentyFiveSeconds)
{
    constexpr double scale = 0.1;
    Clock::shared().setScale(scale);
    Clock::shared().setDeadlineScale(scale);
    ChatStore &store = ChatStore::shared();
    run(store.open());
    chat().startRun(u"demo"_s, u"main"_s, u"run_slow"_s, u"Slow run"_s, 1);
    standin().delay(u"webapi/runs/run_slow"_s, 60000, 1);
    QList<qint64> polls;
    QElapsedTimer clock;
    clock.start();
    // The limit other requests have (60 s), on a timer of the test's own started once the first
    // poll is out, after the poll's own limit started: the timers fall due in the order of their
    // ends however late a crowded machine runs them, so the poll ending first shows its limit is
    // the shorter one.
    QTimer otherLimit;
    otherLimit.setSingleShot(true);
    otherLimit.setTimerType(Qt::PreciseTimer);
    std::optional<bool> endedBeforeOthers;
    QObject context;
    QObject::connect(&standin(), &Standin::requestSeen, &context, [&](const QString &path) {
        if (path != u"webapi/runs/run_slow"_s)
            return;
        polls.append(clock.elapsed());
        if (polls.size() != 1)
            return;
        otherLimit.start(int(60 * 1000 * scale));
        for (QNetworkReply *reply : API::network().findChildren<QNetworkReply *>()) {
            if (!reply->isFinished() && reply->url().path() == u"/webapi/runs/run_slow"_s)
                QObject::connect(reply, &QNetworkReply::finished, &context,
                    [&] { endedBeforeOthers = endedBeforeOthers.value_or(otherLimit.isActive()); });
        }
    });
    // The pause before it asks again goes through the clock.
    QList<double> waits;
    ClockWatch clockWatch([&waits](double seconds) { waits.append(seconds); });
    store.awaitRun(u"run_slow"_s, {});
    ASSERT_TRUE(waitUntil([&] { return polls.size() >= 2; }, 4 * patientMs));
    clockWatch.stop();
    const double appSeconds = double(polls[1] - polls[0]) / 1000 / scale;
    // Qt's coarse timers may fire up to 5 % early; a shorter time-out would be further off.
    EXPECT_GE(appSeconds, (25 + 2) * 0.93);
    EXPECT_TRUE(waits.contains(2.0)) << "the pause before it asks again";
    // The request's limit runs on a timer of the network layer, not on the clock's waits: it is
    // measured against a timer of the other requests' limit rather than against the wall clock.
    ASSERT_TRUE(endedBeforeOthers.has_value()) << "the first poll was never seen ending";
    EXPECT_TRUE(*endedBeforeOthers) << "the poll waited as long as other requests";
}

// A messages page the edge proxy could not serve is asked for once more after 1.5 s.
TEST_F(ChatInvariants, AnUnreachablePageIsRetriedOnceAfterASecondAndAHalf)
{
    QList<double> waits;
    ClockWatch clockWatch([&waits](double seconds) { waits.append(seconds); });
    standin().answer(u"webapi/messages"_s, 502, "bad gateway", "text/plain", 1);
    ChatStore &store = ChatStore::shared();
    run(store.open());
    clockWatch.stop();
    // The first request once more, not a request of its own.
    const auto requests = standin().seen(u"webapi/messages"_s);
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[0].query, u"since=0&activity_since=0"_s);
    EXPECT_EQ(requests[1].query, requests[0].query);
    EXPECT_EQ(waits.count(1.5), 1);
    EXPECT_EQ(store.cursor(), 1);
    EXPECT_FALSE(store.messages().isEmpty());
}

} // namespace

} // namespace delivery_invariants_test_file
