/*
 * Runs one coaching session from start to close. Words reach the service as text segments posted
 * one at a time, or as audio frames over a web socket with device dictation standing in while that
 * line is down. Replies from the segment call, the socket and the 2 s poll all pass through one
 * gate that accepts rising sequence numbers. A fresh cue is then spoken into headphones by the
 * device voice or, failing that, from a streamed speech request. Counters for lifecycle, capture,
 * pump and speech let a coroutine that wakes late see that its turn has passed.
 */
#include "coach/coach_engine.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QJsonObject>
#include <QPointer>
#include <QUuid>
#include <QWebSocket>

#include <cmath>
#include <exception>
#include <memory>
#include <utility>

#include "coach/coach_api.h"
#include "coach/coach_dictation.h"
#include "coach/coach_ear.h"
#include "coach/coach_local_voice.h"
#include "coach/coach_speaker.h"
#include "coach/coach_text.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/graphemes.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/app_phase.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype coachLineLimit = 2000;
constexpr double coachPollEvery = 2.0;
constexpr double coachRetryAfter = 1.5;
// For this long after a cue ends, the earbud's microphone is still taken to hear it: audio is
// withheld and lines are marked as spoken over the cue.
constexpr double coachOverCueSpan = 1.5;
constexpr double coachPrepLimit = 125.0;
constexpr double coachReadyFlash = 0.9;
constexpr double coachOldestCue = 15.0;
// Negative so that a cue stamped up to 5 s ahead of this device's clock is still said.
constexpr double coachEarliestCue = -5.0;
// Sends of one segment in all, the first included.
constexpr int coachSends = 3;
constexpr double coachSpeechLimit = 75.0;
constexpr double coachPermissionTurn = 0.001;
constexpr double coachRewireAfter = 0.5;
constexpr double coachStableLine = 30.0;

QString noInputText()
{
    return CoachText::offline();
}

std::unique_ptr<CoachEngine> &coachSharedEngine()
{
    static std::unique_ptr<CoachEngine> engine;
    return engine;
}

QString coachTrimmed(const QString &text)
{
    // Trimmed before the cut, so blanks around the text do not use up the limit.
    return Graphemes::left(text.trimmed(), coachLineLimit);
}

// The status a failure carries: -1 for a lost sign-in, 0 for anything that is no service answer.
int coachStatusOf(const std::exception_ptr &error)
{
    // An exception_ptr cannot be inspected directly; throwing it again is how its type is read.
    try {
        std::rethrow_exception(error);
    } catch (const API::Unauthorized &) {
        return -1;
    } catch (const API::Failed &failed) {
        return failed.status;
    } catch (...) {
        return 0;
    }
}

QJsonObject startBody(const QString &goal, const QString &language)
{
    return {{u"goal"_s, goal}, {u"language"_s, language}};
}

QJsonObject segmentBody(const CoachEngine::Segment &segment, bool speakerActive)
{
    return {{u"request_id"_s, segment.requestID}, {u"text"_s, segment.text},
        {u"speaker_active"_s, speakerActive}};
}

QString segmentsPath(const QString &id)
{
    return CoachAPI::sessionPath(id, u"segments"_s);
}

bool hasEnded(const CoachSession &session)
{
    return session.status == u"ended";
}

QString endedText()
{
    // Worded through a made-up 409, so a session found ended by the poll reads the same as one the
    // service refuses.
    return CoachText::failure(API::Failed(409, {}, {}));
}

// A stop request resumes the stopped task at once, and that task may clear the handle itself:
// the handle is taken out first so that it outlives its own request.
void stopTask(std::optional<std::stop_source> &handle)
{
    std::optional<std::stop_source> stopping = std::exchange(handle, std::nullopt);
    if (stopping)
        stopping->request_stop();
}

// One letter of each script the coach speaks: Hebrew, Latin and Cyrillic.
QStringList warmSamples()
{
    return {u"\u05D0"_s, u"a"_s, u"\u0430"_s};
}

} // namespace

// In a named namespace: the frames of the engine's coroutines hold it, and a type of no linkage
// may not stand in them.
namespace coach_engine {

// The service's answer to an end request: its failure, or none when it ended the session.
struct EndAnswer
{
    std::exception_ptr error;
};

// Returns the failure as a value, so that both callers can sort out a 409, which they count as
// already ended, after the wait.
QCoro::Task<EndAnswer> endOnService(QString id)
{
    EndAnswer answered;
    try {
        const QString path = CoachAPI::sessionPath(id, u"end"_s);
        const QJsonObject body;
        const CoachSession answer = co_await CoachAPI::call<CoachSession>(path, body);
        Q_UNUSED(answer);
    } catch (...) {
        answered.error = std::current_exception();
    }
    co_return answered;
}

} // namespace coach_engine

CoachEngine::CoachEngine(QObject *parent)
    : QObject(parent)
    , m_earbudMic(Defaults::flag(u"coach.mic.earbud"_s))
{ }

CoachEngine::~CoachEngine()
{
    // Every wait of the engine ends with it: a redial or a speech deadline still waiting would
    // otherwise hold its task until its time came, or for ever once the app has quit.
    stopTask(m_pump);
    // Stopping wakes each waiting coroutine, which then sees its stop token or its cleared
    // QPointer and leaves.
    stopTask(m_poller);
    stopTask(m_reconnectTask);
    std::stop_source flash = std::exchange(m_flash, std::stop_source());
    flash.request_stop();
    std::stop_source speech = std::exchange(m_speechTimer, std::stop_source());
    speech.request_stop();
    // A speech request still on its way goes with the engine, as its child: nothing else would
    // delete it, and a deferred delete is never run once the app's loop has ended. The shared
    // engine goes after the application, when the network it spoke through is gone: that one is
    // left as it is.
    QNetworkReply *reply = m_speechReply.data();
    if (reply && QCoreApplication::instance()) {
        reply->disconnect(this);
        reply->abort();
        reply->setParent(this);
    }
}

CoachEngine &CoachEngine::shared()
{
    if (!coachSharedEngine())
        makeShared();
    return *coachSharedEngine();
}

void CoachEngine::makeShared()
{
    if (!coachSharedEngine())
        coachSharedEngine() = std::make_unique<CoachEngine>();
}

// Notes the moment speech ends, which opens the 1.5 s window that say() and capture() test.
// Repeated calls with the same value neither move that moment nor signal a change.
void CoachEngine::setSpeaking(bool on)
{
    if (m_speaking == on)
        return;
    if (m_speaking && !on)
        m_spokeAt = Clock::shared().now();
    m_speaking = on;
    Q_EMIT changed();
}

bool CoachEngine::holdsSession(const QString &id) const
{
    return m_session && m_session->id == id;
}

// Opens a session on the service and brings up its audio. Does nothing while another start is
// under way, while a session is held or for a blank goal. A failure leaves no session, just the
// failure text.
QCoro::Task<> CoachEngine::start(QString goal, QString language, bool microphone)
{
    const QString trimmed = coachTrimmed(goal);
    if (m_starting || m_session || trimmed.isEmpty())
        co_return;
    m_starting = true;
    m_failure.clear();
    // close() raises the lifecycle number, so a reply that arrives after it no longer matches this
    // ticket and is dropped.
    const qint64 ticket = m_lifecycle;
    Q_EMIT changed();
    QPointer self(this);
    std::optional<CoachSession> record;
    std::exception_ptr error;
    try {
        const QString path = CoachAPI::sessionsPath();
        const QJsonObject body = startBody(trimmed, language);
        CoachSession answer = co_await CoachAPI::call<CoachSession>(path, body);
        record = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || m_lifecycle != ticket)
        co_return;
    if (record) {
        // The service's choice of language wins over the requested one; the dictation made later
        // follows it.
        m_language = record->language.value_or(language);
        m_cue.reset();
        m_queue.clear();
        // Sequence numbers belong to one session: with an old cursor of 40, the new session's
        // replies 1 to 40 would be taken for repeats.
        m_responseCursor = 0;
        adopt(std::move(*record));
        m_wantsMic = microphone;
        co_await resume();
        if (!self)
            co_return;
    } else {
        m_failure = CoachText::failure(error);
    }
    // After a close the flag has been reset already and may belong to a newer start, so a stale
    // run leaves it alone.
    if (m_lifecycle == ticket)
        m_starting = false;
    Q_EMIT changed();
}

