/*
 * Tunes and trims glibc's heap; soon() runs now() on Qt's global thread pool, with at most one job
 * waiting.
 */
#include "app/heap_trim.h"

#include <QThreadPool>

#include <atomic>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapTrim {

void keepLargeBlocksMapped()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, largeBlock); });
#endif
}

void now()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void soon()
{
    static std::atomic_bool waiting = false;
    if (waiting.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        // Cleared before the trim, so a call arriving while it runs queues another pass for memory
        // freed meanwhile.
        waiting = false;
        now();
    });
}

} // namespace HeapTrim
