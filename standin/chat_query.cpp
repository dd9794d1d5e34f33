/*
 * Turns the text of a request's query into checked values and returns nothing for input it cannot
 * accept.
 */
#include "standin/chat_query.h"

#include <QUrlQuery>

#include "standin/chat_state.h"

using namespace Qt::StringLiterals;

namespace standin {

std::optional<qint64> wholeNumber(QStringView text)
{
    // Eighteen nines are still below the qint64 limit, so the loop cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

std::optional<Conversation> conversationOf(const Standin::Seen &seen)
{
    const QUrlQuery query(seen.query);
    // Presence is checked apart from the value because an absent conversation_id means the main
    // chat.
    const bool named = query.hasQueryItem(u"conversation_id"_s);
    const bool numbered = query.hasQueryItem(u"project_id"_s);
    const QString name = seen.queryItem(u"conversation_id"_s);
    if (!numbered) {
        if (!named || name == ChatState::mainChat)
            return Conversation {ChatState::mainChat.toString(), std::nullopt};
        return std::nullopt;
    }
    constexpr QStringView prefix = u"project:";
    if (!name.startsWith(prefix))
        return std::nullopt;
    const auto id = wholeNumber(QStringView(name).mid(prefix.size()));
    const auto given = wholeNumber(seen.queryItem(u"project_id"_s));
    // Compared as numbers, so "project:007" with project_id 7 passes and becomes "project:7"; id 0
    // is refused.
    if (!id || !given || *id != *given || *id == 0)
        return std::nullopt;
    return Conversation {ChatState::projectChat(*id), *id};
}

} // namespace standin
