/*
 * Chooses which recorder a composer gets and announces changes of its state. make asks the
 * installed maker, or falls back to a recorder that refuses to start.
 */
#include "app/recorder.h"

namespace {

// No microphone here yet: every start is refused, so the composer says so.
class Unavailable final : public Recorder
{
public:
    QCoro::Task<bool> start() override { co_return false; }
    std::optional<Take> stop() override { return std::nullopt; }
    void cancel() override { }
};

Recorder::Maker &maker()
{
    static Recorder::Maker made;
    return made;
}

} // namespace

std::unique_ptr<Recorder> Recorder::make()
{
    if (maker())
        return maker()();
    return std::make_unique<Unavailable>();
}

void Recorder::setMaker(Maker made)
{
    maker() = std::move(made);
}

void Recorder::setRecording(bool recording)
{
    // Only a real change is announced, so a recorder may report the same value repeatedly.
    if (m_recording == recording)
        return;
    m_recording = recording;
    Q_EMIT changed();
}

void Recorder::setLevel(float level)
{
    if (m_level == level)
        return;
    m_level = level;
    Q_EMIT changed();
}
