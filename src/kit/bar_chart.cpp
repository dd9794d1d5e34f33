/*
 * Lays out and paints a chart of stacked bars with an optional line across them. setData and
 * setTickText store their input and ask for a repaint; paintEvent then runs geometry on the stored
 * data with the widget's current size and font, and draws what it returns. geometry settles things
 * in a fixed order: the top value, then the plot left over beside the tick texts, then bars, line
 * and labels, each step resting on the one before. Its lists keep the order of the series and
 * categories, so the painter pairs rectangles with colours and texts by index.
 */
#include "bar_chart.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

namespace {

constexpr int mostTicks = 12;
constexpr double axisGap = 6;
constexpr double labelGap = 4;
// Of a category's slot, the part its bar takes.
constexpr double barShare = 0.6;
// Bars set a gap apart never get narrower than this; a long row runs off the edge instead.
constexpr double narrowestBar = 2;

// The value a series draws in a category; none where it draws nothing.
std::optional<double> drawnValue(const BarChart::Series &series, qsizetype index)
{
    // A series may hold fewer values than there are labels; the categories past its end draw
    // nothing.
    if (index >= series.values.size())
        return std::nullopt;
    const double value = series.values.at(index);
    if (!std::isfinite(value) || value < 0)
        return std::nullopt;
    // With stub set and least at 2, a 0 passes as a value, and geometry gives it a segment 2 tall.
    if (value == 0 && !(series.stub && series.least > 0))
        return std::nullopt;
    return value;
}

// Unlike drawnValue this gives a number in every case, for sums and for the line: a missing,
// negative or non-finite value counts as 0, so the line drops to the zero line there instead of
// breaking.
double valueAt(const QList<double> &values, qsizetype index)
{
    if (index >= values.size())
        return 0;
    const double value = values.at(index);
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

BarChart::BarChart(QWidget *parent)
    : QWidget(parent)
    , m_tickText(&BarChart::plainTick)
{
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(TextStyle::caption2());
    Tint::repaint(this);
}

// An absent height or an empty spoken text leaves what an earlier call set: a chart fixed at 140
// stays at 140.
void BarChart::setData(Data data)
{
    m_data = std::move(data);
    if (m_data.height)
        setFixedHeight(std::max(0, *m_data.height));
    if (!m_data.spoken.isEmpty())
        setAccessibleName(m_data.spoken);
    update();
}

void BarChart::setTickText(std::function<QString(double)> text)
{
    // An empty function falls back to plainTick, so m_tickText can be called without a check;
    // calling an empty std::function throws.
    m_tickText = text ? std::move(text) : &BarChart::plainTick;
    update();
}

QString BarChart::plainTick(double value)
{
    // The bound keeps the cast inside the range of qint64, which ends near 9.22e18.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e18)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 2);
    // 2.50 becomes 2.5. For 10.001 the text is 10.00, then 10. and then 10: the point stops the
    // loop before it can eat the zeros of the whole part.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QList<double> BarChart::ticks(double highest, int wanted, double minStep)
{
    // Keeps the logarithm below away from 0. With a minStep of 1 an empty chart gets the ticks 0
    // and 1.
    if (!std::isfinite(highest) || highest <= 0)
        highest = std::max(1.0, std::isfinite(minStep) ? minStep : 1.0);
    wanted = std::clamp(wanted, 1, mostTicks);
    const double raw = highest / wanted;
    // For a highest of 130 and 4 wanted, raw is 32.5 and magnitude 10; 10 and 20 are too small, so
    // the step is 50 and the ticks are 0, 50, 100, 150. For 37, raw is 9.25, none of the three
    // reaches it, and the step stays at 10.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (const double nice : {1.0, 2.0, 5.0}) {
        if (raw <= nice * magnitude) {
            step = nice * magnitude;
            break;
        }
    }
    if (std::isfinite(minStep) && step < minStep)
        step = minStep;
    // Rounding may leave a step short of the top by a hair: never more than the cap of ticks.
    const double steps = std::min(std::ceil(highest / step - 1e-9), double(mostTicks));
    QList<double> out;
    // Each tick is multiplied out rather than added to the last, so rounding errors don't build
    // up.
    for (int i = 0; i <= int(steps); ++i)
        out.append(i * step);
    // A minStep vastly larger than highest leaves only the 0. The extra tick keeps the last one
    // above 0, which geometry needs because it divides by it.
    if (out.size() < 2)
        out.append(step);
    return out;
}

// Five bars 10 apart in 320 points share 320 - 40 and are 56 wide each. A hundred bars 4 apart in
// 200 points have less than nothing left and get the minimum of 2, so callers must expect a row
// wider than the plot.
double BarChart::barWidth(qsizetype count, double width, double gap)
{
    const double gaps = double(std::max<qsizetype>(count - 1, 1));
    return std::max(narrowestBar, (width - gap * gaps) / double(std::max<qsizetype>(count, 1)));
}

BarChart::Geometry BarChart::geometry(
    const Data &data, const QSizeF &size, const QFont &font, const std::function<QString(double)> &tickText)
{
    Geometry g;
    const QFontMetricsF metrics(font);
    const qsizetype count = data.count();

    // A fixed axis keeps only its finite marks, in order; fewer than two leave it automatic.
    QList<double> marks;
    // Marks of 0, 5, 3, 10 become 0, 5, 10: one that doesn't rise above the last kept is skipped.
    if (data.marks) {
        for (const double mark : *data.marks) {
            if (std::isfinite(mark) && (marks.isEmpty() || mark > marks.last()))
                marks.append(mark);
        }
        if (marks.size() < 2 || marks.last() <= 0)
            marks.clear();
    }
    // The first source that applies wins: fixed marks, then the caller's top, then the data. From
    // the data, stacks of 3 and 4 with a line at 9 give 9, since the line is compared with the
    // stack and not added to it.
    double highest = 0;
    if (!marks.isEmpty()) {
        highest = marks.last();
    } else if (data.top && std::isfinite(*data.top)) {
        highest = *data.top;
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            double stacked = 0;
            for (const Series &series : data.stacks)
                stacked += valueAt(series.values, i);
            highest = std::max(highest, stacked);
            if (data.line)
                highest = std::max(highest, valueAt(data.line->values, i));
        }
    }
    // Stays above 0 on every path below, because yOf divides by it.
    double top = highest > 0 ? highest : 1;
    if (data.axis) {
        g.ticks = marks.isEmpty() ? ticks(highest, 4, data.minStep) : marks;
        top = g.ticks.last();
    } else if (!marks.isEmpty()) {
        top = marks.last();
    }

    const bool labelled = std::any_of(
        data.labels.cbegin(), data.labels.cend(), [](const QString &label) { return !label.isEmpty(); });
    if (data.axis) {
        double axisWidth = 0;
        for (const double tick : std::as_const(g.ticks))
            axisWidth = std::max(axisWidth, metrics.horizontalAdvance(tickText(tick)));
        // Long tick texts may take at most half the width, so the plot keeps the other half.
        axisWidth = std::min(axisWidth + axisGap, size.width() / 2);
        // Room for half a tick label above the top line and below the zero line.
        const double halfLine = metrics.height() / 2;
        const double below = labelled ? metrics.height() + labelGap : halfLine;
        g.plot = QRectF(axisWidth, halfLine, std::max(0.0, size.width() - axisWidth),
            std::max(0.0, size.height() - halfLine - below));
    } else {
        const double below = labelled ? metrics.height() + labelGap : 0;
        g.plot = QRectF(0, 0, std::max(0.0, size.width()), std::max(0.0, size.height() - below));
    }

    // On a fixed axis a value past the top stands at the top; a caller's `top` may let a bar run
    // past it on purpose.
    const bool held = !marks.isEmpty();
    // Turns a value into a y, which grows downwards: with the bottom at 120, a height of 100 and a
    // top of 40, a value of 10 lands at 95. It reads the plot and top by reference, so both must
    // be final before it is first called.
    const auto yOf = [&](double value) {
        return g.plot.bottom() - (held ? std::min(value, top) : value) / top * g.plot.height();
    };
    for (const double tick : std::as_const(g.ticks))
        g.tickY.append(yOf(tick));

    const double slot = count > 0 ? g.plot.width() / double(count) : 0;
    const bool spaced = data.gap > 0;
    // Without a gap, a slot of 10 holds a bar of 6, while slots under 3 are filled whole, so that
    // very thin bars don't thin out further.
    const double barWidth = spaced ? BarChart::barWidth(count, g.plot.width(), data.gap)
        : slot >= 3                ? slot * barShare
                                   : slot;
    double start = 0;
    if (spaced) {
        const double row = barWidth * double(count) + data.gap * double(std::max<qsizetype>(count - 1, 0));
        // Centred when it fits; past the width the newest categories stay in sight.
        start = row <= g.plot.width() ? g.plot.left() + (g.plot.width() - row) / 2 : g.plot.right() - row;
    }
    const auto leftOf = [&](qsizetype i) {
        return spaced ? start + double(i) * (barWidth + data.gap)
                      : g.plot.left() + slot * double(i) + (slot - barWidth) / 2;
    };
    // The centre of the bar in both layouts; the line's points and the labels hang from it and
    // stay aligned with the bars.
    const auto middleOf = [&](qsizetype i) {
        return spaced ? leftOf(i) + barWidth / 2 : g.plot.left() + slot * (double(i) + 0.5);
    };

    // The sum already stacked in each category, in axis values. It is kept apart from the lift,
    // which is in points and doesn't scale with the axis.
    QList<double> base(count, 0.0);
    // What the shortest segments added below each category's next one, in points.
    QList<double> lift(count, 0.0);
    for (const Series &series : data.stacks) {
        QList<QRectF> rects;
        rects.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const std::optional<double> value = drawnValue(series, i);
            if (!value) {
                // The empty rectangle holds the place, so that an index still means the same
                // category.
                rects.append(QRectF());
                continue;
            }
            const double left = leftOf(i);
            const double y0 = yOf(base[i]);
            const double y1 = yOf(base[i] + *value);
            // With least at 4, a segment 1 point tall gets 3 extra: its top moves up by 3, and so
            // does everything stacked on it later.
            const double extra = std::max(0.0, series.least - (y0 - y1));
            rects.append(QRectF(QPointF(left, y1 - lift[i] - extra), QPointF(left + barWidth, y0 - lift[i])));
            base[i] += *value;
            lift[i] += extra;
        }
        g.bars.append(rects);
    }
    if (data.line) {
        for (qsizetype i = 0; i < count; ++i)
            g.line.append(QPointF(middleOf(i), yOf(valueAt(data.line->values, i))));
    }

