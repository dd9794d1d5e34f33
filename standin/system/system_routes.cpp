/*
 * Registers the system pages: five sibling functions add their own routes, and the password vault
 * is served from here. Each user name has a VaultAccount in memory, filled with demo items on
 * first use. A request goes to list, create or below, and apply sorts the fields it sends into
 * plain and secret ones. Replies are built by json, which gives secret values only for a reveal,
 * apart from the last four characters of a card number. Writes that are kept pass through
 * withoutSecrets, which relies on the same list of plain keys.
 */
#include "standin/system/system_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>

#include "standin/reply.h"
#include "standin/system/admin_routes.h"
#include "standin/system/alerts_routes.h"
#include "standin/system/calls_routes.h"
#include "standin/demo_time.h"
#include "standin/system/board_routes.h"
#include "standin/system/marketing_routes.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace vault_fixtures {

using Seen = Standin::Seen;

// The base of both vault routes, of their filters and of the cut in below().
const QString vaultPath = u"webapi/vault"_s;

// A one-pixel PNG, as the signature pad stores a drawing.
const QString pixelPng
    = u"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII="_s;

// The one place that decides what counts as plain. apply treats a key missing from here as a
// secret and withoutSecrets drops it, so adding a key makes its value show in lists and stay in
// kept writes.
const QStringList plainKeys {u"title"_s, u"username"_s, u"url"_s, u"client"_s, u"service"_s, u"site"_s,
    u"location"_s, u"cardholder"_s};

// One vault entry. `id` and `kind` are set by make and stay as they are; the rest can change
// through apply.
struct StoredItem
{
    QString id;
    QString kind;
    QJsonObject plain; // the plain fields by key
    // Holds non-empty texts only, since apply removes a secret that is sent empty.
    QJsonObject secrets;
    bool primary = false;
    double updatedAt = 0;
};

struct VaultAccount
{
    bool seeded = false;
    // The number for the next id. It only grows, so the id of a deleted item is not given out
    // again.
    int next = 1;
    QList<StoredItem> items;
};

struct VaultState
{
    QHash<QString, VaultAccount> accounts; // by user name
    // Shared by the accounts and moved on by 1 at each create or update, so every such write gets
    // a later stamp than the one before it without reading the real time.
    double clock = demoNow();
};

// Merges the sent fields into the item, and keys that are not sent keep their value. Sending
// {"title": "Mail", "password": ""} sets the title, removes the password and leaves the username
// alone.
void apply(StoredItem &item, const QJsonObject &sent)
{
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        // `kind` is set by make alone, so an update cannot change it; `primary` is a flag and is
        // read after the loop.
        if (it.key() == u"kind" || it.key() == u"primary")
            continue;
        // A value that is not a text reads as empty: it blanks a plain field and removes a secret.
        const QString text = it.value().toString();
        if (plainKeys.contains(it.key()))
            item.plain.insert(it.key(), text);
        else if (text.isEmpty())
            item.secrets.remove(it.key());
        else
            item.secrets.insert(it.key(), text);
    }
    if (sent.contains(u"primary"_s))
        item.primary = sent.value(u"primary"_s).toBool();
}

// Builds the item as the client sees it, starting from a copy of the plain fields so that nothing
// added here is stored.
QJsonObject json(const StoredItem &item, bool withSecrets)
{
    QJsonObject out = item.plain;
    out.insert(u"id"_s, item.id);
    out.insert(u"kind"_s, item.kind);
    if (!out.contains(u"title"_s))
        out.insert(u"title"_s, QString());
    // Names the secrets that exist without giving their values, so a client can tell what there is
    // to reveal.
    QJsonArray has;
    for (auto it = item.secrets.constBegin(); it != item.secrets.constEnd(); ++it) {
        if (!it.value().toString().isEmpty())
            has.append(it.key());
    }
    out.insert(u"has"_s, has);
    const QString number = item.secrets.value(u"card_number"_s).toString();
    // For the demo card, "4111111111114242" gives "4242".
    if (!number.isEmpty())
        out.insert(u"last4"_s, number.right(4));
    out.insert(u"updated_at"_s, item.updatedAt);
    // Sent only when true; a missing key means false.
    if (item.primary)
        out.insert(u"primary"_s, true);
    if (withSecrets)
        out.insert(u"secrets"_s, item.secrets);
    return out;
}

