#pragma once

#include <QString>
#include <QWidget>

#include "system/marketing/marketing_device.h"

class ClampedText;
class Pill;
class QLabel;
class SymbolView;

// One device in a list: its kind, name, role and connection, and what it does now: its queue
// stopped by the user, the task that holds it and how many wait, or how an idle phone or browser
// stands. It loads and writes nothing.
class DeviceRow : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceRow(QWidget *parent = nullptr);

    const MarketingDevice &device() const { return m_device; }
    void setDevice(const MarketingDevice &device);

    // The status pill's word: the four words the service sends, translated; any other unchanged.
    static QString statusWord(const QString &status);
    // The symbol of a kind of device; a computer for any kind but the three.
    static QString kindSymbol(const MarketingDevice &device);

    // Which state line the row shows.
    enum class State { Paused, Held, Idle, Rail, None };
    static State stateOf(const MarketingDevice &device);
    // "· 3 waiting"; empty for none.
    static QString waitingText(qint64 waiting);

private:
    MarketingDevice m_device;
    bool m_shown = false;
    SymbolView *m_kind;
    ClampedText *m_name;
    ClampedText *m_role;
    Pill *m_status;
    QWidget *m_paused;
    QWidget *m_held;
    QLabel *m_holder;
    QLabel *m_waiting;
    ClampedText *m_why;
    QLabel *m_idle;
};
