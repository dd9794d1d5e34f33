#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <stop_token>

class ClipPlayer;

// Downloads the recording of one call on the first press and plays it from memory; later presses
// pause and resume without a new download. One player belongs to one open call detail, which
// stops it when it goes; the audio stays with the player until then. Main thread.
class CallPlayer final : public QObject
{
    Q_OBJECT
public:
    static constexpr double tickSeconds = 0.25;

    explicit CallPlayer(QObject *parent = nullptr);
    ~CallPlayer() override;

    bool playing() const { return m_playing; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    double elapsed() const { return m_elapsed; }
    double duration() const { return m_duration; }
    // elapsed over duration, within 0 and 1; 0 while the length is unknown.
    double progress() const;
    bool holdsAudio() const { return m_loaded; }

    // First press: downloads and plays. Later presses pause and resume. A press while the
    // download runs is ignored.
    void toggle(const QString &recording);
    // The page went away: the sound stops where it is and the ticks end.
    void stop();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> download(QString recording);
    QCoro::Task<> ticks(std::stop_token stop);
    void startPlayback();
    void stopTicks();
    void finish();
    void fail();
    void setElapsed(double seconds);

    std::unique_ptr<ClipPlayer> m_clip;
    bool m_loaded = false;
    bool m_playing = false;
    bool m_loading = false;
    bool m_failed = false;
    bool m_wantsSound = false;
    double m_elapsed = 0;
    double m_duration = 0;
    std::stop_source m_ticker;
};
