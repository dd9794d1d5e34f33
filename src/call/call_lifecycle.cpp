// How a call lives: the availability check with the journal, starting, the level loop with its
// audio watchdog and account check.
#include "call/call.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <algorithm>

#include "call/call_audio.h"
#include "call/voice_tuning.h"
#include "chat/pilot/voice_pilot.h"
#include "core/clock.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double callRequestTimeout = 25;
constexpr double levelEvery = 0.08;

// True for an empty object as well. One value that is not text makes the caller ignore the whole
// object.
bool allText(const QJsonObject &object)
{
    return std::all_of(
        object.begin(), object.end(), [](const QJsonValue &value) { return value.isString(); });
}

// A missing or non-numeric value gives 0 and a fraction is cut, so 3.7 becomes 3. The clamp comes
// before the cast because converting a double outside int's range is undefined.
int wholeNumber(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? int(std::clamp(value.toDouble(), -2147483648.0, 2147483647.0)) : 0;
}

QString describeCallFailure(const std::exception &error)
{
    return Say::failure(error).value_or(QString());
}

} // namespace

// Clears what belongs to the previous account before the next one's data arrives. A live call is
// hung up first, while m_account still names its owner. With remainingSeconds at 0, start()
// refuses until a quota is known, and the emptied lines let applyJournal() fill the transcript
// again.
void Call::resetForAccount(const QString &account)
{
    if (m_state.phase.live())
        hangUp();
    m_account = account;
    m_state.heard.clear();
    m_state.said.clear();
    m_state.lines.clear();
    m_state.steps.clear();
    m_state.fastAnswers.clear();
    m_state.trace.clear();
    m_resume.clear();
    m_state.shortMemory = 0;
    m_state.longMemory = 0;
    m_state.memoryStatus.clear();
    m_state.notice.clear();
    m_state.language = u"auto"_s;
    m_state.voice = u"Orus"_s;
    m_state.provider = u"openai"_s;
    m_state.remainingSeconds = 0;
    VoiceTuning::shared().activate(account);
    Q_EMIT changed();
}

// Asks for the status, then the journal, under one ticket. After each wait the call may be gone or
// a newer check under way, so both are tested before any state is written.
QCoro::Task<> Call::checkAvailability()
{
    QPointer self(this);
    try {
        const QString user = SessionLink::shared().currentUser();
        // The reset comes before the requests, so their answers land on the new account's clean
        // state and are not wiped afterwards.
        if (m_account != user)
            resetForAccount(user);
        const NewestStamp::Ticket ticket = m_availability.next();
        // A failed request becomes an empty answer instead of leaving the function. It then passes
        // the same newest-ticket test as a good one before it may mark the call unavailable.
        std::optional<QJsonObject> answer;
        try {
            answer
                = co_await API::raw(m_scope.path(u"webapi/voice-live/status"_s), "GET", callRequestTimeout);
        } catch (const std::exception &e) {
            qInfo() << "call status:" << e.what();
        }
        if (!self || !m_availability.isNewest(ticket))
            co_return; // a newer check publishes instead
        if (!answer) {
            m_state.available = false;
            m_state.unavailableReason = L::t(u"לא הצלחנו לבדוק את החיבור. פתח את המסך מחדש."_s,
                u"Could not check the connection. Reopen Voice to try again."_s);
            m_state.availabilityChecked = true;
            Q_EMIT changed();
            co_return;
        }
        // Both flags have to be true; one that is missing or not a boolean counts as false.
        m_state.available
            = answer->value(u"available"_s).toBool(false) && answer->value(u"enabled"_s).toBool(false);
        const QJsonValue reason = answer->value(u"reason"_s);
        m_state.unavailableReason = reason.isString() ? reason.toString() : QString();
        const QJsonValue provider = answer->value(u"provider"_s);
        m_state.provider = provider.isString() ? provider.toString() : u"openai"_s;
        if (const QJsonValue quota = answer->value(u"quota"_s); quota.isObject())
            updateQuota(quota.toObject());
        // The ticket goes along so that an outdated journal is dropped inside too. A failed
        // journal leaves its own notice and does not undo the availability found above.
        const bool loaded = co_await loadJournal(ticket);
        if (!self || !m_availability.isNewest(ticket))
            co_return;
        Q_UNUSED(loaded)
        m_state.availabilityChecked = true;
        Q_EMIT changed();
    } catch (const std::exception &e) {
        qWarning() << "call availability:" << e.what();
    }
}

