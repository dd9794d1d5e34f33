#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/session_link.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "chat/store/voice_player.h"
#include "chat/store/voice_reply.h"
#include "standin/chat/chat_live.h"
#include "standin/chat/chat_state.h"
#include "standin/demo_time.h"
#include "support/clock_watch.h"
#include "support/files.h"
#include "support/none_in_flight.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_live_test_file {

namespace {

using Delivery = ChatStore::Delivery;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What a test sees of a store: its live lanes, its history and the messages after the first
// `skipped`, one line each.
QStringList described(const ChatStore &store, qsizetype skipped = 3)
{
    QStringList lines;
    for (const ChatStore::Lane &lane : store.lanes())
        lines.append(u"live %1 '%2' '%3'"_s.arg(lane.id, lane.label, lane.text));
    for (const ChatStore::Lane &lane : store.activityHistory())
        lines.append(u"done %1 %2"_s.arg(lane.id, lane.outcome.value_or(u"-"_s)));
    for (qsizetype i = skipped; i < store.messages().size(); ++i) {
        const ChatMessage &m = store.messages()[i];
        QString line = u"msg %1 %2 %3 '%4'"_s.arg(m.seq).arg(m.role, m.kind, m.text);
        if (m.voiceFile)
            line += u" voice=%1"_s.arg(*m.voiceFile);
        lines.append(line);
    }
    return lines;
}

class LiveTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
        // A small chat of three messages, no runs, written a minute ago: an answer a run brings
        // now comes after them, however soon the test gets to it.
        ChatState &chats = standin().state<ChatState>();
        chats.clear(u"demo"_s, u"main"_s);
        const double written = std::floor(standin::demoNow()) - 60;
        for (int i = 0; i < 3; ++i)
            chats.append(u"demo"_s, u"main"_s,
                {{u"role"_s, i % 2 ? u"assistant"_s : u"user"_s}, {u"text"_s, u"m"_s},
                    {u"created_at"_s, written + i}});
        m_clockWatch.emplace([this](double seconds) { m_sleeps.append(seconds); });
    }
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    static ChatStore &main() { return ChatStore::shared(); }

    // Opens the store and waits until its socket is up on the stand-in.
    void openLive(ChatStore &store)
    {
        const int before = standin().socketCount();
        run(store.open());
        ASSERT_TRUE(waitUntil([&] { return standin().socketCount() > before; }));
    }
    // Sends a frame to every socket and returns once each store has handled it: a lane "zz" opens
    // in each of `stores` after every frame sent before it.
    void sendAndSettle(const QStringList &frames, const QList<ChatStore *> &stores)
    {
        for (const QString &frame : frames)
            standin().broadcast(frame);
        for (ChatStore *store : stores) {
            standin().broadcast(QString::fromUtf8(json({{u"type"_s, u"delta"_s}, {u"run_id"_s, u"zz"_s},
                {u"text"_s, u"sentinel"_s}, {u"conversation_id"_s, store->conversation()}})));
        }
        for (ChatStore *store : stores) {
            ASSERT_TRUE(waitUntil([&] {
                return std::any_of(store->lanes().cbegin(), store->lanes().cend(),
                    [](const ChatStore::Lane &lane) { return lane.id == u"zz"_s; });
            }));
        }
    }
    static QStringList withoutSentinel(QStringList lines)
    {
        lines.removeIf([](const QString &line) { return line.startsWith(u"live zz "_s); });
        return lines;
    }
    // The waits the reconnects asked for, in order (other waits of the store are other lengths).
    QList<double> reconnectWaits() const
    {
        QList<double> waits;
        for (double wait : m_sleeps) {
            if (wait > 1.5 && wait != 2 && wait != 4 && wait != 12)
                waits.append(std::round(wait * 1000) / 1000);
        }
        return waits;
    }
    // Returns once the stand-in has seen every run poll the app sent and each answer has been
    // handed on to the loop that asked, so the loop has asked for its next wait or ended.
    void settleRunPoll(const RepliesReceived &replies)
    {
        sendAMark(standin());
        ASSERT_TRUE(replies.waitFor(u"webapi/runs/r1"_s, standin().count(u"webapi/runs/r1"_s)));
    }
    QList<double> m_sleeps;
    std::optional<ClockWatch> m_clockWatch;
};

// ---- socket events

struct EventCase
{
    const char *name;
    QList<QJsonObject> frames;
    QStringList main; // what the main chat shows afterwards
    QStringList project; // what project 7's chat shows afterwards
};

class LiveEvents : public LiveTest, public testing::WithParamInterface<EventCase>
{
};

TEST_P(LiveEvents, ReachTheirConversationOnly)
{
    ChatStore &project = ChatStore::project(7);
    openLive(main());
    openLive(project);
    // A queued turn for run_started to stamp.
    ChatMessage queued;
    queued.role = u"user"_s;
    queued.text = u"compare the quotes"_s;
    queued.clientRequestId = u"turn-1"_s;
    queued.createdAt = 2.1e9; // after everything else
    main().append(queued);

    QStringList frames;
    for (const QJsonObject &frame : GetParam().frames)
        frames.append(QString::fromUtf8(json(frame)));
    sendAndSettle(frames, {&main(), &project});
    EXPECT_EQ(withoutSentinel(described(main())), GetParam().main);
    EXPECT_EQ(withoutSentinel(described(project, 0)), GetParam().project);
}

QJsonObject event(QString type, QJsonObject fields = {})
{
    fields.insert(u"type"_s, type);
    if (!fields.contains(u"run_id"_s))
        fields.insert(u"run_id"_s, u"r1"_s);
    return fields;
}