    // Far enough left that the first label never counts as touching a neighbour.
    double lastRight = -1e300;
    for (qsizetype i = 0; i < count; ++i) {
        const QString &label = data.labels.at(i);
        if (label.isEmpty()) {
            g.labels.append(QRectF());
            continue;
        }
        const double width = metrics.horizontalAdvance(label);
        QRectF rect(middleOf(i) - width / 2, g.plot.bottom() + labelGap, width, metrics.height());
        if (data.chosenLabels) {
            // Kept whatever its neighbours: moved inside the chart, dropped only off its plot.
            if (middleOf(i) < g.plot.left() - 0.5 || middleOf(i) > g.plot.right() + 0.5) {
                g.labels.append(QRectF());
                continue;
            }
            // In a chart 320 wide, a label 40 wide centred on 310 moves from 290 to 280. The inner
            // maximum keeps the upper bound from falling below 0 when a label is wider than the
            // chart, as std::clamp needs ordered bounds.
            rect.moveLeft(std::clamp(rect.left(), 0.0, std::max(0.0, size.width() - width)));
            g.labels.append(rect);
            continue;
        }
        // Only a drawn label moves lastRight. With labels 30 wide centred on 20, 40 and 60, the
        // second is dropped and the third, measured against the first, stays.
        if (rect.left() < lastRight + labelGap || rect.left() < 0 || rect.right() > size.width()) {
            g.labels.append(QRectF());
            continue;
        }
        g.labels.append(rect);
        lastRight = rect.right();
    }
    return g;
}

