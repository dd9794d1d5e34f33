/*
 * Holds the data behind the marketing pages as plain value types, each filled from JSON by its
 * static decode. A platform's page nests automations, devices and device choices, and an
 * automation in turn nests its sessions and results. The types meant for comparison expose
 * fields(), a tuple over their members, next to operator== and a free qHash. Declaration order
 * matters, because decode fills the members by position.
 */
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
        // The numbers need their initialisers: a default-made record would otherwise hold
        // indeterminate values, while the Qt strings and lists start empty by themselves.
        qint64 automations = 0;
        qint64 running = 0;
        qint64 active = 0;
        QStringList devices;
        QStringList devicesHe;

        static Platform decode(const Json &json);
        // The tuple holds references to the members, not copies, so it must not outlive the
        // record. A new member has to be added here as well as in decode, or it stays out of the
        // tuple.
        auto fields() const
        {
            return std::tie(id, name, logo, account, automations, running, active, devices, devicesHe);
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
        std::optional<QString> titleHe;
        std::optional<QString> statusHe;
        QString url;
        QString when;

        static Result decode(const Json &json);
        // "<at>-<title>-<url>": not unique, two results alike share it.
        QString id() const;
        auto fields() const { return std::tie(at, title, status, titleHe, statusHe, url, when); }
        bool operator==(const Result &other) const;
    };

    QString id;
    QString name;
    QString role;
    QString what;
    QString why;
    // PlatformView's rows pass this to Marketing::he together with name, so an unset or empty twin
    // gives the plain name as the spoken name.
    std::optional<QString> nameHe;
    std::optional<QString> whatHe;
    std::optional<QString> whyHe;
    QString device;
    QString deviceName;
    std::optional<QString> deviceNameHe;
    std::optional<QString> plannedDevice;
    std::optional<QString> plannedDeviceName;
    std::optional<QString> plannedDeviceNameHe;
    std::optional<QString> moveNote;
    std::optional<QString> moveNoteHe;
    QString state;
    QString schedule;
    std::optional<QString> scheduleHe;
    QString stoppedNote;
    std::optional<QString> stoppedNoteHe;
    qint64 lastRun = 0;
    qint64 lastSecs = 0;
    std::optional<qint64> nextRun;
    std::optional<QString> lastStatus;
    std::optional<QString> latestPost;
    qint64 sessionsToday = 0;
    std::optional<QStringList> log;
    std::optional<QString> logFile;
    // An unset optional is a different value from an empty list, so a reader must test for a value
    // before asking for a size.
    std::optional<QList<MarketingSession>> sessions;
    std::optional<QList<Result>> results;

    static MarketingAutomation decode(const Json &json);
    auto fields() const
    {
        return std::tie(id, name, role, what, why, nameHe, whatHe, whyHe, device, deviceName, deviceNameHe,
            plannedDevice, plannedDeviceName, plannedDeviceNameHe, moveNote, moveNoteHe, state, schedule,
            scheduleHe, stoppedNote, stoppedNoteHe, lastRun, lastSecs, nextRun, lastStatus, latestPost,
            sessionsToday, log, logFile, sessions, results);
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
        // Head has no fields(), operator== or qHash, so unlike the other nested records it cannot
        // be compared or hashed.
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
        // The page looks for this id when it reopens the attach sheet: a kept pick is restored
        // only if a choice still carries it.
        QString id;
        QString name;
        std::optional<QString> nameHe;

        static Choice decode(const Json &json);
        auto fields() const { return std::tie(id, name, nameHe); }
        bool operator==(const Choice &other) const;
    };

    // Test this before reading the head. PlatformView::titleOf shows the page's id when it is
    // unset.
    std::optional<Head> platform;
    QList<MarketingAutomation> automations;
    QList<MarketingDevice> devices;
    QList<Choice> deviceChoices;

    static MarketingPlatform decode(const Json &json);
};

// These stand at namespace scope so that an unqualified qHash(record) finds them by
// argument-dependent lookup. The default seed lets PlatformView::render pass the record alone.
size_t qHash(const MarketingOverview::Platform &platform, size_t seed = 0);
size_t qHash(const MarketingAutomation::Result &result, size_t seed = 0);
size_t qHash(const MarketingAutomation &automation, size_t seed = 0);
size_t qHash(const MarketingPlatform::Choice &choice, size_t seed = 0);
