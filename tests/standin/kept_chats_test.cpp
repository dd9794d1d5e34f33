#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "standin/chat/chat_demo.h"
#include "standin/chat/chat_live.h"
#include "standin/chat/chat_query.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_state.h"
#include "standin/standin.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace kept_chats_test {

namespace {

const QString owner = u"demo"_s;
const QString mainChat = ChatState::mainChat.toString();
const QString demoAnswer = u"The quotes still hold"_s;

// One start of the demo's stand-in over a kept chats file: its run plays quickly, and its report
// goes by a clock the test moves.
class StandinRun
{
public:
    explicit StandinRun(const QString &file)
        : m_standin(demoOf())
    {
        m_kept = chats().keepIn(file, &m_note);
        live().setDemoPace(2);
        m_standin.state<standin::DemoReport>().clock = [this] { return m_clock; };
        m_standin.start();
    }

    bool kept() const { return m_kept; }
    const QString &note() const { return m_note; }
    ChatState &chats() { return m_standin.state<ChatState>(); }
    ChatLive &live() { return m_standin.state<ChatLive>(); }
    qint64 reportTask() { return m_standin.state<standin::DemoReport>().task; }

    // The owner opens the main chat: the socket the demo's run waits for.
    bool openChat()
    {
        QUrl url = m_standin.base();
        url.setScheme(u"ws"_s);
        url.setPath(u"/webapi/ws"_s);
        QNetworkRequest request(url);
        request.setRawHeader("Cookie", "qv_web_session=" + m_standin.sessionFor(owner).toLatin1());
        m_socket.open(request);
        return waitUntil([this] { return live().sockets(owner, mainChat) == 1; });
    }

    // Brings the report to its end, as its reader would see it a few minutes on.
    void endReport()
    {
        m_clock = 1000;
        m_standin.state<standin::DemoReport>().settle(chats());
        m_clock = 1000 + 3600;
        m_standin.state<standin::DemoReport>().settle(chats());
    }

    QJsonObject tasksPage()
    {
        QNetworkRequest request(QUrl(m_standin.base().toString() + u"/webapi/tasks"_s));
        request.setRawHeader("Cookie", "qv_web_session=" + m_standin.sessionFor(owner).toLatin1());
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        return QJsonDocument::fromJson(reply->readAll()).object();
    }

    // The owner posts a turn as the app does; the run id the service answers with.
    QString post(const QString &clientRequestId, const QString &text)
    {
        m_standin.state<ChatSend>().runPaceMs = 2;
        QNetworkRequest request(QUrl(m_standin.base().toString() + u"/webapi/chat"_s));
        request.setRawHeader("Cookie", "qv_web_session=" + m_standin.sessionFor(owner).toLatin1());
        request.setRawHeader("Content-Type", "application/json");
        const QJsonObject body {{u"text"_s, text}, {u"client_request_id"_s, clientRequestId}};
        std::unique_ptr<QNetworkReply> reply(
            m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }));
        return QJsonDocument::fromJson(reply->readAll()).object().value(u"run_id"_s).toString();
    }

    int answersOfTheDemo()
    {
        int count = 0;
        for (const QJsonObject &message : chats().messages(owner, mainChat))
            count += message.value(u"text"_s).toString().startsWith(demoAnswer);
        return count;
    }

private:
    static Standin::Demo demoOf()
    {
        Standin::Demo demo;
        demo.liveRun = true;
        return demo;
    }

    Standin m_standin;
    QNetworkAccessManager m_network;
    QWebSocket m_socket;
    double m_clock = 1000;
    bool m_kept = false;
    QString m_note;
};

// A run of the owner's own after the chat opened, numbered as the service numbers a new task.
ChatLive::Script newTask(StandinRun &run)
{
    ChatLive::Script script;
    script.laneNo = standin::nextTaskNumber(run.chats(), owner, mainChat);
    script.runId = u"run_%1_1"_s.arg(script.laneNo);
    script.deltas = {u"Adding the new tile prices"_s};
    script.finalText = u"Added."_s;
    script.paceMs = 2;
    return script;
}

QString fileIn(const QTemporaryDir &home)
{
    return home.filePath(u"hollowquay-standin/chats.json"_s);
}

} // namespace

