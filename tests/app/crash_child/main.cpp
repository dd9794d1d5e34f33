// Arms crash capture in the app data folder given as the first argument, then ends the way the
// second argument says: "segv", "fault", "abort", "throw", "quit" (a normal quit), "stall"
// (blocks the main thread while the app clock runs ahead, until killed), or "idle" (runs
// until killed).
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>

#include "core/app_paths.h"
#include "core/clock.h"
#include "app/crash.h"

using namespace Qt::StringLiterals;

namespace {

void writeThrough(volatile int *where)
{
    *where = 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    // A test's deliberate crash leaves no core file behind.
    const rlimit none {0, 0};
    ::setrlimit(RLIMIT_CORE, &none);

    QCoreApplication app(argc, argv);
    AppPaths::setDataForTesting(QString::fromLocal8Bit(argv[1]));
    Clock::shared().setScale(0.01); // the run note every 50 ms
    Crash::arm();
    Crash::setSurface(u"tasks"_s);

    const QByteArray mode(argv[2]);
    if (mode == "segv")
        std::raise(SIGSEGV);
    if (mode == "fault")
        writeThrough(reinterpret_cast<volatile int *>(std::strtoul(argc > 3 ? argv[3] : "0", nullptr, 10)));
    if (mode == "abort")
        std::abort();
    if (mode == "throw")
        throw std::runtime_error("disk on fire");
    if (mode == "quit")
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    if (mode == "stall") {
        QTimer::singleShot(0, &app, [] {
            // Stuck for what the app clock counts as 6 s.
            Clock::shared().shift(6);
            for (;;)
                QThread::msleep(50);
        });
    }
    return QCoreApplication::exec();
}