const QString queuedLine = u"msg 0 user text 'compare the quotes'"_s;

INSTANTIATE_TEST_SUITE_P(Table, LiveEvents,
    testing::Values(
        EventCase {"otherProjectGoesNowhere",
            {event(u"run_started"_s, {{u"conversation_id"_s, u"project:12"_s}, {u"lane_no"_s, 3}})},
            {queuedLine}, {}},
        EventCase {"projectEventReachesItsProject",
            {event(u"run_started"_s, {{u"conversation_id"_s, u"project:7"_s}, {u"lane_no"_s, 3}})},
            {queuedLine}, {u"live r1 '#3' 'Working on it'"_s}},
        EventCase {"noConversationIsTheMainChat", {event(u"run_started"_s, {{u"lane_no"_s, 0}})},
            {u"live r1 '' 'Working on it'"_s, queuedLine}, {}},
        EventCase {"userSeqZeroStampsNothing",
            {event(u"run_started"_s, {{u"user_seq"_s, 0}, {u"client_request_id"_s, u"turn-1"_s}})},
            {u"live r1 '' 'Working on it'"_s, queuedLine}, {}},
        EventCase {"startStampsTheQueuedTurn",
            {event(u"run_started"_s, {{u"user_seq"_s, 4}, {u"client_request_id"_s, u"turn-1"_s}})},
            {u"live r1 '' 'Working on it'"_s, u"msg 4 user text 'compare the quotes'"_s}, {}},
        EventCase {"deltaAndToolGrowTheLane",
            {event(u"run_started"_s, {{u"lane_no"_s, 5}}),
                event(u"delta"_s,
                    {{u"label"_s, u"#5"_s}, {u"text"_s, u"Reading quote one"_s}, {u"attempt"_s, 2}}),
                event(u"tool"_s,
                    {{u"name"_s, u"sheets.read"_s}, {u"summary"_s, u"Quotes"_s}, {u"status"_s, u"done"_s}})},
            {u"live r1 '#5' 'Reading quote one'"_s, queuedLine}, {}},
        EventCase {"finalWithEmptyTextOnlyEndsTheLane",
            {event(u"run_started"_s), event(u"delta"_s, {{u"text"_s, u"Reading"_s}}),
                event(u"final"_s, {{u"text"_s, u""_s}, {u"seq"_s, 9}})},
            {u"done r1 completed"_s, queuedLine}, {}},
        EventCase {"duplicateFinalAppendsOnce",
            {event(u"run_started"_s), event(u"delta"_s, {{u"text"_s, u"Reading"_s}}),
                event(u"final"_s,
                    {{u"text"_s, u"Roofer B is cheapest."_s}, {u"seq"_s, 57}, {u"created_at"_s, 2000000000},
                        {u"voice_url"_s, u"/v/reply-12.ogg?x=1#t"_s}}),
                event(u"final"_s, {{u"text"_s, u"Roofer B is cheapest."_s}, {u"seq"_s, 57}})},
            {u"done r1 completed"_s, u"msg 57 assistant text 'Roofer B is cheapest.' voice=reply-12.ogg"_s,
                queuedLine},
            {}},
        EventCase {"errorWithoutTextSaysSomethingFailed",
            {event(u"run_started"_s), event(u"delta"_s, {{u"text"_s, u"Reading"_s}}), event(u"error"_s)},
            {u"done r1 error"_s, u"msg 0 assistant error '\u26A0\uFE0F Something failed.'"_s, queuedLine},
            {}},
        EventCase {"wrongTypesAndUnknownKindsAreIgnored",
            {event(u"run_started"_s, {{u"conversation_id"_s, 7}, {u"lane_no"_s, u"3"_s}}),
                event(u"launch"_s, {{u"text"_s, u"x"_s}}), QJsonObject {{u"run_id"_s, u"r2"_s}},
                event(u"final"_s, {{u"run_id"_s, u"r3"_s}, {u"text"_s, 5}, {u"seq"_s, 12.5}})},
            {u"live r1 '' 'Working on it'"_s, queuedLine}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LiveTest, FramesThatAreNotEventsChangeNothing)
{
    openLive(main());
    const QList<ChatMessage> before = main().messages();
    sendAndSettle(
        {u"not json"_s, u"[1,2]"_s, u"\"text\""_s, u"{\"type\": \"final\", \"text\": "_s, QString()},
        {&main()});
    EXPECT_EQ(main().messages(), before);
    EXPECT_EQ(withoutSentinel(described(main())), QStringList {});
}

TEST_F(LiveTest, FinalAnswerTimesComeFromTheEventOrTheClock)
{
    openLive(main());
    const double before = std::floor(Clock::shared().now());
    sendAndSettle({QString::fromUtf8(json(
                       event(u"final"_s, {{u"text"_s, u"a"_s}, {u"seq"_s, 40}, {u"created_at"_s, 1e300}}))),
                      QString::fromUtf8(json(event(u"final"_s,
                          {{u"text"_s, u"b"_s}, {u"seq"_s, 41}, {u"created_at"_s, 1700000000}})))},
        {&main()});
    ASSERT_EQ(main().messages().size(), 5);
    const auto bySeq = [](qint64 seq) {
        return *std::find_if(main().messages().cbegin(), main().messages().cend(),
            [seq](const ChatMessage &m) { return m.seq == seq; });
    };
    const ChatMessage odd = bySeq(40);
    const ChatMessage given = bySeq(41);
    EXPECT_GE(odd.createdAt, before);
    EXPECT_EQ(odd.createdAt, std::floor(odd.createdAt));
    EXPECT_EQ(given.createdAt, 1700000000.0);
    EXPECT_EQ(main().unread(), 2);
}

TEST_F(LiveTest, ErrorTextFollowsTheLanguage)
{
    L::setCurrent(L::Language::He);
    openLive(main());
    sendAndSettle({QString::fromUtf8(json(event(u"error"_s)))}, {&main()});
    ASSERT_FALSE(main().messages().isEmpty());
    EXPECT_EQ(main().messages().last().text, u"\u26A0\uFE0F משהו נכשל."_s);
}

TEST_F(LiveTest, TelegramEventsRefresh)
{
    openLive(main());
    const int before = standin().count(u"webapi/messages"_s);
    standin().broadcast(QString::fromUtf8(json({{u"type"_s, u"tg_message"_s}})));
    EXPECT_TRUE(waitUntil([&] { return standin().count(u"webapi/messages"_s) > before; }));
}

// ---- the connection

TEST_F(LiveTest, RefusedSocketsWaitLongerEachTimeAndRefreshEachTime)
{
    standin().answer(u"webapi/ws"_s, 503, R"({"detail":"busy"})");
    run(main().open());
    ASSERT_TRUE(waitUntil([&] { return reconnectWaits().size() >= 8; }));
    EXPECT_EQ(reconnectWaits().mid(0, 8), (QList<double> {1.6, 2.56, 4.096, 6.554, 10.486, 16.777, 20, 20}));
    EXPECT_GE(standin().count(u"webapi/messages"_s), standin().count(u"webapi/ws"_s));
    EXPECT_FALSE(main().connected());
}

TEST_F(LiveTest, CountStartsAgainOnlyAfterASocketDeliveredSomething)
{
    standin().answer(u"webapi/ws"_s, 503, R"({"detail":"busy"})", "application/json", 2);
    run(main().open());
    // Two refusals, then a socket that works but says nothing before it drops.
    ASSERT_TRUE(waitUntil([&] { return standin().socketCount() == 1; }));
    standin().dropSockets();
    ASSERT_TRUE(waitUntil([&] { return standin().socketCount() == 1 && reconnectWaits().size() == 3; }));
    EXPECT_EQ(reconnectWaits(), (QList<double> {1.6, 2.56, 4.096}));
    // This one delivers an event: the next drop waits the shortest time again.
    sendAndSettle({QString::fromUtf8(json({{u"type"_s, u"ping"_s}}))}, {&main()});
    standin().dropSockets();
    ASSERT_TRUE(waitUntil([&] { return reconnectWaits().size() == 4; }));
    EXPECT_EQ(reconnectWaits().last(), 1.6);
    EXPECT_TRUE(waitUntil([&] { return main().connected() && standin().socketCount() == 1; }));
}

TEST_F(LiveTest, ResetClosesTheSocketAndItsLoopNeverTouchesTheNextOne)
{
    openLive(main());
    ASSERT_TRUE(main().connected());
    main().reset();
    EXPECT_FALSE(main().connected());
    ASSERT_TRUE(waitUntil([&] { return standin().socketCount() == 0; }));
    openLive(main());
    EXPECT_EQ(standin().socketCount(), 1);
    sendAndSettle({QString::fromUtf8(json(event(u"final"_s, {{u"text"_s, u"once"_s}})))}, {&main()});
    EXPECT_EQ(withoutSentinel(described(main())), (QStringList {u"msg 0 assistant text 'once'"_s}));
    // No reconnect was ever asked for: the closed socket's loop ended quietly.
    EXPECT_TRUE(reconnectWaits().isEmpty());
}

TEST_F(LiveTest, SigningOutEndsTheReconnects)
{
    openLive(main());
    session().inside = false;
    standin().dropSockets();
    ASSERT_TRUE(waitUntil([&] { return !main().connected(); }));
    // The loop asks for its reconnect wait in the same step that marks the chat unconnected.
    EXPECT_TRUE(reconnectWaits().isEmpty());
    // A wait longer than the first reconnect's, whose length the reconnects never ask for.
    quietAfter(standin(), 2);
    EXPECT_EQ(standin().count(u"webapi/ws"_s), 1);
}

TEST_F(LiveTest, AFrameOverTheLimitDropsTheSocketWhichComesBack)
{
    openLive(main());
    const QString fits
        = QString::fromUtf8(json(event(u"delta"_s, {{u"text"_s, QString(8 * 1024 * 1024 - 200, u'a')}})));
    sendAndSettle({fits}, {&main()});
    ASSERT_FALSE(main().lanes().isEmpty());
    const int attempts = standin().count(u"webapi/ws"_s);
    standin().broadcast(QString(8 * 1024 * 1024 + 10, u'b'));
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/ws"_s) > attempts; }));
    EXPECT_TRUE(waitUntil([&] { return main().connected() && standin().socketCount() == 1; }));
}

TEST_F(LiveTest, TheTwelveSecondPollRefreshesUntilReset)
{
    openLive(main());
    const int before = standin().count(u"webapi/messages"_s);
    ASSERT_TRUE(waitUntil([&] { return m_sleeps.count(12.0) >= 3; }));
    EXPECT_GE(standin().count(u"webapi/messages"_s), before + 2);
    main().reset();
    sendAMark(standin());
    const int reads = standin().count(u"webapi/messages"_s);
    const qsizetype polls = m_sleeps.count(12.0);
    // A loop left going would wake from its wait and ask for the messages again before this ends.
    quietAfter(standin(), 12);
    EXPECT_EQ(standin().count(u"webapi/messages"_s), reads);
    EXPECT_EQ(m_sleeps.count(12.0), polls + 1); // the quiet wait's own
}

// A project's chat went on refreshing every 12 s after its last screen had gone, for as long as
// the app ran: its loop ends with that screen, and the next opening starts it again.
TEST_F(LiveTest, AProjectChatsPollEndsWithItsLastScreen)
{
    ChatStore &project = ChatStore::project(4);
    const auto projectReads = [this] {
        const QList<Standin::Seen> seen = standin().seen(u"webapi/messages"_s);
        return std::count_if(seen.cbegin(), seen.cend(),
            [](const Standin::Seen &one) { return one.query.contains(u"project_id=4"_s); });
    };
    project.viewerCame();
    openLive(project);
    const qsizetype opened = projectReads();
    ASSERT_TRUE(waitUntil([&] { return projectReads() >= opened + 2; }));
    project.viewerLeft();
    const qsizetype left = projectReads();
    // The main chat's loop sleeps on the same clock: three of its rounds were time for as many
    // of the project's.
    openLive(main());
    const qsizetype rounds = m_sleeps.count(12.0);
    ASSERT_TRUE(waitUntil([&] { return m_sleeps.count(12.0) >= rounds + 3; }));
    EXPECT_LE(projectReads(), left + 1); // one refresh may have been under way as the screen went

    project.viewerCame();
    run(project.open());
    const qsizetype again = projectReads();
    EXPECT_TRUE(waitUntil([&] { return projectReads() >= again + 2; }));
    project.viewerLeft();
}

// ---- runs played by the service

ChatLive::Script roofRun(int dropAt = -1)
{
    ChatLive::Script script;
    script.runId = u"run_roof"_s;
    script.laneNo = 230;
    script.deltas = {u"Reading the three quotes"_s, u"Reading the three quotes\nComparing prices"_s,
        u"Reading the three quotes\nComparing prices\nChecking the warranties"_s};
    script.tools = {{1, ChatLive::Tool {u"sheets.read"_s, u"Roof quotes"_s, u"done"_s}}};
    script.finalText = u"Roofer B is cheapest and gives ten years."_s;
    script.paceMs = 15;
    script.dropAt = dropAt;
    return script;
}

qsizetype answersIn(const ChatStore &store, const QString &text)
{
    return std::count_if(store.messages().cbegin(), store.messages().cend(),
        [&text](const ChatMessage &m) { return m.text == text; });
}

TEST_F(LiveTest, APlayedRunGrowsItsLaneAndLeavesOneAnswer)
{
    openLive(main());
    QStringList seen;
    QObject::connect(&main(), &ChatStore::changed, &main(), [&seen] {
        if (!main().lanes().isEmpty() && (seen.isEmpty() || seen.last() != main().lanes()[0].text))
            seen.append(main().lanes()[0].text);
    });
    const ChatLive::Script script = roofRun();
    standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);
    ASSERT_TRUE(
        waitUntil([&] { return answersIn(main(), script.finalText) == 1 && main().lanes().isEmpty(); }));
    // The run poll and the refresh after it bring the same answer again: it is kept once. A poll
    // is due within two seconds of the app's clock; it has been asked, answered and taken in.
    quietAfter(standin(), 2.0);
    ASSERT_TRUE(noneInFlight());
    EXPECT_EQ(answersIn(main(), script.finalText), 1);
    EXPECT_EQ(main().messages().last().seq, standin().state<ChatState>().lastSeq(u"demo"_s, u"main"_s));
    QStringList history;
    for (const ChatStore::Lane &lane : main().activityHistory())
        history.append(lane.id + u' ' + lane.label + u' ' + lane.outcome.value_or(u"-"_s) + u' ' + lane.text);
    ASSERT_EQ(main().activityHistory().size(), 1) << history.join(u" | "_s).toStdString();
    const ChatStore::Lane &done = main().activityHistory()[0];
    EXPECT_EQ(done.label, u"#230"_s);
    EXPECT_EQ(done.outcome, u"completed"_s);
    ASSERT_EQ(done.tools.size(), 1);
    EXPECT_EQ(done.tools[0].title, u"sheets.read"_s);
    EXPECT_GE(seen.size(), 2); // "Working on it", then the run's own words
}

TEST_F(LiveTest, ARunWhoseSocketDropsMidwayStillEndsOnce)
{
    openLive(main());
    const ChatLive::Script script = roofRun(2);
    standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);
    ASSERT_TRUE(
        waitUntil([&] { return answersIn(main(), script.finalText) == 1 && main().lanes().isEmpty(); }));
    quietAfter(standin(), 2.0); // the poll due meanwhile, asked, answered and taken in
    ASSERT_TRUE(noneInFlight());
    EXPECT_EQ(answersIn(main(), script.finalText), 1);
    EXPECT_TRUE(main().connected());
    EXPECT_EQ(standin().socketCount(), 1);
}

