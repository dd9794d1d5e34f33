#include "chat/store/voice_player.h"

#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/numbers.h"
#include "net/path_segment.h"
#include "net/session_link.h"
#include "platform/audio_session.h"
#include "platform/clip_player.h"
#include "chat/store/attachment_cache.h"

using namespace Qt::StringLiterals;

namespace {

// Coroutines log through qWarning(lcPlayer) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcPlayer, "qv.chat.player")

// How long a voice file or a spoken reply is waited for, in seconds.
constexpr double patience = 1200;
// A seek or a start at or past the end lands this far before it, so something is still heard.
constexpr double endMargin = 0.05;
// Between polls that brought no new part.
constexpr double quietPoll = 0.7;
// The service holds a poll for up to 8 s; this is what the answer may take in all.
constexpr double pollTimeout = 20;
// The progress redraws four times a second; nothing depends on the exact beat.
constexpr int tickMs = 250;

const QString attachmentPrefix = u"attachment:"_s;

double backoff(int failures)
{
    return std::min(1.5 * failures, 6.0);
}

double clampPosition(double at, double duration)
{
    return std::min(std::max(at, 0.0), std::max(duration - endMargin, 0.0));
}

std::optional<QString> attachmentId(const QString &name)
{
    if (!name.startsWith(attachmentPrefix))
        return std::nullopt;
    return name.mid(attachmentPrefix.size());
}

// The service sends "reply.ogg" and the file is kept as "reply.m4a", as every device keeps it.
QString cacheName(const QString &name, const std::optional<QString> &attachment)
{
    if (attachment)
        return u"attachment-"_s + *attachment + u".m4a"_s;
    if (name.endsWith(u".ogg"_s))
        return name.chopped(4) + u".m4a"_s;
    return name;
}

// Off the main thread: a cached voice file may be large.
std::optional<QByteArray> readWhole(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// Off the main thread too: the storing steps only touch files, and a long note is megabytes.
bool storeWhole(const QByteArray &bytes, const QString &name, const QString &account)
{
    return AttachmentCache::store(bytes, name, name, account).has_value();
}

} // namespace

// ---- progress

void VoiceProgress::setTime(double time)
{
    if (m_time == time)
        return;
    m_time = time;
    Q_EMIT changed();
}

void VoiceProgress::setDuration(double duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    Q_EMIT changed();
}

void VoiceProgress::setStage(std::optional<std::pair<int, int>> stage)
{
    if (m_stage == stage)
        return;
    m_stage = stage;
    Q_EMIT changed();
}

void VoiceProgress::setWaiting(bool waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    Q_EMIT changed();
}

// ---- the player

struct VoicePlayer::Inner
{
    struct Part
    {
        QByteArray data;
        double seconds = 0;
    };

    ClipPlayer *clip = nullptr; // the platform player of the file or part loaded
    QTimer ticker;
    NewestStamp messages; // dropped by stop(): the loading task of an older message ends
    NewestStamp switches; // a ticket per change of clip: a load overtaken on its way is dropped
    bool switchPending = false; // a clip is being loaded to take over
    std::optional<std::pair<QString, QByteArray>> cache; // memory key and bytes of the last file
    QList<Part> parts;
    int partIndex = -1;
    std::optional<QByteArray> whole;
    bool partsBroken = false;
    bool wholeBroken = false; // the complete file came and would not play: the parts are all
    bool finished = false;
    bool held = false;
    bool resumeAfterHold = false;
};

VoicePlayer &VoicePlayer::shared()
{
    static VoicePlayer *player = new VoicePlayer(); // lives to the end of the process
    return *player;
}

VoicePlayer::VoicePlayer()
    : m_inner(std::make_unique<Inner>())
    , m_progress(new VoiceProgress(this))
{
    m_inner->ticker.setInterval(tickMs);
    connect(&m_inner->ticker, &QTimer::timeout, this, [this] {
        const Inner &inner = *m_inner;
        // While a clip takes over, the old one's position means nothing any more.
        if (inner.clip && !m_scrubbing && !inner.switchPending)
            m_progress->setTime(inner.clip->position() + partStart(inner.partIndex));
    });
}

VoicePlayer::~VoicePlayer() = default;

void VoicePlayer::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT changed();
}

