#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/task_analytics.h"
#include "kit/skin.h"

// The labels of the analytics card and its breakdown.
namespace AnalyticsText {
// A wrapping label takes its direction from its first letter: "6m the week before" in Hebrew
// would run left to right. The mark sets every line in the interface's direction.
QString directed(const QString &text);
// A plain label in a font and a colour of the look.
QLabel *label(const QString &text, const QFont &font, Tone Skin::*role, QWidget *parent);
} // namespace AnalyticsText

// One line of text that never wraps: when it does not fit it first shrinks, down to `smallest`
// of its font's size, and only then ends in "…".
class FittedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FittedLabel(const QString &text, double smallest = 1.0, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_smallest;
};

// The lower part of the analytics card: this week's tasks by engine, effort and source, each
// group a line of figures over a bar in proportion to the largest group of its block, then the
// single facts. It draws the page it is given and loads nothing.
class TaskAnalyticsBreakdown : public QWidget
{
    Q_OBJECT
public:
    explicit TaskAnalyticsBreakdown(const TaskAnalytics &page, QWidget *parent = nullptr);

    // One group as its line shows it.
    struct Line
    {
        QString name;
        QString total;
        // "86% · 4m"
        QString figures;
        // The group's total against the largest of its block (at least 1); below 0 for a
        // negative total.
        double share = 0;

        bool operator==(const Line &) const = default;
    };
    // The lines of one block: the first six groups, scaled against every group of the list.
    static QList<Line> lines(
        const QList<TaskAnalytics::Group> &groups, const std::function<QString(const QString &)> &naming);
    // A line's bar: as wide as `share` of the line, never narrower than a dot.
    static double barWidth(double share, double lineWidth);

    struct Fact
    {
        QString label;
        QString value;

        bool operator==(const Fact &) const = default;
    };
    // The facts under the blocks, in order, each only where the page has what it needs.
    static QList<Fact> facts(const TaskAnalytics &page);

private:
    void addBlock(const QString &title, const QList<TaskAnalytics::Group> &groups,
        const std::function<QString(const QString &)> &naming);
    void addDivider();
};
