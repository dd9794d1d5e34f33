#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The weekly performance tree of one decision system (the detail reply's `performance`): this
// week against last week, a purpose statement and a written summary, every figure the service's.
// Decoded strictly, like the other decision system records.
struct RuxPerformance
{
    struct Purpose
    {
        std::optional<QString> whatFor; // what_for
        std::optional<QString> systemEffect; // system_effect
        std::optional<QString> performanceEffect; // performance_effect
        std::optional<QString> by; // the language model that wrote it
        std::optional<QString> at;

        static constexpr const char *decodeName = "RuxPerformance.Purpose";
        static Purpose decode(const Json &json);

        bool operator==(const Purpose &) const = default;
    };

    // One day of a figure's series; its identity is `day`.
    struct Point
    {
        QString day; // required; the day of the month is its last "-"-separated part
        double value = 0; // required

        static constexpr const char *decodeName = "RuxPerformance.Point";
        static Point decode(const Json &json);

        bool operator==(const Point &) const = default;
    };

    // One measured figure; its identity is `id`.
    struct KPI
    {
        QString id; // required; "automations", "accuracy" and "saved" are read apart
        std::optional<QString> label;
        std::optional<QString> hint;
        std::optional<QString> good; // "down": lower is better
        std::optional<QString> unit; // "usd", "percent", "seconds", "points"; else a count
        std::optional<double> value;
        std::optional<double> prev;
        std::optional<double> delta; // a fraction
        std::optional<QList<Point>> series; // oldest first
        std::optional<QString> insight;
        std::optional<QString> insightWas; // insight_was
        std::optional<QString> insightAt; // insight_at
        std::optional<qint64> of; // the total an "automations" value is counted out of
        std::optional<qint64> verified;

        static constexpr const char *decodeName = "RuxPerformance.KPI";
        static KPI decode(const Json &json);

        bool operator==(const KPI &) const = default;
    };

    // One choice the system makes; its identity is `label`.
    struct Mix
    {
        QString label; // required
        qint64 count = 0; // required
        double share = 0; // required, a fraction of 1

        static constexpr const char *decodeName = "RuxPerformance.Mix";
        static Mix decode(const Json &json);

        bool operator==(const Mix &) const = default;
    };

    struct Insights
    {
        // The summary of an earlier week; its identity is `week`, an absent week being "".
        struct Earlier
        {
            std::optional<QString> week;
            std::optional<QString> summary;

            QString identity() const { return week.value_or(QString()); }

            static constexpr const char *decodeName = "RuxPerformance.Insights.Earlier";
            static Earlier decode(const Json &json);

            bool operator==(const Earlier &) const = default;
        };

        std::optional<QString> week;
        std::optional<QString> at;
        std::optional<QString> model;
        std::optional<QString> summary;
        std::optional<QList<Earlier>> earlier; // in the service's order

        static constexpr const char *decodeName = "RuxPerformance.Insights";
        static Insights decode(const Json &json);

        bool operator==(const Insights &) const = default;
    };

    std::optional<Purpose> purpose;
    std::optional<QList<KPI>> kpis; // in the service's order
    std::optional<QList<Mix>> mix;
    std::optional<Insights> insights;
    std::optional<QString> nextAt; // next_at

    static constexpr const char *decodeName = "RuxPerformance";
    static RuxPerformance decode(const Json &json);

    bool operator==(const RuxPerformance &) const = default;
};
