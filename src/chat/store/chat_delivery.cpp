/*
 * Moves what the user sends from the outbox to the service, and keeps each turn queued until the
 * service confirms it or the turn is given up. A send becomes a saved turn, is shown as a message
 * with seq 0 and goes to drain, which starts deliveries and marks them in m_inFlight so that
 * overlapping drains do not deliver one turn twice. A delivery uploads the files, posts the text
 * and then settles the turn, stores an error on it or leaves it for a later drain. The host's
 * outbox is shared by all of this and can change at every co_await, so resumed code checks that
 * the object still lives and looks the turn up again by id.
 */
#include "chat/store/chat_delivery.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"
#include "net/session_link.h"
#include "app/session.h"
#include "chat/store/attachment_cache.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/store/chat_live.h"
#include "chat/store/chat_voice.h"
#include "chat/store/composer_draft.h"
#include "chat/store/here.h"
#include "chat/store/upload_meter.h"

using namespace Qt::StringLiterals;

namespace chat_delivery_file {

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

// The answer of webapi/upload.
struct UploadReply
{
    // deliverTurn takes an upload as confirmed only when ok is true and fileId is not empty: ok
    // with an empty file_id counts as a failure, and error, if given, becomes its text.
    bool ok = false;
    std::optional<QString> fileId;
    std::optional<QString> name;
    std::optional<QString> error;

