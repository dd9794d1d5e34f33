#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "plugins/records/meter_records.h"
#include "plugins/records/plugin_states.h"

class OnOffSwitch;

// The words of the hub's procedures section and of its cards, in the interface language.
namespace ProcedureText {

QString section();
QString sectionLine();
// A task type code as read; an unknown code comes back as sent, none is the empty text.
QString type(const std::optional<QString> &code);
// A place key as read; an unknown key comes back as sent.
QString place(const QString &key);
// What a procedure did to a task: its words, colour and symbol. Codes compare exactly.
PluginText::LabelledState act(const std::optional<QString> &code);

} // namespace ProcedureText

// One learned procedure as the hub's reply gives it: what it is, the decision system it follows,
// its counters, where it fired, the tasks it acted on and its switch. It holds no state: the
// switch shows `enabled` as handed over and asks `flip` for the other state, and while `busy` it
// takes no input.
class ProcedureCard : public QWidget
{
    Q_OBJECT
public:
    using Flip = std::function<void(bool on)>;

    ProcedureCard(const Procedure &procedure, Flip flip, bool busy, QWidget *parent = nullptr);

    OnOffSwitch *onOff() const { return m_switch; }

    // "Where: Bot 5 · cron 1 · last 5 Mar 2026, 14:07", ordered by key.
    static QString whereLine(const std::optional<Procedure::Metrics> &metrics);
    // The rows the card lists: the first few in the server's order.
    static QList<Procedure::Row> shownRows(const std::optional<QList<Procedure::Row>> &recent);
    // The second line of a row: the act, the type and the places, joined by " · ".
    static QString rowLine(const Procedure::Row &row);
    // The decision system's page by its name, or a plain page naming it while the decisions
    // feature has set none.
    static QWidget *systemPage(const Procedure::Rux &rux);

private:
    OnOffSwitch *m_switch;
};
