#include "work/gallery/gallery_voice.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "work/gallery/gallery_model.h"

using namespace Qt::StringLiterals;

// Coroutines log through qWarning(lcGalleryVoice) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcGalleryVoice, "qv.work.gallery.voice")

GalleryVoice::GalleryVoice(QObject *parent)
    : QObject(parent)
    , m_player(std::make_unique<ClipPlayer>())
{ }

GalleryVoice::~GalleryVoice() = default;

void GalleryVoice::toggle(qint64 id, GalleryModel *model)
{
    if (m_playing == id) {
        stop();
        return;
    }
    // Without a session no media request can be made: the press does nothing at all.
    if (!model || !model->asset(id))
        return;
    try {
        AudioSession::shared().setCategory(
            AudioSession::Category::Playback, AudioSession::Mode::Default, AudioSession::Options());
    } catch (const AudioSession::Failed &) {
        // Playback is tried all the same.
    }
    m_player->stop();
    m_playing = id;
    m_progress = 0;
    Q_EMIT changed();
    if (!m_ticking) {
        m_ticking = true;
        ticks();
    }
    start(id, model, m_presses.next());
}

void GalleryVoice::stop()
{
    m_player->pause();
    m_presses.drop(); // a recording still loading for the last press does not start
    const bool was = m_playing.has_value() || m_progress != 0;
    m_playing.reset();
    m_progress = 0;
    if (was)
        Q_EMIT changed();
}

QCoro::Task<> GalleryVoice::start(qint64 id, QPointer<GalleryModel> model, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    try {
        const std::optional<ProjectGallery::Item> item = model ? model->item(id) : std::nullopt;
        if (!item)
            co_return;
        const QString purpose = u"gallery-play"_s;
        const QUrl url = co_await model->download(*item, purpose);
        if (!self || !m_presses.isNewest(ticket))
            co_return;
        const QString path = url.toLocalFile();
        const bool loaded = co_await m_player->loadFile(path);
        if (!self || !m_presses.isNewest(ticket) || !loaded)
            co_return;
        // Without a sound output nothing can play: the row goes back to its play button.
        if (!m_player->play())
            stop();
    } catch (const std::exception &error) {
        // The row keeps its playing look with an empty bar, as for a recording whose length never
        // comes, until it is pressed again or another item starts.
        qInfo(lcGalleryVoice, "a voice item could not be fetched: %s", error.what());
    }
}

QCoro::Task<> GalleryVoice::ticks()
{
    QPointer self(this);
    while (true) {
        co_await Clock::shared().sleep(tickSeconds);
        if (!self)
            co_return;
        if (m_playing)
            tick();
        // A stop and a new press within one tick keep this loop; nothing playing ends it, and the
        // next press starts another.
        if (!m_playing) {
            m_ticking = false;
            co_return;
        }
    }
}

void GalleryVoice::tick()
{
    if (!m_playing)
        return;
    const double d = m_player->duration();
    if (!std::isfinite(d) || d <= 0)
        return;
    const double t = m_player->position();
    const double progress = std::clamp(t / d, 0.0, 1.0);
    const bool ended = t >= d - endSlack;
    if (progress == m_progress && !ended)
        return;
    m_progress = progress;
    // The player stays where it ended; the next press starts the recording over.
    if (ended)
        m_playing.reset();
    Q_EMIT changed();
}
