#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QWidget>

class QAbstractScrollArea;

#include <optional>
#include <tuple>

#include "kit/motion.h"
#include "kit/tone.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/records/cyber_records.h"

// The watcher's drawings as plain functions of the time T (seconds since 2001-01-01), the size
// and their inputs: the widgets below paint only what these return, and nothing is kept between
// frames.
namespace CyberDrawing {

// A tone's night colour: the worlds are drawn at night whatever the app's look.
QColor night(const Tone &tone);
// Gives the widget's text (window text, text and button text) this colour, fixed.
void textColour(QWidget *widget, const QColor &color);
// Thin light bars on the night sky in place of the desktop's stock ones, by day as by night.
void nightScrollBars(QAbstractScrollArea *area);
// The style sheet colours of a text field or a flat button drawn on the night sky: `color`
// for its text and the selection in the sky's glow.
QString nightTextSheet(const QColor &color);

// The colour from `from` towards `to` by `t` (clamped to 0…1, NaN as 0), always opaque.
QColor mixed(const QColor &from, const QColor &to, double t);
// T now, from the app's clock.
double now();

struct Star
{
    QRectF box;
    double opacity = 0;
    bool glow = false; // drawn in the glow colour, else white
};
struct SkyFrame
{
    CyberSky colours;
    QPointF glowCentre;
    double glowRadius = 0;
    QList<Star> stars;
};
SkyFrame sky(CyberWorld from, CyberWorld to, double t, double time, QSizeF size);

struct Blip
{
    QPointF at;
    double brightness = 0;
    bool online = false;
    QColor colour;
};
struct RadarFrame
{
    QPointF centre;
    double radius = 0;
    double sweep = 0; // radians, clockwise on screen from the positive x axis
    QList<Blip> blips;
};
RadarFrame radar(const QList<CyberMachine> &machines, double time, QSizeF size);

// The heartbeat's polyline, from the left edge past the right one.
QList<QPointF> pulse(double time, QSizeF size);

struct GaugeLook
{
    Tone colour;
    double share = 0; // of the three-quarter ring, 0 to 1; 0 for NaN
    QString text; // "75%"
};
GaugeLook gauge(double value);

} // namespace CyberDrawing

// A drawing that moves with the time: its timer runs only while it shows, motion is not reduced
// and someone is at the app; with reduced motion it stands still at its fixed time, and once the
// app is left alone it holds the moment it had reached and goes on from there at the next input,
// without a jump (Motion::Hold).
class CyberAnimated : public QWidget
{
    Q_OBJECT
public:
    CyberAnimated(int interval, double stillTime, QWidget *parent);
    ~CyberAnimated() override;

    bool running() const { return m_timer.isActive(); }
    // The time the drawing shows now.
    double time() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // A frame is due: by default the whole drawing is painted again.
    virtual void tick() { update(); }

private:
    QTimer m_timer;
    double m_stillTime;
    Motion::Hold m_hold;
};

// The page's sky: one section's colours turning into the next one's, a drifting glow and stars.
class CyberSkyView : public CyberAnimated
{
    Q_OBJECT
public:
    explicit CyberSkyView(QWidget *parent = nullptr);
    void setBlend(CyberWorld from, CyberWorld to, double t);

protected:
    void paintEvent(QPaintEvent *event) override;
    void tick() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The frame as drawn: the glow's centre to 4 points, the stars to half a point and their
    // opacity to 1/64. A frame that moves nothing by that much paints nothing, and one whose
    // glow stands still paints only the stars that moved, so the page above repaints little.
    CyberDrawing::SkyFrame shown(double time) const;

    CyberDrawing::SkyFrame m_last;
    std::optional<CyberDrawing::SkyFrame> m_next;
    bool m_whole = true;
    CyberWorld m_from = CyberWorld::Tower;
    CyberWorld m_to = CyberWorld::Tower;
    double m_t = 0;
    QImage m_ground; // the gradients at a quarter of the size, reused from frame to frame
    QPixmap m_groundWhole; // m_ground stretched to the whole size: a star's repaint is a copy
    // What m_ground was drawn for: a paint under a card that changed draws the gradients again
    // only when the sky itself moved.
    std::optional<std::tuple<CyberSky, QPointF, double, QSize>> m_groundOf;
};

// The tower's radar: a sweep turning once every 4 s over the machines' blips.
class CyberRadar : public CyberAnimated
{
    Q_OBJECT
public:
    CyberRadar(QList<CyberMachine> machines, QColor glow, QWidget *parent = nullptr);
    void setMachines(QList<CyberMachine> machines);
    QSize sizeHint() const override { return {236, 236}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<CyberMachine> m_machines;
    QColor m_glow;
    // The rings and the cross, which no frame moves: drawn once per size and ratio of pixels.
    QPixmap m_rings;
};

// The server card's heartbeat, moving right at 60 points a second.
class CyberPulse : public CyberAnimated
{
    Q_OBJECT
public:
    explicit CyberPulse(QColor tone, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tone;
};

// A ring gauge of a load in per cent, with its label under it; one accessible element.
class CyberGauge : public QWidget
{
    Q_OBJECT
public:
    CyberGauge(const QString &label, double value, QWidget *parent = nullptr);
    // Another reading of the same gauge: repainted, its size unchanged.
    void setValue(double value);
    double value() const { return m_value; }
    const QString &label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    double m_value;
};
