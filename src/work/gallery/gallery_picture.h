#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/newest_stamp.h"

class QPainter;
class QTimer;
class GalleryImages;

// The picture of one service path: drawn as soon as it is in memory, else a faint panel with a
// spinner while it loads. A picture that cannot be had keeps the panel until the view is shown
// again, which tries again. With `fit` the whole picture shows letterboxed; without, it covers
// the frame.
class GalleryPicture : public QWidget
{
    Q_OBJECT
public:
    GalleryPicture(const QString &path, bool fit, QWidget *parent = nullptr);
    GalleryPicture(const QString &path, bool fit, GalleryImages &images, QWidget *parent = nullptr);

    const QString &path() const { return m_path; }
    bool fit() const { return m_fit; }
    const QImage &image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

    // Rounds the picture's corners (and its placeholder's) with smooth edges; 0 for square.
    void setCornerRadius(qreal radius);

    // Shows the picture of another path: from memory at once, else loaded while on screen.
    void setPath(const QString &path);

    // Where the picture is drawn inside `frame`: the whole picture centred (fit), or covering the
    // frame, centred, spilling over its edges (fill).
    static QRectF placement(QSizeF picture, const QRectF &frame, bool fit);

    // Draws `image` into `frame` as placed above, its corners rounded by `radius` (0: square).
    static void draw(QPainter &painter, const QImage &image, const QRectF &frame, bool fit, qreal radius);

Q_SIGNALS:
    void loaded();
    // A load this view waited for ended without a picture; showing it again tries afresh.
    void failed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void start();
    void settle();

    GalleryImages &m_images;
    QString m_path;
    bool m_fit;
    QImage m_image;
    NewestStamp m_loads; // a load whose ticket is no longer current has nothing to show here
    QTimer *m_spin;
    int m_angle = 0;
    qreal m_radius = 0;
};

// Lays `view` out in the direction of `text`: right to left exactly when the text leans so.
void contentDirection(QWidget *view, const QString &text);
