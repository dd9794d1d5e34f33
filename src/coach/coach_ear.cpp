/*
 * Adapts the shared capture to the coach: one fixed sample rate, and an optional local listener
 * ahead of the main one.
 */
#include "coach/coach_ear.h"

#include "platform/microphone.h"

CoachEar::CoachEar(QObject *parent)
    : QObject(parent)
    , m_capture(std::make_unique<Capture>(sampleRate))
{
    connect(m_capture.get(), &Capture::interrupted, this, &CoachEar::interrupted);
}

// Defined here, where Capture is a complete type, as its unique_ptr needs.
CoachEar::~CoachEar() = default;

void CoachEar::open(Local local, Chunk chunk)
{
    close();
    if (!local) {
        m_capture->start(std::move(chunk));
        return;
    }
    m_capture->start([local = std::move(local), chunk = std::move(chunk)](QByteArray bytes) {
        // Runs first because the next call moves the bytes away.
        local(bytes);
        chunk(std::move(bytes));
    });
}

void CoachEar::close()
{
    m_capture->stop();
}

bool CoachEar::isOpen() const
{
    return m_capture->running();
}

float CoachEar::level() const
{
    return m_capture->level();
}

double CoachEar::heardAt() const
{
    return m_capture->heardAt();
}
