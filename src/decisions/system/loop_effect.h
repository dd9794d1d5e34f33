#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/loop_records.h"
#include "kit/bar_chart.h"

// What a learning loop did, measured: the effect card with its tiles and decisions per day, the
// log of its latest live decisions, and the four stages of how it learns.
namespace LoopEffect {

// The chart shows only with days and at least one of them above 0.
bool hasChart(const std::optional<RuxImpact::Metrics> &metrics);
BarChart::Data perDay(const QList<RuxImpact::Day> &days);
// Green when the gain is above 0, else the skin's text.
bool gainIsGreen(const std::optional<RuxImpact::Metrics> &metrics);
// "Right" exactly for "right", "Wrong" for any other word; none without an outcome.
std::optional<bool> right(const RuxImpact::Entry &entry);
// Stage 2's title: System 2, " · ", the model isolated or "Thinking brain".
QString system2Title(const LearningLoop &loop);
// The line under the stages: improving (true), resting (false), none without the flag.
std::optional<QString> system2Line(const LearningLoop &loop);

QWidget *effect(const RuxImpact &impact);
QWidget *effectLog(const RuxImpact &impact);
QWidget *stages(const LearningLoop &loop, int badge);
QWidget *stage(const QString &number, const QString &title, const QString &detail, int badge);

} // namespace LoopEffect
