#pragma once

#include <QWidget>

#include "kit/skin.h"

class QPainter;

// A miniature of the app drawn in a given skin's colours, whatever skin the interface uses: a
// title bar, a sent message, a card with status chips and a composer.
class SkinPreview : public QWidget
{
    Q_OBJECT
public:
    explicit SkinPreview(const Skin &skin, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Skin m_skin;
};
