#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "core/chat_records.h"
#include "chat/store/chat_outbox.h"
#include "chat/store/composer_draft.h"

// The composer of one chat: its text, the message it answers and the error line under it, and
// their place in the chat's outbox file. Main thread only.
class ChatComposer final : public QObject
{
    Q_OBJECT
public:
    // What the composer reads of the store that holds it.
    struct Host
    {
        const QString &account;
        ChatOutbox::State &outbox;
        int &tickets; // the store's stamps of delayed work
        std::function<QString()> storageKey;
    };

    explicit ChatComposer(Host host, QObject *parent = nullptr);

    ComposerDraft &draft() { return m_draft; }
    const ComposerDraft &draft() const { return m_draft; }
    const std::optional<ChatMessage> &replyTo() const { return m_replyTo; }
    void setReplyTo(std::optional<ChatMessage> message);
    // The reply target as the delivery and the voice notes change it; they announce it.
    std::optional<ChatMessage> &replyToSlot() { return m_replyTo; }
    const QString &sendError() const { return m_sendError; }
    // The composer's error line; empty for none.
    void setSendError(const QString &text);

    // Written now, or 0.5 s after the last edit of a burst (at once once 2 s of edits went unsaved).
    void save();
    void scheduleSave();
    // The outbox is about to be written whole: the composer goes into it, and once that write
    // succeeded its part is on disk.
    void fillOutbox();
    void writtenWithOutbox();
    // The composer as the outbox file holds it: nothing to save, and no save of before pending.
    void takeStored(const ChatOutbox::State &stored);
    // Nothing typed, no reply target, no error; nothing of it is on disk.
    void clear();

Q_SIGNALS:
    // The text's own signal is the draft's; this says the reply target or the error line changed.
    void changed();

private:
    QCoro::Task<> saveLater(int ticket);
    void write();

    Host m_host;
    ComposerDraft m_draft;
    std::optional<ChatMessage> m_replyTo;
    QString m_sendError;
    int m_save = 0; // ticket of the pending delayed save; 0 for none
    std::optional<double> m_firstUnsaved;
    // The outbox file holds the outbox's composer and reply target (as read, or as last written).
    bool m_stored = false;
};
