#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>

#include "core/app_paths.h"
#include "app/keys.h"
#include "chat/store/chat_outbox.h"
#include "standin/chat/chat_send.h"
#include "standin/chat/chat_voice.h"
#include "standin/chat/chat_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace send_kill_test_file {

namespace {

// A sending process of its own, signed in from a key file in its own data folder.
class Child
{
public:
    Child(const QUrl &base, const QString &folder, const QStringList &command)
    {
        // canReadLine() holds back a line without its newline, so a kill in the middle of a write
        // leaves no half word in m_lines.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(SEND_CHILD), QStringList {base.toString(), folder} + command);
    }
    ~Child()
    {
        // Reached with a live process when an assertion returns early; without the kill the child
        // could go on writing to the folder during teardown.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    bool said(const QString &prefix) const
    {
        return std::any_of(m_lines.cbegin(), m_lines.cend(),
            [&prefix](const QString &line) { return line.startsWith(prefix); });
    }
    bool waitFor(const QString &prefix, int ms = 10000)
    {
        // The end of the process also ends the wait, so a child that crashes fails at once and not
        // after ten seconds. The second said() then tells a real line from a mere exit.
        return waitUntil([&] { return said(prefix) || m_process.state() == QProcess::NotRunning; }, ms)
            && said(prefix);
    }
    void kill()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        // SIGKILL cannot be caught, so the child gets no chance to save or tidy up. The wait lets
        // QProcess notice the end before the caller goes on.
        waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 3000);
    }
    // The second word of every line that starts with `word`.
    QStringList idsOf(const QString &word) const
    {
        QStringList ids;
        for (const QString &line : m_lines) {
            // The first word must match whole, unlike in said(), which takes any prefix. "saved
            // abc" yields abc, and a line of one word such as "ready" is passed over.
            const QStringList parts = line.split(u' ');
            if (parts.size() >= 2 && parts[0] == word)
                ids.append(parts[1]);
        }
        return ids;
    }
    const QStringList &lines() const { return m_lines; }

private:
    QProcess m_process;
    QStringList m_lines;
};

enum class Moment {
    AfterSave,
    DuringUpload,
    AfterPostTaken,
    AfterReply,
    Burst,
    DuringProcessing,
    DuringTranscription
};

struct KillCase
{
    const char *name;
    Moment moment;
    // Has no effect on a voice row, whose command replaces the one that carries the number.
    int turns;
    bool files;
    const char *voice = nullptr; // a voice note instead of typed turns: "alone" or "typed"
};

class SendKill : public StandinTest, public testing::WithParamInterface<KillCase>
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        m_child = dataFolder() + u"/child"_s;
        QDir().mkpath(m_child);
        // The key is written while the data folder points at the child's, then the folder is set
        // back, so the child starts signed in as demo and the test process keeps its own data.
        AppPaths::setDataForTesting(m_child);
        Keys::write(u"session"_s, standin().sessionFor(u"demo"_s));
        AppPaths::setDataForTesting(dataFolder());
        standin().state<ChatSend>().startRuns = false;
    }
    // How many messages of the owner's main chat carry the turn's id.
    int heldOnce(const QString &turn)
    {
        // Returns the count itself, so a failure shows which way it went: 0 is a lost turn, 2 a
        // doubled one.
        int count = 0;
        for (const QJsonObject &message : standin().state<ChatState>().messages(u"demo"_s, u"main"_s)) {
            if (message.value(u"client_request_id"_s).toString() == turn)
                ++count;
        }
        return count;
    }
    QString m_child;
};