// The run poll asked while the run was going; the socket's final event came before its answer.
TEST_F(LiveTest, APollAnswerOvertakenByTheFinalEventLeavesTheRunEnded)
{
    const QString path = u"webapi/runs/r1"_s;
    standin().answer(path, 200, json({{u"status"_s, u"running"_s}, {u"text"_s, u"Reading the quotes"_s}}),
        "application/json", 1);
    standin().delay(path, 300, 1);
    const RepliesReceived received;
    openLive(main());
    const auto send
        = [this](const QJsonObject &frame) { standin().broadcast(QString::fromUtf8(json(frame))); };
    send(event(u"run_started"_s));
    send(event(u"delta"_s, {{u"text"_s, u"Reading the quotes"_s}}));
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    send(event(u"final"_s, {{u"text"_s, u"Three quotes read."_s}}));
    ASSERT_TRUE(waitUntil([&] { return main().lanes().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return standin().answered(path) == 1; }));
    ASSERT_TRUE(received.waitFor(path)); // the overtaken answer has reached the store
    EXPECT_TRUE(main().lanes().isEmpty());
    ASSERT_EQ(main().activityHistory().size(), 1);
    EXPECT_EQ(main().activityHistory()[0].outcome, u"completed"_s);
    EXPECT_EQ(answersIn(main(), u"Three quotes read."_s), 1);
}

