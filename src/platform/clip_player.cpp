#include "platform/clip_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <coroutine>

#include "platform/media_module.h"

Q_LOGGING_CATEGORY(lcClip, "qv.platform.clip")

namespace {

// Real time, not the app clock: this is how long a media backend may take to read a clip from
// memory before it counts as broken, however fast a test runs the app's waits.
constexpr int loadWithinMs = 15000;
// Some backends say "loaded" before they know the length; a clip whose length never comes is
// not playable here (the bar and the seek limits need it).
constexpr int lengthWithinMs = 2000;
// Longer than any voice note or spoken reply: a header that claims more has lied past belief.
constexpr double longestClip = 24 * 3600;

ClipPlayer::Fake *installedFake = nullptr;

quint32 little32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

std::optional<double> wavDuration(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    quint32 byteRate = 0;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = little32(bytes, at + 4);
        if (id == "fmt " && at + 8 + 12 <= bytes.size())
            byteRate = little32(bytes, at + 8 + 8);
        if (id == "data") {
            if (byteRate == 0 || size == 0)
                return std::nullopt;
            return std::min(double(size) / byteRate, longestClip);
        }
        // Chunks are padded to an even size.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return std::nullopt;
}

std::optional<double> opusDuration(const QByteArray &bytes)
{
    if (!bytes.startsWith("OggS"))
        return std::nullopt;
    const qsizetype head = bytes.indexOf("OpusHead");
    const qsizetype last = bytes.lastIndexOf("OggS");
    if (head < 0 || head + 12 > bytes.size() || last + 14 > bytes.size())
        return std::nullopt;
    const quint16 preSkip = qFromLittleEndian<quint16>(bytes.constData() + head + 10);
    const qint64 granule = qFromLittleEndian<qint64>(bytes.constData() + last + 6);
    const double seconds = double(granule - preSkip) / 48000;
    if (!(seconds > 0))
        return std::nullopt;
    return std::min(seconds, longestClip);
}

QList<ClipPlayer *> &fakeClips()
{
    static QList<ClipPlayer *> clips;
    return clips;
}

} // namespace

// One load awaited by its caller. It is resumed from the event loop, never from inside the
// backend's report or the player's destructor, so the caller never runs in the middle of either.
struct ClipPlayer::Pending
{
    std::optional<bool> result;
    std::coroutine_handle<> waiter;

    // The awaiter may be copied on its way into the coroutine, so it only points at the state.
    struct Wait
    {
        std::shared_ptr<Pending> pending;
        bool await_ready() const noexcept { return pending->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiter = handle; }
        bool await_resume() const noexcept { return pending->result.value_or(false); }
    };

    static void settle(const std::shared_ptr<Pending> &pending, bool loaded)
    {
        if (!pending || pending->result)
            return;
        pending->result = loaded;
        if (const auto waiter = std::exchange(pending->waiter, nullptr))
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
    }
};

struct ClipPlayer::Engine
{
    explicit Engine(ClipPlayer *owner);
    ~Engine();

    // The backend's player, made by the first load; null when there is no media module.
    media::Player *backend();
    // Hands the pictures on as frame() while they are asked for.
    void passPictures();
    void startReal(const QByteArray &bytes);
    void startFile(const QString &path);
    void mediaStatus(media::Player::Status status);
    void settle(bool loaded);

    ClipPlayer *owner;
    Fake *fake;
    double rate = 1;
    bool video = false; // pictures asked for

    std::unique_ptr<media::Player> player;
    QTimer watchdog;
    bool loaded = false; // the backend said the media is loaded
    bool wantStart = false; // play() was asked and started() is still to come

    // The fake.
    double fakeDuration = 0;
    double fakePosition = 0;
    bool fakePlaying = false;
};

ClipPlayer::Engine::Engine(ClipPlayer *owner)
    : owner(owner)
    , fake(installedFake)
{
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, owner, [this] {
        qCWarning(lcClip) << (loaded ? "the clip's length never came"
                                     : "the media backend never read the clip");
        settle(false);
    });
    if (fake)
        fakeClips().append(owner);
}

ClipPlayer::Engine::~Engine()
{
    if (fake)
        fakeClips().removeAll(owner);
    player.reset();
}

