#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "kit/window_overlay.h"

#include <optional>

class QAbstractButton;
class QVariantAnimation;

// The zooming surface of the full-window image view: the picture fitted to the widget at 1×,
// zoomed between 1× and 6× with Ctrl+wheel or a pinch, dragged while zoomed, and zoomed about
// 2.5× around the point of a double click (or back to 1× when already zoomed past 1.05×). Any
// change of size returns to the fitted picture at 1×.
class ZoomCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr double minimumScale = 1.0;
    static constexpr double maximumScale = 6.0;

    explicit ZoomCanvas(QImage image, QWidget *parent = nullptr);

    double scale() const { return m_scale; }
    // The picture's rectangle in widget coordinates at the current zoom and offset.
    QRectF pictureRect() const;
    // Zooms to `scale` (clamped to the limits) keeping the picture point under `anchor` (widget
    // coordinates) where it is.
    void zoomAt(double scale, QPointF anchor);
    // What a double click does at `point`: above 1.05× back to 1×, else about 2.5× with the point
    // brought to the middle as far as the picture's edges allow.
    void doubleTap(QPointF point);
    // The decoded picture's size in pixels.
    QSize pictureSize() const { return m_pixmap.size(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRectF fitted() const;
    QPointF clamped(QPointF origin, double scale) const;
    // Back to the fitted picture when the size changed since the last layout.
    void settle();
    void place(double scale, QPointF origin);
    void animateTo(double scale, QPointF origin);
    void stopAnimation();

    QPixmap m_pixmap;
    double m_scale = 1.0;
    QPointF m_origin; // the picture's top left corner, in widget coordinates
    QSize m_measured; // the size the state above was laid out for
    QVariantAnimation *m_animation;
    std::optional<QPointF> m_drag; // where the last move of a drag was
};

// The image of a message on black over the whole window, with a close button in the top
// trailing corner and "Save a copy…" in the bottom trailing one. Escape closes it too.
class ChatImagePreview : public WindowOverlay
{
    Q_OBJECT
public:
    // `file` is the stored image, for saving a copy.
    ChatImagePreview(QImage image, QString file, QWidget *window);

    // Reads `file` as an image (scaled on decoding to at most the screen's size, never decoded at
    // full size) and shows it over `window`; nothing when the file does not read as an image.
    static ChatImagePreview *present(QWidget *window, const QString &file);

    ZoomCanvas *canvas() const { return m_canvas; }

protected:
    QList<QWidget *> focusOrder() const override { return {m_close, m_share}; }
    void resizeEvent(QResizeEvent *event) override;

private:
    ZoomCanvas *m_canvas;
    QString m_file;
    QAbstractButton *m_close;
    QAbstractButton *m_share;
};
