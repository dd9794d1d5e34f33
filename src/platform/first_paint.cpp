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

struct Held
{
    bool holding = false;
    QList<Waiting> waiting;
};

Held &held()
{
    static Held state;
    return state;
}

void post(QObject *context, std::function<void()> work)
{
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

} // namespace

namespace FirstPaint {

void after(QObject *context, std::function<void()> work)
{
    if (!context)
        return;
    if (held().holding)
        held().waiting.append({context, std::move(work)});
    else
        post(context, std::move(work));
}

void hold()
{
    if (held().holding)
        return;
    held().holding = true;
    if (auto *app = QCoreApplication::instance())
        QTimer::singleShot(holdAtMostMs, app, [] { reached(); });
}

void reached()
{
    Held &state = held();
    state.holding = false;
    const QList<Waiting> waiting = std::exchange(state.waiting, {});
    for (const Waiting &piece : waiting) {
        if (piece.context)
            post(piece.context, piece.work);
    }
}

bool holding()
{
    return held().holding;
}

} // namespace FirstPaint
