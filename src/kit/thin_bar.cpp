/*
 * Draws a rounded track and a rounded fill over it, the fill's width coming from a stored share.
 * The setters store their value and ask for a repaint; painting then hands the stored values to
 * fill(), fillDirection() and radius(), which depend on their arguments alone. Tones are kept as
 * functions and called at each paint, so a change of look needs no more than the repaint the
 * constructor subscribes to.
 */
#include "kit/night_area.h"
#include "kit/thin_bar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "kit/tint.h"

namespace {

constexpr double trackOpacity = 0.2;

double heldShare(double fraction)
{
    // NaN is caught before the clamp, whose comparisons would let it through; since NaN never
    // equals itself, setFraction would then repaint at every call.
    return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
}

} // namespace

ThinBar::ThinBar(std::function<Tone()> tone, QWidget *parent)
    : QWidget(parent)
    , m_tone(std::move(tone))
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Tint::repaint(this);
}

void ThinBar::setFraction(double fraction)
{
    fraction = heldShare(fraction);
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    update();
}

void ThinBar::setTrack(std::function<Tone()> tone)
{
    // Functions cannot be compared, so this repaints even when given the same one. An empty
    // function brings back the faint shade of the main tone.
    m_track = std::move(tone);
    update();
}

void ThinBar::setLeast(double width)
{
    width = std::isfinite(width) ? std::max(width, 0.0) : 0.0;
    if (width == m_least)
        return;
    m_least = width;
    update();
}

void ThinBar::setInsideTrack(bool inside)
{
    if (inside == m_insideTrack)
        return;
    m_insideTrack = inside;
    update();
}

void ThinBar::setLeftToRight(bool leftToRight)
{
    if (leftToRight == m_leftToRight)
        return;
    m_leftToRight = leftToRight;
    update();
}

Qt::LayoutDirection ThinBar::fillDirection(bool leftToRight, Qt::LayoutDirection direction)
{
    return leftToRight ? Qt::LeftToRight : direction;
}

QRectF ThinBar::fill(const QRectF &track, double fraction, Qt::LayoutDirection direction, double least)
{
    // The track's width is applied last and so wins over the least: on a track 100 wide, a share
    // of 0.02 with a least of 6 gives 6, but a least of 120 gives 100.
    const double width = std::min(std::max(track.width() * heldShare(fraction), least), track.width());
    QRectF part = track;
    part.setWidth(std::max(width, 0.0));
    // Slides the part without resizing it: a width of 30 on a track from 0 to 100 ends up from 70
    // to 100.
    if (direction == Qt::RightToLeft)
        part.moveRight(track.right());
    return part;
}

double ThinBar::radius(const QRectF &part)
{
    return std::min(part.width(), part.height()) / 2;
}

void ThinBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const Tone tone = m_tone();
    const QRectF track = rect();
    const double round = radius(track);
    painter.setBrush(NightArea::resolve(m_track ? m_track() : tone.opacity(trackOpacity), this));
    painter.drawRoundedRect(track, round, round);
    const QRectF part = fill(track, m_fraction, fillDirection(m_leftToRight, layoutDirection()), m_least);
    if (part.isEmpty())
        return;
    if (m_insideTrack) {
        QPainterPath outline;
        outline.addRoundedRect(track, round, round);
        painter.setClipPath(outline);
    }
    const double partRound = radius(part);
    painter.setBrush(NightArea::resolve(tone, this));
    painter.drawRoundedRect(part, partRound, partRound);
}
