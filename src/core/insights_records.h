#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// Overall health of the system, one component per layer. A page without a pulse carries the
// empty one (score 0, no components).
struct Pulse
{
    // One layer of the system; its `id` is also the layer a repair names.
    struct Component
    {
        QString id;
        QString name;
        // Absent: not measured.
        std::optional<qint64> score;
        QString status;
        QString detail;
        // Only then does the pulse card offer a repair.
        bool fixable = false;

        static constexpr const char *decodeName = "Pulse.Component";
        static Component decode(const Json &json);

        bool operator==(const Component &) const = default;
    };

    // 0 to 100.
    qint64 score = 0;
    QString label;
    QString status;
    std::optional<qint64> coveragePct;
    QList<Component> components;

    static constexpr const char *decodeName = "Pulse";
    static Pulse decode(const Json &json);

    bool operator==(const Pulse &) const = default;
};

// One key indicator.
struct KPI
{
    QString id;
    QString label;
    // Absent: not measured.
    std::optional<double> value;
    // Unit written right after the value.
    std::optional<QString> suffix;
    std::optional<QString> detail;
    std::optional<double> deltaPct;

    static constexpr const char *decodeName = "KPI";
    static KPI decode(const Json &json);

    // The value as the tile shows it: "42%", "99.5%", or the not-measured text.
    QString display() const;

    bool operator==(const KPI &) const = default;
};

// One point worth the user's attention.
struct Insight
{
    // The repair an insight proposes; offered only when `component` is not empty.
    struct Fix
    {
        QString component;
        QString label;

        static constexpr const char *decodeName = "Insight.Fix";
        static Fix decode(const Json &json);

        bool operator==(const Fix &) const = default;
    };

    QString id;
    QString title;
    std::optional<QString> summary;
    std::optional<QString> priority;
    std::optional<qint64> confidence;
    std::optional<QString> evidence;
    std::optional<Fix> fix;

    static constexpr const char *decodeName = "Insight";
    static Insight decode(const Json &json);

    bool operator==(const Insight &) const = default;
};

// The system overview page of the insights feature.
struct InsightsFeed
{
    // The agent's activity over the period.
    struct Activity
    {
        // One day of activity; its identity is the day.
        struct Point
        {
            QString day;
            qint64 turns = 0;

            static constexpr const char *decodeName = "InsightsFeed.Activity.Point";
            static Point decode(const Json &json);

            QString id() const { return day; }
            bool operator==(const Point &) const = default;
        };

        struct Trend
        {
            // "up" is the rising direction.
            QString direction;
            // The page shows the trend only when this is present.
            std::optional<double> changePct;

            static constexpr const char *decodeName = "InsightsFeed.Activity.Trend";
            static Trend decode(const Json &json);
        };

        QList<Point> series;
        std::optional<Trend> trend;
        qint64 totalTurns = 0;

        static constexpr const char *decodeName = "InsightsFeed.Activity";
        static Activity decode(const Json &json);
    };

    // Where the system is growing.
    struct Evolution
    {
        struct Track
        {
            QString id;
            QString name;
            std::optional<qint64> score;
            std::optional<QString> detail;
            // The layer a repair of this track names.
            std::optional<QString> repair;
            bool fixable = false;

            static constexpr const char *decodeName = "InsightsFeed.Evolution.Track";
            static Track decode(const Json &json);

            bool operator==(const Track &) const = default;
        };

        QList<Track> tracks;

        static constexpr const char *decodeName = "InsightsFeed.Evolution";
        static Evolution decode(const Json &json);
    };

    Pulse pulse;
    QList<KPI> kpis;
    QList<Insight> insights;
    std::optional<Activity> activity;
    std::optional<Evolution> evolution;
    qint64 rangeDays = 0;

    static constexpr const char *decodeName = "InsightsFeed";
    static InsightsFeed decode(const Json &json);
};

// One repair of one layer of the system, as the repair answer and the job page give it.
struct RepairJob
{
    // One progress line; its identity is the time stamp followed directly by the text.
    struct Line
    {
        QString ts;
        QString text;

        static constexpr const char *decodeName = "RepairJob.Line";
        static Line decode(const Json &json);

        QString id() const { return ts + text; }
        bool operator==(const Line &) const = default;
    };

    QString component;
    QString name;
    QString intro;
    QString problem;
    QString command;
    // "idle", "running", "resolved", "healthy", "escalate", "escalated", "failed". A job made
    // on the device (before any answer) is "idle"; a decoded one without `status` is empty.
    QString status = QStringLiteral("idle");
    QList<Line> log;
    std::optional<QString> runId;

    static constexpr const char *decodeName = "RepairJob";
    static RepairJob decode(const Json &json);

    bool operator==(const RepairJob &) const = default;
};

// The layer the overview page hands to its repair sheet; made on the device, never decoded.
struct RepairTarget
{
    // The `component` of the repair request and of the job page's query.
    QString id;
    QString name;
    // Shown while the job's `problem` is empty.
    QString detail;

    // The targets the overview page offers: a fixable pulse component, a fixable track that
    // names its repair, an insight whose fix names a component. Absent when there is none.
    static std::optional<RepairTarget> of(const Pulse::Component &component);
    static std::optional<RepairTarget> of(const InsightsFeed::Evolution::Track &track);
    static std::optional<RepairTarget> of(const Insight &insight);

    bool operator==(const RepairTarget &) const = default;
};
