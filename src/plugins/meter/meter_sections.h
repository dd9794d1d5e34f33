#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "kit/bar_chart.h"
#include "kit/tone.h"
#include "plugins/meter/efficiency_row.h"
#include "plugins/records/plugin_records.h"

class Card;
class QWidget;

// The six sections of the token meter page and the small pieces they share, each drawn from the
// task-token-meter plugin record as it came. They load nothing and keep no state; the only action
// is a task row, which opens that task's page. The text functions are public for the tests.
namespace MeterSections {

// The page's five tones, the share bar's segment colours: accent, accent2, green, amber, pink.
QList<Tone> tones();
// A figure cell: the value over its label, in the given tone; one element for screen readers.
QWidget *stat(const QString &value, const QString &label, const Tone &tone);
// A "yyyy-MM-dd" day as seconds since 1970 at its UTC midnight; 0 when it is no such day.
double epoch(const QString &day);

// ---- last 7 days, agents, thinking levels

struct Figure
{
    QString value;
    QString label;
};
// The eight figures of the week grid, in reading order.
QList<Figure> weekFigures(const std::optional<MeterSummary> &week);
// "Today: $3.42 · 7 tasks".
QString todayLine(const std::optional<MeterSummary> &today);
// The levels of `byEffort` by the fixed order low … auto, the others after it by name.
QStringList effortOrder(const std::optional<QMap<QString, MeterSummary::Effort>> &byEffort);
// "$2.00 Max": an API-priced amount at the week's Max factor, when the week, the amount and the
// factor are all there.
std::optional<QString> maxFigure(const std::optional<MeterSummary> &week, std::optional<double> amount);
Card *week(const PluginsPayload::Plugin &plugin);
Card *agents(const PluginsPayload::Plugin &plugin);
Card *efforts(const PluginsPayload::Plugin &plugin);

// ---- Rux and tasks

// "12 picks, 3 changed the lead's choice, 1 fell back to it".
QString picksLine(const std::optional<MeterSummary> &week);
// The items of a task's token line: its tokens, then sub-agents, Codex and Rux picks when above 0.
QStringList tokenLine(const MeterTask &task);
Card *rux(const PluginsPayload::Plugin &plugin);
Card *tasks(const PluginsPayload::Plugin &plugin);
// The label of one task's row; its link is the row the tasks section makes around it.
QWidget *taskRow(const MeterTask &task, const std::optional<MeterSummary> &week);

// ---- the money block

// "$0" for exactly 0, "$0.46" below 1, the plugin dollars from 1 up, "—" when absent.
QString usd(std::optional<double> value);
// "$3 / $15": a price's input and output per million tokens, a missing one as 0.
QString per(const std::optional<MeterEfficiency::Price> &price);
// "$120 → $24.00  −80%": the re-pricing pair, only with its saving.
std::optional<QString> repricing(const std::optional<MeterEfficiency::Reprice> &reprice);
QWidget *priceRow(const QString &label, const QString &value, const Tone &tone);
QWidget *money(const std::optional<MeterEfficiency> &efficiency);

// ---- the efficiency comparison

// "—", else "<1%" between 0 and 1 %, else whole per cent.
QString percentText(std::optional<double> fraction);
QString minutesText(std::optional<double> minutes);
QString tokenText(std::optional<double> tokens);
// The after side counts only once a task has come after the switch.
bool afterOpen(const std::optional<MeterEfficiency> &efficiency);
QList<EfficiencyRow> rows(const std::optional<MeterEfficiency> &efficiency);
QString subtitle(const std::optional<MeterEfficiency> &efficiency);
QString legend(const std::optional<MeterEfficiency> &efficiency);
// A day is green when it ends after the switch: its start later than a day before it. An unreadable
// day or a missing switch is never green.
bool fromSwitch(const QString &day, std::optional<double> cutover);
// The cost-per-day chart: one bar per day as sent, labelled by the day's last two characters.
BarChart::Data chartData(const std::optional<MeterEfficiency> &efficiency);
Card *efficiency(const PluginsPayload::Plugin &plugin);

} // namespace MeterSections