// Returns true once a journal has been applied, false when the request failed or was overtaken.
// Without a ticket, the one thing checked after the wait is that the call still exists. The
// failure text is held back until that check, so an outdated request cannot overwrite the notice.
QCoro::Task<bool> Call::loadJournal(std::optional<NewestStamp::Ticket> check)
{
    QPointer self(this);
    std::optional<QJsonObject> journal;
    QString failure;
    try {
        journal = co_await API::raw(m_scope.path(u"webapi/voice-live/journal"_s), "GET", callRequestTimeout);
    } catch (const std::exception &e) {
        failure = describeCallFailure(e);
    }
    if (!self || (check && !m_availability.isNewest(*check)))
        co_return false;
    if (!journal) {
        m_state.notice = failure;
        Q_EMIT changed();
        co_return false;
    }
    applyJournal(*journal);
    co_return true;
}

// Takes the parts of the journal independently: a part that is missing or of the wrong type is
// skipped while the others still apply.
void Call::applyJournal(const QJsonObject &journal)
{
    // Accepted as a whole or not at all. Within an accepted object a missing voice or language
    // falls back to its default rather than to the current setting.
    if (const QJsonValue value = journal.value(u"preferences"_s);
        value.isObject() && allText(value.toObject())) {
        const QJsonObject preferences = value.toObject();
        m_state.voice = preferences.value(u"voice"_s).toString(u"Orus"_s);
        m_state.language = preferences.value(u"language"_s).toString(u"auto"_s);
    }
    if (const QJsonValue value = journal.value(u"selected_provider"_s); value.isString())
        m_state.provider = value.toString();
    if (const QJsonValue value = journal.value(u"quota"_s); value.isObject())
        updateQuota(value.toObject());
    // Unlike the other parts, this list is reset first, so a journal without usable voices still
    // leaves one to choose. A list such as ["A", 5] is refused entirely and keeps the default
    // alone.
    m_state.voiceNames = {u"Orus"_s};
    if (const QJsonValue value = journal.value(u"voices"_s); value.isArray()) {
        const QJsonArray voices = value.toArray();
        if (std::all_of(
                voices.begin(), voices.end(), [](const QJsonValue &voice) { return voice.isString(); })) {
            m_state.voiceNames.clear();
            for (const QJsonValue &voice : voices)
                m_state.voiceNames.append(voice.toString());
        }
    }
    if (const QJsonValue value = journal.value(u"memory"_s); value.isObject()) {
        m_state.shortMemory = wholeNumber(value.toObject(), u"short_term"_s);
        m_state.longMemory = wholeNumber(value.toObject(), u"long_term"_s);
    }
    if (const QJsonValue value = journal.value(u"memory_action"_s);
        value.isObject() && allText(value.toObject())) {
        m_state.memoryBusy = value.toObject().value(u"status"_s).toString() == u"running"_s;
        m_state.memoryStatus = value.toObject().value(u"message"_s).toString();
    }
    // Saved messages fill an empty transcript only, so a journal that arrives during a
    // conversation cannot replace or double its lines. Entries without a text and a role are
    // skipped, and one without an id gets a fresh one because lines are told apart by id.
    if (const QJsonValue value = journal.value(u"messages"_s); value.isArray() && m_state.lines.isEmpty()) {
        for (const QJsonValue &entry : value.toArray()) {
            const QJsonObject message = entry.toObject();
            const QJsonValue text = message.value(u"text"_s);
            const QJsonValue role = message.value(u"role"_s);
            if (!text.isString() || !role.isString())
                continue;
            const QJsonValue id = message.value(u"id"_s);
            m_state.lines.append(
                {id.isString() ? id.toString() : QUuid::createUuid().toString(QUuid::WithoutBraces),
                    role.toString(), text.toString()});
        }
    }
    Q_EMIT changed();
}

