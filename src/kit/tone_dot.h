#pragma once

#include <QWidget>

#include "kit/tone.h"

// A filled circle in one tone, resolved as it paints, for keys and the markers beside a name.
// `above` leaves that much room over the circle, to line it up with the first line of a text.
class ToneDot : public QWidget
{
    Q_OBJECT
public:
    explicit ToneDot(int diameter, Tone tone = {}, int above = 0, QWidget *parent = nullptr);

    void setTone(const Tone &tone);
    const Tone &tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    int m_above;
    Tone m_tone;
};
