#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "core/plural.h"
#include "decisions/records/rux_records.h"

// The usage figures under a listed system: its average day lately, its last 30 days, and what it
// saved in them. Every number is the service's; the line only picks the rows and writes them.
// Screen readers hear the block as one; the day row is "learning-loops.day-cost".
class RuxMeterLine : public QWidget
{
    Q_OBJECT
public:
    RuxMeterLine(std::optional<RuxMeterBrief> meter, std::optional<RuxSavingsBrief> savings, bool system2,
        QWidget *parent = nullptr);

    // "Average a day: $0.01 · 2.5 decisions", only with the 7-day averages.
    static std::optional<QString> dayRow(const std::optional<RuxMeterBrief> &meter, bool system2);
    // The 30-day cost and count, or "Makes no Rux calls" without a 30-day window.
    static QString thirtyRow(const std::optional<RuxMeterBrief> &meter, bool system2);
    // "Saved, 30 days: 1.5M tokens · $4.20", only with the 30-day savings.
    static std::optional<QString> savedRow(const std::optional<RuxSavingsBrief> &savings);
    // A count of decisions a day as RuxDay writes it, in the form its figure takes ("1 decision",
    // "1.5 decisions").
    static QString decisionsADay(std::optional<double> count, const Plural::Forms &he,
        const Plural::Forms &en, const Plural::Forms &ru);
};