// ---- following runs

struct RunCase
{
    const char *name;
    QJsonObject reply;
    QStringList shown;
    bool stillPolling;
};

class RunReplies : public LiveTest, public testing::WithParamInterface<RunCase>
{
};

MessagesFeed runningPage(QString run)
{
    MessagesFeed page;
    page.ok = true;
    page.cursor = 3;
    page.runs = QList<LiveLane> {LiveLane {std::move(run), std::nullopt, u"Starting"_s, 3, std::nullopt}};
    return page;
}

TEST_P(RunReplies, BecomeLaneUpdatesAndAnswers)
{
    standin().setPage(u"webapi/runs/r1"_s, json(GetParam().reply));
    run(main().open());
    main().upsert(u"r1"_s, {}, u"Starting"_s, std::nullopt);
    ASSERT_TRUE(main().absorb(runningPage(u"r1"_s), false));
    ASSERT_TRUE(waitUntil(
        [&] {
            return standin().count(u"webapi/runs/r1"_s) >= 2
                || (!GetParam().stillPolling && standin().count(u"webapi/runs/r1"_s) >= 1);
        },
        patientMs));
    EXPECT_TRUE(waitUntil([&] { return described(main()) == GetParam().shown; }));
    EXPECT_EQ(described(main()), GetParam().shown);
    const int asked = standin().count(u"webapi/runs/r1"_s);
    if (GetParam().stillPolling)
        EXPECT_TRUE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) > asked; }));
    else
        EXPECT_FALSE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) > asked; }, 200));
}

