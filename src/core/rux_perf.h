#pragma once

#include <QString>

#include <optional>

// The formats of the weekly performance cards: the name of the model that wrote a text, a
// figure by its unit, the shade and line of its change against last week, a chart point's day.
// Every member reads the interface language at the call.
namespace RuxPerf {

// The fields of one measured figure of a system's week that the formats read.
struct Figure
{
    QString id;
    std::optional<QString> good; // "down" when lower is better
    std::optional<QString> unit; // "usd", "percent", "seconds", "points"; anything else counts
    std::optional<double> prev;
    std::optional<double> delta; // the change as a fraction: 0.12 is 12 %
    std::optional<qint64> of; // the "automations" figure's total
};

// What colours a change: the skin's dim, green or amber (LoopMetric::toneOf gives the colour).
enum class Shade { Dim, Green, Amber };

// "claude-haiku-4-5" is "Claude Haiku 4.5", "claude-opus" is "Claude Opus " (the blank stays);
// "claude-" alone and every other id come back unchanged; absent is "Claude Haiku 5.5".
QString model(const std::optional<QString> &id);

// The figure `value` in the figure's unit: dollars, "87.3%", "1.23" and the seconds word, "+0.0",
// "3/7" for automations out of a total, else a whole count in the region's way. Figures in US
// digits sit in a left-to-right isolate. LoopText::unknown() when absent or not writable (not a
// number; a count beyond 64 bits).
QString value(const Figure &figure, std::optional<double> value);

// Dim below half a per cent of change, else green for a change the right way and amber for the
// wrong one.
Shade tone(const Figure &figure);

// "↓ 13% on last week" (by the delta), else "Last week: " and the previous figure, else nothing.
std::optional<QString> change(const Figure &figure);

// The last non-empty "-"-separated piece of a date: "2025-06-14" is "14"; a text with no piece
// ("", "--") comes back unchanged.
QString dayOf(const QString &date);

} // namespace RuxPerf
