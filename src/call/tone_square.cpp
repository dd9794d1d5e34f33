/*
 * Paints a tile and its optional symbol from one tone, thinned by m_share for the ground. The
 * setters store their values and request a repaint.
 */
#include "call/tone_square.h"

#include <QPainter>
#include <QPainterPath>

#include "kit/symbols.h"

ToneSquare::ToneSquare(int side, qreal radius, qreal share, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_share(share)
{
    setFixedSize(side, side);
}

void ToneSquare::setTone(Tone tone)
{
    m_tone = tone;
    update();
}

void ToneSquare::setSymbol(const QString &name, qreal size)
{
    m_symbol = name;
    m_symbolSize = size;
    update();
}

void ToneSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(square, m_tone.opacity(m_share).resolve());
    if (m_symbol.isEmpty())
        return;
    // One inset serves both axes because the constructor fixes equal sides: side 40 with symbol 20
    // starts at 10.
    const qreal inset = (width() - m_symbolSize) / 2;
    Symbols::paint(painter, QRectF(inset, inset, m_symbolSize, m_symbolSize), m_symbol, m_tone.resolve());
}
