/*
 * Draws a ring chart from one stored Data value: geometry() turns it and a width into rectangles
 * and arcs, and paintEvent() strokes the track, then the slices, then the texts. The arithmetic is
 * static and reads no widget state, so it depends on its arguments and the fonts alone. The
 * caption goes through layCaption() both when the height is measured and when it is painted, so
 * the lines drawn fit the height that was reported.
 */
#include "kit/donut.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "kit/night_area.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

namespace {

// A widget cannot paint outside itself, so the half of the stroke that reaches beyond the
// circle gets room above the ring (below it the gap to the caption holds it).
constexpr int strokeReach = 5;
constexpr int captionGap = 6;
// The ring's outer width, 78 + 9 = 87, which puts captionPreferred at 174.
constexpr int ringBox = int(Donut::ringSize + Donut::thickness);
// Beyond this a long caption wraps rather than widening the row it sits in.
constexpr int captionPreferred = 2 * ringBox;

QFont figureFont()
{
    return TextStyle::weighted(TextStyle::subheadline(), QFont::Bold);
}

QFont detailFont()
{
    return TextStyle::system(9);
}

// Applied before summing, since a single NaN would otherwise spread through the total into every
// span.
double counted(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

Donut::Donut(QWidget *parent)
    : QWidget(parent)
{
    setLayoutDirection(Qt::LeftToRight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Tint::repaint(this);
}

void Donut::setData(Data data)
{
    m_data = std::move(data);
    updateGeometry();
    update();
}

QList<Donut::Arc> Donut::arcs(const QList<double> &values, double whole, double gap)
{
    double sum = 0;
    for (const double value : values)
        sum += counted(value);
    // Values 1 and 3 with no whole total 4 and span 90 and 270 degrees; against a whole of 8 they
    // span 45 and 135.
    const double total = std::isfinite(whole) && whole > 0 ? whole : sum;
    QList<Arc> out;
    out.reserve(values.size());
    double at = 0;
    qsizetype drawn = 0;
    for (const double value : values) {
        // Cut to what is left of the circle: 3 and 2 against a whole of 4 give 270 and then 90
        // rather than 180. A value that draws nothing still appends an arc, so arcs keep the index
        // of their values.
        const double span = total > 0 ? std::clamp(counted(value) / total * 360, 0.0, 360 - at) : 0;
        out.append({at, span});
        at += span;
        drawn += span > 0 ? 1 : 0;
    }
    // A lone arc keeps its full span, since a gap would cut a notch with no neighbour on its other
    // side.
    if (drawn < 2 || !(gap > 0))
        return out;
    for (Arc &arc : out) {
        if (arc.span <= 0)
            continue;
        // With a gap of 4, an arc from 0 to 90 becomes 2 to 88. An arc of 3 gives up all 3 and
        // ends with span 0, which paintEvent() skips.
        const double clear = std::min(gap, arc.span);
        arc.start += clear / 2;
        arc.span -= clear;
    }
    return out;
}

Donut::Geometry Donut::geometry(const Data &data, double width)
{
    Geometry g;
    // Squeezed below the ring's own width, the circle shrinks so the stroke is never cut off.
    const double diameter = std::clamp(width - thickness, 0.0, ringSize);
    // The centre stays at height 5 + 39 = 44 even when the circle shrinks, so the caption's place
    // does not depend on the width.
    const QPointF centre(width / 2, strokeReach + ringSize / 2);
    g.ring = QRectF(0, 0, diameter, diameter);
    g.ring.moveCenter(centre);
    const double inner = std::max(0.0, diameter - thickness);
    g.hole = QRectF(0, 0, inner, inner);
    g.hole.moveCenter(centre);

    QList<double> values;
    for (const Slice &slice : data.slices)
        values.append(slice.value);
    g.arcs = arcs(values, data.whole, data.gap);

    const double figureHeight = data.figure.isEmpty() ? 0 : QFontMetricsF(figureFont()).height();
    const double detailHeight = data.detail.isEmpty() ? 0 : QFontMetricsF(detailFont()).height();
    // The two lines are centred as one block, and an empty one takes no height. Heights of 18 and
    // 12 put the figure at 44 - 15 = 29 and the detail at 47.
    const double top = centre.y() - (figureHeight + detailHeight) / 2;
    g.figure = QRectF(0, top, width, figureHeight);
    g.detail = QRectF(0, top + figureHeight, width, detailHeight);
    g.caption = QPointF(0, strokeReach + ringSize + captionGap);
    return g;
}

void Donut::layCaption(QTextLayout &layout, const QString &caption, qreal width)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The ring stays left to right; a Hebrew caption still reads as a Hebrew paragraph.
    option.setTextDirection(caption.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setText(caption);
    layout.setFont(TextStyle::caption2());
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

int Donut::heightForWidth(int width) const
{
    // Without a caption, room for the stroke is kept below as well: 5 + 78 + 5 = 88.
    if (m_data.caption.isEmpty())
        return strokeReach + int(ringSize) + strokeReach;
    QTextLayout layout;
    layCaption(layout, m_data.caption, width);
    return strokeReach + int(ringSize) + captionGap + int(std::ceil(layout.boundingRect().height()));
}

QSize Donut::sizeHint() const
{
    const qreal natural = QFontMetricsF(TextStyle::caption2()).horizontalAdvance(m_data.caption);
    // A caption 300 wide hints 174 and wraps; one 40 wide hints the ring's 87.
    const int width = std::max(ringBox, std::min(int(std::ceil(natural)), captionPreferred));
    return {width, heightForWidth(width)};
}

QSize Donut::minimumSizeHint() const
{
    return {ringBox, heightForWidth(ringBox)};
}

void Donut::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    const Geometry g = geometry(m_data, width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(NightArea::resolve(skin.raised, this), thickness, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(g.ring);
    const Qt::PenCapStyle ends = m_data.roundEnds ? Qt::RoundCap : Qt::FlatCap;
    for (qsizetype i = 0; i < g.arcs.size(); ++i) {
        const Arc &arc = g.arcs.at(i);
        const Slice &slice = m_data.slices.at(i);
        if (arc.span <= 0)
            continue;
        // QPainter counts from 3 o'clock, anticlockwise.
        QPainterPath path;
        // A start of 0 becomes Qt's 90, which is 12 o'clock, and the negative sweep runs
        // clockwise; a start of 90 becomes 0.
        path.arcMoveTo(g.ring, 90 - arc.start);
        path.arcTo(g.ring, 90 - arc.start, -arc.span);
        const QColor color
            = slice.tone ? NightArea::resolve(slice.tone(), this) : NightArea::resolve(skin.accent, this);
        painter.setPen(QPen(color, thickness, Qt::SolidLine, ends));
        painter.drawPath(path);
    }

    // The first slice lends its tone even when its span is 0.
    const Tone figureTone
        = !m_data.slices.isEmpty() && m_data.slices.first().tone ? m_data.slices.first().tone() : skin.text;
    painter.setFont(figureFont());
    painter.setPen(NightArea::resolve(figureTone, this));
    painter.drawText(g.figure, Qt::AlignHCenter | Qt::AlignTop, m_data.figure);
    painter.setFont(detailFont());
    painter.setPen(NightArea::resolve(skin.faint, this));
    painter.drawText(g.detail, Qt::AlignHCenter | Qt::AlignTop, m_data.detail);

    if (m_data.caption.isEmpty())
        return;
    QTextLayout caption;
    layCaption(caption, m_data.caption, width());
    painter.setPen(NightArea::resolve(skin.dim, this));
    caption.draw(&painter, g.caption);
}