INSTANTIATE_TEST_SUITE_P(Table, RunReplies,
    testing::Values(RunCase {"runningWithText",
                        {{u"status"_s, u"running"_s}, {u"text"_s, u"Comparing"_s}, {u"label"_s, u"#8"_s}},
                        {u"live r1 '#8' 'Comparing'"_s}, true},
        RunCase {"doneWithoutText", {{u"status"_s, u"done"_s}}, {u"done r1 completed"_s}, false},
        RunCase {"errorWithText",
            {{u"status"_s, u"error"_s}, {u"text"_s, u"Quota ran out"_s}, {u"seq"_s, 30}},
            {u"done r1 error"_s, u"msg 30 assistant error 'Quota ran out'"_s}, false},
        RunCase {"supersededWithText",
            {{u"status"_s, u"done"_s}, {u"text"_s, u"Moved on"_s}, {u"superseded"_s, true}},
            {u"done r1 continued"_s}, false},
        RunCase {"outcomeGiven",
            {{u"status"_s, u"done"_s}, {u"outcome"_s, u"blocked"_s}, {u"text"_s, u"Need a key"_s},
                {u"seq"_s, 31}},
            {u"done r1 blocked"_s, u"msg 31 assistant text 'Need a key'"_s}, false},
        RunCase {"voiceUrlWithQueryAndFragment",
            {{u"status"_s, u"done"_s}, {u"text"_s, u"Spoken"_s}, {u"seq"_s, 32},
                {u"voice_url"_s, u"https://x/v/reply-12.ogg?x=1#t"_s}},
            {u"done r1 completed"_s, u"msg 32 assistant text 'Spoken' voice=reply-12.ogg"_s}, false},
        RunCase {"otherConversationEndsQuietly",
            {{u"conversation_id"_s, u"project:12"_s}, {u"status"_s, u"done"_s}, {u"text"_s, u"Not ours"_s}},
            {u"live r1 '' 'Starting'"_s}, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LiveTest, RunPollsComeTwoSecondsApartThenFour)
{
    const RepliesReceived replies;
    standin().setPage(u"webapi/runs/r1"_s, json({{u"status"_s, u"running"_s}}));
    run(main().open());
    m_sleeps.clear();
    ASSERT_TRUE(main().absorb(runningPage(u"r1"_s), false));
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) >= 24; }));
    QList<double> waits;
    for (double wait : std::as_const(m_sleeps)) {
        if (wait == 2 || wait == 4)
            waits.append(wait);
    }
    // The first request 2 s after the start, 2 s apart up to the 20th, then 4 s apart.
    ASSERT_GE(waits.size(), 24);
    EXPECT_EQ(waits.mid(0, 20), QList<double>(20, 2.0));
    EXPECT_EQ(waits.mid(20, 4), QList<double>(4, 4.0));
    // Signing out: the loop ends at its next wake without a request.
    session().inside = false;
    settleRunPoll(replies);
    const int asked = standin().count(u"webapi/runs/r1"_s);
    quietAfter(standin(), 4);
    EXPECT_EQ(standin().count(u"webapi/runs/r1"_s), asked);
}

