#include "system/vault/vault_filter.h"

using namespace Qt::StringLiterals;

namespace VaultFilter {

QString needle(const QString &query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(query[start]))
        ++start;
    while (end > start && blank(query[end - 1]))
        --end;
    return query.mid(start, end - start).toLower();
}

namespace {

bool holds(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

} // namespace

QList<VaultItem> shown(const QList<VaultItem> &items, std::optional<VaultKind> filter, const QString &query)
{
    const QString wanted = needle(query);
    QList<VaultItem> out;
    for (const VaultItem &item : items) {
        // A kind the app does not know is filed where it is drawn, with the notes: every item is
        // under exactly one chip, so the chips add up to "All".
        if (filter && item.shownKind() != *filter)
            continue;
        if (!wanted.isEmpty() && !item.title.toLower().contains(wanted) && !holds(item.username, wanted)
            && !holds(item.url, wanted) && !holds(item.client, wanted) && !holds(item.service, wanted)
            && !holds(item.site, wanted))
            continue;
        out.append(item);
    }
    return out;
}

Counts counts(const QList<VaultItem> &items)
{
    Counts counts;
    counts.all = int(items.size());
    for (const VaultItem &item : items)
        ++counts.byKind[size_t(item.shownKind())];
    return counts;
}

} // namespace VaultFilter
