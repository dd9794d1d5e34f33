// The chat store's side of sending: the composer's files, queuing a turn and showing it pending,
// delivering it (uploads, the chat post, its answer, its failures) and the start-up re-drive.

#include "chat/store/chat_store.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"
#include "net/session_link.h"
#include "app/session.h"
#include "chat/store/chat_background_transfer.h"
#include "chat/store/here.h"
#include "chat/store/upload_meter.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double offlineRetry = 8; // seconds before a turn that could not go is tried again
constexpr double movingWithin = 15; // seconds of upload silence before a turn looks stuck
constexpr int previewSide = 256; // pixels of a chip's picture at most

// The answer of webapi/upload.
struct UploadReply
{
    bool ok = false;
    std::optional<QString> fileId;
    std::optional<QString> name;
    std::optional<QString> error;

    static constexpr const char *decodeName = "ChatStore.UploadReply";
    static UploadReply decode(const Json &json)
    {
        Fields<UploadReply> f(json);
        return {f.lax<bool>(u"ok"_s), f.opt<QString>(u"file_id"_s), f.opt<QString>(u"name"_s),
            f.opt<QString>(u"error"_s)};
    }
};

QString savedOnDevice()
{
    return L::t(u"ההודעה נשמרה במכשיר. לחץ על ניסיון נוסף בהודעה."_s,
        u"Your message is saved on this device. Tap Retry on the message."_s);
}

// The text of a failure stored on a turn.
QString describe(const std::exception &error)
{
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
    QImageReader reader(file);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > previewSide)
        reader.setScaledSize(size.scaled(previewSide, previewSide, Qt::KeepAspectRatio));
    return reader.read();
}

// What a delivery failure means for the turn.
enum class Failure { Stopped, Again, Offline, DeadReply, Kept };

} // namespace

QString ChatStore::replyReference(const ChatMessage &message)
{
    if (message.replyRef)
        return *message.replyRef;
    return message.seq >= 1 ? u"seq:"_s + QString::number(message.seq) : QString();
}

QString ChatStore::transferId(const QString &kind, const QString &id) const
{
    return storageKey() + u':' + kind + u':' + id;
}

QStringList ChatStore::transfersOf(const ChatOutbox::Turn &turn) const
{
    QStringList ids {transferId(u"chat"_s, turn.id), transferId(u"voice"_s, turn.id)};
    for (const ChatOutbox::File &file : turn.files)
        ids.append(transferId(u"upload"_s, file.id));
    return ids;
}

void ChatStore::setSendError(const QString &text)
{
    if (m_sendError == text)
        return;
    m_sendError = text;
    Q_EMIT changed();
}

// ---- the composer's files

void ChatStore::attach(QByteArray data, const QString &name, const QString &mime)
{
    activate();
    ChatOutbox::File file {ChatOutbox::newId(), QFileInfo(name).fileName(), mime, {}};
    try {
        ChatOutbox::writeBytes(storageKey(), file.id, data);
        m_outbox.drafts.append(file);
        saveOutbox();
    } catch (const std::exception &) {
        m_outbox.drafts.removeIf([&file](const ChatOutbox::File &each) { return each.id == file.id; });
        setSendError(
            L::t(u"לא הצלחנו לשמור את הקובץ במכשיר."_s, u"Could not save the file on this device."_s));
        return;
    }
    restorePending();
}

void ChatStore::removeAttachment(const QString &id)
{
    const ChatOutbox::State before = m_outbox;
    m_outbox.drafts.removeIf([&id](const ChatOutbox::File &each) { return each.id == id; });
    try {
        saveOutbox();
    } catch (const std::exception &error) {
        m_outbox = before;
        setSendError(describe(error));
        return;
    }
    restorePending();
    try {
        QFile::remove(ChatOutbox::directory(storageKey()) + u'/' + id + u".data"_s);
    } catch (const std::exception &) { }
}

