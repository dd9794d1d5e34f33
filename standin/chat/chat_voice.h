#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "standin/chat/chat_send.h"
#include "standin/reply.h"
#include "standin/standin.h"

// Recorded voice notes: webapi/voice takes a recording with its form fields and either only
// transcribes it (submit "0", dictation included) or takes it as a turn of its own (submit "1"), and
// webapi/voice/status?client_request_id=… tells how the processing of such a turn stands.
//
// A turn is taken once per user and client_request_id: its message (kind "voice", the transcription as
// its text) is appended and its run started, as a chat post's are, when its processing ends, and never
// a second time. The processing ends at once, or after `processingPolls` status queries that answer
// {ok, processing}; a post sent again answers as the note stands, unless it asks for the note to be
// processed again ("reprocess" "1"), which starts the round afresh. Kept in
// Standin::state<ChatVoice>(); main thread only.
class ChatVoice
{
public:
    // One post as webapi/voice took it: the form's text fields as sent (none when absent), the
    // recording's file name, type and size; its bytes are not kept.
    struct Note
    {
        QString conversation; // the chat the post's query names; empty when it names none that exists
        std::optional<QString> clientRequestId, submit, reprocess, peak, queuedAt, voiceReply, replyToId,
            device, earlyAck;
        QString name;
        QString mime;
        qint64 size = 0;
        bool operator==(const Note &) const = default;
    };

    // What every recording is heard to say.
    QString transcription = QStringLiteral("Please compare the three roof quotes before Friday.");
    // Status queries answered {processing: true} before a note's final answer; with 0 the post itself
    // gets the final answer.
    int processingPolls = 0;

    ChatVoice() = default;
    ChatVoice(const ChatVoice &) = delete;
    ChatVoice &operator=(const ChatVoice &) = delete;

    // Registers webapi/voice and webapi/voice/status on the stand-in, whose ChatState the notes go to
    // and whose ChatSend takes them (its startRuns and runPaceMs apply).
    void install(Standin &standin);

    // The next status query for that id, of any user, answers "unknown_request", as when the service
    // has lost the note: its processing round is dropped, while a message it already appended stays
    // the note's only one.
    void forgetNext(const QString &clientRequestId);

    // The user's posts that were taken, repeats included, in the order taken.
    QList<Note> notes(const QString &user) const;
    // Posts of the user carrying that client_request_id, refused ones included.
    int posts(const QString &user, const QString &clientRequestId) const;
    // Status queries of the user for that client_request_id, unknown ones included.
    int statusQueries(const QString &user, const QString &clientRequestId) const;

private:
    // The processing of a pure voice note, from its post (or the post that asked for it again).
    struct Round
    {
        QString conversation;
        QJsonObject message; // the user's message as it will be appended
        int pollsLeft = 0;
    };
    // The message a note became.
    struct Taken
    {
        ChatSend::Accepted accepted;
        QString text;
    };

    standin::Reply post(const Standin::Seen &seen);
    standin::Reply status(const Standin::Seen &seen);
    // Ends the round: appends the note's message and starts its run unless it has them already.
    QJsonObject finish(const QString &user, const QString &clientRequestId, const Round &round);

    ChatSend *m_send = nullptr;
    QHash<QString, QHash<QString, Round>> m_rounds; // user → client_request_id → processing round
    QHash<QString, QHash<QString, Taken>> m_taken; // user → client_request_id → its message
    QHash<QString, QList<Note>> m_notes; // by user
    QHash<QString, QHash<QString, int>> m_posts; // user → client_request_id → count
    QHash<QString, QHash<QString, int>> m_statusQueries; // user → client_request_id → count
    QSet<QString> m_forget;
};
