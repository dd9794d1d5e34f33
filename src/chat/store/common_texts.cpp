#include "chat/store/common_texts.h"

#include <array>

using namespace Qt::StringLiterals;

namespace CommonTexts {

namespace {

// The words of the fields below that most messages repeat. Literals: their text lives in the
// program, so every copy shares it and none counts a reference.
const std::array<QString, 10> &words()
{
    static const std::array<QString, 10> common {u"user"_s, u"assistant"_s, u"system"_s, u"task"_s, u"text"_s,
        u"error"_s, u"voice"_s, u"telegram"_s, u"up"_s, u"down"_s};
    return common;
}

void shareWord(QString &text)
{
    for (const QString &word : words()) {
        if (text.size() == word.size() && text == word) {
            text = word;
            return;
        }
    }
}

void shareWord(Sparse<QString> &text)
{
    if (text)
        shareWord(*text);
}

} // namespace

void share(ChatMessage &message)
{
    shareWord(message.role);
    shareWord(message.kind);
    shareWord(message.source);
    shareWord(message.replyToRole);
    shareWord(message.routeVote);
}

} // namespace CommonTexts
