#pragma once

#include <QWidget>

#include "kit/skin.h"

class QPainter;

// The mark of a skin: three overlapping dots (panel, second accent, accent) in the skin's own
// colours, each later dot over the one before it along the reading order.
class SkinDots : public QWidget
{
    Q_OBJECT
public:
    SkinDots(const Skin &skin, qreal size, QWidget *parent = nullptr);

    // The whole row: each dot overlaps the one before by 35 % of its diameter.
    static qreal widthFor(qreal size) { return 2.3 * size; }
    static void paint(QPainter &painter, const QPointF &topLeft, const Skin &skin, qreal size,
        Qt::LayoutDirection direction);

    void setSkin(const Skin &skin);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Skin m_skin;
    qreal m_size;
};
