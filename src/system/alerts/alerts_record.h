#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

#include "core/decode.h"

// The one reply of the alerts page. Lenient throughout, except an alert's `id`, which keys its
// row and so must be a true integer; any wrong kind anywhere fails the whole reply.
struct AlertsPayload
{
    static constexpr const char *decodeName = "Payload";

    struct Push
    {
        static constexpr const char *decodeName = "Push";
        bool configured = false;
        QString reason;
        qint64 devices = 0;
        static Push decode(const Json &json);
        bool operator==(const Push &) const = default;
    };

    struct InboxTeam
    {
        static constexpr const char *decodeName = "InboxTeam";
        bool connected = false;
        bool enabled = false;
        bool ready = false;
        QString account;
        QString group;
        static InboxTeam decode(const Json &json);
        bool operator==(const InboxTeam &) const = default;
    };

    struct Case
    {
        static constexpr const char *decodeName = "Case";
        QString id;
        QString text;
        static Case decode(const Json &json);
        bool operator==(const Case &) const = default;
    };

    // The member defaults are the set-up the page uses before any reply or when a reply has
    // none; a `config` that is present but lacks a key decodes that key as zero.
    struct Config
    {
        static constexpr const char *decodeName = "Config";
        bool enabled = false;
        QString phone;
        qint64 hoursFrom = 8;
        qint64 hoursTo = 22;
        bool inbox = false;
        qint64 inboxDelay = 20;
        std::optional<QMap<QString, bool>> triggers;
        std::optional<QList<Case>> cases;
        static Config decode(const Json &json);
        bool operator==(const Config &) const = default;
    };

    struct Hook
    {
        static constexpr const char *decodeName = "Hook";
        QString url;
        QString token;
        static Hook decode(const Json &json);
        bool operator==(const Hook &) const = default;
    };

    struct Alert
    {
        static constexpr const char *decodeName = "Alert";
        qint64 id = 0;
        QString source;
        QString title;
        QString situation;
        double created = 0;
        QString status;
        QString statusText;
        QString reason;
        qint64 attempts = 0;
        static Alert decode(const Json &json);
        bool operator==(const Alert &) const = default;
    };

    std::optional<Push> push;
    std::optional<InboxTeam> inboxTeam;
    std::optional<Config> config;
    std::optional<Hook> hook;
    bool inHours = false;
    bool calling = false;
    qint64 voiceMinutes = 0;
    double lastTick = 0;
    QString inboxError;
    QString sourcesError;
    QList<Alert> alerts;

    static AlertsPayload decode(const Json &json);
    bool operator==(const AlertsPayload &) const = default;

    // The set-up the page shows: the reply's, else the defaults.
    Config shownConfig() const { return config.value_or(Config {}); }
};
