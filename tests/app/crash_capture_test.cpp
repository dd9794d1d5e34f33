#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include "core/app_paths.h"
#include "core/clock.h"
#include "net/api.h"
#include "app/crash.h"
#include "app/crash_path.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace crash_capture_test {

namespace {

const QString reportPath = u"webapi/client-report"_s;

QJsonObject readObject(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

QString readText(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

class CrashCapture : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        Crash::resetForTesting();
    }
    void TearDown() override
    {
        Crash::resetForTesting();
        Clock::shared().shift(-m_shifted);
        StandinTest::TearDown();
    }
    QString crashFile() const { return dataFolder() + u"/crash.txt"_s; }
    QString noteFile() const { return dataFolder() + u"/run.json"_s; }
    QJsonObject note() const { return readObject(noteFile()); }
    void shift(double seconds)
    {
        Clock::shared().shift(seconds);
        m_shifted += seconds;
    }
    // The next launch: crash capture armed afresh over what this "run" left.
    void relaunch()
    {
        Crash::resetForTesting();
        Crash::arm();
    }
    QJsonObject waitForReport()
    {
        if (!QTest::qWaitFor([&] { return standin().count(reportPath) > 0; }, patientMs))
            return {};
        return QJsonDocument::fromJson(standin().last(reportPath).body).object();
    }

private:
    double m_shifted = 0;
};

// ---- a real process that dies

struct Ending
{
    bool crashed = false;
    int code = 0; // the signal when crashed
};

struct ChildCase
{
    const char *name;
    QString mode;
    int signal;
    QString firstLine;
    QString alsoHas; // a later line the record must keep
};

class ChildProcess : public CrashCapture
{
protected:
    Ending runChild(const QString &folder, const QString &mode)
    {
        QProcess child;
        child.start(QString::fromUtf8(CRASH_CHILD), {folder, mode});
        if (!child.waitForFinished(5000)) {
            child.kill();
            child.waitForFinished(1000);
            ADD_FAILURE() << "the helper did not end";
        }
        return {child.exitStatus() == QProcess::CrashExit, child.exitCode()};
    }
};

class ChildCrash : public ChildProcess, public testing::WithParamInterface<ChildCase>
{
};

TEST_P(ChildCrash, LeavesARecordThatTheNextLaunchReportsAndThenDeletes)
{
    const ChildCase &row = GetParam();
    const Ending ending = runChild(dataFolder(), row.mode);
    EXPECT_TRUE(ending.crashed);
    EXPECT_EQ(ending.code, row.signal); // the process still ends by its own signal

    const QString record = readText(crashFile());
    ASSERT_FALSE(record.isEmpty());
    const QStringList lines = record.split(u'\n');
    EXPECT_EQ(lines.first(), row.firstLine);
    EXPECT_GT(lines.size(), 2); // the frames follow
    if (!row.alsoHas.isEmpty()) {
        EXPECT_TRUE(lines.contains(row.alsoHas)) << record.toStdString();
    }
    EXPECT_EQ(QFile::permissions(crashFile()) & 0x0077, QFile::Permissions());
    EXPECT_EQ(note().value(u"surface"_s).toString(), u"tasks"_s);

    signIn();
    relaunch();
    const QJsonObject report = waitForReport();
    EXPECT_EQ(report.value(u"kind"_s).toString(), u"crash"_s);
    EXPECT_EQ(report.value(u"reason"_s).toString(), row.firstLine);
    EXPECT_EQ(report.value(u"trace"_s).toString(), record);
    EXPECT_EQ(report.value(u"surface"_s).toString(), u"tasks"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(crashFile()); }, patientMs));
    EXPECT_EQ(standin().count(reportPath), 1);
}

