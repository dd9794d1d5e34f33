#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/loop_records.h"
#include "kit/bar_chart.h"

// "Rux usage and cost" of a decision system, or the System 2's own usage on its page: what an
// average day costs, the four windows, the daily calls, and since when it is measured. Every
// figure is the service's. "learning-loop.meter".
class RuxMeterCard : public QWidget
{
    Q_OBJECT
public:
    explicit RuxMeterCard(const LearningLoopPayload &data, QWidget *parent = nullptr);

    enum class Form { System2, Rux, None };

    // System 2 only for exactly "system2".
    static bool system2(const LearningLoopPayload &data);
    // Unless the system says `uses_rux` false.
    static bool usesRux(const LearningLoopPayload &data);
    static Form form(const LearningLoopPayload &data);
    static bool hasAverageDay(const LearningLoopPayload &data);
    // "Of the average day: Rux $0.30 · System 2 $0.10"; none without a System 2 cost above 0.
    static std::optional<QString> ofTheAverageDay(const LearningLoopPayload &data);
    // "System 2 (Opus) apart: …"; none without a System 2 cost since measured above 0.
    static std::optional<QString> system2Apart(const RuxMeter &meter);
    static QString sinceLine(const RuxMeter &meter, Form form);
    // The daily calls, labelled at every third day from the second and the last.
    static BarChart::Data dailyCalls(const QList<RuxMeter::Day> &days);
    static bool hasDailyChart(const RuxMeter &meter);
};
