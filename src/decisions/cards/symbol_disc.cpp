/*
 * Paints a filled circle in the skin's raised colour behind one centred symbol. The colour is
 * resolved again at each paint, so a repaint after a change of skin recolours the disc; the fixed
 * square side keeps the ellipse round.
 */
#include "decisions/cards/symbol_disc.h"

#include <QHBoxLayout>
#include <QPainter>

#include "kit/skins.h"
#include "kit/symbol_view.h"

SymbolDisc::SymbolDisc(
    const QString &symbol, int symbolSize, std::function<Tone()> tone, int side, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(new SymbolView(symbol, symbolSize, std::move(tone)), 0, Qt::AlignCenter);
}

void SymbolDisc::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Skins::current().raised.resolve());
    painter.drawEllipse(QRectF(rect()));
}
