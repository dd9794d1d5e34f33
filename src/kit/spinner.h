#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QPainter;

#include "kit/tone.h"

// The one activity indicator: twelve spokes in a tone resolved as it paints, the newest darkest,
// or an arc turning round a ring (a machine at work inside its badge). It turns only while shown
// and while motion is not reduced; under reduce motion it stands still and still reads as busy.
// Its accessible name is "Loading…" unless the caller gives its own.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    enum class Look {
        Spokes,
        // The first 0.28 of a circle's outline, 2.5 wide with round ends, a full turn in 1.1 s.
        Arc,
    };

    // Without a tone the spinner paints in the skin's accent.
    explicit Spinner(int size, QWidget *parent = nullptr);
    Spinner(int size, std::function<Tone()> tone, QWidget *parent = nullptr);
    Spinner(int size, std::function<Tone()> tone, Look look, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The drawing alone, for a delegate or a painted control that turns it by its own clock:
    // `step` counts turns of one spoke, any integer.
    static void paint(QPainter &painter, const QRectF &box, QColor color, int step);
    static constexpr int spokes = 12;
    static constexpr int turnEveryMs = 80;

    static constexpr int arcTurnMs = 1100;

    Look look() const { return m_look; }
    bool isTurning() const { return m_turn.isActive(); }
    int step() const { return m_step; }
    // The arc's turn in degrees: 0 until it first turned, and where it stopped while it stands.
    double angle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void follow();
    void halt();

    int m_size;
    int m_step = 0;
    std::function<Tone()> m_tone;
    Look m_look = Look::Spokes;
    QBasicTimer m_turn;
    QElapsedTimer m_arcClock; // runs while the arc turns
    qint64 m_arcStoppedAt = 0; // ms into its turn where the arc stood still last
};
