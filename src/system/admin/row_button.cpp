/*
 * Paints a tappable row as a rounded panel behind whatever layout the row is given and takes its
 * size from that layout. Skin colours are read at paint time.
 */
#include "system/admin/row_button.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "kit/skins.h"
#include "kit/tint.h"

RowButton::RowButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    Tint::repaint(this);
}

QSize RowButton::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize();
}

QSize RowButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize();
}

void RowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    // Pressing lifts the fill from 0.5 to 0.8 opacity; the outline below is drawn for keyboard
    // focus.
    painter.fillPath(path, Skins::current().shell.opacity(isDown() ? 0.8 : 0.5).resolve());
    if (hasFocus()) {
        painter.setPen(QPen(Skins::current().accent.resolve(), 1));
        painter.drawPath(path);
    }
}
