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
constexpr int frameInterval = 25; // ms

} // namespace

OperatorSphere::OperatorSphere(Facet facet, double size, QWidget *parent)
    : QWidget(parent)
    , m_facet(facet)
    , m_size(size)
{
    setAccessibleName(Facets::nodes(facet).join(QStringLiteral(", ")));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(1, 1);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 40 frames a second: at the sphere's spin the fastest label moves about a pixel between
    // two of them, so more frames show nothing new and only cost the processor.
    m_frames.setInterval(frameInterval);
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
    // The frame is drawn into a picture of its own and copied in one go: placing hundreds of
    // small pictures straight onto the window's surface goes through the slow general path of
    // its pixel format. The sphere paints its own ground (the page's), so nothing beneath it is
    // painted again at every frame.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty())
        return;
    if (m_frame.size() != pixels || m_frame.devicePixelRatio() != ratio) {
        m_frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_frame.setDevicePixelRatio(ratio);
    }
    {
        QPainter framePainter(&m_frame);
        paintFrame(framePainter, size(), now(), Skins::current().shell.resolve());
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), m_frame);
}

void OperatorSphere::draw(QPainter &painter, QSizeF canvas, double t) const
{
    paintFrame(painter, canvas, t, std::nullopt);
}

void OperatorSphere::paintFrame(
    QPainter &painter, QSizeF canvas, double t, std::optional<QColor> ground) const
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

    // The halo (on its ground, when there is one) changes only with the size and the colours,
    // and a radial fill of this size is the dearest part of a frame: it is drawn once and reused.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRgb groundRgba = ground ? ground->rgba() : 0;
    const auto haloFor = std::make_tuple(canvas, tone.rgba(), ratio, groundRgba);
    if (m_halo.isNull() || m_haloFor != haloFor) {
        // On an opaque ground the picture has no alpha, so placing it is a plain copy.
        m_halo = QImage((canvas * ratio).toSize(),
            ground && ground->alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        m_halo.setDevicePixelRatio(ratio);
        m_halo.fill(ground.value_or(QColor(Qt::transparent)));
        QPainter haloPainter(&m_halo);
        haloPainter.setRenderHint(QPainter::Antialiasing);
        QRadialGradient halo(c, H / 2);
        halo.setColorAt(0, Tone::faded(tone, 0.2));
        halo.setColorAt(0.5, Tone::faded(tone, 0.05));
        halo.setColorAt(1, Qt::transparent);
        haloPainter.setPen(Qt::NoPen);
        haloPainter.setBrush(halo);
        haloPainter.drawEllipse(c, H / 2, H / 2);
        m_haloFor = haloFor;
    }
    painter.drawImage(QPointF(0, 0), m_halo);

    // A frame is 260 dots and six plates; drawn afresh each, their curves and text shaping cost
    // most of the frame, so each is drawn once into a small picture and only placed after that.
    const auto picturesFor = std::make_tuple(tone.rgba(), raised.rgba(), text.rgba(), ratio);
    if (m_picturesFor != picturesFor) {
        m_dots.clear();
        m_plates.clear();
        m_picturesFor = picturesFor;
    }
    const double savedOpacity = painter.opacity();
    // Where a picture goes: the whole device pixel and the eighth of a pixel within it.
    const auto place = [ratio](double logical) {
        const double device = logical * ratio;
        double whole = std::floor(device);
        int eighth = int(std::lround((device - whole) * 8));
        if (eighth == 8) {
            whole += 1;
            eighth = 0;
        }
        return std::pair {whole, eighth};
    };

    for (const SphereFrame::Dot &dot : SphereFrame::points(canvas, turn)) {
        if (!(dot.radius > 0) || !std::isfinite(dot.at.x()) || !std::isfinite(dot.at.y()))
            continue;
        const int step = int(std::lround(dot.radius * ratio * 16));
        const auto [x, qx] = place(dot.at.x());
        const auto [y, qy] = place(dot.at.y());
        const quint32 key = (quint32(step) << 6) | (quint32(qx) << 3) | quint32(qy);
        auto found = m_dots.constFind(key);
        if (found == m_dots.constEnd()) {
            const double r = step / 16.0;
            const int margin = int(std::ceil(r)) + 1;
            QImage sprite(2 * margin + 1, 2 * margin + 1, QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            QPainter spritePainter(&sprite);
            spritePainter.setRenderHint(QPainter::Antialiasing);
            spritePainter.setPen(Qt::NoPen);
            spritePainter.setBrush(tone);
            spritePainter.drawEllipse(QPointF(margin + qx / 8.0, margin + qy / 8.0), r, r);
            spritePainter.end();
            found = m_dots.insert(key, sprite);
        }
        const int margin = (found->width() - 1) / 2;
        painter.setOpacity(savedOpacity * dot.opacity);
        painter.drawImage(QRectF((x - margin) / ratio, (y - margin) / ratio, found->width() / ratio,
                              found->height() / ratio),
            *found);
    }

    QFont font = TextStyle::system(11, QFont::DemiBold);
    const QStringList nodes = Facets::nodes(m_facet);
    for (const SphereFrame::Label &label : SphereFrame::labels(canvas, turn, int(nodes.size()))) {
        const QString &name = nodes.at(label.index);
        const double f = (label.depth + 1) / 2;
        auto measured = m_textSizes.constFind(name);
        if (measured == m_textSizes.constEnd())
            measured = m_textSizes.insert(name, QFontMetricsF(font).size(Qt::TextSingleLine, name));
        const QSizeF box = *measured;
        const double x = SphereFrame::plateX(label.at.x(), box.width(), W);
        const QRectF plate(x - box.width() / 2 - 7, label.at.y() - box.height() / 2 - 3.5, box.width() + 14,
            box.height() + 7);
        if (!std::isfinite(plate.x()) || !std::isfinite(plate.y()))
            continue;
        const auto [px, qx] = place(plate.x());
        const auto [py, qy] = place(plate.y());
        for (const bool border : {false, true}) {
            const QString key = name + u'|' + QChar(u'0' + qx) + QChar(u'0' + qy) + (border ? u'b' : u'f');
            auto found = m_plates.constFind(key);
            if (found == m_plates.constEnd()) {
                const QSize pixels(
                    int(std::ceil(plate.width() * ratio)) + 3, int(std::ceil(plate.height() * ratio)) + 3);
                QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
                layer.fill(Qt::transparent);
                layer.setDevicePixelRatio(ratio);
                QPainter layerPainter(&layer);
                layerPainter.setRenderHint(QPainter::Antialiasing);
                const QRectF at(QPointF(qx / 8.0 / ratio, qy / 8.0 / ratio), plate.size());
                QPainterPath capsule;
                capsule.addRoundedRect(at, at.height() / 2, at.height() / 2);
                if (border) {
                    layerPainter.setPen(QPen(Tone::faded(tone, 0.55), 1));
                    layerPainter.setBrush(Qt::NoBrush);
                    layerPainter.drawPath(capsule);
                } else {
                    layerPainter.fillPath(capsule, raised);
                }
                layerPainter.end();
                found = m_plates.insert(key, layer);
            }
            painter.setOpacity(savedOpacity * (border ? label.opacity : 0.55 + 0.35 * f));
            painter.drawImage(QPointF(px / ratio, py / ratio), *found);
        }
        // The text is drawn afresh: a picture of it would land a pixel off now and then.
        painter.setOpacity(savedOpacity);
        painter.setFont(font);
        painter.setPen(Tone::faded(text, label.opacity));
        painter.drawText(plate, Qt::AlignCenter, name);
    }
    painter.setOpacity(savedOpacity);
}
