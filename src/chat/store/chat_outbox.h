#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

#include "core/chat_records.h"
#include "core/decode.h"

// The outbox of one chat on this device: the turns sent and not yet confirmed by the service,
// the files attached in the composer, the composer's text and the message it answers. It lives
// in memory as ChatStore's outbox and on disk in one private folder per account and chat:
// "chat-outbox/<sha256 hex of the storage key>/" in the app data folder, holding "state.json"
// and one "<id>.data" file of raw bytes per attached file.
//
// "state.json" is one JSON object; its keys are the service's names for them and must stay as
// they are, since earlier versions of the app wrote them. Reading is strict: each required key
// present with its JSON type, unknown keys ignored.
struct ChatOutbox
{
    // One attached file; its bytes are "<id>.data" in the chat's folder.
    struct File
    {
        QString id;
        QString name;
        QString mime;
        QString fileID; // the service's id once uploaded; empty until then

        static constexpr const char *decodeName = "ChatOutbox.File";
        static File decode(const Json &json);
        QJsonObject encode() const;
        bool operator==(const File &) const = default;
    };

    // One queued turn.
    struct Turn
    {
        QString id; // also the client request id of the message the service makes of it
        QString text;
        bool fromVoice = false;
        bool voiceReply = false;
        QString replyID;
        QString replyText;
        QString replyRole;
        double created = 0; // seconds since 1970
        QList<File> files;
        QString error; // empty while the turn may be delivered
        std::optional<QByteArray> geo; // UTF-8 JSON of the place fix; base64 in the file
        std::optional<File> voiceNote;
        std::optional<float> voicePeak;
        std::optional<qint64> afterSeq; // the message the turn shows after
        std::optional<QString> typed; // text typed beside a voice note

        // Bytes must still be uploaded before the turn itself can go.
        bool carriesBytes() const;

        static constexpr const char *decodeName = "ChatOutbox.Turn";
        static Turn decode(const Json &json);
        QJsonObject encode() const;
        bool operator==(const Turn &) const = default;
    };

    struct State
    {
        QList<Turn> turns;
        QList<File> drafts;
        std::optional<QString> composerText;
        std::optional<ChatMessage> replyTo;

        // The position of the turn with that id; -1 when it is not queued.
        qsizetype indexOf(const QString &turnId) const;
        // The turns that wait for delivery (no error stored on them).
        int waiting() const;

        static constexpr const char *decodeName = "ChatOutbox.State";
        // Strict: throws Decode::Error for a missing or mistyped required key.
        static State decode(const Json &json);
        QJsonObject encode() const;
        QByteArray toJson() const; // compact
        bool operator==(const State &) const = default;
    };

    // A new local id: a random UUID's text form, upper case with hyphens (turns and files).
    static QString newId();

    // A failure to make the folder or to write a file.
    class WriteError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    // The chat's folder, created (0700) with its parents when missing. Throws API::Unauthorized for
    // an empty key and WriteError when the folder cannot be made.
    static QString directory(const QString &key);
    // The stored outbox; the empty state when there is none. Never fails. A file that does not
    // read whole is moved aside (see the .cpp) and every turn and draft that decodes on its own is
    // kept, so an unsent turn is never lost to one damaged field.
    static State read(const QString &key);
    // Writes "state.json" whole or not at all (0600). Throws API::Unauthorized or WriteError.
    static void write(const QString &key, const State &state);
    // Writes the bytes file of an attached file, whole, 0600. Throws as write() does.
    static void writeBytes(const QString &key, const QString &fileId, const QByteArray &bytes);
};