bool VoicePlayer::current(NewestStamp::Ticket ticket, const QString &id) const
{
    return m_inner->messages.isNewest(ticket) && m_active == id;
}

bool VoicePlayer::isActive(const ChatMessage &message, const ChatScope &scope) const
{
    return !m_active.isEmpty() && m_active == message.id() && m_activeScope.projectID == scope.projectID;
}

bool VoicePlayer::isActive(const QString &id, const ChatScope &scope)
{
    const VoicePlayer &player = shared();
    return !player.m_active.isEmpty() && player.m_active == id
        && player.m_activeScope.projectID == scope.projectID;
}

void VoicePlayer::showForTesting(const QString &active, const ChatScope &scope, Phase phase)
{
    m_active = active;
    m_activeScope = scope;
    m_phase = phase;
    Q_EMIT changed();
}

void VoicePlayer::resetForTesting()
{
    stop();
    m_inner->cache.reset();
    m_inner->held = false;
    m_rate = 1.0F;
    Q_EMIT changed();
}

// ---- start and stop

void VoicePlayer::start(
    const ChatMessage &message, const ChatScope &scope, std::function<void(QString)> onVoiceFile)
{
    stop();
    m_activeScope = scope;
    m_active = message.id();
    m_phase = Phase::Loading;
    Q_EMIT changed();
    load(message, scope, std::move(onVoiceFile), m_inner->messages.current());
}

void VoicePlayer::stop()
{
    Inner &inner = *m_inner;
    inner.messages.drop();
    inner.switches.drop();
    inner.switchPending = false;
    stopTicker();
    dropClip();
    if (!m_active.isEmpty())
        endSession();
    const bool wasShown = !m_active.isEmpty() || m_phase != Phase::Idle;
    m_active.clear();
    m_phase = Phase::Idle;
    inner.finished = false;
    inner.parts.clear();
    inner.partIndex = -1;
    inner.whole.reset();
    inner.partsBroken = false;
    inner.wholeBroken = false;
    inner.resumeAfterHold = false;
    m_progress->setTime(0);
    m_progress->setDuration(0);
    m_progress->setStage(std::nullopt);
    m_progress->setWaiting(false);
    if (wasShown)
        Q_EMIT changed();
}

// ---- loading

QCoro::Task<> VoicePlayer::load(ChatMessage message, ChatScope scope,
    std::function<void(QString)> onVoiceFile, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    const QString id = message.id();
    bool broke = false;
    try {
        co_await loadSteps(std::move(message), scope, std::move(onVoiceFile), ticket);
    } catch (const std::exception &error) {
        qWarning(lcPlayer) << "voice load ended:" << error.what();
        broke = true;
    } catch (...) {
        qWarning(lcPlayer) << "voice load ended";
        broke = true;
    }
    // Nobody awaits this task: a failure must become the message's state, not vanish.
    if (broke && self && current(ticket, id))
        fail(id, scope);
}

