/*
 * Builds a ProjectAutomation from the service's JSON and hashes it over the same fields that its
 * defaulted equality compares, so equal jobs hash alike.
 */
#include "work/records/project_automation.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

ProjectAutomation ProjectAutomation::decode(const Json &json)
{
    Fields<ProjectAutomation> f(json);
    // Values fill the struct by position, so this order must follow the field declarations; two
    // swapped strings would still compile.
    return {f.req<QString>(u"key"_s), f.req<QString>(u"title"_s), f.req<QString>(u"description"_s),
        f.req<QString>(u"kind"_s), f.req<QString>(u"schedule_spec"_s), f.req<QString>(u"schedule"_s),
        f.req<QString>(u"timezone"_s), f.req<bool>(u"enabled"_s), f.opt<QString>(u"next_run_at"_s)};
}

size_t qHash(const ProjectAutomation &automation, size_t seed) noexcept
{
    seed = qHashMulti(seed, automation.key, automation.title, automation.description, automation.kind,
        automation.scheduleSpec, automation.schedule, automation.timezone, automation.enabled);
    // The leading flag keeps a job without a next run apart from one whose next run is an empty
    // string.
    return automation.nextRunAt ? qHashMulti(seed, true, *automation.nextRunAt) : qHash(false, seed);
}