INSTANTIATE_TEST_SUITE_P(Endings, ChildCrash,
    testing::Values(ChildCase {"raised_segv", u"segv"_s, SIGSEGV, u"signal 11"_s, {}},
        ChildCase {"null_write", u"fault"_s, SIGSEGV, u"signal 11"_s, {}},
        ChildCase {"abort", u"abort"_s, SIGABRT, u"signal 6"_s, {}},
        // The abort after an uncaught exception must not wipe the exception's name and reason.
        ChildCase {"uncaught_exception", u"throw"_s, SIGABRT, u"exception std::runtime_error: disk on fire"_s,
            u"signal 6"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChildProcess, APathTooLongForTheBufferMakesNoRecordButTheRunGoesOn)
{
    // Five levels of 200 bytes: the crash file's path passes 1023 bytes.
    QString folder = dataFolder();
    for (int i = 0; i < 5; ++i)
        folder += u'/' + QString(200, QChar(u'a' + i));
    ASSERT_TRUE(QDir().mkpath(folder));
    const Ending ending = runChild(folder, u"segv"_s);
    EXPECT_TRUE(ending.crashed);
    EXPECT_EQ(ending.code, SIGSEGV);
    EXPECT_FALSE(QFile::exists(folder + u"/crash.txt"_s));
    EXPECT_EQ(readObject(folder + u"/run.json"_s).value(u"surface"_s).toString(), u"tasks"_s);
}

TEST_F(ChildProcess, AQuitLeavesTheForegroundSoTheNextLaunchReportsNothing)
{
    QProcess child;
    child.start(QString::fromUtf8(CRASH_CHILD), {dataFolder(), u"quit"_s});
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(note().value(u"foreground"_s), QJsonValue(false));

    signIn();
    relaunch();
    // A report of the test's, posted after the launch, reaches the service after one it sent.
    EXPECT_TRUE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}})));
    EXPECT_EQ(standin().count(reportPath), 1);
}

struct KillCase
{
    const char *name;
    QString mode;
    int stall; // the note must show at least this stall before the kill
    QString kind;
    QString reason;
};

class ChildKilled : public ChildProcess, public testing::WithParamInterface<KillCase>
{
};

TEST_P(ChildKilled, TheNextLaunchReportsHowTheKilledRunLastLooked)
{
    const KillCase &row = GetParam();
    QProcess child;
    child.start(QString::fromUtf8(CRASH_CHILD), {dataFolder(), row.mode});
    ASSERT_TRUE(child.waitForStarted(2000));
    // Killed once its note shows what the row is about: the stall in progress, or just a note.
    const bool ready = QTest::qWaitFor(
        [&] { return note().value(u"main_stall_s"_s).toInt() >= row.stall && !note().isEmpty(); }, 3000);
    child.kill();
    child.waitForFinished(2000);
    ASSERT_TRUE(ready);
    EXPECT_FALSE(QFile::exists(crashFile()));
    const QJsonObject last = note();

    signIn();
    relaunch();
    const QJsonObject report = waitForReport();
    EXPECT_EQ(report.value(u"kind"_s).toString(), row.kind);
    const QString reason
        = row.reason.contains(u"%1"_s) ? row.reason.arg(last.value(u"worst_stall_s"_s).toInt()) : row.reason;
    EXPECT_EQ(report.value(u"reason"_s).toString(), reason);
    EXPECT_EQ(report.value(u"trace"_s).toString(), QString());
    EXPECT_EQ(report.value(u"foreground"_s), QJsonValue(true));
    EXPECT_EQ(report.value(u"worst_stall_s"_s), last.value(u"worst_stall_s"_s));
}

