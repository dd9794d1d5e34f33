/*
 * Derives what a finding's treatment block shows and accepts from the finding, its machine, the
 * busy keys and the user's pick, and stores nothing itself.
 */
#include "watcher/actions/cyber_treat.h"

#include "kit/ink.h"
#include "kit/skins.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace CyberTreat {

Tone tone(const QString &severity)
{
    if (severity == u"critical")
        return Ink::red();
    if (severity == u"high")
        return Ink::pink();
    if (severity == u"medium")
        return Ink::amber();
    // Any other text lands here, including an empty one or "High" with a capital.
    return Skins::current().accent;
}

QString busyKey(const QString &findingId)
{
    return u"treat-"_s + findingId;
}

State state(const CyberFinding &finding, const QSet<QString> &busy)
{
    if (finding.treating || busy.contains(busyKey(finding.id)))
        return State::Running;
    return finding.treatment ? State::Treated : State::Offering;
}

std::optional<CyberOption> pickedOption(const CyberFinding &finding, const std::optional<QString> &picked)
{
    if (!picked)
        return std::nullopt;
    for (const CyberOption &option : finding.options) {
        if (option.id == *picked)
            return option;
    }
    return std::nullopt;
}

std::optional<QString> toggled(const std::optional<QString> &picked, const QString &optionId)
{
    // With "a" picked, a click on "a" gives none and a click on "b" gives "b". An empty pick
    // equals no id, so a first click picks its option.
    if (picked == optionId)
        return std::nullopt;
    return optionId;
}

bool canTreat(const CyberMachine &machine)
{
    return machine.online && !machine.busy;
}

bool offlineNote(const CyberMachine &machine)
{
    return !machine.online;
}

} // namespace CyberTreat
