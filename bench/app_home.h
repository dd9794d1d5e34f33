#pragma once

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_median.h"
#include "core/app_paths.h"

// The median of launch times in seconds, in milliseconds (0 for none).
inline double medianMilliseconds(const std::vector<double> &seconds)
{
    return median(seconds) * 1000;
}

// The monotonic clock in seconds: the clock a launched process stamps its first paint with.
inline double monotonicSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Where a launched process is told to stamp its first paint (HOLLOWQUAY_PAINT_STAMP): once that
// paint has been handled and flushed it writes the monotonic clock's nanoseconds there. A
// benchmark times from its own stamp taken just before the spawn, so the figure is start to the
// painted window, whatever the process then does to end.
class PaintStamp
{
public:
    explicit PaintStamp(const QString &file)
        : m_file(file)
    { }

    // Into a launch's environment; clears the stamp of an earlier launch.
    void tell(QProcessEnvironment &env) const
    {
        QFile::remove(m_file);
        env.insert(QStringLiteral("HOLLOWQUAY_PAINT_STAMP"), m_file);
    }
    // Seconds from `spawned` (monotonicSeconds() just before the spawn) to the stamped paint;
    // negative when the process stamped none.
    double since(double spawned) const
    {
        QFile stamp(m_file);
        if (!stamp.open(QIODevice::ReadOnly))
            return -1;
        bool ok = false;
        const qint64 nanoseconds = stamp.readAll().trimmed().toLongLong(&ok);
        return ok ? double(nanoseconds) / 1e9 - spawned : -1;
    }

private:
    QString m_file;
};

// One launch's two times in seconds: from the spawn to the first paint, and to the process's exit.
struct LaunchTimes
{
    double painted = -1;
    double exited = -1;
};

// One launch of the yardstick of the start-up figures, a window with a label that quits after
// its first paint (bench/bare_window), offscreen as the app is: negative times when it did not
// paint and quit by itself.
inline LaunchTimes bareWindowLaunch()
{
    using namespace Qt::StringLiterals;
    const QTemporaryDir folder;
    const PaintStamp stamp(folder.filePath(u"painted"_s));
    QProcess bare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    stamp.tell(env);
    bare.setProcessEnvironment(env);
    const double spawned = monotonicSeconds();
    bare.start(QCoreApplication::applicationDirPath() + u"/hollowquay-bare-window"_s, {});
    const bool finished = bare.waitForFinished(20000);
    const double exited = monotonicSeconds() - spawned;
    if (!finished || bare.exitStatus() != QProcess::NormalExit || bare.exitCode() != 0) {
        bare.kill();
        bare.waitForFinished();
        return {};
    }
    const double painted = stamp.since(spawned);
    if (painted < 0)
        return {};
    return {painted, exited};
}

// A start-up figure as its goal reads it: the median launch to the first paint beside the median
// of the bare window launched in turn with it, in the same rounds, so that a machine busier in one
// benchmark than in the next moves both alike. The launches' ends are kept as a second figure.
struct BesideBare
{
    std::vector<double> seconds;
    std::vector<double> bare;
    std::vector<double> exits;
    std::vector<double> bareExits;

    void add(const LaunchTimes &app)
    {
        seconds.push_back(app.painted);
        exits.push_back(app.exited);
    }
    // Launches the bare window once; false when it did not paint and quit.
    bool launchBare()
    {
        const LaunchTimes taken = bareWindowLaunch();
        if (taken.painted < 0)
            return false;
        bare.push_back(taken.painted);
        bareExits.push_back(taken.exited);
        return true;
    }
    // To the first paint: median_ms, bare_median_ms and times_bare (the first over the second);
    // to the exit: exit_median_ms, bare_exit_median_ms and exit_times_bare.
    template <typename Counters> void report(Counters &counters) const
    {
        const auto pair = [&counters](const std::vector<double> &app, const std::vector<double> &yardstick,
                              const char *median, const char *bareMedian, const char *ratio) {
            const double appMs = medianMilliseconds(app);
            const double bareMs = medianMilliseconds(yardstick);
            counters[median] = appMs;
            counters[bareMedian] = bareMs;
            counters[ratio] = bareMs > 0 ? appMs / bareMs : 0;
        };
        pair(seconds, bare, "median_ms", "bare_median_ms", "times_bare");
        pair(exits, bareExits, "exit_median_ms", "bare_exit_median_ms", "exit_times_bare");
    }
};

// A launch of the built app in a home of its own: its data, settings, cache and runtime
// folders are temporary, so the user's app and settings are never touched or reached. The app
// talks to the service named by setService(), by default a loopback port nobody listens on, so
// a stand-in running on the default address never answers a benchmark.
class AppHome
{
public:
    // One launch: seconds from the spawn to its first paint of the watched widget and to its exit
    // (both negative when it did not quit by itself with 0 or stamped no paint), what it printed,
    // and how it ended otherwise.
    struct Run
    {
        double seconds = -1;
        double exitSeconds = -1;
        QByteArray output;
        QString failure; // empty when it quit by itself with 0
    };

    AppHome()
    {
        using namespace Qt::StringLiterals;
        for (const char *folder : {"data", "config/Palivondra", "cache"})
            QDir().mkpath(m_root.filePath(QString::fromLatin1(folder)));
        m_service = closedPort();
    }
    ~AppHome()
    {
        if (m_held >= 0)
            ::close(m_held);
    }
    AppHome(const AppHome &) = delete;
    AppHome &operator=(const AppHome &) = delete;

