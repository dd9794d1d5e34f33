/*
 * Draws a busy indicator as stepping spokes or a gliding arc. follow() starts the timer when the
 * widget is visible and motion is not reduced, and otherwise halts it. Timer ticks advance the
 * spokes by a step, while the arc takes its angle from a clock, so late ticks do not slow it.
 */
#include "kit/night_area.h"
#include "kit/spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <algorithm>

#include "core/lang.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/tint.h"

using namespace Qt::StringLiterals;

// The tone is a function called at each paint, so the colour follows the current skin.
Spinner::Spinner(int size, QWidget *parent)
    : Spinner(
        size, [] { return Skins::current().accent; }, parent)
{ }

Spinner::Spinner(int size, std::function<Tone()> tone, QWidget *parent)
    : Spinner(size, std::move(tone), Look::Spokes, parent)
{ }

Spinner::Spinner(int size, std::function<Tone()> tone, Look look, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_tone(std::move(tone))
    , m_look(look)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(L::t(u"טוען…"_s, u"Loading…"_s, u"Загрузка…"_s));
    // Starts or stops a spinner already on screen when the motion setting changes.
    connect(&Motion::changes(), &Motion::Changes::changed, this, [this] { follow(); });
    Tint::repaint(this);
}

void Spinner::follow()
{
    if (isVisible() && !Motion::reduced()) {
        if (!m_turn.isActive()) {
            // The arc glides, a frame at a time; the spokes step.
            m_turn.start(m_look == Look::Arc ? 16 : turnEveryMs, this);
            m_arcClock.start();
        }
    } else {
        halt();
        // Still repaints once, since with motion reduced the spinner stays visible but at rest.
        update();
    }
}

void Spinner::halt()
{
    // The clock runs only while the timer does, so elapsed() must not be read past this point
    // without it.
    if (!m_turn.isActive())
        return;
    // Banks the time turned so far, so the arc resumes where it stopped instead of jumping back.
    m_arcStoppedAt = (m_arcStoppedAt + m_arcClock.elapsed()) % arcTurnMs;
    m_arcClock.invalidate();
    m_turn.stop();
}

double Spinner::angle() const
{
    const qint64 at = m_arcStoppedAt + (m_arcClock.isValid() ? m_arcClock.elapsed() : 0);
    return double(at % arcTurnMs) / arcTurnMs * 360.0;
}

void Spinner::showEvent(QShowEvent *event)
{
    follow();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent *event)
{
    halt();
    QWidget::hideEvent(event);
}

void Spinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_turn.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (m_look == Look::Spokes)
        m_step = (m_step + 1) % spokes;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = NightArea::resolve(m_tone(), this);
    if (m_look == Look::Spokes) {
        paint(painter, QRectF(rect()), color, m_step);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double line = 2.5;
    // Leaves half a line width free on each side, so the stroke is not clipped.
    const double side = std::min(width(), height()) - line;
    if (side <= 0)
        return;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    // Moves the origin to the centre and back, so the arc turns about its own middle.
    painter.translate(circle.center());
    painter.rotate(angle());
    painter.translate(-circle.center());
    painter.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise from three o'clock: the arc starts there and runs
    // clockwise over 28 % of the circle.
    painter.drawArc(circle, 0, -int(0.28 * 360 * 16));
}

void Spinner::paint(QPainter &painter, const QRectF &box, QColor color, int step)
{
    // Restored at the end, so the caller's painter keeps its transform, pen and hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    const double radius = std::min(box.width(), box.height()) / 2.0;
    const double alpha = color.alphaF();
    // Wraps negative steps too: -1 becomes the last spoke.
    const int newest = ((step % spokes) + spokes) % spokes;
    QPen pen(color, std::max(1.5, radius / 5.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokes; ++i) {
        // The newest spoke is the darkest; the others fade behind it.
        const int age = (newest - i + spokes) % spokes;
        // The newest spoke keeps the colour's full alpha, the oldest a quarter of it, with even
        // steps between.
        color.setAlphaF(float(alpha * (1.0 - 0.75 * age / double(spokes - 1))));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokes);
        // Drawn upwards from the centre, so spoke 0 stands at twelve o'clock and higher ones
        // follow clockwise.
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
    painter.restore();
}
