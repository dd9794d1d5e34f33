#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "chat/store/chat_outbox.h"

class ChatLiveSide;
class ChatVoiceNotes;
class ComposerDraft;

// The sending side of one chat: the composer's files, queuing a turn and showing it pending,
// the outbox drain, delivering one turn (uploads, the chat post, its answer, its failures),
// settling it and the start-up re-drive. Main thread only.
class ChatDelivery final : public QObject
{
public:
    // The outcome of delivering one turn: delivered or kept with an error the user sees; could
    // not go now (stays queued); delivery must stop (the session is no longer valid).
    enum class Outcome { Settled, Offline, Stopped };
    using Deliverer = std::function<QCoro::Task<Outcome>(ChatOutbox::Turn turn)>;

    // One attachment chip of the composer.
    struct Attachment
    {
        QString id; // the draft file's id in the outbox
        QString name;
        QString fileID; // the service's id once uploaded
        bool failed = false;
        QImage image; // a small preview when the file is a picture
        bool operator==(const Attachment &) const = default;
    };

    // What a pending message bubble shows of its turn.
    struct PendingTurn
    {
        QList<ChatOutbox::File> files;
        QString error;
        bool online = true;
        bool processing = false;
        double created = 0;
        double processingSince = 0;
        QMap<QString, QString> uploads; // file id → upload transfer id, for files not yet uploaded
        QString voiceUpload;
        // Some upload of the turn reported progress within the last 15 s.
        bool moving() const;
        bool operator==(const PendingTurn &) const = default;
    };

    // What the delivery reads and changes of the store that holds it.
    struct Host
    {
        const ChatScope &scope;
        const QString &account;
        const QList<ChatMessage> &messages;
        QSet<qint64> &seen; // seq of every server message taken in
        ChatOutbox::State &outbox;
        std::optional<ChatMessage> &replyTo;
        ComposerDraft &draft;
        QSet<qint64> &cancellingTasks;
        const bool &networkAvailable;
        int &queuedCount;
        int &sentTick;
        ChatLiveSide &live;
        ChatVoiceNotes &voice;
        std::function<void()> activate;
        std::function<void()> saveOutbox; // throws what ChatOutbox::write throws
        std::function<void()> saveComposer;
        std::function<void()> scheduleComposerSave;
        std::function<qint64()> anchorSeq;
        std::function<void(QList<ChatMessage>)> setMessages;
        // Puts the messages into display order, then sets them.
        std::function<void(QList<ChatMessage>)> setOrderedMessages;
        std::function<void()> orderMessages;
        std::function<void(bool)> setLoading;
        std::function<void(bool)> setConnected;
        std::function<void(const QString &)> setSendError;
        std::function<void()> changed;
    };

    explicit ChatDelivery(Host host);

    const QList<Attachment> &attachments() const { return m_attachments; }
    // The composer's files: stored in the outbox folder at once. Failures show in sendError.
    void attach(QByteArray data, const QString &name, const QString &mime);
    void removeAttachment(const QString &id);
    void clearAttachments() { m_attachments.clear(); }
    // Shows the outbox: the chips, the queued count and a pending message per queued turn.
    void restorePending();

    // Queues a turn (text, the composer's files, the reply target), shows it at once and runs a
    // delivery pass. A control turn takes no files and no reply. Never fails.
    QCoro::Task<> send(QString text, bool fromVoice, bool control);
    // The service refused a turn because the message it answers is gone: back into the composer.
    void discardDeadReply(const QString &turnId);

    PendingTurn pending(const ChatMessage &message) const;
    // Pushes a waiting turn again (nudges its transfers); retries a failed one from scratch.
    void resend(const std::optional<QString> &turnId);
    void retry(const std::optional<QString> &turnId);

    // Hands queued turns to the delivery: turns with bytes side by side, text turns one by one.
    QCoro::Task<> drain();
    // Delivers one turn; the turn's id leaves the in-flight set when it returns.
    QCoro::Task<Outcome> deliver(ChatOutbox::Turn turn, QString user, QString credential);
    void setDeliverer(Deliverer deliverer) { m_deliverer = std::move(deliverer); }
    const QSet<QString> &inFlight() const { return m_inFlight; }
    // The service took a turn: its shown message gets the service's seq, text and run, the turn
    // leaves the outbox and the run it started is followed.
    void accepted(const QString &turnId, qint64 seq, const QString &text, std::optional<QString> runId);
    // Settles a queued turn the service confirmed: it leaves the outbox (kept when that write fails).
    void acknowledge(const QString &turnId);
    // The queued turns whose message the held list already has from the service (seq ≥ 1).
    QStringList heldByService() const;
    // After a start: delivers what this chat left queued.
    void resumeBackgroundTransfers();

    // How a turn refers to the message it answers: its reference, else "seq:<n>", else nothing.
    static QString replyReference(const ChatMessage &message);
    // "<storage key>:<kind>:<id>": the names of a turn's requests with the background sender.
    QString transferId(const QString &kind, const QString &id) const;
    // The task number of a "/stop <n>" command; none for any other text.
    static std::optional<qint64> stopNumber(const QString &text);

private:
    // The transfer ids of a turn: its post, its voice note and one upload per file.
    QStringList transfersOf(const ChatOutbox::Turn &turn) const;
    QCoro::Task<Outcome> deliverTurn(QString turnId, QString user, QString credential);
    QCoro::Task<> drainLater(double seconds);
    QString storageKey() const { return m_host.scope.storageKey(m_host.account); }

    Host m_host;
    QSet<QString> m_inFlight;
    bool m_typedLane = false;
    Deliverer m_deliverer;
    QList<Attachment> m_attachments;
};
