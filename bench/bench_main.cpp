#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/defaults.h"
#include "tests/support/sandbox.h"

namespace {

QString &sandboxRoot()
{
    static QString *const root = new QString; // outlives every static that writes into it
    return *root;
}

void removeSandbox()
{
    QDir(sandboxRoot()).removeRecursively();
}

} // namespace

// Widgets and sockets need an application object; benchmarks run offscreen. Like the tests, a run
// reads and writes only folders of its own (home, XDG folders, the temporary folder), which go at
// exit after the statics that write into them.
int main(int argc, char **argv)
{
    {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/qv-bench-XXXXXX"));
        if (!made.isValid())
            return 3;
        made.setAutoRemove(false);
        sandboxRoot() = made.path();
    }
    std::atexit(removeSandbox);
    enterSandbox(sandboxRoot());
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, sandboxRoot() + QStringLiteral("/home/.config"));
        QSettings::setPath(format, QSettings::SystemScope, sandboxRoot() + QStringLiteral("/etc/xdg"));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Defaults::useFileForTesting(sandboxRoot() + QStringLiteral("/settings.ini"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // What a benchmark left unsaved is written now, while the folders stand.
    Defaults::useFileForTesting(sandboxRoot() + QStringLiteral("/settings.ini"));
    return 0;
}
