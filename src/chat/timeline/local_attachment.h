#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include "chat/store/chat_outbox.h"

class ChatStore;

// A file of a turn still in the outbox, shown in its message while it is being sent: a small
// picture when the file is an image, else its name. Opening it first copies the outbox bytes into
// the attachment cache as "pending-<id>" under the file's own name, so what opens (or is saved)
// carries a proper name and never the outbox copy itself. Plain state, read by the painted row;
// main thread, synchronous.
class LocalAttachment
{
public:
    static constexpr int pictureSide = 220;

    LocalAttachment(const ChatStore &store, ChatOutbox::File file);

    const ChatOutbox::File &file() const { return m_file; }
    // The outbox bytes of the file: <outbox folder>/<id>.data; none without a user or folder.
    std::optional<QString> source() const;
    // The picture, decoded on first use (scaled, never at full size, to fit twice the box); null
    // when the source is missing or not an image.
    const QImage &picture() const;
    // The picture fitted into 220 × 220; empty without a picture.
    QSize shownSize() const;
    // "Open <name>" in the interface language.
    QString accessibleLabel() const;

    struct Target
    {
        QString file; // the "pending-" copy in the attachment cache
        bool image = false; // the bytes decode as an image
    };
    // The tap: reads the source and stores it again (each tap rewrites the entry); none when
    // there is no source, it cannot be read, or storing fails.
    std::optional<Target> open() const;

private:
    QString m_account;
    ChatOutbox::File m_file;
    mutable std::optional<QImage> m_picture;
};