void ChatStore::restorePending()
{
    m_queuedCount = m_outbox.waiting();
    QString folder;
    try {
        if (!m_outbox.drafts.isEmpty())
            folder = ChatOutbox::directory(storageKey());
    } catch (const std::exception &) { }
    QList<Attachment> chips;
    for (const ChatOutbox::File &draft : std::as_const(m_outbox.drafts)) {
        Attachment chip {draft.id, draft.name, draft.fileID, false, {}};
        if (!folder.isEmpty())
            chip.image = previewOf(folder + u'/' + draft.id + u".data"_s);
        chips.append(chip);
    }
    m_attachments = chips;
    if (!m_outbox.turns.isEmpty()) {
        setLoading(false);
        QList<ChatMessage> messages = m_messages;
        bool touched = false;
        for (const ChatOutbox::Turn &turn : std::as_const(m_outbox.turns)) {
            ChatMessage shown;
            shown.role = u"user"_s;
            shown.kind = turn.fromVoice ? u"voice"_s : u"text"_s;
            QStringList parts;
            if (turn.typed && !turn.typed->isEmpty())
                parts.append(*turn.typed);
            if (!turn.text.isEmpty())
                parts.append(turn.text);
            shown.text = parts.join(u'\n');
            shown.createdAt = turn.created;
            shown.clientRequestId = turn.id;
            shown.localID = turn.id;
            shown.replyToId = turn.replyID;
            shown.replyToRole = turn.replyRole;
            shown.replyToText = turn.replyText;
            const auto held = std::find_if(messages.begin(), messages.end(),
                [&turn](const ChatMessage &m) { return m.clientRequestId == turn.id; });
            if (held == messages.end()) {
                messages.append(shown);
                touched = true;
            } else if (held->seq == 0) {
                *held = shown;
                touched = true;
            }
        }
        if (touched) {
            setMessages(ordered(std::move(messages), m_outbox.turns));
            Q_EMIT changed();
            return;
        }
    }
    orderMessages();
    Q_EMIT changed();
}

// ---- queuing

QCoro::Task<> ChatStore::send(QString text, bool fromVoice, bool control)
{
    activate();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && m_outbox.drafts.isEmpty())
        co_return;
    ChatOutbox::Turn turn;
    turn.id = ChatOutbox::newId();
    turn.text = trimmed;
    turn.fromVoice = fromVoice;
    turn.voiceReply = fromVoice && Session::shared().prefs().value(u"voice_mode"_s, u"on"_s) != u"off"_s;
    if (!control && m_replyTo) {
        turn.replyID = ChatStore::replyReference(*m_replyTo);
        turn.replyText = m_replyTo->text;
        turn.replyRole = m_replyTo->role;
    }
    turn.created = Clock::shared().now();
    const QList<ChatOutbox::File> drafts = m_outbox.drafts;
    if (!control)
        turn.files = drafts;
    turn.afterSeq = anchorSeq();

    m_outbox.turns.append(turn);
    if (!control)
        m_outbox.drafts.clear();
    try {
        saveOutbox();
    } catch (const std::exception &) {
        m_outbox.turns.removeIf([&turn](const ChatOutbox::Turn &each) { return each.id == turn.id; });
        if (!control)
            m_outbox.drafts = drafts;
        setSendError(L::t(u"לא הצלחנו לשמור את ההודעה במכשיר. נסה שוב."_s,
            u"Could not save the message on this device. Try again."_s));
        co_return;
    }
    if (!control) {
        m_replyTo.reset();
        saveComposer();
    }
    setSendError({});
    restorePending();
    ++m_sentTick;
    const auto number = stopNumber(trimmed);
    if (number) {
        m_cancellingTasks.insert(*number);
        Q_EMIT changed();
    }
    Q_EMIT changed();
    // A question about the user's surroundings goes with a place fix (or its refusal); the turn is
    // shown at once and handed to delivery when the fix came or its time ran out.
    if (!control && !number) {
        QPointer self(this);
        const std::optional<QJsonObject> place = co_await Here::shared().geo(trimmed);
        if (!self)
            co_return;
        const qsizetype held = m_outbox.indexOf(turn.id);
        if (place && held >= 0) {
            m_outbox.turns[held].geo = QJsonDocument(*place).toJson(QJsonDocument::Compact);
            try {
                saveOutbox();
            } catch (const std::exception &error) {
                setSendError(describe(error));
                co_return;
            }
        }
    }
    co_await drain();
}

