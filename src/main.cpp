#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/start_window.h"

int main(int argc, char *argv[])
{
    // With no display to draw on, run offscreen rather than fail to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "No display found: Hollowquay runs offscreen (nothing will be shown).\n");
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Palivondra"));
    QApplication::setApplicationName(QStringLiteral("Hollowquay"));
    StartWindow window;
    window.show();
    return QApplication::exec();
}
