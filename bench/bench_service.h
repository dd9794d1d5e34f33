#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/session_link.h"
#include "app/session.h"
#include "standin/standin.h"

// The stand-in on a thread of its own, so that only the app's work runs on the benchmark's
// thread, with user "demo" signed in against it.
class BenchService
{
public:
    BenchService()
    {
        using namespace Qt::StringLiterals;
        // The session puts its own link in place when it is first made: made first, ours stays.
        Session::shared();
        m_anchor.moveToThread(&m_thread); // what it makes lives on the service's thread too
        m_thread.start();
        QMetaObject::invokeMethod(
            &m_anchor,
            [this] {
                m_standin = new Standin();
                m_standin->start(0);
                m_cookie = m_standin->sessionFor(u"demo"_s);
            },
            Qt::BlockingQueuedConnection);
        API::setBaseForTesting(m_standin->base());
        const QString cookie = m_cookie;
        SessionLink::shared().user = [] { return u"demo"_s; };
        SessionLink::shared().cookie = [cookie] { return cookie; };
        SessionLink::shared().isInside = [] { return true; };
    }
    ~BenchService()
    {
        SessionLink::shared() = SessionLink();
        Standin *standin = m_standin;
        QMetaObject::invokeMethod(
            &m_anchor, [standin] { delete standin; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    // Runs on the service's thread and waits for it.
    void with(const std::function<void(Standin &)> &work)
    {
        Standin *standin = m_standin;
        QMetaObject::invokeMethod(
            &m_anchor, [standin, &work] { work(*standin); }, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_anchor;
    Standin *m_standin = nullptr;
    QString m_cookie;
};

// Runs the event loop until `done` or `ms` pass.
inline bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer wait;
    wait.start();
    while (!done() && wait.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// Signs the app's session in as "demo" against the service and waits for it.
inline bool signInDemo()
{
    using namespace Qt::StringLiterals;
    bool in = false;
    QObject anchor;
    QCoro::connect(Session::shared().signIn(u"demo"_s, u"demo-pass"_s), &anchor, [&] { in = true; });
    return waitFor([&] { return in; }) && Session::shared().user() == u"demo"_s;
}

// The longest single turn of this thread's event loop while the watch lives, by a 1 ms beat.
class StallWatch
{
public:
    StallWatch()
    {
        QObject::connect(&m_heart, &QTimer::timeout, &m_heart,
            [this] { m_longest = std::max(m_longest, m_beat.restart()); });
        m_beat.start();
        m_heart.start(1);
    }
    qint64 longest() const { return std::max(m_longest, m_beat.elapsed()); }

private:
    QElapsedTimer m_beat;
    QTimer m_heart;
    qint64 m_longest = 0;
};

// Milliseconds of this thread's processor time per second while the event loop runs for `ms`.
inline double mainThreadMsPerSecond(int ms)
{
    const auto threadSeconds = [] {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    };
    const double cpuFrom = threadSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop running;
    QTimer::singleShot(ms, &running, &QEventLoop::quit);
    running.exec();
    return (threadSeconds() - cpuFrom) * 1000 / (double(wall.elapsed()) / 1000.0);
}

// A data folder of the benchmark's own and the service on its thread, undone at the end; sign in
// with signInDemo().
struct BenchData
{
    QTemporaryDir data;
    std::optional<BenchService> service;

    BenchData()
    {
        using namespace Qt::StringLiterals;
        AppPaths::setDataForTesting(data.path());
        Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
        // Pages an earlier benchmark of this process read stay remembered in memory, and a page
        // would show one of them at once: each benchmark starts from what its own service answers.
        ProjectCache::clear();
        API::due().clear();
        service.emplace();
    }
    ~BenchData()
    {
        Session::resetForTesting();
        service.reset();
        AppPaths::setDataForTesting({});
    }
};

// Bytes of memory the process holds, from /proc.
inline qint64 residentBytes()
{
    using namespace Qt::StringLiterals;
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}

// A page's first showing: from show() (which starts its load) until `loaded` holds, its cards
// built and a first paint grabbed. Milliseconds for the whole and for the paint, and the longest
// main-thread turn meanwhile. A page that never loaded (`loaded` still false after 10 s) has no
// figure: its times are only the wait, and the benchmark fails on it (SkipWithError).
struct FirstShowing
{
    bool loaded = false;
    double shown = 0;
    double paint = 0;
    double stall = 0;
};
template <typename Page> FirstShowing timeFirstShowing(Page &page, const std::function<bool()> &loaded)
{
    QElapsedTimer clock;
    clock.start();
    const StallWatch stalls;
    page.show();
    const bool done = waitFor(loaded, 10000);
    QCoreApplication::processEvents();
    const qint64 built = clock.nsecsElapsed();
    const QPixmap painted = page.grab();
    const qint64 total = clock.nsecsElapsed();
    (void)painted;
    return {done, double(total) / 1e6, double(total - built) / 1e6, double(stalls.longest())};
}
