#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/decode.h"

// One machine's dashboard (webapi/lodestar/devices/<id>): the computer with the facts its agent
// last read, and what the agent did there. Read-only. Lenient fields take their fallback when
// missing or null, optional ones are absent then, and a value of the wrong JSON type fails the
// whole reply. Instants are seconds since 1970, durations milliseconds.
struct MachineDetail
{
    // The latest facts the agent read on the computer; figures come as texts.
    struct Facts
    {
        std::optional<QString> battery; // without a percent sign
        std::optional<QString> load;
        std::optional<QString> power;
        std::optional<QString> diskFreeGb; // disk_free_gb
        std::optional<QString> diskTotalGb; // disk_total_gb
        std::optional<QString> diskUsedPct; // disk_used_pct: the agent's own figure, never shown
        std::optional<qint64> uptimeS; // uptime_s
        std::optional<QStringList> tools;
        std::optional<qint64> readAt; // _ts

        // The used share of the disk in whole percent, from the free and total figures; none when
        // either is not a plain number or the total is not above 0. Not clamped.
        std::optional<qint64> usedPct() const;

        static constexpr const char *decodeName = "MachineDetail.Facts";
        static Facts decode(const Json &json);

        bool operator==(const Facts &) const = default;
    };

    struct Device
    {
        QString id;
        QString label;
        QString os;
        QString model;
        QString cpu;
        QString arch;
        QString host;
        QString sshUser; // ssh_user
        qint64 cores = 0;
        qint64 ramGb = 0; // ram_gb
        qint64 shell = 0; // 1: takes shell commands
        bool online = false;
        std::optional<QString> role;
        std::optional<QString> transport; // "pull" machines cannot be checked on demand
        std::optional<double> lastSeen; // last_seen
        std::optional<double> enrolledAt; // enrolled_at
        std::optional<Facts> facts;

        static constexpr const char *decodeName = "MachineDetail.Device";
        static Device decode(const Json &json);

        bool operator==(const Device &) const = default;
    };

    struct Work
    {
        qint64 today = 0;
        qint64 week = 0;
        qint64 avgMs = 0; // avg_ms
        std::optional<qint64> successRate; // success_rate, whole percent

        static constexpr const char *decodeName = "MachineDetail.Work";
        static Work decode(const Json &json);

        bool operator==(const Work &) const = default;
    };

    struct Life
    {
        qint64 events = 0;
        qint64 busyMs = 0; // busy_ms
        qint64 firstTs = 0; // first_ts
        qint64 lastTs = 0; // last_ts

        static constexpr const char *decodeName = "MachineDetail.Life";
        static Life decode(const Json &json);

        bool operator==(const Life &) const = default;
    };

    struct Day
    {
        QString day; // the day's label as sent
        qint64 runs = 0;
        qint64 failed = 0;
        qint64 ms = 0;

        QString id() const { return day; }

        static constexpr const char *decodeName = "MachineDetail.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    struct Kind
    {
        QString kind;
        qint64 n = 0;
        qint64 ok = 0;
        qint64 avgMs = 0; // avg_ms

        QString id() const { return kind; }

        static constexpr const char *decodeName = "MachineDetail.Kind";
        static Kind decode(const Json &json);

        bool operator==(const Kind &) const = default;
    };

    struct Action
    {
        double ts = 0;
        QString kind;
        QString title;
        qint64 ok = 0; // 1: succeeded
        qint64 ms = 0;
        std::optional<qint64> exitCode; // exit_code

        // "<whole ts>-<ms>-<first 40 characters of the title>"; two runs of one command in the same
        // second with the same duration share it.
        QString id() const;

        static constexpr const char *decodeName = "MachineDetail.Action";
        static Action decode(const Json &json);

        bool operator==(const Action &) const = default;
    };

    struct Note
    {
        double ts = 0;
        QString text;

        QString id() const;

        static constexpr const char *decodeName = "MachineDetail.Note";
        static Note decode(const Json &json);

        bool operator==(const Note &) const = default;
    };

    struct SkillRow
    {
        QString name;

        QString id() const { return name; }

        static constexpr const char *decodeName = "MachineDetail.SkillRow";
        static SkillRow decode(const Json &json);

        bool operator==(const SkillRow &) const = default;
    };

    struct Turn
    {
        double ts = 0;
        QString role; // "user" for the user, anything else the agent
        QString text;

        QString id() const;

        static constexpr const char *decodeName = "MachineDetail.Turn";
        static Turn decode(const Json &json);

        bool operator==(const Turn &) const = default;
    };

    Device device;
    std::optional<Work> work;
    qint64 memories = 0;
    qint64 skills = 0;
    qint64 turns = 0;
    std::optional<qint64> busiestHour; // busiest_hour
    std::optional<Life> lifetime;
    std::optional<QList<Day>> history; // oldest first
    std::optional<QList<Kind>> kinds;
    std::optional<QList<Action>> recent;
    std::optional<QList<Action>> failures;
    std::optional<QList<Note>> memoryList; // memory_list
    std::optional<QList<SkillRow>> skillList; // skill_list
    std::optional<QList<Turn>> session;

    static constexpr const char *decodeName = "MachineDetail";
    static MachineDetail decode(const Json &json);

    bool operator==(const MachineDetail &) const = default;
};

// Keys for rows whose identities may repeat: the identity itself, then "#2", "#3"… for later
// rows that share it, so that each row of a list keeps a key of its own.
QStringList distinctKeys(const QStringList &identities);