media::Player *ClipPlayer::Engine::backend()
{
    if (player || fake)
        return player.get();
    media::Backend *desktop = media::backend();
    if (!desktop)
        return nullptr;
    media::Player::Events events;
    events.status = [this](media::Player::Status status) { mediaStatus(status); };
    events.duration = [this](qint64 ms) {
        if (loaded && ms > 0)
            settle(true);
    };
    events.failed = [this](const QString &reason) {
        qCInfo(lcClip).noquote() << "the media backend failed:" << reason;
        settle(false);
    };
    events.playing = [this](bool playing) {
        if (playing && std::exchange(wantStart, false))
            Q_EMIT this->owner->started();
    };
    events.outputGone = [this] { Q_EMIT this->owner->interrupted(); };
    player = desktop->player(std::move(events));
    player->setRate(rate);
    passPictures();
    return player.get();
}

void ClipPlayer::Engine::passPictures()
{
    if (!player)
        return;
    if (video)
        player->setFrames([clip = owner](const QImage &picture) { Q_EMIT clip->frame(picture); });
    else
        player->setFrames(nullptr);
}

void ClipPlayer::Engine::settle(bool result)
{
    watchdog.stop();
    Pending::settle(owner->m_pending, result);
}

void ClipPlayer::Engine::startReal(const QByteArray &bytes)
{
    loaded = false;
    media::Player *real = backend();
    if (!real) {
        settle(false);
        return;
    }
    real->setBytes(bytes);
    if (!owner->m_pending->result)
        watchdog.start(loadWithinMs);
}

void ClipPlayer::Engine::startFile(const QString &path)
{
    loaded = false;
    media::Player *real = backend();
    if (!real) {
        settle(false);
        return;
    }
    real->setFile(path);
    if (!owner->m_pending->result)
        watchdog.start(loadWithinMs);
}

void ClipPlayer::Engine::mediaStatus(media::Player::Status status)
{
    switch (status) {
    case media::Player::Status::Loaded:
        if (loaded)
            break;
        loaded = true;
        if (player->duration() > 0)
            settle(true);
        else if (owner->m_pending && !owner->m_pending->result)
            watchdog.start(lengthWithinMs);
        break;
    case media::Player::Status::Invalid:
        settle(false);
        break;
    case media::Player::Status::Ended:
        Q_EMIT owner->finished();
        break;
    case media::Player::Status::Other:
        break;
    }
}

ClipPlayer::ClipPlayer(QObject *parent)
    : QObject(parent)
{
    chooseBackend(); // too late only when the process made a media object first
    m_engine = std::make_unique<Engine>(this);
}

void ClipPlayer::chooseBackend()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

ClipPlayer::~ClipPlayer()
{
    // Whoever waits for a load hears that it failed, after this player is gone.
    Pending::settle(m_pending, false);
    m_engine.reset();
}

QCoro::Task<bool> ClipPlayer::load(QByteArray bytes)
{
    return start(std::move(bytes), QString());
}

QCoro::Task<bool> ClipPlayer::loadFile(QString path)
{
    if (m_engine->fake) {
        QFile file(path);
        QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return start(std::move(bytes), QString());
    }
    return start({}, std::move(path));
}

QCoro::Task<bool> ClipPlayer::start(QByteArray bytes, QString path)
{
    Pending::settle(m_pending, false); // an earlier load is overtaken
    auto pending = std::make_shared<Pending>();
    m_pending = pending;
    if (Fake *fake = m_engine->fake) {
        ++fake->loads;
        const auto seconds = fake->decode ? fake->decode(bytes) : Fake::readDuration(bytes);
        QTimer::singleShot(0, this, [this, pending, seconds] {
            if (pending != m_pending)
                return;
            m_engine->fakeDuration = seconds.value_or(0);
            m_engine->fakePosition = 0;
            m_engine->fakePlaying = false;
            Pending::settle(pending, seconds.has_value() && *seconds > 0);
        });
    } else if (path.isEmpty()) {
        m_engine->startReal(bytes);
    } else {
        m_engine->startFile(path);
    }
    // Only the shared state is touched after this wait: the player may be gone by then. The awaiter
    // is named: g++ 12 destroys a braced temporary inside co_await twice.
    Pending::Wait wait {pending};
    const bool loaded = co_await wait;
    co_return loaded;
}

