#pragma once

#include <QWidget>

#include <functional>

#include "kit/tone.h"

// A thin rounded bar showing a share from 0 to 1, filled from the leading edge in a tone over a
// faint track of the same tone; the tone is resolved as it paints.
class ThinBar : public QWidget
{
public:
    ThinBar(std::function<Tone()> tone, QWidget *parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<Tone()> m_tone;
    double m_fraction = 0;
};
