#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "decisions/records/impact_records.h"

// "Where it is connected": the connection line, then the places that call the system, its
// automations and its code processes, each group in the service's order.
namespace LoopAffects {

struct Groups
{
    QList<RuxImpact::Affect> places; // procedures, machines, plugins and processes
    QList<RuxImpact::Affect> automations;
    QList<RuxImpact::Affect> scripts;
};

// Kinds are matched exactly; any other kind ("Machine" too) is left out.
Groups group(const QList<RuxImpact::Affect> &affects);
// "Automations that use it · 2 on", the count 0 when absent.
QString automationsHeader(std::optional<qint64> on);
// The titles of the code processes that have one, joined, in a left-to-right isolate.
QString scriptsLine(const QList<RuxImpact::Affect> &scripts);
// "learning-loop.connected" only for the exact status word "connected".
QString connectionId(const RuxImpact &impact);
// The place's title, else its id, isolated by its script.
QString title(const RuxImpact::Affect &affect);

QWidget *section(const RuxImpact &impact, int badge);
QWidget *row(const RuxImpact::Affect &affect, int badge);

} // namespace LoopAffects
