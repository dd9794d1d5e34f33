#include "kit/night_area.h"
#include "kit/on_off_switch.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/tint.h"

namespace {
constexpr int trackWidth = 38;
constexpr int trackHeight = 22;
constexpr int ring = 3; // room around the track for the focus ring
} // namespace

OnOffSwitch::OnOffSwitch(const QString &id, QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(id);
    setAccessibleName(id);
    // Checkable so that screen readers hear on or off; nextCheckState keeps a click from
    // flipping it.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_busy)
            Q_EMIT turned(!isChecked());
    });
    Tint::repaint(this);
}

void OnOffSwitch::setOn(bool on)
{
    setChecked(on);
}

void OnOffSwitch::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Refused, not disabled: a disabled widget would hand the keyboard's focus to the next one
    // while the write runs.
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void OnOffSwitch::setTint(const Tone &tint)
{
    m_tint = tint;
    update();
}

QSize OnOffSwitch::sizeHint() const
{
    return {trackWidth + 2 * ring, trackHeight + 2 * ring};
}

void OnOffSwitch::nextCheckState()
{
    // The shown state follows the service, not the click.
}

void OnOffSwitch::focusInEvent(QFocusEvent *event)
{
    // A ring only for keyboard focus, as elsewhere in the app; a click needs no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void OnOffSwitch::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void OnOffSwitch::paintEvent(QPaintEvent *)
{
    const Skin &skin = Skins::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_busy)
        painter.setOpacity(0.45);
    const bool on = isChecked();
    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    painter.fillPath(capsule, NightArea::resolve(on ? m_tint.value_or(skin.accent) : skin.line, this));
    if (hasFocus() && m_keyboardFocus) {
        QPainterPath outline;
        const QRectF around = track.adjusted(-2, -2, 2, 2);
        outline.addRoundedRect(around, around.height() / 2.0, around.height() / 2.0);
        painter.strokePath(outline, QPen(NightArea::resolve(skin.accent.opacity(0.6), this), 1.5));
    }
    const qreal knob = trackHeight - 4;
    const bool knobAtRight = on != isRightToLeft();
    const QRectF dot(knobAtRight ? track.right() - knob - 2 : track.left() + 2, track.top() + 2, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NightArea::resolve(Ink::onAccent(), this));
    painter.drawEllipse(dot);
}
