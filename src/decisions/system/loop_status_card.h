#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "decisions/records/loop_records.h"

// The status card of a learning loop's page: its state, phase, activity and reason, how many
// rounds went by without a gain against its patience, its four figures and when it changed.
namespace LoopStatus {

// The phase, only when its phrase differs from the status's phrase.
std::optional<QString> phaseLine(const LearningLoop &loop);
// "7 of 5 rounds without improvement" with the counts as sent; none (the not-measured text) when
// a count is missing or the patience is below 1.
std::optional<QString> patienceText(const LearningLoop &loop);
QString notMeasured();
// The bar's filled rounds: the stale count held to 0 … patience.
qint64 patienceFilled(const LearningLoop &loop);

QWidget *card(const LearningLoop &loop);

} // namespace LoopStatus