void CoachEngine::adopt(CoachSession session)
{
    const std::optional<CoachPrep> prep = session.prep;
    // Stored before notePrep(), which may launch a coroutine that runs at once and looks for the
    // session. The preparation state is copied out first because the record is moved.
    m_session = std::move(session);
    notePrep(prep);
    Q_EMIT changed();
}

QCoro::Task<> CoachEngine::resume()
{
    if (!m_session)
        co_return;
    // Comes first so that the headphone state is known before a reply can bring a cue to say.
    // Opening the audio comes last because it may wait.
    watchRoute();
    poll();
    startPump();
    co_await openAudio();
}

// Silences everything at once but keeps the session until the service answers. Success or a 409
// closes it; with any other failure the session stays and the reason is shown.
QCoro::Task<> CoachEngine::end()
{
    if (!m_session || m_ending)
        co_return;
    const QString id = m_session->id;
    m_ending = true;
    const qint64 ticket = m_lifecycle;
    // Cleared before the audio stops, so a listen() that is still waiting finds the microphone no
    // longer wanted.
    m_wantsMic = false;
    stopTask(m_poller);
    stopTask(m_pump);
    // A pump stopped in the middle of a request finds its number stale and cannot clear the handle
    // of a later pump.
    ++m_pumpRun;
    m_queue.clear();
    m_overCue.clear();
    quiet();
    Q_EMIT changed();
    QPointer self(this);
    const std::exception_ptr error = (co_await coach_engine::endOnService(id)).error;
    if (!self)
        co_return;
    if (!error) {
        // The session may have been closed or replaced during the wait, and an answer about the
        // old id must not close the new one.
        if (holdsSession(id)) {
            m_failure.clear();
            close();
        }
    } else if (coachStatusOf(error) == 409) {
        if (holdsSession(id))
            close();
    } else if (holdsSession(id)) {
        m_failure = CoachText::failure(error);
    }
    if (m_lifecycle == ticket)
        m_ending = false;
    Q_EMIT changed();
}

// Ends a session by id alone, without touching the one held here. A 409 counts as success because
// the session is over either way.
QCoro::Task<> CoachEngine::endStale(QString id)
{
    QPointer self(this);
    const std::exception_ptr error = (co_await coach_engine::endOnService(id)).error;
    if (!self)
        co_return;
    m_failure = !error || coachStatusOf(error) == 409 ? QString() : CoachText::failure(error);
    Q_EMIT changed();
}

// Stops microphone, voice and route watching and gives the audio session back. The session record
// stays, so end() can use this while it waits for the service.
void CoachEngine::quiet()
{
    stopListening();
    hush();
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    m_player.reset();
    if (m_sessionActive) {
        try {
            AudioSession::shared().setActive(false, true);
        } catch (const AudioSession::Failed &) {
            // deactivating is a courtesy to other apps; a refusal changes nothing for us
        }
        m_sessionActive = false;
    }
}

// Returns the engine to its idle state. The failure text is left alone on purpose of its callers:
// those that close because of an error set it first, and it stays on show afterwards.
void CoachEngine::close()
{
    // Raised before anything is stopped, because stopping can resume a waiting coroutine at once
    // and it must already see the new number.
    ++m_lifecycle;
    m_starting = false;
    m_ending = false;
    m_replaying = false;
    m_responseCursor = 0;
    m_wantsMic = false;
    m_interruptionActive = false;
    stopTask(m_poller);
    stopTask(m_pump);
    // The set only marks segments still waiting; with the queue gone its entries mean nothing.
    m_queue.clear();
    m_overCue.clear();
    quiet();
    dropDictation();
    // Dictation that gave up bars the device's ears for its session; the next one may try them
    // again.
    m_localEars = true;
    // The exchange leaves a fresh stop source behind for the next session, since a stopped one
    // cannot be used again.
    std::stop_source flash = std::exchange(m_flash, std::stop_source());
    flash.request_stop();
    m_session.reset();
    m_cue.reset();
    m_queuedCue.reset();
    m_preparing = false;
    m_prepared = false;
    m_prepProgress = 0;
    m_prepSince.reset();
    m_generalList = false;
    Q_EMIT changed();
}

// Queues one line, typed or dictated, for the pump. Blank lines and lines given during preparation
// or ending are dropped.
void CoachEngine::say(const QString &text)
{
    const QString line = coachTrimmed(text);
    if (!m_session || m_ending || m_preparing || line.isEmpty())
        return;
    // Made once per line and kept in the queue, so each retry carries the same id.
    const QString requestID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Marks a line that may contain the cue itself. With a cue that ended at 10.0 s, a line at
    // 11.2 s is marked and one at 11.6 s is not.
    if (m_earbudMic && (m_speaking || Clock::shared().now() - m_spokeAt < coachOverCueSpan))
        m_overCue.insert(requestID);
    m_queue.append({requestID, line});
    startPump();
    Q_EMIT changed();
}

void CoachEngine::startPump()
{
    if (m_pump || m_queue.isEmpty())
        return;
    const qint64 run = ++m_pumpRun;
    // Set before drain() is called, because the coroutine starts running inside the call and may
    // clear the handle before it returns.
    m_pump.emplace();
    QCoro::connect(drain(run, m_pump->get_token()), this, [] {});
}

// Sends queued segments strictly one after another. A segment stays at the head until it has been
// answered, refused or tried three times, so order is kept and nothing leaves the queue on the
// mere attempt.
QCoro::Task<> CoachEngine::drain(qint64 run, std::stop_token stop)
{
    QPointer self(this);
    int failures = 0;
    try {
        while (true) {
            if (m_queue.isEmpty() || !m_session || stop.stop_requested())
                break;
            // Copied, because the queue may be cleared while the request is on its way.
            const Segment head = m_queue.first();
            const QString id = m_session->id;
            const QJsonObject body = segmentBody(head, m_overCue.contains(head.requestID));
            const QString path = segmentsPath(id);
            std::optional<CoachSegmentReply> answer;
            std::exception_ptr error;
            try {
                CoachSegmentReply reply = co_await CoachAPI::call<CoachSegmentReply>(
                    CoachAPI::sessionPath(id, u"segments"_s), body);
                answer = std::move(reply);
            } catch (...) {
                error = std::current_exception();
            }
            if (!self)
                co_return;
            if (answer) {
                // An answer for a session that is gone, or for a pump that was replaced, must not
                // take the head off the queue: that head may be another segment.
                if (!holdsSession(id) || stop.stop_requested() || m_pumpRun != run || m_queue.isEmpty())
                    break;
                m_overCue.remove(m_queue.takeFirst().requestID);
                // A failure reported by the poll stays until the poll itself succeeds; a segment
                // that got through does not disprove it.
                if (!m_pollFailed)
                    m_failure.clear();
                take(*answer, true);
                failures = 0;
                continue;
            }
            if (stop.stop_requested() || !holdsSession(id) || m_queue.isEmpty())
                break;
            m_failure = CoachText::failure(error);
            const int status = coachStatusOf(error);
            // Lost sign-in, 403 and 409 concern the whole session, so it closes with the reason on
            // show. close() has emptied the pump handle already, hence the direct return.
            if (status == -1 || status == 403 || status == 409) {
                close();
                co_return;
            }
            // Any other status up to 499 is a refusal of this one segment. Sending it again would
            // not help, so it is dropped and the next one goes out.
            if (status > 0 && status <= 499) {
                m_overCue.remove(m_queue.takeFirst().requestID);
                failures = 0;
                Q_EMIT changed();
                continue;
            }
            Q_EMIT changed();
            // Reached for a network failure or a status of 500 and above. With 0 and then 1
            // failures counted it waits 1.5 s and sends again; with 2 counted, 2 + 1 is not below
            // 3 and the segment is dropped.
            if (failures + 1 < coachSends) {
                co_await Clock::shared().sleep(coachRetryAfter, stop);
                if (!self)
                    co_return;
                ++failures;
                continue;
            }
            m_overCue.remove(m_queue.takeFirst().requestID);
            failures = 0;
        }
    } catch (...) {
        // Nothing above throws past its own catch; a fault here must still not leave the pump
        // marked as running.
    }
    // Just the run that is still current may mark the pump as idle.
    if (self && m_pumpRun == run)
        m_pump.reset();
}

void CoachEngine::poll()
{
    if (m_poller)
        return;
    m_poller.emplace();
    QCoro::connect(pollLoop(m_poller->get_token()), this, [] {});
}

