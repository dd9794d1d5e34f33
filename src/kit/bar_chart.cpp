#include "bar_chart.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

namespace {

constexpr int mostTicks = 12;
constexpr double axisGap = 6;
constexpr double labelGap = 4;
// Of a category's slot, the part its bar takes.
constexpr double barShare = 0.6;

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

void BarChart::setData(Data data)
{
    m_data = std::move(data);
    update();
}

void BarChart::setTickText(std::function<QString(double)> text)
{
    m_tickText = text ? std::move(text) : &BarChart::plainTick;
    update();
}

QString BarChart::plainTick(double value)
{
    if (std::trunc(value) == value && std::fabs(value) < 9.0e18)
        return QString::number(qint64(value));
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QList<double> BarChart::ticks(double highest, int wanted, double minStep)
{
    if (!std::isfinite(highest) || highest <= 0)
        highest = std::max(1.0, std::isfinite(minStep) ? minStep : 1.0);
    wanted = std::clamp(wanted, 1, mostTicks);
    const double raw = highest / wanted;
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
    for (int i = 0; i <= int(steps); ++i)
        out.append(i * step);
    if (out.size() < 2)
        out.append(step);
    return out;
}

BarChart::Geometry BarChart::geometry(
    const Data &data, const QSizeF &size, const QFont &font, const std::function<QString(double)> &tickText)
{
    Geometry g;
    const QFontMetricsF metrics(font);
    const qsizetype count = data.count();

    double highest = 0;
    for (qsizetype i = 0; i < count; ++i) {
        double stacked = 0;
        for (const Series &series : data.stacks)
            stacked += valueAt(series.values, i);
        highest = std::max(highest, stacked);
        if (data.line)
            highest = std::max(highest, valueAt(data.line->values, i));
    }
    g.ticks = ticks(highest, 4, data.minStep);
    const double top = g.ticks.last();

    double axisWidth = 0;
    for (const double tick : std::as_const(g.ticks))
        axisWidth = std::max(axisWidth, metrics.horizontalAdvance(tickText(tick)));
    axisWidth = std::min(axisWidth + axisGap, size.width() / 2);
    const bool labelled = std::any_of(
        data.labels.cbegin(), data.labels.cend(), [](const QString &label) { return !label.isEmpty(); });
    // Room for half a tick label above the top line and below the zero line.
    const double halfLine = metrics.height() / 2;
    const double below = labelled ? metrics.height() + labelGap : halfLine;
    g.plot = QRectF(axisWidth, halfLine, std::max(0.0, size.width() - axisWidth),
        std::max(0.0, size.height() - halfLine - below));

    const auto yOf = [&](double value) { return g.plot.bottom() - value / top * g.plot.height(); };
    for (const double tick : std::as_const(g.ticks))
        g.tickY.append(yOf(tick));

    const double slot = count > 0 ? g.plot.width() / double(count) : 0;
    const double barWidth = slot >= 3 ? slot * barShare : slot;
    QList<double> base(count, 0.0);
    for (const Series &series : data.stacks) {
        QList<QRectF> rects;
        rects.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const double value = valueAt(series.values, i);
            const double left = g.plot.left() + slot * double(i) + (slot - barWidth) / 2;
            if (value <= 0) {
                rects.append(QRectF());
                continue;
            }
            const double y0 = yOf(base[i]);
            const double y1 = yOf(base[i] + value);
            rects.append(QRectF(QPointF(left, y1), QPointF(left + barWidth, y0)));
            base[i] += value;
        }
        g.bars.append(rects);
    }
    if (data.line) {
        for (qsizetype i = 0; i < count; ++i)
            g.line.append(
                QPointF(g.plot.left() + slot * (double(i) + 0.5), yOf(valueAt(data.line->values, i))));
    }

    double lastRight = -1e300;
    for (qsizetype i = 0; i < count; ++i) {
        const QString &label = data.labels.at(i);
        if (label.isEmpty()) {
            g.labels.append(QRectF());
            continue;
        }
        const double width = metrics.horizontalAdvance(label);
        const double middle = g.plot.left() + slot * (double(i) + 0.5);
        const QRectF rect(middle - width / 2, g.plot.bottom() + labelGap, width, metrics.height());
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
    const QColor dim = skin.dim.resolve();

    painter.setPen(QPen(skin.line.resolve(), 1));
    for (const double y : std::as_const(g.tickY))
        painter.drawLine(QPointF(g.plot.left(), y), QPointF(g.plot.right(), y));
    painter.setPen(dim);
    const QFontMetricsF metrics(font());
    for (qsizetype i = 0; i < g.ticks.size(); ++i) {
        const QRectF box(0, g.tickY.at(i) - metrics.height() / 2, g.plot.left() - axisGap, metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, m_tickText(g.ticks.at(i)));
    }

    for (qsizetype s = 0; s < g.bars.size(); ++s) {
        const Series &series = m_data.stacks.at(s);
        const QColor color = series.tone ? series.tone().resolve() : skin.accent.resolve();
        for (const QRectF &bar : g.bars.at(s)) {
            if (!bar.isEmpty())
                painter.fillRect(bar, color);
        }
    }

    if (g.line.size() > 1 && m_data.line) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_data.line->tone ? m_data.line->tone().resolve() : skin.accent.resolve();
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
