#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/loop_records.h"

// "What it affects, in numbers": the system's own 7-day figures and a row for every machine,
// plugin, process, procedure and automation it feeds. Nothing without such a place.
// "learning-loop.analytics".
class RuxAnalyticsCard : public QWidget
{
    Q_OBJECT
public:
    RuxAnalyticsCard(const RuxImpact &impact, const std::optional<RuxMeter> &meter, bool system2, int badge,
        QWidget *parent = nullptr);

    // The five kinds, in the service's order.
    static QList<RuxImpact::Affect> targets(const RuxImpact &impact);
    // "succeeded", "failed", "blocked", any other word as it is; unknown when absent.
    static QString outcome(const std::optional<QString> &status);
    // The automation's middle line and whether it is amber.
    struct RunLine
    {
        QString text;
        bool amber = false;
        bool operator==(const RunLine &) const = default;
    };
    static RunLine runLine(const RuxImpact::Affect &automation);
    // "3 failures in a row", from one.
    static std::optional<QString> failuresLine(const RuxImpact::Affect &automation);
    // The 7-day decisions: System 2's calls on the System 2's own page; unknown without a meter.
    static QString decisions7d(const std::optional<RuxMeter> &meter, bool system2);
};
