#pragma once

#include <QRectF>
#include <QWidget>

#include <functional>

#include "kit/tone.h"

// A thin rounded bar showing a share from 0 to 1, filled from the leading edge in a tone over a
// track (a faint shade of the same tone unless given one); tones are resolved as it paints, and
// it mirrors with the layout direction.
class ThinBar : public QWidget
{
    Q_OBJECT
public:
    ThinBar(std::function<Tone()> tone, QWidget *parent = nullptr);

    // Held to 0 … 1; a share that is not a number is 0.
    void setFraction(double fraction);
    double fraction() const { return m_fraction; }
    void setTrack(std::function<Tone()> tone);
    // The shortest fill, drawn for a share of 0 too, so an empty row still shows a stub.
    void setLeast(double width);
    double least() const { return m_least; }
    // Fills from the left in every interface language (a share among the categories of a chart
    // that reads left to right), instead of from the leading edge.
    void setLeftToRight(bool leftToRight);
    bool leftToRight() const { return m_leftToRight; }
    // The side the fill starts from for a bar laid out in `direction`.
    static Qt::LayoutDirection fillDirection(bool leftToRight, Qt::LayoutDirection direction);
    // Cuts the fill to the track's outline, so that a share narrower than the bar is tall keeps
    // the track's round end instead of standing out of it.
    void setInsideTrack(bool inside);

    // The filled part of `track` for `fraction` (held as setFraction holds it) against the leading
    // edge of `direction`, never shorter than `least` nor longer than the track; of no width
    // there when nothing is filled.
    static QRectF fill(const QRectF &track, double fraction, Qt::LayoutDirection direction, double least = 0);
    // The corner radius of a bar part: round ends that never fold over on a part narrower than
    // its height.
    static double radius(const QRectF &part);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<Tone()> m_tone;
    std::function<Tone()> m_track;
    double m_fraction = 0;
    double m_least = 0;
    bool m_insideTrack = false;
    bool m_leftToRight = false;
};
