/*
 * Answers three webapi paths with made-up data: insights and usage are built afresh on each GET,
 * while repair keeps jobs between requests. Those jobs live in the CenterState held by the
 * Standin, keyed by user, so one account never reads another's. A POST stores a new job, and no
 * timer moves it on: each later GET for the same component takes it one step further before
 * replying. Dates go through demoStamp, so they move together with the demo's start day.
 */
#include "standin/center/center_routes.h"

#include <QDate>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "standin/demo_time.h"
#include "standin/demo_world.h"
#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace center_fixtures {

using Seen = Standin::Seen;

// One repair: the JSON object sent to the client as it stands, and the number of reads that moved
// it on. Reads after the job has ended are not counted.
struct Job
{
    QJsonObject body;
    int polls = 0;
};

struct CenterState
{
    // One job at most per user and component; starting the same component again replaces the
    // earlier job and its log.
    QHash<QString, QHash<QString, Job>> jobs; // by user, then component
};

// One entry of the pulse. The id and status are fixed words, while name and detail arrive already
// in the account's language.
QJsonObject component(const QString &id, const QString &name, std::optional<int> score, const QString &status,
    const QString &detail, bool fixable)
{
    QJsonObject out {{u"id"_s, id}, {u"name"_s, name}, {u"status"_s, status}, {u"detail"_s, detail},
        {u"fixable"_s, fixable}};
    // Without a score the key is left out rather than sent as 0, so "not measured" can be told
    // from "very bad"; the search component is such a case.
    if (score)
        out.insert(u"score"_s, *score);
    return out;
}

// The service writes its labels in the account's language (Hebrew, Russian, else English).
struct Say
{
    QString lang;
    // The arguments run Hebrew, English, Russian, though English is tested last: an empty or
    // unlisted lang falls through to it.
    QString operator()(const QString &he, const QString &en, const QString &ru) const
    {
        return lang == u"he" ? he : lang == u"ru" ? ru : en;
    }
};

