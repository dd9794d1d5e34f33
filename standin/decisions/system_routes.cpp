#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include "standin/reply.h"
#include "standin/standin.h"
#include "standin/demo_time.h"

using namespace Qt::StringLiterals;

namespace standin {

// A named namespace: unity batches put other route files beside this one.
namespace system_fixtures {

// A loop that rests and is watched, with no title of its own, texts in both scripts, a code
// process, an automation without a schedule and places of kinds the page leaves out.
QJsonObject triageDetail(const QString &lang)
{
    const bool he = lang == u"he";
    const QJsonObject loop {{u"name"_s, u"inbox-triage"_s}, {u"status"_s, u"monitoring"_s}, {u"rounds"_s, 12},
        {u"stale_rounds"_s, 7}, {u"patience"_s, 5}, {u"cohort_id"_s, u"t-2"_s},
        {u"current_version"_s, u"strict-2"_s}, {u"best_version"_s, 3}, {u"total_decisions"_s, 12000},
        {u"total_cost_usd"_s, 0.0042}, {u"updated_at"_s, demoStamp(u"2026-12-17T16:05:00Z"_s)},
        {u"reason"_s,
            he ? u"אין שיפור ב-7 סבבים, the holdout holds"_s : u"No gain in 7 rounds; the holdout holds"_s},
        {u"activity"_s, he ? u"ממיין דואר נכנס לפי דחיפות"_s : u"Sorts incoming mail by urgency"_s}};
    QJsonArray versions;
    for (int i = 1; i <= 3; ++i)
        versions.append(QJsonObject {{u"version"_s, i}, {u"cohort_id"_s, i == 1 ? u"t-1"_s : u"t-2"_s},
            {u"is_baseline"_s, i == 1}, {u"score"_s, 0.6 + 0.05 * i}, {u"holdout_score"_s, 0.58 + 0.05 * i},
            {u"decisions"_s, 1200 * i}, {u"promoted"_s, true},
            {u"instructions"_s,
                he ? u"מיין לפי דחיפות: urgent, today, later."_s
                   : u"Sort by urgency: urgent, today, later."_s},
            {u"created_at"_s, u"2026-12-0%1T09:00:00Z"_s.arg(i + 1)}});
    versions.append(
        QJsonObject {{u"version"_s, u"strict-2"_s}, {u"cohort_id"_s, u"t-2"_s}, {u"score"_s, 0.74}});
    const QJsonArray events {
        QJsonObject {{u"cohort_id"_s, u"t-1"_s}, {u"at"_s, demoStamp(u"2026-12-02T09:00:00Z"_s)},
            {u"kind"_s, u"baseline"_s}, {u"version"_s, 1}, {u"score"_s, 0.65}},
        QJsonObject {{u"cohort_id"_s, u"t-2"_s}, {u"at"_s, demoStamp(u"2026-12-04T09:00:00Z"_s)},
            {u"phase"_s, u"monitoring"_s}, {u"message"_s, he ? u"עובר למעקב"_s : u"Moves to watching"_s},
            {u"score"_s, 0.74}}};
    const QJsonObject impact {{u"live"_s, false},
        {u"connection"_s, QJsonObject {{u"status"_s, u"Connected"_s}}},
        {u"affects"_s,
            QJsonArray {QJsonObject {{u"kind"_s, u"procedure"_s}, {u"id"_s, u"morning-mail"_s},
                            {u"title"_s, he ? u"דואר הבוקר"_s : u"Morning mail"_s},
                            {u"how"_s, he ? u"מחליטה מה נקרא ראשון"_s : u"Decides what is read first"_s}},
                QJsonObject {{u"kind"_s, u"Machine"_s}, {u"id"_s, u"m-1"_s}},
                QJsonObject {{u"kind"_s, u"webhook"_s}, {u"id"_s, u"w-1"_s}},
                QJsonObject {{u"kind"_s, u"automation"_s}, {u"id"_s, u"sweep"_s},
                    {u"title"_s, u"Inbox sweep"_s}, {u"via"_s, QJsonArray {u"mail"_s, u"calendar"_s}}},
                QJsonObject {
                    {u"kind"_s, u"script"_s}, {u"id"_s, u"s-1"_s}, {u"title"_s, u"mail/triage.py"_s}},
                QJsonObject {{u"kind"_s, u"script"_s}, {u"id"_s, u"s-2"_s}}}},
        {u"log"_s, QJsonArray {}}};
    return {{u"loop"_s, loop}, {u"versions"_s, versions}, {u"events"_s, events}, {u"impact"_s, impact},
        {u"stats"_s,
            QJsonArray {QJsonObject {
                {u"label"_s, he ? u"דחופים היום"_s : u"Urgent today"_s}, {u"value"_s, u"14"_s}}}}};
}

// Loops whose charts have edges to show: "other-set" (every version in a set the loop no longer
// uses), "holdout-only" (versions measured only on the holdout), "quiet-fortnight" (14 days of no
// decisions) and "long-run" (400 days of decisions).
QJsonObject chartDetail(const QString &name)
{
    const int days = name == u"long-run" ? 400 : 14;
    // The fortnights lie five weeks back; the long run ends today.
    const QDate first = QDate::fromString(demoStamp(u"2026-12-19"_s), Qt::ISODate)
                            .addDays(name == u"long-run" ? 1 - days : -34);
    QJsonArray perDay;
    for (int i = 0; i < days; ++i) {
        const QDate day = first.addDays(i);
        perDay.append(QJsonObject {{u"day"_s, day.toString(u"yyyy-MM-dd"_s)},
            {u"decisions"_s, name == u"quiet-fortnight" ? 0 : 20 + (i * 7) % 30}});
    }
    QJsonArray versions;
    for (int i = 1; i <= 6; ++i) {
        QJsonObject version {{u"version"_s, i}, {u"cohort_id"_s, name == u"other-set" ? u"old"_s : u"now"_s}};
        if (name != u"holdout-only")
            version.insert(u"score"_s, 0.55 + 0.05 * i);
        version.insert(u"holdout_score"_s, 0.5 + 0.06 * i);
        versions.append(version);
    }
    QJsonArray log;
    for (int i = 0; i < 3; ++i)
        log.append(QJsonObject {{u"at"_s, demoStamp(u"2026-12-18T08:0%1:00Z"_s.arg(i))},
            {u"choice"_s, u"keep"_s}, {u"latency_s"_s, 0.3 + 1.35 * i}, {u"caller"_s, u"nightly-sweep"_s},
            {u"outcome"_s, i == 1 ? u"Right"_s : u"right"_s}});
    const QJsonObject metrics {{u"live_decisions"_s, 1234}, {u"last_24h"_s, 0}, {u"last_7d"_s, 0},
        {u"per_day"_s, perDay}, {u"latency_median_s"_s, 1.25}, {u"latency_p90_s"_s, 2.0},
        {u"cost_per_decision_usd"_s, 0.01234}, {u"verified"_s, 10}, {u"verified_accuracy"_s, 0.8},
        {u"baseline_holdout"_s, 0.62}, {u"best_holdout"_s, 0.81}, {u"quality_gain"_s, 0},
        {u"last_live_at"_s, demoStamp(u"2026-12-18T08:02:00Z"_s)}};
    return {{u"loop"_s,
                QJsonObject {{u"name"_s, name}, {u"status"_s, u"running"_s}, {u"cohort_id"_s, u"now"_s},
                    {u"system2_active"_s, false}}},
        {u"versions"_s, versions}, {u"events"_s, QJsonArray {}},
        {u"impact"_s, QJsonObject {{u"affects"_s, QJsonArray {}}, {u"metrics"_s, metrics}, {u"log"_s, log}}}};
}

// A system whose weekly figures have every edge the performance cards tell apart: a figure
// without a series, one of 8 points, one of 7, one of zeros, the checked accuracy, a mix of 20
// choices with a share of 0, and a week whose summary is not written yet.
QJsonObject kpiEdgesDetail()
{
    const auto series = [](int points, double step) {
        QJsonArray out;
        for (int i = 0; i < points; ++i)
            out.append(
                QJsonObject {{u"day"_s, demoStamp(QDate(2026, 12, 5).addDays(i).toString(u"yyyy-MM-dd"_s))},
                    {u"value"_s, step * (i % 5)}});
        return out;
    };
    const QJsonArray kpis {
        QJsonObject {{u"id"_s, u"accuracy"_s}, {u"label"_s, u"Accuracy"_s}, {u"unit"_s, u"percent"_s},
            {u"value"_s, 0.91}, {u"prev"_s, 0.88}, {u"delta"_s, 0.034}, {u"verified"_s, 1234},
            {u"series"_s, series(8, 0.2)}, {u"insight"_s, u"Holds above 90% since Tuesday"_s},
            {u"insight_was"_s, u"89%"_s}, {u"insight_at"_s, demoStamp(u"2026-12-10T07:00:00Z"_s)}},
        QJsonObject {{u"id"_s, u"saved"_s}, {u"label"_s, u"Saved"_s}, {u"unit"_s, u"usd"_s},
            {u"value"_s, 12.5}, {u"series"_s, series(14, 1.5)}},
        QJsonObject {{u"id"_s, u"calls"_s}, {u"value"_s, 420}, {u"series"_s, series(7, 10)},
            {u"hint"_s, u"Seven days only: no chart yet"_s}},
        QJsonObject {
            {u"id"_s, u"idle"_s}, {u"label"_s, u"Idle"_s}, {u"value"_s, 0}, {u"series"_s, series(14, 0)}},
        QJsonObject {{u"id"_s, u"bare"_s}, {u"label"_s, u"No series"_s}}};
    QJsonArray mix;
    for (int i = 0; i < 20; ++i)
        mix.append(QJsonObject {{u"label"_s, u"choice-%1"_s.arg(i)}, {u"count"_s, i == 19 ? 0 : 200 - 10 * i},
            {u"share"_s, i == 19 ? 0.0 : (200.0 - 10 * i) / 2100}});
    const QJsonObject performance {{u"kpis"_s, kpis}, {u"mix"_s, mix},
        {u"insights"_s, QJsonObject {{u"week"_s, demoWeek()}, {u"summary"_s, u""_s}}},
        {u"next_at"_s, demoStamp(u"2026-12-22T07:00:00Z"_s)}};
    return {{u"loop"_s, QJsonObject {{u"name"_s, u"kpi-edges"_s}, {u"title"_s, u"Figure edges"_s}}},
        {u"versions"_s, QJsonArray {}}, {u"events"_s, QJsonArray {}},
        {u"system"_s, QJsonObject {{u"kind"_s, u"decision"_s}, {u"kind_label"_s, u"Decision"_s}}},
        {u"performance"_s, performance},
        {u"impact"_s,
            QJsonObject {
                {u"affects"_s,
                    QJsonArray {
                        QJsonObject {{u"kind"_s, u"automation"_s}, {u"id"_s, u"nightly"_s},
                            {u"enabled"_s, true}, {u"source"_s, u"cron"_s}, {u"schedule"_s, u"0 3 * * *"_s}},
                        QJsonObject {{u"kind"_s, u"automation"_s}, {u"id"_s, u"sync"_s},
                            {u"last_run_at"_s, demoStamp(u"2026-12-18T06:00:00Z"_s)},
                            {u"last_status"_s, u"error"_s},
                            {u"next_run_at"_s, demoStamp(u"2026-12-19T06:00:00Z"_s)}, {u"failures"_s, 3}},
                        QJsonObject {{u"kind"_s, u"machine"_s}, {u"id"_s, u"m-2"_s}}}},
                {u"log"_s, QJsonArray {}}}},
        {u"improvement"_s,
            QJsonObject {
                {u"installed"_s, true}, {u"status"_s, u"installed"_s}, {u"loop"_s, u"reply tone"_s}}}};
}

} // namespace system_fixtures

// A decision system's page beyond the detail replies of decisions_routes.cpp:
// - GET webapi/learning-loops/inbox-triage?lang=: a watched loop without a title whose patience
//   has run out (7 of 5), with a name version, a place of a kind spelt "Machine", a code process
//   without a title and a connection whose status is "Connected";
// - GET webapi/learning-loops/{other-set,holdout-only,quiet-fortnight,long-run}?lang=: loops whose
//   quality and decisions charts meet their edges (no current version, holdout scores only, 14 idle
//   days, 400 days);
// - GET webapi/learning-loops/kpi-edges?lang=: a system whose weekly figures come without a series,
//   with 8, 7 and zero-only series, the checked accuracy, a mix of 20 with a share of 0 and a week
//   without a summary; two automations (from cron, and failing three times in a row) and an
//   installed improvement loop with its link.
void systemRoutes(Standin &standin)
{
    standin.route(u"webapi/learning-loops/inbox-triage"_s, [](const Standin::Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        return Reply::page(
            compactJson(system_fixtures::triageDetail(seen.queryItem(u"lang"_s))), seen.header("x-qv-have"));
    });
    standin.route(u"webapi/learning-loops/kpi-edges"_s, [](const Standin::Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        return Reply::page(compactJson(system_fixtures::kpiEdgesDetail()), seen.header("x-qv-have"));
    });
    for (const QString &name : {u"other-set"_s, u"holdout-only"_s, u"quiet-fortnight"_s, u"long-run"_s}) {
        standin.route(u"webapi/learning-loops/"_s + name, [name](const Standin::Seen &seen) {
            if (seen.method != "GET")
                return Reply::wrongMethod();
            return Reply::page(compactJson(system_fixtures::chartDetail(name)), seen.header("x-qv-have"));
        });
    }
}

} // namespace standin