QCoro::Task<> VoicePlayer::loadSteps(ChatMessage message, ChatScope scope,
    std::function<void(QString)> onVoiceFile, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    const QString id = message.id();
    const QString asker = SessionLink::shared().currentUser();
    QString name = recordingName(message.voiceFile.value_or(QString()));
    if (name.isEmpty()) {
        if (message.seq <= 0) {
            fail(id, scope);
            co_return;
        }
        name = co_await prepare(message.seq, scope, id, ticket);
        if (!self)
            co_return;
        if (!name.isEmpty() && onVoiceFile)
            onVoiceFile(name);
    }
    if (!current(ticket, id))
        co_return;
    if (SessionLink::shared().currentUser() != asker) {
        stop(); // as below: the reply was asked for by another account
        co_return;
    }
    if (name.isEmpty()) {
        // The reply ended without a file: what was heard of its parts must not go on playing
        // under a bar that says the message failed.
        dropClip();
        fail(id, scope);
        co_return;
    }

    const auto attachment = attachmentId(name);
    const QString stored = cacheName(name, attachment);
    const QString user = SessionLink::shared().currentUser();
    const QString account = scope.storageKey(user);
    const QString memoryKey = account + u':' + stored;

    std::optional<QByteArray> bytes;
    bool fetched = false;
    if (m_inner->cache && m_inner->cache->first == memoryKey) {
        bytes = m_inner->cache->second;
    } else {
        const auto file = user.isEmpty() ? std::nullopt : AttachmentCache::cached(stored, account);
        if (file) {
            QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readWhole, *file);
            bytes = co_await reading;
            if (!self)
                co_return;
        }
        if (!bytes) {
            const auto segment = pathSegment(attachment.value_or(name));
            if (segment) {
                const QString path = attachment ? u"webapi/files/"_s + *segment + u"?playback=1"_s
                                                : u"webapi/voice-file/"_s + *segment;
                bytes = co_await fetchPatiently(scope.path(path), id, ticket);
                if (!self)
                    co_return;
                fetched = bytes.has_value();
            }
        }
    }
    const bool sameUser = SessionLink::shared().currentUser() == user;
    if (fetched && sameUser && !user.isEmpty()) {
        QFuture<bool> storing = QtConcurrent::run(storeWhole, *bytes, stored, account);
        co_await storing;
        if (!self)
            co_return;
    }

    if (!current(ticket, id))
        co_return;
    if (SessionLink::shared().currentUser() != user) {
        // The audio belongs to the account that asked. Left loading, the bar would spin on with
        // nothing to end it and a tap on it would do nothing: the player lets go instead.
        stop();
        co_return;
    }
    Inner &inner = *m_inner;
    if (!bytes) {
        if (inner.partIndex < 0)
            fail(id, scope);
        co_return; // with parts in play, what was heard stands
    }
    inner.cache = std::pair(memoryKey, *bytes);
    m_progress->setStage(std::nullopt);
    if (inner.partIndex < 0) {
        co_await playWhole(*bytes, 0, true);
    } else {
        inner.whole = *bytes;
        if (m_phase == Phase::Loading)
            co_await playWhole(*bytes, partEnd(inner.partIndex), true);
    }
}

QCoro::Task<std::optional<QByteArray>> VoicePlayer::fetchPatiently(
    QString path, QString id, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    const double deadline = Clock::shared().now() + patience;
    int failures = 0;
    while (self && current(ticket, id) && Clock::shared().now() < deadline) {
        try {
            QByteArray bytes = co_await API::fetch(path);
            if (self && current(ticket, id))
                m_progress->setWaiting(false);
            co_return bytes;
        } catch (const API::Failed &failure) {
            if (verdict(failure))
                co_return std::nullopt;
        } catch (const API::Unauthorized &) {
            co_return std::nullopt;
        } catch (const std::exception &error) {
            qInfo(lcPlayer) << "voice fetch failed, trying again:" << error.what();
        }
        if (!self || !current(ticket, id))
            co_return std::nullopt;
        ++failures;
        m_progress->setWaiting(failures >= 2);
        co_await Clock::shared().sleep(backoff(failures));
    }
    co_return std::nullopt;
}

bool VoicePlayer::verdict(const API::Failed &failure)
{
    const int status = failure.status;
    const bool gateway = status == 502 || status == 503 || status == 504 || (status >= 520 && status <= 530);
    return !gateway || !failure.code.isEmpty();
}

// ---- spoken replies

