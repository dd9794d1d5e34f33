#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

struct ChatScope;

// One message that message search found; identified by `seq`.
struct SearchHit
{
    qint64 seq = 0;
    // Exactly "user" for the user's own messages.
    QString role;
    QString text;
    // Seconds since 1970.
    double createdAt = 0;
    std::optional<QString> taskNo;

    static constexpr const char *decodeName = "SearchHit";
    static SearchHit decode(const Json &json);

    // The task the message belongs to: task_no as a signed decimal within 64 bits, kept only
    // when positive.
    std::optional<qint64> task() const;

    bool operator==(const SearchHit &) const = default;
};

size_t qHash(const SearchHit &hit, size_t seed = 0) noexcept;

// The reply of webapi/messages/search. Without `hits` the reply is undecodable: the search failed.
struct SearchReply
{
    QList<SearchHit> hits;

    static constexpr const char *decodeName = "SearchReply";
    static SearchReply decode(const Json &json);

    bool operator==(const SearchReply &) const = default;
};

namespace SearchHits {

// The search request for a phrase: the phrase trimmed and percent-encoded so that "&", "+", "=",
// "?" and "#" inside it stay part of the phrase, with the scope's project query after it.
QString path(const QString &query, const ChatScope &scope);

} // namespace SearchHits
