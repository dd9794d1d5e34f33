#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// Plays one clip held in memory or in a file (a voice note, a part of a spoken reply, a recording
// or a video of a gallery) through the desktop's media backend, at a rate, from a position, with
// a report when it ends; a video's pictures come as frame(). The backend learns the container from
// the bytes and reports loading and length later, so the clip is handed over with load() or
// loadFile(), which end once it knows whether it plays. Main thread.
class ClipPlayer final : public QObject
{
    Q_OBJECT
public:
    explicit ClipPlayer(QObject *parent = nullptr);
    ~ClipPlayer() override;

    // True once the bytes are loaded and their length is known; false when they do not decode,
    // the backend stays silent too long, or another load (or the player's end) comes first. The
    // bytes are shared, not copied.
    QCoro::Task<bool> load(QByteArray bytes);
    // The same for a file on this device, read by the backend as it plays (a video too large to
    // hold in memory).
    QCoro::Task<bool> loadFile(QString path);
    // Whether a video's pictures come as frame(); off, none are made.
    void setVideoOutput(bool on);

    // Seconds; 0 before a load succeeded.
    double duration() const;
    double position() const;
    void setPosition(double seconds);
    void setRate(double rate);
    // Starts or continues playback; false when the backend would not start.
    bool play();
    void pause();
    // Stops and goes back to the start.
    void stop();
    bool playing() const;

    // Picks the media backend that reads Ogg Opus and Vorbis from memory (FFmpeg's; the other one
    // of this Qt release needs plugins the desktop may lack) unless QT_MEDIA_BACKEND names one.
    // The choice is read once, by the first media object of the process: call it before that.
    static void chooseBackend();

    // Tests and benchmarks: a player without sound. While one is installed, players made from
    // then on play through it: loading takes a turn of the event loop, time moves only by
    // advance(), and the clip's length comes from `decode`.
    class Fake
    {
    public:
        // How long the bytes last, or nothing when they do not decode. Unset: readDuration().
        std::function<std::optional<double>(const QByteArray &bytes)> decode;
        // play() does not start.
        bool refusePlay = false;
        // Loads asked so far.
        int loads = 0;

        // Every clip that plays moves on by `seconds` times its rate; a clip that reaches its end
        // stops there and reports finished() from the event loop.
        void advance(double seconds);
        // Every clip that plays reaches its end.
        void finish();
        // The output device goes away under every clip.
        void interrupt();
        // Clips playing now.
        int playing() const;

        // The length a WAV's header gives (data size over byte rate, the data size as the header
        // states it, so a header that lies is believed up to a day), or an Ogg Opus stream's last
        // position; nothing for any other bytes.
        static std::optional<double> readDuration(const QByteArray &bytes);
    };
    static void setFakeForTesting(Fake *fake);

Q_SIGNALS:
    // Playback began: after play(), once the backend is really playing.
    void started();
    // The clip played to its end.
    void finished();
    // The output device it played to went away.
    void interrupted();
    // The video's next picture, while setVideoOutput() is on.
    void frame(const QImage &picture);

private:
    QCoro::Task<bool> start(QByteArray bytes, QString path);

    struct Engine;
    struct Pending;
    std::unique_ptr<Engine> m_engine;
    std::shared_ptr<Pending> m_pending; // the load in progress, if any
};