void ChatStore::discardDeadReply(const QString &turnId)
{
    const qsizetype found = m_outbox.indexOf(turnId);
    if (found < 0)
        return;
    const ChatOutbox::Turn turn = m_outbox.turns[found];
    const ChatOutbox::State outboxBefore = m_outbox;
    const QString draftBefore = m_draft->text();
    const std::optional<ChatMessage> replyBefore = m_replyTo;

    m_outbox.turns.removeAt(found);
    m_outbox.drafts.append(turn.files);
    if (!turn.voiceNote && !turn.text.isEmpty() && m_draft->text().trimmed().isEmpty()) {
        m_draft->setText(turn.text);
        scheduleComposerSave();
    }
    if (m_replyTo && ChatStore::replyReference(*m_replyTo) == turn.replyID) {
        m_replyTo.reset();
        saveComposer();
    }
    try {
        saveOutbox();
    } catch (const std::exception &error) {
        m_outbox = outboxBefore;
        m_draft->setText(draftBefore);
        scheduleComposerSave();
        m_replyTo = replyBefore;
        saveComposer();
        setSendError(describe(error));
        return;
    }
    for (const QString &id : transfersOf(turn))
        ChatBackgroundTransfer::shared().discard(id);
    if (turn.voiceNote) {
        try {
            QFile::remove(ChatOutbox::directory(storageKey()) + u'/' + turn.voiceNote->id + u".data"_s);
        } catch (const std::exception &) { }
    }
    if (const auto number = stopNumber(turn.text))
        m_cancellingTasks.remove(*number);
    QList<ChatMessage> messages = m_messages;
    if (messages.removeIf(
            [&turnId](const ChatMessage &m) { return m.seq == 0 && m.clientRequestId == turnId; })
        > 0)
        setMessages(std::move(messages));
    restorePending();
    setSendError(
        L::t(u"המשימה שאליה הגבת כבר לא זמינה"_s, u"The task you replied to is no longer available"_s,
            u"Задача, на которую вы ответили, больше не доступна"_s));
}

// ---- pending status

bool ChatStore::PendingTurn::moving() const
{
    QStringList ids {voiceUpload};
    ids.append(uploads.values());
    for (const QString &id : std::as_const(ids)) {
        if (!id.isEmpty() && UploadMeter::shared().moving(ChatBackgroundTransfer::key(id), movingWithin))
            return true;
    }
    return false;
}

ChatStore::PendingTurn ChatStore::pending(const ChatMessage &message) const
{
    PendingTurn status;
    if (!message.clientRequestId)
        return status;
    const QString &id = *message.clientRequestId;
    const qsizetype at = m_outbox.indexOf(id);
    if (at < 0)
        return status;
    const ChatOutbox::Turn *turn = &m_outbox.turns[at];
    status.files = turn->files;
    status.error = turn->error;
    status.created = turn->created;
    status.online = m_networkAvailable;
    status.processing = m_processingNotes.contains(id);
    status.processingSince = m_processingNotes.value(id, 0);
    for (const ChatOutbox::File &file : turn->files) {
        if (file.fileID.isEmpty())
            status.uploads.insert(file.id, transferId(u"upload"_s, file.id));
    }
    if (turn->voiceNote)
        status.voiceUpload = transferId(u"voice"_s, turn->id);
    return status;
}

