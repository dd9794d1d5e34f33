#pragma once

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QTimer;

// Scrolls one scroll area steadily, frame by frame, until it is stopped or reaches its end. It
// moves by the time that passed, so a slow frame does not slow it and a stall moves it by at
// most 0.05 s worth. Main thread.
class ScreenGlide final : public QObject
{
    Q_OBJECT
public:
    // Where the content moves.
    enum class Direction { Up, Down, Left, Right };
    // Pixels per second for levels 0 to 4.
    static constexpr std::array<double, 5> speeds {120, 260, 520, 1000, 1900};

    static ScreenGlide &shared();

    int level() const { return m_level; }
    // 0 to 4; it holds for the glides after it.
    void setLevel(int level);

    // Starts gliding `target` (replacing a glide under way) with a frame every 16 ms.
    void start(QAbstractScrollArea *target, Direction direction);
    // Ends a glide without calling onEnd.
    void stop();
    // A glide is under way.
    bool running() const;

    // One frame at `now`, seconds on a steady clock. Ends the glide and calls onEnd when the
    // target is gone or hidden, or when it has reached its end.
    void step(double now);

    // Called whenever a glide ends by itself.
    std::function<void()> onEnd;

Q_SIGNALS:
    void runningChanged();

private:
    ScreenGlide();
    void end();

    int m_level = 2;
    std::optional<Direction> m_direction;
    QPointer<QAbstractScrollArea> m_target;
    QTimer *m_frames;
    double m_last = 0;
    double m_offset = 0; // the position kept to the fraction; the scroll bar keeps whole pixels
};
