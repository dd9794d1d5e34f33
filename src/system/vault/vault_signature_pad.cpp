#include "system/vault/vault_signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>
#include <QTouchEvent>

using namespace Qt::StringLiterals;

namespace {

QPainterPath strokePath(const QPolygonF &points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    if (points.size() == 1)
        path.lineTo(points.first()); // a dot
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

void paintInk(QPainter &painter, const SignatureDrawing &drawing)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // Black whatever the skin or the tone: the pad's ground is always white.
    painter.setPen(QPen(Qt::black, SignaturePad::penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF &stroke : drawing.strokes)
        painter.drawPath(strokePath(stroke));
}

} // namespace

QRectF SignatureDrawing::bounds() const
{
    QRectF area;
    for (const QPolygonF &stroke : strokes)
        area = area.united(stroke.boundingRect());
    const qreal half = SignaturePad::penWidth / 2;
    return area.adjusted(-half, -half, half, half);
}

SignaturePad::SignaturePad(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"vault.signpad"_s);
    setAccessibleName(u"vault.signpad"_s);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::CrossCursor);
}

void SignaturePad::setDrawing(const SignatureDrawing &drawing)
{
    if (drawing == m_drawing)
        return; // a redraw of the form must not cut a stroke short
    m_drawing = drawing;
    m_drawingStroke = false;
    update();
}

std::optional<QString> SignaturePad::png(const SignatureDrawing &drawing)
{
    if (drawing.isEmpty())
        return std::nullopt;
    const QRectF area = drawing.bounds().adjusted(-margin, -margin, margin, margin);
    const QSize pixels(qRound(area.width() * scale), qRound(area.height() * scale));
    if (pixels.isEmpty())
        return std::nullopt;
    // The ink is black, so the picture is its coverage alone: painted into one byte a pixel and
    // written as a PNG of 256 shades of black from clear to solid, a quarter of the bytes to
    // compress for the same pixels. The points are taken to pixels here rather than by the
    // painter's transform, which strokes a scaled pen at half the speed.
    QImage coverage(pixels, QImage::Format_Alpha8);
    if (coverage.isNull())
        return std::nullopt;
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, penWidth * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        for (const QPolygonF &stroke : drawing.strokes) {
            QPolygonF at;
            at.reserve(stroke.size());
            for (const QPointF &point : stroke)
                at.append((point - area.topLeft()) * scale);
            if (at.size() > 1)
                painter.drawPolyline(at);
            else if (!at.isEmpty())
                painter.drawPath(strokePath(at)); // a dot
        }
    }
    QImage picture(coverage.constBits(), coverage.width(), coverage.height(), coverage.bytesPerLine(),
        QImage::Format_Indexed8);
    QList<QRgb> shades(256);
    for (int alpha = 0; alpha < 256; ++alpha)
        shades[alpha] = qRgba(0, 0, 0, alpha);
    picture.setColorTable(shades);
    QByteArray bytes;
    QBuffer buffer(&bytes); // in memory only: a signature never touches the disk
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture) || bytes.isEmpty())
        return std::nullopt;
    return QString::fromLatin1(bytes.toBase64());
}

void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintInk(painter, m_drawing);
}

void SignaturePad::begin(QPointF at)
{
    m_drawingStroke = true;
    m_drawing.strokes.append(QPolygonF {at});
    update();
    Q_EMIT changed(m_drawing);
}

void SignaturePad::extend(QPointF at)
{
    if (!m_drawingStroke || m_drawing.strokes.isEmpty())
        return;
    m_drawing.strokes.last().append(at);
    update();
    Q_EMIT changed(m_drawing);
}

void SignaturePad::end()
{
    m_drawingStroke = false;
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        begin(event->position());
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        extend(event->position());
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        end();
}

void SignaturePad::tabletEvent(QTabletEvent *event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
        begin(event->position());
        break;
    case QEvent::TabletMove:
        if (event->pressure() > 0 || m_drawingStroke)
            extend(event->position());
        break;
    case QEvent::TabletRelease:
        end();
        break;
    default:
        break;
    }
    event->accept(); // no mouse event follows for the same pen
}

bool SignaturePad::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (touch->points().isEmpty())
            return true;
        const QPointF at = touch->points().first().position();
        if (event->type() == QEvent::TouchBegin)
            begin(at);
        else if (event->type() == QEvent::TouchUpdate)
            extend(at);
        else
            end();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
