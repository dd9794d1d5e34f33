#pragma once

#include <QWidget>

// The window of the voice pilot's bar: a frameless tool window over the app's window. Its class
// marks it, so that the screen reader neither reads it nor takes it for the app's screen.
class VoiceOverlayWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit VoiceOverlayWindow(QWidget *parent = nullptr);
};
