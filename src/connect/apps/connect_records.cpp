/*
 * Reads the toolkit endpoints' JSON into plain records and derives what the page shows from them.
 * Each decode reads its keys through one Fields object, where lax gives a fallback and opt an
 * absent value. Texts that come with translations go through translated and localised, so labels,
 * help and explanations follow the interface language. The live counts and the WhatsApp line are
 * worked out from status words here, with no state kept between calls.
 */
#include "connect/apps/connect_records.h"

#include <QJsonValue>

#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

using Texts = QMap<QString, QString>;

// The language code the service keys its translations by; any stored value but "he" and "ru"
// reads as English, as every other text of the interface does.
QString languageCode()
{
    switch (L::current()) {
    case L::Language::He:
        return u"he"_s;
    case L::Language::Ru:
        return u"ru"_s;
    case L::Language::En:
        break;
    }
    return u"en"_s;
}

// The entry for the interface language, kept even when empty: the service chose to show nothing.
std::optional<QString> translated(const std::optional<Texts> &texts)
{
    if (!texts)
        return std::nullopt;
    // constFind keeps a missing entry apart from an empty one; value() would give an empty text
    // for both, and a hidden text couldn't be told from an untranslated one.
    const auto found = texts->constFind(languageCode());
    if (found == texts->cend())
        return std::nullopt;
    return *found;
}

// The entry for the language when there is one (an empty entry hides the text rather than falling
// back to the plain one), else the plain text; none when that is empty.
std::optional<QString> localised(const std::optional<Texts> &texts, const std::optional<QString> &plain)
{
    // With {he: ""} and the plain text "Paste it", Hebrew gives none and English gives "Paste it".
    std::optional<QString> chosen = translated(texts);
    if (!chosen)
        chosen = plain;
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

bool isTrue(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    // Strict on the type: 1, "true" or an absent key all read as false.
    return value.isBool() && value.toBool();
}

} // namespace

CatalogApp CatalogApp::decode(const Json &json)
{
    Fields<CatalogApp> f(json);
    // The values fill the struct by position, so they must keep the order of its members. Two
    // swapped texts would still compile. The other decodes here rely on the same.
    return {f.lax<QString>(u"slug"_s), f.lax<QString>(u"name"_s), f.opt<QString>(u"logo"_s),
        f.opt<QString>(u"description"_s), f.opt<bool>(u"connected"_s), f.opt<QString>(u"connection_id"_s),
        f.opt<QString>(u"connection_status"_s)};
}

CatalogPage CatalogPage::decode(const Json &json)
{
    Fields<CatalogPage> f(json);
    return {f.lax<QList<CatalogApp>>(u"items"_s), f.opt<QString>(u"next_cursor"_s)};
}

QString ConnectField::label() const
{
    if (const auto entry = translated(displayNameI18n))
        return *entry;
    if (displayName && !displayName->isEmpty())
        return *displayName;
    return name;
}

std::optional<QString> ConnectField::help() const
{
    return localised(descriptionI18n, description);
}

std::optional<QString> ConnectRequirements::about() const
{
    return localised(descriptionI18n, description);
}

ConnectField ConnectField::decode(const Json &json)
{
    Fields<ConnectField> f(json);
    return {f.lax<QString>(u"name"_s), f.opt<QString>(u"display_name"_s), f.opt<QString>(u"description"_s),
        f.opt<Texts>(u"display_name_i18n"_s), f.opt<Texts>(u"description_i18n"_s), f.lax<bool>(u"required"_s),
        f.lax<bool>(u"is_secret"_s)};
}

ConnectRequirements ConnectRequirements::decode(const Json &json)
{
    Fields<ConnectRequirements> f(json);
    return {f.lax<QString>(u"name"_s), f.opt<QString>(u"logo"_s), f.lax<bool>(u"managed"_s),
        f.lax<bool>(u"no_auth"_s), f.opt<QString>(u"auth_scheme"_s), f.opt<QString>(u"auth_guide_url"_s),
        f.opt<QString>(u"description"_s), f.opt<Texts>(u"description_i18n"_s),
        f.lax<QList<ConnectField>>(u"fields"_s)};
}

ConnectReply ConnectReply::decode(const Json &json)
{
    Fields<ConnectReply> f(json);
    return {f.lax<bool>(u"ok"_s), f.opt<QString>(u"status"_s), f.opt<QString>(u"kind"_s),
        f.opt<QString>(u"error"_s), f.opt<QString>(u"redirect_url"_s), f.opt<QString>(u"connection_id"_s),
        f.opt<QString>(u"request_id"_s), f.lax<QList<ConnectField>>(u"fields"_s),
        f.lax<QStringList>(u"missing"_s)};
}

QList<Connection> ConnectionsWire::list() const
{
    if (connections)
        return *connections;
    return items.value_or(QList<Connection>());
}

QMap<QString, int> ConnectionsWire::liveCounts() const
{
    QMap<QString, int> counts;
    for (const Connection &connection : list()) {
        if (!isActiveStatus(connection.status))
            continue;
        // A toolkit that is present wins even when empty; app is a fallback for an absent one.
        // Active "Notes" and "notes" share one key and count 2, while a toolkit with nothing
        // active gets no entry.
        const QString key = connection.toolkit ? *connection.toolkit : connection.app.value_or(QString());
        ++counts[key.toLower()];
    }
    return counts;
}

ConnectionsWire ConnectionsWire::decode(const Json &json)
{
    Fields<ConnectionsWire> f(json);
    return {f.opt<QList<Connection>>(u"connections"_s), f.opt<QList<Connection>>(u"items"_s)};
}

bool isActiveStatus(const QString &status)
{
    static const QString active = u"ACTIVE"_s;
    return status.size() <= active.size() && status.toUpper() == active;
}

QString whatsappState(const QJsonObject &reply)
{
    // The first match decides: {connected: false, has_session: true, status: "qr"} says
    // reconnecting, not scan.
    if (isTrue(reply, u"connected"_s))
        return L::t(u"מחובר ומוכן"_s, u"Connected and ready"_s, u"Подключено и готово"_s);
    if (isTrue(reply, u"has_session"_s))
        return L::t(u"מתחבר מחדש…"_s, u"Reconnecting…"_s, u"Переподключение…"_s);
    static const QStringList waitingForScan {
        u"starting"_s, u"qr"_s, u"connecting"_s, u"unpaired"_s, u"reauth_required"_s};
    // A status that isn't a string reads as empty and matches no word, so the answer falls to "Not
    // connected".
    if (isTrue(reply, u"ok"_s) && waitingForScan.contains(reply.value(u"status"_s).toString().toLower()))
        return L::t(u"סרוק את קוד ה-QR"_s, u"Scan the QR code"_s, u"Отсканируйте QR-код"_s);
    return L::t(u"לא מחובר"_s, u"Not connected"_s, u"Не подключено"_s);
}
