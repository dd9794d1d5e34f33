#include <QApplication>

#include <cstdio>

#include "platform/clip_player.h"
#include "platform/first_paint.h"
#include "app/hollowquay_app.h"
#include "chat/chat.h"
#include "connect/connect.h"
#include "knowledge/knowledge.h"
#include "plugins/plugins.h"
#include "welcome/welcome.h"
#include "work/work.h"

int main(int argc, char *argv[])
{
    // With no display to draw on, run offscreen rather than fail to start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "No display found: Hollowquay runs offscreen (nothing will be shown).\n");
    }
    HollowquayApp::nameApplication();
    // Voice notes and spoken replies come as Ogg Opus: the media backend that decodes it.
    ClipPlayer::chooseBackend();
    QApplication app(argc, argv);
    // What the features set going that the first page does not need waits until it has painted.
    FirstPaint::hold();
    // Every feature, in the order they are built.
    chat::install();
    work::install();
    connections::install();
    knowledge::install();
    plugins::install();
    welcome::install();
    HollowquayApp::Launch launch;
    launch.arguments = QApplication::arguments();
    HollowquayApp hollowquay(std::move(launch));
    return hollowquay.exec();
}
