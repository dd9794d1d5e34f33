#include "welcome/operator_sphere.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

#include "core/clock.h"
#include "kit/motion.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "welcome/sphere_frame.h"

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceDate = 978307200.0;

} // namespace

OperatorSphere::OperatorSphere(Facet facet, double size, QWidget *parent)
    : QWidget(parent)
    , m_facet(facet)
    , m_size(size)
{
    setAccessibleName(Facets::nodes(facet).join(QStringLiteral(", ")));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(1, 1);
    m_frames.setInterval(16);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&Motion::changes(), &Motion::Changes::changed, this, [this] {
        follow();
        update();
    });
}

double OperatorSphere::now()
{
    return Clock::shared().now() - referenceDate;
}

QSize OperatorSphere::sizeHint() const
{
    return {int(std::ceil(1.34 * m_size)), int(std::ceil(m_size))};
}

void OperatorSphere::follow()
{
    if (isVisible() && !Motion::reduced())
        m_frames.start();
    else
        m_frames.stop();
}

void OperatorSphere::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    follow();
}

void OperatorSphere::hideEvent(QHideEvent *event)
{
    m_frames.stop();
    QWidget::hideEvent(event);
}

void OperatorSphere::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressedAt = event->position();
    m_dragging = false;
    event->accept();
}

void OperatorSphere::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt)
        return QWidget::mouseMoveEvent(event);
    const QPointF moved = event->position() - *m_pressedAt;
    if (!m_dragging && std::hypot(moved.x(), moved.y()) < 10)
        return;
    m_dragging = true;
    m_grab = moved;
    update();
}

void OperatorSphere::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressedAt)
        return QWidget::mouseReleaseEvent(event);
    m_held += m_grab;
    m_grab = {};
    m_pressedAt.reset();
    m_dragging = false;
    update();
}

void OperatorSphere::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    draw(painter, size(), now());
}

void OperatorSphere::draw(QPainter &painter, QSizeF canvas, double t) const
{
    const double W = canvas.width();
    const double H = canvas.height();
    if (!(W > 0) || !(H > 0))
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(W / 2, H / 2);
    const QColor tone = Facets::tone(m_facet).resolve();
    const QColor text = Skins::current().text.resolve();
    const QColor raised = Skins::current().raised.resolve();
    const SphereFrame::Turn turn = SphereFrame::turn(t, drag(), Motion::reduced());

    // The halo changes only with the size and the tone, and a radial fill of this size is the
    // dearest part of a frame: it is drawn once and reused.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (m_halo.isNull() || m_haloFor != std::make_tuple(canvas, tone.rgba(), ratio)) {
        m_halo = QPixmap((canvas * ratio).toSize());
        m_halo.setDevicePixelRatio(ratio);
        m_halo.fill(Qt::transparent);
        QPainter haloPainter(&m_halo);
        haloPainter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient halo(c, H / 2);
        halo.setColorAt(0, Tone::faded(tone, 0.2));
        halo.setColorAt(0.5, Tone::faded(tone, 0.05));
        halo.setColorAt(1, Qt::transparent);
        haloPainter.setPen(Qt::NoPen);
        haloPainter.setBrush(halo);
        haloPainter.drawEllipse(c, H / 2, H / 2);
        m_haloFor = std::make_tuple(canvas, tone.rgba(), ratio);
    }
    painter.drawPixmap(QPointF(0, 0), m_halo);
    painter.setPen(Qt::NoPen);

    for (const SphereFrame::Dot &dot : SphereFrame::points(canvas, turn)) {
        painter.setBrush(Tone::faded(tone, dot.opacity));
        painter.drawEllipse(dot.at, dot.radius, dot.radius);
    }

    QFont font = TextStyle::system(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const QStringList nodes = Facets::nodes(m_facet);
    for (const SphereFrame::Label &label : SphereFrame::labels(canvas, turn, int(nodes.size()))) {
        const QString &name = nodes.at(label.index);
        const double f = (label.depth + 1) / 2;
        const QSizeF box = metrics.size(Qt::TextSingleLine, name);
        const double x = SphereFrame::plateX(label.at.x(), box.width(), W);
        const QRectF plate(x - box.width() / 2 - 7, label.at.y() - box.height() / 2 - 3.5, box.width() + 14,
            box.height() + 7);
        QPainterPath capsule;
        capsule.addRoundedRect(plate, plate.height() / 2, plate.height() / 2);
        painter.fillPath(capsule, Tone::faded(raised, 0.55 + 0.35 * f));
        painter.setPen(QPen(Tone::faded(tone, 0.55 * label.opacity), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(capsule);
        painter.setPen(Tone::faded(text, label.opacity));
        painter.drawText(plate, Qt::AlignCenter, name);
        painter.setPen(Qt::NoPen);
    }
}
