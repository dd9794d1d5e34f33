/*
 * Turns the vault's JSON replies into typed items and supplies the fixed facts about each kind:
 * its wire text, names, symbol, colour and input fields. Two constant tables, built on first use,
 * hold most of these facts; the functions look them up by kind or by key and pick the language on
 * each call. A decoded item keeps its kind as plain text, and shownKind() maps that text to the
 * VaultKind from which its name, colour and fields follow.
 */
#include "system/vault/vault_item.h"

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace {

// One row of the kind table, filled by position. All members but the first are strings, so two
// texts swapped in a row still compile.
struct KindFacts
{
    VaultKind kind;
    QString raw;
    QString en, he, ru;
    QString enPlural, hePlural, ruPlural;
    QString symbol;
};

const QList<KindFacts> &kindFacts()
{
    // Rows must stand in the order of the VaultKind enumerators, because factsOf() uses the
    // enumerator's number as the index: Card is 4, so it has to be the fifth row.
    static const QList<KindFacts> facts {
        {VaultKind::Login, u"login"_s, u"Login"_s, u"סיסמה"_s, u"Логин"_s, u"Logins"_s, u"סיסמאות"_s,
            u"Логины"_s, u"key.fill"_s},
        {VaultKind::ApiKey, u"api_key"_s, u"API key"_s, u"מפתח API"_s, u"API-ключ"_s, u"API keys"_s,
            u"מפתחות API"_s, u"API-ключи"_s, u"curlybraces.square.fill"_s},
        {VaultKind::Passkey, u"passkey"_s, u"Passkey"_s, u"Passkey"_s, u"Passkey"_s, u"Passkeys"_s,
            u"Passkeys"_s, u"Passkeys"_s, u"person.badge.key.fill"_s},
        {VaultKind::Note, u"note"_s, u"Secure note"_s, u"פתק מאובטח"_s, u"Защищённая заметка"_s, u"Notes"_s,
            u"פתקים"_s, u"Заметки"_s, u"note.text"_s},
        {VaultKind::Card, u"card"_s, u"Credit card"_s, u"כרטיס אשראי"_s, u"Кредитная карта"_s, u"Cards"_s,
            u"כרטיסים"_s, u"Карты"_s, u"creditcard.fill"_s},
        {VaultKind::Signature, u"signature"_s, u"Signature"_s, u"חתימה"_s, u"Подпись"_s, u"Signatures"_s,
            u"חתימות"_s, u"Подписи"_s, u"signature"_s},
    };
    return facts;
}

const KindFacts &factsOf(VaultKind kind)
{
    return kindFacts()[int(kind)];
}

// Key, labels and flags are shared by every kind that uses the field, so "notes" is secret and
// long for a login and a card alike.
struct FieldFacts
{
    QString key;
    QString en, he, ru;
    bool secret;
    bool isLong;
};

const QList<FieldFacts> &fieldCatalogue()
{
    // The order here does not reach the forms; fieldKeys() sets that. Keys must be unique, since
    // fields() stops at the first match.
    static const QList<FieldFacts> catalogue {
        {u"title"_s, u"Name"_s, u"שם"_s, u"Название"_s, false, false},
        {u"url"_s, u"Website"_s, u"כתובת אתר"_s, u"Сайт"_s, false, false},
        {u"username"_s, u"Username"_s, u"שם משתמש"_s, u"Имя пользователя"_s, false, false},
        {u"password"_s, u"Password"_s, u"סיסמה"_s, u"Пароль"_s, true, false},
        {u"service"_s, u"Service"_s, u"שירות"_s, u"Сервис"_s, false, false},
        {u"api_key"_s, u"Key"_s, u"מפתח"_s, u"Ключ"_s, true, false},
        {u"api_secret"_s, u"Secret"_s, u"סוד"_s, u"Секрет"_s, true, false},
        {u"site"_s, u"Site"_s, u"אתר"_s, u"Сайт"_s, false, false},
        {u"location"_s, u"Where it lives"_s, u"איפה הוא שמור"_s, u"Где хранится"_s, false, false},
        {u"credential_id"_s, u"Credential ID"_s, u"מזהה Passkey"_s, u"ID ключа"_s, true, false},
        {u"private_key"_s, u"Private key"_s, u"מפתח פרטי"_s, u"Закрытый ключ"_s, true, true},
        {u"recovery"_s, u"Recovery codes"_s, u"קודי שחזור"_s, u"Коды восстановления"_s, true, true},
        {u"cardholder"_s, u"Cardholder"_s, u"שם בעל הכרטיס"_s, u"Владелец"_s, false, false},
        {u"card_number"_s, u"Card number"_s, u"מספר כרטיס"_s, u"Номер карты"_s, true, false},
        {u"expiry"_s, u"Expiry (MM/YY)"_s, u"תוקף"_s, u"Срок (MM/YY)"_s, true, false},
        {u"cvv"_s, u"CVV"_s, u"CVV"_s, u"CVV"_s, true, false},
        {u"client"_s, u"Client"_s, u"לקוח"_s, u"Клиент"_s, false, false},
        {u"notes"_s, u"Notes"_s, u"הערות"_s, u"Заметки"_s, true, true},
    };
    return catalogue;
}

// The inputs of each kind in display order. Every key needs a row in fieldCatalogue(), or fields()
// leaves it out without notice. A signature lists its title only, as its picture is drawn and not
// typed.
QStringList fieldKeys(VaultKind kind)
{
    switch (kind) {
    case VaultKind::Login:
        return {u"title"_s, u"url"_s, u"username"_s, u"password"_s, u"client"_s, u"notes"_s};
    case VaultKind::ApiKey:
        return {u"title"_s, u"service"_s, u"api_key"_s, u"api_secret"_s, u"client"_s, u"notes"_s};
    case VaultKind::Passkey:
        return {u"title"_s, u"site"_s, u"username"_s, u"location"_s, u"credential_id"_s, u"private_key"_s,
            u"recovery"_s, u"notes"_s};
    case VaultKind::Note:
        return {u"title"_s, u"client"_s, u"notes"_s};
    case VaultKind::Card:
        return {
            u"title"_s, u"cardholder"_s, u"card_number"_s, u"expiry"_s, u"cvv"_s, u"client"_s, u"notes"_s};
    case VaultKind::Signature:
        return {u"title"_s};
    }
    // Reached only by a value that is none of the enumerators. With no default case above, the
    // compiler can warn when a new kind is not handled.
    return {};
}

} // namespace

