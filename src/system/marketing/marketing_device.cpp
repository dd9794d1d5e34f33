/*
 * Turns the JSON of a device and of its page into records, and gives the records their row ids,
 * equality and hashes. Each decode reads by key but fills the record by position, so its reads
 * must follow the order in which the header declares the members. Equality and hashing both walk a
 * record's fields() through MarketingEquality, which keeps equal records hashing alike.
 */
#include "system/marketing/marketing_device.h"

#include "core/graphemes.h"
#include "system/marketing/marketing_equality.h"

using namespace Qt::StringLiterals;

namespace {

// A longer cut tells more steps apart at the price of longer ids; the header's note on Step::id()
// repeats this number.
constexpr qsizetype stepDetailCut = 30;

} // namespace

MarketingDevice::Now MarketingDevice::Now::decode(const Json &json)
{
    Fields<Now> f(json);
    // Neighbours of one type, such as since and renewed, would swap silently if two reads changed
    // places: the compiler sees only matching types.
    return {f.lax<QString>(u"who"_s), f.lax<QString>(u"owner"_s), f.lax<QString>(u"why"_s),
        f.lax<QString>(u"action"_s), f.lax<qint64>(u"since"_s), f.lax<qint64>(u"renewed"_s),
        f.lax<qint64>(u"actions"_s), f.opt<QString>(u"who_he"_s), f.opt<QString>(u"why_he"_s)};
}

bool MarketingDevice::Now::operator==(const Now &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingDevice MarketingDevice::decode(const Json &json)
{
    Fields<MarketingDevice> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"kind"_s),
        f.lax<QString>(u"rail"_s), f.lax<QString>(u"role"_s), f.opt<QString>(u"name_he"_s),
        f.opt<QString>(u"rail_he"_s), f.opt<QString>(u"role_he"_s), f.lax<bool>(u"connected"_s),
        f.lax<QString>(u"status"_s), f.lax<QString>(u"host"_s), f.lax<bool>(u"busy"_s), f.opt<Now>(u"now"_s),
        f.lax<qint64>(u"waiting_count"_s), f.lax<bool>(u"paused"_s)};
}

MarketingDevice::Kind MarketingDevice::kindOf() const
{
    if (kind == u"phone")
        return Kind::Phone;
    if (kind == u"browser")
        return Kind::Browser;
    if (kind == u"cloud")
        return Kind::Cloud;
    // An empty kind lands here too. The word itself is kept as decoded, so devices of kind "" and
    // "computer" share a Kind but are not equal.
    return Kind::Computer;
}

bool MarketingDevice::operator==(const MarketingDevice &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingDevicePage::Live::Waiter MarketingDevicePage::Live::Waiter::decode(const Json &json)
{
    Fields<Waiter> f(json);
    // The order differs from Now: here since comes before action.
    return {f.lax<QString>(u"who"_s), f.lax<QString>(u"owner"_s), f.lax<QString>(u"why"_s),
        f.lax<qint64>(u"since"_s), f.lax<QString>(u"action"_s), f.opt<QString>(u"who_he"_s),
        f.opt<QString>(u"why_he"_s)};
}

QString MarketingDevicePage::Live::Waiter::id() const
{
    // Owner "a7" with since 1700 gives "a7-1700". The owner goes in as sent, while equality
    // compares composed texts, so equal waiters can still have different ids.
    return owner + u'-' + QString::number(since);
}

bool MarketingDevicePage::Live::Waiter::operator==(const Waiter &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingDevicePage::Live::Step MarketingDevicePage::Live::Step::decode(const Json &json)
{
    Fields<Step> f(json);
    return {f.lax<qint64>(u"at"_s), f.lax<QString>(u"action"_s), f.opt<QString>(u"action_he"_s),
        f.lax<QString>(u"detail"_s), f.lax<bool>(u"ok"_s), f.lax<qint64>(u"ms"_s)};
}

QString MarketingDevicePage::Live::Step::id() const
{
    // With at 1200, ms 35 and detail "open inbox" the id is "1200-35-open inbox"; an empty detail
    // leaves "1200-35-". Action and ok take no part, so steps that differ only there share an id.
    return QString::number(at) + u'-' + QString::number(ms) + u'-' + Graphemes::left(detail, stepDetailCut);
}

bool MarketingDevicePage::Live::Step::operator==(const Step &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingDevicePage::Live MarketingDevicePage::Live::decode(const Json &json)
{
    Fields<Live> f(json);
    return {f.lax<bool>(u"controls"_s), f.opt<MarketingDevice::Now>(u"now"_s),
        f.lax<QList<Waiter>>(u"waiting"_s), f.lax<bool>(u"paused"_s), f.opt<qint64>(u"paused_at"_s),
        f.lax<qint64>(u"actions_today"_s), f.lax<QList<Step>>(u"recent_actions"_s)};
}

MarketingDevicePage::Uses MarketingDevicePage::Uses::decode(const Json &json)
{
    Fields<Uses> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.opt<QString>(u"name_he"_s),
        f.lax<QString>(u"platform"_s)};
}

bool MarketingDevicePage::Uses::operator==(const Uses &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingDevicePage MarketingDevicePage::decode(const Json &json)
{
    Fields<MarketingDevicePage> f(json);
    // Both lists hold Uses, so only the key tells those in use from the planned ones, and swapped
    // reads would still compile.
    return {f.opt<MarketingDevice>(u"device"_s), f.opt<Live>(u"live"_s),
        f.lax<QList<MarketingSession>>(u"sessions"_s), f.lax<QList<Uses>>(u"automations"_s),
        f.lax<QList<Uses>>(u"planned"_s)};
}

size_t qHash(const MarketingDevice::Now &now, size_t seed)
{
    return MarketingEquality::mix(seed, now);
}

size_t qHash(const MarketingDevice &device, size_t seed)
{
    // The nested now is mixed as a presence flag first and then, if set, field by field, so a
    // device that gains a holder hashes on different input.
    return MarketingEquality::mix(seed, device);
}

size_t qHash(const MarketingDevicePage::Live::Waiter &waiter, size_t seed)
{
    return MarketingEquality::mix(seed, waiter);
}

size_t qHash(const MarketingDevicePage::Live::Step &step, size_t seed)
{
    return MarketingEquality::mix(seed, step);
}

size_t qHash(const MarketingDevicePage::Uses &uses, size_t seed)
{
    return MarketingEquality::mix(seed, uses);
}