void BarChart::paintEvent(QPaintEvent *)
{
    const Geometry g = geometry(m_data, size(), font(), m_tickText);
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setFont(font());
    const QColor dim = NightArea::resolve(skin.dim, this);

    // The grid goes down first, so the bars cover it.
    painter.setPen(QPen(NightArea::resolve(skin.line, this), 1));
    for (const double y : std::as_const(g.tickY))
        painter.drawLine(QPointF(g.plot.left(), y), QPointF(g.plot.right(), y));
    painter.setPen(dim);
    const QFontMetricsF metrics(font());
    for (qsizetype i = 0; i < g.ticks.size(); ++i) {
        // Centred on the grid line and ending axisGap short of the plot, the same gap geometry
        // reserved.
        const QRectF box(0, g.tickY.at(i) - metrics.height() / 2, g.plot.left() - axisGap, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, m_tickText(g.ticks.at(i)));
    }

    const QRectF shown = rect();
    const bool rounded = m_data.radius > 0;
    QList<QColor> colors;
    for (const Series &series : std::as_const(m_data.stacks))
        colors.append(
            series.tone ? NightArea::resolve(series.tone(), this) : NightArea::resolve(skin.accent, this));
    // A tone per series is resolved once above; toneAt is asked for each segment painted.
    const auto colorOf = [&](qsizetype s, qsizetype i) {
        const Series &series = m_data.stacks.at(s);
        return series.toneAt ? NightArea::resolve(series.toneAt(i), this) : colors.at(s);
    };
    painter.setRenderHint(QPainter::Antialiasing, rounded);
    painter.setPen(Qt::NoPen);
    // Column by column, each from its top segment down: where two rounded segments meet, the
    // lower one's edge is laid last.
    for (qsizetype i = 0; i < m_data.count(); ++i) {
        for (qsizetype s = g.bars.size() - 1; s >= 0; --s) {
            const QRectF &bar = g.bars.at(s).at(i);
            // Skips placeholders and segments of no height, and the columns of a long row that lie
            // wholly off the edge.
            if (bar.isEmpty() || !bar.intersects(shown))
                continue;
            if (!rounded) {
                painter.fillRect(bar, colorOf(s, i));
                continue;
            }
            // A segment 4 tall with a radius of 6 is rounded by 2.
            const double round = std::min({m_data.radius, bar.width() / 2, bar.height() / 2});
            painter.setBrush(colorOf(s, i));
            painter.drawRoundedRect(bar, round, round);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // A single category gives one point, which makes no line.
    if (g.line.size() > 1 && m_data.line) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_data.line->tone ? NightArea::resolve(m_data.line->tone(), this)
                                               : NightArea::resolve(skin.accent, this);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(g.line.constData(), int(g.line.size()));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    painter.setPen(dim);
    for (qsizetype i = 0; i < g.labels.size(); ++i) {
        if (!g.labels.at(i).isEmpty())
            painter.drawText(g.labels.at(i), Qt::AlignCenter, m_data.labels.at(i));
    }
}
