/*
 * Paints a rounded track and, over it, a fill as wide as the stored share of the track. setPercent
 * reduces its input to a share from 0 to 1 and asks for a repaint only when that share changes;
 * paintEvent reads it.
 */
#include "work/projects/milestone_bar.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/tint.h"

MilestoneBar::MilestoneBar(const QString &name, int height, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Tint::repaint(this);
}

void MilestoneBar::setPercent(double percent)
{
    const double share = std::clamp(percent / 100.0, 0.0, 1.0); // also turns NaN into nothing
    // std::clamp hands NaN back, as comparisons with it are false; this test is what turns it into
    // 0.
    const double shown = share > 0 ? share : 0;
    if (shown == m_share)
        return;
    m_share = shown;
    update();
}

void MilestoneBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const qreal radius = track.height() / 2;
    QPainterPath whole;
    whole.addRoundedRect(track, radius, radius);
    painter.fillPath(whole, Skins::current().line.resolve());
    if (m_share <= 0)
        return;
    QRectF fill = track;
    fill.setWidth(track.width() * m_share);
    if (layoutDirection() == Qt::RightToLeft)
        fill.moveRight(track.right());
    // A small share makes the fill narrower than the track's rounded end, where its corners would
    // stick out without the clip.
    painter.setClipPath(whole);
    QPainterPath filled;
    filled.addRoundedRect(fill, radius, radius);
    painter.fillPath(filled, Ink::green().resolve());
}
