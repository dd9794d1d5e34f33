#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The two replies of the automations page (webapi/automations and webapi/automations/archive).
// Read-only: only ever decoded; the page's writes build their own bodies. Lenient fields take
// their fallback when missing or null, optional ones are absent then, and a value of the wrong
// JSON type fails the whole reply, so one bad row never hides silently. Date-time fields stay
// texts: a stamp that does not parse is shown as it came.

// The main reply: the user's own automations, schedules, one-offs, ideas and the server's jobs.
struct AutomationsFeed
{
    // One automation of the user's own; its id is a whole number, unlike every other id here.
    struct Auto
    {
        qint64 id = 0;
        QString title;
        std::optional<QString> description;
        std::optional<QString> appName; // app_name
        std::optional<QString> scheduleDisplay; // schedule_display
        std::optional<int> runCount; // run_count; absent counts as 0
        std::optional<QString> triggerText; // trigger_text
        std::optional<QString> actionText; // action_text

        static constexpr const char *decodeName = "AutomationsView.Feed_.Auto";
        static Auto decode(const Json &json);

        bool operator==(const Auto &) const = default;
    };

    // One scheduled job.
    struct Schedule
    {
        QString id;
        QString name;
        std::optional<QString> categoryLabel; // category_label
        QString schedule;
        bool enabled = false;
        int runCount = 0; // run_count
        std::optional<QString> nextRunAt; // next_run_at
        std::optional<QString> lastStatus; // last_status
        std::optional<bool> editable; // absent means editable
        std::optional<QString> expiresAt; // expires_at
        std::optional<QString> editNote; // edit_note

        static constexpr const char *decodeName = "AutomationsView.Feed_.Schedule";
        static Schedule decode(const Json &json);

        bool operator==(const Schedule &) const = default;
    };

    // One job that runs once.
    struct OneOff
    {
        QString id;
        QString name;
        std::optional<QString> runAt; // run_at
        QString state;
        std::optional<QString> lastStatus; // last_status
        bool enabled = false;
        std::optional<QString> expiresAt; // expires_at

        static constexpr const char *decodeName = "AutomationsView.Feed_.OneOff";
        static OneOff decode(const Json &json);

        bool operator==(const OneOff &) const = default;
    };

    // An outside app that a suggestion uses; sent back as it came when the suggestion is turned on.
    struct App
    {
        QString slug;
        QString name;

        static constexpr const char *decodeName = "AutomationsView.Feed_.App";
        static App decode(const Json &json);

        bool operator==(const App &) const = default;
    };

    // A suggested automation the user can turn on.
    struct Recommendation
    {
        QString id;
        QString title;
        std::optional<QString> description;
        std::optional<QString> impact; // a state word
        std::optional<QString> trigger;
        std::optional<QString> action;
        QList<App> apps;

        static constexpr const char *decodeName = "AutomationsView.Feed_.Recommendation";
        static Recommendation decode(const Json &json);

        bool operator==(const Recommendation &) const = default;
    };

    // One of the server's own standing jobs; Hebrew texts with their English twins (`…En`).
    struct SystemJob
    {
        QString id;
        QString name;
        std::optional<QString> nameEn; // name_en
        QString schedule;
        std::optional<QString> scheduleEn; // schedule_en
        bool enabled = false;
        std::optional<QString> nextRunAt; // next_run_at
        std::optional<QString> lastRunAt; // last_run_at
        std::optional<QString> lastStatus; // last_status
        std::optional<QString> action;
        std::optional<QString> actionEn; // action_en
        std::optional<QString> readyDay; // ready_day
        std::optional<bool> readyToday; // ready_today
        std::optional<QString> error;
        std::optional<QString> editNote; // edit_note

        static constexpr const char *decodeName = "AutomationsView.Feed_.SystemJob";
        static SystemJob decode(const Json &json);

        bool operator==(const SystemJob &) const = default;
    };

    QList<Auto> automations;
    QList<Schedule> schedules;
    QList<OneOff> oneOffs; // one_offs
    QList<Recommendation> recommendations;
    std::optional<qint64> quota;
    std::optional<qint64> used;
    // Present, even empty, only for accounts the service shows its own jobs to.
    std::optional<QList<SystemJob>> systemAutomations; // system_automations

    static constexpr const char *decodeName = "AutomationsView.Feed_";
    static AutomationsFeed decode(const Json &json);

    bool operator==(const AutomationsFeed &) const = default;
};

// The archive reply: retired schedules.
struct AutomationsArchive
{
    // One archived schedule.
    struct Row
    {
        QString id;
        QString name;
        QString schedule;
        QString archiveReason; // archive_reason: "expired", "deleted", "finished" or another word
        std::optional<QString> archivedAt; // archived_at
        std::optional<QString> lastRunAt; // last_run_at
        std::optional<QString> lastStatus; // last_status

        static constexpr const char *decodeName = "AutomationsView.Archive_.Row";
        static Row decode(const Json &json);

        bool operator==(const Row &) const = default;
    };

    QList<Row> archive;

    static constexpr const char *decodeName = "AutomationsView.Archive_";
    static AutomationsArchive decode(const Json &json);

    bool operator==(const AutomationsArchive &) const = default;
};
