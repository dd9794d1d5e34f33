#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/chat_records.h"

// The newest messages of a long page of the messages path, found in the page's bytes and decoded
// before the whole page is: what a chat shows first while a worker decodes the rest. The page is
// "{" members "}" with a "messages" array among them; a scan from quote to quote finds where each
// of its elements starts and ends (strings and their escapes respected), and only the last few
// are parsed. Any thread.
namespace FirstPage {

struct Newest
{
    // "main" when the page names no conversation.
    QString conversation;
    // Oldest first; the last `count` elements of the page's array.
    QList<ChatMessage> messages;
    // How many elements the page's array holds.
    qsizetype total = 0;
};

// The newest `count` messages of the page, when it holds more than `count`. Nothing when the
// bytes are not such a page as far as the scan can tell (unbalanced, torn, a member twice, a
// conversation id that is not a text), or when one of those messages does not decode: the whole
// page's decoding then says what is wrong with it, as for any page.
std::optional<Newest> newest(const QByteArray &body, qsizetype count);

} // namespace FirstPage