QCoro::Task<QString> VoicePlayer::prepare(qint64 seq, ChatScope scope, QString id, NewestStamp::Ticket ticket)
{
    QPointer self(this);
    const double deadline = Clock::shared().now() + patience;
    int failures = 0;
    bool retry = true;
    while (true) {
        if (!self || !current(ticket, id) || Clock::shared().now() >= deadline)
            co_return QString();
        QString path = u"webapi/messages/"_s + QString::number(seq) + u"/voice?wait=8"_s;
        if (!m_inner->partsBroken)
            path += u"&have="_s + QString::number(m_inner->parts.size());
        if (retry)
            path += u"&retry=1"_s;

        std::optional<QJsonObject> reply;
        bool final = false;
        try {
            reply = co_await API::raw(scope.path(path), "POST", pollTimeout, scope.fields());
        } catch (const API::Failed &failure) {
            final = verdict(failure);
        } catch (const API::Unauthorized &) {
            final = true;
        } catch (const std::exception &error) {
            qInfo(lcPlayer) << "spoken reply poll failed, trying again:" << error.what();
        }
        if (!self || !current(ticket, id) || final)
            co_return QString();
        if (reply && !reply->contains(u"status"_s) && !reply->contains(u"voice_url"_s))
            reply.reset(); // an answer that says nothing is a bad one
        if (!reply) {
            ++failures;
            m_progress->setWaiting(failures >= 2);
            co_await Clock::shared().sleep(backoff(failures));
            continue;
        }

        m_progress->setWaiting(false);
        const QJsonValue url = reply->value(u"voice_url"_s);
        if (url.isString() && !url.toString().isEmpty())
            co_return recordingName(url.toString());
        if (reply->value(u"status"_s) != QJsonValue(u"pending"_s))
            co_return QString();

        const int total = reply->value(u"total"_s).toInt();
        const int done = reply->value(u"done"_s).toInt();
        m_progress->setStage(total >= 1 ? std::optional(std::pair(done, total)) : std::nullopt);

        QJsonArray listed;
        const QJsonValue parts = reply->value(u"parts"_s);
        if (!m_inner->partsBroken && parts.isArray()) {
            listed = parts.toArray();
            if (!std::all_of(
                    listed.begin(), listed.end(), [](const QJsonValue &entry) { return entry.isObject(); }))
                listed = {};
        }
        const qsizetype held = m_inner->parts.size();
        bool firstFailed = listed.size() <= held; // nothing new counts as a quiet poll
        for (qsizetype at = held; at < listed.size(); ++at) {
            const QJsonObject entry = listed.at(at).toObject();
            const auto index = Numbers::integerOf(entry.value(u"index"_s));
            const QJsonValue seconds = entry.value(u"seconds"_s);
            std::optional<QByteArray> bytes;
            if (index && *index == m_inner->parts.size() && seconds.isDouble()) {
                const QString partPath = u"webapi/messages/"_s + QString::number(seq) + u"/voice-part/"_s
                    + QString::number(*index);
                bytes = co_await fetchPatiently(scope.path(partPath), id, ticket);
                if (!self || !current(ticket, id))
                    co_return QString();
            }
            if (!bytes) {
                // From here on the reply is heard from its complete file alone.
                m_inner->partsBroken = true;
                firstFailed = at == held;
                break;
            }
            m_inner->parts.append({*bytes, seconds.toDouble()});
            partLanded();
        }
        if (firstFailed) {
            co_await Clock::shared().sleep(quietPoll);
            if (!self)
                co_return QString();
        }
        failures = 0;
        retry = false;
    }
}

void VoicePlayer::partLanded()
{
    Inner &inner = *m_inner;
    m_progress->setDuration(std::max(m_progress->duration(), partEnd(int(inner.parts.size()) - 1)));
    if (inner.switchPending)
        return; // the clip on its way goes on from there when it ends
    if (inner.partIndex < 0) {
        if (!inner.clip)
            playPart(0, 0, true);
    } else if (m_phase == Phase::Loading && inner.partIndex + 1 < inner.parts.size()) {
        playPart(inner.partIndex + 1, 0, true);
    }
}

double VoicePlayer::partStart(int index) const
{
    double sum = 0;
    for (int i = 0; i < index && i < m_inner->parts.size(); ++i)
        sum += m_inner->parts.at(i).seconds;
    return sum;
}

double VoicePlayer::partEnd(int index) const
{
    return partStart(index + 1);
}

// ---- playing

// Neither switch throws (a clip's load answers false instead), so the callers that do not await
// them lose nothing.
QCoro::Task<> VoicePlayer::playWhole(QByteArray bytes, double at, bool sound)
{
    QPointer self(this);
    Inner &inner = *m_inner;
    const NewestStamp::Ticket message = inner.messages.current();
    const NewestStamp::Ticket ticket = inner.switches.next();
    inner.switchPending = true;
    auto fresh = std::make_unique<ClipPlayer>();
    const bool loaded = co_await fresh->load(bytes);
    if (!self || !inner.messages.isNewest(message) || !inner.switches.isNewest(ticket))
        co_return;
    inner.switchPending = false;
    if (!loaded) {
        if (inner.partIndex < 0) {
            fail(m_active, m_activeScope);
            co_return;
        }
        // The parts are all there is now. Once they have run out nothing more will come, and a
        // bar left loading could not be tapped again.
        inner.whole.reset();
        inner.wholeBroken = true;
        const bool ended = m_phase == Phase::Playing && (!inner.clip || !inner.clip->playing());
        if (ended && inner.partIndex + 1 < inner.parts.size())
            playPart(inner.partIndex + 1, 0, true);
        else if (ended || m_phase == Phase::Loading)
            fail(m_active, m_activeScope);
        co_return;
    }
    adopt(std::move(fresh));
    inner.partIndex = -1;
    inner.parts.clear();
    inner.whole.reset();
    inner.finished = false;
    const double position = clampPosition(at, inner.clip->duration());
    inner.clip->setPosition(position);
    m_progress->setDuration(inner.clip->duration());
    m_progress->setTime(position);
    if (sound) {
        play();
    } else {
        stopTicker();
        setPhase(Phase::Paused);
    }
}

