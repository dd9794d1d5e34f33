#include "platform/haptics.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace Haptics {

namespace {

// Nobody reads the record outside tests, so it keeps only the latest calls.
constexpr qsizetype keep = 64;

// Process-wide, like the feedback generators it stands in for.
QMutex &lock()
{
    static QMutex mutex;
    return mutex;
}

QList<Kind> &played()
{
    static QList<Kind> kinds;
    return kinds;
}

} // namespace

void play(Kind kind)
{
    const QMutexLocker locker(&lock());
    QList<Kind> &kinds = played();
    kinds.append(kind);
    if (kinds.size() > keep)
        kinds.remove(0, kinds.size() - keep);
}

QList<Kind> takeForTesting()
{
    const QMutexLocker locker(&lock());
    return std::exchange(played(), {});
}

} // namespace Haptics
