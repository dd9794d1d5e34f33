#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "system/vault/vault_item.h"

namespace VaultFilter {

// The search text as matched: spaces and tabs trimmed from both ends (line breaks kept), lower-cased.
QString needle(const QString &query);
// The items that pass the kind chip and the search, in their order.
QList<VaultItem> shown(const QList<VaultItem> &items, std::optional<VaultKind> filter, const QString &query);

// The chips' counts, which ignore the search: every item under all, each kind by its exact text.
struct Counts
{
    int all = 0;
    std::array<int, 6> byKind {};
    int of(VaultKind kind) const { return byKind[size_t(kind)]; }
};
Counts counts(const QList<VaultItem> &items);

} // namespace VaultFilter