    // The service the app talks to: a stand-in on loopback.
    void setService(const QUrl &base) { m_service = base; }
    // The executable launched, beside the benchmark's own: the app unless told otherwise.
    void setProgram(const QString &name) { m_program = name; }

    QString appData() const
    {
        using namespace Qt::StringLiterals;
        return m_root.filePath(u"data/Palivondra/Hollowquay"_s);
    }

    void setting(const QByteArray &line)
    {
        using namespace Qt::StringLiterals;
        QFile settings(m_root.filePath(u"config/Palivondra/Hollowquay.conf"_s));
        if (settings.open(QIODevice::Append))
            settings.write((settings.size() == 0 ? "[General]\n" : "") + line + '\n');
    }

    // What an earlier signed-in run of user "demo" leaves: the key file and the offline profile
    // of its cookie.
    void signedInEarlier()
    {
        using namespace Qt::StringLiterals;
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

    // Runs the app until it quits after the first paint of the widget named `watched`; `extra`
    // adds to its environment.
    Run run(const QString &watched, const QProcessEnvironment &extra = {})
    {
        using namespace Qt::StringLiterals;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_s, m_root.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_root.filePath(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, m_root.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"HOLLOWQUAY_EXIT_AFTER_PAINT"_s, watched);
        env.insert(u"HOLLOWQUAY_SERVICE_URL"_s, m_service.toString());
        env.insert(extra);
        const PaintStamp stamp(m_root.filePath(u"painted"_s));
        stamp.tell(env);
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // tools/startup-order runs the launches under a profiler, named by
        // HOLLOWQUAY_BENCH_LAUNCHER, and gives each the time that takes.
        const QStringList launcher
            = QProcess::splitCommand(qEnvironmentVariable("HOLLOWQUAY_BENCH_LAUNCHER"));
        const QString program = QCoreApplication::applicationDirPath() + u'/' + m_program;
        const double spawned = monotonicSeconds();
        if (launcher.isEmpty())
            app.start(program, {});
        else
            app.start(launcher.first(), launcher.mid(1) << program);
        const bool finished = app.waitForFinished(launcher.isEmpty() ? quitWithinMs : profiledWithinMs);
        Run run;
        const double seconds = monotonicSeconds() - spawned;
        if (!finished) {
            app.kill();
            app.waitForFinished();
            run.failure = u"it did not quit within %1 s"_s.arg(quitWithinMs / 1000);
            return run;
        }
        run.output = app.readAllStandardOutput();
        const double painted = stamp.since(spawned);
        if (app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0 && painted >= 0) {
            run.seconds = painted;
            run.exitSeconds = seconds;
        } else if (app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0) {
            run.failure = u"it stamped no first paint"_s;
        } else if (app.exitStatus() == QProcess::CrashExit) {
            run.failure = u"it crashed"_s;
        } else {
            run.failure = u"it quit with %1"_s.arg(app.exitCode());
        }
        return run;
    }

private:
    // Long enough for any launch on a machine others are busy on; a launch that takes this long
    // hangs.
    static constexpr int quitWithinMs = 20000;
    static constexpr int profiledWithinMs = 600000;

    // A loopback port held bound but never listening while the home lives: connecting to it is
    // refused at once, and no other program (a stand-in of someone's tests, which would answer
    // the app and refuse its cookie) can take it meanwhile.
    QUrl closedPort()
    {
        using namespace Qt::StringLiterals;
        m_held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QUrl url(u"http://127.0.0.1"_s);
        if (m_held < 0 || ::bind(m_held, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(m_held, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            url.setPort(9); // the discard port, which nothing on a desktop serves
            return url;
        }
        url.setPort(ntohs(address.sin_port));
        return url;
    }

    QTemporaryDir m_root;
    // A desktop session's runtime folder, where the app's single-instance socket goes, is a tmpfs
    // of the user's own (0700, as QTemporaryDir makes it). Beside the home, on its disk, making and
    // removing the socket's folder waits for the file system: milliseconds no user's start pays.
    QTemporaryDir m_runtime {QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/hollowquay-bench-run-XXXXXX")
            : m_root.filePath(QStringLiteral("run-XXXXXX"))};
    int m_held = -1;
    QUrl m_service;
    QString m_program = QStringLiteral("hollowquay");
};

// Launches the app to `page` once per iteration and the bare window in turn with it, and reports
// both figures side by side.
inline void measureLaunches(benchmark::State &state, AppHome &home, const QString &page, const QString &what,
    void (AppHome::*prepare)() = nullptr)
{
    using namespace Qt::StringLiterals;
    BesideBare figures;
    for (auto _ : state) {
        // A service that refuses the cookie ends the session: each launch starts as the first.
        if (prepare)
            (home.*prepare)();
        const AppHome::Run run = home.run(page);
        if (run.seconds < 0) {
            state.SkipWithError(
                (u"the app did not paint "_s + what + u" and quit: "_s + run.failure).toUtf8().constData());
            break;
        }
        state.SetIterationTime(run.seconds);
        figures.add({run.seconds, run.exitSeconds});
        state.PauseTiming();
        const bool bare = figures.launchBare();
        state.ResumeTiming();
        if (!bare) {
            state.SkipWithError("the bare window did not paint and quit");
            break;
        }
    }
    figures.report(state.counters);
}
