/*
 * Builds the seat plugins' usage and health records from JSON by reading each key by name into a
 * struct, and keeps the fixed set of seat plugin ids.
 */
#include "plugins/records/seat_records.h"

#include "core/numbers.h"

using namespace Qt::StringLiterals;

SeatUsage::Period SeatUsage::Period::decode(const Json &json)
{
    Fields<Period> f(json);
    return {f.opt<qint64>(u"tokens"_s), f.opt<qint64>(u"runs"_s)};
}

SeatUsage SeatUsage::decode(const Json &json)
{
    Fields<SeatUsage> f(json);
    return {f.opt<Period>(u"day"_s), f.opt<Period>(u"week"_s)};
}

SeatHealthEntry SeatHealthEntry::decode(const Json &json)
{
    Fields<SeatHealthEntry> f(json);
    // Only ts is required; values fill the struct by position, so the order here must match the
    // header's.
    return {f.req<double>(u"ts"_s), f.opt<QString>(u"event"_s), f.opt<QString>(u"run_id"_s)};
}

QString SeatHealthEntry::id() const
{
    return Numbers::shortestDouble(ts) + u'-' + runId.value_or(QString());
}

namespace PluginText {

const QSet<QString> &seatIDs()
{
    static const QSet<QString> ids {
        u"health"_s, u"reliability"_s, u"token-meter"_s, u"restart-after-fix"_s, u"alive-design"_s};
    return ids;
}

} // namespace PluginText
