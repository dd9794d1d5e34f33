#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "chat/store/chat_delivery.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/voice_reply.h"

class ComposerDraft;

// Voice notes as chat turns: queuing a recording, following the service while it processes a
// note, and the voice branch of a delivery (a note that is the whole turn, or one transcribed
// into the text of a turn that goes on with its files). Main thread only.
class ChatVoiceNotes final : public QObject
{
public:
    // The user asked for a voice note to be processed again while the service processed it.
    struct Reprocess : std::exception
    {
        const char *what() const noexcept override { return "reprocess"; }
    };

    // What the voice notes read and change of the store that holds them.
    struct Host
    {
        const ChatScope &scope;
        const QString &account;
        ChatOutbox::State &outbox;
        std::optional<ChatMessage> &replyTo;
        ComposerDraft &draft;
        int &sentTick;
        std::function<void()> activate;
        std::function<void()> saveOutbox; // throws what ChatOutbox::write throws
        std::function<void()> saveComposer;
        std::function<void()> scheduleComposerSave;
        std::function<qint64()> anchorSeq;
        std::function<void(const QString &)> setSendError;
        std::function<void()> changed;
        // The delivery's side of a turn (ChatDelivery's functions of the same names).
        std::function<void()> restorePending;
        std::function<QCoro::Task<>()> drain;
        std::function<void(const QString &, qint64, const QString &, std::optional<QString>)> accepted;
    };

    explicit ChatVoiceNotes(Host host);

    // Queues a recorded voice note (its bytes and loudest level) with the composer's files and
    // text, and starts a delivery pass. Failures show in sendError.
    QCoro::Task<> submitVoice(QByteArray data, float peak);
    // The voice branch of a delivery: the delivery's end for a pure voice note (or an account
    // switch); none when the copy now holds the transcription and goes on as a text turn.
    QCoro::Task<std::optional<ChatDelivery::Outcome>> deliverVoice(
        ChatOutbox::Turn *copy, QString user, QString credential);

    // Turn id → when the service was first seen processing its voice note (seconds since 1970).
    const QMap<QString, double> &processingNotes() const { return m_processingNotes; }
    const QSet<QString> &reprocess() const { return m_reprocess; }
    // Asks for the note of turn `id` to be processed again; false when the service is not
    // processing it.
    bool reprocessWhileProcessing(const QString &id);

private:
    // Follows a posted voice note's processing every 2 s until the service has a result.
    QCoro::Task<VoiceReply> processed(
        VoiceReply reply, QString id, QString user, QString credential, QString backgroundId);
    QString storageKey() const { return m_host.scope.storageKey(m_host.account); }
    void forgetProcessing(const QString &id);

    Host m_host;
    QMap<QString, double> m_processingNotes; // turn id → when the service said it was processing
    QSet<QString> m_reprocess;
};
