#pragma once

#include <QList>
#include <QPolygonF>
#include <QWidget>

#include <functional>
#include <optional>

// A drawing of strokes, each the points one press of a mouse, a pen or a finger went through.
struct SignatureDrawing
{
    QList<QPolygonF> strokes;

    bool isEmpty() const { return strokes.isEmpty(); }
    // The area the ink covers, the pen's width included.
    QRectF bounds() const;
    bool operator==(const SignatureDrawing &) const = default;
};

// The surface a signature is drawn on: black ink of 5 points with round ends on a clear ground,
// the same by day and by night. Every stroke reaches the owner's drawing as it is drawn
// (`changed`); setting a drawing equal to the one shown leaves a stroke in progress alone.
class SignaturePad : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal penWidth = 5;
    static constexpr qreal margin = 8;
    static constexpr qreal scale = 3;

    explicit SignaturePad(QWidget *parent = nullptr);

    const SignatureDrawing &drawing() const { return m_drawing; }
    void setDrawing(const SignatureDrawing &drawing);

    // The stored form of a drawing: a PNG of the ink with a margin of 8 points, at 3 pixels a
    // point, in standard Base64 without line breaks; nothing for a drawing without strokes.
    static std::optional<QString> png(const SignatureDrawing &drawing);

Q_SIGNALS:
    void changed(const SignatureDrawing &drawing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    bool event(QEvent *event) override;

private:
    void begin(QPointF at);
    void extend(QPointF at);
    void end();

    SignatureDrawing m_drawing;
    bool m_drawingStroke = false;
};
