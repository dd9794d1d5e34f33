#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace app_quit_test_file {

namespace {

// The built app, in a home of its own signed in earlier as the demo owner, against the test's
// stand-in. It quits by itself once the chat's rows have painted, with the chat's requests (its
// list, its transcript, the live line) still going: what it leaves running is torn down then.
class AppQuit : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        signIn();
        const QString data = m_home.filePath(u"data/Palivondra/Hollowquay"_s);
        ASSERT_TRUE(AppPaths::makePrivateFolder(data + u"/Palivondra"_s));
        ASSERT_TRUE(AppPaths::writeWhole(data + u"/Palivondra/key-session"_s, session().cookie.toUtf8()));
        const QJsonObject profile {
            {u"sessionHash"_s,
                QString::fromLatin1(
                    QCryptographicHash::hash(session().cookie.toUtf8(), QCryptographicHash::Sha256).toHex())},
            {u"user"_s, u"demo"_s}, {u"role"_s, u"owner"_s},
            {u"pages"_s, QJsonArray {u"chat"_s, u"tasks"_s, u"projects"_s}}, {u"voiceLive"_s, false},
            {u"prefs"_s, QJsonObject {{u"lang"_s, u"en"_s}}}, {u"workspace"_s, u"1"_s}};
        ASSERT_TRUE(AppPaths::writeWhole(data + u"/session-profile.json"_s, QJsonDocument(profile).toJson()));
        QDir().mkpath(m_home.filePath(u"runtime"_s));
        QFile::setPermissions(m_home.filePath(u"runtime"_s),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Empty when it painted the chat and quit with 0 by itself; otherwise how it ended and the end
    // of what it wrote.
    QString launch()
    {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"runtime"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"HOLLOWQUAY_SERVICE_URL"_s, standin().base().toString());
        env.insert(u"HOLLOWQUAY_EXIT_AFTER_PAINT"_s, u"chat.rows"_s);
        // Written once the rows have painted: the launch reached the signed-in chat.
        const QString stamp = m_home.filePath(u"painted"_s);
        QFile::remove(stamp);
        env.insert(u"HOLLOWQUAY_PAINT_STAMP"_s, stamp);
        // A sanitized build's app runs with the libraries tools/sanitize names preloaded. Its leak
        // check is off here: the app ends with the frames of its endless loops (the crash note's)
        // suspended, which the check reports, and this test is about how the app ends.
        if (const QString preload = qEnvironmentVariable("QV_SANITIZED_APP_PRELOAD"); !preload.isEmpty()) {
            env.insert(u"LD_PRELOAD"_s, preload);
            env.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
        }
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QString::fromUtf8(HOLLOWQUAY_APP), {});
        // The stand-in answers from this thread's loop: wait for the end while it runs. The limit
        // only ends a hung launch; a healthy one quits by itself.
        const bool ended = waitUntil([&app] { return app.state() == QProcess::NotRunning; }, 120000);
        if (!ended) {
            app.kill();
            app.waitForFinished();
        }
        const QByteArray output = app.readAll();
        const bool painted = QFile::exists(stamp);
        if (ended && app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0 && painted)
            return {};
        const QString how = !ended ? u"hung"_s
            : app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0
            ? u"quit before the chat painted"_s
            : app.exitStatus() == QProcess::CrashExit ? u"crashed"_s
                                                      : u"exit %1"_s.arg(app.exitCode());
        return how + u":\n"_s + QString::fromUtf8(output.right(3000));
    }

private:
    QTemporaryDir m_home;
};

TEST_F(AppQuit, QuitsWithZeroFiftyTimesWithItsRequestsUnderWay)
{
    for (int round = 0; round < 50; ++round) {
        const QString failure = launch();
        ASSERT_TRUE(failure.isEmpty()) << "launch " << round + 1 << " " << failure.toStdString();
    }
}

} // namespace

} // namespace app_quit_test_file