// Each start played the demo into the kept chat again: its answer twice, a task number held by
// two tasks, and the finished report working again.
TEST(KeptChats, TwoStartsPlayTheDemoOnceAndNumberTasksOn)
{
    QTemporaryDir home;
    qint64 report = 0;
    qint64 demoTask = 0;
    {
        StandinRun first(fileIn(home));
        ASSERT_TRUE(first.kept());
        EXPECT_TRUE(first.note().isEmpty());
        first.endReport();
        ASSERT_TRUE(first.openChat());
        ASSERT_TRUE(waitUntil([&] { return first.answersOfTheDemo() == 1 && !first.live().playing(); }));
        const ChatState::Activity activity = first.chats().activity(owner, mainChat);
        ASSERT_TRUE(activity.runs.isEmpty());
        demoTask = activity.tasks.lastKey();
        report = first.reportTask();
        ASSERT_LT(report, demoTask);
        ASSERT_EQ(activity.tasks.value(report).status, u"completed"_s);
        ASSERT_EQ(activity.tasks.value(demoTask).status, u"completed"_s);
    }

    StandinRun second(fileIn(home));
    ASSERT_TRUE(second.kept());
    EXPECT_TRUE(second.note().isEmpty()) << qPrintable(second.note());
    ASSERT_TRUE(second.openChat());
    const ChatLive::Script task = newTask(second);
    second.live().play(owner, mainChat, task);
    // A demo run started on the open chat would still be playing, or have added its answer.
    ASSERT_TRUE(waitUntil([&] { return !second.live().playing(); }));

    EXPECT_EQ(second.answersOfTheDemo(), 1);
    EXPECT_EQ(task.laneNo, demoTask + 1);
    const ChatState::Activity activity = second.chats().activity(owner, mainChat);
    EXPECT_TRUE(activity.runs.isEmpty());
    EXPECT_EQ(activity.tasks.value(report).status, u"completed"_s);
    EXPECT_EQ(activity.tasks.value(demoTask).status, u"completed"_s);
    EXPECT_EQ(activity.tasks.value(task.laneNo).status, u"completed"_s);
    qint64 previous = 0;
    for (const QJsonObject &record : activity.records) {
        EXPECT_GT(record.value(u"seq"_s).toInteger(), previous);
        previous = record.value(u"seq"_s).toInteger();
    }

    // The tasks page tells the same: the report finished with every step done.
    QJsonObject reported;
    for (const QJsonValue &row : second.tasksPage().value(u"tasks"_s).toArray()) {
        if (row[u"number"_s].toInteger() == report)
            reported = row.toObject();
    }
    EXPECT_EQ(reported.value(u"state"_s).toString(), u"completed"_s);
    const QJsonObject tracker = reported.value(u"tracker"_s).toObject();
    EXPECT_GT(tracker.value(u"total"_s).toInteger(), 0);
    EXPECT_EQ(tracker.value(u"done"_s), tracker.value(u"total"_s));
}

// A restarted stand-in numbered the runs of posts from 1 again: a new task's post carried the run id
// of an older message in the kept chat, and the app showed the new task's card under that message.
TEST(KeptChats, APostAfterARestartGetsARunIdNoKeptMessageHolds)
{
    QTemporaryDir home;
    QStringList given;
    {
        StandinRun first(fileIn(home));
        ASSERT_TRUE(first.kept());
        given << first.post(u"c-1"_s, u"Price the roof tiles"_s)
              << first.post(u"c-2"_s, u"Book the roofer"_s);
        ASSERT_TRUE(waitUntil([&] { return !first.live().playing(); }));
    }
    StandinRun second(fileIn(home));
    ASSERT_TRUE(second.kept());
    given << second.post(u"c-3"_s, u"Order the gutters"_s);

    QStringList held;
    for (const QJsonObject &message : second.chats().messages(owner, mainChat)) {
        if (message.contains(u"client_request_id"_s))
            held << message.value(u"run_id"_s).toString();
    }
    EXPECT_EQ(held, given);
    ASSERT_EQ(given.size(), 3);
    for (const QString &runId : std::as_const(given))
        EXPECT_FALSE(runId.isEmpty());
    EXPECT_EQ(QSet<QString>(given.cbegin(), given.cend()).size(), 3) << qPrintable(given.join(u", "));
}

// A run the stopped stand-in was playing cannot go on: its task says it was interrupted rather
// than work for ever, and the next task takes the next number.
TEST(KeptChats, ARunCutByAStopReadsInterrupted)
{
    QTemporaryDir home;
    qint64 cut = 0;
    {
        StandinRun first(fileIn(home));
        ChatLive::Script script = newTask(first);
        script.paceMs = 60000; // still at its first event when this run ends
        cut = script.laneNo;
        first.live().play(owner, mainChat, script);
        ASSERT_EQ(first.chats().activity(owner, mainChat).tasks.value(cut).status, u"running"_s);
    }
    StandinRun second(fileIn(home));
    const ChatState::Activity activity = second.chats().activity(owner, mainChat);
    EXPECT_EQ(activity.tasks.value(cut).status, u"interrupted"_s);
    for (const ChatState::Run &run : activity.runs)
        EXPECT_NE(ChatState::taskNumberOf(run.label), cut) << "still listed live";
    EXPECT_EQ(standin::nextTaskNumber(second.chats(), owner, mainChat), cut + 1);
}

