#include "chat/store/chat_composer.h"

#include <QPointer>

#include "core/clock.h"

namespace chat_composer_file {
namespace {

constexpr double composerQuiet = 0.5; // seconds after the last edit of a burst
constexpr double composerLongest = 2; // seconds of unsaved edits before a save at once

} // namespace
} // namespace chat_composer_file

using namespace chat_composer_file;

ChatComposer::ChatComposer(Host host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
{ }

void ChatComposer::setReplyTo(std::optional<ChatMessage> message)
{
    if (m_replyTo == message)
        return;
    m_replyTo = std::move(message);
    Q_EMIT changed();
}

void ChatComposer::setSendError(const QString &text)
{
    if (m_sendError == text)
        return;
    m_sendError = text;
    Q_EMIT changed();
}

void ChatComposer::save()
{
    m_save = 0;
    m_firstUnsaved.reset();
    if (m_host.account.isEmpty())
        return;
    write();
}

void ChatComposer::write()
{
    // A quit or a lost focus saves the composer whether or not it changed: the same bytes again
    // would still cost a synced write of the whole outbox.
    ChatOutbox::State &outbox = m_host.outbox;
    if (m_stored && outbox.composerText.value_or(QString()) == m_draft.text() && outbox.replyTo == m_replyTo)
        return;
    outbox.composerText = m_draft.text();
    outbox.replyTo = m_replyTo;
    m_stored = false;
    try {
        ChatOutbox::write(m_host.storageKey(), outbox);
        m_stored = true;
    } catch (...) {
        // The next save tries again with the whole state.
    }
}

void ChatComposer::scheduleSave()
{
    const double now = Clock::shared().now();
    if (!m_firstUnsaved) {
        m_firstUnsaved = now;
    } else if (now - *m_firstUnsaved > composerLongest) {
        save();
        return;
    }
    m_save = ++m_host.tickets;
    QCoro::connect(saveLater(m_save), this, [] {});
}

QCoro::Task<> ChatComposer::saveLater(int ticket)
{
    QPointer self(this);
    co_await Clock::shared().sleep(composerQuiet);
    if (self && m_save == ticket)
        save();
}

void ChatComposer::fillOutbox()
{
    m_save = 0;
    m_host.outbox.composerText = m_draft.text();
    m_host.outbox.replyTo = m_replyTo;
    m_stored = false;
}

void ChatComposer::writtenWithOutbox()
{
    m_stored = true;
    m_firstUnsaved.reset();
}

void ChatComposer::takeStored(const ChatOutbox::State &stored)
{
    // What read() gives is what the file holds (a damaged file's kept part goes back at once).
    m_stored = true;
    m_draft.setText(stored.composerText.value_or(QString()));
    m_replyTo = stored.replyTo;
    // The composer as read is what the file holds already: writing it again (a synced write of
    // the whole outbox) would only delay the first paint. No save of before stays pending.
    m_save = 0;
    m_firstUnsaved.reset();
    Q_EMIT changed();
}

void ChatComposer::clear()
{
    m_save = 0;
    m_replyTo.reset();
    save(); // unbound now: writes nothing
    m_draft.setText({});
    scheduleSave();
    m_stored = false;
    m_sendError.clear();
    Q_EMIT changed();
}