// Raises the account's counter as it takes the id, so each call uses up a number even if the item
// is not stored.
StoredItem make(VaultAccount &account, double when, const QString &kind, const QJsonObject &sent)
{
    StoredItem item;
    item.id = u"v"_s + QString::number(account.next++);
    item.kind = kind;
    item.updatedAt = when;
    apply(item, sent);
    return item;
}

// Seeds on first use. The reference points into a QHash, so it should not be kept across a call
// for another user.
VaultAccount &accountOf(Standin &standin, const QString &user)
{
    VaultState &state = standin.state<VaultState>();
    VaultAccount &account = state.accounts[user];
    if (account.seeded)
        return account;
    account.seeded = true;
    const double t = state.clock;
    const QList<std::pair<QString, QJsonObject>> demo {
        {u"login"_s,
            {{u"title"_s, u"Mail"_s}, {u"url"_s, u"https://mail.example.com"_s},
                {u"username"_s, u"dana@example.com"_s}, {u"password"_s, u"correct-horse-9"_s}}},
        {u"login"_s,
            {{u"title"_s, u"פורטל ספקים"_s}, {u"url"_s, u"https://suppliers.example.co.il"_s},
                {u"username"_s, u"dana"_s}, {u"client"_s, u"Orvane Foods"_s},
                {u"password"_s, u"Shalom-2026"_s}, {u"notes"_s, u"Monthly invoices go here."_s}}},
        {u"api_key"_s,
            {{u"title"_s, u"Payments"_s}, {u"service"_s, u"Payline"_s}, {u"api_key"_s, u"pk_live_51Hx"_s},
                {u"api_secret"_s, u"sk_live_9QzT"_s}}},
        {u"passkey"_s,
            {{u"title"_s, u"Code host"_s}, {u"site"_s, u"code.example.org"_s}, {u"username"_s, u"dana-dev"_s},
                {u"location"_s, u"This laptop"_s}, {u"credential_id"_s, u"cred-4f2a"_s}}},
        {u"card"_s,
            {{u"title"_s, u"Company card"_s}, {u"cardholder"_s, u"Dana Levi"_s},
                {u"card_number"_s, u"4111111111114242"_s}, {u"expiry"_s, u"08/29"_s}, {u"cvv"_s, u"123"_s}}},
        {u"note"_s, {{u"title"_s, u"Код от сейфа"_s}, {u"notes"_s, u"Верхний ящик, код 4711."_s}}},
        {u"signature"_s, {{u"title"_s, u"Dana's signature"_s}, {u"image"_s, pixelPng}, {u"primary"_s, true}}},
        {u"wifi"_s, {{u"title"_s, u"Office Wi-Fi"_s}, {u"password"_s, u"office-2026"_s}}},
    };
    // Ages the items by their place in the list: the first gets id v1 and t - 3600.5, the eighth
    // v8 and t - 28804. The half second gives some stamps a fraction.
    for (int i = 0; i < demo.size(); ++i)
        account.items.append(make(account, t - 3600.5 * (i + 1), demo[i].first, demo[i].second));
    return account;
}

Reply list(Standin &standin, const Seen &seen)
{
    QJsonArray items;
    for (const StoredItem &item : accountOf(standin, seen.user).items)
        items.append(json(item, false));
    return Reply::json(200, {{u"items"_s, items}});
}

