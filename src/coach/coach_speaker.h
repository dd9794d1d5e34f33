#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class PcmPlayer;

// The player of the service's speech: 24 kHz mono s16le buffers on the app's one sample sink,
// each told once it has been played back, with the run it was scheduled under. A rebuild drops
// what is scheduled and raises the run, so late reports of dropped buffers are known as such.
class CoachSpeaker : public QObject
{
    Q_OBJECT
public:
    static constexpr int sampleRate = 24000;
    using Heard = std::function<void(qint64 run, qsizetype bytes)>;

    explicit CoachSpeaker(QObject *parent = nullptr);
    ~CoachSpeaker() override;

    qint64 run() const { return m_run; }
    // Plays `data` after what is scheduled; throws CoachSpeechStream::Invalid under 2 bytes and
    // PcmPlayer::Trouble when the output cannot start, made anew and started a second time.
    // `heard` runs on this thread.
    void play(const QByteArray &data, Heard heard);
    // Drops what is scheduled; the next play opens the output anew, on the route of the moment.
    void rebuild();
    // Drops what is scheduled and raises the run (a hush).
    void stop();

Q_SIGNALS:
    // The output stopped by itself (the device went away).
    void outputLost();

private:
    void renew();
    void start();

    std::unique_ptr<PcmPlayer> m_player;
    qint64 m_run = 0;
};