// Runs in a fixed order: refusals first, then clearing the last call's state, the connecting
// phase, the audio and finally the wire. A capture that fails to open therefore ends the attempt
// before connectWire() is reached.
void Call::start()
{
    // Every step up to the connecting phase runs without a pause, so a second press while one
    // start is under way finds the call live and opens no second socket.
    if (m_state.phase.live() || !m_state.available)
        return;
    if (m_state.remainingSeconds <= 0) {
        m_state.notice = L::t(u"זמן השיחה החודשי נוצל במלואו."_s, u"Your monthly voice time is used up."_s,
            u"Время разговоров на этот месяц израсходовано."_s);
        Q_EMIT changed();
        return;
    }
    // On this desktop permission to record means there is a microphone.
    if (AudioSession::shared().availableInputs().isEmpty()) {
        setPhase({Phase::Kind::Failed, Capture::noneFound()});
        return;
    }
    if (VoicePilot::shared().phase().kind != VoicePilot::Phase::Kind::Off)
        VoicePilot::shared().stop();
    m_ending = false;
    m_attempt = 0;
    m_ready = false;
    m_resume.clear();
    m_state.heard.clear();
    m_state.said.clear();
    m_webSearchCallIDs.clear();
    m_state.searchingWeb = false;
    m_state.steps.clear();
    m_state.fastAnswers.clear();
    m_state.lines.clear();
    m_state.trace.clear();
    // With both ids empty, the next streamLine() for either speaker opens a new line.
    m_userLineID.clear();
    m_botLineID.clear();
    m_state.notice.clear();
    m_pending.clear();
    m_inputActive = false;
    m_awaitingReply = false;
    // Read before the assignment below replaces the whole gate, as the threshold has to outlive
    // the reset.
    const double threshold = m_bargeGate.thresholdDB();
    m_bargeGate = CallBargeGate {}; // no echo floor, counters at zero
    m_bargeGate.setThresholdDB(threshold);
    m_state.muted = false;
    m_interrupted = false;
    setPhase({Phase::Kind::Connecting, {}});
    try {
        applyRoute(true);
        QPointer self(this);
        // The chunk is posted to the application object because the call may be destroyed while
        // the capture's thread is posting. The guarded pointer is then tested on the main thread.
        m_audio->start(
            [self](QByteArray chunk) {
                // From the capture's thread: the call takes it on the main thread, if it lives.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, chunk] {
                        if (self)
                            self->push(chunk);
                    },
                    Qt::QueuedConnection);
            },
            false);
    } catch (const std::exception &e) {
        qInfo() << "call not opened:" << e.what();
        setPhase({Phase::Kind::Failed, L::t(u"לא הצלחתי לפתוח שיחה"_s, u"Could not open the call"_s)});
        teardownAudio();
        return;
    }
    // A percentage turned into a factor: 150 gives 1.5, and 500 is held at 3.0.
    m_audio->setSpeakerGain(float(std::clamp(m_state.speaker, 0, 300)) / 100.0F);
    watchLevel();
    connectWire();
    // A fresh id keeps traceNote() from taking this entry for a repeat.
    traceNote(u"AUDIO"_s, u"Opening live conversation"_s, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

// Keeps a single loop running. The old source is told to stop before it is replaced, since
// afterwards nothing here could reach the old loop, and the new loop needs a token that is not
// already stopped.
void Call::watchLevel()
{
    m_meter.request_stop();
    m_meter = std::stop_source {};
    // The task is not kept: a QCoro task starts at once and goes on by itself after its first
    // wait.
    levelLoop(m_meter.get_token());
}

QCoro::Task<> Call::levelLoop(std::stop_token stop)
{
    QPointer self(this);
    try {
        while (true) {
            co_await Clock::shared().sleep(levelEvery, stop);
            // A stop resumes this wait inside the teardown that asked for it: touch nothing then.
            if (!self || stop.stop_requested())
                co_return;
            // A missing account reads as an empty one. When the signed-in user is no longer the
            // one this call was opened for, it is hung up within one pass of the loop.
            if (m_state.phase.live()
                && m_account.value_or(QString()) != SessionLink::shared().currentUser()) {
                hangUp();
                co_return;
            }
            if (m_state.phase.live() && !m_interrupted) {
                // Null means nothing was thrown. An exception with an empty message still gives a
                // non-null string, so it is not missed, and fail() runs after the handler has
                // finished.
                QString lost;
                try {
                    m_audio->recoverIfNeeded();
                } catch (const std::exception &e) {
                    lost = QString::fromUtf8(e.what());
                }
                if (!lost.isNull()) {
                    fail(L::t(u"התקן השמע אינו זמין. חבר אותו מחדש ופתח שוב את השיחה."_s,
                             u"The audio device is unavailable. Reconnect it and reopen the call."_s),
                        u"audio_device_lost: "_s + lost);
                    co_return;
                }
            }
            m_level = m_audio->level();
            // Until m_ready is set the loop leaves the phase alone, so the level updates do not
            // disturb a call that is still connecting.
            if (m_state.phase.live() && m_ready)
                refreshPhase();
        }
    } catch (const std::exception &e) {
        // Nobody awaits this task, so an exception has to be reported here.
        qWarning() << "call level loop:" << e.what();
    }
}
