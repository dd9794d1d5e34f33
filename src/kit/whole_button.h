#pragma once

#include <QAbstractButton>
#include <QLayout>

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
