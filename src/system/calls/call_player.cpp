/*
 * Plays one call's recording from memory, driven by presses on toggle. The first press starts the
 * download coroutine, which fetches the bytes, has the clip decode them and then starts playback;
 * later presses find m_loaded set and only pause or resume. While sound plays, a second coroutine
 * polls the clip's position for the progress bar. Both can be suspended when the player is
 * destroyed, so they check a QPointer after waking, before touching members. State changes reach
 * the page through changed().
 */
#include "system/calls/call_player.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCallPlayer, "qv.system.calls.player")

namespace call_player {

// The path of a recording's audio; none for an id that cannot be one path segment, so a server
// id holding "/" or ".." never sends the cookie-bearing request elsewhere.
std::optional<QString> audioPath(const QString &recording)
{
    const std::optional<QString> segment = pathSegment(recording);
    if (!segment)
        return std::nullopt;
    return u"webapi/calls/"_s + *segment + u"/audio"_s;
}

} // namespace call_player

CallPlayer::CallPlayer(QObject *parent)
    : QObject(parent)
    , m_clip(std::make_unique<ClipPlayer>())
{
    connect(m_clip.get(), &ClipPlayer::finished, this, &CallPlayer::finish);
}

CallPlayer::~CallPlayer()
{
    // Destroying a stop_source requests nothing by itself, so a tick loop still asleep has to be
    // told here.
    m_ticker.request_stop();
}

double CallPlayer::progress() const
{
    // Written as a negated comparison so that a NaN length would also give 0. With a known length,
    // 15 seconds of 60 give 0.25.
    if (!(m_duration > 0))
        return 0;
    return std::clamp(m_elapsed / m_duration, 0.0, 1.0);
}

void CallPlayer::toggle(const QString &recording)
{
    if (m_loaded) {
        if (m_playing) {
            m_clip->pause();
            m_playing = false;
            Q_EMIT changed();
        } else {
            startPlayback();
        }
        return;
    }
    if (m_loading)
        return;
    m_loading = true;
    m_failed = false;
    m_wantsSound = true;
    Q_EMIT changed();
    QCoro::connect(download(recording), this, [] {});
}

void CallPlayer::stop()
{
    // The download is not cancelled: it runs on and, with this flag cleared, ends loaded but
    // silent.
    m_wantsSound = false;
    stopTicks();
    if (m_loaded)
        m_clip->pause();
    if (m_playing) {
        m_playing = false;
        Q_EMIT changed();
    }
}

// The id is taken by value because the coroutine frame outlives the caller's reference.
QCoro::Task<> CallPlayer::download(QString recording)
{
    QPointer self(this);
    QByteArray bytes;
    bool got = false;
    try {
        const std::optional<QString> path = call_player::audioPath(recording);
        if (path) {
            // No cookie: API::fetch throws before anything is sent.
            bytes = co_await API::fetch(*path);
            got = true;
        } else {
            qWarning(lcCallPlayer, "a recording id that is not one path segment was refused");
        }
    } catch (const std::exception &error) {
        qInfo(lcCallPlayer, "a recording did not download: %s", error.what());
    }
    if (!self)
        co_return;
    if (!got) {
        fail();
        co_return;
    }
    const bool decoded = co_await m_clip->load(bytes);
    if (!self)
        co_return;
    if (!decoded) {
        fail();
        co_return;
    }
    m_loaded = true;
    m_duration = std::max(0.0, m_clip->duration());
    // A page left while the bytes came keeps them for its next press, silent until then.
    if (m_wantsSound)
        startPlayback();
    m_loading = false;
    Q_EMIT changed();
}

void CallPlayer::startPlayback()
{
    AudioSession &session = AudioSession::shared();
    // A voice conversation that holds the session keeps it as it set it.
    if (!session.voiceHeld()) {
        try {
            session.setCategory(
                AudioSession::Category::Playback, AudioSession::Mode::SpokenAudio, AudioSession::Options());
        } catch (const AudioSession::Failed &) { }
        try {
            session.setActive(true);
        } catch (const AudioSession::Failed &) { }
    }
    m_playing = m_clip->play();
    // The old loop must be stopped before its source is replaced; otherwise it would keep its own
    // token and run beside the new one.
    stopTicks();
    m_ticker = std::stop_source();
    QCoro::connect(ticks(m_ticker.get_token()), this, [] {});
    Q_EMIT changed();
}

QCoro::Task<> CallPlayer::ticks(std::stop_token stop)
{
    QPointer self(this);
    while (!stop.stop_requested()) {
        try {
            co_await Clock::shared().sleep(tickSeconds, stop);
        } catch (const std::exception &) {
            co_return;
        }
        // A stop requested during the sleep must also end the loop here, or a late tick would
        // replace the full bar that finish() leaves with the rewound position.
        if (!self || stop.stop_requested())
            co_return;
        setElapsed(m_loaded ? m_clip->position() : 0);
    }
}

void CallPlayer::stopTicks()
{
    m_ticker.request_stop();
}

void CallPlayer::finish()
{
    // The bar stays full and the next press plays from the start.
    m_playing = false;
    // Set directly, not through setElapsed, so that the full bar and the stopped state go out in
    // one signal.
    m_elapsed = m_duration;
    stopTicks();
    m_clip->setPosition(0);
    Q_EMIT changed();
}

// m_loaded stays false, so the next press downloads again, and toggle clears m_failed then.
void CallPlayer::fail()
{
    m_failed = true;
    m_loading = false;
    Q_EMIT changed();
}

void CallPlayer::setElapsed(double seconds)
{
    // A position that is not finite or is negative counts as 0. An unchanged value returns without
    // a signal, so ticks during a pause do not redraw the page.
    const double shown = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (shown == m_elapsed)
        return;
    m_elapsed = shown;
    Q_EMIT changed();
}