    static constexpr const char *decodeName = "ChatStore.UploadReply";
    static UploadReply decode(const Json &json)
    {
        // Filled by position, so the order must follow the fields above. Swapping two of the
        // optional strings would still compile and put one value in the other's place.
        Fields<UploadReply> f(json);
        return {f.lax<bool>(u"ok"_s), f.opt<QString>(u"file_id"_s), f.opt<QString>(u"name"_s),
            f.opt<QString>(u"error"_s)};
    }
};

// What a delivery failure means for the turn.
enum class Failure { Stopped, Again, Offline, DeadReply, Kept };

namespace {

constexpr double offlineRetry = 8; // seconds before a turn that could not go is tried again
constexpr double movingWithin = 15; // seconds of upload silence before a turn looks stuck
constexpr int previewSide = 256; // pixels of a chip's picture at most
constexpr int typedWatchChecks = 50; // a text turn holds back the next for at most 5 s
constexpr double typedWatchStep = 0.1;

QString savedOnDevice()
{
    return L::t(u"ההודעה נשמרה במכשיר. לחץ על ניסיון נוסף בהודעה."_s,
        u"Your message is saved on this device. Tap Retry on the message."_s);
}

// The text of a failure stored on a turn.
QString describe(const std::exception &error)
{
    // The checks go from the specific to the general. Whatever is neither an answer of the service
    // nor a decoding error gets the text about local files, such as the missing attachment file
    // that deliverTurn reports.
    if (const auto *failed = dynamic_cast<const API::Failed *>(&error))
        return failed->text();
    if (const auto *decode = dynamic_cast<const Decode::Error *>(&error))
        return Say::unexpectedShape(*decode);
    return L::t(
        u"לא הצלחנו לקרוא או לשמור קובץ במכשיר."_s, u"Could not read or save a file on this device."_s);
}

// The picture of a chip: decoded small, and only when the bytes are an image.
QImage previewOf(const QString &file)
{
    // Gives a null image for a missing file or one that is no picture, and the chip is then shown
    // without one.
    QImageReader reader(file);
    if (!reader.canRead())
        return {};
    // The size is asked for before decoding, so that a large picture can be scaled while it is
    // read: 4000 x 3000 becomes 256 x 192, and 200 x 100 stays as it is. A format that does not
    // tell its size is read unscaled.
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > previewSide)
        reader.setScaledSize(size.scaled(previewSide, previewSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

} // namespace chat_delivery_file

using namespace chat_delivery_file;

ChatDelivery::ChatDelivery(Host host)
    : m_host(std::move(host))
{ }

// The reference a turn carries as replyID. A replyRef of the message wins; otherwise seq 41 gives
// "seq:41", and a message with seq 0 gives an empty string. discardDeadReply compares against the
// same form, so both sides must come from here.
QString ChatDelivery::replyReference(const ChatMessage &message)
{
    if (message.replyRef)
        return *message.replyRef;
    return message.seq >= 1 ? u"seq:"_s + QString::number(message.seq) : QString();
}

// Has the form key:kind:id. deliverTurn builds the "upload" and "chat" ids by hand from the user's
// key, and the two must agree, or acknowledging and discarding would miss the transfer.
QString ChatDelivery::transferId(const QString &kind, const QString &id) const
{
    return storageKey() + u':' + kind + u':' + id;
}

// Lists the ids a turn could have used, whether or not such a transfer was started: a text turn
// without files still yields a "chat" and a "voice" id.
QStringList ChatDelivery::transfersOf(const ChatOutbox::Turn &turn) const
{
    QStringList ids {transferId(u"chat"_s, turn.id), transferId(u"voice"_s, turn.id)};
    for (const ChatOutbox::File &file : turn.files)
        ids.append(transferId(u"upload"_s, file.id));
    return ids;
}
// ---- the composer's files

void ChatDelivery::attach(QByteArray data, const QString &name, const QString &mime)
{
    m_host.activate();
    // Only the last part of the name is kept, so "trip/photo.jpg" becomes "photo.jpg". On disk the
    // bytes go under the new id, so two files of the same name do not collide.
    ChatOutbox::File file {ChatOutbox::newId(), QFileInfo(name).fileName(), mime, {}};
    try {
        // The bytes are written before the outbox names them: a saved draft entry then has its
        // file behind it.
        ChatOutbox::writeBytes(storageKey(), file.id, data);
        m_host.outbox.drafts.append(file);
        m_host.saveOutbox();
    } catch (const std::exception &) {
        // Removal goes by id, so it also fits a failure of writeBytes, when nothing was appended
        // yet.
        m_host.outbox.drafts.removeIf([&file](const ChatOutbox::File &each) { return each.id == file.id; });
        m_host.setSendError(
            L::t(u"לא הצלחנו לשמור את הקובץ במכשיר."_s, u"Could not save the file on this device."_s));
        return;
    }
    restorePending();
}

void ChatDelivery::removeAttachment(const QString &id)
{
    // The whole state is kept so that a failed save can put the entry back at its old place.
    const ChatOutbox::State before = m_host.outbox;
    m_host.outbox.drafts.removeIf([&id](const ChatOutbox::File &each) { return each.id == id; });
    try {
        m_host.saveOutbox();
    } catch (const std::exception &error) {
        m_host.outbox = before;
        m_host.setSendError(describe(error));
        return;
    }
    restorePending();
    try {
        // The file goes last, once the saved outbox no longer names it. Removed earlier, a failed
        // save would leave a draft without its bytes.
        QFile::remove(ChatOutbox::directory(storageKey()) + u'/' + id + u".data"_s);
    } catch (const std::exception &) { }
}

// Rebuilds what the user sees from the outbox: the count of waiting turns, the chips of the drafts
// and a message for each queued turn. It is called after the outbox changed and can be repeated,
// since turns are matched to messages by id.
void ChatDelivery::restorePending()
{
    m_host.queuedCount = m_host.outbox.waiting();
    // Stays empty when the folder cannot be had; the chips are then still shown, without pictures.
    QString folder;
    try {
        if (!m_host.outbox.drafts.isEmpty())
            folder = ChatOutbox::directory(storageKey());
    } catch (const std::exception &) { }
    QList<Attachment> chips;
    for (const ChatOutbox::File &draft : std::as_const(m_host.outbox.drafts)) {
        Attachment chip {draft.id, draft.name, draft.fileID, false, {}};
        if (!folder.isEmpty())
            chip.image = previewOf(folder + u'/' + draft.id + u".data"_s);
        chips.append(chip);
    }
    m_attachments = chips;
    if (!m_host.outbox.turns.isEmpty()) {
        m_host.setLoading(false);
        QList<ChatMessage> messages = m_host.messages;
        bool touched = false;
        for (const ChatOutbox::Turn &turn : std::as_const(m_host.outbox.turns)) {
            ChatMessage shown;
            shown.role = u"user"_s;
            shown.kind = turn.fromVoice ? u"voice"_s : u"text"_s;
            QStringList parts;
            if (turn.typed && !turn.typed->isEmpty())
                parts.append(*turn.typed);
            if (!turn.text.isEmpty())
                parts.append(turn.text);
            // The typed part stands on its own line before the text: typed "Hi" and text "call me"
            // give two lines. An empty part adds no blank line.
            shown.text = parts.join(u'\n');
            shown.createdAt = turn.created;
            // The turn's id serves as the message's request id, which is how the message is found
            // again here, in pending and in accepted.
            shown.clientRequestId = turn.id;
            shown.localID = turn.id;
            shown.replyToId = turn.replyID;
            shown.replyToRole = turn.replyRole;
            shown.replyToText = turn.replyText;
            const auto held = std::find_if(messages.begin(), messages.end(),
                [&turn](const ChatMessage &m) { return m.clientRequestId == turn.id; });
            // Three cases: a turn without a message gets one at the end, a message with seq 0 is
            // ours and is redrawn from the turn, and a message with a real seq came from the
            // service and is left alone.
            if (held == messages.end()) {
                messages.append(shown);
                touched = true;
            } else if (held->seq == 0) {
                *held = shown;
                touched = true;
            }
        }
        if (touched) {
            // With nothing added or redrawn, the code falls through to the plain reordering below.
            m_host.setOrderedMessages(std::move(messages));
            m_host.changed();
            return;
        }
    }
    m_host.orderMessages();
    m_host.changed();
}

// ---- queuing

QCoro::Task<> ChatDelivery::send(QString text, bool fromVoice, bool control)
{
    // Queues first and delivers second: the turn is saved before anything goes out, so a failed
    // delivery still has it in the outbox. A control send leaves the composer's files and reply
    // target where they are.
    m_host.activate();
    const QString trimmed = text.trimmed();
    // Blank text is still sent when files wait in the composer.
    if (trimmed.isEmpty() && m_host.outbox.drafts.isEmpty())
        co_return;
    ChatOutbox::Turn turn;
    turn.id = ChatOutbox::newId();
    turn.text = trimmed;
    turn.fromVoice = fromVoice;
    turn.voiceReply = fromVoice && Session::shared().prefs().value(u"voice_mode"_s, u"on"_s) != u"off"_s;
    if (!control && m_host.replyTo) {
        turn.replyID = ChatDelivery::replyReference(*m_host.replyTo);
        turn.replyText = m_host.replyTo->text;
        turn.replyRole = m_host.replyTo->role;
    }
    turn.created = Clock::shared().now();
    // Copied before the clearing below; a failed save gives these back to the composer.
    const QList<ChatOutbox::File> drafts = m_host.outbox.drafts;
    if (!control)
        turn.files = drafts;
    turn.afterSeq = m_host.anchorSeq();

    m_host.outbox.turns.append(turn);
    if (!control)
        m_host.outbox.drafts.clear();
    try {
        m_host.saveOutbox();
    } catch (const std::exception &) {
        // Undone by id and not by restoring the whole state. The composer's reply target has not
        // been touched yet, so after a failure the user can send the same again.
        m_host.outbox.turns.removeIf([&turn](const ChatOutbox::Turn &each) { return each.id == turn.id; });
        if (!control)
            m_host.outbox.drafts = drafts;
        m_host.setSendError(L::t(u"לא הצלחנו לשמור את ההודעה במכשיר. נסה שוב."_s,
            u"Could not save the message on this device. Try again."_s));
        co_return;
    }
    if (!control) {
        // Cleared only now that the saved turn carries the reply's id, text and role itself.
        m_host.replyTo.reset();
        m_host.saveComposer();
    }
    m_host.setSendError({});
    restorePending();
    ++m_host.sentTick;
    const auto number = stopNumber(trimmed);
    if (number) {
        // "/stop 12" marks task 12 as being cancelled at once. The mark is taken off again if the
        // turn fails for good or is discarded.
        m_host.cancellingTasks.insert(*number);
        m_host.changed();
    }
    m_host.changed();
    // A question about the user's surroundings goes with a place fix (or its refusal); the turn is
    // shown at once and handed to delivery when the fix came or its time ran out.
    if (!control && !number) {
        QPointer self(this);
        const std::optional<QJsonObject> place = co_await Here::shared().geo(trimmed);
        if (!self)
            co_return;
        // Looked up anew, since the turn may have moved or left the outbox during the wait. An
        // index from before the co_await could point at another turn.
        const qsizetype held = m_host.outbox.indexOf(turn.id);
        if (place && held >= 0) {
            m_host.outbox.turns[held].geo = QJsonDocument(*place).toJson(QJsonDocument::Compact);
            try {
                m_host.saveOutbox();
            } catch (const std::exception &error) {
                m_host.setSendError(describe(error));
                co_return;
            }
        }
    }
    co_await drain();
}

// Takes a turn whose reply target is gone out of the queue and gives its content back to the
// composer. The state before is held in copies, so that a failed save can restore outbox, text and
// reply target together.
void ChatDelivery::discardDeadReply(const QString &turnId)
{
    const qsizetype found = m_host.outbox.indexOf(turnId);
    if (found < 0)
        return;
    const ChatOutbox::Turn turn = m_host.outbox.turns[found];
    const ChatOutbox::State outboxBefore = m_host.outbox;
    const QString draftBefore = m_host.draft.text();
    const std::optional<ChatMessage> replyBefore = m_host.replyTo;

    m_host.outbox.turns.removeAt(found);
    // The files return with the ids the service already gave them, so a new send does not upload
    // those again.
    m_host.outbox.drafts.append(turn.files);
    // The text goes back only into a blank composer: what the user has typed since then is kept.
    if (!turn.voiceNote && !turn.text.isEmpty() && m_host.draft.text().trimmed().isEmpty()) {
        m_host.draft.setText(turn.text);
        m_host.scheduleComposerSave();
    }
    // Drops the composer's target only if it is the same dead one; a target chosen in the meantime
    // stays.
    if (m_host.replyTo && ChatDelivery::replyReference(*m_host.replyTo) == turn.replyID) {
        m_host.replyTo.reset();
        m_host.saveComposer();
    }
    try {
        m_host.saveOutbox();
    } catch (const std::exception &error) {
        m_host.outbox = outboxBefore;
        m_host.draft.setText(draftBefore);
        m_host.scheduleComposerSave();
        m_host.replyTo = replyBefore;
        m_host.saveComposer();
        m_host.setSendError(describe(error));
        return;
    }
    // Transfers and the note's file are dropped only after the save succeeded, because the
    // rollback above would still need them.
    for (const QString &id : transfersOf(turn))
        ChatBackgroundTransfer::shared().discard(id);
    if (turn.voiceNote) {
        try {
            QFile::remove(ChatOutbox::directory(storageKey()) + u'/' + turn.voiceNote->id + u".data"_s);
        } catch (const std::exception &) { }
    }
    if (const auto number = stopNumber(turn.text))
        m_host.cancellingTasks.remove(*number);
    QList<ChatMessage> messages = m_host.messages;
    // Only the local message with seq 0 is removed. restorePending does not do this itself: it
    // adds and redraws messages but takes none away.
    if (messages.removeIf(
            [&turnId](const ChatMessage &m) { return m.seq == 0 && m.clientRequestId == turnId; })
        > 0)
        m_host.setMessages(std::move(messages));
    restorePending();
    m_host.setSendError(
        L::t(u"המשימה שאליה הגבת כבר לא זמינה"_s, u"The task you replied to is no longer available"_s,
            u"Задача, на которую вы ответили, больше не доступна"_s));
}

// ---- pending status

bool ChatDelivery::PendingTurn::moving() const
{
    // The voice id is empty for a turn without a note, hence the check for empty ids in the loop.
    // One upload with progress in the last 15 s is enough for the whole turn to count as moving.
    QStringList ids {voiceUpload};
    ids.append(uploads.values());
    for (const QString &id : std::as_const(ids)) {
        if (!id.isEmpty() && UploadMeter::shared().moving(ChatBackgroundTransfer::key(id), movingWithin))
            return true;
    }
    return false;
}

// A message without a request id, or whose turn has left the outbox, gets the default status.
ChatDelivery::PendingTurn ChatDelivery::pending(const ChatMessage &message) const
{
    PendingTurn status;
    if (!message.clientRequestId)
        return status;
    const QString &id = *message.clientRequestId;
    const qsizetype at = m_host.outbox.indexOf(id);
    if (at < 0)
        return status;
    const ChatOutbox::Turn *turn = &m_host.outbox.turns[at];
    status.files = turn->files;
    status.error = turn->error;
    status.created = turn->created;
    status.online = m_host.networkAvailable;
    status.processing = m_host.voice.processingNotes().contains(id);
    status.processingSince = m_host.voice.processingNotes().value(id, 0);
    for (const ChatOutbox::File &file : turn->files) {
        // Files that already have a service id are finished and not listed, so moving() asks only
        // about uploads still to be done.
        if (file.fileID.isEmpty())
            status.uploads.insert(file.id, transferId(u"upload"_s, file.id));
    }
    if (turn->voiceNote)
        status.voiceUpload = transferId(u"voice"_s, turn->id);
    return status;
}

// Pushes a turn along without throwing away what is already under way, unlike retry, which
// discards the transfers and starts over.
void ChatDelivery::resend(const std::optional<QString> &turnId)
{
    if (!turnId)
        return;
    const qsizetype at = m_host.outbox.indexOf(*turnId);
    if (at < 0)
        return;
    if (m_host.voice.reprocessWhileProcessing(*turnId))
        return;
    ChatBackgroundTransfer::shared().nudge(transfersOf(m_host.outbox.turns[at]));
    // With a delivery running, the nudge is all that is needed; a drain would pass over this turn
    // anyway.
    if (m_inFlight.contains(*turnId))
        return;
    QCoro::connect(drain(), this, [] {});
}

void ChatDelivery::retry(const std::optional<QString> &turnId)
{
    if (!turnId)
        return;
    const qsizetype at = m_host.outbox.indexOf(*turnId);
    if (at < 0)
        return;
    // drain skips a turn with an error text, so this has to be cleared before the drain below can
    // pick it up. The old transfers are discarded so that the new attempt does not meet them.
    m_host.outbox.turns[at].error.clear();
    for (const QString &id : transfersOf(m_host.outbox.turns[at]))
        ChatBackgroundTransfer::shared().discard(id);
    try {
        m_host.saveOutbox();
    } catch (const std::exception &error) {
        m_host.setSendError(describe(error));
        return;
    }
    restorePending();
    QCoro::connect(drain(), this, [] {});
}

// ---- delivering one turn

QCoro::Task<> ChatDelivery::drainLater(double seconds)
{
    // The sleep can outlast this object, so the pointer is checked before any member is used.
    QPointer self(this);
    co_await Clock::shared().sleep(seconds);
    if (self)
        co_await drain();
}

// Turns the local message into the delivered one and then settles the turn. The message gets its
// seq first, so a restorePending that runs while the turn is still queued leaves it as it is.
void ChatDelivery::accepted(
    const QString &turnId, qint64 seq, const QString &text, std::optional<QString> runId)
{
    const auto shown = std::find_if(m_host.messages.cbegin(), m_host.messages.cend(),
        [&turnId](const ChatMessage &m) { return m.clientRequestId == turnId; });
    if (shown != m_host.messages.cend()) {
        QList<ChatMessage> messages = m_host.messages;
        // The iterator belongs to the host's list and not to the copy, so it is turned into an
        // index: the third message of one is the third of the other.
        ChatMessage &message = messages[shown - m_host.messages.cbegin()];
        message.text = text;
        message.seq = seq;
        message.runId = runId;
        m_host.seen.insert(seq);
        m_host.setMessages(std::move(messages));
    }
    acknowledge(turnId);
    if (runId && !runId->isEmpty())
        m_host.live.awaitRun(*runId, {});
}

// One attempt at one turn. The parameters are taken by value because the coroutine's frame
// outlives the caller's expressions, and user is compared with the account after each wait, so
// that an answer for one account does not change another's outbox.
QCoro::Task<ChatDelivery::Outcome> ChatDelivery::deliverTurn(QString turnId, QString user, QString credential)
{
    QPointer self(this);
    if (m_host.account != user || m_host.outbox.indexOf(turnId) < 0)
        co_return Outcome::Settled;
    ChatOutbox::Turn copy = m_host.outbox.turns[m_host.outbox.indexOf(turnId)];
    const QString key = m_host.scope.storageKey(user);

    // The handlers only note what went wrong; the consequences are drawn in one place below, after
    // checking that the object lives and the turn is still queued.
    std::optional<Failure> failure;
    QString failureText;
    try {
        if (copy.voiceNote) {
            // A value here ends the delivery with that outcome. Without one, the turn goes on
            // below like any other, with what deliverVoice may have changed in copy.
            const std::optional<Outcome> voiced = co_await m_host.voice.deliverVoice(&copy, user, credential);
            if (!self)
                co_return Outcome::Stopped;
            if (voiced)
                co_return *voiced;
        }
        // The files first, one at a time; an id the service gave is never uploaded again.
        bool uploaded = false;
        for (ChatOutbox::File &file : copy.files) {
            if (!file.fileID.isEmpty())
                continue;
            const QString folder = ChatOutbox::directory(key);
            QFile source(folder + u'/' + file.id + u".data"_s);
            if (!source.open(QIODevice::ReadOnly))
                throw ChatOutbox::WriteError(std::string("an attachment file is missing"));
            // Mapped, not read: a large video is not held in memory a second time before it goes.
            const qint64 size = source.size();
            uchar *mapped = size > 0 ? source.map(0, size) : nullptr;
            // fromRawData does not copy, so the bytes are valid only while source is open and
            // mapped. source lives in this loop's scope across the co_await and must not be closed
            // earlier. An empty file or a failed mapping is read normally.
            const QByteArray bytes = mapped
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
                : source.readAll();
            const QString id = key + u":upload:"_s + file.id;
            const QList<std::pair<QString, QString>> fields {{u"client_request_id"_s, file.id}};
            Erased value = co_await API::upload(m_host.scope.path(u"webapi/upload"_s), u"file"_s, bytes,
                file.name, file.mime, fields, credential, id, Decoder::of<UploadReply>());
            if (!self)
                co_return Outcome::Stopped;
            if (m_host.account != user)
                co_return Outcome::Stopped;
            const auto reply = std::static_pointer_cast<const UploadReply>(value);
            if (!reply || !reply->ok || reply->fileId.value_or(QString()).isEmpty())
                throw API::Failed(
                    200, reply && reply->error ? *reply->error : u"Upload was not confirmed."_s, {});
            file.fileID = *reply->fileId;
            const qsizetype held = m_host.outbox.indexOf(turnId);
            if (held < 0)
                co_return Outcome::Settled;
            m_host.outbox.turns[held] = copy;
            // Saved after each file: if the third of three uploads fails, the next attempt starts
            // at the third. The transfer is acknowledged only afterwards, when its result is on
            // disk.
            m_host.saveOutbox();
            ChatBackgroundTransfer::shared().acknowledged(id);
            uploaded = true;
        }
        if ((!uploaded && m_host.account != user) || m_host.outbox.indexOf(turnId) < 0)
            co_return Outcome::Settled;

        // The files are named in the text itself: "Look" with ids f1 and f2 is posted as "Look
        // [attachment: f1] [attachment: f2]". A turn with files and no text consists of the
        // markers alone.
        QStringList markers;
        for (const ChatOutbox::File &file : std::as_const(copy.files))
            markers.append(u"[attachment: "_s + file.fileID + u']');
        QStringList pieces;
        if (!copy.text.isEmpty())
            pieces.append(copy.text);
        if (!markers.isEmpty())
            pieces.append(markers.join(u' '));
        const QString composed = pieces.join(u' ');
        QJsonObject body {{u"text"_s, composed}, {u"client_request_id"_s, copy.id},
            {u"voice_reply"_s, copy.voiceReply}, {u"from_voice"_s, copy.fromVoice},
            {u"reply_to_id"_s, copy.replyID}};
        const QJsonObject scope = m_host.scope.fields();
        for (auto it = scope.constBegin(); it != scope.constEnd(); ++it)
            body.insert(it.key(), it.value());
        if (copy.geo) {
            QJsonParseError error {};
            // A place that does not parse is left out, and the message goes without it.
            const QJsonDocument place = QJsonDocument::fromJson(*copy.geo, &error);
            if (error.error == QJsonParseError::NoError && !place.isNull())
                body.insert(
                    u"geo"_s, place.isObject() ? QJsonValue(place.object()) : QJsonValue(place.array()));
        }
        const QJsonObject answer = co_await API::post(
            m_host.scope.path(u"webapi/chat"_s), body, credential, key + u":chat:"_s + copy.id);
        if (!self)
            co_return Outcome::Stopped;
        if (m_host.account != user)
            co_return Outcome::Stopped;
        // An accepted message must have a positive seq, because 0 marks a message that is still
        // local. An answer without one is treated as a failure, and the turn stays queued.
        const auto userSeq = Numbers::integerOf(answer.value(u"user_seq"_s));
        if (!userSeq || *userSeq <= 0)
            throw API::Failed(200, u"Message acceptance was not confirmed."_s, {});
        const QJsonValue run = answer.value(u"run_id"_s);
        accepted(copy.id, *userSeq, composed,
            run.isString() ? std::optional<QString>(run.toString()) : std::nullopt);
        co_return Outcome::Settled;
    } catch (const API::Unauthorized &) {
        // Handlers are tried in order, so the one for std::exception has to stay last.
        failure = Failure::Stopped;
    } catch (const ChatVoiceNotes::Reprocess &) {
        failure = Failure::Again;
    } catch (const API::TransportError &) {
        failure = Failure::Offline;
    } catch (const API::Failed &error) {
        // Offline means that the service could not be reached and gave no code of its own. An
        // error that carries a code is an answer, and repeating the post every 8 s is not meant
        // for it.
        if (error.unreachable() && error.code.isEmpty())
            failure = Failure::Offline;
        else if (error.code == u"reply_target_not_found"_s)
            failure = Failure::DeadReply;
        else
            failure = Failure::Kept;
        failureText = error.text();
    } catch (const std::exception &error) {
        failure = Failure::Kept;
        failureText = describe(error);
    }
    if (!self)
        co_return Outcome::Stopped;
    // Settled meanwhile by a read of the service's list: the post's failure says nothing more.
    if (*failure != Failure::Stopped && m_host.account == user && m_host.outbox.indexOf(turnId) < 0)
        co_return Outcome::Settled;
    switch (*failure) {
    case Failure::Stopped:
        co_return Outcome::Stopped;
    case Failure::Again:
        // The note goes again at once, this time to be processed anew: from the event loop, once
        // this delivery has let go of the turn.
        QTimer::singleShot(0, this, [this] { QCoro::connect(drain(), this, [] {}); });
        co_return Outcome::Offline;
    case Failure::Offline:
        m_host.setConnected(false);
        // No error is stored on the turn, so the drain 8 s from now takes it up again by itself.
        QCoro::connect(drainLater(offlineRetry), this, [] {});
        co_return Outcome::Offline;
    case Failure::DeadReply:
        if (m_host.account != user)
            co_return Outcome::Stopped;
        discardDeadReply(turnId);
        co_return Outcome::Settled;
    case Failure::Kept:
        break;
    }
    const qsizetype held = m_host.outbox.indexOf(turnId);
    if (m_host.account != user || held < 0)
        co_return Outcome::Stopped;
    if (const auto number = stopNumber(m_host.outbox.turns[held].text))
        m_host.cancellingTasks.remove(*number);
    // The error text takes the turn out of the drains until retry clears it. If the save fails, it
    // still holds in memory.
    m_host.outbox.turns[held].error = failureText;
    try {
        m_host.saveOutbox();
    } catch (const std::exception &) { }
    restorePending();
    m_host.setSendError(savedOnDevice());
    co_return Outcome::Settled;
}

// ---- settling

void ChatDelivery::acknowledge(const QString &turnId)
{
    // Settles a confirmed turn. A second confirmation finds no turn and does nothing, so the
    // post's answer and a read of the service's list may both report it.
    const qsizetype found = m_host.outbox.indexOf(turnId);
    if (found < 0)
        return;
    const ChatOutbox::State before = m_host.outbox;
    const ChatOutbox::Turn turn = m_host.outbox.turns[found];
    m_host.outbox.turns.removeAt(found);
    try {
        m_host.saveOutbox();
    } catch (const std::exception &) {
        // Still queued in memory as on disk; the next confirmation of the turn tries again.
        m_host.outbox = before;
        return;
    }
    for (const QString &id : transfersOf(turn))
        ChatBackgroundTransfer::shared().acknowledged(id);
    QString folder;
    try {
        folder = ChatOutbox::directory(storageKey());
    } catch (const std::exception &) {
        return; // no account or no folder: nothing on disk to move or remove
    }
    // Kept under the service's id, the key the delivered message looks up, so a sent file shows
    // without being downloaded again. The outbox copy goes only once the cache holds the bytes.
    for (const ChatOutbox::File &file : turn.files) {
        // A file without a service id has no key in the cache, and an id with a slash would not
        // name a file directly in the folder.
        if (file.fileID.isEmpty() || file.id.isEmpty() || file.id.contains(u'/'))
            continue;
        const QString data = folder + u'/' + file.id + u".data"_s;
        QFile in(data);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        // readAll returns what it got even when reading broke off, so the error state decides
        // whether the bytes are complete enough to cache.
        const bool whole = in.error() == QFileDevice::NoError;
        in.close();
        if (whole && AttachmentCache::store(bytes, file.name, file.fileID, storageKey()))
            QFile::remove(data);
    }
    // A voice note is not kept once its turn is settled.
    if (turn.voiceNote)
        QFile::remove(folder + u'/' + turn.voiceNote->id + u".data"_s);
}

// The queued turns that the service's messages already show, in the order of those messages.
QStringList ChatDelivery::heldByService() const
{
    QStringList held;
    if (m_host.outbox.turns.isEmpty())
        return held;
    QSet<QString> queued;
    for (const ChatOutbox::Turn &turn : m_host.outbox.turns)
        queued.insert(turn.id);
    for (const ChatMessage &message : m_host.messages) {
        if (message.seq > 0 && message.role == u"user"_s && message.clientRequestId
            && queued.remove(*message.clientRequestId))
            held.append(*message.clientRequestId);
    }
    return held;
}

// ---- the drain

QCoro::Task<> ChatDelivery::drain()
{
    // Overlapping calls are expected, from send, retry and the timers. Nothing goes out unless the
    // session belongs to this chat's account and has a credential.
    QPointer self(this);
    SessionLink &session = SessionLink::shared();
    if (m_host.account.isEmpty() || session.currentUser() != m_host.account || !session.inside())
        co_return;
    const QString user = m_host.account;
    const QString credential = session.currentCookie();
    if (credential.isEmpty()) {
        if (m_inFlight.isEmpty())
            ChatBackgroundTransfer::shared().completeRegistration(m_host.scope.storageKey(user));
        co_return;
    }

    std::vector<QCoro::Task<Outcome>> kept;
    // Walks a copy, because a QCoro task starts running when it is called and may change the
    // outbox before the loop goes on.
    for (const ChatOutbox::Turn &turn : QList<ChatOutbox::Turn>(m_host.outbox.turns)) {
        if (!turn.error.isEmpty() || !turn.carriesBytes() || m_inFlight.contains(turn.id))
            continue;
        // Marked before the delivery starts; deliver takes the mark off when it ends.
        m_inFlight.insert(turn.id);
        kept.push_back(deliver(turn, user, credential));
    }
    if (!self)
        co_return;

    // One drain at a time runs the lane for texts. Others skip it, and turns they were called for
    // are found by the running loop, which searches the outbox afresh on each pass.
    if (!m_typedLane) {
        m_typedLane = true;
        while (m_host.account == user && !m_host.outbox.turns.isEmpty()) {
            const auto next = std::find_if(m_host.outbox.turns.cbegin(), m_host.outbox.turns.cend(),
                [this](const ChatOutbox::Turn &turn) {
                    // Takes the first turn that needs no upload: no note, and each file, if there
                    // are any, already with its service id.
                    return turn.error.isEmpty() && !turn.voiceNote && !m_inFlight.contains(turn.id)
                        && std::all_of(turn.files.cbegin(), turn.files.cend(),
                            [](const ChatOutbox::File &file) { return !file.fileID.isEmpty(); });
                });
            if (next == m_host.outbox.turns.cend())
                break;
            // A copy, since the iterator does not survive changes to the outbox during the waits
            // below.
            const ChatOutbox::Turn turn = *next;
            m_inFlight.insert(turn.id);
            QCoro::Task<Outcome> delivery = deliver(turn, user, credential);
            // Watches the in-flight mark instead of awaiting the task, so the wait can end before
            // the delivery does: 50 looks of 0.1 s make 5 s.
            for (int check = 0; check < typedWatchChecks && m_inFlight.contains(turn.id); ++check) {
                co_await Clock::shared().sleep(typedWatchStep);
                if (!self)
                    co_return;
            }
            if (m_inFlight.contains(turn.id)) {
                // Still on its way: it no longer holds back the turns behind it.
                kept.push_back(std::move(delivery));
                continue;
            }
            const Outcome outcome = co_await std::move(delivery);
            if (!self)
                co_return;
            // After an unsettled delivery the rest of the lane waits for a later drain, so the
            // texts behind do not run into the same failure or overtake this one.
            if (outcome != Outcome::Settled)
                break;
        }
        m_typedLane = false;
    }

    // The drain ends only after the deliveries it started have ended. Their outcomes are not
    // needed here: each has already dealt with its own turn.
    for (QCoro::Task<Outcome> &task : kept) {
        co_await std::move(task);
        if (!self)
            co_return;
    }
    // Another drain may still have deliveries running; whichever finishes with none left reports
    // completion.
    if (m_inFlight.isEmpty())
        ChatBackgroundTransfer::shared().completeRegistration(m_host.scope.storageKey(user));
}

QCoro::Task<ChatDelivery::Outcome> ChatDelivery::deliver(
    ChatOutbox::Turn turn, QString user, QString credential)
{
    // Wraps an attempt so that the in-flight mark is removed on success and on exceptions alike. A
    // mark left behind would keep the turn out of every later drain. When m_deliverer is set, it
    // takes the place of deliverTurn.
    QPointer self(this);
    Outcome outcome = Outcome::Stopped;
    try {
        if (m_deliverer)
            outcome = co_await m_deliverer(turn);
        else
            outcome = co_await deliverTurn(turn.id, user, credential);
    } catch (const std::exception &) {
        outcome = Outcome::Stopped;
    }
    if (self)
        m_inFlight.remove(turn.id);
    co_return outcome;
}

// ---- the start-up re-drive

void ChatDelivery::resumeBackgroundTransfers()
{
    // Each path reports back to the background transfers: at once without a session, as a
    // confirmation while deliveries run, or after a full drain.
    m_host.activate();
    if (m_host.account.isEmpty() || !SessionLink::shared().inside()) {
        ChatBackgroundTransfer::shared().completeRegistration(storageKey());
        return;
    }
    if (!m_inFlight.isEmpty()) {
        ChatBackgroundTransfer::shared().confirmRegisteredTransfer(storageKey());
        return;
    }
    QCoro::connect(
        [](QPointer<ChatDelivery> self, QString key) -> QCoro::Task<> {
            if (self)
                co_await self->drain();
            ChatBackgroundTransfer::shared().completeRegistration(key);
        }(this, storageKey()),
        this, [] {});
}

// Reads exactly two words, "/stop" in any case and a positive number: "/Stop 12" gives 12, while
// "/stop", "/stop 0" and "/stop 12 now" give nothing and are sent as ordinary text.
std::optional<qint64> ChatDelivery::stopNumber(const QString &text)
{
    // With Unicode properties on, \s also splits at spaces such as the no-break space.
    static const QRegularExpression space(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QStringList pieces = text.split(space, Qt::SkipEmptyParts);
    if (pieces.size() != 2 || pieces[0].toLower() != u"/stop"_s)
        return std::nullopt;
    const auto number = Numbers::decimal(pieces[1]);
    if (!number || *number <= 0)
        return std::nullopt;
    return number;
}