Reply create(Standin &standin, const Seen &seen)
{
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    if (!sent || !sent->value(u"kind"_s).isString())
        return Reply::failure(400, u"bad_request"_s, u"kind is required"_s);
    VaultState &state = standin.state<VaultState>();
    VaultAccount &account = accountOf(standin, seen.user);
    // Moved on before the item is made, so the new stamp is later than any earlier one.
    state.clock += 1;
    account.items.append(make(account, state.clock, sent->value(u"kind"_s).toString(), *sent));
    return Reply::json(200, {{u"item"_s, json(account.items.last(), false)}});
}

Reply below(Standin &standin, const Seen &seen)
{
    // "v3/reveal" becomes "v3" and "reveal". Splitting before unescaping keeps an escaped slash
    // inside the id.
    const QStringList segments = seen.path.mid(vaultPath.size() + 1).split(u'/');
    if (segments.isEmpty() || segments.size() > 2 || segments.first().isEmpty())
        return Reply::failure(404, u"not_found"_s);
    const QString id = QUrl::fromPercentEncoding(segments.first().toUtf8());
    VaultState &state = standin.state<VaultState>();
    VaultAccount &account = accountOf(standin, seen.user);
    qsizetype at = -1;
    for (qsizetype i = 0; i < account.items.size(); ++i) {
        if (account.items[i].id == id)
            at = i;
    }
    // The item is looked up before the method and the second segment are checked, so an unknown id
    // is a 404 for each of them.
    if (at < 0)
        return Reply::failure(404, u"not_found"_s, u"no such item"_s);
    if (segments.size() == 2) {
        if (segments.at(1) != u"reveal")
            return Reply::failure(404, u"not_found"_s);
        if (seen.method != "POST")
            return Reply::wrongMethod();
        // The only call that asks json for the secrets. It is a POST, yet it changes neither the
        // item nor the clock.
        return Reply::json(200, {{u"item"_s, json(account.items[at], true)}});
    }
    if (seen.method == "DELETE") {
        account.items.removeAt(at);
        return Reply::json(200, {{u"ok"_s, true}});
    }
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    if (!sent)
        return Reply::badRequest();
    // Only reached with a readable body, so a rejected update moves neither the clock nor the
    // item's stamp.
    state.clock += 1;
    apply(account.items[at], *sent);
    account.items[at].updatedAt = state.clock;
    return Reply::json(200, {{u"item"_s, json(account.items[at], false)}});
}

// What a kept write of the vault holds: its plain fields, never a password, a code or a card's
// number, which a restarted stand-in then no longer knows.
QByteArray withoutSecrets(const QByteArray &body)
{
    // A body that is not a JSON object gives an empty result, so none of its text is passed on.
    const std::optional<QJsonObject> sent = objectOf(body);
    if (!sent)
        return {};
    QJsonObject kept;
    for (auto it = sent->constBegin(); it != sent->constEnd(); ++it) {
        // Works by permission: a field nobody listed is left out, so a new kind of secret needs no
        // change here.
        if (it.key() == u"kind" || it.key() == u"primary" || plainKeys.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    return QJsonDocument(kept).toJson(QJsonDocument::Compact);
}

} // namespace vault_fixtures

void systemRoutes(Standin &standin, const Standin::Demo &demo)
{
    alertsRoutes(standin, demo);
    callsRoutes(standin, demo);
    boardRoutes(standin, demo);
    marketingRoutes(standin, demo);
    adminRoutes(standin, demo);
    using namespace vault_fixtures;
    standin.route(vaultPath, [&standin](const Seen &seen) {
        if (seen.method == "GET")
            return list(standin, seen);
        if (seen.method == "POST")
            return create(standin, seen);
        return Reply::wrongMethod();
    });
    standin.route(vaultPath + u"/*"_s, [&standin](const Seen &seen) { return below(standin, seen); });
    // Both patterns need the filter: new items are posted to the first and edits to the second,
    // and either body can hold a password.
    standin.filterKeptWrites(vaultPath, withoutSecrets);
    standin.filterKeptWrites(vaultPath + u"/*"_s, withoutSecrets);
}

} // namespace standin
