#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string>

#include "core/decode.h"
#include "core/sparse.h"

// A file attached to a chat message.
struct ChatAttachment
{
    QString fileId;
    std::optional<QString> name;
    // A type beginning "audio/" is played as audio.
    std::optional<QString> mime;
    std::optional<qint64> size;
    std::optional<QString> url;
    std::optional<QString> downloadUrl;

    static constexpr const char *decodeName = "ChatAttachment";
    static ChatAttachment decode(const Json &json);
    QJsonObject encode() const;

    bool operator==(const ChatAttachment &) const = default;
};

// A message's name on this device: a fresh random UUID (36 characters, upper case), or a name
// given to it. The random one is kept as its 16 bytes and written out when read: a long chat
// holds one per message, and nearly all are never read.
class LocalId
{
public:
    // The empty name.
    LocalId() = default;
    LocalId(QString text)
        : m_text(std::move(text))
    { }
    // A new random (version 4) UUID.
    static LocalId fresh();

    QString text() const;
    operator QString() const { return text(); }
    void clear() { *this = LocalId(); }
    std::string toStdString() const { return text().toStdString(); }

    friend bool operator==(const LocalId &a, const LocalId &b);
    friend bool operator==(const LocalId &a, const QString &b) { return a.text() == b; }

private:
    // All zero for a given name: a version 4 UUID never is.
    std::array<quint32, 4> m_random {};
    QString m_text;
};

// One chat message as the service stores it, or as the device makes it (error notes, replies
// announced on the socket, task targets). The transcript cache and the outbox write it back with
// encode(), under the same keys.
struct ChatMessage
{
    // 0 for a message that exists only on the device.
    qint64 seq = 0;
    QString role;
    // Made on the device a message is "text" unless said otherwise; decoding a reply without
    // `kind` gives the empty text instead.
    QString kind = QStringLiteral("text");
    QString text;
    Sparse<QString> voiceFile;
    Sparse<QString> runId;
    // Seconds since 1970.
    double createdAt = 0;
    Sparse<QString> source;
    Sparse<QString> clientRequestId;
    Sparse<QString> tgMessageId;
    Sparse<QList<ChatAttachment>> attachments;
    Sparse<QString> replyToId;
    Sparse<QString> replyToRole;
    Sparse<QString> replyToText;
    // What a device-made message stands for: "task:<n>" on a task target.
    Sparse<QString> replyRef;
    Sparse<QString> taskNo;
    Sparse<QString> routeVote;
    // Never in JSON: made afresh whenever a message is created or decoded, so a message read back
    // from disk is a new value (equality covers it).
    LocalId localID = LocalId::fresh();

    static constexpr const char *decodeName = "ChatMessage";
    static ChatMessage decode(const Json &json);
    QJsonObject encode() const;

    // The row identity: "seq:<seq>" for a stored message, else the reference (even when empty),
    // else the local id.
    QString id() const;
    // The positive task number an assistant message reports on, if any.
    std::optional<qint64> taskNumber() const;
    // A routing card: a stored assistant message whose text opens with the compass.
    bool isRouteCard() const;
    // The reply target that stands for task `number` in the composer ("Continue task").
    static ChatMessage taskTarget(qint64 number, const QString &text);

    bool operator==(const ChatMessage &) const = default;
};
