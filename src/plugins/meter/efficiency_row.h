#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// One line of the meter's before/after comparison: a figure before a change of models, now, and
// the change between them, judged good or bad by the direction that is better for the figure.
struct EfficiencyRow
{
    // How the change text is coloured.
    enum class Shade { Good, Bad, Dim, Faint };

    // The widths of the three value columns, which the header above the rows shares.
    static constexpr int beforeWidth = 58;
    static constexpr int nowWidth = 58;
    static constexpr int changeWidth = 46;

    QString title;
    std::optional<double> before;
    std::optional<double> now;
    // Writes `before` and `now`, the absent value too.
    std::function<QString(std::optional<double>)> text;
    bool lowerIsBetter = false;
    // A fraction whose change is counted in percentage points rather than relative to `before`.
    bool points = false;
    // Whether the change is called good or bad at all.
    bool judged = true;

    // The change: both values there and, unless counted in points, `before` above 0; relative
    // unless in points. None when it is not a finite number.
    std::optional<double> change() const;
    // The verdict: none for an unjudged row, no change, or one under half a per cent (or point).
    std::optional<bool> good() const;
    // "+6 pt", "-25%", "+0%" or "·".
    QString changeText() const;
    Shade shade() const;

    // The row: the title, then the before, now and change columns at the trailing side; one
    // element for screen readers.
    QWidget *view() const;
    // The "Before", "Now" and "Change" heads over those columns.
    static QWidget *header();
};
