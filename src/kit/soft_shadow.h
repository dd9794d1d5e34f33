#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

// A soft shadow under a rounded widget, painted from one small blurred image cut into nine pieces.
// It follows the widget's geometry, visibility and parent. Unlike a drop-shadow graphics effect it
// never renders the widget itself off-screen, so repainting the widget's content (typing, hover, a
// growing list) costs nothing extra, however tall it is.
//
// The shadows of one parent's widgets lie in one layer of that parent, a child without a layout
// just under the lowest of those widgets: a shadow shown, hidden or moved makes no layout of the
// page lay out again, so showing a page of cards costs in proportion to the cards.
class SoftShadow : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        int blur = 20; // how far the shadow fades out, in pixels
        QPoint offset {0, 3};
        qreal radius = 16; // the corner radius of the widget it lies under
        // The shadow's colour; a clear colour casts nothing (and hides the sibling).
        std::function<QColor()> color;
    };

    // Casts `look` under `target` from now on; the shadow goes with the target.
    static SoftShadow *cast(QWidget *target, Look look);

    // Reads the colour again (after a change of skin or of day and night).
    void restyle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SoftShadow(QWidget *target, Look look);
    void follow();
    // The layer of the target's parent, made when there is none; keeps it under the target.
    QWidget *layer();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_layer;
    QPointer<QWidget> m_layerParent;
    Look m_look;
    QColor m_color;
};
