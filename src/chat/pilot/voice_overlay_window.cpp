/*
 * Sets up a frameless tool window that takes no focus.
 */
#include "chat/pilot/voice_overlay_window.h"

VoiceOverlayWindow::VoiceOverlayWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    // Showing it must not deactivate the window ScreenReader reads.
    setAttribute(Qt::WA_ShowWithoutActivating);
}
