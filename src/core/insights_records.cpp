/*
 * Decodes the insights page and repair jobs from JSON, formats indicator values for display, and
 * works out which layer a repair would address. Each record reads its own fields as required,
 * lenient or optional, and nested records decode the same way. Once decoded, pulse components,
 * tracks and insights can each be reduced to the same kind of repair target, or to none.
 */
#include "insights_records.h"

#include <charconv>
#include <cmath>

#include "core/decode/lenient.h"
#include "core/lang.h"

using namespace Qt::StringLiterals;

Pulse::Component Pulse::Component::decode(const Json &json)
{
    Fields<Component> f(json);
    // Values fill the members in declaration order, so a member added or moved in the struct must
    // be added or moved here too. The score is optional so that "not measured" does not turn into
    // a score of 0.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.opt<qint64>(u"score"_s),
        f.lax<QString>(u"status"_s), f.lax<QString>(u"detail"_s), f.lax<bool>(u"fixable"_s)};
}

Pulse Pulse::decode(const Json &json)
{
    Fields<Pulse> f(json);
    return {f.req<qint64>(u"score"_s), f.req<QString>(u"label"_s), f.req<QString>(u"status"_s),
        f.opt<qint64>(u"coverage_pct"_s), f.req<QList<Component>>(u"components"_s)};
}

KPI KPI::decode(const Json &json)
{
    Fields<KPI> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"label"_s), f.opt<double>(u"value"_s),
        f.opt<QString>(u"suffix"_s), f.opt<QString>(u"detail"_s), f.opt<double>(u"delta_pct"_s)};
}

QString KPI::display() const
{
    // Returns before the suffix is added, so the unit never follows the not-measured text.
    if (!value)
        return L::t(u"טרם נמדד"_s, u"Not measured"_s, u"Нет данных"_s);
    const double v = *value;
    // A whole number is written as one (-0.0 as 0); beyond 64 bits it takes the fraction form,
    // which still prints every digit.
    const std::optional<qint64> whole = Lenient::truncatedWithin(v);
    // Comparing the truncated value with the original finds the whole numbers: 42.0 gives 42 and
    // prints "42", while 99.5 gives 99, differs, and goes on to print "99.5".
    if (whole && double(*whole) == v)
        return QString::number(*whole) + suffix.value_or(QString());
    // printf's "%.1f" without its locale: ties of exact binary values go to even (0.25 gives
    // 0.2), which Qt's own formatter rounds the other way.
    char digits[400];
    // The largest double has 309 digits before the point; with a sign, the point and one decimal
    // that makes 312 characters, so the buffer cannot run out and the error code needs no check.
    const auto written = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 1);
    return QString::fromLatin1(digits, written.ptr - digits) + suffix.value_or(QString());
}

Insight::Fix Insight::Fix::decode(const Json &json)
{
    Fields<Fix> f(json);
    return {f.lax<QString>(u"component"_s), f.lax<QString>(u"label"_s)};
}

Insight Insight::decode(const Json &json)
{
    Fields<Insight> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"title"_s), f.opt<QString>(u"summary"_s),
        f.opt<QString>(u"priority"_s), f.opt<qint64>(u"confidence"_s), f.opt<QString>(u"evidence"_s),
        f.opt<Fix>(u"fix"_s)};
}

InsightsFeed::Activity::Point InsightsFeed::Activity::Point::decode(const Json &json)
{
    Fields<Point> f(json);
    return {f.lax<QString>(u"day"_s), f.lax<qint64>(u"turns"_s)};
}

InsightsFeed::Activity::Trend InsightsFeed::Activity::Trend::decode(const Json &json)
{
    Fields<Trend> f(json);
    return {f.req<QString>(u"direction"_s), f.opt<double>(u"change_pct"_s)};
}

InsightsFeed::Activity InsightsFeed::Activity::decode(const Json &json)
{
    Fields<Activity> f(json);
    return {f.lax<QList<Point>>(u"series"_s), f.opt<Trend>(u"trend"_s), f.lax<qint64>(u"total_turns"_s)};
}

InsightsFeed::Evolution::Track InsightsFeed::Evolution::Track::decode(const Json &json)
{
    Fields<Track> f(json);
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"name"_s), f.opt<qint64>(u"score"_s),
        f.opt<QString>(u"detail"_s), f.opt<QString>(u"repair"_s), f.lax<bool>(u"fixable"_s)};
}

InsightsFeed::Evolution InsightsFeed::Evolution::decode(const Json &json)
{
    Fields<Evolution> f(json);
    return {f.req<QList<Track>>(u"tracks"_s)};
}

InsightsFeed InsightsFeed::decode(const Json &json)
{
    Fields<InsightsFeed> f(json);
    return {f.lax<Pulse>(u"pulse"_s), f.req<QList<KPI>>(u"kpis"_s), f.req<QList<Insight>>(u"insights"_s),
        f.opt<Activity>(u"activity"_s), f.opt<Evolution>(u"evolution"_s), f.req<qint64>(u"range_days"_s)};
}

RepairJob::Line RepairJob::Line::decode(const Json &json)
{
    Fields<Line> f(json);
    return {f.lax<QString>(u"ts"_s), f.lax<QString>(u"text"_s)};
}

RepairJob RepairJob::decode(const Json &json)
{
    Fields<RepairJob> f(json);
    // Every member gets a value here, so the "idle" initializer of `status` does not apply to a
    // decoded job.
    return {f.lax<QString>(u"component"_s), f.lax<QString>(u"name"_s), f.lax<QString>(u"intro"_s),
        f.lax<QString>(u"problem"_s), f.lax<QString>(u"command"_s), f.lax<QString>(u"status"_s),
        f.lax<QList<Line>>(u"log"_s), f.opt<QString>(u"run_id"_s)};
}

std::optional<RepairTarget> RepairTarget::of(const Pulse::Component &component)
{
    if (!component.fixable)
        return std::nullopt;
    return RepairTarget {component.id, component.name, component.detail};
}

std::optional<RepairTarget> RepairTarget::of(const InsightsFeed::Evolution::Track &track)
{
    if (!track.fixable || !track.repair)
        return std::nullopt;
    // The target is the layer named by `repair`, not the track's own id: a track "a" with repair
    // "b" gives the id "b". The track's detail is not carried over.
    return RepairTarget {*track.repair, track.name, QString()};
}

std::optional<RepairTarget> RepairTarget::of(const Insight &insight)
{
    // `component` is read leniently, so a fix sent without one decodes with an empty string; the
    // second test turns that away.
    if (!insight.fix || insight.fix->component.isEmpty())
        return std::nullopt;
    // A fix holds no name for its layer, so the insight's title stands in as the name and its
    // summary, if there is one, as the detail.
    return RepairTarget {insight.fix->component, insight.title, insight.summary.value_or(QString())};
}