QCoro::Task<> VoicePlayer::playPart(int index, double at, bool sound)
{
    QPointer self(this);
    Inner &inner = *m_inner;
    if (index < 0 || index >= inner.parts.size()) {
        inner.partsBroken = true;
        co_return;
    }
    const NewestStamp::Ticket message = inner.messages.current();
    const NewestStamp::Ticket ticket = inner.switches.next();
    inner.switchPending = true;
    auto fresh = std::make_unique<ClipPlayer>();
    const bool loaded = co_await fresh->load(inner.parts.at(index).data);
    if (!self || !inner.messages.isNewest(message) || !inner.switches.isNewest(ticket))
        co_return;
    inner.switchPending = false;
    if (!loaded) {
        inner.partsBroken = true;
        // The part before ended and this one will not play: wait at its end for the complete
        // file, which only takes over from a player that waits.
        if (m_phase == Phase::Playing && (!inner.clip || !inner.clip->playing())) {
            stopTicker();
            m_progress->setTime(partEnd(inner.partIndex));
            setPhase(Phase::Loading);
        }
        co_return;
    }
    adopt(std::move(fresh));
    inner.partIndex = index;
    const double position = clampPosition(at, inner.clip->duration());
    inner.clip->setPosition(position);
    m_progress->setTime(partStart(index) + position);
    if (sound) {
        play();
    } else {
        stopTicker();
        setPhase(Phase::Paused);
    }
}

void VoicePlayer::adopt(std::unique_ptr<ClipPlayer> clip)
{
    dropClip();
    ClipPlayer *fresh = clip.release();
    fresh->setParent(this);
    fresh->setRate(m_rate);
    connect(fresh, &ClipPlayer::finished, this, [this, fresh] { clipFinished(fresh); });
    // The output device went away: what plays pauses and stays paused.
    connect(fresh, &ClipPlayer::interrupted, this, &VoicePlayer::pause);
    m_inner->clip = fresh;
}

void VoicePlayer::dropClip()
{
    ClipPlayer *clip = std::exchange(m_inner->clip, nullptr);
    if (!clip)
        return;
    disconnect(clip, nullptr, this, nullptr);
    clip->stop();
    clip->deleteLater(); // it may be the one reporting right now
}

void VoicePlayer::play()
{
    Inner &inner = *m_inner;
    if (inner.held) {
        inner.resumeAfterHold = true;
        setPhase(Phase::Paused);
        return;
    }
    beginSession();
    const bool started = inner.clip && inner.clip->play();
    setPhase(started ? Phase::Playing : Phase::Failed);
    tick();
}

void VoicePlayer::tick()
{
    m_inner->ticker.start();
}

void VoicePlayer::stopTicker()
{
    m_inner->ticker.stop();
}

void VoicePlayer::clipFinished(ClipPlayer *clip)
{
    Inner &inner = *m_inner;
    if (clip != inner.clip)
        return; // a clip that was replaced meanwhile
    if (inner.partIndex < 0) {
        stopTicker();
        inner.finished = true;
        clip->setPosition(0);
        m_progress->setTime(0);
        setPhase(Phase::Paused);
        endSession();
        return;
    }
    const double end = partEnd(inner.partIndex);
    m_progress->setTime(end);
    if (inner.whole) {
        playWhole(*inner.whole, end, true);
    } else if (inner.partIndex + 1 < inner.parts.size()) {
        playPart(inner.partIndex + 1, 0, true);
    } else if (inner.wholeBroken) {
        fail(m_active, m_activeScope);
    } else {
        stopTicker();
        setPhase(Phase::Loading);
    }
}

