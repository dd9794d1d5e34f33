#pragma once

#include <QSet>
#include <QString>

#include <optional>

#include "kit/tone.h"

struct CyberFinding;
struct CyberMachine;
struct CyberOption;

// What a finding's treatment block shows, apart from its drawing.
namespace CyberTreat {

enum class State {
    Running, // only the running row
    Offering, // heading, choices and the button of a picked option
    Treated, // the outcome above the same
};

// The block's colour by the finding's severity, compared exactly.
Tone tone(const QString &severity);
// The page runs the treatment of a finding under this key of its Act.
QString busyKey(const QString &findingId);
// Running while the feed says so or the page's write runs, whatever outcome is stored.
State state(const CyberFinding &finding, const QSet<QString> &busy);
// The first option of that id, none when the feed no longer lists it.
std::optional<CyberOption> pickedOption(const CyberFinding &finding, const std::optional<QString> &picked);
// A click on an option row: the same option again clears the pick, another replaces it.
std::optional<QString> toggled(const std::optional<QString> &picked, const QString &optionId);
// The treat button takes clicks only for a connected machine with no work under way.
bool canTreat(const CyberMachine &machine);
// The note under the button: only for a machine that is not connected.
bool offlineNote(const CyberMachine &machine);

} // namespace CyberTreat
