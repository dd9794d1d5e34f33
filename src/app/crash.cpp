#include "crash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <mutex>

#include <stdio.h>

#include "core/app_paths.h"
#include "core/clock.h"
#include "net/api.h"
#include "platform/diagnostics_feed.h"
#include "platform/first_paint.h"
#include "app/client_report.h"
#include "app/crash_diagnostics.h"
#include "app/crash_path.h"
#include "app/run_note.h"

using namespace Qt::StringLiterals;

namespace Crash {

namespace {

constexpr double heartbeatEvery = 1.0; // seconds
constexpr double noteEvery = 5.0;

struct Vitals
{
    bool inFront = true;
    double beat = 0;
    double worstStall = 0;
};

// The only state shared between threads; every read and write holds the lock.
struct State
{
    std::mutex lock;
    Vitals vitals;
    QString surface = u"launch"_s;
    QString folder; // empty until armed: no note is written
    double started = 0;
    // Facts of the run, read once at arming on the main thread.
    QString os;
    QString device;
    QString build;
};

// Never destroyed: the note loop may still be writing while the process ends.
State &state()
{
    static auto *shared = new State;
    return *shared;
}

bool armed = false;
QThread *noteThread = nullptr;

void heartbeat()
{
    State &s = state();
    const std::lock_guard hold(s.lock);
    const double now = Clock::shared().now();
    const double gap = now - s.vitals.beat;
    s.vitals.worstStall = std::max(s.vitals.worstStall, gap - 1.0);
    s.vitals.beat = now;
}

// Each arming runs its own heartbeat and note loop; a newer arming (tests only) retires the
// older loops when they next wake.
std::atomic<int> generation {0};

QCoro::Task<> beatForever(int mine)
{
    for (;;) {
        co_await Clock::shared().sleep(heartbeatEvery);
        if (generation != mine)
            co_return;
        heartbeat();
    }
}

QCoro::Task<> noteForever(int mine)
{
    for (;;) {
        co_await Clock::shared().sleep(noteEvery);
        if (generation != mine)
            co_return;
        note();
    }
}

void setForeground(bool inFront)
{
    {
        State &s = state();
        const std::lock_guard hold(s.lock);
        // The window becoming active at launch finds the note written in front already.
        if (s.vitals.inFront == inFront)
            return;
        s.vitals.inFront = inFront;
    }
    note();
}

void watchForeground()
{
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Only hidden or suspended is the background: an inactive window is still on screen.
        QObject::connect(gui, &QGuiApplication::applicationStateChanged, gui, [](Qt::ApplicationState now) {
            if (now == Qt::ApplicationActive)
                setForeground(true);
            else if (now == Qt::ApplicationHidden || now == Qt::ApplicationSuspended)
                setForeground(false);
        });
    }
    // A normal quit leaves the foreground too; otherwise every next launch would report a kill.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
        QCoreApplication::instance(), [] { setForeground(false); });
}

// The note loop runs on a thread of its own, so that a stuck main thread is still noted.
void startNoteLoop(int mine)
{
    static QObject *context = nullptr;
    if (!noteThread) {
        noteThread = new QThread;
        noteThread->setObjectName(u"crash.note"_s);
        context = new QObject;
        context->moveToThread(noteThread);
        noteThread->start(QThread::LowPriority);
        // The loop must be gone before the application's globals are torn down.
        qAddPostRoutine([] {
            noteThread->quit();
            noteThread->wait();
        });
    }
    QMetaObject::invokeMethod(
        context, [mine] { noteForever(mine); }, Qt::QueuedConnection);
}

// The note is whole in its place whenever the process dies, as a rename leaves it. It is not
// synced to the disk the way AppPaths::writeWhole syncs the files that must outlive the machine
// going down: it is rewritten every few seconds and on every page change, and a sync would stall
// the main thread each time for a note that only a process's end is meant to leave behind.
void writeNote(const QString &file, const QByteArray &bytes)
{
    QTemporaryFile out(file + u".XXXXXX"_s); // owner-only from the start, beside the note
    out.setAutoRemove(false);
    if (!out.open())
        return;
    const bool whole = out.write(bytes) == bytes.size() && out.flush();
    const QString temporary = out.fileName();
    out.close();
    // rename(2) replaces a link found in the note's place rather than writing through it.
    if (!whole
        || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0)
        QFile::remove(temporary);
}

