#pragma once

#include <QString>

#include <optional>

#include "core/plugin_text.h"
#include "kit/tone.h"

struct AutomationFix;
struct HealthFix;

// The parts of the plugin phrase table that carry a colour and a symbol, and the repair stories
// built from the health watcher's records. Same namespace as the text-only members in core, so
// every caller writes PluginText::… whichever half it reaches.
namespace PluginText {

// A status or an act code as shown: its words, its colour and a system symbol name. The colour is
// taken when the state is made, so a change of skin shows at the next call.
struct LabelledState
{
    QString text;
    Tone tone;
    QString symbol;

    bool operator==(const LabelledState &) const = default;
};

// A request-reliability run's status: passed, failing, waiting for QA, else waiting for its PRD.
LabelledState status(const std::optional<QString> &state);
// A QA row's kind: visual, else data.
LabelledState kind(const std::optional<QString> &kind);

// A message repair's act code (HealthFix::act).
LabelledState act(const QString &code);
// A task checker's act code (TaskCheckRow::act).
LabelledState taskCheckAct(const QString &code);
// An automation repair's act code (AutomationFix::act).
LabelledState automationAct(const QString &code);

// Why a message counted as stuck: how long it waited, a blank line, and what had happened to it.
QString fixWhy(const HealthFix &fix);
// What the system did about a stuck message.
QString fixWhat(const HealthFix &fix);
// The one paragraph of a fix log row; may be empty, and callers hide an empty story.
QString fixStory(const HealthFix &fix);
// Why an automation alert opened.
QString automationWhy(const AutomationFix &fix);
// What the system did about the automation.
QString automationWhat(const AutomationFix &fix);

} // namespace PluginText