TEST_P(SendKill, EveryTurnIsHeldExactlyOnce)
{
    const KillCase &row = GetParam();
    QStringList command {u"send"_s, QString::number(row.turns)};
    if (row.files)
        command.append(u"files"_s);
    if (row.voice) {
        command = {u"voice"_s, QString::fromLatin1(row.voice)};
        standin().state<ChatVoice>().processingPolls = 1;
    }
    // The delays hold the answer for five seconds, so the kill falls while the child is still
    // waiting for it. They are set before the child starts, or its first request could slip past.
    switch (row.moment) {
    case Moment::DuringTranscription:
        standin().delay(u"webapi/voice"_s, 5000, 1);
        break;
    case Moment::DuringUpload:
        standin().delay(u"webapi/upload"_s, 5000, 1);
        break;
    case Moment::AfterPostTaken:
        standin().delay(u"webapi/chat"_s, 5000, 1);
        break;
    default:
        break;
    }
    QStringList saved;
    {
        Child first(standin().base(), m_child, command);
        bool killed = false;
        QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&](const QString &path) {
            const bool due = (row.moment == Moment::DuringUpload && path == u"webapi/upload"_s)
                || (row.moment == Moment::AfterPostTaken && path == u"webapi/chat"_s)
                || (row.moment == Moment::DuringProcessing && path == u"webapi/voice/status"_s)
                || (row.moment == Moment::DuringTranscription && path == u"webapi/voice"_s);
            // The flag is set before kill(), because kill() waits with events running and another
            // matching request could enter this handler again.
            if (due && !killed) {
                killed = true;
                first.kill();
            }
        });
        switch (row.moment) {
        case Moment::AfterSave:
            ASSERT_TRUE(first.waitFor(u"saved"_s));
            first.kill();
            break;
        case Moment::AfterReply:
            ASSERT_TRUE(first.waitFor(u"settled"_s));
            first.kill();
            break;
        case Moment::Burst:
            // Somewhere in the burst, once it has held a turn: a busy machine may have the child
            // save nothing in the first milliseconds, and a kill then tests nothing.
            ASSERT_TRUE(first.waitFor(u"ready"_s));
            ASSERT_TRUE(first.waitFor(u"saved"_s));
            waitUntil([] { return false; }, int(QRandomGenerator::global()->bounded(20, 400)));
            first.kill();
            break;
        case Moment::DuringUpload:
        case Moment::AfterPostTaken:
        case Moment::DuringProcessing:
        case Moment::DuringTranscription:
            // The handler above does the killing; this only waits until it has.
            ASSERT_TRUE(waitUntil([&] { return killed; }, 2 * patientMs));
            break;
        }
        saved = first.idsOf(u"saved"_s);
        QObject::disconnect(&standin(), &Standin::requestSeen, &standin(), nullptr);
    }
    // A delay that was not used up would otherwise slow the second child.
    standin().clearScripts();

    Child second(standin().base(), m_child, {u"drain"_s});
    // On a failure, what the restarted child asked of the service tells where it stood.
    ASSERT_TRUE(second.waitFor(u"idle"_s, 20000))
        << second.lines().join(u'\n').toStdString() << "\nuploads asked "
        << standin().count(u"webapi/upload"_s) << ", answered " << standin().answered(u"webapi/upload"_s)
        << "; posts asked " << standin().count(u"webapi/chat"_s) << ", answered "
        << standin().answered(u"webapi/chat"_s);
    QSet<QString> turns(saved.cbegin(), saved.cend());
    // Lines printed before "ready" carry a turn id as their second word. They add turns that
    // reached the disk when the kill came before the first child could report them.
    const qsizetype atStart = second.lines().indexOf(u"ready"_s);
    for (qsizetype i = 0; i < atStart; ++i)
        turns.insert(second.lines()[i].section(u' ', 1, 1));
    ASSERT_FALSE(turns.isEmpty());
    for (const QString &turn : std::as_const(turns)) {
        EXPECT_EQ(heldOnce(turn), 1) << turn.toStdString();
        // This holds for justAfterTheReply too: the first child had already said settled, and the
        // second must settle the turn again without leaving a second copy in the chat.
        EXPECT_EQ(second.idsOf(u"settled"_s).count(turn), 1) << turn.toStdString();
    }
    // Nothing is left queued, and the outbox on disk reads whole.
    EXPECT_EQ(second.lines().mid(atStart).filter(u"pending "_s), QStringList {});
    // The outbox is looked up under the current data folder, so it has to point at the child's
    // while the state and the file names are read.
    AppPaths::setDataForTesting(m_child);
    const ChatOutbox::State outbox = ChatOutbox::read(u"demo"_s);
    const QStringList files = QDir(ChatOutbox::directory(u"demo"_s)).entryList(QDir::Files);
    AppPaths::setDataForTesting(dataFolder());
    EXPECT_TRUE(outbox.turns.isEmpty());
    // A kill mid-write may leave a temporary file; never a state file that had to be moved aside.
    EXPECT_TRUE(files.filter(u"state.json.unreadable"_s).isEmpty()) << files.join(u' ').toStdString();
    if (row.voice) {
        EXPECT_TRUE(files.filter(u".data"_s).isEmpty()) << files.join(u' ').toStdString();
    }
    if (row.files) {
        // Each file went up once, whatever the kills.
        QStringList ids;
        for (const ChatSend::Upload &upload : standin().state<ChatSend>().uploads(u"demo"_s))
            ids.append(upload.clientRequestId);
        // A set drops repeats, so an id uploaded twice makes it smaller than the list: two entries
        // against one.
        EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, SendKill,
    testing::Values(KillCase {"afterTheOutboxSave", Moment::AfterSave, 1, false},
        KillCase {"duringAFileUpload", Moment::DuringUpload, 1, true},
        KillCase {"afterThePostWasTaken", Moment::AfterPostTaken, 1, false},
        KillCase {"justAfterTheReply", Moment::AfterReply, 1, false},
        KillCase {"atRandomInABurst", Moment::Burst, 20, false},
        KillCase {"whileAVoiceNoteIsProcessed", Moment::DuringProcessing, 1, false, "alone"},
        KillCase {"duringATranscriptionPost", Moment::DuringTranscription, 1, false, "typed"}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace send_kill_test_file