void ChatStore::resend(const std::optional<QString> &turnId)
{
    if (!turnId)
        return;
    const qsizetype at = m_outbox.indexOf(*turnId);
    if (at < 0)
        return;
    if (m_processingNotes.contains(*turnId)) {
        m_reprocess.insert(*turnId);
        return;
    }
    ChatBackgroundTransfer::shared().nudge(transfersOf(m_outbox.turns[at]));
    if (m_inFlight.contains(*turnId))
        return;
    QCoro::connect(drain(), this, [] {});
}

void ChatStore::retry(const std::optional<QString> &turnId)
{
    if (!turnId)
        return;
    const qsizetype at = m_outbox.indexOf(*turnId);
    if (at < 0)
        return;
    m_outbox.turns[at].error.clear();
    for (const QString &id : transfersOf(m_outbox.turns[at]))
        ChatBackgroundTransfer::shared().discard(id);
    try {
        saveOutbox();
    } catch (const std::exception &error) {
        setSendError(describe(error));
        return;
    }
    restorePending();
    QCoro::connect(drain(), this, [] {});
}

// ---- delivering one turn

QCoro::Task<> ChatStore::drainLater(double seconds)
{
    QPointer self(this);
    co_await Clock::shared().sleep(seconds);
    if (self)
        co_await drain();
}

void ChatStore::accepted(const QString &turnId, qint64 seq, const QString &text, std::optional<QString> runId)
{
    const auto shown = std::find_if(m_messages.cbegin(), m_messages.cend(),
        [&turnId](const ChatMessage &m) { return m.clientRequestId == turnId; });
    if (shown != m_messages.cend()) {
        QList<ChatMessage> messages = m_messages;
        ChatMessage &message = messages[shown - m_messages.cbegin()];
        message.text = text;
        message.seq = seq;
        message.runId = runId;
        m_seen.insert(u"seq:"_s + QString::number(seq));
        setMessages(std::move(messages));
    }
    acknowledge(turnId);
    if (runId && !runId->isEmpty())
        awaitRun(*runId, {});
}

