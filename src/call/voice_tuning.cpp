/*
 * Keeps the current threshold together with the account it belongs to. activate() picks the
 * stored, inherited or fallback value and passes it through set(), so loaded values are rounded,
 * clamped and announced like new ones. The account is switched before that call, because set()
 * stores under the current one.
 */
#include "call/voice_tuning.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/defaults.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double fallbackThreshold = -33;

} // namespace

const QString VoiceTuning::olderKey = u"voice.interruptionThresholdDB"_s;

VoiceTuning &VoiceTuning::shared()
{
    static VoiceTuning *tuning = new VoiceTuning; // lives to the end of the process
    return *tuning;
}

QString VoiceTuning::accountKey(const QString &account)
{
    return u"voice.interruptionThresholdDB.account."_s + account;
}

void VoiceTuning::set(double threshold)
{
    // −33.5 becomes −34 and −10 becomes −20; infinity gives −33, not a bound.
    const double value
        = std::isfinite(threshold) ? std::clamp(std::round(threshold), -50.0, -20.0) : fallbackThreshold;
    const bool differs = value != m_threshold;
    m_threshold = value;
    if (!m_account.isEmpty())
        Defaults::set(accountKey(m_account), value);
    // Switching to an account with an equal threshold stores it but emits nothing.
    if (differs)
        Q_EMIT changed(value);
}

void VoiceTuning::activate(const QString &account)
{
    if (account.isEmpty() || account == m_account)
        return;
    m_account = account;
    if (const std::optional<double> stored = Defaults::number(accountKey(account))) {
        set(*stored);
        return;
    }
    // The device-wide threshold predates accounts; only the device owner's account inherits it.
    const std::optional<double> older = account == u"owner"_s ? Defaults::number(olderKey) : std::nullopt;
    set(older.value_or(fallbackThreshold));
}

void VoiceTuning::resetForTesting()
{
    m_threshold = fallbackThreshold;
    m_account.clear();
}
