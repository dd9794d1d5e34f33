#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"
#include "kit/tone.h"

// The six kinds of vault item, in the order every menu and chip row lists them.
enum class VaultKind { Login, ApiKey, Passkey, Note, Card, Signature };

namespace Vault {

const QList<VaultKind> &allKinds();
QString rawValue(VaultKind kind);
// Exact match of a raw value (letter case counts); none for any other text.
std::optional<VaultKind> kindOf(const QString &raw);
// The kind's name for one item and for several, in the interface language.
QString title(VaultKind kind);
QString plural(VaultKind kind);
QString symbol(VaultKind kind);
Tone tint(VaultKind kind);

} // namespace Vault

// One input field of a kind. A secret field's value lives only in `secrets` and stays masked
// until revealed; a long one takes several lines.
struct VaultField
{
    QString key;
    QString label;
    bool secret = false;
    bool isLong = false;
    bool operator==(const VaultField &) const = default;
};

namespace Vault {
// The kind's fields in display order, labelled in the interface language now.
QList<VaultField> fields(VaultKind kind);
} // namespace Vault

// One vault entry as the service sends it. Strict: a missing required key or any wrongly typed
// value fails the whole reply; absent differs from empty.
struct VaultItem
{
    static constexpr const char *decodeName = "VaultItem";

    QString id;
    QString kind; // as received, also when it names no kind
    QString title;
    std::optional<QString> username;
    std::optional<QString> url;
    std::optional<QString> client;
    std::optional<QString> service;
    std::optional<QString> site;
    std::optional<QString> location;
    std::optional<QString> cardholder;
    std::optional<QString> last4;
    std::optional<QStringList> has;
    std::optional<double> updatedAt;
    std::optional<bool> primary;
    std::optional<QMap<QString, QString>> secrets;

    static VaultItem decode(const Json &json);
    bool operator==(const VaultItem &) const = default;

    // The value of one field key: the record's own field for the plain keys, else `secrets`.
    std::optional<QString> value(const QString &key) const;
    // The one-line summary under the title: user name, service or site, cardholder, masked
    // card tail and client, the empty ones left out.
    QString subtitle() const;
    // The kind the item is drawn as: its own, or a note when its text names none.
    VaultKind shownKind() const;
};

struct VaultListBody
{
    static constexpr const char *decodeName = "VaultListBody";
    QList<VaultItem> items;
    static VaultListBody decode(const Json &json);
    bool operator==(const VaultListBody &) const = default;
};

struct VaultOneBody
{
    static constexpr const char *decodeName = "VaultOneBody";
    VaultItem item;
    static VaultOneBody decode(const Json &json);
    bool operator==(const VaultOneBody &) const = default;
};