void VoicePlayer::fail(const QString &id, const ChatScope &scope)
{
    if (m_active != id || !(m_activeScope == scope))
        return; // a late failure of a message no longer served
    stopTicker();
    // A clip still on its way must not start a message that has failed.
    m_inner->switches.drop();
    m_inner->switchPending = false;
    m_progress->setWaiting(false);
    setPhase(Phase::Failed);
}

void VoicePlayer::pause()
{
    if (m_phase != Phase::Playing)
        return;
    if (m_inner->clip)
        m_inner->clip->pause();
    setPhase(Phase::Paused);
}

void VoicePlayer::resume()
{
    Inner &inner = *m_inner;
    if (!inner.clip || m_phase != Phase::Paused)
        return;
    beginSession();
    if (inner.finished) {
        inner.finished = false;
        inner.clip->setPosition(0);
        m_progress->setTime(0);
    }
    if (inner.clip->play()) {
        setPhase(Phase::Playing);
        tick();
    }
}

void VoicePlayer::seek(double seconds)
{
    Inner &inner = *m_inner;
    if (!inner.clip || !std::isfinite(seconds))
        return;
    if (inner.partIndex < 0) {
        const double position = clampPosition(seconds, inner.clip->duration());
        inner.finished = false;
        inner.clip->setPosition(position);
        m_progress->setTime(position);
        return;
    }
    const Phase before = m_phase;
    const double start = partStart(inner.partIndex);
    const double length = inner.clip->duration();
    if (start <= seconds && seconds < start + length && m_phase != Phase::Loading) {
        const double position = clampPosition(seconds - start, length);
        inner.clip->setPosition(position);
        m_progress->setTime(start + position);
        return;
    }
    if (inner.whole) {
        playWhole(*inner.whole, seconds, before != Phase::Paused);
        return;
    }
    const int last = int(inner.parts.size()) - 1;
    const double target = std::min(std::max(seconds, 0.0), std::max(partEnd(last) - endMargin, 0.0));
    int part = 0;
    while (part < last && partEnd(part) <= target)
        ++part;
    playPart(part, target - partStart(part), before != Phase::Paused);
}

void VoicePlayer::cycleRate()
{
    if (m_rate >= 2.0F)
        m_rate = 1.0F;
    else if (m_rate >= 1.5F)
        m_rate = 2.0F;
    else
        m_rate = 1.5F;
    if (m_inner->clip)
        m_inner->clip->setRate(m_rate);
    Q_EMIT changed();
}

// ---- recordings and the audio session

void VoicePlayer::holdForRecording()
{
    Inner &inner = *m_inner;
    inner.held = true;
    if (m_active.isEmpty())
        return;
    if (m_phase == Phase::Playing) {
        pause();
        inner.resumeAfterHold = true;
    } else if (m_phase == Phase::Loading) {
        inner.resumeAfterHold = true;
    }
}

void VoicePlayer::releaseHold()
{
    Inner &inner = *m_inner;
    if (!inner.held)
        return;
    inner.held = false;
    if (std::exchange(inner.resumeAfterHold, false) && m_phase == Phase::Paused)
        resume();
}

void VoicePlayer::beginSession()
{
    AudioSession &session = AudioSession::shared();
    // While a voice conversation holds the audio, the session is set the way it needs it.
    if (session.voiceHeld())
        return;
    try {
        session.setCategory(AudioSession::Category::Playback, AudioSession::Mode::SpokenAudio, {});
        session.setActive(true);
    } catch (const AudioSession::Failed &failure) {
        qCInfo(lcPlayer) << "audio session not set for playback:" << failure.reason;
    }
}

void VoicePlayer::endSession()
{
    AudioSession &session = AudioSession::shared();
    // A recording's or a call's session is theirs to end.
    if (session.configuration().category != AudioSession::Category::Playback)
        return;
    try {
        session.setActive(false, true);
    } catch (const AudioSession::Failed &failure) {
        qCInfo(lcPlayer) << "audio session not released:" << failure.reason;
    }
}

// ---- names

QString VoicePlayer::recordingName(const QString &address)
{
    QStringView path(address);
    if (const qsizetype query = path.indexOf(u'?'); query >= 0)
        path = path.first(query);
    if (const qsizetype fragment = path.indexOf(u'#'); fragment >= 0)
        path = path.first(fragment);
    // An address of a folder names no recording.
    if (path.endsWith(u'/'))
        return {};
    const auto pieces = path.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last().toString();
}
