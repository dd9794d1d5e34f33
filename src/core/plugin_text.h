#pragma once

#include <QString>

#include <optional>

// The phrase table of the plugin pages: titles, on and off words, the formats of the service's
// figures (tokens, dollars, durations, dates) and the task and automation words of the health
// watcher. Every member reads the interface language at the call, so a change shows at the next
// drawing; numbers use "." in every language.
namespace PluginText {

// Fixed phrases.
QString on();
QString off();
QString reliability();
QString reliabilityLine();
QString reliabilityDesign();
QString watcher();
QString watcherLine();
QString ranker();
QString rankerLine();
QString alive();
QString aliveLine();
QString meter();
QString meterLine();
QString automationsHealthy();

// A count of tokens in a few characters: "0" when absent, "950", "12K", "3.4M", "1.25B". The band
// is chosen before rounding, so 999,999 reads "1000K".
QString tokens(std::optional<qint64> count);
// US dollars with more digits the smaller the amount: "$250", "$3.50", "$0.250", "$0.00400";
// "—" alone when absent.
QString usd(std::optional<double> amount);
// Whole seconds, halves away from zero: "3s", "3 с", "‏3 שנ׳"; "–" when absent or not a number.
QString seconds(std::optional<double> value);
// Day, short month, year, hour and minute of a moment (seconds since 1970) in the device's time
// zone: "5 Mar 2026, 14:07"; empty when absent, not above 0 or not a number.
QString date(std::optional<double> seconds);
// "Complexity 3/4"; an absent level reads 0.
QString complexity(std::optional<qint64> level);
// The server's agent key as people read it: "lead" is "Lead", any other key comes back as is.
QString agentName(const QString &key);

// Title, one line and system symbol name of a seat plugin.
struct Seat
{
    QString name;
    QString line;
    QString icon;
};
// Ids outside the four known seats get the alive-design seat.
Seat seat(const QString &id);

// The state word of a task as a sentence uses it ("running", "stopped"); an absent or empty
// status is "unknown", a word the table does not know comes back unchanged.
QString taskState(const std::optional<QString> &status);

// The one-paragraph story of an automation alert or fix by its reason code, with the due, next
// and clean-run times worded by when(); an unknown reason gives `fallback` (empty when absent).
// `outward` is taken so every caller passes the same fields; no sentence uses it.
QString automationStory(const std::optional<QString> &reason, const std::optional<QString> &due,
    const std::optional<QString> &next, const std::optional<QString> &done, std::optional<qint64> waited,
    const std::optional<QString> &outward, const std::optional<QString> &fallback);

// "1 automation needs attention", "3 automations need attention".
QString automationAlerts(qint64 count);
// "1 automation is being fixed", "3 automations are being fixed".
QString automationFixing(qint64 count);

// A strict ISO-8601 stamp (zone required, fraction optional) as weekday, day, short month, hour
// and minute in the device's time zone: "Thu, 5 Mar, 14:07"; "–" when absent, empty or unreadable.
QString when(const std::optional<QString> &stamp);

} // namespace PluginText