TEST_F(LiveTest, ARunThatNeverEndsIsAskedSixHundredTimes)
{
    // Polls 20 ms then 40 ms apart; each request may take 250 ms before it is given up, so a busy
    // machine does not abort requests before the service has counted them.
    Clock::shared().setScale(0.01);
    const RepliesReceived replies;
    standin().answer(u"webapi/runs/r1"_s, 200, "<html>busy</html>", "text/html");
    main().activate(); // no socket and no 12 s refresh: on this clock they would crowd the polls
    main().upsert(u"r1"_s, {}, u"Reading the quotes"_s, std::nullopt);
    ASSERT_TRUE(main().absorb(runningPage(u"r1"_s), false));
    // 600 requests over loopback, some 24 s: the bound leaves room for a machine busy elsewhere.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) >= 600; }, 180000));
    // The 600th answer handed on, then the wait a 601st would follow.
    ASSERT_TRUE(replies.waitFor(u"webapi/runs/r1"_s, 600));
    quietAfter(standin(), 4);
    EXPECT_EQ(standin().count(u"webapi/runs/r1"_s), 600);
    ASSERT_EQ(main().lanes().size(), 1); // left as the last update had it
    // Still awaited: a later poll of the same run starts afresh.
    main().poll(u"r1"_s);
    EXPECT_TRUE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) > 600; }));
}

TEST_F(LiveTest, ARunPollEndsWhenAnotherAccountSignsIn)
{
    const RepliesReceived replies;
    standin().setPage(u"webapi/runs/r1"_s, json({{u"status"_s, u"running"_s}, {u"text"_s, u"Working"_s}}));
    run(main().open());
    ASSERT_TRUE(main().absorb(runningPage(u"r1"_s), false));
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) >= 1; }));
    signIn(u"member"_s);
    settleRunPoll(replies);
    const int asked = standin().count(u"webapi/runs/r1"_s);
    // A loop asleep at the sign-in may ask once more, and finds the answer is not its account's;
    // one that went on would ask again two app seconds after that answer.
    quietAfter(standin(), 2);
    settleRunPoll(replies);
    quietAfter(standin(), 2);
    EXPECT_LE(standin().count(u"webapi/runs/r1"_s), asked + 1);
}

TEST_F(LiveTest, OnePollPerRunAndNoneForAnEmptyOrUnsafeId)
{
    standin().setPage(u"webapi/runs/r1"_s, json({{u"status"_s, u"running"_s}}));
    run(main().open());
    ASSERT_TRUE(main().absorb(runningPage(u"r1"_s), false));
    // Polls two app seconds apart, one real second here. A second loop would wake beside the
    // first and ask at the same moment; one loop asks again only a second later, so a window of a
    // few hundred milliseconds after the first question sees no other (its timer is due first, so
    // a machine that holds the test up does not let the next poll slip in).
    Clock::shared().setScale(0.5);
    main().poll(u"r1"_s);
    main().poll({});
    main().poll(u".."_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) >= 1; }));
    EXPECT_FALSE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) >= 2; }, 400))
        << "two loops poll the same run";
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/runs/r1"_s) >= 2; })) << "the loop goes on";
    EXPECT_EQ(standin().count(u"webapi/runs/.."_s) + standin().count(u"webapi/runs"_s), 0);
}

// ---- settling turns

ChatOutbox::Turn turn(QString id, QList<ChatOutbox::File> files = {}, bool voice = false, QString error = {})
{
    ChatOutbox::Turn t;
    t.id = std::move(id);
    t.text = u"text of "_s + t.id;
    t.created = 1000;
    t.files = std::move(files);
    t.error = std::move(error);
    if (voice)
        t.voiceNote = ChatOutbox::File {u"V-"_s + t.id, u"note.m4a"_s, u"audio/mp4"_s, {}};
    return t;
}

TEST_F(LiveTest, AcknowledgeThatCannotSaveKeepsTheOutboxAsItWas)
{
    ChatOutbox::State state;
    state.turns = {turn(u"A"_s), turn(u"B"_s, {}, true), turn(u"C"_s)};
    ChatOutbox::write(u"demo"_s, state);
    main().activate();
    const ChatOutbox::State before = main().outbox();
    const QString folder = ChatOutbox::directory(u"demo"_s);
    ASSERT_TRUE(QFile::remove(folder + u"/state.json"_s));
    ASSERT_TRUE(QDir(folder).mkdir(u"state.json"_s)); // no file can be written there now
    main().acknowledge(u"B"_s);
    EXPECT_EQ(main().outbox(), before);

    ASSERT_TRUE(QDir(folder).rmdir(u"state.json"_s));
    put(folder + u"/V-B.data"_s, "voice");
    main().acknowledge(u"missing"_s);
    EXPECT_EQ(main().outbox().turns.size(), 3);
    main().acknowledge(u"B"_s);
    ASSERT_EQ(main().outbox().turns.size(), 2);
    EXPECT_EQ(ChatOutbox::read(u"demo"_s).turns.size(), 2);
    EXPECT_FALSE(QFile::exists(folder + u"/V-B.data"_s));
}

TEST_F(LiveTest, AttachVoiceRecordsOnceAndRewritesTheTranscript)
{
    run(main().open());
    Transcript::settleForTesting();
    const qint64 seq = main().messages()[1].seq;
    main().attachVoice(seq, u"reply-2.ogg"_s);
    main().attachVoice(seq, u"other.ogg"_s);
    main().attachVoice(0, u"x.ogg"_s);
    main().attachVoice(seq + 1, {});
    EXPECT_EQ(main().messages()[1].voiceFile, u"reply-2.ogg"_s);
    EXPECT_FALSE(main().messages()[2].voiceFile);
    Transcript::settleForTesting();
    // A new store reads the recording back from the cache.
    ChatStore::resetForTesting();
    main().activate();
    ASSERT_GE(main().messages().size(), 2);
    EXPECT_EQ(main().messages()[1].voiceFile, u"reply-2.ogg"_s);
}

// ---- the drain

