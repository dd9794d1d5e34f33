#pragma once

#include <QWidget>

#include "call/call.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QToolButton;

// Where the call's sound goes: a tray of the three routes (the engine's route selected), and a
// readback of the input and outputs in use with a menu of the desktop's sound devices at its end,
// in place of the system's own device chooser that this desktop lacks.
class CallRoutePicker final : public QWidget
{
    Q_OBJECT
public:
    explicit CallRoutePicker(Call &call, QWidget *parent = nullptr);

    static QString routeTitle(Call::Route route);
    static QString readback(const Call::State &state);
    // As the line shows it in a layout of that direction.
    static QString shownReadback(const Call::State &state, bool rightToLeft);
    QAbstractButton *routeButton(Call::Route route) const;
    QToolButton *systemRoute() const { return m_system; }
    // The device menu as it is about to show: the inputs, then the outputs, the used ones checked.
    void fillDeviceMenu();

private:
    void render();

    Call &m_call;
    QList<QAbstractButton *> m_routes; // in the order of Call::Route
    QLabel *m_readback;
    QToolButton *m_system;
    QMenu *m_devices;
};