namespace Vault {

const QList<VaultKind> &allKinds()
{
    static const QList<VaultKind> kinds {VaultKind::Login, VaultKind::ApiKey, VaultKind::Passkey,
        VaultKind::Note, VaultKind::Card, VaultKind::Signature};
    return kinds;
}

QString rawValue(VaultKind kind)
{
    return factsOf(kind).raw;
}

std::optional<VaultKind> kindOf(const QString &raw)
{
    // Searches the same table that rawValue() reads, so the text of any kind leads back to that
    // kind.
    for (const KindFacts &facts : kindFacts()) {
        if (facts.raw == raw)
            return facts.kind;
    }
    return std::nullopt;
}

QString title(VaultKind kind)
{
    const KindFacts &facts = factsOf(kind);
    // L::t takes Hebrew, English, Russian, while the tables store English, Hebrew, Russian;
    // passing the members in table order would show the wrong language.
    return L::t(facts.he, facts.en, facts.ru);
}

QString plural(VaultKind kind)
{
    const KindFacts &facts = factsOf(kind);
    return L::t(facts.hePlural, facts.enPlural, facts.ruPlural);
}

QString symbol(VaultKind kind)
{
    return factsOf(kind).symbol;
}

Tone tint(VaultKind kind)
{
    // The first two tones come from the skin that is current at the call, so a tone kept by the
    // caller does not follow a later change of skin.
    switch (kind) {
    case VaultKind::Login:
        return Skins::current().accent;
    case VaultKind::ApiKey:
        return Skins::current().accent2;
    case VaultKind::Passkey:
        return Ink::green();
    case VaultKind::Note:
        return Ink::amber();
    case VaultKind::Card:
        return Ink::pink();
    case VaultKind::Signature:
        return Ink::gold();
    }
    return Skins::current().accent;
}

// Takes the order from fieldKeys() and the rest from the catalogue. For a passkey "site" comes
// before "username", although the catalogue has them the other way round. Labels are translated on
// each call, so a list fetched earlier keeps its old language.
QList<VaultField> fields(VaultKind kind)
{
    QList<VaultField> out;
    for (const QString &key : fieldKeys(kind)) {
        for (const FieldFacts &facts : fieldCatalogue()) {
            if (facts.key == key) {
                out.append({facts.key, L::t(facts.he, facts.en, facts.ru), facts.secret, facts.isLong});
                break;
            }
        }
    }
    return out;
}

} // namespace Vault