QCoro::Task<> CoachEngine::pollLoop(std::stop_token stop)
{
    QPointer self(this);
    try {
        while (!stop.stop_requested()) {
            // Waits first, since a start has just delivered a record. The wait begins after the
            // previous refresh has finished, so this loop never has two of them under way.
            co_await Clock::shared().sleep(coachPollEvery, stop);
            if (stop.stop_requested() || !self)
                co_return;
            co_await refresh();
            if (!self)
                co_return;
        }
    } catch (...) {
        // refresh() turns every failure into the failure line; nothing is left to report.
    }
}

// Reads the session again and then fetches replies that came by no other way. Used by the poll and
// when the app becomes active; without a session it does nothing.
QCoro::Task<> CoachEngine::refresh()
{
    if (!m_session)
        co_return;
    const QString id = m_session->id;
    QPointer self(this);
    std::optional<CoachSession> record;
    std::exception_ptr error;
    try {
        const QString path = CoachAPI::sessionPath(id);
        CoachSession answer = co_await CoachAPI::call<CoachSession>(path);
        record = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    // The answer counts just for the session it was asked about.
    if (!self || !holdsSession(id))
        co_return;
    if (!record) {
        const QString text = CoachText::failure(error);
        // A failure without a text leaves the line on show as it was.
        if (!text.isEmpty()) {
            m_failure = text;
            m_pollFailed = true;
            Q_EMIT changed();
        }
        co_return;
    }
    // Clears the text after a failed poll is followed by a good one; failures from elsewhere are
    // not wiped by each 2 s read.
    if (m_pollFailed) {
        m_failure.clear();
        m_pollFailed = false;
    }
    if (hasEnded(*record)) {
        // Set before close(), which keeps the failure text.
        m_failure = endedText();
        close();
        co_return;
    }
    adopt(std::move(*record));
    co_await replay();
}

// Fetches the replies after the cursor and feeds them through take(). It runs after each good poll
// and whenever the audio line becomes ready, which fills the gap left while the line was down.
QCoro::Task<> CoachEngine::replay()
{
    if (!m_session || m_ending || m_replaying)
        co_return;
    const QString id = m_session->id;
    const qint64 ticket = m_lifecycle;
    // The poll and the socket can both ask for a replay; the flag lets one run at a time.
    m_replaying = true;
    QPointer self(this);
    std::optional<CoachResponses> page;
    std::exception_ptr error;
    try {
        const QString path = CoachAPI::responsesPath(id, m_responseCursor);
        CoachResponses answer = co_await CoachAPI::call<CoachResponses>(path);
        page = std::move(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (holdsSession(id) && m_lifecycle == ticket && !m_ending) {
        if (page) {
            QList<CoachSegmentReply> replies = std::move(page->responses);
            // take() drops whatever is not above the cursor, so order matters: were 5 taken before
            // 4, then 4 would be lost. A reply without a number sorts as 0 and take() refuses it.
            std::stable_sort(
                replies.begin(), replies.end(), [](const CoachSegmentReply &a, const CoachSegmentReply &b) {
                    return a.seq.value_or(0) < b.seq.value_or(0);
                });
            for (qsizetype i = 0; i < replies.size(); ++i)
                take(replies.at(i), i + 1 == replies.size());
            // The page's own cursor may lie past its last reply, and replies from the socket may
            // have moved ours further; the larger of the two keeps it from going back.
            m_responseCursor = std::max(m_responseCursor, page->cursor);
        } else {
            m_failure = CoachText::failure(error);
        }
    }
    if (m_lifecycle == ticket)
        m_replaying = false;
    Q_EMIT changed();
}

// The single gate for replies, whichever way they came. The same reply can arrive by socket,
// segment answer and poll, and the sequence number lets it through once: with the cursor at 7,
// replies 6 and 7 are ignored and 8 is taken.
void CoachEngine::take(const CoachSegmentReply &reply, bool allowSpeech)
{
    if (!m_session || m_ending || !reply.seq || *reply.seq <= m_responseCursor)
        return;
    // Moved on before the error branch, so a service error is also reported just once.
    m_responseCursor = *reply.seq;
    if (reply.type == u"error") {
        m_failure = reply.message.value_or(CoachText::offline());
        Q_EMIT changed();
        return;
    }
    std::optional<CoachCue> shown;
    // A cue without text counts as none, and a reply without a cue takes the old one off the
    // screen.
    if (reply.cue && reply.cue->text && !reply.cue->text->isEmpty())
        shown = reply.cue;
    m_cue = shown;
    // Raised for each accepted reply, so a repeat of the same cue text still counts as a new
    // showing.
    ++m_cueStamp;
    if (reply.dictionaryVersion)
        m_session->dictionaryVersion = reply.dictionaryVersion;
    if (reply.system2)
        m_session->system2 = reply.system2;
    const double now = Clock::shared().now();
    std::optional<double> age;
    // Age is this device's clock minus the service's time stamp, in seconds. A reply with no
    // readable time has no age and stays silent.
    if (const std::optional<QDateTime> at = CoachText::parse(reply.at))
        age = now - double(at->toMSecsSinceEpoch()) / 1000.0;
    // A cue stamped 990 and taken at 1000 is 10 s old and is said, with 990 passed on as its
    // birth; one stamped 980 is shown but not said.
    if (shown && allowSpeech && age && *age >= coachEarliestCue && *age <= coachOldestCue)
        speak(*shown, now - *age);
    Q_EMIT changed();
}

// Follows the preparation state of each session record. While it lasts, microphone audio and typed
// lines are held off; when it ends, by success, failure or the 125 s limit, the audio is opened
// and the general list may be chosen.
void CoachEngine::notePrep(const std::optional<CoachPrep> &prep)
{
    const std::optional<QString> state = prep ? prep->state : std::nullopt;
    bool general = false;
    const double now = Clock::shared().now();
    if (state == u"preparing") {
        // Counted from the first record that said "preparing". That moment is kept until close(),
        // so a preparation past the limit does not start a new 125 s.
        const double waited = m_prepSince ? now - *m_prepSince : 0.0;
        if (waited <= coachPrepLimit) {
            if (!m_prepSince)
                m_prepSince = now;
            m_preparing = true;
            // Never falls and never shows completion early: after 0.4 a report of 0.3 stays at
            // 0.4, and 1.0 is held at 0.95 until the state changes.
            m_prepProgress = std::min(0.95, std::max(m_prepProgress, prep->progress.value_or(0.0)));
            Q_EMIT changed();
            return;
        }
        general = true;
    } else {
        general = state == u"failed";
    }
    m_generalList = general;
    // Just the first record after preparation enters here, so the audio restart and the ready
    // flash happen once.
    if (m_preparing) {
        // Cleared before restartAudio(), because that coroutine runs at once and attend() refuses
        // to dial while preparing.
        m_preparing = false;
        m_prepProgress = 1;
        const qint64 ticket = m_lifecycle;
        QCoro::connect(restartAudio(ticket), this, [] {});
        // The ready flash is for a list made for this session, not for the general one that
        // replaces it.
        if (!m_generalList) {
            m_prepared = true;
            QCoro::connect(flashReady(ticket, m_flash.get_token()), this, [] {});
        }
    }
    Q_EMIT changed();
}

QCoro::Task<> CoachEngine::restartAudio(qint64 ticket)
{
    // Checked on entry because the session may have been closed or may be ending when preparation
    // is found to be over.
    if (m_lifecycle != ticket || m_ending || !m_session)
        co_return;
    co_await openAudio();
}

QCoro::Task<> CoachEngine::openAudio()
{
    if (m_wantsMic) {
        QPointer self(this);
        co_await listen();
        if (!self)
            co_return;
        // listen() returns early when the microphone is already open, as it is after a
        // preparation, so the line has to be dialled from here as well.
        attend();
    } else {
        playbackOnly();
    }
    warm(warmSamples());
}

QCoro::Task<> CoachEngine::flashReady(qint64 ticket, std::stop_token stop)
{
    QPointer self(this);
    co_await Clock::shared().sleep(coachReadyFlash, stop);
    // close() stops this wait early, and the raised lifecycle number then keeps the old flash from
    // touching the new state.
    if (!self || m_lifecycle != ticket)
        co_return;
    m_prepared = false;
    Q_EMIT changed();
}

// Turns the microphone on or off within a session. Switching off keeps the session and prepares
// the audio for playback alone, so cues can still be heard.
QCoro::Task<> CoachEngine::toggleMic()
{
    if (!m_session || m_ending)
        co_return;
    if (!m_wantsMic) {
        m_wantsMic = true;
        // Switching on by hand overrides an interruption whose end was never reported; listen()
        // would refuse otherwise.
        m_interruptionActive = false;
        watchRoute();
        co_await listen();
        co_return;
    }
    // Cleared first, so a listen() that is still waiting gives up when it wakes.
    m_wantsMic = false;
    stopListening();
    hush();
    m_queuedCue.reset();
    playbackOnly();
    Q_EMIT changed();
}

// Puts a ready-made state on show without service or audio. The lifecycle rises when the session
// goes or changes, which makes running coroutines drop their results.
void CoachEngine::showForTesting(const Shown &shown)
{
    if (m_session && (!shown.session || shown.session->id != m_session->id))
        ++m_lifecycle;
    m_session = shown.session;
    if (shown.cue != m_cue)
        ++m_cueStamp;
    m_cue = shown.cue;
    m_preparing = shown.preparing;
    m_prepared = shown.prepared;
    m_prepProgress = shown.prepProgress;
    m_mic = shown.mic;
    m_partial = shown.partial;
    m_reconnecting = shown.reconnecting;
    m_deviceEars = shown.deviceEars;
    m_earbud = shown.earbud;
    m_speaking = shown.speaking;
    m_generalList = shown.generalList;
    m_failure = shown.failure;
    Q_EMIT changed();
}

// Opens the microphone in steps: ask, check the device, prepare dictation, set the audio route,
// open the input and dial the line. After each wait the wish to listen is tested again, because a
// switch, a close or an interruption may have come between.
QCoro::Task<> CoachEngine::listen()
{
    if (!m_session || !m_wantsMic || m_ending || m_interruptionActive || m_mic == MicState::Listening
        || m_mic == MicState::Asking)
        co_return;
    QPointer self(this);
    const QString id = m_session->id;
    // stopListening() and openInput() raise this number, so an unchanged value means nobody has
    // stopped or reopened the input during the wait.
    const qint64 generation = m_captureGeneration;
    // Doubles as a lock: a second listen() returns while the first is still asking.
    m_mic = MicState::Asking;
    Q_EMIT changed();
    // The answer comes from the event loop, as a platform's permission prompt does, so a switch
    // or a session change meanwhile wins.
    co_await Clock::shared().sleep(coachPermissionTurn);
    if (!self)
        co_return;
    const bool stillWanted = m_session && m_session->id == id && m_wantsMic && !m_ending
        && !m_interruptionActive && m_captureGeneration == generation;
    if (!stillWanted) {
        // Resets just the state this call set; another path may have moved the microphone to a
        // state of its own.
        if (m_mic == MicState::Asking) {
            m_mic = MicState::Off;
            Q_EMIT changed();
        }
        co_return;
    }
    // A machine without a microphone is told so, not sent to look for a permission.
    if (!Capture::present()) {
        m_wantsMic = false;
        m_mic = MicState::Missing;
        Q_EMIT changed();
        co_return;
    }
    if (!Capture::permitted()) {
        m_wantsMic = false;
        m_mic = MicState::Denied;
        Q_EMIT changed();
        co_return;
    }
    if (!m_dictation && m_localEars) {
        std::unique_ptr<CoachDictation> made = co_await CoachDictation::make(m_language);
        if (!self)
            co_return;
        // Making the recogniser waits too, so it is kept just if the same session is still held
        // and no other call has set one. It may be null, and the coach then works on the service's
        // line alone.
        if (!m_dictation && m_session && m_session->id == id) {
            m_dictation = std::move(made);
            wireDictation();
        }
        const bool stillWanted = m_session && m_session->id == id && m_wantsMic && !m_ending
            && !m_interruptionActive && m_captureGeneration == generation;
        if (!stillWanted) {
            if (m_mic == MicState::Asking) {
                m_mic = MicState::Off;
                Q_EMIT changed();
            }
            co_return;
        }
    }
    try {
        // The audio session has to allow recording and the input has to be chosen before the
        // capture opens.
        route();
        openInput();
    } catch (const Capture::Trouble &trouble) {
        audioFailed(trouble.kind == Capture::Trouble::Kind::NoInput ? noInputText() : CoachText::offline());
        co_return;
    } catch (const std::exception &error) {
        audioFailed(CoachText::failure(error));
        co_return;
    }
    // Set before attend(), which dials just while the state is Listening.
    m_mic = MicState::Listening;
    attend();
    readRoute();
    Q_EMIT changed();
}

void CoachEngine::openInput()
{
    // Raised before opening, so chunks of the previous input that are still queued for the main
    // thread no longer match and are dropped.
    const qint64 generation = ++m_captureGeneration;
    if (!m_ear) {
        m_ear = std::make_unique<CoachEar>();
    }
    QPointer self(this);
    // Runs on the capture's thread: the chunk goes to ours, where a stale one is dropped.
    m_ear->open(m_dictation ? m_dictation->ears() : CoachEar::Local(), [self, generation](QByteArray chunk) {
        QObject *context = self.data();
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context,
            [self, generation, chunk = std::move(chunk)] {
                if (self && self->m_captureGeneration == generation)
                    self->capture(chunk);
            },
            Qt::QueuedConnection);
    });
}

QString CoachEngine::overflowText()
{
    return L::t(u"חיבור התמלול איטי מדי. הפעל שוב את המיקרופון."_s,
        u"Transcription is too slow. Turn the microphone on again."_s,
        u"Транскрибация слишком медленная. Включите микрофон снова."_s);
}

// Takes one chunk on the main thread and queues it for the socket. Dictation does not depend on
// this path: it got the same chunk on the capture's thread.
void CoachEngine::capture(const QByteArray &chunk)
{
    if (!m_wantsMic || m_mic != MicState::Listening || m_preparing || chunk.isEmpty())
        return;
    // The line was dialled but has not become ready in time. With dictation at hand the device
    // takes over and the line is redialled; without it the audio goes on waiting in the queue.
    if (m_dictation && m_socket && !m_ready && !m_rotating
        && Clock::shared().now() - m_dialedAt > notReadyLimit) {
        audioDropped(CoachText::offline(), true);
        return;
    }
    // While the device listens, nothing is queued for the line, or the same words would arrive
    // twice once it is back.
    if (m_deviceEars)
        return;
    if (m_earbudMic && (m_speaking || Clock::shared().now() - m_spokeAt < coachOverCueSpan))
        return; // the earbud's microphone hears the cue it plays
    // The cap bounds the bytes held while the line is not ready. Past it the device's ears take
    // over if there are any; otherwise listening fails with a text.
    if (m_pendingBytes + chunk.size() <= audioQueueCap) {
        m_pendingAudio.append(chunk);
        m_pendingBytes += chunk.size();
        sendAudio();
        return;
    }
    if (m_dictation)
        audioDropped(overflowText(), false); // the device's ears take over; no redial
    else
        audioFailed(overflowText());
}

void CoachEngine::sendAudio()
{
    // A send is accepted once the socket has queued the frame: only then does the chunk leave.
    while (m_socket && m_ready && !m_rotating && !m_pendingAudio.isEmpty()) {
        const QByteArray &chunk = m_pendingAudio.first();
        const QString frame
            = u"{\"type\":\"audio\",\"data\":\""_s + QString::fromLatin1(chunk.toBase64()) + u"\"}"_s;
        if (m_socket->sendTextMessage(frame) <= 0) {
            // This may clear the queue, so the chunk reference is dead afterwards and the loop
            // must end here.
            audioDropped(CoachText::offline(), true);
            return;
        }
        // Subtracted while the chunk is still in the list, as the reference ends with the removal.
        m_pendingBytes -= chunk.size();
        m_pendingAudio.removeFirst();
    }
}

// Dials the audio line if everything is ready for it. An existing socket or a waiting redial
// blocks it, so there is one line at a time.
void CoachEngine::attend()
{
    if (m_mic != MicState::Listening || !m_wantsMic || m_preparing || m_interruptionActive || m_ending
        || m_socket || m_reconnectTask)
        return;
    try {
        // A failure while building the request is not worth a timed redial, hence false: with
        // dictation the device listens on, without it listening fails.
        connectAudio();
    } catch (const std::exception &error) {
        audioDropped(CoachText::failure(error), false);
    }
}

void CoachEngine::connectAudio()
{
    if (!m_session || !m_wantsMic || m_interruptionActive)
        return;
    API::Socket line = API::socket(CoachAPI::sessionPath(m_session->id, u"audio"_s) + u"?managed=1"_s);
    QWebSocket *socket = line.socket.release();
    // Released from its smart pointer and given to the engine as a child; from here on
    // deleteLater() removes it.
    socket->setParent(this);
    m_socket = socket;
    m_dialedAt = Clock::shared().now();
    m_ready = false;
    m_rotating = false;
    // Each handler carries its own socket and the receivers compare it with the current one, so
    // late signals of a replaced socket are ignored. They are connected before open(), so no early
    // signal is missed.
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, socket](const QString &frame) { audioFrame(socket, frame.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
        [this, socket](const QByteArray &frame) { audioFrame(socket, frame); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { audioLost(socket); });
    socket->open(line.request);
}

// Handles one frame of the line, text or binary alike, as a JSON object with a string `type`. A
// frame without that shape breaks the line; an unknown type is ignored.
void CoachEngine::audioFrame(QWebSocket *socket, const QByteArray &bytes)
{
    if (socket != m_socket)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject frame = document.object();
    const QJsonValue type = frame.value(u"type"_s);
    if (!document.isObject() || !type.isString()) {
        audioDropped(CoachText::offline(), true);
        return;
    }
    const QString kind = type.toString();
    if (kind == u"ready") {
        lineReady();
        // Fetches what the service answered while no line was up; replies already seen are
        // filtered by their numbers.
        QCoro::connect(replay(), this, [] {});
    } else if (kind == u"transcript") {
        const QJsonValue text = frame.value(u"text"_s);
        if (!text.isString())
            return;
        // A final transcript clears the line being heard; just the JSON value true counts as
        // final.
        m_partial = frame.value(u"final"_s) == QJsonValue(true) ? QString() : text.toString();
        // A numbered error is a reply in the sequence and goes through take(); one without a
        // number concerns the line and is handled further down.
        Q_EMIT changed();
    } else if (kind == u"response" || (kind == u"error" && frame.value(u"seq"_s).isDouble())) {
        std::optional<CoachSegmentReply> reply;
        try {
            reply = decodeReply<CoachSegmentReply>(bytes);
        } catch (const std::exception &) {
            audioDropped(CoachText::offline(), true); // a reply that does not decode breaks the line
            return;
        }
        take(*reply, true);
    } else if (kind == u"rotate") {
        if (m_rotating)
            return;
        // Pauses sending. Chunks recorded from now on wait in the queue until the next line is
        // ready.
        m_rotating = true;
        m_ready = false;
        // Everything accepted so far has gone; the server closes with 1000 after this.
        if (m_socket->sendTextMessage(u"{\"type\":\"end_audio\"}"_s) <= 0)
            audioDropped(CoachText::offline(), true);
    } else if (kind == u"error") {
        const QJsonValue message = frame.value(u"message"_s);
        // An error with no ready line since the last drop counts as a refusal, and redialling
        // would only repeat it. After a ready, or during a rotation, the line is worth another
        // try.
        const bool retry = m_readyAt.has_value() || m_rotating;
        audioDropped(message.isString() ? message.toString() : CoachText::offline(), retry);
    }
}

void CoachEngine::audioLost(QWebSocket *socket)
{
    if (socket != m_socket)
        return;
    // A normal close after a rotate frame is the planned change of lines: the next one is dialled
    // at once, without delay, without counting a reconnect and with the queued audio kept.
    if (m_rotating && socket->closeCode() == QWebSocketProtocol::CloseCodeNormal) {
        m_socket = nullptr;
        socket->deleteLater();
        try {
            connectAudio();
        } catch (const std::exception &error) {
            audioDropped(CoachText::failure(error), false);
        }
        return;
    }
    audioDropped(CoachText::offline(), true);
}

// The line is up, so the service's ears replace the device's. The reconnect count is not cleared
// here; that takes a line that held for more than 30 s, so one that keeps dropping still meets
// longer delays.
void CoachEngine::lineReady()
{
    m_ready = true;
    m_rotating = false;
    m_readyAt = Clock::shared().now();
    m_reconnecting = false;
    if (m_deviceEars) {
        // Cleared before handBack(), whose sentences go through say() into the segment queue.
        m_deviceEars = false;
        // What the device heard goes to the segment queue before the line's first audio.
        if (m_dictation)
            m_dictation->handBack();
    }
    Q_EMIT changed();
    sendAudio();
}

// Switches to the device's recogniser. Audio still queued for the line is dropped, and dictation
// starts with the sound that comes from now on.
void CoachEngine::fallBack()
{
    if (!m_dictation || m_deviceEars)
        return;
    m_pendingAudio.clear();
    m_pendingBytes = 0;
    m_partial.clear();
    m_deviceEars = true;
    m_dictation->start();
}

// Connects dictation to the engine: its running text becomes the line on show and its sentences
// are sent like typed ones. Each callback holds a QPointer, so one that comes after the engine is
// gone does nothing.
void CoachEngine::wireDictation()
{
    if (!m_dictation)
        return;
    QPointer self(this);
    m_dictation->partial = [self](const QString &text) {
        if (!self || self->m_partial == text)
            return;
        self->m_partial = text;
        Q_EMIT self->changed();
    };
    m_dictation->sentence = [self](const QString &text) {
        if (self)
            self->say(text);
    };
    m_dictation->failed = [self] {
        CoachEngine *engine = self.data();
        if (!engine)
            return;
        // Keeps listen() from making another recogniser in this session.
        engine->m_localEars = false;
        engine->dropDictation();
        if (engine->m_wantsMic && engine->m_session && !engine->m_ending) {
            // The open input still feeds the dropped dictation's ears, so it is closed and opened
            // again without them. The wish for the microphone survives stopListening(), which lets
            // listen() go on.
            engine->stopListening();
            engine->listenAgain();
        }
    };
}

void CoachEngine::dropDictation()
{
    if (!m_dictation)
        return;
    // Stopped, it calls none of its callbacks again. It may be inside one of them now, so it
    // goes once that has returned.
    m_dictation->stop();
    m_dictation.release()->deleteLater();
}

void CoachEngine::closeAudioSocket(int code)
{
    if (QWebSocket *socket = m_socket.data()) {
        // Cleared and disconnected before closing, so our own close does not come back as a lost
        // line and cause a redial.
        m_socket = nullptr;
        socket->disconnect(this);
        socket->close(QWebSocketProtocol::CloseCode(code));
        socket->deleteLater();
    }
}

// Handles every unplanned loss of the line. With dictation the device takes over and `retry`
// decides about redialling; without it, listening fails once redials are unwanted or used up.
// Outside active listening it does nothing.
void CoachEngine::audioDropped(const QString &text, bool retry)
{
    if (!m_wantsMic || m_mic != MicState::Listening || !m_session || m_ending || m_interruptionActive)
        return;
    if (m_readyAt && Clock::shared().now() - *m_readyAt > coachStableLine)
        m_reconnects = 0; // the line that dropped had been stable
    // With the device's ears the coach never gives up; without them only while redials are
    // wanted and allowed.
    if (!m_dictation && (!retry || m_reconnects > 5)) {
        audioFailed(text);
        return;
    }
    ++m_reconnects;
    m_readyAt.reset();
    m_reconnecting = retry;
    m_ready = false;
    m_rotating = false;
    closeAudioSocket(QWebSocketProtocol::CloseCodeGoingAway);
    fallBack();
    // Ends a redial that is already waiting, so two never run side by side.
    stopTask(m_reconnectTask);
    if (!retry) {
        Q_EMIT changed();
        return;
    }
    // Drops 1, 2, 3 and 4 wait 1, 2, 4 and 8 s; later ones stay at 8 s.
    const double delay = std::pow(2.0, std::min(m_reconnects - 1, 3));
    m_reconnectTask = std::stop_source();
    redial(delay, m_reconnectTask->get_token());
    Q_EMIT changed();
}

QCoro::Task<> CoachEngine::redial(double delay, std::stop_token stop)
{
    QPointer self(this);
    try {
        co_await Clock::shared().sleep(delay, stop);
        if (!self || stop.stop_requested())
            co_return;
        // Cleared as soon as the wait is over, because attend() takes a set handle for a pending
        // redial and audioDropped() may store a new one here.
        m_reconnectTask.reset();
        // The state is tested again after the wait: the microphone may be off or another line may
        // have been dialled.
        if (!m_wantsMic || m_mic != MicState::Listening || m_socket || !m_session || m_ending
            || m_interruptionActive)
            co_return;
        try {
            connectAudio();
        } catch (const std::exception &error) {
            audioDropped(CoachText::failure(error), false);
        }
    } catch (...) {
        // the clock's wait does not fail; nothing is left to undo
    }
}

void CoachEngine::playbackOnly()
{
    if (m_interruptionActive)
        return;
    try {
        AudioSession::shared().setCategory(AudioSession::Category::Playback, AudioSession::Mode::SpokenAudio,
            AudioSession::Options(AudioSession::Option::DuckOthers));
        AudioSession::shared().setActive(true);
    } catch (const AudioSession::Failed &) {
        // playback goes on in whatever way the session allows
    }
    // Set even after a refusal, so that quiet() still makes the matching call to deactivate.
    m_sessionActive = true;
    readRoute();
}

CoachLocalVoice &CoachEngine::local()
{
    if (!m_local)
        m_local = std::make_unique<CoachLocalVoice>();
    return *m_local;
}

void CoachEngine::warm(const QStringList &samples)
{
    local().warm(samples);
}

// Decides whether cues may be spoken at all. The port kind settles the clear cases; for the others
// a telling name counts, such as a USB port called "USB Headset", or else the user's mark. With no
// output the answer is no, marked or not.
bool CoachEngine::headphones(const AudioSession::Route &route, bool marked)
{
    for (const AudioSession::Output &output : route.outputs) {
        switch (output.kind) {
        case AudioSession::Port::Headphones:
        case AudioSession::Port::BluetoothA2dp:
        case AudioSession::Port::BluetoothLe:
        case AudioSession::Port::BluetoothHfp:
            return true;
        case AudioSession::Port::Speaker:
        case AudioSession::Port::LineOut:
        case AudioSession::Port::Hdmi:
        case AudioSession::Port::Usb:
            break;
        }
        const QString said = (QString::fromUtf8(output.id) + u' ' + output.name).toLower();
        for (const QString &word : {u"headphone"_s, u"headset"_s, u"earbud"_s, u"earphone"_s})
            if (said.contains(word))
                return true;
        if (marked)
            return true;
    }
    return false;
}

// Reads the current output and enforces the rule that cues are heard in headphones alone. Without
// them speech stops and the waiting cue is forgotten on each call, not just on the change.
void CoachEngine::readRoute()
{
    const bool was = m_earbud;
    m_earbud = headphones(
        AudioSession::shared().currentRoute(), Defaults::flag(QString::fromLatin1(headphonesKey)));
    if (!m_earbud) {
        hush();
        // hush() keeps the waiting cue, so it has to be cleared separately.
        m_queuedCue.reset();
    }
    if (m_earbud != was)
        Q_EMIT changed();
}

void CoachEngine::watchRoute()
{
    readRoute();
    const QList<AudioSession::Output> outputs = AudioSession::shared().currentRoute().outputs;
    // Remembered as the base for routeChanged(), which rebuilds the player just when the first
    // output differs from this.
    m_lastOutput = outputs.isEmpty() ? QByteArray() : outputs.first().id;
    // Both resume() and toggleMic() come here; without this test each route change would be
    // handled once per call.
    if (!m_observers.isEmpty())
        return;
    m_observers.append(connect(&AudioSession::shared().routes(), &AudioRoutes::changed, this,
        [this](std::optional<AudioSession::Change>) { routeChanged(); }));
    m_observers.append(connect(&AppPhase::shared(), &AppPhase::changed, this, [this](bool active) {
        if (active)
            becameActive();
    }));
}

void CoachEngine::routeChanged()
{
    readRoute();
    const QList<AudioSession::Output> outputs = AudioSession::shared().currentRoute().outputs;
    const QByteArray output = outputs.isEmpty() ? QByteArray() : outputs.first().id;
    // The exchange stores the new output and compares it with the old in one step, so a change of
    // input alone does not restart a cue.
    if (output != std::exchange(m_lastOutput, output))
        playerChanged();
    if (m_mic != MicState::Listening || m_interruptionActive)
        return;
    try {
        preferInput();
    } catch (const std::exception &error) {
        audioFailed(CoachText::failure(error));
        return;
    }
    // A change of the default input is what reconfigures the microphone's engine here.
    rewire(true);
}

// Coming to the front counts as the end of an interruption, so listening resumes even if no end
// was reported. The refresh then catches up without waiting for the poll.
QCoro::Task<> CoachEngine::becameActive()
{
    QPointer self(this);
    try {
        interruptionEnded(true);
        if (!self)
            co_return;
        co_await refresh();
    } catch (...) {
        // refresh() reports through the engine's failure text
    }
}

void CoachEngine::route()
{
    AudioSession &audio = AudioSession::shared();
    // The earbud's microphone needs the two-way Bluetooth option; without it the playback profile
    // is enough and the built-in microphone listens.
    audio.setCategory(AudioSession::Category::PlayAndRecord, AudioSession::Mode::Default,
        m_earbudMic ? AudioSession::Options(AudioSession::Option::AllowBluetooth)
                    : AudioSession::Options(AudioSession::Option::AllowBluetoothA2dp));
    audio.setActive(true);
    m_sessionActive = true;
    preferInput();
}

// Picks the microphone. In earbud mode that is the first hands-free Bluetooth input, or else one
// with "headset" in its id or name; otherwise it is the built-in one, and without a built-in one
// the choice is left as it is.
void CoachEngine::preferInput()
{
    AudioSession &audio = AudioSession::shared();
    const QList<AudioSession::Input> inputs = audio.availableInputs();
    const std::optional<QByteArray> preferred = audio.preferredInput();
    if (m_earbudMic) {
        std::optional<QByteArray> port;
        for (const AudioSession::Input &input : inputs) {
            if (input.kind == AudioSession::InputPort::BluetoothHfp) {
                port = input.id;
                break;
            }
        }
        if (!port) {
            for (const AudioSession::Input &input : inputs) {
                if ((QString::fromUtf8(input.id) + u' ' + input.name).toLower().contains(u"headset"_s)) {
                    port = input.id;
                    break;
                }
            }
        }
        // If no earbud input was found, `port` is empty and an earlier preference is withdrawn
        // below. An equal preference is not set again.
        if (port == preferred)
            return;
        audio.setPreferredInput(port);
        return;
    }
    const AudioSession::Input *mic = nullptr;
    for (const AudioSession::Input &input : inputs) {
        if (input.kind == AudioSession::InputPort::BuiltInMic) {
            mic = &input;
            break;
        }
    }
    if (!mic)
        return;
    if (preferred != mic->id) {
        audio.setPreferredInput(mic->id);
        return;
    }
    // The preference can already be right while the route uses another input, so the actual route
    // is compared too and the choice repeated if they differ.
    const QList<AudioSession::Input> using_ = audio.currentRoute().inputs;
    if (using_.isEmpty() || using_.first().id != mic->id)
        audio.setPreferredInput(mic->id);
    // The desktop reports no data sources or polar patterns: nothing more to choose.
}

void CoachEngine::setEarbudMic(bool on)
{
    if (m_earbudMic == on)
        return;
    // Stored at once even when the microphone is off; the new choice then applies the next time it
    // opens.
    m_earbudMic = on;
    Defaults::set(u"coach.mic.earbud"_s, on);
    Q_EMIT changed();
    if (m_mic != MicState::Listening || m_interruptionActive)
        return;
    try {
        route();
    } catch (const std::exception &error) {
        audioFailed(CoachText::failure(error));
        return;
    }
    rewire(true);
}

// Translates raw interruption values: type 1 is a beginning and type 0 an end, where bit 0 of the
// options says whether to resume. Missing options count as 0, so the coach stays interrupted.
void CoachEngine::noticeInterruption(std::optional<qint64> type, std::optional<qint64> options)
{
    if (type == 1)
        interrupted();
    else if (type == 0)
        interruptionEnded((options.value_or(0) & 1) != 0);
}

void CoachEngine::interrupted()
{
    // Raised before anything stops, so nothing started from here on opens the microphone or
    // speaks.
    m_interruptionActive = true;
    hush();
    m_queuedCue.reset();
    stopListening();
    m_sessionActive = false;
    // Comes after stopListening(), which sets the state to Off. The wish for the microphone is
    // kept, and with it the end of the interruption can start listening again.
    if (m_wantsMic)
        m_mic = MicState::Interrupted;
    Q_EMIT changed();
}

void CoachEngine::interruptionEnded(bool shouldResume)
{
    if (!shouldResume || !m_interruptionActive)
        return;
    m_interruptionActive = false;
    if (m_wantsMic && m_session && !m_ending)
        listenAgain();
    Q_EMIT changed();
}

void CoachEngine::listenAgain()
{
    QCoro::connect(listen(), this, [] {});
}

// Opens the input again after a change of device or route while keeping the line and its queue.
// With `again` a failure gets one more try.
void CoachEngine::rewire(bool again)
{
    if (m_mic != MicState::Listening || m_interruptionActive)
        return;
    // The sentence being heard ends with the old input.
    if (m_dictation && m_dictation->running())
        m_dictation->finish();
    try {
        openInput();
    } catch (const std::exception &) {
        if (!again) {
            audioFailed(noInputText());
            return;
        }
        // Read after openInput() has raised the generation: the second try, 0.5 s later, runs just
        // if nothing has opened or stopped the input since.
        const qint64 lifecycle = m_lifecycle;
        const qint64 generation = m_captureGeneration;
        QPointer self(this);
        QCoro::connect(Clock::shared().sleep(coachRewireAfter), this, [self, lifecycle, generation] {
            if (self && self->m_lifecycle == lifecycle && self->m_captureGeneration == generation)
                self->rewire(false);
        });
    }
    readRoute();
}

// Ends listening and clears all that belongs to it: line, redial, input, dictation and queued
// audio. It leaves the wish for the microphone alone, so callers choose whether this is a pause or
// an end.
void CoachEngine::stopListening()
{
    ++m_captureGeneration;
    m_ready = false;
    m_rotating = false;
    stopTask(m_reconnectTask);
    m_reconnects = 0;
    closeAudioSocket(QWebSocketProtocol::CloseCodeNormal);
    if (m_ear)
        m_ear->close();
    if (m_dictation)
        m_dictation->stop();
    m_pendingAudio.clear();
    m_pendingBytes = 0;
    // Taken before the fields are reset, so that the signal goes out just when something visible
    // changed.
    const bool was = m_mic != MicState::Off || m_deviceEars || m_reconnecting || !m_partial.isEmpty();
    m_deviceEars = false;
    m_reconnecting = false;
    m_partial.clear();
    m_mic = MicState::Off;
    if (was)
        Q_EMIT changed();
}

void CoachEngine::audioFailed(const QString &text)
{
    // Withdrawn first: after a failure the microphone stays off until the user switches it on
    // again.
    m_wantsMic = false;
    stopListening();
    hush();
    m_queuedCue.reset();
    // Has to follow stopListening(), which would overwrite it with Off.
    m_mic = MicState::Failed;
    m_failure = text;
    if (m_sessionActive) {
        try {
            AudioSession::shared().setActive(false, true);
        } catch (const AudioSession::Failed &) {
            // deactivating is a courtesy to other apps; a refusal changes nothing for us
        }
        m_sessionActive = false;
    }
    Q_EMIT changed();
}

// Stops speech of either kind at once. The waiting cue is kept, so that callers can go on with
// speakNext(); those that want silence clear it themselves.
void CoachEngine::hush()
{
    // Raised first, so that callbacks set off by the stops below already find themselves out of
    // date.
    ++m_speechGeneration;
    dropSpeechRequest();
    if (m_local)
        m_local->stop();
    m_aloud = false;
    if (m_player)
        m_player->stop();
    m_voice = {};
    setSpeaking(false);
}

QString CoachEngine::speechFailureText()
{
    return L::t(u"לא ניתן להשמיע את התגובה. בדוק את החיבור ואת האוזנייה."_s,
        u"Could not play the response. Check your connection and headphones."_s,
        u"Не удалось озвучить ответ. Проверьте соединение и наушники."_s);
}

void CoachEngine::dropSpeechRequest()
{
    // Replaced by a source without a stop state, so a second drop finds nothing to stop.
    std::stop_source timer = std::exchange(m_speechTimer, std::stop_source(std::nostopstate));
    if (timer.stop_possible())
        timer.request_stop();
    if (QNetworkReply *reply = m_speechReply.data()) {
        // Forgotten and disconnected before abort(), which would otherwise report the reply as
        // finished and turn a deliberate stop into a failure.
        m_speechReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Requests the streamed speech for one cue, replacing any request before it. A bad id or a missing
// login ends in speechFailed() like a failure on the way, so the next cue gets its turn in every
// case.
void CoachEngine::fetch(QString text, double born, qint64 run, QString id)
{
    dropSpeechRequest();
    QString path;
    try {
        path = CoachAPI::sessionPath(id, u"speech"_s);
    } catch (...) {
        speechFailed(run, std::current_exception());
        return;
    }
    const QString cookie = SessionLink::shared().currentCookie();
    if (cookie.isEmpty()) {
        speechFailed(run, std::make_exception_ptr(API::Unauthorized()));
        return;
    }
    QNetworkRequest request(API::url(path));
    // Set by hand because the speech manager keeps no cookies. The same bytes are held for the
    // finish, where a 401 is matched against the login that was sent.
    const QByteArray sentCookie = "qv_web_session=" + cookie.toUtf8();
    request.setRawHeader("Cookie", sentCookie);
    request.setHeader(QNetworkRequest::UserAgentHeader, API::userAgent());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/x-ndjson");
    const QByteArray body = QJsonDocument(QJsonObject {{u"text"_s, text}}).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = CoachAPI::speech().post(request, body);
    m_speechReply = reply;
    m_speechChecked = false;
    // Parser and line splitter start empty, so a half line of an earlier stream cannot mix with
    // this one.
    m_stream = {};
    m_lines = {};
    m_speechText = std::move(text);
    m_speechBorn = born;
    m_speechId = std::move(id);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, run] { speechRead(reply, run); });
    connect(reply, &QNetworkReply::finished, this,
        [this, reply, run, sentCookie] { speechFinished(reply, run, sentCookie); });
    m_speechTimer = std::stop_source();
    const std::stop_token stop = m_speechTimer.get_token();
    QCoro::connect(
        Clock::shared().deadline(coachSpeechLimit, stop), this, [this, stop, reply = QPointer(reply)] {
            // Aborts just the request this deadline was made for; a newer one has its own.
            if (!stop.stop_requested() && reply && reply == m_speechReply)
                reply->abort(); // ends as a transport failure through finished
        });
}

void CoachEngine::speechRead(QNetworkReply *reply, qint64 run)
{
    if (reply != m_speechReply)
        return;
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return; // the answer is read when it has finished
    try {
        if (!m_speechChecked) {
            // The type is tested once per request, before the first line is parsed; a 200 answer
            // of another kind fails as an invalid stream.
            m_speechChecked = true;
            if (!reply->header(QNetworkRequest::ContentTypeHeader)
                     .toString()
                     .startsWith(u"application/x-ndjson"_s))
                throw CoachSpeechStream::Invalid();
        }
        const QList<QString> lines = m_lines.feed(reply->readAll());
        // A line may end the speech, either because it is complete or because it is no longer
        // wanted. The request is then dropped and the lines left in this batch are ignored.
        for (const QString &line : lines) {
            const SpeechStep step = speechLine(line, run);
            if (step == SpeechStep::Go)
                continue;
            dropSpeechRequest();
            speechOver(run);
            return;
        }
    } catch (...) {
        dropSpeechRequest();
        speechFailed(run, std::current_exception());
    }
}

void CoachEngine::speechFinished(QNetworkReply *reply, qint64 run, QByteArray sentCookie)
{
    if (reply != m_speechReply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::exception_ptr error;
    if (status == 200) {
        // Data may have arrived with the end of the reply, so it is read first. If that held the
        // last line, the request has been dropped and there is no error to report.
        speechRead(reply, run);
        if (reply != m_speechReply)
            return; // the read ended it
        error = reply->error() != QNetworkReply::NoError
            ? std::make_exception_ptr(API::TransportError(reply->error()))
            : std::make_exception_ptr(CoachSpeechStream::Invalid()); // no "done"
    } else if (status == 401) {
        // Only the login that was sent is signed out: one adopted meanwhile stays.
        if (sentCookie == "qv_web_session=" + SessionLink::shared().currentCookie().toUtf8()) {
            SessionLink &link = SessionLink::shared();
            if (link.closeCoach)
                link.closeCoach();
            if (!link.out() && link.expire)
                link.expire();
        }
        error = std::make_exception_ptr(API::Unauthorized());
    } else if (status == 0) {
        error = std::make_exception_ptr(API::TransportError(reply->error()));
    } else {
        error = std::make_exception_ptr(API::Failed(status, {}, {}));
    }
    dropSpeechRequest();
    speechFailed(run, error);
}

// Decides line by line whether the speech is still wanted, then passes its audio on. Quiet ends it
// without an error and Done ends it as complete.
CoachEngine::SpeechStep CoachEngine::speechLine(const QString &line, qint64 run)
{
    if (run != m_speechGeneration || !m_session || m_session->id != m_speechId)
        return SpeechStep::Quiet;
    readRoute();
    // readRoute() may have called hush(), which raises the generation, so it is compared a second
    // time.
    if (run != m_speechGeneration || !m_earbud || m_interruptionActive || m_ending)
        return SpeechStep::Quiet;
    // Until the first sound the cue must still be on screen and young enough; once it is being
    // heard it is finished even if a newer cue replaces it.
    if (!m_speaking) {
        const bool shown = m_cue && m_cue->text && *m_cue->text == m_speechText;
        if (!shown || Clock::shared().now() - m_speechBorn > waitingCueLife)
            return SpeechStep::Quiet;
    }
    const std::optional<QByteArray> audio = m_stream.accept(line);
    if (audio) {
        m_voice.pcm.append(*audio);
        pour(run);
    }
    if (!m_stream.done)
        return SpeechStep::Go;
    // Lets the buffer give out its remainder, which it may have held back while more audio was
    // expected.
    m_voice.ended = true;
    pour(run);
    finishSpeech();
    return SpeechStep::Done;
}

// Ends a speech that broke off. Audio that has already arrived is played to its end, and the user
// is told of the failure unless the status was 409.
void CoachEngine::speechFailed(qint64 run, std::exception_ptr error)
{
    if (run != m_speechGeneration) {
        speechOver(run);
        return;
    }
    if (m_speaking) {
        // Marks the audio as complete with what is there, so finishSpeech() can end it when the
        // last of it has played.
        m_voice.ended = true;
        bool poured = true;
        try {
            pour(run);
        } catch (...) {
            poured = false;
        }
        if (poured) {
            finishSpeech();
        } else {
            hush();
            speakNext();
        }
    }
    // A hush of the lines above raised the generation; the failure is still this speech's. A
    // close of the coach (a 401 with the current login) raised it before: handled at the top.
    bool quiet = false;
    try {
        std::rethrow_exception(error);
    } catch (const API::Failed &failed) {
        quiet = failed.status == 409;
    } catch (...) { }
    if (!quiet) {
        m_failure = speechFailureText();
        Q_EMIT changed();
    }
    speechOver(run);
}

// Runs when a request is finished with. If sound is still playing, the next cue is left to
// finishSpeech(); otherwise it starts from here.
void CoachEngine::speechOver(qint64 run)
{
    if (run != m_speechGeneration)
        return;
    dropSpeechRequest();
    if (!m_speaking) {
        m_voice = {};
        speakNext();
    }
}

void CoachEngine::pour(qint64 run)
{
    const QList<QByteArray> buffers = m_voice.pour(Clock::shared().now());
    for (const QByteArray &buffer : buffers) {
        // Made on the first audio, so a session whose cues the device voice can say never opens
        // this player.
        if (!m_player) {
            m_player = std::make_unique<CoachSpeaker>();
            connect(m_player.get(), &CoachSpeaker::outputLost, this, &CoachEngine::playerChanged);
        }
        QPointer self(this);
        // The player reports each buffer as played; run and node number let spoken() tell reports
        // of an earlier speech or an earlier player run from current ones.
        m_player->play(buffer, [self, run](qint64 node, qsizetype bytes) {
            if (self)
                self->spoken(run, node, bytes);
        });
        setSpeaking(true);
    }
}

void CoachEngine::spoken(qint64 run, qint64 node, qsizetype bytes)
{
    if (run != m_speechGeneration || !m_player || node != m_player->run())
        return;
    // Capped at what was scheduled, so the count of played bytes cannot run past what was handed
    // to the player.
    m_voice.played = std::min(m_voice.played + bytes, m_voice.scheduled);
    finishSpeech();
}

void CoachEngine::finishSpeech()
{
    // Done just when the stream has ended and every byte has played; a pause because the network
    // is slow meets the second condition but not the first.
    if (!m_speaking || !m_voice.ended || m_voice.played < m_voice.pcm.size())
        return;
    setSpeaking(false);
    m_voice = {};
    // With the request still open, speechOver() starts the next cue, so it is not started twice.
    if (!fetching())
        speakNext();
}

// Carries a running speech over to a new output. The player is rebuilt even in silence, so the
// next cue finds it ready.
void CoachEngine::playerChanged()
{
    if (m_player)
        m_player->rebuild();
    if (!m_speaking)
        return;
    if (m_voice.started) {
        // Three moves to a new output are allowed per speech; the fourth gives it up and goes on
        // to the waiting cue.
        if (m_voice.restarts > 2) {
            hush();
            speakNext();
            return;
        }
        ++m_voice.restarts;
        // Goes back to the last byte known to be heard: with 96000 scheduled and 48000 played,
        // pouring starts again at 48000.
        m_voice.scheduled = m_voice.played;
    }
    try {
        pour(m_speechGeneration);
    } catch (...) {
        hush();
        speakNext();
        return;
    }
    finishSpeech();
}

void CoachEngine::speakNext()
{
    if (!m_queuedCue)
        return;
    // Taken out before it is said, because speak() may put a cue into the same place.
    const CoachCue waiting = *std::exchange(m_queuedCue, std::nullopt);
    if (!stillFresh(m_queuedCueAt, Clock::shared().now()))
        return;
    const std::optional<QString> shown = m_cue ? m_cue->text : std::nullopt;
    if (shown != waiting.text)
        return; // only the cue on screen is said
    speak(waiting, m_queuedCueAt);
}

// Says a cue now, or keeps it as the one that waits. The device voice is tried first and the
// service's stream is used when that declines.
void CoachEngine::speak(const CoachCue &cue, double bornAt)
{
    // Counted before the checks below, so the figures include cues that end up unheard.
    ++m_spokenCount;
    m_lastSpoken = SpokenCue {cue, bornAt};
    readRoute();
    if (!m_earbud || m_interruptionActive || m_ending || !m_session || !cue.text || cue.text->isEmpty())
        return;
    const double now = Clock::shared().now();
    // The device voice's utterance is alive until its deadline; past it, it is stuck and replaced.
    if (m_speaking) {
        // Streamed audio runs at 48000 bytes a second here and gets 5 s of grace: 96000 bytes make
        // 2 s, so after 7 s that speech counts as stuck.
        const bool alive = m_aloud ? m_local && m_local->speaking() && now < m_local->deadline()
                                   : !(now - m_voice.startedAt > double(m_voice.pcm.size()) / 48000.0 + 5.0);
        if (alive) {
            // One place, not a list: a newer cue replaces the one waiting, which would be out of
            // date by its turn.
            m_queuedCue = cue;
            m_queuedCueAt = bornAt;
            return;
        }
    }
    if (fetching() || m_speaking)
        hush();
    // Raised for each speech even without a hush, so callbacks of the one before are told apart.
    const qint64 generation = ++m_speechGeneration;
    QPointer self(this);
    const bool said = local().say(cue.spoken.value_or(*cue.text), [self, generation] {
        // A hush during the utterance changes the generation or clears the flag, so a late end
        // does not start the next cue on top of a new one.
        if (!self || self->m_speechGeneration != generation || !self->m_aloud)
            return;
        self->m_aloud = false;
        self->setSpeaking(false);
        self->speakNext();
    });
    if (said) {
        m_aloud = true;
        setSpeaking(true);
        return;
    }
    // Sends the text as shown, not its spoken form, because speechLine() compares it with the cue
    // on screen.
    fetch(*cue.text, bornAt, generation, m_session->id);
}
