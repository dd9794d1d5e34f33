#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "kit/tone.h"

// The app's painted chart: one category per slot from left to right, bars of several series
// stacked on each, an optional line across the categories, a value axis with grid lines on the
// leading side (or none, for a bare row of columns) and labels only under the categories that ask
// for one. It is laid out left to right in every interface language, since time and order read
// that way in each of them. Colours are resolved while it paints, so a change between day and
// night needs no new data.
class BarChart : public QWidget
{
    Q_OBJECT
public:
    struct Series
    {
        QString name;
        std::function<Tone()> tone;
        // One value per category; a missing value, one below 0 or one that is not a finite number
        // draws nothing, and neither does 0 unless `stub` is set.
        QList<double> values;
        // The shortest a drawn segment is, so that a small share still shows; the segments above
        // it move up by what it adds.
        double least = 0;
        // A value of 0 draws a segment `least` tall (an idle day's stub) instead of nothing.
        bool stub = false;
        // A colour per category in place of `tone` (a week's bars apart from the week before).
        std::function<Tone(qsizetype category)> toneAt = {};
    };

    struct Data
    {
        // One per category, in drawing order; an empty text gives that category no label.
        QStringList labels;
        // Stacked from the axis up, in this order.
        QList<Series> stacks;
        std::optional<Series> line;
        // The smallest step between two values of the axis (1 for counts, so no tick reads 0.5).
        double minStep = 0;
        // The value the plot's top stands for, in place of the highest stack; with an axis the
        // top is the first tick at or above it. Without an axis a top of 0 or less counts as 1.
        std::optional<double> top;
        // Without it the plot takes the whole frame (but for the labels' band): no value axis,
        // no grid lines.
        bool axis = true;
        // Points between two neighbouring bars, every bar as wide as the rest allows (see
        // barWidth); a row longer than the plot keeps its last categories in sight and runs off
        // the left edge. 0 gives each bar its share of an equal slot instead.
        double gap = 0;
        // The corner radius of every segment, held to half its width and height.
        double radius = 0;
        // A fixed value axis: these marks from the lowest up (0 … 1 for a fraction), the last the
        // plot's top, whatever the values; a value beyond it is drawn at the top.
        std::optional<QList<double>> marks;
        // The labels are the caller's choice (a sparse rule already spaced them): none is dropped
        // for touching its neighbour; one that would leave the chart is moved inside its edge.
        bool chosenLabels = false;
        // The chart's height in points, fixed; none keeps the widget's own.
        std::optional<int> height;
        // What a screen reader says for the whole chart.
        QString spoken;

        qsizetype count() const { return labels.size(); }
    };

    // Where everything goes in a chart of a given size, in its own coordinates.
    struct Geometry
    {
        QRectF plot;
        // The axis' values from 0 up, the last one the top of the plot; none without an axis.
        QList<double> ticks;
        // The y of each tick's grid line.
        QList<double> tickY;
        // [series][category]; an empty rectangle where a segment is 0.
        QList<QList<QRectF>> bars;
        // One point per category, at the middle of its slot; empty without a line.
        QList<QPointF> line;
        // [category]; an empty rectangle where no label is drawn (none asked, or it would
        // collide with the one drawn before it or leave the chart).
        QList<QRectF> labels;
    };

    explicit BarChart(QWidget *parent = nullptr);

    void setData(Data data);
    const Data &data() const { return m_data; }
    // How an axis value is written; plain whole numbers unless set.
    void setTickText(std::function<QString(double)> text);

    // About `wanted` steps of 1, 2 or 5 × 10^n (never below `minStep`) from 0 to at least
    // `highest`; 0 and 1 when there is nothing above 0.
    static QList<double> ticks(double highest, int wanted = 4, double minStep = 0);
    static Geometry geometry(const Data &data, const QSizeF &size, const QFont &font,
        const std::function<QString(double)> &tickText);
    // The default axis text: whole numbers without a fraction, others with up to two decimals.
    static QString plainTick(double value);
    // The width of each of `count` bars set `gap` apart in `width` points: never under 2, and a
    // lone bar keeps one gap of room.
    static double barWidth(qsizetype count, double width, double gap);

    QSize sizeHint() const override { return {320, 140}; }
    QSize minimumSizeHint() const override { return {80, 60}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Data m_data;
    std::function<QString(double)> m_tickText;
};
