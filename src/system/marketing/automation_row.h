#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "kit/tone.h"
#include "system/marketing/marketing_records.h"

class ClampedText;
class Pill;
class QLabel;
class SymbolView;

// One automation in a list: its name and what it does, its state, the device it runs on (and the
// one it is about to move to), when it last ran and for how long, and its schedule or why it
// stopped. It loads and writes nothing.
class AutomationRow : public QWidget
{
    Q_OBJECT
public:
    explicit AutomationRow(QWidget *parent = nullptr);

    const MarketingAutomation &automation() const { return m_item; }
    void setAutomation(const MarketingAutomation &item);

    // The state pill's tone: green running, accent scheduled, amber paused, faint otherwise.
    static Tone stateTone(const QString &state);
    // "just now · took 30s"; empty when the automation never ran.
    static QString lastRun(const MarketingAutomation &item, double now);
    // The stopped note, else the schedule; nothing when both are empty.
    static std::optional<QString> note(const MarketingAutomation &item);
    // The planned move's arrow, pointing the way the interface reads.
    static QString plannedArrow();

private:
    MarketingAutomation m_item;
    bool m_shown = false;
    QLabel *m_name;
    ClampedText *m_what;
    Pill *m_state;
    SymbolView *m_branch;
    QLabel *m_device;
    SymbolView *m_arrow;
    QLabel *m_planned;
    QLabel *m_lastRun;
    ClampedText *m_note;
};
