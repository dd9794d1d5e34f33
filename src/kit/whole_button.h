#pragma once

#include <QAbstractButton>
#include <QLayout>
#include <QPainter>

#include "kit/night_area.h"
#include "kit/skins.h"

// The ring a button that draws nothing of its own shows while it has the keyboard's focus.
inline void paintFocusRing(QWidget *button, qreal radius)
{
    if (!button->hasFocus())
        return;
    QPainter painter(button);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(NightArea::resolve(Skins::current().accent, button), 1.5));
    painter.drawRoundedRect(QRectF(button->rect()).adjusted(1, 1, -1, -1), radius, radius);
}

// A button drawn by the parts laid out in it (an icon, a title, a chevron): the parts only show
// (mark them transparent for the mouse) and the whole rectangle takes the click.
class WholeButton : public QAbstractButton
{
public:
    explicit WholeButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override { }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
};
