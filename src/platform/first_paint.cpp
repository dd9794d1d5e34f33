#include "platform/first_paint.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// A window that never paints (started minimised, a display that never exposes it) must not keep
// the work back for ever.
constexpr int holdAtMostMs = 3000;

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> work;
};

// The pieces stay here until they run, rather than each in an event of its own: an app that quits
// in the turn of its first paint destroys the events still queued while it holds the queue's
// lock, and a piece that owns a promise somebody awaits would post to that queue from inside.
// What has not run by then goes in a routine of the application's end, before the queue does.
struct Held
{
    bool holding = false;
    bool runPosted = false;
    bool dropsAtEnd = false;
    int holds = 0; // each hold() counts one; the limit of an earlier hold ends no later one
    QList<Waiting> waiting;
};

Held &held()
{
    static Held state;
    return state;
}

void dropWaiting()
{
    Held &state = held();
    state.runPosted = false;
    state.dropsAtEnd = false;
    const QList<Waiting> dropped = std::exchange(state.waiting, {});
    Q_UNUSED(dropped) // destroyed here, while the application can still take events
}

void runWaiting()
{
    Held &state = held();
    state.runPosted = false;
    if (state.holding)
        return;
    // Pieces that a piece adds run from a later turn, as any piece does.
    const QList<Waiting> due = std::exchange(state.waiting, {});
    for (const Waiting &piece : due) {
        if (piece.context)
            piece.work();
    }
}

void dropAtEnd()
{
    Held &state = held();
    if (!state.dropsAtEnd && QCoreApplication::instance()) {
        state.dropsAtEnd = true;
        qAddPostRoutine(&dropWaiting);
    }
}

void postRun()
{
    Held &state = held();
    auto *app = QCoreApplication::instance();
    if (state.runPosted || state.waiting.isEmpty() || !app)
        return;
    state.runPosted = true;
    QMetaObject::invokeMethod(app, &runWaiting, Qt::QueuedConnection);
}

} // namespace

namespace FirstPaint {

void after(QObject *context, std::function<void()> work)
{
    if (!context)
        return;
    held().waiting.append({context, std::move(work)});
    dropAtEnd();
    if (!held().holding)
        postRun();
}

void hold()
{
    if (held().holding)
        return;
    held().holding = true;
    const int mine = ++held().holds;
    if (auto *app = QCoreApplication::instance()) {
        QTimer::singleShot(holdAtMostMs, app, [mine] {
            if (held().holds == mine)
                reached();
        });
    }
}

void reached()
{
    held().holding = false;
    postRun();
}

bool holding()
{
    return held().holding;
}

} // namespace FirstPaint
