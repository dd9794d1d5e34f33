#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/transcript.h"
#include "chat/write_child/write_rounds.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace write_kill_test_file {

namespace {

constexpr int kills = 50;

// A writer killed at a random moment: after a random count of rounds saved and a random pause
// more, so the kill lands before, inside or after a write. Gives the last round it said was saved
// (0 when none), the lines it wrote before it died included.
qint64 killAtRandom(const QString &folder, const QString &store)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(WRITE_CHILD), {folder, store, API::base().toString()});
    if (!child.waitForStarted(20000))
        return -1;
    QRandomGenerator &random = *QRandomGenerator::global();
    const int rounds = random.bounded(0, 4);
    qint64 saved = 0;
    int seen = 0;
    const auto readLines = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("saved ")) {
                saved = std::max(saved, line.mid(6).toLongLong());
                ++seen;
            }
        }
    };
    // A deadline for a child that stopped, not a measure of its speed.
    while (seen < rounds && child.state() == QProcess::Running && child.waitForReadyRead(20000))
        readLines();
    std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(0, 20000)));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(20000);
    readLines();
    return saved;
}

// What the store holds after a kill, read the way the app reads it: the round, or none when the
// store holds nothing that reads whole.
using Reading = std::function<std::optional<qint64>()>;

struct StoreCase
{
    const char *name;
    Reading read;
};

std::optional<qint64> settingsRound()
{
    const QString before = Defaults::file();
    Defaults::useFileForTesting(WriteRounds::settingsFile());
    const std::optional<double> round = Defaults::number(WriteRounds::roundKey);
    const QString body = Defaults::text(WriteRounds::bodyKey);
    Defaults::useFileForTesting(before);
    // Killed before its first save: nothing of the round is there.
    if (!round)
        return body.isEmpty() ? std::optional<qint64>(0) : std::nullopt;
    if (body != WriteRounds::roundText(qint64(*round)))
        return std::nullopt;
    return qint64(*round);
}

std::optional<qint64> outboxRound()
{
    // A file that does not read whole would be set aside; none may be.
    const QString folder = ChatOutbox::directory(WriteRounds::outboxKey);
    if (!QDir(folder).entryList({u"state.json.unreadable-*"_s}, QDir::Files).isEmpty())
        return std::nullopt;
    const ChatOutbox::State state = ChatOutbox::read(WriteRounds::outboxKey);
    const auto round = qint64(state.turns.size());
    if (state != WriteRounds::roundOutbox(round))
        return std::nullopt;
    return round;
}

std::optional<qint64> transcriptRound()
{
    const QString file = WriteRounds::transcriptFile();
    QList<ChatMessage> held = Transcript::read(file);
    if (held.isEmpty())
        return QFile::exists(file) ? std::nullopt : std::optional<qint64>(0);
    const auto round = qint64(held.size());
    const QList<ChatMessage> whole = WriteRounds::roundMessages(round);
    for (qsizetype i = 0; i < held.size(); ++i) {
        held[i].localID = whole[i].localID;
        if (held[i] != whole[i])
            return std::nullopt;
    }
    return round;
}

std::optional<qint64> cacheRound()
{
    const auto held = ProjectCache::read(WriteRounds::cachePath, WriteRounds::cacheUser);
    if (!held)
        return qint64(0);
    return WriteRounds::roundOfPage(*held);
}

void PrintTo(const StoreCase &row, std::ostream *out)
{
    *out << row.name;
}

class WriteKill : public testing::TestWithParam<StoreCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        AppPaths::setDataForTesting(m_data.path());
    }
    QTemporaryDir m_data;
};

// A store killed while it writes holds, every time, a whole round no older than the last one
// saved: never a torn file, never a saved round lost.
TEST_P(WriteKill, EveryKillLeavesTheLastSavedRoundOrANewerOneWhole)
{
    const QString store = QString::fromLatin1(GetParam().name);
    qint64 lastSaved = 0;
    int landedInside = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const qint64 saved = killAtRandom(m_data.path(), store);
        ASSERT_GE(saved, 0) << "the writer did not start";
        lastSaved = std::max(lastSaved, saved);
        const std::optional<qint64> held = GetParam().read();
        ASSERT_TRUE(held) << "kill " << kill << ": the store does not read whole";
        // The round being written when the kill came may have landed whole, and no further one.
        EXPECT_GE(*held, lastSaved) << "kill " << kill;
        EXPECT_LE(*held, lastSaved + 1) << "kill " << kill;
        if (*held > lastSaved)
            ++landedInside;
        lastSaved = *held;
    }
    EXPECT_GT(lastSaved, 0) << "no round was ever saved";
    RecordProperty("rounds", int(lastSaved));
    RecordProperty("killedAfterAWriteReturnedButBeforeItWasSaid", landedInside);
}

INSTANTIATE_TEST_SUITE_P(Stores, WriteKill,
    testing::Values(StoreCase {"settings", settingsRound}, StoreCase {"outbox", outboxRound},
        StoreCase {"transcript", transcriptRound}, StoreCase {"cache", cacheRound}),
    [](const testing::TestParamInfo<StoreCase> &info) { return std::string(info.param.name); });

// The messages of the long load's transcript, checked whole: seq 1…n with the content each had
// when it was paged in. None when the file does not read back whole.
std::optional<qint64> loadedPrefix()
{
    const QString file = WriteRounds::loadTranscriptFile();
    QList<ChatMessage> held = Transcript::read(file);
    if (held.isEmpty())
        return QFile::exists(file) ? std::nullopt : std::optional<qint64>(0);
    const QList<ChatMessage> whole = WriteRounds::roundMessages(held.size());
    for (qsizetype i = 0; i < held.size(); ++i) {
        held[i].localID = whole[i].localID;
        if (held[i] != whole[i])
            return std::nullopt;
    }
    return qint64(held.size());
}

// A long load killed at any moment, its writes spaced out while the pages come, leaves a
// transcript that reads back whole, and never less than the one it started from.
TEST(LongLoadKill, EveryKillLeavesAWholeTranscriptNoShorterThanBefore)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    AppPaths::setDataForTesting(data.path());
    qint64 before = 0;
    for (int kill = 0; kill < 20; ++kill) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(WRITE_CHILD), {data.path(), u"load"_s, API::base().toString()});
        ASSERT_TRUE(child.waitForStarted(20000));
        // A few pages up to a few dozen, then a kill at a random moment of the next one.
        const int pages = QRandomGenerator::global()->bounded(1, 40);
        int paged = 0;
        while (paged < pages && child.state() == QProcess::Running && child.waitForReadyRead(20000)) {
            while (child.canReadLine()) {
                if (child.readLine().startsWith("paged "))
                    ++paged;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(0, 5000)));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(20000);
        const std::optional<qint64> held = loadedPrefix();
        ASSERT_TRUE(held) << "kill " << kill << ": the transcript does not read back whole";
        EXPECT_GE(*held, before) << "kill " << kill << ": a written transcript was lost";
        before = *held;
    }
    EXPECT_GT(before, 0) << "no load ever wrote its transcript";
    AppPaths::setDataForTesting({});
}

} // namespace

} // namespace write_kill_test_file
