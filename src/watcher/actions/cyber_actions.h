#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct CyberActionRun;
struct CyberMachine;

// The three actions the Watcher can carry out on a machine; the raw values are their names on
// the wire.
enum class CyberAction { CleanDisk, StopHogs, StopEmulators };

namespace CyberActions {

// Every action, in catalogue order.
const QList<CyberAction> &all();
// "clean_disk", "stop_hogs", "stop_emulators".
QString rawValue(CyberAction action);
// The action of exactly that raw value, else none: callers show such a name as written.
std::optional<CyberAction> fromRawValue(const QString &raw);
// The wording for a computer, or for a phone when `phone` (the emulators have only the one).
QString title(CyberAction action, bool phone = false);
QString detail(CyberAction action, bool phone = false);
// The actions a machine is offered: a phone (`kind` exactly "phone") cannot stop emulators; no
// machine gets all three.
QList<CyberAction> options(const CyberMachine *machine);

} // namespace CyberActions

// What the last-action line tells of a run, as texts and symbol names.
namespace CyberActionWords {

// A size in megabytes as text ("1.5 GB", "15 GB", "1023 MB"), isolated. A size beyond what a
// whole number holds is written as a plain real; sizable() tells callers that leave it out.
QString size(double megabytes);
bool sizable(double megabytes);
// One report line of a machine's agent as a sentence in the interface language; a line no rule
// reads is shown as written, isolated.
QString human(const QString &line);

// One shown line of the run: its sentence and its symbol.
struct Shown
{
    QString symbol; // "trash" or "stop.circle"
    QString text;

    bool operator==(const Shown &) const = default;
};
// The lines the last-action line shows: what was stopped first, then what was cleaned, at most
// four in all; lines of any other beginning are never shown.
QList<Shown> shownLines(const CyberActionRun &run);

// The header: an automation's run or the machine's last action, and how long ago.
bool byAutomation(const CyberActionRun &run);
QString headerSymbol(const CyberActionRun &run);
QString header(const CyberActionRun &run);
// "Freed 2.0 GB, 512 MB free now"; none when nothing was freed or the figure is beyond sizing.
std::optional<QString> freed(const CyberActionRun &run);
// The amber text for an answer of "unclear".
QString unclear();
// Said when the run had no results and no answer.
QString nothingToDo();

} // namespace CyberActionWords
