#pragma once

#include <QString>

#include <functional>

#include "knowledge/skills/skills_records.h"

class Card;

// The list sections of the skills dashboard, each built afresh from one overview. A section
// whose list is empty is absent: its function answers null. Rows keep the server's order and
// stop at the section's limit.
namespace SkillsLists {

constexpr int usedShown = 10;
constexpr int themesShown = 24;
constexpr int buildsShown = 8;
constexpr int proposalsShown = 10;
constexpr int waitingShown = 8;
// From this count on a theme takes the second accent.
constexpr qint64 strongTheme = 4;

// "Most retrieved": pressing a row hands its id to `open`.
Card *mostUsed(const SkillsOverview &overview, std::function<void(const QString &)> open);
// "What it learned about": the themes as pills that wrap like words.
Card *themes(const SkillsOverview &overview);
// "Wiki builds": one line per build.
Card *builds(const SkillsOverview &overview);
// "Proposals scored": each skill with its outcome, and its note when there is one.
Card *proposals(const SkillsOverview &overview);
// "Waiting on evidence": each candidate with its days, and its summary when there is one.
Card *waiting(const SkillsOverview &overview);

} // namespace SkillsLists