QString chooseFolder()
{
    const QString data = AppPaths::data();
    if (!data.isEmpty())
        return data;
    // Never a predictable name in the shared temporary folder: the private scratch folder.
    return AppPaths::scratch();
}

} // namespace

void arm()
{
    if (armed || !QCoreApplication::instance())
        return;
    armed = true;
    static bool installed = false;

    const QString where = chooseFolder();
    CrashPath::set(where.isEmpty() ? QString() : QDir(where).filePath(u"crash.txt"_s));

    {
        State &s = state();
        const std::lock_guard hold(s.lock);
        s.started = Clock::shared().now();
        s.vitals = Vitals {true, s.started, 0};
        s.os = RunNote::systemVersion();
        s.device = RunNote::machine();
        s.build = API::userAgent();
    }

    const int mine = ++generation;
    if (!installed) {
        installed = true;
        CrashPath::install();
        watchForeground();
        DiagnosticsFeed::shared().subscribe(&Diagnostics::receive);
    }
    beatForever(mine);
    if (!where.isEmpty())
        Diagnostics::drain();

    // The earlier run's note is read, and this run's written, after the first page has painted
    // when start-up holds such work back: replacing the note costs the file system milliseconds.
    // Until then no note is written, so the earlier one stays as it was left.
    auto takeOver = [where, mine] {
        if (generation != mine)
            return;
        if (!where.isEmpty())
            ClientReport::deliverPrevious(where); // before the note below overwrites its files
        {
            State &s = state();
            const std::lock_guard hold(s.lock);
            s.folder = where;
        }
        note();
    };
    // A crash of the earlier run still waiting to be sent is taken over at once all the same:
    // a crash early in this start would otherwise write its own record over it.
    const bool crashWaiting = !where.isEmpty() && QFileInfo::exists(QDir(where).filePath(u"crash.txt"_s));
    if (FirstPaint::holding() && !crashWaiting)
        FirstPaint::after(QCoreApplication::instance(), std::move(takeOver));
    else
        takeOver();
    startNoteLoop(mine);
}

QString folder()
{
    State &s = state();
    const std::lock_guard hold(s.lock);
    return s.folder;
}

QString surface()
{
    State &s = state();
    const std::lock_guard hold(s.lock);
    return s.surface;
}

void setSurface(const QString &surface)
{
    {
        State &s = state();
        const std::lock_guard hold(s.lock);
        s.surface = surface;
    }
    note();
}

void note()
{
    RunNote facts;
    QString where;
    {
        State &s = state();
        const std::lock_guard hold(s.lock);
        if (s.folder.isEmpty())
            return;
        where = s.folder;
        // Off the main thread this sees a stall in progress, even one the process dies in.
        const double now = Clock::shared().now();
        const double current = std::max(0.0, now - s.vitals.beat - 1.0);
        s.vitals.worstStall = std::max(s.vitals.worstStall, current);
        facts.surface = s.surface;
        facts.foreground = s.vitals.inFront;
        facts.mainStall = current;
        facts.worstStall = s.vitals.worstStall;
        facts.uptime = now - s.started;
        facts.os = s.os;
        facts.device = s.device;
        facts.build = s.build;
    }
    facts.memory = RunNote::memoryFootprint();
    writeNote(where + u"/run.json"_s, QJsonDocument(facts.encode()).toJson(QJsonDocument::Compact));
}

QString systemVersion()
{
    return RunNote::systemVersion();
}

QCoro::Task<bool> post(QJsonObject report)
{
    return ClientReport::post(std::move(report));
}

void resetForTesting()
{
    ClientReport::cancelPendingForTesting();
    Diagnostics::resetForTesting();
    ++generation;
    CrashPath::set({});
    State &s = state();
    const std::lock_guard hold(s.lock);
    s.folder.clear();
    s.surface = u"launch"_s;
    s.vitals = Vitals {true, Clock::shared().now(), 0};
    armed = false;
}

} // namespace Crash