QJsonObject insights(const Say &say)
{
    const QJsonObject pulse {{u"score"_s, 72},
        {u"label"_s, say(u"דופק המערכת"_s, u"System pulse"_s, u"Пульс системы"_s)},
        {u"status"_s, u"degraded"_s}, {u"coverage_pct"_s, 86},
        {u"components"_s,
            QJsonArray {component(u"memory"_s,
                            say(u"אינדקס הזיכרון"_s, u"Memory index"_s, u"Индекс памяти"_s), 38, u"failing"_s,
                            say(u"אינדקס הזיכרון לא התרענן כבר שש שעות."_s,
                                u"The memory index has not refreshed for six hours."_s,
                                u"Индекс памяти не обновлялся шесть часов."_s),
                            true),
                component(u"gateway"_s, say(u"שער הכניסה"_s, u"Gateway"_s, u"Шлюз"_s), 94, u"ok"_s,
                    say(u"כל הבקשות עוברות."_s, u"Every request gets through."_s, u"Все запросы проходят."_s),
                    false),
                component(u"scheduler"_s, say(u"מתזמן"_s, u"Scheduler"_s, u"Планировщик"_s), 61, u"slow"_s,
                    say(u"משימות ממתינות יותר מהרגיל."_s, u"Tasks wait longer than usual."_s,
                        u"Задачи ждут дольше обычного."_s),
                    false),
                component(u"search"_s, say(u"חיפוש"_s, u"Search"_s, u"Поиск"_s), std::nullopt, u"unknown"_s,
                    say(u"עוד אין בדיקה."_s, u"No probe yet."_s, u"Проверки ещё не было."_s), false)}}};
    // The latency figure carries neither value nor delta_pct, giving the client a figure with no
    // data yet.
    const QJsonArray kpis {
        QJsonObject {{u"id"_s, u"success"_s},
            {u"label"_s, say(u"תורות שהצליחו"_s, u"Turns that succeeded"_s, u"Успешные ходы"_s)},
            {u"value"_s, 97.5}, {u"suffix"_s, u"%"_s}, {u"delta_pct"_s, -3.7}},
        QJsonObject {{u"id"_s, u"turns"_s},
            {u"label"_s, say(u"תורות השבוע"_s, u"Turns this week"_s, u"Ходы за неделю"_s)},
            {u"value"_s, world::turnsThisWeek()}, {u"delta_pct"_s, world::turnsChangePct()}},
        QJsonObject {{u"id"_s, u"latency"_s},
            {u"label"_s, say(u"זמן תגובה ממוצע"_s, u"Average reply time"_s, u"Среднее время ответа"_s)}}};
    QJsonArray series;
    const auto &turns = world::turnsByDay();
    // Entry 0 becomes 2026-12-06 and entry 13 becomes 2026-12-19, before demoStamp moves them. The
    // day is padded to two digits to keep the date's form, and the dates stay within December only
    // up to 26 entries.
    for (std::size_t i = 0; i < turns.size(); ++i)
        series.append(
            QJsonObject {{u"day"_s, standin::demoStamp(u"2026-12-%1"_s.arg(i + 6, 2, 10, QChar(u'0')))},
                {u"turns"_s, turns.at(i)}});
    // The same source feeds the delta of the "turns" figure above, so the figure and the trend's
    // direction agree; exactly zero reads "flat".
    const double change = world::turnsChangePct();
    const QJsonObject activity {{u"series"_s, series},
        {u"trend"_s,
            QJsonObject {{u"direction"_s,
                             change > 0       ? u"up"_s
                                 : change < 0 ? u"down"_s
                                              : u"flat"_s},
                {u"change_pct"_s, change}}},
        {u"total_turns"_s, world::turnsInRange()}};
    // The first insight's fix names a component that the repair route accepts. The second has no
    // evidence, confidence or fix, so those keys are optional to a reader.
    const QJsonArray list {
        QJsonObject {{u"id"_s, u"stale-memory"_s},
            {u"title"_s,
                say(u"תשובות הזיכרון מתיישנות"_s, u"Memory answers are going stale"_s,
                    u"Ответы памяти устаревают"_s)},
            {u"summary"_s,
                say(u"מהבוקר השליפה משתמשת באינדקס בן שש שעות."_s,
                    u"Recall has used a six-hour-old index since this morning."_s,
                    u"С утра поиск по памяти берёт индекс шестичасовой давности."_s)},
            {u"priority"_s, u"high"_s},
            {u"evidence"_s,
                say(u"31 תורות חזרו לאינדקס הישן"_s, u"31 turns fell back to the old index"_s,
                    u"31 ход ушёл к старому индексу"_s)},
            {u"confidence"_s, 80},
            {u"fix"_s,
                QJsonObject {{u"component"_s, u"memory"_s},
                    {u"label"_s,
                        say(u"לבנות את האינדקס מחדש"_s, u"Rebuild the index"_s, u"Перестроить индекс"_s)}}}},
        QJsonObject {{u"id"_s, u"quiet-hours"_s},
            {u"title"_s, say(u"שעות שקטות בלילה"_s, u"Quiet hours at night"_s, u"Тихие часы ночью"_s)},
            {u"summary"_s,
                say(u"רוב העבודה נעשית בין 9 ל-18."_s, u"Most of the work happens between 9 and 18."_s,
                    u"Основная работа идёт с 9 до 18."_s)},
            {u"priority"_s, u"low"_s}}};
    // The recall track names another component under "repair" than its own id. A job for
    // "scheduler" ends failed, while one for "memory" ends resolved, so the two offers lead to
    // different outcomes.
    const QJsonObject evolution {{u"tracks"_s,
        QJsonArray {
            QJsonObject {{u"id"_s, u"skills"_s}, {u"name"_s, say(u"כישורים"_s, u"Skills"_s, u"Навыки"_s)},
                {u"score"_s, 81}, {u"fixable"_s, false}},
            QJsonObject {{u"id"_s, u"recall"_s},
                {u"name"_s, say(u"שליפה"_s, u"Recall"_s, u"Поиск по памяти"_s)}, {u"score"_s, 42},
                {u"repair"_s, u"scheduler"_s}, {u"fixable"_s, true}}}}};
    return {{u"pulse"_s, pulse}, {u"kpis"_s, kpis}, {u"insights"_s, list}, {u"activity"_s, activity},
        {u"evolution"_s, evolution}, {u"range_days"_s, 14}};
}

// The first or last day of the month the demo's day falls in, once moved to the start day.
QString cycleDay(bool last)
{
    const QDate day = QDate::fromString(standin::demoStamp(u"2026-12-19"_s), u"yyyy-MM-dd"_s);
    const QDate first(day.year(), day.month(), 1);
    // The last day is found by stepping back from the first of the next month, which copes with
    // every month length: 1 December, 1 January, 31 December.
    return (last ? first.addMonths(1).addDays(-1) : first).toString(u"yyyy-MM-dd"_s);
}

QJsonObject usage()
{
    // The classes add up to the total: 12000 + 4250 + 2000 = 18250. Change them together.
    return {{u"used"_s, 18250}, {u"allowance"_s, 50000}, {u"state"_s, u"ok"_s},
        {u"by_class"_s, QJsonObject {{u"chat"_s, 12000}, {u"tools"_s, 4250}, {u"voice"_s, 2000}}},
        {u"cycle_start"_s, cycleDay(false)}, {u"cycle_end"_s, cycleDay(true)}};
}

