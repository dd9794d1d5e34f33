#pragma once

#include <QWidget>

#include <functional>

#include "kit/tone.h"

// A ground of one colour of the look with round corners, for tiles, banners and boxes that hold
// their own layout. It repaints when the look changes.
class RoundedPanel : public QWidget
{
    Q_OBJECT
public:
    RoundedPanel(std::function<Tone()> fill, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<Tone()> m_fill;
    qreal m_radius;
};