QCoro::Task<ChatStore::Delivery> ChatStore::deliverTurn(QString turnId, QString user, QString credential)
{
    QPointer self(this);
    if (m_account != user || m_outbox.indexOf(turnId) < 0)
        co_return Delivery::Settled;
    ChatOutbox::Turn copy = m_outbox.turns[m_outbox.indexOf(turnId)];
    const QString key = m_scope.storageKey(user);

    std::optional<Failure> failure;
    QString failureText;
    try {
        if (copy.voiceNote) {
            const std::optional<Delivery> voiced = co_await deliverVoice(&copy, user, credential);
            if (!self)
                co_return Delivery::Stopped;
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
            const QByteArray bytes = mapped
                ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
                : source.readAll();
            const QString id = key + u":upload:"_s + file.id;
            const QList<std::pair<QString, QString>> fields {{u"client_request_id"_s, file.id}};
            Erased value = co_await API::upload(m_scope.path(u"webapi/upload"_s), u"file"_s, bytes, file.name,
                file.mime, fields, credential, id, Decoder::of<UploadReply>());
            if (!self)
                co_return Delivery::Stopped;
            if (m_account != user)
                co_return Delivery::Stopped;
            const auto reply = std::static_pointer_cast<const UploadReply>(value);
            if (!reply || !reply->ok || reply->fileId.value_or(QString()).isEmpty())
                throw API::Failed(
                    200, reply && reply->error ? *reply->error : u"Upload was not confirmed."_s, {});
            file.fileID = *reply->fileId;
            const qsizetype held = m_outbox.indexOf(turnId);
            if (held < 0)
                co_return Delivery::Settled;
            m_outbox.turns[held] = copy;
            saveOutbox();
            ChatBackgroundTransfer::shared().acknowledged(id);
            uploaded = true;
        }
        if ((!uploaded && m_account != user) || m_outbox.indexOf(turnId) < 0)
            co_return Delivery::Settled;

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
        const QJsonObject scope = m_scope.fields();
        for (auto it = scope.constBegin(); it != scope.constEnd(); ++it)
            body.insert(it.key(), it.value());
        if (copy.geo) {
            QJsonParseError error {};
            const QJsonDocument place = QJsonDocument::fromJson(*copy.geo, &error);
            if (error.error == QJsonParseError::NoError && !place.isNull())
                body.insert(
                    u"geo"_s, place.isObject() ? QJsonValue(place.object()) : QJsonValue(place.array()));
        }
        const QJsonObject answer = co_await API::post(
            m_scope.path(u"webapi/chat"_s), body, credential, key + u":chat:"_s + copy.id);
        if (!self)
            co_return Delivery::Stopped;
        if (m_account != user)
            co_return Delivery::Stopped;
        const auto userSeq = Numbers::integerOf(answer.value(u"user_seq"_s));
        if (!userSeq || *userSeq <= 0)
            throw API::Failed(200, u"Message acceptance was not confirmed."_s, {});
        const QJsonValue run = answer.value(u"run_id"_s);
        accepted(copy.id, *userSeq, composed,
            run.isString() ? std::optional<QString>(run.toString()) : std::nullopt);
        co_return Delivery::Settled;
    } catch (const API::Unauthorized &) {
        failure = Failure::Stopped;
    } catch (const Reprocess &) {
        failure = Failure::Again;
    } catch (const API::TransportError &) {
        failure = Failure::Offline;
    } catch (const API::Failed &error) {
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
        co_return Delivery::Stopped;
    switch (*failure) {
    case Failure::Stopped:
        co_return Delivery::Stopped;
    case Failure::Again:
        // The note goes again at once, this time to be processed anew: from the event loop, once
        // this delivery has let go of the turn.
        QTimer::singleShot(0, this, [this] { QCoro::connect(drain(), this, [] {}); });
        co_return Delivery::Offline;
    case Failure::Offline:
        setConnected(false);
        QCoro::connect(drainLater(offlineRetry), this, [] {});
        co_return Delivery::Offline;
    case Failure::DeadReply:
        if (m_account != user)
            co_return Delivery::Stopped;
        discardDeadReply(turnId);
        co_return Delivery::Settled;
    case Failure::Kept:
        break;
    }
    const qsizetype held = m_outbox.indexOf(turnId);
    if (m_account != user || held < 0)
        co_return Delivery::Stopped;
    if (const auto number = stopNumber(m_outbox.turns[held].text))
        m_cancellingTasks.remove(*number);
    m_outbox.turns[held].error = failureText;
    try {
        saveOutbox();
    } catch (const std::exception &) { }
    restorePending();
    setSendError(savedOnDevice());
    co_return Delivery::Settled;
}

// ---- the start-up re-drive

void ChatStore::resumeAllBackgroundTransfers()
{
    const QString user = SessionLink::shared().currentUser();
    QList<ChatStore *> stores {&shared()};
    for (const qint64 id : rememberedProjects(user))
        stores.append(&project(id));
    QSet<QString> scopes;
    for (ChatStore *store : std::as_const(stores))
        scopes.insert(store->m_scope.storageKey(user));
    ChatBackgroundTransfer::shared().expectRegistrations(scopes, [] {});
    for (ChatStore *store : std::as_const(stores))
        store->resumeBackgroundTransfers();
}

void ChatStore::resumeBackgroundTransfers()
{
    activate();
    if (m_account.isEmpty() || !SessionLink::shared().inside()) {
        ChatBackgroundTransfer::shared().completeRegistration(storageKey());
        return;
    }
    if (!m_inFlight.isEmpty()) {
        ChatBackgroundTransfer::shared().confirmRegisteredTransfer(storageKey());
        return;
    }
    QCoro::connect(
        [](QPointer<ChatStore> self, QString key) -> QCoro::Task<> {
            if (self)
                co_await self->drain();
            ChatBackgroundTransfer::shared().completeRegistration(key);
        }(this, storageKey()),
        this, [] {});
}
