#pragma once

#include <QString>

#include <optional>

#include "kit/tone.h"
#include "plugins/records/meter_records.h"

// The phrase table of the model systems: the section's and the system page's fixed texts and the
// words of a system's week. Every member picks the interface language at the call; counts and
// numbers stay in front of their words in all three languages.
namespace ModelSystemsText {

QString section();
QString sectionLine();
QString noLog();
QString idle();
// "<n> files run a Claude model with no place here"; the count in plain digits.
QString unplaced(qsizetype count);

// Seconds with en_US digits in every language: one decimal below 100, none from 100 up (chosen
// on the value before rounding, so 99.96 reads "100.0 s"), then the language's unit.
QString seconds(double value);
// The share of this week's runs that went through, as "93%"; none without a run this week.
// Nothing is clamped: more ok runs than runs reads above 100%.
std::optional<QString> percent(const ModelSystems::Stats &stats);
// The line under a system: "No run log yet" without stats, "No runs this week" without a run,
// else the runs, the share that went through and the median time, as far as they are given.
QString summary(const std::optional<ModelSystems::Stats> &stats);

// The system page.
// "Also uses: " and the models, each kept left to right.
QString alsoUses(const QStringList &models);
// "Built in task #<n>".
QString builtIn(qint64 task);
QString thisWeek();
QString today();
QString inSevenDays();
QString wentThrough();
QString failed();
QString medianTime();
QString cost();
// "Last run: " and the moment; the moment is empty for a time not above 0.
QString lastRun(double at);
QString whereTheCodeLives();

} // namespace ModelSystemsText

// The colour and symbol of a model family, chosen by exact comparison of its id: "haiku" and
// "sonnet" have their own, every other id (capitalised or empty ones too) shares the third. The
// skin's colours are read when the look is asked for.
struct ModelFamilyLook
{
    Tone tone;
    QString symbol;

    static ModelFamilyLook of(const QString &familyId);
};

// The model label as a family card shows it: one leading "Claude " (exactly those seven
// characters) dropped.
QString shortModelLabel(const QString &label);
