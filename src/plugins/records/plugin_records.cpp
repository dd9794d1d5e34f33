/*
 * Decodes the plugins reply and answers lookups on the result. Decoding lists the keys of the
 * payload, of a plugin and of its stats in the order of the struct members, because the braces
 * assign by position. The lookups then scan the decoded list and hand out copies: the named ones
 * pass a fixed id to plugin(), while seat() filters by a set of ids.
 */
#include "plugins/records/plugin_records.h"

using namespace Qt::StringLiterals;

PluginsPayload::Stats PluginsPayload::Stats::decode(const Json &json)
{
    Fields<Stats> f(json);
    // All of these are optional qint64 counters, so two swapped reads would compile and show one
    // counter under another's name. A counter the plugin does not keep stays empty instead of
    // becoming 0.
    return {f.opt<qint64>(u"runs"_s), f.opt<qint64>(u"passed"_s), f.opt<qint64>(u"qa_pending"_s),
        f.opt<qint64>(u"failing"_s), f.opt<qint64>(u"prd_pending"_s), f.opt<qint64>(u"qa_rows"_s),
        f.opt<qint64>(u"visual"_s), f.opt<qint64>(u"data"_s), f.opt<qint64>(u"watched"_s),
        f.opt<qint64>(u"answered"_s), f.opt<qint64>(u"fixes_24h"_s), f.opt<qint64>(u"repairs_24h"_s),
        f.opt<qint64>(u"fixes"_s), f.opt<qint64>(u"automation_alerts"_s),
        f.opt<qint64>(u"automation_fixes_24h"_s)};
}

PluginsPayload::Plugin PluginsPayload::Plugin::decode(const Json &json)
{
    Fields<Plugin> f(json);
    // Only the id is required, so an entry with nothing else decodes with all other members empty.
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"section"_s), f.opt<bool>(u"enabled"_s),
        f.opt<qint64>(u"min_complexity"_s), f.opt<Stats>(u"stats"_s),
        f.opt<QList<ReliabilityRunSummary>>(u"runs"_s), f.opt<bool>(u"live"_s),
        f.opt<qint64>(u"deadline_s"_s), f.opt<double>(u"usual_s"_s), f.opt<double>(u"checked_at"_s),
        f.opt<QList<HealthFix>>(u"fixes"_s), f.opt<AutomationWatch>(u"automation"_s),
        f.opt<TaskCheck>(u"task_check"_s), f.opt<QString>(u"prompt"_s), f.opt<MeterSummary>(u"week"_s),
        f.opt<MeterSummary>(u"today"_s), f.opt<MeterRux>(u"rux"_s), f.opt<QList<MeterTask>>(u"tasks"_s),
        f.opt<MeterEfficiency>(u"efficiency"_s), f.opt<QList<SeatHealthEntry>>(u"recent"_s),
        f.opt<SeatUsage>(u"usage"_s)};
}

PluginsPayload PluginsPayload::decode(const Json &json)
{
    Fields<PluginsPayload> f(json);
    return {f.opt<QList<Plugin>>(u"plugins"_s), f.opt<QList<Procedure>>(u"procedures"_s),
        f.opt<ModelSystems>(u"model_systems"_s)};
}

std::optional<PluginsPayload::Plugin> PluginsPayload::plugin(const QString &id) const
{
    // An absent list gives the same empty result as an id that is not in it.
    if (!plugins)
        return std::nullopt;
    for (const Plugin &candidate : *plugins) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

std::optional<PluginsPayload::Plugin> PluginsPayload::reliability() const
{
    return plugin(u"request-reliability"_s);
}

std::optional<PluginsPayload::Plugin> PluginsPayload::watcher() const
{
    return plugin(u"system-health-watcher"_s);
}

std::optional<PluginsPayload::Plugin> PluginsPayload::motionQA() const
{
    return plugin(u"motion-design-qa"_s);
}

std::optional<PluginsPayload::Plugin> PluginsPayload::ranker() const
{
    return plugin(u"rux-code-context"_s);
}

std::optional<PluginsPayload::Plugin> PluginsPayload::alive() const
{
    return plugin(u"alive-design-prompt"_s);
}

std::optional<PluginsPayload::Plugin> PluginsPayload::meter() const
{
    return plugin(u"task-token-meter"_s);
}

QList<PluginsPayload::Plugin> PluginsPayload::seat() const
{
    QList<Plugin> out;
    if (!plugins)
        return out;
    const QSet<QString> &ids = PluginText::seatIDs();
    for (const Plugin &candidate : *plugins) {
        // The set only filters; order and repeats come from the reply. With ids a and b in the
        // set, a reply listing b, x, a, b gives b, a, b.
        if (ids.contains(candidate.id))
            out.append(candidate);
    }
    return out;
}
