#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/app_paths.h"

using namespace Qt::StringLiterals;

namespace {

// A launch of the built app in a home of its own: its data, settings, cache and runtime
// folders are temporary, so the user's app and settings are never touched or reached.
class Home
{
public:
    Home()
    {
        for (const char *folder : {"data", "config/Palivondra", "cache", "run"})
            QDir().mkpath(m_root.filePath(QString::fromLatin1(folder)));
        QFile::setPermissions(
            m_root.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString appData() const { return m_root.filePath(u"data/Palivondra/Hollowquay"_s); }

    void setting(const QByteArray &line)
    {
        QFile settings(m_root.filePath(u"config/Palivondra/Hollowquay.conf"_s));
        if (settings.open(QIODevice::Append))
            settings.write((settings.size() == 0 ? "[General]\n" : "") + line + '\n');
    }

    // What an earlier signed-in run leaves: the key file and the offline profile of its cookie.
    void signedInEarlier()
    {
        const QString cookie = u"bench-cookie-0123456789"_s;
        AppPaths::makePrivateFolder(appData() + u"/Palivondra"_s);
        AppPaths::writeWhole(appData() + u"/Palivondra/key-session"_s, cookie.toUtf8());
        const QJsonObject profile {
            {u"sessionHash"_s,
                QString::fromLatin1(
                    QCryptographicHash::hash(cookie.toUtf8(), QCryptographicHash::Sha256).toHex())},
            {u"user"_s, u"demo"_s}, {u"role"_s, u"owner"_s},
            {u"pages"_s, QJsonArray {u"chat"_s, u"tasks"_s, u"projects"_s}}, {u"voiceLive"_s, false},
            {u"prefs"_s, QJsonObject {{u"lang"_s, u"en"_s}}}, {u"workspace"_s, u"1"_s}};
        AppPaths::writeWhole(appData() + u"/session-profile.json"_s, QJsonDocument(profile).toJson());
    }

    // Process start to the first paint of the page, in seconds; negative when it never came.
    double launch(const QString &page)
    {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, m_root.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_root.filePath(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, m_root.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_root.filePath(u"run"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"HOLLOWQUAY_EXIT_AFTER_PAINT"_s, page);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        app.start(QCoreApplication::applicationDirPath() + u"/hollowquay"_s, {});
        const bool finished = app.waitForFinished(10000);
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!finished) {
            app.kill();
            app.waitForFinished();
            return -1;
        }
        return app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0 ? seconds : -1;
    }

private:
    QTemporaryDir m_root;
};

void measure(benchmark::State &state, Home &home, const QString &page, void (Home::*prepare)() = nullptr)
{
    for (auto _ : state) {
        // A service that refuses the cookie ends the session: each launch starts as the first.
        if (prepare)
            (home.*prepare)();
        const double seconds = home.launch(page);
        if (seconds < 0) {
            state.SkipWithError("the app did not paint the page and quit");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// A restored offline profile shows the signed-in shell before the service has answered.
void BM_StartToShellFromOfflineProfile(benchmark::State &state)
{
    Home home;
    measure(state, home, u"shell"_s, &Home::signedInEarlier);
}
BENCHMARK(BM_StartToShellFromOfflineProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToSignInPageWithoutSession(benchmark::State &state)
{
    Home home;
    home.setting("qv.onboarded=true");
    measure(state, home, u"login"_s);
}
BENCHMARK(BM_StartToSignInPageWithoutSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
