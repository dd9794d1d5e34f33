#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include "kit/tone.h"

// The round badge of the decision systems' cards and rows: a symbol `symbolSize` pixels high in
// its tone, centred on a disc of the skin's raised colour `side` wide.
class SymbolDisc : public QWidget
{
public:
    SymbolDisc(const QString &symbol, int symbolSize, std::function<Tone()> tone, int side,
        QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
