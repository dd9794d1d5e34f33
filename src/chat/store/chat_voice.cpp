/*
 * Takes a recorded voice note from the composer into the outbox and later through the service.
 * Queuing writes the recording to disk, saves the turn and starts a delivery pass without waiting
 * for it. Delivery uploads the bytes, follows the service's processing by repeated status queries,
 * and then either settles the turn as a sent message or rewrites it into a text turn holding the
 * transcript. The chat's state is reached through the host, and both the account and this object
 * can go away during a wait, so they are checked again before the state is touched.
 */
#include "chat/store/chat_voice.h"

#include <QFile>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

#include <cmath>
#include <limits>

#include "core/clock.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"
#include "app/session.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/store/composer_draft.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double statusEvery = 2; // seconds between processing status queries
// Limits a single status query; the wait for processing as a whole has no limit of its own.
constexpr double statusTimeout = 60;

// The peak as the service reads it: a float's shortest text, "0.0" for none or a value that is
// not a number.
QString peakText(std::optional<float> peak)
{
    return peak && std::isfinite(*peak) ? Numbers::shortestFloat(*peak) : u"0.0"_s;
}

// Whole seconds since 1970 of the queuing time, held inside the 64-bit range.
QString queuedAt(double created)
{
    // The largest qint64 would round up to 2^63 as a double and overflow in the cast, hence the
    // lower upper bound, while the minimum is exact. A time of 1700000000.9 gives "1700000000".
    constexpr double lowest = double(std::numeric_limits<qint64>::min());
    constexpr double highest = 9.2e18; // below the largest 64-bit integer, exactly representable
    if (!std::isfinite(created))
        return u"0"_s;
    return QString::number(qint64(std::clamp(std::trunc(created), lowest, highest)));
}

} // namespace

ChatVoiceNotes::ChatVoiceNotes(Host host)
    : m_host(std::move(host))
{ }

bool ChatVoiceNotes::reprocessWhileProcessing(const QString &id)
{
    // Only a note that processed() is following can be asked for again. Its loop finds the id
    // after its next sleep and ends with Reprocess.
    if (!m_processingNotes.contains(id))
        return false;
    m_reprocess.insert(id);
    return true;
}

QCoro::Task<> ChatVoiceNotes::submitVoice(QByteArray data, float peak)
{
    // Comes first, so that the outbox, draft and reply target read below belong to the signed-in
    // user.
    m_host.activate();
    ChatOutbox::Turn turn;
    // This id also becomes the client_request_id of the upload and of the status queries, so it
    // has to stay the same over repeated attempts.
    turn.id = QUuid::createUuid().toString(QUuid::Id128);
    turn.text = L::t(u"הודעה קולית"_s, u"Voice message"_s, u"Голосовое сообщение"_s);
    turn.fromVoice = true;
    turn.voiceReply = Session::shared().prefs().value(u"voice_mode"_s, u"on"_s) != u"off"_s;
    if (m_host.replyTo) {
        turn.replyID = ChatDelivery::replyReference(*m_host.replyTo);
        turn.replyText = m_host.replyTo->text;
        turn.replyRole = m_host.replyTo->role;
    }
    turn.created = Clock::shared().now();
    turn.files = m_host.outbox.drafts;
    turn.voiceNote = ChatOutbox::File {ChatOutbox::newId(), u"voice-note.wav"_s, u"audio/wav"_s, {}};
    turn.voicePeak = peak;
    turn.afterSeq = m_host.anchorSeq();
    const QString typed = m_host.draft.text().trimmed();
    if (!typed.isEmpty())
        turn.typed = typed;

    // Copies for the rollback, taken before the steps below empty the composer.
    const QList<ChatOutbox::File> drafts = m_host.outbox.drafts;
    const QString composer = m_host.draft.text();
    bool saved = false;
    try {
        // The bytes go to disk before the outbox does, so a saved turn does not name a recording
        // that was never written.
        ChatOutbox::writeBytes(storageKey(), turn.voiceNote->id, data);
        m_host.outbox.turns.append(turn);
        m_host.outbox.drafts.clear();
        if (turn.typed) {
            m_host.draft.setText({});
            m_host.scheduleComposerSave();
        }
        m_host.saveOutbox();
        saved = true;
    } catch (const std::exception &) {
        saved = false;
    }
    if (!saved) {
        // Removal by id does nothing when writing the bytes failed before the turn was appended.
        m_host.outbox.turns.removeIf([&turn](const ChatOutbox::Turn &each) { return each.id == turn.id; });
        m_host.outbox.drafts = drafts;
        m_host.draft.setText(composer);
        m_host.scheduleComposerSave();
        m_host.setSendError(
            L::t(u"לא הצלחנו לשמור את ההקלטה במכשיר."_s, u"Could not save the recording on this device."_s));
        co_return;
    }
    // The reply target is given up only once the turn is on disk; after a failed save it is still
    // set in the composer.
    m_host.replyTo.reset();
    m_host.saveComposer();
    m_host.setSendError({});
    m_host.restorePending();
    ++m_host.sentTick;
    m_host.changed();
    // Not awaited: the caller gets control back while the delivery runs on.
    QCoro::connect(m_host.drain(), this, [] {});
}

