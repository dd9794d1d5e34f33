#include "knowledge/skills/skill_charts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/tint.h"

namespace {

constexpr qreal ringArea = 78;
constexpr qreal stroke = 9;
// A widget cannot paint outside itself, so the half of the stroke that reaches beyond the
// circle gets room above the ring area (below it the gap to the caption holds it).
constexpr int reach = 5;
constexpr int gap = 6;
constexpr int ringBox = int(ringArea + stroke);
// Beyond this a long caption wraps rather than widening the row it sits in.
constexpr int captionPreferred = 2 * ringBox;
constexpr qreal minimalFill = 2;
constexpr int barHeight = 6;

QFont percentFont()
{
    return TextStyle::weighted(TextStyle::subheadline(), QFont::Bold);
}

QFont fractionFont()
{
    return TextStyle::system(9);
}

} // namespace

Donut::Donut(int part, int whole, Tone tone, QString caption, QWidget *parent)
    : QWidget(parent)
    , m_part(part)
    , m_whole(whole)
    , m_tone(std::move(tone))
    , m_caption(std::move(caption))
{
    // The ring reads clockwise in every language; a Hebrew page must not mirror it.
    setLayoutDirection(Qt::LeftToRight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    Tint::repaint(this);
}

double Donut::fraction(int part, int whole)
{
    return whole > 0 ? double(part) / double(whole) : 0.0;
}

qint64 Donut::percent(int part, int whole)
{
    if (whole < 1)
        return 0;
    // Multiplying before dividing keeps exact halves exact (1 of 8 is 12.5, never 12.4999…).
    return std::llround(double(part) * 100.0 / double(whole));
}

QString Donut::percentText(int part, int whole)
{
    return QString::number(percent(part, whole)) + u'%';
}

QString Donut::fractionText(int part, int whole)
{
    return QString::number(part) + u'/' + QString::number(whole);
}

double Donut::arcSweep(double fraction)
{
    if (!(fraction > 0))
        return 0;
    return -360.0 * std::min(fraction, 1.0);
}

void Donut::layCaption(QTextLayout &layout, qreal width) const
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The donut itself stays left to right; a Hebrew caption still reads as a Hebrew paragraph.
    option.setTextDirection(m_caption.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setText(m_caption);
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
    if (m_caption.isEmpty())
        return reach + int(ringArea) + reach;
    QTextLayout layout;
    layCaption(layout, width);
    return reach + int(ringArea) + gap + int(std::ceil(layout.boundingRect().height()));
}

QSize Donut::sizeHint() const
{
    const qreal natural = QFontMetricsF(TextStyle::caption2()).horizontalAdvance(m_caption);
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
    const QColor tone = m_tone.resolve();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();

    // Squeezed below the ring's own width, the circle shrinks so the stroke is never cut off.
    const qreal diameter = std::clamp(width - stroke, 0.0, ringArea);
    QRectF circle(0, 0, diameter, diameter);
    const QPointF centre(width / 2, reach + ringArea / 2);
    circle.moveCenter(centre);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(skin.raised.resolve(), stroke, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    const double sweep = arcSweep(fraction(m_part, m_whole));
    if (sweep != 0) {
        QPainterPath arc;
        arc.arcMoveTo(circle, 90);
        arc.arcTo(circle, 90, sweep);
        painter.setPen(QPen(tone, stroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(arc);
    }

    const QFontMetricsF big(percentFont());
    const QFontMetricsF small(fractionFont());
    const qreal top = centre.y() - (big.height() + small.height()) / 2;
    painter.setFont(percentFont());
    painter.setPen(tone);
    painter.drawText(
        QRectF(0, top, width, big.height()), Qt::AlignHCenter | Qt::AlignTop, percentText(m_part, m_whole));
    painter.setFont(fractionFont());
    painter.setPen(skin.faint.resolve());
    painter.drawText(QRectF(0, top + big.height(), width, small.height()), Qt::AlignHCenter | Qt::AlignTop,
        fractionText(m_part, m_whole));

    if (m_caption.isEmpty())
        return;
    QTextLayout caption;
    layCaption(caption, width);
    painter.setPen(skin.dim.resolve());
    caption.draw(&painter, QPointF(0, reach + ringArea + gap));
}

Bar::Bar(double ratio, Tone tone, QWidget *parent)
    : QWidget(parent)
    , m_ratio(ratio)
    , m_tone(std::move(tone))
{
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

double Bar::fillWidth(double ratio, double width)
{
    if (std::isnan(ratio))
        return minimalFill;
    return std::max(width * std::clamp(ratio, 0.0, 1.0), minimalFill);
}

QRectF Bar::fillRect(double ratio, const QRectF &track, Qt::LayoutDirection direction)
{
    QRectF fill = track;
    fill.setWidth(fillWidth(ratio, track.width()));
    if (direction == Qt::RightToLeft)
        fill.moveRight(track.right());
    return fill;
}

QSize Bar::sizeHint() const
{
    return {0, barHeight};
}

QSize Bar::minimumSizeHint() const
{
    return {0, barHeight};
}

void Bar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal round = track.height() / 2;
    painter.setBrush(Skins::current().raised.resolve());
    painter.drawRoundedRect(track, round, round);
    const QRectF fill = fillRect(m_ratio, track, layoutDirection());
    const qreal fillRound = std::min(round, fill.width() / 2);
    painter.setBrush(m_tone.resolve());
    painter.drawRoundedRect(fill, fillRound, fillRound);
}
