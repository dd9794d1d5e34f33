#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "support/loopback_guard.h"
#include "support/sandbox.h"

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Tests never read or write the tester's home, settings or shared temporary folder: the run
    // gets a home, XDG folders and a temporary folder of its own, removed when it ends.
    QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/qv-tests-XXXXXX"));
    if (!sandbox.isValid())
        return 3;
    enterSandbox(sandbox.path());
    int status = 0;
    {
        QApplication app(argc, argv);
        Defaults::useFileForTesting(sandbox.filePath(QStringLiteral("settings.ini")));
        guardLoopbackOnly();
        status = RUN_ALL_TESTS();
    }
    return status;
}
