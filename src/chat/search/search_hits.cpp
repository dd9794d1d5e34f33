#include "chat/search/search_hits.h"

#include <QHashFunctions>

#include "core/chat_scope.h"
#include "core/numbers.h"
#include "net/query_value.h"

using namespace Qt::StringLiterals;

namespace {

// A query's sub-delimiters and path characters may stay as they are; the ones that would end the
// phrase or change its meaning ("&", "+", "=", "?", "#") are escaped with everything else.
const QByteArray keptInQuery = QByteArrayLiteral("!$'()*,/:;@");

} // namespace

SearchHit SearchHit::decode(const Json &json)
{
    Fields<SearchHit> f(json);
    return {f.lax<qint64>(u"seq"_s), f.lax<QString>(u"role"_s), f.lax<QString>(u"text"_s),
        f.lax<double>(u"created_at"_s), f.opt<QString>(u"task_no"_s)};
}

std::optional<qint64> SearchHit::task() const
{
    if (!taskNo)
        return std::nullopt;
    const std::optional<qint64> number = Numbers::decimal(*taskNo);
    if (!number || *number <= 0)
        return std::nullopt;
    return number;
}

size_t qHash(const SearchHit &hit, size_t seed) noexcept
{
    return qHashMulti(seed, hit.seq, hit.role, hit.text, hit.createdAt, hit.taskNo.has_value(),
        hit.taskNo.value_or(QString()));
}

SearchReply SearchReply::decode(const Json &json)
{
    Fields<SearchReply> f(json);
    return {f.req<QList<SearchHit>>(u"hits"_s)};
}

namespace SearchHits {

QString path(const QString &query, const ChatScope &scope)
{
    return scope.path(u"webapi/messages/search?q="_s + queryValue(query.trimmed(), keptInQuery));
}

} // namespace SearchHits