INSTANTIATE_TEST_SUITE_P(Kills, ChildKilled,
    testing::Values(KillCase {"stuck", u"stall"_s, 5, u"hang"_s, u"main thread stuck %1s, then killed"_s},
        KillCase {"idle", u"idle"_s, 0, u"killed_in_foreground"_s, u"no signal, killed while in front"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the signal record, in process

TEST(CrashPathRecord, TheSignalLineIsWrittenByHandWithoutLeadingZeros)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"crash.txt"_s);
    ASSERT_TRUE(CrashPath::set(file));
    for (const int number : {0, 6, 11, 31, 12345678}) {
        CrashPath::writeFromSignal(number);
        EXPECT_EQ(readText(file).section(u'\n', 0, 0), u"signal "_s + QString::number(number));
    }
    CrashPath::set({});
}

TEST(CrashPathRecord, APathThatDoesNotFitLeavesTheBufferEmpty)
{
    QTemporaryDir dir;
    const QString fits = dir.path() + u'/' + QString(1023 - dir.path().toUtf8().size() - 1, u'x');
    EXPECT_TRUE(CrashPath::set(fits));
    EXPECT_EQ(CrashPath::path(), fits);
    EXPECT_FALSE(CrashPath::set(fits + u'x'));
    EXPECT_EQ(CrashPath::path(), QString());
    CrashPath::writeFromSignal(SIGSEGV); // opens nothing
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(CrashPathRecord, AnExceptionRecordKeepsItsLinesWhenTheAbortAppendsItsOwn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"crash.txt"_s);
    ASSERT_TRUE(CrashPath::set(file));
    CrashPath::writeException(u"std::logic_error"_s, u"קריסה"_s, {u"frame one"_s, u"frame two"_s});
    EXPECT_EQ(readText(file), u"exception std::logic_error: קריסה\nframe one\nframe two"_s);
    CrashPath::writeFromSignal(SIGABRT);
    const QStringList lines = readText(file).split(u'\n');
    EXPECT_EQ(lines.mid(0, 4),
        (QStringList {
            u"exception std::logic_error: קריסה"_s, u"frame one"_s, u"frame two"_s, u"signal 6"_s}));
    // A fresh arming starts a fresh record: the next signal replaces the file.
    ASSERT_TRUE(CrashPath::set(file));
    CrashPath::writeFromSignal(SIGSEGV);
    EXPECT_EQ(readText(file).section(u'\n', 0, 0), u"signal 11"_s);
    CrashPath::set({});
}

// ---- the run note

TEST_F(CrashCapture, FirstLaunchWritesANoteAndReportsNothing)
{
    signIn();
    Crash::arm();
    const QJsonObject written = note();
    EXPECT_EQ(written.value(u"surface"_s).toString(), u"launch"_s);
    EXPECT_EQ(written.value(u"foreground"_s), QJsonValue(true));
    EXPECT_EQ(written.value(u"main_stall_s"_s), QJsonValue(0));
    EXPECT_EQ(written.value(u"worst_stall_s"_s), QJsonValue(0));
    EXPECT_TRUE(written.value(u"uptime_s"_s).isDouble());
    EXPECT_GT(written.value(u"memory_mb"_s).toInt(), 0);
    EXPECT_TRUE(
        QRegularExpression(u"^\\d+\\.\\d+\\.\\d+$"_s).match(written.value(u"os"_s).toString()).hasMatch());
    EXPECT_FALSE(written.value(u"device"_s).toString().isEmpty());
    EXPECT_EQ(written.value(u"build"_s).toString(), API::userAgent());
    EXPECT_EQ(QFile::permissions(noteFile()) & 0x0077, QFile::Permissions());
    EXPECT_FALSE(QFile::exists(crashFile()));
    // A report of the test's, posted after arming, reaches the service after one the arming sent.
    EXPECT_TRUE(run(Crash::post(QJsonObject {{u"kind"_s, u"test"_s}})));
    EXPECT_EQ(standin().count(reportPath), 1);
}

TEST_F(CrashCapture, APageChangeRewritesTheNoteAtOnce)
{
    Crash::arm();
    Crash::setSurface(u"projects"_s);
    EXPECT_EQ(note().value(u"surface"_s).toString(), u"projects"_s);
    EXPECT_EQ(Crash::surface(), u"projects"_s);
}

// The note is replaced whole, and a link planted in its place is replaced too, never written
// through.
TEST_F(CrashCapture, ANoteReplacesALinkInItsPlace)
{
    Crash::arm();
    const QString elsewhere = dataFolder() + u"/elsewhere.txt"_s;
    ASSERT_TRUE(AppPaths::writeWhole(elsewhere, "keep me"));
    ASSERT_TRUE(QFile::remove(noteFile()));
    ASSERT_TRUE(QFile::link(elsewhere, noteFile()));
    Crash::setSurface(u"projects"_s);
    EXPECT_FALSE(QFileInfo(noteFile()).isSymLink());
    EXPECT_EQ(note().value(u"surface"_s).toString(), u"projects"_s);
    EXPECT_EQ(readText(elsewhere), u"keep me"_s);
    EXPECT_EQ(QFile::permissions(noteFile()) & 0x0077, QFile::Permissions());
    // Nothing of the write is left beside it. The note loop, on a thread of its own, may be
    // between its temporary file and its rename as this looks: that one goes by itself, what the
    // write above left would stay.
    const auto beside
        = [&] { return QDir(dataFolder()).entryList({u"run.json*"_s}, QDir::Files | QDir::Hidden); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return beside() == QStringList {u"run.json"_s}; }, patientMs))
        << beside().join(u", "_s).toStdString();
}