struct SetAsideCase
{
    const char *name;
    // The file's bytes; `edition` is what a file of this demo is written for.
    std::function<QByteArray(const QString &edition)> bytes;
    const char *why; // the word in the set-aside name
};

class KeptChatsSetAside : public testing::TestWithParam<SetAsideCase>
{
};

// A damaged file read as empty was written over, and what it held was lost.
TEST_P(KeptChatsSetAside, KeepsTheFileBesideAndStartsClean)
{
    QTemporaryDir home;
    const QString file = fileIn(home);
    QString edition;
    {
        StandinRun fresh(file);
        ASSERT_TRUE(fresh.kept());
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        edition = QJsonDocument::fromJson(written.readAll()).object().value(u"edition"_s).toString();
    }
    ASSERT_FALSE(edition.isEmpty());
    const QByteArray bytes = GetParam().bytes(edition);
    {
        QFile write(file);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(bytes);
    }

    StandinRun run(file);
    ASSERT_TRUE(run.kept());
    const QStringList aside
        = QDir(QFileInfo(file).absolutePath())
              .entryList({u"chats.json.%1-*"_s.arg(QLatin1StringView(GetParam().why))}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << qPrintable(run.note());
    QFile kept(QFileInfo(file).absoluteDir().filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    EXPECT_TRUE(run.note().contains(aside.first())) << qPrintable(run.note());
    // Started clean: nothing of the file in the chat, and the file now of this demo.
    for (const QJsonObject &message : run.chats().messages(owner, mainChat))
        EXPECT_NE(message.value(u"text"_s).toString(), u"kept"_s);
    QFile now(file);
    ASSERT_TRUE(now.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(now.readAll()).object().value(u"edition"_s).toString(), edition);
}

QByteArray keptMessage()
{
    return R"([{"seq":900,"role":"user","text":"kept","created_at":1}])";
}

INSTANTIATE_TEST_SUITE_P(KeptChats, KeptChatsSetAside,
    testing::Values(
        SetAsideCase {"cutInHalf",
            [](const QString &) { return R"({"version":2,"chats":{"demo":{"main":[{"seq":9)"_ba; },
            "damaged"},
        SetAsideCase {"notJson", [](const QString &) { return "\x00\xff kept"_ba; }, "damaged"},
        SetAsideCase {"array", [](const QString &) { return "[" + keptMessage() + "]"; }, "damaged"},
        SetAsideCase {"wrongShape",
            [](const QString &edition) {
                return R"({"version":2,"edition":")" + edition.toUtf8() + R"(","chats":{"demo":[1]}})";
            },
            "damaged"},
        SetAsideCase {"fractionalVersion", [](const QString &) { return R"({"version":2.5,"chats":{}})"_ba; },
            "damaged"},
        SetAsideCase {"firstFormat",
            [](const QString &) { return R"({"demo":{"main":)" + keptMessage() + "}}"; }, "older"},
        SetAsideCase {"anotherDemo",
            [](const QString &) {
                return R"({"version":2,"edition":"chats 1 of demo","chats":{"demo":{"main":)" + keptMessage()
                    + "}}}";
            },
            "older"},
        SetAsideCase {"newer",
            [](const QString &edition) {
                return R"({"version":3,"edition":")" + edition.toUtf8() + R"(","chats":{"demo":{"main":)"
                    + keptMessage() + "}}}";
            },
            "newer"}),
    [](const auto &row) { return std::string(row.param.name); });

// Two damaged files in the same second each keep a name of their own.
TEST(KeptChats, ASetAsideFileIsNeverWrittenOver)
{
    QTemporaryDir home;
    const QString file = fileIn(home);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    for (const QByteArray &bytes : {"{torn one"_ba, "{torn two"_ba}) {
        QFile write(file);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(bytes);
        write.close();
        StandinRun run(file);
        ASSERT_TRUE(run.kept());
    }
    QStringList held;
    const QDir folder(QFileInfo(file).absolutePath());
    for (const QString &name : folder.entryList({u"chats.json.damaged-*"_s}, QDir::Files)) {
        QFile aside(folder.filePath(name));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        held.append(QString::fromUtf8(aside.readAll()));
    }
    held.sort();
    EXPECT_EQ(held, (QStringList {u"{torn one"_s, u"{torn two"_s}));
}

} // namespace kept_chats_test
