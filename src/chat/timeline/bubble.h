#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/chat_records.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/remote_image.h"

// What one message row shows: the message, the delivery state of the turn that sent it (all empty
// once the turn left the outbox) and the local calendar day the value was made on. The list
// redraws a row only when its value changes; the store takes no part in the comparison, and a
// value made after midnight differs, so time stamps change form then.
struct Bubble
{
    ChatMessage message;
    ChatStore::PendingTurn pending;
    qint64 day = 0;

    Bubble() = default;
    Bubble(ChatMessage message, ChatStore::PendingTurn pending, qint64 day = today());

    // (now + the zone's offset from GMT at that moment) / 86,400, truncated.
    static qint64 today();
    static qint64 dayOf(qint64 secondsSince1970, int offsetFromGmt);

    // The markers' ids together with every attachment's file id, each once, ascending.
    QStringList attachmentIds() const;
    // The text without markers and trimmed when the message has attachments; else as sent.
    QString cleanText() const;
    bool own() const { return message.role == QStringLiteral("user"); }

    // The sections of the bubble from top to bottom; each holds what it shows, absent (or empty)
    // when it is not drawn.
    struct Local
    {
        ChatOutbox::File file;
        // The file's upload bar, while the turn has not failed and the file is still uploading.
        std::optional<QString> upload;
        bool operator==(const Local &) const = default;
    };
    struct Sections
    {
        std::optional<QString> quote;
        std::optional<qint64> task;
        std::optional<QString> text; // the clean text; `error` draws it in the failure colour
        bool error = false;
        QStringList videos;
        QList<RemoteImage::Source> remote;
        QList<Local> local;
        std::optional<QString> voiceUpload;
        bool status = false; // the delivery status line
        bool listen = false;
        bool routeVote = false;
        bool telegram = false;
        bool operator==(const Sections &) const = default;
    };
    // `owner`: the signed-in user owns the account (route ratings are theirs alone).
    Sections sections(bool owner) const;

    bool operator==(const Bubble &other) const
    {
        return message == other.message && pending == other.pending && day == other.day;
    }
};
