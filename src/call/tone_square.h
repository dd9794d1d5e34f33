#pragma once

#include <QString>
#include <QWidget>

#include "kit/skin.h"

// A rounded square filled with a tone at a share of its strength: the tile behind a card's or a
// row's symbol. With a symbol named, the square draws it in the tone at its centre.
class ToneSquare : public QWidget
{
    Q_OBJECT
public:
    ToneSquare(int side, qreal radius, qreal share, QWidget *parent = nullptr);

    void setTone(Tone tone);
    void setSymbol(const QString &name, qreal size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    qreal m_share;
    Tone m_tone;
    QString m_symbol;
    qreal m_symbolSize = 0;
};
