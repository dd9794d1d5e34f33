#pragma once

#include <QObject>

class QWidget;

// The mouse wheel scrolls the page under it: a slider, spin box or combo box inside a scrolling
// page changes its value by the wheel only while it has the keyboard focus, and otherwise hands
// the wheel on to the page, so that scrolling past a control never changes a setting. Installed
// once on the application; it watches every window.
class WheelGuard final : public QObject
{
    Q_OBJECT
public:
    // Watches the application from now on; a second call does nothing.
    static void install();

    // The control a wheel over `widget` would change (the widget itself or the control it is part
    // of), when that control stands inside a scrolling page; null otherwise.
    static QWidget *guarded(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
