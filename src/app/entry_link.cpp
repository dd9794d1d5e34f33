#include "entry_link.h"

#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace EntryLink {

namespace {

std::optional<QString> fromLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;

    // QUrl re-encodes the fragment (it decodes %41 to "A"): the token is taken as written, so
    // the fragment is cut from the text itself.
    const qsizetype hash = text.indexOf(u'#');
    const QStringView fragment = hash < 0 ? QStringView() : QStringView(text).mid(hash + 1);
    for (const QStringView piece : fragment.split(u'&', Qt::SkipEmptyParts)) {
        if (piece.startsWith(u"t="))
            return piece.mid(2).toString(); // even when empty: the fragment wins over the query
    }

    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[name, value] : items) {
        if (name == u"t"_s)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> token(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const std::optional<QString> candidate = fromLink(trimmed); candidate && !candidate->isEmpty())
        return candidate;
    if (trimmed.startsWith(tokenPrefix))
        return trimmed;
    return std::nullopt;
}

} // namespace EntryLink
