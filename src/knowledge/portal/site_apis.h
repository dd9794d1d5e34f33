#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

#include "core/decode.h"

// The reply of webapi/site-apis: every outside site the agents work with, in the server's order,
// and the small operations posted back to the same path. Decoded whole or not at all.
struct SiteApis
{
    // Text by interface language code ("he", "en", "ru").
    using ByLanguage = QMap<QString, QString>;

    // What the server holds for a site; never the secret itself.
    struct Connection
    {
        QString user;
        bool password = false;
        bool cookies = false;
        bool token = false;

        static constexpr const char *decodeName = "SiteApis.Connection";
        static Connection decode(const Json &json);

        bool operator==(const Connection &) const = default;
    };

    // How the last run of an action ended.
    struct Last
    {
        bool ok = false;
        QString error; // rich text; shown only when the run failed
        double at = 0;
        double seconds = 0;

        static constexpr const char *decodeName = "SiteApis.Last";
        static Last decode(const Json &json);

        bool operator==(const Last &) const = default;
    };

    struct Action
    {
        QString name; // sent back as `action`
        QString title;
        std::optional<ByLanguage> titles;
        bool writes = false; // run by the agents on explicit request only: no run button
        QStringList params;
        bool verified = false; // has run to the end at least once
        double verifiedAt = 0; // verified_at
        std::optional<Last> last;
        QStringList resultLines; // result_lines

        // titles[code], else title.
        QString description(const QString &code) const;

        static constexpr const char *decodeName = "SiteApis.Action";
        static Action decode(const Json &json);

        bool operator==(const Action &) const = default;
    };

    struct SiteRow
    {
        QString id; // sent back as `site`
        QString name;
        QString url;
        QString category;
        QString rail; // "browser", "direct", or empty: then `auth` decides (see railKey)
        QStringList auth; // "password", "cookies", "token", "agent"; other words mean nothing
        QString state; // "ready", "partial", "needs_credentials", anything else: not verified
        QString note;
        std::optional<ByLanguage> notes;
        std::optional<ByLanguage> categoryTitle; // category_title
        QList<ByLanguage> workflow; // one step per element
        bool running = false;
        std::optional<Connection> connection;
        QList<Action> actions;

        // The rail the site is listed on: "browser" or "direct".
        QString railKey() const;
        // notes[code], else note.
        QString shownNote(const QString &code) const;
        // category_title[code]; empty when that language is missing.
        QString shownCategory(const QString &code) const;
        // Each step's text: step[code], else step["en"], else empty.
        QStringList steps(const QString &code) const;
        // The first action named "verify"; none when the site has no connection check.
        const Action *verifyAction() const;

        static constexpr const char *decodeName = "SiteApis.SiteRow";
        static SiteRow decode(const Json &json);

        bool operator==(const SiteRow &) const = default;
    };

    QList<SiteRow> sites;

    static constexpr const char *decodeName = "SiteApis";
    static SiteApis decode(const Json &json);

    bool operator==(const SiteApis &) const = default;

    static QString path();
    static QString browserRail();
    static QString directRail();

    // The `args` of a run: the typed texts beside `params`, position by position up to the
    // shorter list. A text counts when it is not blank after trimming spaces and tabs, and goes
    // out as typed. Of a name given twice, the later text that counts wins. Empty: send no `args`.
    static QJsonObject args(const QStringList &params, const QStringList &typed);

    // The operations' bodies, every value a text except `args`.
    static QJsonObject runBody(const QString &site, const Action &action, const QStringList &typed);
    static QJsonObject verifyBody(const QString &site);
    // The site card's "Check connection": a run of its first "verify" action; none without one.
    static std::optional<QJsonObject> checkBody(const SiteRow &site);
    static QJsonObject passwordBody(const QString &site, const QString &username, const QString &password);
    static QJsonObject cookiesBody(const QString &site, const QString &cookies);
    // The token is trimmed of white space and line breaks at both ends.
    static QJsonObject tokenBody(const QString &site, const QString &token);

    // Posts one operation. The reply's content is not read: any answer 200-299 is success.
    // Throws what API::post throws.
    static QCoro::Task<> post(QJsonObject body);
    // The same, with the failure as the text to show (empty on success): the server's reason,
    // "HTTP <status>", or "Cannot reach the server." for a request that got no answer.
    static QCoro::Task<QString> attempt(QJsonObject body);
};