TEST_F(CrashCapture, TheNoteFollowsTheAppIntoTheBackgroundAndBack)
{
    Crash::arm();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(note().value(u"foreground"_s), QJsonValue(false));
    // A window that merely lost focus is still in front of the user: nothing changes.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(note().value(u"foreground"_s), QJsonValue(false));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(note().value(u"foreground"_s), QJsonValue(true));
}

TEST_F(CrashCapture, TheNoteLoopKeepsRewritingTheNote)
{
    Crash::arm();
    ASSERT_TRUE(QFile::remove(noteFile()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(noteFile()); }, patientMs));
}

TEST_F(CrashCapture, AStuckMainThreadShowsInTheNoteWhileStuckAndIsReportedAsAHang)
{
    Crash::arm();
    // The main thread is stuck for what the app clock counts as 10 s; the note loop, off the
    // main thread, reports the stall in progress.
    shift(10);
    QElapsedTimer stuck;
    stuck.start();
    QJsonObject during;
    while (stuck.elapsed() < 4 * patientMs && during.value(u"main_stall_s"_s).toInt() < 9) {
        QThread::msleep(10);
        during = note();
    }
    EXPECT_EQ(during.value(u"main_stall_s"_s), QJsonValue(9));
    EXPECT_EQ(during.value(u"worst_stall_s"_s), QJsonValue(9));

    // Released: the heartbeat keeps the worst stall while the current one drops back to 0.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QJsonObject now = note();
            return now.value(u"main_stall_s"_s) == QJsonValue(0)
                && now.value(u"worst_stall_s"_s) == QJsonValue(9);
        },
        5000));

    // The run is killed here; the next launch tells the service.
    signIn();
    relaunch();
    const QJsonObject report = waitForReport();
    EXPECT_EQ(report.value(u"kind"_s).toString(), u"hang"_s);
    EXPECT_EQ(report.value(u"reason"_s).toString(), u"main thread stuck 9s, then killed"_s);
    EXPECT_EQ(report.value(u"worst_stall_s"_s), QJsonValue(9));
}

TEST_F(CrashCapture, ReportsCarryNoCookieButTheRequestIsSignedWithIt)
{
    AppPaths::writeWhole(crashFile(), "signal 11\nframe");
    AppPaths::writeWhole(noteFile(), R"({"foreground":true,"surface":"chat","worst_stall_s":0})");
    signIn();
    Crash::arm();
    ASSERT_FALSE(waitForReport().isEmpty());
    const Standin::Seen seen = standin().last(reportPath);
    const QByteArray cookie = session().cookie.toUtf8();
    EXPECT_EQ(seen.header("Cookie"), "qv_web_session=" + cookie);
    EXPECT_EQ(seen.header("User-Agent"), API::userAgent().toUtf8());
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_FALSE(seen.body.contains(cookie));
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object().keys(),
        (QStringList {
            u"foreground"_s, u"kind"_s, u"reason"_s, u"surface"_s, u"trace"_s, u"worst_stall_s"_s}));
}

} // namespace

} // namespace crash_capture_test
