/*
 * Builds the marketing records from JSON replies and gives the ones shown in lists an equality and
 * a hash. Each decode opens a Fields reader on one object and returns the record as a braced list,
 * naming a nested record as the type of a list or optional field. Comparison and hashing both hand
 * the whole record to MarketingEquality. No state is kept between calls, so the functions may be
 * called in any order.
 */
#include "system/marketing/marketing_records.h"

#include "system/marketing/marketing_equality.h"

using namespace Qt::StringLiterals;

MarketingOverview::Platform MarketingOverview::Platform::decode(const Json &json)
{
    Fields<Platform> f(json);
    // Values reach the members by position, not by key, so this list must follow the declaration
    // order in the header. Swapping two neighbours of one type, such as name and logo, would still
    // compile and fill the wrong members.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"logo"_s),
        f.lax<QString>(u"account"_s), f.lax<qint64>(u"automations"_s), f.lax<qint64>(u"running"_s),
        f.lax<qint64>(u"active"_s), f.lax<QStringList>(u"devices"_s), f.lax<QStringList>(u"devices_he"_s)};
}

bool MarketingOverview::Platform::operator==(const Platform &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingOverview MarketingOverview::decode(const Json &json)
{
    Fields<MarketingOverview> f(json);
    return {f.lax<QList<Platform>>(u"platforms"_s)};
}

MarketingAutomation::Result MarketingAutomation::Result::decode(const Json &json)
{
    Fields<Result> f(json);
    return {f.lax<qint64>(u"at"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"status"_s),
        f.opt<QString>(u"title_he"_s), f.opt<QString>(u"status_he"_s), f.lax<QString>(u"url"_s),
        f.lax<QString>(u"when"_s)};
}

QString MarketingAutomation::Result::id() const
{
    // The parts are joined without escaping: at 5, title "a-b" and url "c" give "5-a-b-c", and so
    // do title "a" and url "b-c". With an empty title and url the result is "5--".
    return QString::number(at) + u'-' + title + u'-' + url;
}

bool MarketingAutomation::Result::operator==(const Result &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingAutomation MarketingAutomation::decode(const Json &json)
{
    Fields<MarketingAutomation> f(json);
    // Texts read with opt land in std::optional members, which keeps an unset Hebrew twin distinct
    // from an empty one. Key and member are spelled differently (last_secs fills lastSecs), so the
    // position alone ties them together.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"role"_s),
        f.lax<QString>(u"what"_s), f.lax<QString>(u"why"_s), f.opt<QString>(u"name_he"_s),
        f.opt<QString>(u"what_he"_s), f.opt<QString>(u"why_he"_s), f.lax<QString>(u"device"_s),
        f.lax<QString>(u"device_name"_s), f.opt<QString>(u"device_name_he"_s),
        f.opt<QString>(u"planned_device"_s), f.opt<QString>(u"planned_device_name"_s),
        f.opt<QString>(u"planned_device_name_he"_s), f.opt<QString>(u"move_note"_s),
        f.opt<QString>(u"move_note_he"_s), f.lax<QString>(u"state"_s), f.lax<QString>(u"schedule"_s),
        f.opt<QString>(u"schedule_he"_s), f.lax<QString>(u"stopped_note"_s),
        f.opt<QString>(u"stopped_note_he"_s), f.lax<qint64>(u"last_run"_s), f.lax<qint64>(u"last_secs"_s),
        f.opt<qint64>(u"next_run"_s), f.opt<QString>(u"last_status"_s), f.opt<QString>(u"latest_post"_s),
        f.lax<qint64>(u"sessions_today"_s), f.opt<QStringList>(u"log"_s), f.opt<QString>(u"log_file"_s),
        f.opt<QList<MarketingSession>>(u"sessions"_s), f.opt<QList<Result>>(u"results"_s)};
}

bool MarketingAutomation::operator==(const MarketingAutomation &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingPlatform::Head MarketingPlatform::Head::decode(const Json &json)
{
    Fields<Head> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"logo"_s),
        f.lax<QString>(u"account"_s), f.lax<QString>(u"url"_s)};
}

MarketingPlatform::Choice MarketingPlatform::Choice::decode(const Json &json)
{
    Fields<Choice> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.opt<QString>(u"name_he"_s)};
}

bool MarketingPlatform::Choice::operator==(const Choice &other) const
{
    return MarketingEquality::same(*this, other);
}

MarketingPlatform MarketingPlatform::decode(const Json &json)
{
    Fields<MarketingPlatform> f(json);
    return {f.opt<Head>(u"platform"_s), f.lax<QList<MarketingAutomation>>(u"automations"_s),
        f.lax<QList<MarketingDevice>>(u"devices"_s), f.lax<QList<Choice>>(u"device_choices"_s)};
}

// Records that compare equal must hash equally under one seed, as Qt's hash containers require.
// What same() compares and what mix() takes in therefore have to change together.
size_t qHash(const MarketingOverview::Platform &platform, size_t seed)
{
    return MarketingEquality::mix(seed, platform);
}

size_t qHash(const MarketingAutomation::Result &result, size_t seed)
{
    return MarketingEquality::mix(seed, result);
}

size_t qHash(const MarketingAutomation &automation, size_t seed)
{
    return MarketingEquality::mix(seed, automation);
}

size_t qHash(const MarketingPlatform::Choice &choice, size_t seed)
{
    return MarketingEquality::mix(seed, choice);
}
