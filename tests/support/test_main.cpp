#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/defaults.h"
#include "core/until_quit.h"
#include "support/loopback_guard.h"
#include "support/sandbox.h"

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

// Every test starts as it would in a run of its own: in the device's language, with no choice of
// one stored, and laid out left to right. A test that chose a language and left it would
// otherwise hand it on to whichever test the order puts next.
class AsIfAlone : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        Defaults::remove(QStringLiteral("qv.lang"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Tests never read or write the tester's home, settings or shared temporary folder: the run
    // gets a home, XDG folders and a temporary folder of its own. It goes at exit, after the
    // statics made during the run (the settings write themselves out as they go).
    {
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/qv-tests-XXXXXX"));
        if (!made.isValid())
            return 3;
        made.setAutoRemove(false);
        sandboxRoot() = made.path();
    }
    std::atexit(removeSandbox);
    enterSandbox(sandboxRoot());
    // Qt's own settings folders too, whatever it worked out before: a tear-down that goes back to
    // plain settings writes them here.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, sandboxRoot() + QStringLiteral("/home/.config"));
        QSettings::setPath(format, QSettings::SystemScope, sandboxRoot() + QStringLiteral("/etc/xdg"));
    }
    // After the sandbox: registering the tables of cases already reads settings (the skin).
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Defaults::useFileForTesting(sandboxRoot() + QStringLiteral("/settings.ini"));
    guardLoopbackOnly();
    testing::UnitTest::GetInstance()->listeners().Append(new AsIfAlone); // owned by the listeners
    const int status = RUN_ALL_TESTS();
    // The network managers and worker pools the tests made end now, before the application
    // object: left to the statics, their threads would run on while Qt's globals go after main.
    UntilQuit::endNow();
    // The settings a test left unsaved are written now, while the sandbox stands; the fresh ones in
    // their place have nothing to write when the statics go after the sandbox.
    Defaults::useFileForTesting(sandboxRoot() + QStringLiteral("/settings.ini"));
    return status;
}
