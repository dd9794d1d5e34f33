#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/connection_records.h"
#include "core/decode.h"

// What the Connections page and its connection sheet receive from the service's toolkit
// endpoints (webapi/composio/…). Every field is lenient: a missing or null value takes its
// fallback or is absent; a value of the wrong JSON type fails the whole record.

// One app of the toolkit catalogue, known by its slug.
struct CatalogApp
{
    QString slug;
    QString name;
    std::optional<QString> logo;
    std::optional<QString> description;
    std::optional<bool> connected;
    std::optional<QString> connectionId;
    std::optional<QString> connectionStatus;

    static constexpr const char *decodeName = "CatalogApp";
    static CatalogApp decode(const Json &json);

    bool operator==(const CatalogApp &) const = default;
};

// One page of the catalogue.
struct CatalogPage
{
    QList<CatalogApp> items;
    // Absent on the last page.
    std::optional<QString> nextCursor;

    static constexpr const char *decodeName = "CatalogPage";
    static CatalogPage decode(const Json &json);
};

// One credential field of a connection, known by its name.
struct ConnectField
{
    QString name;
    std::optional<QString> displayName;
    std::optional<QString> description;
    std::optional<QMap<QString, QString>> displayNameI18n;
    std::optional<QMap<QString, QString>> descriptionI18n;
    bool required = false;
    bool isSecret = false;

    // The label in the interface language: its entry for the language, else the display name when
    // not empty, else the name.
    QString label() const;
    // The help text in the interface language, when there is one.
    std::optional<QString> help() const;

    static constexpr const char *decodeName = "ConnectSheet.Field";
    static ConnectField decode(const Json &json);

    bool operator==(const ConnectField &) const = default;
};

// What connecting one toolkit app needs.
struct ConnectRequirements
{
    QString name;
    std::optional<QString> logo;
    bool managed = false;
    bool noAuth = false;
    std::optional<QString> authScheme;
    std::optional<QString> authGuideUrl;
    std::optional<QString> description;
    std::optional<QMap<QString, QString>> descriptionI18n;
    QList<ConnectField> fields;

    // The explanation in the interface language: its entry for the language (an empty entry too),
    // else the plain description; none when that is empty.
    std::optional<QString> about() const;

    static constexpr const char *decodeName = "ConnectSheet.Requirements";
    static ConnectRequirements decode(const Json &json);
};

// The answer of the connect request.
struct ConnectReply
{
    bool ok = false;
    std::optional<QString> status;
    std::optional<QString> kind;
    std::optional<QString> error;
    std::optional<QString> redirectUrl;
    std::optional<QString> connectionId;
    std::optional<QString> requestId;
    QList<ConnectField> fields;
    QStringList missing;

    static constexpr const char *decodeName = "ConnectSheet.Reply";
    static ConnectReply decode(const Json &json);
};

// The connections page (webapi/composio/connections): its list under "connections", or under
// "items" in the older shape.
struct ConnectionsWire
{
    std::optional<QList<Connection>> connections;
    std::optional<QList<Connection>> items;

    // "connections" whenever present (even empty), else "items", else none.
    QList<Connection> list() const;
    // Live connections per toolkit (else app, else ""), lower-cased: those whose status,
    // upper-cased, is "ACTIVE".
    QMap<QString, int> liveCounts() const;

    static constexpr const char *decodeName = "AppsView.Wire";
    static ConnectionsWire decode(const Json &json);
};

// Whether a connection's status, upper-cased, is "ACTIVE". Upper-casing never shortens a text, so
// a longer status is told apart by its length alone: a status of megabytes is not copied to learn
// that it is not the word.
bool isActiveStatus(const QString &status);

// The one-line state of a WhatsApp slot from its status object, in the interface language.
QString whatsappState(const QJsonObject &reply);
