#include "chat/pilot/screen_glide.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

constexpr int frameMs = 16;
// The first frame has no frame before it to measure from: it moves by one frame of 60 Hz.
constexpr double firstFrame = 1.0 / 60;
// A stall moves the glide by this much at most, so it never jumps after a busy moment.
constexpr double longestFrame = 0.05;

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool vertical(ScreenGlide::Direction direction)
{
    return direction == ScreenGlide::Direction::Up || direction == ScreenGlide::Direction::Down;
}

bool forward(ScreenGlide::Direction direction)
{
    return direction == ScreenGlide::Direction::Down || direction == ScreenGlide::Direction::Right;
}

} // namespace

ScreenGlide::ScreenGlide()
    : m_frames(new QTimer(this))
{
    m_frames->setInterval(frameMs);
    m_frames->setTimerType(Qt::PreciseTimer);
    connect(m_frames, &QTimer::timeout, this, [this] { step(steadySeconds()); });
}

ScreenGlide &ScreenGlide::shared()
{
    // Never destroyed: it would outlive the application object and its timer with it.
    static ScreenGlide *glide = new ScreenGlide;
    return *glide;
}

void ScreenGlide::setLevel(int level)
{
    Q_ASSERT(level >= 0 && level < int(speeds.size()));
    m_level = std::clamp(level, 0, int(speeds.size()) - 1);
}

void ScreenGlide::start(QAbstractScrollArea *target, Direction direction)
{
    const bool was = running();
    m_target = target;
    m_direction = direction;
    m_last = 0;
    m_offset = 0;
    if (target) {
        const QScrollBar *bar
            = vertical(direction) ? target->verticalScrollBar() : target->horizontalScrollBar();
        m_offset = bar->value();
    }
    m_frames->start();
    if (!was)
        Q_EMIT runningChanged();
}

void ScreenGlide::stop()
{
    const bool was = running();
    m_frames->stop();
    m_direction.reset();
    m_target.clear();
    if (was)
        Q_EMIT runningChanged();
}

bool ScreenGlide::running() const
{
    return m_frames->isActive() && m_direction.has_value();
}

void ScreenGlide::step(double now)
{
    if (!m_direction)
        return; // a frame after the glide was stopped moves nothing
    QAbstractScrollArea *target = m_target;
    if (!target || !target->isVisible()) {
        end();
        return;
    }
    const double elapsed = m_last == 0 ? firstFrame : std::clamp(now - m_last, 0.0, longestFrame);
    m_last = now;
    const double distance = elapsed * speeds[m_level];

    const Direction direction = *m_direction;
    QScrollBar *bar = vertical(direction) ? target->verticalScrollBar() : target->horizontalScrollBar();
    // Someone else moved the content meanwhile (the wheel, a new message): go on from there.
    if (qRound(m_offset) != bar->value())
        m_offset = bar->value();
    double next = 0;
    bool reached = false;
    if (forward(direction)) {
        const double limit = std::max(bar->minimum(), bar->maximum());
        next = std::min(m_offset + distance, limit);
        reached = next >= limit;
    } else {
        const double limit = bar->minimum();
        next = std::max(m_offset - distance, limit);
        reached = next <= limit;
    }
    m_offset = next;
    bar->setValue(qRound(next));
    if (reached)
        end();
}

void ScreenGlide::end()
{
    stop();
    // A copy: the callback may set a new one or start the next glide.
    if (const std::function<void()> call = onEnd)
        call();
}