struct DeliveryScript
{
    const QList<double> *sleeps = nullptr;
    QHash<QString, qsizetype> watchAtStart; // the drain's 0.1 s checks made before each start
    QStringList started;
    QStringList finished;
    QHash<QString, Delivery> outcomes;
    QSet<QString> held; // not done until released
    int calls = 0;
};

QCoro::Task<Delivery> scripted(ChatOutbox::Turn turn, DeliveryScript *script)
{
    script->started.append(turn.id);
    script->watchAtStart.insert(turn.id, script->sleeps->count(0.1));
    ++script->calls;
    co_await Clock::shared().sleep(0.2);
    while (script->held.contains(turn.id))
        co_await Clock::shared().sleep(0.05);
    script->finished.append(turn.id);
    const Delivery outcome = script->outcomes.value(turn.id, Delivery::Settled);
    if (outcome == Delivery::Settled)
        ChatStore::shared().acknowledge(turn.id); // delivered: it leaves the outbox
    co_return outcome;
}

class Drain : public LiveTest
{
protected:
    void queue(QList<ChatOutbox::Turn> turns)
    {
        ChatOutbox::State state;
        state.turns = std::move(turns);
        ChatOutbox::write(u"demo"_s, state);
        main().activate();
        script.sleeps = &m_sleeps;
        main().setDelivererForTesting([this](ChatOutbox::Turn t) { return scripted(std::move(t), &script); });
    }
    DeliveryScript script;
};

TEST_F(Drain, TextTurnsGoOneByOneInOrder)
{
    queue({turn(u"A"_s), turn(u"B"_s), turn(u"C"_s)});
    run(main().drain());
    EXPECT_EQ(script.started, (QStringList {u"A"_s, u"B"_s, u"C"_s}));
    EXPECT_EQ(script.finished, script.started);
    EXPECT_TRUE(main().inFlight().isEmpty());
}

TEST_F(Drain, ASlowTextTurnHoldsTheNextForFiveSecondsAtMost)
{
    queue({turn(u"A"_s), turn(u"B"_s)});
    script.held.insert(u"A"_s);
    m_sleeps.clear();
    QCoro::Task<> draining = main().drain();
    ASSERT_TRUE(waitUntil([&] { return script.started.size() == 2; }));
    // A still on its way; B takes 0.2 s of app time (2 ms here) and may be done already.
    EXPECT_FALSE(script.finished.contains(u"A"_s));
    EXPECT_EQ(script.watchAtStart.value(u"B"_s), 50); // 50 checks 0.1 s apart
    script.held.clear();
    run(std::move(draining));
    EXPECT_EQ(script.finished.size(), 2);
}

TEST_F(Drain, BytesGoSideBySideWithText)
{
    const ChatOutbox::File photo {u"P1"_s, u"roof.jpg"_s, u"image/jpeg"_s, {}};
    queue({turn(u"photo"_s, {photo}), turn(u"text"_s)});
    script.held.insert(u"photo"_s);
    QCoro::Task<> draining = main().drain();
    ASSERT_TRUE(waitUntil([&] { return script.started.size() == 2; }));
    EXPECT_EQ(script.started, (QStringList {u"photo"_s, u"text"_s}));
    script.held.clear();
    run(std::move(draining));
}

TEST_F(Drain, OfflineEndsTheTextLaneAndErrorsWaitForTheUser)
{
    queue({turn(u"failed"_s, {}, false, u"Too large"_s), turn(u"A"_s), turn(u"B"_s)});
    script.outcomes.insert(u"A"_s, Delivery::Offline);
    run(main().drain());
    EXPECT_EQ(script.started, QStringList {u"A"_s});
}

TEST_F(Drain, TwoDrainsAtOnceDeliverEachTurnOnce)
{
    const ChatOutbox::File photo {u"P1"_s, u"roof.jpg"_s, u"image/jpeg"_s, {}};
    queue({turn(u"A"_s), turn(u"photo"_s, {photo}), turn(u"B"_s)});
    QCoro::Task<> first = main().drain();
    QCoro::Task<> second = main().drain();
    run(std::move(first));
    run(std::move(second));
    QStringList started = script.started;
    started.sort();
    EXPECT_EQ(started, (QStringList {u"A"_s, u"B"_s, u"photo"_s}));
}

TEST_F(Drain, NothingGoesWithoutACookieOrOutsideTheGate)
{
    queue({turn(u"A"_s)});
    session().inside = false;
    run(main().drain());
    SessionLink::shared().isInside = [] { return true; };
    SessionLink::shared().cookie = [] { return QString(); };
    run(main().drain());
    EXPECT_EQ(script.calls, 0);
}

// ---- stopping tasks

TEST_F(LiveTest, StopFailureUnmarksTheTaskAndSaysWhy)
{
    main().activate(); // not opened: no refresh clears the banner meanwhile
    standin().answer(u"webapi/tasks/p-5/stop"_s, 500, R"({"detail":"The task runner is down."})");
    QSignalSpy changes(&main(), &ChatStore::changed);
    QCoro::Task<> first = main().cancelTask(5);
    run(main().cancelTask(5)); // a second press while the first runs sends nothing
    EXPECT_TRUE(main().cancellingTasks().contains(5));
    run(std::move(first));
    EXPECT_EQ(standin().count(u"webapi/tasks/p-5/stop"_s), 1);
    EXPECT_FALSE(main().cancellingTasks().contains(5));
    EXPECT_EQ(main().banner(), u"The task runner is down."_s);
}

