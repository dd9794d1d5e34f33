#include "app/files/image_preview.h"

#include <QAbstractButton>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QScreen>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/files/stored_files.h"
#include "core/lang.h"
#include "kit/image_fit.h"
#include "kit/symbol_button.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double doubleTapZoom = 2.5;
constexpr double zoomedPast = 1.05; // a double tap above this zooms out, at or below it zooms in
constexpr int zoomMilliseconds = 250;
constexpr int decodeLimit = 4096; // pixels per side, whatever the screen
constexpr int buttonSide = 48;
constexpr int buttonPadding = 18;
constexpr double wheelNotch = 120.0; // angle delta of one notch of a wheel

// The preview is white on black in every skin and tone: a photo is judged on black.
Tone glyphTone()
{
    return Tone(Qt::white, Qt::white);
}

QColor circleColor()
{
    return QColor(40, 40, 44, 170);
}

// A symbol on a translucent dark circle, readable over any picture.
class RoundButton : public SymbolButton
{
public:
    RoundButton(const QString &symbol, int size, QWidget *parent)
        : SymbolButton(symbol, size, glyphTone, parent)
    {
        setFrame({buttonSide, buttonSide});
        resize(buttonSide, buttonSide);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(circleColor());
            painter.drawEllipse(QRectF(rect()));
        }
        SymbolButton::paintEvent(event);
    }
};

// The largest picture worth decoding for `window`: its screen's usable area in device pixels,
// at most decodeLimit on a side.
QSize decodeBound(const QWidget *window)
{
    QSize bound(decodeLimit, decodeLimit);
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QSize available = (QSizeF(screen->availableSize()) * screen->devicePixelRatio()).toSize();
        if (!available.isEmpty())
            bound = bound.boundedTo(available);
    }
    return bound;
}

} // namespace

ZoomCanvas::ZoomCanvas(QImage image, QWidget *parent)
    : QWidget(parent)
    , m_pixmap(QPixmap::fromImage(std::move(image)))
    , m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    grabGesture(Qt::PinchGesture);
    m_animation->setDuration(zoomMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
}

QRectF ZoomCanvas::fitted() const
{
    if (m_pixmap.isNull() || width() <= 0 || height() <= 0)
        return QRectF(QPointF(width(), height()) / 2.0, QSizeF());
    const QSizeF size = QSizeF(m_pixmap.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
}

QRectF ZoomCanvas::pictureRect() const
{
    const QRectF fit = fitted();
    if (m_measured != size())
        return fit;
    return QRectF(m_origin, fit.size() * m_scale);
}

// Along each side the picture is centred while it is smaller than the view and covers the view
// while it is larger, so a drag or a zoom never opens a gap beside a picture that could fill it.
QPointF ZoomCanvas::clamped(QPointF origin, double scale) const
{
    const QSizeF size = fitted().size() * scale;
    const auto along = [](double at, double extent, double view) {
        if (extent <= view)
            return (view - extent) / 2.0;
        return std::clamp(at, view - extent, 0.0);
    };
    return {along(origin.x(), size.width(), width()), along(origin.y(), size.height(), height())};
}

void ZoomCanvas::settle()
{
    if (m_measured == size())
        return;
    stopAnimation();
    m_measured = size();
    m_scale = minimumScale;
    m_origin = fitted().topLeft();
    m_drag.reset();
    unsetCursor();
    update();
}

void ZoomCanvas::place(double scale, QPointF origin)
{
    m_scale = scale;
    m_origin = origin;
    if (m_scale > minimumScale)
        setCursor(m_drag ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else
        unsetCursor();
    update();
}

void ZoomCanvas::stopAnimation()
{
    m_animation->stop();
    m_animation->disconnect(this);
}

void ZoomCanvas::animateTo(double scale, QPointF origin)
{
    stopAnimation();
    const double fromScale = m_scale;
    const QPointF fromOrigin = m_origin;
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this, fromScale, fromOrigin, scale, origin](const QVariant &value) {
            const double t = value.toDouble();
            place(fromScale + (scale - fromScale) * t, fromOrigin + (origin - fromOrigin) * t);
        });
    // The last frame lands exactly, whatever the easing's rounding left.
    connect(m_animation, &QVariantAnimation::finished, this, [this, scale, origin] { place(scale, origin); });
    m_animation->start();
}

void ZoomCanvas::zoomAt(double scale, QPointF anchor)
{
    settle();
    stopAnimation();
    const double target = std::clamp(scale, minimumScale, maximumScale);
    const QRectF now = pictureRect();
    if (now.isEmpty()) {
        place(target, m_origin);
        return;
    }
    // Where the anchor falls on the picture, as a fraction of its size, stays under the anchor.
    const QPointF on((anchor.x() - now.x()) / now.width(), (anchor.y() - now.y()) / now.height());
    const QSizeF size = fitted().size() * target;
    const QPointF origin = anchor - QPointF(on.x() * size.width(), on.y() * size.height());
    place(target, clamped(origin, target));
}

