#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "knowledge/skills/skills_records.h"

class Card;

// The dashboard's health, maturity, learning-pace and benchmark sections. Each is built afresh
// from one overview as one card; none keeps state, so the page simply builds again when a new
// overview arrives.
namespace SkillsSections {

// How much of the shelf may take a slot and how much was ever pulled: always a card.
Card *health(const SkillsOverview &overview);
// One bar per maturity level; none when `status` is empty.
Card *maturity(const SkillsOverview &overview);
// One bar per month of minting; none when `growth` is empty.
Card *pace(const SkillsOverview &overview);
// The last held-out benchmark, or its empty state when none has run: always a card.
Card *benchmark(const SkillsOverview &overview);

// The length a section's bars are measured against: the largest count, never below 1.
double top(const QList<qint64> &counts);

// The health note: gated out, strikes and wins, in that order in every language.
QString healthNote(const SkillsOverview::Totals &totals);

// One arm of the benchmark under its label in the interface language.
struct ArmEntry
{
    QString label;
    SkillsOverview::Arm arm;
};

// The four arms, always all four, in their fixed order.
QList<ArmEntry> arms(const SkillsOverview::Benchmark &benchmark);
// The label of the arm with the fewest dead slots among those asked any question; on equal
// rates the earlier arm. Empty when no arm was asked anything.
QString winner(const QList<ArmEntry> &arms);

// A fraction as a percentage with one decimal: 0.125 reads "12.5%".
QString percent(double fraction);
// Mean characters truncated toward zero; none when the value is no whole number a count can hold
// (not finite, or beyond 64 bits).
std::optional<qint64> wholeChars(double chars);
// An arm's detail line: entries on the shelf, recall, characters a question.
QString armDetail(const SkillsOverview::Arm &arm);

// How a change reads: too small to tell, better, or worse.
enum class Change { Flat, Good, Bad };
Change change(double value, bool lowerIsBetter);
// The change always signed, with one decimal, then a space and the unit: "-0.0 pp".
QString changeText(double value, const QString &unit);

} // namespace SkillsSections
