#include "system/vault/vault_filter.h"
#include "system/vault/vault_item.h"
#include "system/vault/vault_signature.h"
#include "fuzz_records.h"

// The vault store's replies (the list and one item), and what the list page and the item page
// make of every item they give: its summary line, the kind it is drawn as, each field's value,
// the chips' counts and a search, and a stored signature's picture.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<Json> root = decodeAsEach<VaultListBody, VaultOneBody, VaultItem>(data, size);
    if (!root)
        return 0;
    QList<VaultItem> items;
    try {
        items = root->as<VaultListBody>().items;
    } catch (const Decode::Error &) {
        try {
            items = {root->as<VaultOneBody>().item};
        } catch (const Decode::Error &) {
            return 0;
        }
    }
    for (const VaultItem &item : std::as_const(items)) {
        (void)item.subtitle();
        for (const VaultField &field : Vault::fields(item.shownKind())) {
            const std::optional<QString> value = item.value(field.key);
            if (value && item.shownKind() == VaultKind::Signature)
                (void)VaultSignature::decode(*value, QSize(240, 96));
        }
    }
    const QString query = items.isEmpty() ? QString() : items.first().title;
    (void)VaultFilter::shown(items, std::nullopt, query);
    (void)VaultFilter::shown(items, Vault::kindOf(query), VaultFilter::needle(query));
    (void)VaultFilter::counts(items);
    return 0;
}
