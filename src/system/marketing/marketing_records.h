#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>

#include "core/decode.h"
#include "system/marketing/marketing_device.h"
#include "system/marketing/marketing_session.h"

// The reply of the platforms list.
struct MarketingOverview
{
    static constexpr const char *decodeName = "MarketingOverview";

    struct Platform
    {
        static constexpr const char *decodeName = "Platform";
        QString id;
        QString name;
        QString logo;
        QString account;
        qint64 automations = 0;
        qint64 running = 0;
        qint64 active = 0;
        QStringList devices;
        QStringList devices_he;

        static Platform decode(const Json &json);
        auto fields() const
        {
            return std::tie(id, name, logo, account, automations, running, active, devices, devices_he);
        }
        bool operator==(const Platform &other) const;
    };

    QList<Platform> platforms;

    static MarketingOverview decode(const Json &json);
};

// One marketing automation, as its platform's page and its own page send it.
struct MarketingAutomation
{
    static constexpr const char *decodeName = "MarketingAutomation";

    // One thing the automation delivered (a post, say).
    struct Result
    {
        static constexpr const char *decodeName = "Result";
        qint64 at = 0;
        QString title;
        QString status;
        std::optional<QString> title_he;
        std::optional<QString> status_he;
        QString url;
        QString when;

        static Result decode(const Json &json);
        // "<at>-<title>-<url>": not unique, two results alike share it.
        QString id() const;
        auto fields() const { return std::tie(at, title, status, title_he, status_he, url, when); }
        bool operator==(const Result &other) const;
    };

    QString id;
    QString name;
    QString role;
    QString what;
    QString why;
    std::optional<QString> name_he;
    std::optional<QString> what_he;
    std::optional<QString> why_he;
    QString device;
    QString device_name;
    std::optional<QString> device_name_he;
    std::optional<QString> planned_device;
    std::optional<QString> planned_device_name;
    std::optional<QString> planned_device_name_he;
    std::optional<QString> move_note;
    std::optional<QString> move_note_he;
    QString state;
    QString schedule;
    std::optional<QString> schedule_he;
    QString stopped_note;
    std::optional<QString> stopped_note_he;
    qint64 last_run = 0;
    qint64 last_secs = 0;
    std::optional<qint64> next_run;
    std::optional<QString> last_status;
    std::optional<QString> latest_post;
    qint64 sessions_today = 0;
    std::optional<QStringList> log;
    std::optional<QString> log_file;
    std::optional<QList<MarketingSession>> sessions;
    std::optional<QList<Result>> results;

    static MarketingAutomation decode(const Json &json);
    auto fields() const
    {
        return std::tie(id, name, role, what, why, name_he, what_he, why_he, device, device_name,
            device_name_he, planned_device, planned_device_name, planned_device_name_he, move_note,
            move_note_he, state, schedule, schedule_he, stopped_note, stopped_note_he, last_run, last_secs,
            next_run, last_status, latest_post, sessions_today, log, log_file, sessions, results);
    }
    bool operator==(const MarketingAutomation &other) const;
};

// The reply of one platform's page.
struct MarketingPlatform
{
    static constexpr const char *decodeName = "MarketingPlatform";

    // The platform itself; unlike a list entry, its `id` may be missing.
    struct Head
    {
        static constexpr const char *decodeName = "Head";
        QString id;
        QString name;
        QString logo;
        QString account;
        QString url;

        static Head decode(const Json &json);
    };

    // A device that can be attached to the platform.
    struct Choice
    {
        static constexpr const char *decodeName = "Choice";
        QString id;
        QString name;
        std::optional<QString> name_he;

        static Choice decode(const Json &json);
        auto fields() const { return std::tie(id, name, name_he); }
        bool operator==(const Choice &other) const;
    };

    std::optional<Head> platform;
    QList<MarketingAutomation> automations;
    QList<MarketingDevice> devices;
    QList<Choice> device_choices;

    static MarketingPlatform decode(const Json &json);
};

size_t qHash(const MarketingOverview::Platform &platform, size_t seed = 0);
size_t qHash(const MarketingAutomation::Result &result, size_t seed = 0);
size_t qHash(const MarketingAutomation &automation, size_t seed = 0);
size_t qHash(const MarketingPlatform::Choice &choice, size_t seed = 0);