VaultItem VaultItem::decode(const Json &json)
{
    Fields<VaultItem> f(json);
    // Filled by position: the order must match the declaration of VaultItem exactly. Most
    // neighbours share a type, so "url" and "client" exchanged here would compile and land in each
    // other's member.
    return {
        f.req<QString>(u"id"_s),
        f.req<QString>(u"kind"_s),
        f.req<QString>(u"title"_s),
        f.opt<QString>(u"username"_s),
        f.opt<QString>(u"url"_s),
        f.opt<QString>(u"client"_s),
        f.opt<QString>(u"service"_s),
        f.opt<QString>(u"site"_s),
        f.opt<QString>(u"location"_s),
        f.opt<QString>(u"cardholder"_s),
        f.opt<QString>(u"last4"_s),
        f.opt<QStringList>(u"has"_s),
        f.opt<double>(u"updated_at"_s),
        f.opt<bool>(u"primary"_s),
        f.opt<QMap<QString, QString>>(u"secrets"_s),
    };
}

std::optional<QString> VaultItem::value(const QString &key) const
{
    if (key == u"title")
        return title;
    if (key == u"username")
        return username;
    if (key == u"url")
        return url;
    if (key == u"client")
        return client;
    if (key == u"service")
        return service;
    if (key == u"site")
        return site;
    if (key == u"location")
        return location;
    if (key == u"cardholder")
        return cardholder;
    // Any key not named above is looked for in the secrets. An item without that map and a map
    // without the key both give none, whereas a secret stored as empty text comes back as an empty
    // string.
    if (!secrets)
        return std::nullopt;
    const auto found = secrets->constFind(key);
    if (found == secrets->constEnd())
        return std::nullopt;
    return *found;
}

QString VaultItem::subtitle() const
{
    // The order of the slots is the order on screen. A username "ann", no service, the site
    // "example" and the last digits 4242 give "ann · example · •••• 4242"; the client, when set,
    // comes last.
    const std::optional<QString> slots[] = {
        username,
        service ? service : site,
        cardholder,
        last4 ? std::optional<QString>(u"•••• "_s + *last4) : std::nullopt,
        client,
    };
    QStringList parts;
    for (const std::optional<QString> &slot : slots) {
        if (slot && !slot->isEmpty())
            parts.append(*slot);
    }
    return parts.join(u" · "_s);
}

VaultKind VaultItem::shownKind() const
{
    // An item whose kind reads "wifi" is drawn as a note, while its `kind` member keeps "wifi", so
    // the received text is not lost.
    return Vault::kindOf(kind).value_or(VaultKind::Note);
}

VaultListBody VaultListBody::decode(const Json &json)
{
    Fields<VaultListBody> f(json);
    return {f.req<QList<VaultItem>>(u"items"_s)};
}

VaultOneBody VaultOneBody::decode(const Json &json)
{
    Fields<VaultOneBody> f(json);
    return {f.req<VaultItem>(u"item"_s)};
}
