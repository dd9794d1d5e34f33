#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The task statistics of one chat scope: counts in four windows, the tasks of each day, this
// week's tasks by engine, effort and source, and a few single facts. Strict: a missing or null
// field is absent, a field of the wrong kind fails the whole page, and the screens decide what
// an absent value shows.
struct TaskAnalytics
{
    struct Window
    {
        std::optional<qint64> total;
        std::optional<qint64> completed;
        std::optional<qint64> attention;
        std::optional<qint64> running;
        std::optional<qint64> successPct;
        std::optional<qint64> medianSec;

        static constexpr const char *decodeName = "TaskAnalytics.Window";
        static Window decode(const Json &json);

        bool operator==(const Window &) const = default;
    };

    struct Day
    {
        // A date text whose last two characters are the day of the month.
        QString day;
        std::optional<qint64> total;
        std::optional<qint64> completed;
        std::optional<qint64> attention;

        static constexpr const char *decodeName = "TaskAnalytics.Day";
        static Day decode(const Json &json);

        bool operator==(const Day &) const = default;
    };

    // One engine, effort or source; `name` is the service's key of it.
    struct Group
    {
        QString name;
        std::optional<qint64> total;
        std::optional<qint64> completed;
        std::optional<qint64> attention;
        std::optional<qint64> successPct;
        std::optional<qint64> medianSec;

        static constexpr const char *decodeName = "TaskAnalytics.Group";
        static Group decode(const Json &json);

        bool operator==(const Group &) const = default;
    };

    // This week's usage at API prices.
    struct Cost
    {
        std::optional<double> usd;
        std::optional<qint64> tasks;
        std::optional<double> medianUsd;

        static constexpr const char *decodeName = "TaskAnalytics.Cost";
        static Cost decode(const Json &json);

        bool operator==(const Cost &) const = default;
    };

    struct Longest
    {
        std::optional<qint64> number;
        std::optional<qint64> elapsedSec;

        static constexpr const char *decodeName = "TaskAnalytics.Longest";
        static Longest decode(const Json &json);

        bool operator==(const Longest &) const = default;
    };

    // Tasks completed with full proof, against the tasks they are counted among.
    struct Verified
    {
        std::optional<qint64> verified;
        std::optional<qint64> total;

        static constexpr const char *decodeName = "TaskAnalytics.Verified";
        static Verified decode(const Json &json);

        bool operator==(const Verified &) const = default;
    };

    std::optional<Window> today;
    std::optional<Window> week;
    std::optional<Window> previousWeek;
    // The 30-day window.
    std::optional<Window> month;
    std::optional<qint64> allTime;
    std::optional<QList<Day>> days;
    std::optional<QList<Group>> engines;
    std::optional<QList<Group>> efforts;
    std::optional<QList<Group>> sources;
    std::optional<qint64> busiestHour;
    std::optional<qint64> busiestHourTasks;
    std::optional<Verified> verified;
    std::optional<Longest> longest;
    std::optional<Cost> cost;

    static constexpr const char *decodeName = "TaskAnalytics";
    static TaskAnalytics decode(const Json &json);

    bool operator==(const TaskAnalytics &) const = default;
};