void ClipPlayer::setVideoOutput(bool on)
{
    m_engine->video = on;
    m_engine->passPictures();
}

double ClipPlayer::duration() const
{
    if (m_engine->fake)
        return m_engine->fakeDuration;
    return m_engine->player ? m_engine->player->duration() / 1000.0 : 0;
}

double ClipPlayer::position() const
{
    if (m_engine->fake)
        return m_engine->fakePosition;
    return m_engine->player ? m_engine->player->position() / 1000.0 : 0;
}

void ClipPlayer::setPosition(double seconds)
{
    seconds = std::max(seconds, 0.0);
    if (m_engine->fake) {
        m_engine->fakePosition = std::min(seconds, m_engine->fakeDuration);
        return;
    }
    if (m_engine->player)
        m_engine->player->setPosition(qint64(std::llround(seconds * 1000)));
}

void ClipPlayer::setRate(double rate)
{
    m_engine->rate = rate;
    if (m_engine->player)
        m_engine->player->setRate(rate);
}

bool ClipPlayer::play()
{
    if (Fake *fake = m_engine->fake) {
        if (fake->refusePlay || m_engine->fakeDuration <= 0)
            return false;
        if (!m_engine->fakePlaying) {
            m_engine->fakePlaying = true;
            Q_EMIT started();
        }
        return true;
    }
    media::Player *player = m_engine->player.get();
    if (!player || player->failed() || player->duration() <= 0)
        return false;
    // With no output device the backend's render thread writes to a sink that does not exist
    // and brings the process down: without a device there is no sound to start (a silent video
    // still plays).
    if (!player->hasOutput() && player->hasAudio())
        return false;
    m_engine->wantStart = !player->playing();
    player->play();
    return !player->failed();
}

void ClipPlayer::pause()
{
    m_engine->wantStart = false;
    if (m_engine->fake)
        m_engine->fakePlaying = false;
    else if (m_engine->player)
        m_engine->player->pause();
}

void ClipPlayer::stop()
{
    m_engine->wantStart = false;
    if (m_engine->fake) {
        m_engine->fakePlaying = false;
        m_engine->fakePosition = 0;
    } else if (m_engine->player) {
        m_engine->player->stop();
    }
}

bool ClipPlayer::playing() const
{
    if (m_engine->fake)
        return m_engine->fakePlaying;
    return m_engine->player && m_engine->player->playing();
}

void ClipPlayer::setFakeForTesting(Fake *fake)
{
    installedFake = fake;
}

void ClipPlayer::Fake::advance(double seconds)
{
    const QList<ClipPlayer *> clips = fakeClips();
    for (ClipPlayer *clip : clips) {
        Engine &engine = *clip->m_engine;
        if (engine.fake != this || !engine.fakePlaying)
            continue;
        engine.fakePosition += seconds * engine.rate;
        if (engine.fakePosition < engine.fakeDuration)
            continue;
        engine.fakePosition = engine.fakeDuration;
        engine.fakePlaying = false;
        QMetaObject::invokeMethod(
            clip, [clip] { Q_EMIT clip->finished(); }, Qt::QueuedConnection);
    }
}

void ClipPlayer::Fake::finish()
{
    advance(longestClip * 4);
}

void ClipPlayer::Fake::interrupt()
{
    const QList<ClipPlayer *> clips = fakeClips();
    for (ClipPlayer *clip : clips) {
        if (clip->m_engine->fake == this)
            QMetaObject::invokeMethod(
                clip, [clip] { Q_EMIT clip->interrupted(); }, Qt::QueuedConnection);
    }
}

int ClipPlayer::Fake::playing() const
{
    const QList<ClipPlayer *> &clips = fakeClips();
    return int(std::count_if(clips.begin(), clips.end(),
        [this](ClipPlayer *clip) { return clip->m_engine->fake == this && clip->m_engine->fakePlaying; }));
}

std::optional<double> ClipPlayer::Fake::readDuration(const QByteArray &bytes)
{
    if (auto seconds = wavDuration(bytes))
        return seconds;
    return opusDuration(bytes);
}