TEST_F(LiveTest, StopAfterAnAccountSwitchTouchesNothing)
{
    run(main().open());
    standin().delay(u"webapi/tasks/p-5/stop"_s, 100);
    standin().answer(u"webapi/tasks/p-5/stop"_s, 500, R"({"detail":"no"})");
    QCoro::Task<> stopping = main().cancelTask(5);
    signIn(u"member"_s);
    main().activate();
    run(std::move(stopping));
    EXPECT_TRUE(main().banner().isEmpty());
    EXPECT_TRUE(main().cancellingTasks().isEmpty());
}

TEST_F(LiveTest, StopRefreshesUntilThePageEndsTheTask)
{
    ChatState &chats = standin().state<ChatState>();
    chats.startRun(u"demo"_s, u"main"_s, u"run_9"_s, u"#9"_s, 3);
    standin().setPage(u"webapi/runs/run_9"_s, json({{u"status"_s, u"running"_s}}));
    // Taken, but the task goes on until the test ends it.
    standin().answer(u"webapi/tasks/p-9/stop"_s, 200, R"({"ok":true})");
    run(main().open());
    ASSERT_EQ(main().lanes().size(), 1);
    QCoro::Task<> stopping = main().cancelTask(9);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/tasks/p-9/stop"_s) == 1; }));
    const int pages = standin().count(u"webapi/messages"_s);
    // Refreshes 0.5 s apart while the task goes on.
    EXPECT_TRUE(waitUntil([&] { return standin().count(u"webapi/messages"_s) >= pages + 2; }));
    chats.setTaskState(u"demo"_s, u"main"_s, 9, u"run_9"_s, u"cancelled"_s);
    run(std::move(stopping));
    EXPECT_FALSE(main().cancellingTasks().contains(9));
}

// ---- pure rules

struct StopCase
{
    const char *name;
    QString text;
    std::optional<qint64> number;
};
class StopNumber : public testing::TestWithParam<StopCase>
{
};
TEST_P(StopNumber, ReadsOnlyTheStopCommand)
{
    EXPECT_EQ(ChatStore::stopNumber(GetParam().text), GetParam().number);
}
INSTANTIATE_TEST_SUITE_P(Rows, StopNumber,
    testing::Values(StopCase {"plain", u"/stop 12"_s, 12}, StopCase {"upper", u"/STOP 12"_s, 12},
        StopCase {"mixed", u"/Stop 12"_s, 12}, StopCase {"spacesAndTabs", u"  /stop\t 12 \t"_s, 12},
        StopCase {"lineBreak", u"/stop\n12"_s, 12}, StopCase {"wordAlone", u"/stop"_s, std::nullopt},
        StopCase {"thirdWord", u"/stop 12 x"_s, std::nullopt},
        StopCase {"noSlash", u"stop 12"_s, std::nullopt}, StopCase {"hash", u"/stop #12"_s, std::nullopt},
        StopCase {"zero", u"/stop 0"_s, std::nullopt}, StopCase {"negative", u"/stop -3"_s, std::nullopt},
        StopCase {"words", u"/stop twelve"_s, std::nullopt}, StopCase {"plusSign", u"/stop +7"_s, 7},
        StopCase {"noBreakSpace", u"/stop\u00A012"_s, 12}),
    [](const auto &row) { return std::string(row.param.name); });

struct NameCase
{
    const char *name;
    QString address;
    QString file;
};
class RecordingName : public testing::TestWithParam<NameCase>
{
};
TEST_P(RecordingName, IsTheLastPathPiece)
{
    EXPECT_EQ(VoicePlayer::recordingName(GetParam().address), GetParam().file);
}
INSTANTIATE_TEST_SUITE_P(Rows, RecordingName,
    testing::Values(
        NameCase {"queryAndFragment", u"https://x.example/v/reply-12.ogg?x=1#t"_s, u"reply-12.ogg"_s},
        NameCase {"attachmentId", u"attachment:f9"_s, u"attachment:f9"_s},
        NameCase {"trailingSlash", u"a/b/"_s, {}}, NameCase {"empty", {}, {}}, NameCase {"root", u"/"_s, {}},
        NameCase {"fragmentBeforeQuery", u"/v/a.ogg#x?y"_s, u"a.ogg"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct ReplyCase
{
    const char *name;
    const char *json;
    std::optional<VoiceReply> reply; // none: refused
};
class VoiceReplies : public testing::TestWithParam<ReplyCase>
{
};
TEST_P(VoiceReplies, DecodeOrRefuse)
{
    std::optional<VoiceReply> decoded;
    try {
        decoded = decodeReply<VoiceReply>(QByteArray(GetParam().json));
    } catch (const Decode::Error &) { }
    EXPECT_EQ(decoded, GetParam().reply);
}
INSTANTIATE_TEST_SUITE_P(Rows, VoiceReplies,
    testing::Values(ReplyCase {"full",
                        R"({"ok":true,"text":"compare","run_id":"run_4","user_seq":12,"processing":false})",
                        VoiceReply {true, u"compare"_s, u"run_4"_s, 12, std::nullopt, false}},
        ReplyCase {"okMissing", R"({"error":"Too long"})", VoiceReply {false, {}, {}, {}, u"Too long"_s, {}}},
        ReplyCase {"nulls", R"({"ok":null,"text":null,"processing":null})", VoiceReply {}},
        ReplyCase {
            "stillProcessing", R"({"ok":true,"processing":true})", VoiceReply {true, {}, {}, {}, {}, true}},
        ReplyCase {"seqAsText", R"({"ok":true,"user_seq":"12"})", std::nullopt},
        ReplyCase {"seqWithFraction", R"({"ok":true,"user_seq":12.5})", std::nullopt},
        ReplyCase {"okAsText", R"({"ok":"yes"})", std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace chat_live_test_file
