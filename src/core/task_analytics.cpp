/*
 * Decodes the statistics page and its nested records from JSON. Each decoder opens the object's
 * fields and returns a braced list that fills the struct by position, so the keys must follow the
 * order in which the header declares the members. Many neighbouring members share one type, so a
 * swapped pair would compile and put numbers under the wrong name.
 */
#include "task_analytics.h"

using namespace Qt::StringLiterals;

namespace {

// The longest task and the full-proof count are both two optional integers under two keys.
template <typename Pair> Pair twoIntegers(const Json &json, const QString &first, const QString &second)
{
    // The calls below need the word template because the reader's type depends on the parameter.
    Fields<Pair> f(json);
    return {f.template opt<qint64>(first), f.template opt<qint64>(second)};
}

} // namespace

TaskAnalytics::Window TaskAnalytics::Window::decode(const Json &json)
{
    Fields<Window> f(json);
    return {f.opt<qint64>(u"total"_s), f.opt<qint64>(u"completed"_s), f.opt<qint64>(u"attention"_s),
        f.opt<qint64>(u"running"_s), f.opt<qint64>(u"success_pct"_s), f.opt<qint64>(u"median_sec"_s)};
}

TaskAnalytics::Day TaskAnalytics::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    // The day text is the one required field; the counts beside it may be missing.
    return {f.req<QString>(u"day"_s), f.opt<qint64>(u"total"_s), f.opt<qint64>(u"completed"_s),
        f.opt<qint64>(u"attention"_s)};
}

TaskAnalytics::Group TaskAnalytics::Group::decode(const Json &json)
{
    Fields<Group> f(json);
    // Engines, efforts and sources all use this record, so a new key here applies to the three
    // lists.
    return {f.req<QString>(u"name"_s), f.opt<qint64>(u"total"_s), f.opt<qint64>(u"completed"_s),
        f.opt<qint64>(u"attention"_s), f.opt<qint64>(u"success_pct"_s), f.opt<qint64>(u"median_sec"_s)};
}

TaskAnalytics::Cost TaskAnalytics::Cost::decode(const Json &json)
{
    Fields<Cost> f(json);
    // The two amounts of money are read as reals, the task count as an integer.
    return {f.opt<double>(u"usd"_s), f.opt<qint64>(u"tasks"_s), f.opt<double>(u"median_usd"_s)};
}

TaskAnalytics::Longest TaskAnalytics::Longest::decode(const Json &json)
{
    return twoIntegers<Longest>(json, u"number"_s, u"elapsed_sec"_s);
}

TaskAnalytics::Verified TaskAnalytics::Verified::decode(const Json &json)
{
    return twoIntegers<Verified>(json, u"verified"_s, u"total"_s);
}

TaskAnalytics TaskAnalytics::decode(const Json &json)
{
    Fields<TaskAnalytics> f(json);
    // Absent and empty stay distinct: a list that is missing leaves its optional unset, while an
    // empty one is a value.
    return {f.opt<Window>(u"today"_s), f.opt<Window>(u"week"_s), f.opt<Window>(u"previous_week"_s),
        f.opt<Window>(u"month"_s), f.opt<qint64>(u"all_time"_s), f.opt<QList<Day>>(u"days"_s),
        f.opt<QList<Group>>(u"engines"_s), f.opt<QList<Group>>(u"efforts"_s),
        f.opt<QList<Group>>(u"sources"_s), f.opt<qint64>(u"busiest_hour"_s),
        f.opt<qint64>(u"busiest_hour_tasks"_s), f.opt<Verified>(u"verified"_s), f.opt<Longest>(u"longest"_s),
        f.opt<Cost>(u"cost"_s)};
}