// A log line stamped n seconds after 10:00:00, so n has to stay below 60; jobs here reach 3 at
// most.
QJsonObject line(int n, const QString &text)
{
    return {{u"ts"_s, standin::demoStamp(u"2026-12-19T10:00:%1Z"_s.arg(n, 2, 10, QChar(u'0')))},
        {u"text"_s, text}};
}

// The body of a job before any read. Any id is accepted, and it doubles as the name; only "memory"
// has a problem text.
QJsonObject started(const QString &id)
{
    QJsonObject job {{u"component"_s, id}, {u"name"_s, id}, {u"intro"_s, u"Repairing one layer."_s},
        {u"problem"_s, id == u"memory" ? u"The memory index is six hours old."_s : QString()},
        {u"command"_s, u"qv-repair --layer '%1'"_s.arg(id)}, {u"run_id"_s, u"run-"_s + id}};
    // Never "running", so advance leaves this job alone and every read returns the same single
    // line. The second insert of "command" replaces the one set above.
    if (id == u"gateway") {
        job.insert(u"status"_s, u"healthy"_s);
        job.insert(u"command"_s, QString());
        job.insert(u"log"_s, QJsonArray {line(0, u"probe: all requests pass"_s)});
        return job;
    }
    job.insert(u"status"_s, u"running"_s);
    job.insert(u"log"_s, QJsonArray {line(0, u"$ qv-repair --layer "_s + id)});
    return job;
}

// Takes a running job one step on. For "memory", reads 1 and 2 add "step 1 of 3 done" and "step 2
// of 3 done"; read 3 adds the last step and sets "resolved", leaving four log lines with the
// opening one.
void advance(Job &job)
{
    const QString id = job.body.value(u"component"_s).toString();
    if (job.body.value(u"status"_s).toString() != u"running")
        return;
    ++job.polls;
    // toArray gives a separate array, so the longer log must be put back into the body at the end.
    QJsonArray log = job.body.value(u"log"_s).toArray();
    if (id == u"scheduler") {
        log.append(line(job.polls, u"error: queue lock held by another worker"_s));
        job.body.insert(u"status"_s, u"failed"_s);
    } else {
        log.append(line(job.polls, u"step %1 of 3 done"_s.arg(job.polls)));
        if (job.polls >= 3)
            job.body.insert(u"status"_s, u"resolved"_s);
    }
    job.body.insert(u"log"_s, log);
}

Reply repair(Standin &standin, const Seen &seen)
{
    // A reference into the kept state, so changes to a job last until the next request. A user's
    // first request creates an empty table.
    auto &jobs = standin.state<CenterState>().jobs[seen.user];
    if (seen.method == "POST") {
        const std::optional<QJsonObject> sent = objectOf(seen.body);
        if (!sent || !sent->value(u"component"_s).isString())
            return Reply::failure(400, u"bad_request"_s, u"component is required"_s);
        const QString id = sent->value(u"component"_s).toString();
        // Starting again resets both log and count, even in the middle of a run. The reply shows
        // the job before any step.
        jobs.insert(id, Job {started(id), 0});
        return Reply::json(200, jobs.value(id).body);
    }
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // Full decoding turns %25 back into %, so the id matches the key that POST took from its JSON.
    const QString id = QUrlQuery(seen.query).queryItemValue(u"component"_s, QUrl::FullyDecoded);
    auto it = jobs.find(id);
    // A component never started is no error: the reply is a bare JSON null, which is not an
    // object, so its body and type are set by hand.
    if (it == jobs.end()) {
        Reply none;
        none.contentType = "application/json";
        none.body = "null";
        return none;
    }
    // Stepping comes before replying, so the first read already shows one step done.
    advance(*it);
    return Reply::json(200, it->body);
}

} // namespace center_fixtures

void centerRoutes(Standin &standin, const Standin::Demo &)
{
    using namespace center_fixtures;
    // The handler keeps a reference to standin, which must therefore outlive its routes.
    standin.route(u"webapi/insights"_s, [&standin](const Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        // The language the account asked for last (its "lang" preference), as the service keeps it.
        const Accounts::User *user = standin.accounts().user(seen.user);
        // An unknown user gives an empty language and so English texts.
        const Say say {user ? user->lang : QString()};
        return Reply::page(compactJson(insights(say)), seen.header("x-qv-have"));
    });
    standin.route(u"webapi/usage"_s, [](const Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        return Reply::json(200, usage());
    });
    standin.route(u"webapi/system/repair"_s, [&standin](const Seen &seen) { return repair(standin, seen); });
}

} // namespace standin
