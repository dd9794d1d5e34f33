/*
 * Encodes one value for a request path, or yields nothing.
 */
#include "path_segment.h"

#include <QUrl>

using namespace Qt::StringLiterals;

std::optional<QString> pathSegment(const QString &value)
{
    // Percent-encoding would leave dots unchanged.
    if (value.isEmpty() || value == u"."_s || value == u".."_s)
        return std::nullopt;
    // The encoded bytes are ASCII: "a/b" gives "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
