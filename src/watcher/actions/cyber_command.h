#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

#include "watcher/actions/cyber_actions.h"
#include "watcher/records/cyber_records.h"

// What the command sheet is opened for: a command now, a new automation, or another treatment.
struct CyberCommand
{
    enum class Mode { Now, Rule, Treat };
    Mode mode = Mode::Now;
    QString machineId;
    QString findingId;

    bool operator==(const CyberCommand &) const = default;
};

// The command sheet's state, apart from its widgets: what the user chose and wrote, and what is
// under way. The machines come from the page's latest feed value; the rest is the sheet's own.
struct CyberSheetState
{
    CyberCommand command;
    QList<CyberMachine> machines;
    bool canInstruct = false;

    QString machineId;
    QSet<QString> chosen; // raw action values
    std::optional<QString> pickedOption;
    QString words;
    QString metric = QStringLiteral("disk");
    double above = 85;
    int forChecks = 1;
    bool sending = false;
    bool hearing = false;
    QString failure;

    // Seeds the state for a command: its machine (else the first), the actions its vitals call for
    // in mode now, and the rule editor's start.
    static CyberSheetState seeded(
        const CyberCommand &command, QList<CyberMachine> machines, bool canInstruct);

    // The machine the sheet acts on, if the list holds it.
    const CyberMachine *machine() const;
    // The command's finding on that machine's latest check, if it is still there.
    std::optional<CyberFinding> finding() const;
    // Whether the command may be sent.
    bool ready() const;
    // The words as sent: without white space and line breaks at either end.
    QString instruction() const;
    // The chosen actions the current machine is offered, in its list's order.
    QStringList actions() const;
    // A new metric resets the threshold and the checks to that metric's start.
    void setMetric(const QString &metric);
    // A tap on an action chip or on a treatment option.
    void toggleAction(const QString &raw);
    void toggleOption(const QString &id);
    // The machine picker is offered only for a new automation with two machines or more.
    bool picks() const;
};

namespace CyberSheet {

// The sheet's title: "What should we do?", "New automation", "How to treat it?".
QString title(CyberCommand::Mode mode);
// "Disk 91% · CPU 12% · Memory 70%"; "Not checked yet" without a check or its vitals.
QString vitalsLine(const CyberMachine *machine);
QString placeholder(CyberCommand::Mode mode, const CyberMachine *machine);
QString caption(bool canInstruct, const CyberMachine *machine);
// The two ready-made sentences of the mode; none in mode treat.
QStringList suggestions(CyberCommand::Mode mode, const CyberMachine *machine);
// A suggestion goes after the words on a line of its own; dictated text after one space.
QString withSuggestion(const QString &words, const QString &sentence);
QString withDictated(const QString &words, const QString &text);
// The automation bodies a tap sends, in order.
QList<QJsonObject> ruleBodies(const CyberSheetState &state);
// The path of a machine's write, none when the id cannot be one path segment.
std::optional<QString> machinePath(const CyberMachine &machine, const QString &what);
// The sheet's words for a failed write (the automations panel uses them too).
QString refusal(const std::exception &error);
// The texts the writes hand the page.
QString startedOn(const CyberMachine &machine);
QString automationOn();
QString startedTreating(const CyberFinding &finding);
// The dictation's failures.
QString nothingHeard();
QString noMicrophone();
QString notWritten();
// The notes under the buttons of a machine that is not connected; none in mode rule.
std::optional<QString> offlineNote(CyberCommand::Mode mode, const CyberMachine *machine);

} // namespace CyberSheet