void ZoomCanvas::doubleTap(QPointF point)
{
    settle();
    stopAnimation();
    if (m_scale > zoomedPast) {
        animateTo(minimumScale, fitted().topLeft());
        return;
    }
    const QRectF now = pictureRect();
    if (now.isEmpty())
        return;
    // A rectangle of a 2.5th of the view, centred on the tapped point, is zoomed to fill the view:
    // the point comes to the middle, as far as the picture's edges allow.
    const double target = std::clamp(doubleTapZoom, minimumScale, maximumScale);
    const QPointF on((point.x() - now.x()) / now.width(), (point.y() - now.y()) / now.height());
    const QSizeF size = fitted().size() * target;
    const QPointF middle(width() / 2.0, height() / 2.0);
    const QPointF origin = middle - QPointF(on.x() * size.width(), on.y() * size.height());
    animateTo(target, clamped(origin, target));
}

void ZoomCanvas::paintEvent(QPaintEvent *)
{
    settle();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_pixmap.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(pictureRect(), m_pixmap, QRectF(m_pixmap.rect()));
}

void ZoomCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    settle();
}

bool ZoomCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomAt(m_scale * (1.0 + gesture->value()), gesture->position());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            doubleTap(gesture->position());
            return true;
        }
    } else if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAt(m_scale * pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void ZoomCanvas::wheelEvent(QWheelEvent *event)
{
    settle();
    event->accept();
    if (event->modifiers() & Qt::ControlModifier) {
        const QPoint angle = event->angleDelta();
        const double notches = (angle.y() != 0 ? angle.y() : angle.x()) / wheelNotch;
        zoomAt(m_scale * std::pow(1.25, notches), event->position());
        return;
    }
    if (m_scale <= minimumScale)
        return;
    // A zoomed picture scrolls as any long page would.
    stopAnimation();
    const QPointF step
        = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 2.0 : QPointF(event->pixelDelta());
    place(m_scale, clamped(m_origin + step, m_scale));
}

void ZoomCanvas::mousePressEvent(QMouseEvent *event)
{
    settle();
    // Taken even when it starts no drag: nothing beneath the preview may see it.
    event->accept();
    if (event->button() != Qt::LeftButton || m_scale <= minimumScale)
        return;
    stopAnimation();
    m_drag = event->position();
    place(m_scale, m_origin);
}

void ZoomCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    settle();
    if (!m_drag)
        return; // a resize in between ended the drag
    const QPointF moved = event->position() - *m_drag;
    m_drag = event->position();
    place(m_scale, clamped(m_origin + moved, m_scale));
}

void ZoomCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_drag) {
        m_drag.reset();
        place(m_scale, m_origin);
    }
}

void ZoomCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_drag.reset();
    doubleTap(event->position());
}

ChatImagePreview::ChatImagePreview(QImage image, QString file, QWidget *window)
    : WindowOverlay(window)
    , m_canvas(new ZoomCanvas(std::move(image), this))
    , m_file(std::move(file))
    , m_close(new RoundButton(u"xmark"_s, 26, this))
    , m_share(new RoundButton(u"square.and.arrow.up"_s, 20, this))
{
    setObjectName(u"chat.image.preview"_s);
    setAccessibleName(u"chat.image.preview"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_canvas->setObjectName(u"chat.image.canvas"_s);

    m_close->setObjectName(u"chat.image.close"_s);
    m_close->setAccessibleName(WindowOverlay::closeText());
    connect(m_close, &QAbstractButton::clicked, this, &ChatImagePreview::dismiss);

    m_share->setObjectName(u"chat.image.share"_s);
    m_share->setAccessibleName(StoredFiles::saveCopyText());
    m_share->setToolTip(StoredFiles::saveCopyText());
    // Queued, so that the save dialog's own event loop does not run under the button's click.
    connect(
        m_share, &QAbstractButton::clicked, this, [this] { StoredFiles::saveCopy(this, m_file); },
        Qt::QueuedConnection);
}

ChatImagePreview *ChatImagePreview::present(QWidget *window, const QString &file)
{
    if (!window)
        return nullptr;
    QImage image = ImageFit::read(file, decodeBound(window));
    if (image.isNull())
        return nullptr;
    auto *preview = new ChatImagePreview(std::move(image), file, window);
    preview->show();
    return preview;
}

void ChatImagePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
    const bool rightToLeft = isRightToLeft();
    const int trailing = rightToLeft ? buttonPadding : width() - buttonPadding - buttonSide;
    m_close->setGeometry(trailing, buttonPadding, buttonSide, buttonSide);
    m_share->setGeometry(trailing, height() - buttonPadding - buttonSide, buttonSide, buttonSide);
}