// A member rather than a lambda of processed(): a coroutine frame may not hold a closure in a
// unity build (-Wsubobject-linkage).
void ChatVoiceNotes::forgetProcessing(const QString &id)
{
    if (m_processingNotes.remove(id) > 0)
        m_host.changed();
}

QCoro::Task<VoiceReply> ChatVoiceNotes::processed(
    VoiceReply reply, QString id, QString user, QString credential, QString backgroundId)
{
    // An absent flag counts as finished, so only an explicit true starts the status loop.
    if (reply.processing != true)
        co_return reply;
    // The object can be destroyed while the coroutine is suspended, so this is tested after each
    // wait and before any member is used.
    QPointer self(this);
    m_processingNotes.insert(id, Clock::shared().now());
    m_host.changed();
    QUrlQuery query;
    query.addQueryItem(u"client_request_id"_s, QString::fromLatin1(QUrl::toPercentEncoding(id)));
    const QString path = m_host.scope.path(u"webapi/voice/status?"_s + query.toString(QUrl::FullyEncoded));
    while (true) {
        if (m_host.account != user) {
            forgetProcessing(id);
            co_return reply; // not followed for another account
        }
        co_await Clock::shared().sleep(statusEvery);
        if (!self)
            throw API::TransportError(QNetworkReply::OperationCanceledError);
        // The id stays in m_reprocess, where the next deliverVoice() takes it out and posts with
        // reprocess set to 1. Discarding the transfer keeps that post from being answered by the
        // earlier result.
        if (m_reprocess.contains(id)) {
            forgetProcessing(id);
            ChatBackgroundTransfer::shared().discard(backgroundId);
            throw Reprocess();
        }
        API::Outgoing request = API::build(path, "GET", credential);
        request.timeout = statusTimeout;
        std::optional<VoiceReply> status;
        // Carried out of the catch block so that the check for a destroyed object comes before
        // forgetProcessing().
        std::exception_ptr failure;
        try {
            const API::Reply answer = co_await API::exchange(std::move(request));
            status = decodeReply<VoiceReply>(answer.data);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            throw API::TransportError(QNetworkReply::OperationCanceledError);
        if (failure) {
            forgetProcessing(id);
            std::rethrow_exception(failure);
        }
        if (status->processing == true)
            continue;
        if (status->error == u"unknown_request"_s) {
            // The service lost the note: it goes again, not from the stored answer.
            ChatBackgroundTransfer::shared().discard(backgroundId);
            forgetProcessing(id);
            throw API::TransportError(QNetworkReply::RemoteHostClosedError);
        }
        // A wish for reprocessing made during this last query is dropped, because the result has
        // arrived.
        m_reprocess.remove(id);
        forgetProcessing(id);
        co_return *status;
    }
}

QCoro::Task<std::optional<ChatDelivery::Outcome>> ChatVoiceNotes::deliverVoice(
    ChatOutbox::Turn *copy, QString user, QString credential)
{
    QPointer self(this);
    // Built from the user the delivery began with, not from the account bound now, so the path
    // stays that user's.
    const QString key = m_host.scope.storageKey(user);
    const QString folder = ChatOutbox::directory(key);
    QFile source(folder + u'/' + copy->voiceNote->id + u".data"_s);
    if (!source.open(QIODevice::ReadOnly))
        throw ChatOutbox::WriteError(std::string("the recording is missing"));
    const QByteArray bytes = source.readAll();
    source.close();

    // A note alone is submitted as a message by the upload itself. With files or typed text,
    // submit is 0 and the upload only yields a transcript, which is merged into the turn below.
    const bool pure = copy->files.isEmpty() && copy->typed.value_or(QString()).isEmpty();
    // Asking for processing again is used up by this post, and given back if the post fails.
    const bool again = m_reprocess.remove(copy->id);
    QList<std::pair<QString, QString>> fields {{u"peak"_s, peakText(copy->voicePeak)},
        {u"submit"_s, pure ? u"1"_s : u"0"_s}, {u"client_request_id"_s, copy->id}};
    if (pure) {
        fields.append({u"voice_reply"_s, copy->voiceReply ? u"1"_s : u"0"_s});
        fields.append({u"reply_to_id"_s, copy->replyID});
    }
    fields.append({u"device"_s, u"iphone-native"_s});
    fields.append({u"early_ack"_s, u"1"_s});
    fields.append({u"reprocess"_s, again ? u"1"_s : u"0"_s});
    fields.append({u"queued_at"_s, queuedAt(copy->created)});
    const QString voiceId = key + u":voice:"_s + copy->id;

    std::shared_ptr<const VoiceReply> first;
    std::exception_ptr failure;
    try {
        Erased value = co_await API::upload(m_host.scope.path(u"webapi/voice"_s), u"audio"_s, bytes,
            copy->voiceNote->name, copy->voiceNote->mime, fields, credential, voiceId,
            Decoder::of<VoiceReply>());
        first = std::static_pointer_cast<const VoiceReply>(value);
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested before the failure is handled, since giving the reprocess wish back writes to a
    // member.
    if (!self)
        co_return ChatDelivery::Outcome::Stopped;
    if (failure) {
        if (again)
            m_reprocess.insert(copy->id);
        std::rethrow_exception(failure);
    }
    const VoiceReply reply = co_await processed(*first, copy->id, user, credential, voiceId);
    // After an account change processed() returns a reply that is still unfinished; stopping here
    // keeps it out of the other account's outbox.
    if (!self || m_host.account != user)
        co_return ChatDelivery::Outcome::Stopped;

    if (pure) {
        // A missing userSeq counts as 0 and fails, so the turn is accepted only with a positive
        // message number.
        if (!reply.ok || reply.userSeq.value_or(0) <= 0)
            throw API::Failed(200, reply.error.value_or(u"Recording acceptance was not confirmed."_s), {});
        m_host.accepted(copy->id, *reply.userSeq, reply.text.value_or(copy->text), reply.runId);
        co_return ChatDelivery::Outcome::Settled;
    }

    if (!reply.ok || reply.text.value_or(QString()).trimmed().isEmpty())
        throw API::Failed(200, reply.error.value_or(u"Recording transcription was not confirmed."_s), {});
    // Typed text comes first: "See photo" and the transcript "the left one" become two lines of
    // one message.
    QStringList parts;
    if (!copy->typed.value_or(QString()).isEmpty())
        parts.append(*copy->typed);
    parts.append(*reply.text);
    copy->text = parts.join(u'\n');
    const QString noteId = copy->voiceNote->id;
    // Without the note and the typed text the turn is a plain text turn, so a later attempt
    // neither uploads the recording nor adds the typed text twice.
    copy->voiceNote.reset();
    copy->typed.reset();
    // The turn may have left the outbox during the waits; then there is nothing to update or send.
    const qsizetype held = m_host.outbox.indexOf(copy->id);
    if (held < 0)
        co_return ChatDelivery::Outcome::Settled;
    m_host.outbox.turns[held] = *copy;
    // Saved before the transfer is acknowledged and the recording deleted: if this throws, both
    // remain for another attempt.
    m_host.saveOutbox();
    ChatBackgroundTransfer::shared().acknowledged(voiceId);
    QFile::remove(folder + u'/' + noteId + u".data"_s);
    m_host.restorePending();
    // No outcome yet: the caller's turn, changed in place through the pointer, now holds the text
    // still to be sent.
    co_return std::nullopt;
}
