/*
 * Plays sound and video from memory or from a local file through QMediaPlayer, and reports to the
 * handlers in Events. setBytes() or setFile() replaces the source, after which status and duration
 * arrive by signal; play(), pause() and stop() drive it from there. setFrames() adds, swaps or
 * removes the receiver of video frames independently of the source. Much of the order in the code
 * serves one rule: the player must never hold a buffer or sink that is already destroyed.
 */
#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QDebug>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

#include "media/media_parts.h"

namespace media::parts {

namespace {

// Folds Qt's statuses into four. Loaded, buffering and buffered all become Loaded, so a handler
// may hear Loaded more than once for one source; a stalled or still loading source is Other.
Player::Status statusOf(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        return Player::Status::Loaded;
    case QMediaPlayer::InvalidMedia:
        return Player::Status::Invalid;
    case QMediaPlayer::EndOfMedia:
        return Player::Status::Ended;
    default:
        return Player::Status::Other;
    }
}

class MediaPlayer final : public Player
{
public:
    explicit MediaPlayer(Events events)
        : m_events(std::move(events))
    {
        m_player.setAudioOutput(&m_output);
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, m_context.get(),
            [this](QMediaPlayer::MediaStatus status) { tell(m_events.status, statusOf(status)); });
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, m_context.get(),
            [this](qint64 ms) { tell(m_events.duration, ms); });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, m_context.get(),
            [this](QMediaPlayer::Error error, const QString &text) {
                // QDebug writes the error's enum name and then the quoted text, so the reason
                // keeps its kind even when Qt gives no text. trimmed() drops a space left at the
                // end.
                QString reason;
                QDebug(&reason) << error << text;
                tell(m_events.failed, reason.trimmed());
            });
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, m_context.get(),
            [this](QMediaPlayer::PlaybackState state) {
                // Pausing and stopping both arrive as false, so the handler cannot tell them
                // apart.
                tell(m_events.playing, state == QMediaPlayer::PlayingState);
            });
        QObject::connect(
            &m_devices, &QMediaDevices::audioOutputsChanged, m_context.get(), [this] { outputsChanged(); });
    }

    ~MediaPlayer() override
    {
        m_context.reset(); // nothing more is told while this goes
        // The player first: it may still read from the buffer or draw into the sink.
        m_player.stop();
        m_player.setVideoSink(nullptr);
    }

    void setBytes(const QByteArray &bytes) override
    {
        m_player.stop();
        auto fresh = std::make_unique<QBuffer>();
        fresh->setData(bytes);
        fresh->open(QIODevice::ReadOnly);
        // The player does not take ownership of the device, so the buffer has to live in m_buffer
        // for as long as it is the source. Moving the unique_ptr leaves the QBuffer at the same
        // address, so the player's pointer stays good.
        m_player.setSourceDevice(fresh.get());
        // The player has let go of the previous buffer now.
        m_buffer = std::move(fresh);
    }

    void setFile(const QString &path) override
    {
        m_player.stop();
        m_player.setSource(QUrl::fromLocalFile(path));
        // Only after setSource() has replaced the source: freed earlier, the old buffer would
        // still be the player's device.
        m_buffer.reset();
    }

    void setFrames(std::function<void(const QImage &)> frame) override
    {
        if (!frame) {
            // The player lets go of the sink before the sink is destroyed on the next line.
            m_player.setVideoSink(nullptr);
            m_sink.reset();
            m_frame = nullptr;
            return;
        }
        m_frame = std::move(frame);
        // The sink's lambda reads m_frame anew for each frame, so storing the new handler is
        // enough. Connecting again would deliver each frame twice.
        if (m_sink)
            return;
        m_sink = std::make_unique<QVideoSink>();
        // Frames may come from the backend's render thread: the context brings them to the
        // player's.
        QObject::connect(
            m_sink.get(), &QVideoSink::videoFrameChanged, m_context.get(), [this](const QVideoFrame &frame) {
                const QImage image = frame.toImage();
                // A frame that cannot be converted gives a null image and is skipped, so the
                // handler gets only images with content.
                if (!image.isNull())
                    tell(m_frame, image);
            });
        m_player.setVideoSink(m_sink.get());
    }

    qint64 duration() const override { return m_player.duration(); }
    qint64 position() const override { return m_player.position(); }
    void setPosition(qint64 ms) override { m_player.setPosition(ms); }
    void setRate(double rate) override { m_player.setPlaybackRate(rate); }
    bool failed() const override { return m_player.error() != QMediaPlayer::NoError; }
    bool hasAudio() const override { return m_player.hasAudio(); }
    bool hasOutput() const override { return !m_output.device().isNull(); }
    bool playing() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }

private:
    // Through a copy of the handler: the one it calls may destroy this player.
    template <typename Handler, typename Value> static void tell(Handler handler, const Value &value)
    {
        // An unset handler is simply passed over, so Events may be filled in part.
        if (handler)
            handler(value);
    }

    // Qt signals any change of the output list, also a device being added, so this checks whether
    // the one in use is missing. With A in use, a change to A and B tells nothing, while a change
    // to B alone calls outputGone.
    void outputsChanged()
    {
        const QAudioDevice current = m_output.device();
        // Without a device in use there is none to lose.
        if (current.isNull())
            return;
        const QList<QAudioDevice> present = QMediaDevices::audioOutputs();
        const bool gone = std::none_of(present.begin(), present.end(),
            [&current](const QAudioDevice &device) { return device.id() == current.id(); });
        if (const auto handler = m_events.outputGone; gone && handler)
            handler();
    }

    Events m_events;
    std::function<void(const QImage &)> m_frame;
    // The context of every connection.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    // Declared before the player, so they outlive it.
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QVideoSink> m_sink;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    QMediaDevices m_devices;
};

} // namespace

std::unique_ptr<Player> player(Player::Events events)
{
    return std::make_unique<MediaPlayer>(std::move(events));
}

} // namespace media::parts
