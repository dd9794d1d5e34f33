/*
 * Shows one gallery picture, with a faint panel and a turning ring until it is there. The image
 * comes from the memory of GalleryImages or from a load begun when the widget is shown or its path
 * changes while visible. Each load holds a ticket from m_loads, so a late answer for an earlier
 * path or showing is dropped. settle() runs the spinner timer only while a visible widget has no
 * image.
 */
#include "work/gallery/gallery_picture.h"

#include <QCoroTask>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include "core/bidi.h"
#include "kit/skins.h"
#include "net/gallery_images.h"

GalleryPicture::GalleryPicture(const QString &path, bool fit, QWidget *parent)
    : GalleryPicture(path, fit, GalleryImages::shared(), parent)
{ }

GalleryPicture::GalleryPicture(const QString &path, bool fit, GalleryImages &images, QWidget *parent)
    : QWidget(parent)
    , m_images(images)
    , m_path(path)
    , m_fit(fit)
    , m_spin(new QTimer(this))
{
    setObjectName(QStringLiteral("gallery.picture"));
    // A picture already in memory is drawn on the first frame, with no panel and no fetch.
    m_image = m_images.cached(m_path).value_or(QImage());
    // Twelve steps of 30 degrees make a full turn, which takes 480 ms.
    m_spin->setInterval(40);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void GalleryPicture::setPath(const QString &path)
{
    if (path == m_path)
        return;
    // The new path's picture, never the old one left on show.
    m_path = path;
    // Gives up the old path's load first; otherwise its answer could still put the old picture
    // under the new path.
    m_loads.drop();
    m_image = m_images.cached(m_path).value_or(QImage());
    settle();
    update();
    // A hidden widget loads nothing yet; showEvent() starts the load later.
    if (isVisible())
        start();
}

void GalleryPicture::setCornerRadius(qreal radius)
{
    m_radius = std::max<qreal>(0, radius);
    update();
}

void GalleryPicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    start();
}

void GalleryPicture::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The load goes on and fills the memory; this view no longer waits for it.
    m_loads.drop();
    // Stopped directly, so a hidden widget is not woken 25 times a second.
    m_spin->stop();
}

void GalleryPicture::start()
{
    if (!m_image.isNull())
        return;
    settle();
    const NewestStamp::Ticket ticket = m_loads.next();
    // The size in device pixels: a 100 by 50 widget on a screen of ratio 2 asks for 200 by 100.
    const QSize shown = (QSizeF(size()) * devicePixelRatioF()).toSize();
    QCoro::connect(m_images.load(m_path, shown), this, [this, ticket](std::optional<QImage> image) {
        if (!m_loads.isNewest(ticket))
            return;
        if (image) {
            m_image = std::move(*image);
            settle();
            update();
            Q_EMIT loaded();
        } else {
            Q_EMIT failed();
        }
    });
}

void GalleryPicture::settle()
{
    if (m_image.isNull() && isVisible())
        m_spin->start();
    else
        m_spin->stop();
}

QRectF GalleryPicture::placement(QSizeF picture, const QRectF &frame, bool fit)
{
    // An empty size has no aspect ratio to scale by.
    if (picture.isEmpty() || frame.isEmpty())
        return frame;
    // A 400 by 200 picture in a 100 by 100 frame becomes 100 by 50 with bands above and below when
    // fitted, or 200 by 100 running 50 past each side when filling.
    const QSizeF size
        = picture.scaled(frame.size(), fit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    QRectF placed(QPointF(), size);
    placed.moveCenter(frame.center());
    return placed;
}

// The image must not be null, as its width and height are divisors below; paintEvent() checks this
// first.
void GalleryPicture::draw(QPainter &painter, const QImage &image, const QRectF &frame, bool fit, qreal radius)
{
    const QRectF placed = placement(image.size(), frame, fit);
    if (radius <= 0) {
        // A filling picture reaches past the frame and is not clipped here. In paintEvent() the
        // widget's own edge cuts it.
        painter.drawImage(placed, image);
        return;
    }
    // Through a brush, so that the rounded edge is smooth.
    QBrush brush(image);
    QTransform transform;
    transform.translate(placed.x(), placed.y());
    // Maps image pixels onto the placed rectangle: 400 pixels shown 200 wide give a scale of 0.5.
    transform.scale(placed.width() / image.width(), placed.height() / image.height());
    brush.setTransform(transform);
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    // An image brush repeats beyond its image, so without this cut the bands beside a fitted
    // picture would fill with copies of it.
    if (fit) {
        QPainterPath inside;
        inside.addRect(placed);
        shape = shape.intersected(inside);
    }
    painter.fillPath(shape, brush);
}

void GalleryPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const Skin &skin = Skins::current();
    if (!m_image.isNull()) {
        draw(painter, m_image, frame, m_fit, m_radius);
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(frame, m_radius, m_radius);
    painter.fillPath(shape, skin.frost.opacity(0.04).resolve());
    // The spinner: a three-quarter ring turning in the skin's faint colour.
    const qreal side = std::min<qreal>(20, std::min(frame.width(), frame.height()) - 4);
    if (side <= 4)
        return;
    QRectF ring(QPointF(), QSizeF(side, side));
    ring.moveCenter(frame.center());
    QPen pen(skin.faint.resolve(), 2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the negated angle turns the ring
    // clockwise.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}

// Takes the direction from the text itself, whatever the view had before; a null view is ignored.
void contentDirection(QWidget *view, const QString &text)
{
    if (view)
        view->setLayoutDirection(Bidi::direction(text));
}
