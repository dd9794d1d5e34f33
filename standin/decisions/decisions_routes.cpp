#include "standin/decisions/decisions_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <optional>

#include "standin/decisions/finetunes_routes.h"
#include "standin/decisions/manual_routes.h"
#include "standin/decisions/store_routes.h"
#include "standin/decisions/suggestion_routes.h"
#include "standin/reply.h"
#include "standin/demo_time.h"

using namespace Qt::StringLiterals;

namespace standin {

// A named namespace: unity batches put other route files beside this one, whose file-local
// helpers have the same plain names.
namespace decision_fixtures {

using Seen = Standin::Seen;

// Written without a leading slash. below() cuts its part of the request path by this string's
// length, so the registered route and that cut must go on using the same constant.
const QString loopsPath = u"webapi/learning-loops"_s;
// These names serve as the JSON "name", as keys of the account's hashes and as what detailOf()
// compares with. They are matched after percent-decoding, so this one may hold a space and arrives
// as "reply%20tone".
const QString toneLoop = u"reply tone"_s;
// The slash belongs to the name. In a URL it has to be sent as %2F, or below() would take
// "approve" for the operation on a system called "invoices".
const QString invoiceSystem = u"invoices/approve"_s;
const QString coachSystem = u"system2-coach"_s;
const QString leadLoop = u"lead-score"_s;

// What an account's writes changed; everything else of the replies is fixed demo data.
struct DecisionsAccount
{
    // The keys matter as much as the values: below() accepts a write just for a name found here. A
    // newly listed system needs an entry before it can be switched, and the value given here is
    // the state a user starts with.
    QHash<QString, bool> enabled {{toneLoop, true}, {leadLoop, false}, {invoiceSystem, true},
        {coachSystem, true}, {u"repo-labeler"_s, true}, {u"ci-flake-guard"_s, false}};
    // A name that is not in the hash reads as false. improve() writes it, and toneDetail() reports
    // the tone loop's value as improvement.on.
    QHash<QString, bool> improvementOn {{toneLoop, true}};
    // Filled by improve(). For the invoice system, membership turns the row's "improvement" from
    // improvement_none to improvement_building, and the detail's status from none to building.
    QSet<QString> installing; // systems whose improvement install was asked for
};

// Kept by the Standin and reached through state<DecisionsState>(), so a write made in one request
// is seen by the following ones.
struct DecisionsState
{
    QHash<QString, DecisionsAccount> accounts; // by user name
};

// The hash's operator[] creates a missing account with the defaults above, so a user's first
// request, even a plain read, needs no setup. The reference points into a QHash, where inserting
// another user may move the entries: use it within the request and don't store it.
DecisionsAccount &decisionsAccountOf(Standin &standin, const QString &user)
{
    return standin.state<DecisionsState>().accounts[user];
}

// The reply's language: "he" Hebrew, "ru" Russian, anything else (or none) English.
struct DecisionWords
{
    QString lang;
    // All three parameters are plain strings, so swapping two languages at a call still compiles.
    // The order is Hebrew, English, Russian.
    QString operator()(const QString &he, const QString &en, const QString &ru) const
    {
        // The match is exact: "he" gives Hebrew, while "HE" or "he-IL" falls through to English,
        // as an empty lang does.
        if (lang == u"he")
            return he;
        if (lang == u"ru")
            return ru;
        return en;
    }
};

// Derives the smaller counts from `calls` so that a window stays plausible from four arguments.
// The divisions of `calls` are whole-number ones: 1180 calls give 1003000 input tokens, 59 system2
// calls, 11 failures and 23 fallbacks, while 12 calls give 0 for the last three.
QJsonObject window(qint64 calls, double cost, qint64 saved, double savedUsd)
{
    return {{u"calls"_s, calls}, {u"input_tokens"_s, calls * 850}, {u"cost_usd"_s, cost},
        {u"system2_calls"_s, calls / 20}, {u"system2_cost_usd"_s, cost / 4}, {u"saved_tokens"_s, saved},
        {u"saved_usd"_s, savedUsd}, {u"failures"_s, calls / 100}, {u"fallbacks"_s, calls / 50}};
}

// Averages a day; a negative 7-day cost leaves it out, as the service does for a week it cannot
// price.
QJsonObject perDays(double cost7, double calls7)
{
    // The arguments reach the 7-day block alone; the 30-day block is the same for each system.
    QJsonObject d7 {{u"days"_s, 7}, {u"rux_cost_usd"_s, 0.3}, {u"system2_cost_usd"_s, 0.1},
        {u"calls"_s, calls7}, {u"system2_calls"_s, 2.5}, {u"saved_usd"_s, 1.25}};
    // Zero is a real price and stays in the reply. Just a negative value drops the key, as
    // leadRow() does by passing -1, so a reader has to cope with d7 lacking cost_usd while d30 has
    // it.
    if (cost7 >= 0)
        d7.insert(u"cost_usd"_s, cost7);
    const QJsonObject d30 {{u"days"_s, 30}, {u"cost_usd"_s, 0.75}, {u"rux_cost_usd"_s, 0.5},
        {u"system2_cost_usd"_s, 0.25}, {u"calls"_s, 38.4}, {u"system2_calls"_s, 1.9}, {u"saved_usd"_s, 1.1}};
    return {{u"d7"_s, d7}, {u"d30"_s, d30}};
}

// Both shapes carry status, to and calls_7d, but last_call_at exists for a live connection alone.
// The second target of a live one is itself not connected, so "connected" at the top does not
// speak for each target.
QJsonObject connection(bool live)
{
    if (!live)
        return {{u"status"_s, u"off"_s}, {u"to"_s, QJsonArray {}}, {u"calls_7d"_s, 0}};
    return {{u"status"_s, u"connected"_s},
        {u"to"_s,
            QJsonArray {QJsonObject {{u"kind"_s, u"process"_s}, {u"title"_s, u"Chat replies"_s},
                            {u"connected"_s, true}},
                QJsonObject {{u"kind"_s, u"file"_s}, {u"title"_s, u"agents/reply_tone.py"_s},
                    {u"connected"_s, false}}}},
        {u"last_call_at"_s, demoStamp(u"2026-12-18T09:41:07Z"_s)}, {u"calls_7d"_s, 310}};
}

// The fullest of the three rows, used by the list and again as "loop" in toneDetail(). Just
// `enabled` comes from the account; status and phase stay "running" and "evaluating" when the
// system is switched off.
QJsonObject toneRow(const DecisionsAccount &account, const DecisionWords &say)
{
    return {{u"name"_s, toneLoop}, {u"title"_s, say(u"טון התשובה"_s, u"Reply tone"_s, u"Тон ответа"_s)},
        {u"status"_s, u"running"_s}, {u"phase"_s, u"evaluating"_s}, {u"system2_model"_s, u"opus"_s},
        {u"rounds"_s, 7}, {u"stale_rounds"_s, 1}, {u"patience"_s, 3}, {u"cohort_id"_s, u"c-2"_s},
        {u"current_version"_s, 4}, {u"best_version"_s, 4}, {u"best_score"_s, 0.87},
        {u"total_decisions"_s, 1240}, {u"total_cost_usd"_s, 3.2},
        {u"updated_at"_s, demoStamp(u"2026-12-18T09:30:00Z"_s)},
        {u"reason"_s,
            say(u"גרסה 4 עדיפה על הבסיס"_s, u"Version 4 beats the baseline"_s, u"Версия 4 лучше базовой"_s)},
        {u"activity"_s,
            say(u"בוחר טון לכל תשובה"_s, u"Picks a tone for each reply"_s,
                u"Выбирает тон для каждого ответа"_s)},
        {u"origin"_s, u"owner"_s}, {u"system2_active"_s, true},
        {u"impact"_s,
            QJsonObject {{u"live"_s, true},
                {u"note"_s, say(u"פועל בכל צ'אט"_s, u"Runs in every chat"_s, u"Работает в каждом чате"_s)},
                {u"connection"_s, connection(true)}, {u"automations_on"_s, 2},
                {u"touches"_s, QJsonArray {u"chat"_s, u"digest"_s}}, {u"last_7d"_s, 310},
                {u"latency_median_s"_s, 0.4}}},
        {u"enabled"_s, account.enabled.value(toneLoop)}, {u"kind"_s, u"decision"_s},
        {u"kind_label"_s, say(u"החלטה"_s, u"Decision"_s, u"Решение"_s)},
        {u"meter"_s,
            QJsonObject {{u"d30"_s, window(1180, 14.25, 980000, 6.4)},
                {u"today"_s, window(41, 0.52, 32000, 0.2)}, {u"per_day"_s, perDays(0.5, 44.3)}}},
        {u"savings"_s,
            QJsonObject {{u"d30"_s,
                             QJsonObject {{u"saved_tokens"_s, 980000}, {u"saved_usd"_s, 6.4},
                                 {u"rux_cost_usd"_s, 2.1}, {u"net_usd"_s, 4.3}}},
                {u"all"_s,
                    QJsonObject {{u"saved_tokens"_s, 4200000}, {u"saved_usd"_s, 27.5},
                        {u"rux_cost_usd"_s, 8.8}, {u"net_usd"_s, 18.7}}}}},
        {u"improvement"_s, u"improvement_installed"_s}};
}

// A sparser row than the tone one. Its versions are strings instead of numbers, it has no
// total_cost_usd, system2 fields or `today` meter, and its d7 averages lack a cost. Code that
// reads rows must therefore accept either version type and treat those keys as optional.
QJsonObject leadRow(const DecisionsAccount &account, const DecisionWords &say)
{
    return {{u"name"_s, leadLoop}, {u"title"_s, say(u"ציון לידים"_s, u"Lead score"_s, u"Оценка лидов"_s)},
        {u"status"_s, u"monitoring"_s}, {u"phase"_s, u"monitoring"_s}, {u"rounds"_s, 12},
        {u"stale_rounds"_s, 3}, {u"patience"_s, 3}, {u"current_version"_s, u"v2-strict"_s},
        {u"best_version"_s, u"v2-strict"_s}, {u"best_score"_s, 0.91}, {u"total_decisions"_s, 5200},
        {u"updated_at"_s, demoStamp(u"2026-12-17T18:02:11Z"_s)},
        {u"impact"_s,
            QJsonObject {{u"live"_s, false},
                {u"note"_s, say(u"כבוי מאז יום שני"_s, u"Off since Monday"_s, u"Выключен с понедельника"_s)},
                {u"connection"_s, connection(false)}}},
        {u"enabled"_s, account.enabled.value(leadLoop)}, {u"kind"_s, u"decision"_s},
        {u"meter"_s,
            QJsonObject {{u"d30"_s, window(400, 3.1, 120000, 1.2)}, {u"per_day"_s, perDays(-1, 13.3)}}},
        {u"improvement"_s, u"improvement_none"_s}};
}

// Has a status but no phase, so listReply() counts it as monitoring by its status. Its meter
// repeats the `today` and d30 figures of invoiceDetail(), and the two places must be changed
// together.
QJsonObject invoiceRow(const DecisionsAccount &account, const DecisionWords &say)
{
    return {{u"name"_s, invoiceSystem},
        {u"title"_s, say(u"אישור חשבוניות"_s, u"Invoice approval"_s, u"Одобрение счетов"_s)},
        {u"status"_s, u"monitoring"_s}, {u"total_decisions"_s, 412}, {u"total_cost_usd"_s, 9.75},
        {u"impact"_s,
            QJsonObject {{u"live"_s, true}, {u"connection"_s, connection(true)}, {u"last_7d"_s, 96},
                {u"latency_median_s"_s, 1}}},
        {u"enabled"_s, account.enabled.value(invoiceSystem)}, {u"kind"_s, u"savings"_s},
        {u"kind_label"_s, say(u"חיסכון"_s, u"Savings"_s, u"Экономия"_s)},
        {u"meter"_s,
            QJsonObject {{u"d30"_s, window(412, 9.75, 300000, 3.0)}, {u"today"_s, window(12, 0.3, 9000, 0.1)},
                {u"per_day"_s, perDays(2.0, 13.7)}}},
        {u"improvement"_s,
            account.installing.contains(invoiceSystem) ? u"improvement_building"_s : u"improvement_none"_s}};
}

// Takes the id apart from the other fields because the entries differ widely in what they hold.
// The id is inserted last, so it wins over an "id" in `fields`; the caller's object is left as it
// was. Store installs are built with it too.
QJsonObject suggestion(const QString &id, const QJsonObject &fields)
{
    QJsonObject out = fields;
    out.insert(u"id"_s, id);
    return out;
}

// The accuracies are shares from 0 to 1 and `ms` is in milliseconds. Date, holdout size and the
// confidence figures are the same for each version, so benchmarks differ by the four numbers
// passed in.
QJsonObject benchmark(const QString &version, double action, double menu, double tournament, double ms)
{
    return {{u"version"_s, version}, {u"at"_s, demoStamp(u"2026-12-10T12:00:00Z"_s)},
        {u"holdout_steps"_s, 640}, {u"action_acc"_s, action}, {u"element_menu8_acc"_s, menu},
        {u"element_tournament_acc"_s, tournament}, {u"action_ms_p50"_s, ms},
        {u"confident_share_at_0_9"_s, 0.62}, {u"confident_agree_at_0_9"_s, 0.97},
        {u"coverage_at_99"_s, 0.41}};
}

// At least one of the two counts must be above zero, because the share divides by their sum: 180
// and 40 give 180 / 220, about 0.82. Money is the count times 0.0021, the same price localModels()
// states as rux_price_per_call_usd, so 180 decisions save 0.378.
QJsonObject modelWindow(qint64 nessa, qint64 rux, qint64 runs)
{
    // Elements are what is left after the halved actions, not a second halving, so the two add up
    // to the total for odd counts as well: 7 would split into 3 actions and 4 elements.
    return {{u"nessa_decisions"_s, nessa}, {u"rux_decisions"_s, rux}, {u"nessa_actions"_s, nessa / 2},
        {u"rux_actions"_s, rux / 2}, {u"nessa_elements"_s, nessa - nessa / 2},
        {u"rux_elements"_s, rux - rux / 2}, {u"nessa_share"_s, double(nessa) / double(nessa + rux)},
        {u"runs"_s, runs}, {u"saved_usd"_s, double(nessa) * 0.0021},
        {u"rux_spent_usd"_s, double(rux) * 0.0021}};
}

QJsonArray localModels()
{
    // The speedup is a literal that follows from the two medians beside it: 1.9 / 0.0834 is about
    // 22.8. Change it along with either of them.
    QJsonObject serving {{u"name"_s, u"nessa-phone"_s}, {u"title"_s, u"Nessa"_s},
        {u"base"_s, u"qwen2.5-1.5b"_s}, {u"params"_s, u"1.5B"_s}, {u"host"_s, u"server-cpu"_s},
        {u"serving_version"_s, u"tuned2"_s}, {u"system"_s, u"phone-steps"_s}, {u"status"_s, u"serving"_s},
        {u"rux_price_per_call_usd"_s, 0.0021}, {u"today"_s, modelWindow(180, 40, 6)},
        {u"d7"_s, modelWindow(1210, 330, 41)}, {u"all"_s, modelWindow(8800, 4100, 300)},
        {u"nessa_decision_s_median"_s, 0.0834}, {u"rux_decision_s_median"_s, 1.9}, {u"speedup"_s, 22.8},
        {u"benchmarks"_s,
            QJsonArray {benchmark(u"base"_s, 0.41, 0.38, 0.12, 95),
                benchmark(u"tuned"_s, 0.78, 0.7, 0.44, 88), benchmark(u"tuned2"_s, 0.86, 0.81, 0.57, 90)}},
        {u"updated_at"_s, demoStamp(u"2026-12-18T06:00:00Z"_s)}};
    // Leaves out title, system, prices and the `today` window, and its last benchmark has a label
    // and one accuracy but no date. Its d7 window has 0 nessa decisions, which gives a share of 0
    // and not a division by zero.
    QJsonObject trained {{u"name"_s, u"nessa-mini"_s}, {u"base"_s, u"qwen2.5-0.5b"_s},
        {u"params"_s, u"0.5B"_s}, {u"host"_s, u"mac-mini-mps"_s}, {u"status"_s, u"trained"_s},
        {u"d7"_s, modelWindow(0, 1540, 41)},
        {u"benchmarks"_s,
            QJsonArray {benchmark(u"base"_s, 0.33, 0.3, 0.08, 40), benchmark(u"tuned3"_s, 0.8, 0.74, 0.5, 42),
                QJsonObject {
                    {u"version"_s, u"tuned4"_s}, {u"label"_s, u"Round 4"_s}, {u"action_acc"_s, 0.82}}}}};
    return {serving, trained};
}

// Builds the reply for one account before the per-user changes: decisionsRoutes() afterwards
// replaces suggestions and store_installs, and removes the manual for anyone but the owner.
QJsonObject listReply(const DecisionsAccount &account, const DecisionWords &say)
{
    const QJsonArray loops {toneRow(account, say), leadRow(account, say), invoiceRow(account, say)};
    // The summary adds up the rows it sums, so the tiles agree with the cards below them.
    qint64 off = 0;
    // With the starting switches the loop ends at off 1, improving 1, stable 2, decisions 1240 +
    // 5200 + 412 = 6852 and cost 3.2 + 0 + 9.75 = 12.95.
    qint64 improving = 0;
    qint64 stable = 0;
    qint64 decisions = 0;
    qint64 system2Active = 0;
    double cost = 0;
    QJsonArray system2Rows;
    for (const QJsonValue &value : loops) {
        const QJsonObject loop = value.toObject();
        const QString status = loop.value(u"status"_s).toString();
        // Counts just the three rows in `loops`. Switching a code system or the coach shows in
        // that system's own entry and leaves this number alone.
        off += loop.value(u"enabled"_s).toBool() ? 0 : 1;
        improving += status == u"running"_s || status == u"active"_s ? 1 : 0;
        // The lead row is monitoring by both status and phase; testing them in one condition
        // counts it once.
        stable += status == u"monitoring"_s || loop.value(u"phase"_s).toString() == u"monitoring"_s ? 1 : 0;
        // A key that a row lacks reads as 0 here and in the cost below, which is how the lead row
        // without total_cost_usd takes part in the sum.
        decisions += loop.value(u"total_decisions"_s).toInteger();
        cost += loop.value(u"total_cost_usd"_s).toDouble();
        // A row without system2_active reads as false, so the tone loop alone lands in
        // system2Rows. The counter and the array grow together, and summary.system2_active
        // therefore equals the length of system2.active.
        if (loop.value(u"system2_active"_s).toBool()) {
            ++system2Active;
            system2Rows.append(
                QJsonObject {{u"name"_s, loop.value(u"name"_s)}, {u"title"_s, loop.value(u"title"_s)},
                    {u"model"_s, loop.value(u"system2_model"_s)}, {u"phase"_s, u"rewriting"_s}});
        }
    }
    // The 30-day totals are literals that match the rows' d30 meters: 1180 + 400 + 412 = 1992
    // calls, 14.25 + 3.1 + 9.75 = 27.1 in cost, 6.4 + 1.2 + 3.0 = 10.6 saved. Today's cost is 0.52
    // + 0.3 = 0.82. A change to a row's window() arguments has to be carried over here by hand.
    const QJsonObject summary {{u"loops"_s, loops.size()}, {u"active"_s, improving},
        {u"monitoring"_s, stable}, {u"total_decisions"_s, decisions}, {u"total_cost_usd"_s, cost},
        {u"system2_active"_s, system2Active}, {u"suggestions"_s, 4}, {u"systems"_s, 3}, {u"off"_s, off},
        {u"rux_calls_30d"_s, 1992}, {u"rux_cost_30d"_s, 27.1}, {u"rux_cost_today"_s, 0.82},
        {u"system2_cost_30d"_s, 6.8}, {u"saved_tokens_30d"_s, 1400000}, {u"saved_usd_30d"_s, 10.6},
        {u"all_cost_usd"_s, 81.4}, {u"all_cost_complete"_s, false}, {u"cost_day_usd"_s, 0.9}};
    const QJsonObject system2 {
        {u"active"_s, system2Rows}, {u"models"_s, QJsonArray {u"opus"_s, u"sonnet-thinking"_s}}};
    // The entries hold different sets of keys: one has a request and no title, others lack a
    // source, status or cost. In the bug labels entry the costs follow from each other: 120
    // decisions of 850 tokens are 102000 tokens, at 0.25 per million 0.0255, and with 0.4 for
    // system2 0.4255 a day. One id contains a space and needs escaping inside a URL.
    const QJsonArray suggestions {
        suggestion(u"s-digest"_s,
            {{u"title"_s, say(u"סיכום יומי"_s, u"Daily digest picker"_s, u"Выбор для дайджеста"_s)},
                {u"status"_s, u"building"_s}, {u"task_id"_s, 901}, {u"source"_s, u"router"_s},
                {u"created_at"_s, demoStamp(u"2026-12-16T10:00:00Z"_s)}}),
        suggestion(u"s-refunds"_s,
            {{u"title"_s, say(u"בדיקת החזרים"_s, u"Refund check"_s, u"Проверка возвратов"_s)},
                {u"source"_s, u"owner"_s}, {u"build_title"_s, u"Refund check v1"_s},
                {u"build_url"_s, u"https://builds.example/rux/77"_s}}),
        suggestion(u"s-labels"_s,
            {{u"title"_s, say(u"תוויות לבאגים"_s, u"Bug labels"_s, u"Метки ошибок"_s)},
                {u"why"_s,
                    say(u"אותה שאלה 40 פעם בשבוע"_s, u"The same question 40 times a week"_s,
                        u"Один и тот же вопрос 40 раз в неделю"_s)},
                {u"source"_s, u"davivoravar"_s}, {u"confidence"_s, 0.72},
                {u"cost"_s,
                    QJsonObject {{u"decisions_day"_s, 120}, {u"tokens_decision"_s, 850},
                        {u"price_per_mtok"_s, 0.25}, {u"rux_day_usd"_s, 0.0255}, {u"system2_day_usd"_s, 0.4},
                        {u"cost_day_usd"_s, 0.4255}}}}),
        suggestion(u"s-urgent"_s, {{u"request"_s, u"תסווג לי את הפניות לפי דחיפות"_s}}),
        suggestion(u"s-weekly report"_s,
            {{u"title"_s, say(u"דוח שבועי"_s, u"Weekly report sorter"_s, u"Сортировка недельного отчёта"_s)},
                {u"activity"_s,
                    say(u"ממיין את שורות הדוח לפי לקוח"_s, u"Sorts the report's lines by customer"_s,
                        u"Сортирует строки отчёта по клиентам"_s)},
                {u"note"_s,
                    say(u"רץ כל יום ראשון"_s, u"Runs every Sunday"_s, u"Запускается по воскресеньям"_s)},
                {u"build_title"_s, u"Local notes"_s}, {u"build_url"_s, u"file:///etc/passwd"_s},
                {u"confidence"_s, 0.875},
                {u"cost"_s, QJsonObject {{u"decisions_day"_s, 3}, {u"cost_day_usd"_s, 0.002}}}})};
    // The starting installs, one pending and one installed; the latter has no title, just its
    // slug.
    const QJsonArray installs {
        suggestion(u"i-triage"_s,
            {{u"slug"_s, u"support-triage"_s}, {u"status"_s, u"pending"_s},
                {u"title"_s, say(u"מיון פניות"_s, u"Support triage"_s, u"Сортировка обращений"_s)}}),
        suggestion(u"i-spam"_s, {{u"slug"_s, u"spam-guard"_s}, {u"status"_s, u"installed"_s}})};
    // These systems have no detail page, so a GET of their name answers 404, yet the two with
    // `enabled` can be switched. commit-tagger has no such field and no key in the account's hash,
    // so a write to it answers 404.
    const QJsonArray codeSystems {
        QJsonObject {{u"name"_s, u"repo-labeler"_s}, {u"project"_s, u"hollowquay-web"_s},
            {u"kind"_s, u"decision"_s}, {u"enabled"_s, account.enabled.value(u"repo-labeler"_s)}},
        QJsonObject {{u"name"_s, u"ci-flake-guard"_s}, {u"project"_s, u""_s},
            {u"enabled"_s, account.enabled.value(u"ci-flake-guard"_s)}},
        QJsonObject {{u"name"_s, u"commit-tagger"_s}}};
    // The coach is listed apart from `loops`, but it shares the account's switches and has a
    // detail page like them.
    const QJsonArray system2Systems {QJsonObject {{u"name"_s, coachSystem},
        {u"title"_s, say(u"מאמן System 2"_s, u"System 2 coach"_s, u"Тренер System 2"_s)},
        {u"kind"_s, u"system2"_s}, {u"enabled"_s, account.enabled.value(coachSystem)}}};
    return {{u"loops"_s, loops}, {u"summary"_s, summary}, {u"system2"_s, system2},
        {u"suggestions"_s, suggestions},
        {u"manual"_s,
            QJsonObject {
                {u"title"_s, say(u"מדריך המערכות"_s, u"Systems manual"_s, u"Руководство по системам"_s)},
                {u"rules"_s, manualRuleCount()}, {u"updated"_s, demoStamp(u"2026-12-01"_s)}}},
        {u"store"_s, storeBrief()}, {u"store_installs"_s, installs}, {u"code_systems"_s, codeSystems},
        {u"system2_systems"_s, system2Systems}, {u"local_models"_s, localModels()},
        {u"finetunes"_s, QJsonObject {{u"models"_s, 4}, {u"serving"_s, 1}, {u"outcome_or_public"_s, 2}}}};
}

// 14 days up to 18 December, each through `make(index, day)`.
template <typename Make> QJsonArray fortnight(Make make)
{
    // Days are formatted as two digits with a leading zero: index 0 gives 2026-12-05 and index 13
    // gives 2026-12-18. Just the day number moves, so the range has to stay within the month.
    QJsonArray days;
    for (int i = 0; i < 14; ++i)
        days.append(make(i, u"2026-12-%1"_s.arg(5 + i, 2, 10, QChar(u'0'))));
    return days;
}

// `on` is read from the same hash entry as the row's `enabled`, so the two agree within a reply.
// The time is fixed and does not move when the system is switched.
QJsonObject switchOf(const DecisionsAccount &account, const QString &name, const DecisionWords &say)
{
    return {{u"on"_s, account.enabled.value(name)}, {u"at"_s, demoStamp(u"2026-12-14T08:00:00Z"_s)},
        {u"off_effect"_s,
            say(u"התשובות חוזרות לדרך הרגילה"_s, u"Replies go back to the usual path"_s,
                u"Ответы идут обычным путём"_s)}};
}

// Several fields follow from the number: version 1 is the baseline, version 4 has 400 decisions,
// and the creation day is number + 1, so versions 1 to 4 fall on 2 to 5 December. toneDetail()'s
// baseline and promotion events use those same days.
QJsonObject version(qint64 number, const QString &cohort, double score, double holdout, bool promoted)
{
    return {{u"version"_s, number}, {u"cohort_id"_s, cohort}, {u"is_baseline"_s, number == 1},
        {u"score"_s, score}, {u"holdout_score"_s, holdout}, {u"decisions"_s, 100 * number},
        {u"promoted"_s, promoted},
        {u"instructions"_s, u"Pick the tone of the reply: warm, plain or brief."_s},
        {u"created_at"_s, u"2026-12-%1T10:00:00Z"_s.arg(number + 1, 2, 10, QChar(u'0'))}};
}

QJsonObject toneDetail(const DecisionsAccount &account, const DecisionWords &say)
{
    // The scores tie in with other places: 0.87 of version 4 is the row's best_score, and the
    // holdouts 0.69 and 0.81 of versions 1 and 4 come back in the metrics as baseline_holdout and
    // best_holdout.
    const QJsonArray versions {version(1, u"c-1"_s, 0.71, 0.69, true), version(2, u"c-1"_s, 0.76, 0.74, true),
        version(3, u"c-2"_s, 0.79, 0.78, false), version(4, u"c-2"_s, 0.87, 0.81, true)};
    // Keys are optional here as well: the second event has no message, and the last has neither
    // time, phase nor version.
    const QJsonArray events {
        QJsonObject {{u"cohort_id"_s, u"c-1"_s}, {u"at"_s, demoStamp(u"2026-12-02T10:00:00Z"_s)},
            {u"phase"_s, u"baseline"_s}, {u"kind"_s, u"scored"_s},
            {u"message"_s, say(u"נמדד הבסיס"_s, u"Baseline scored"_s, u"Базовая оценена"_s)},
            {u"version"_s, 1}, {u"score"_s, 0.71}},
        QJsonObject {{u"cohort_id"_s, u"c-2"_s}, {u"at"_s, demoStamp(u"2026-12-05T10:00:00Z"_s)},
            {u"phase"_s, u"evaluating"_s}, {u"kind"_s, u"promoted"_s}, {u"version"_s, 4}, {u"score"_s, 0.87}},
        QJsonObject {{u"kind"_s, u"new_cohort"_s}, {u"message"_s, u"Evaluation set c-2"_s}}};
    QJsonArray log;
    // Gives decisions d-900 to d-905, from 09:10 to 09:15, with the choice alternating from "warm"
    // and the third one wrong. The minute is 10 + i without padding, so i must stay below 50 for a
    // valid time.
    for (int i = 0; i < 6; ++i)
        log.append(QJsonObject {{u"at"_s, demoStamp(u"2026-12-18T09:%1:00Z"_s.arg(10 + i))},
            {u"id"_s, u"d-%1"_s.arg(900 + i)}, {u"caller"_s, u"chat"_s},
            {u"choice"_s, i % 2 ? u"brief"_s : u"warm"_s}, {u"version"_s, 4},
            {u"latency_s"_s, 0.3 + 0.05 * i}, {u"outcome"_s, i == 2 ? u"wrong"_s : u"right"_s}});
    // A longer impact than the row's short one, which stays inside "loop". Its figures are tied by
    // hand: 34 of 40 verified is 0.85, the holdouts 0.81 - 0.69 give the gain of 0.12, and 1240
    // live decisions equal the row's total_decisions.
    const QJsonObject impact {{u"live"_s, true},
        {u"note"_s, say(u"פועל בכל צ'אט"_s, u"Runs in every chat"_s, u"Работает в каждом чате"_s)},
        {u"connection"_s, connection(true)},
        {u"affects"_s,
            QJsonArray {
                QJsonObject {{u"kind"_s, u"automation"_s}, {u"id"_s, u"daily-digest"_s},
                    {u"title"_s, u"Daily digest"_s}, {u"enabled"_s, true}, {u"schedule"_s, u"0 8 * * *"_s},
                    {u"last_run_at"_s, demoStamp(u"2026-12-18T08:00:00Z"_s)}, {u"last_status"_s, u"ok"_s},
                    {u"next_run_at"_s, demoStamp(u"2026-12-19T08:00:00Z"_s)}, {u"failures"_s, 0},
                    {u"via"_s, QJsonArray {u"digest.py"_s, u"mailer"_s}}, {u"source"_s, u"cron"_s}},
                QJsonObject {{u"kind"_s, u"plugin"_s}, {u"id"_s, u"request-reliability"_s}},
                QJsonObject {{u"kind"_s, u"machine"_s}, {u"id"_s, u"m-7"_s}, {u"title"_s, u"Build box"_s},
                    {u"last_status"_s, u"error"_s}, {u"failures"_s, 2}}}},
        {u"automations_on"_s, 1},
        {u"metrics"_s,
            QJsonObject {{u"live_decisions"_s, 1240}, {u"last_24h"_s, 41}, {u"last_7d"_s, 310},
                {u"per_day"_s, fortnight([](int i, const QString &day) {
                     // Rises by 3 a day, from 30 at index 0 to 69 at index 13.
                     return QJsonObject {{u"day"_s, day}, {u"decisions"_s, 30 + 3 * i}};
                 })},
                {u"latency_median_s"_s, 0.4}, {u"latency_p90_s"_s, 1.2}, {u"latency_samples"_s, 310},
                {u"cost_per_decision_usd"_s, 0.0026}, {u"verified"_s, 40}, {u"verified_right"_s, 34},
                {u"verified_accuracy"_s, 0.85}, {u"baseline_holdout"_s, 0.69}, {u"best_holdout"_s, 0.81},
                {u"quality_gain"_s, 0.12}, {u"last_live_at"_s, demoStamp(u"2026-12-18T09:41:07Z"_s)}}},
        {u"log"_s, log}};
    // `on` is the one field here that a write changes. can_install is false because the
    // improvement is installed already, and `loop` names the coach as the system that does the
    // rewriting.
    const QJsonObject improvement {{u"installed"_s, true}, {u"status"_s, u"running"_s},
        {u"on"_s, account.improvementOn.value(toneLoop)}, {u"can_install"_s, false}, {u"loop"_s, coachSystem},
        {u"at"_s, demoStamp(u"2026-12-12T08:00:00Z"_s)},
        {u"what"_s,
            say(u"משכתב את ההוראות כל לילה"_s, u"Rewrites the instructions every night"_s,
                u"Переписывает инструкции каждую ночь"_s)}};
    return {{u"loop"_s, toneRow(account, say)}, {u"versions"_s, versions}, {u"events"_s, events},
        {u"context_summary"_s,
            say(u"לקוחות מבקשים תשובות קצרות יותר"_s, u"Customers ask for shorter replies"_s,
                u"Клиенты просят ответы короче"_s)},
        {u"impact"_s, impact}, {u"switch"_s, switchOf(account, toneLoop, say)},
        {u"improvement"_s, improvement}};
}

// `prev` is the value of the earlier period and `step` the daily change of the series. `unit` is a
// QJsonValue, not a string, so that a caller can pass null for a plain count.
QJsonObject kpi(
    const QString &id, const QString &label, const QJsonValue &unit, double value, double prev, double step)
{
    // The delta is a fraction of the previous value: 0.93 after 0.9 gives about 0.033. A previous
    // value of 0 gives a delta of 0 instead of a division by zero.
    QJsonObject out {{u"id"_s, id}, {u"label"_s, label}, {u"value"_s, value}, {u"prev"_s, prev},
        {u"delta"_s, prev == 0 ? 0 : (value - prev) / prev},
        {u"series"_s, fortnight([value, step](int i, const QString &day) {
             // Counts back from the end, so the last day is exactly `value`: accuracy with a step
             // of 0.002 starts at 0.904 and ends at 0.93. A step of 0 gives a flat line.
             return QJsonObject {{u"day"_s, day}, {u"value"_s, value - step * (13 - i)}};
         })},
        {u"insight"_s, u"Steady over the week"_s}, {u"insight_at"_s, demoStamp(u"2026-12-15T07:00:00Z"_s)}};
    // A null unit leaves the key out of the reply instead of sending "unit": null.
    if (!unit.isNull())
        out.insert(u"unit"_s, unit);
    return out;
}

// Used by the invoice detail alone. It takes no account, so no write changes it; just the language
// does.
QJsonObject performance(const DecisionWords &say)
{
    QJsonObject accuracy
        = kpi(u"accuracy"_s, say(u"דיוק"_s, u"Accuracy"_s, u"Точность"_s), u"percent"_s, 0.93, 0.9, 0.002);
    // Some KPIs carry an extra key that kpi() has no parameter for, so it is inserted afterwards:
    // the verified count here, the total behind "9 of 12" automations, and the direction that
    // counts as good for latency.
    accuracy.insert(u"verified"_s, 40);
    QJsonObject automations = kpi(
        u"automations"_s, say(u"אוטומציות"_s, u"Automations"_s, u"Автоматизации"_s), QJsonValue(), 9, 8, 0);
    automations.insert(u"of"_s, 12);
    QJsonObject latency = kpi(u"latency"_s, say(u"זמן החלטה"_s, u"Decision time"_s, u"Время решения"_s),
        u"seconds"_s, 0.8, 1.1, 0.01);
    // Marks a falling number as the good direction. Its delta is negative, (0.8 - 1.1) / 1.1 or
    // about -0.27, and would otherwise read as a decline.
    latency.insert(u"good"_s, u"down"_s);
    const QJsonArray kpis {accuracy,
        kpi(u"saved"_s, say(u"נחסך"_s, u"Saved"_s, u"Сэкономлено"_s), u"usd"_s, 21.4, 18.0, 0.5), automations,
        latency,
        kpi(u"quality"_s, say(u"איכות"_s, u"Quality"_s, u"Качество"_s), u"points"_s, 4.2, 3.9, 0.05)};
    // The counts add up to 412, the invoice row's total_decisions, and each share is its count
    // over that sum: 300 / 412 is 0.728. The 300 and 17 appear again as texts in invoiceDetail()'s
    // stats.
    const QJsonArray mix {QJsonObject {{u"label"_s, u"approve"_s}, {u"count"_s, 300}, {u"share"_s, 0.728}},
        QJsonObject {{u"label"_s, u"hold"_s}, {u"count"_s, 95}, {u"share"_s, 0.231}},
        QJsonObject {{u"label"_s, u"reject"_s}, {u"count"_s, 17}, {u"share"_s, 0.041}}};
    const QJsonObject insights {{u"week"_s, demoWeek()}, {u"at"_s, demoStamp(u"2026-12-15T07:00:00Z"_s)},
        {u"model"_s, u"claude-opus-4"_s},
        {u"summary"_s,
            say(u"פחות עיכובים באישורים"_s, u"Fewer delays in approvals"_s,
                u"Меньше задержек с одобрением"_s)},
        {u"earlier"_s,
            QJsonArray {
                QJsonObject {{u"week"_s, demoWeek(1)}, {u"summary"_s, u"Two new automations use it"_s}},
                QJsonObject {{u"week"_s, demoWeek(2)}, {u"summary"_s, u"First full week live"_s}}}}};
    return {{u"purpose"_s,
                QJsonObject {{u"what_for"_s,
                                 say(u"מאשר חשבוניות קטנות"_s, u"Approves small invoices"_s,
                                     u"Одобряет небольшие счета"_s)},
                    {u"system_effect"_s, u"Invoices under $200 no longer wait for the owner"_s},
                    {u"performance_effect"_s, u"Approvals take minutes, not days"_s},
                    {u"by"_s, u"claude-opus-4"_s}, {u"at"_s, demoStamp(u"2026-12-15T07:00:00Z"_s)}}},
        {u"kpis"_s, kpis}, {u"mix"_s, mix}, {u"insights"_s, insights},
        {u"next_at"_s, demoStamp(u"2026-12-22T07:00:00Z"_s)}};
}

QJsonObject savingsWindow(qint64 tokens, double saved, double cost)
{
    return {{u"saved_tokens"_s, tokens}, {u"saved_usd"_s, saved}, {u"rux_cost_usd"_s, cost},
        {u"net_usd"_s, saved - cost}};
}

QJsonObject invoiceDetail(const DecisionsAccount &account, const DecisionWords &say)
{
    // Read once and used for both status and can_install, so that the page never offers an install
    // that is already building. The row inside "loop" checks the same set for its own improvement
    // text.
    const bool installing = account.installing.contains(invoiceSystem);
    const QJsonObject system {{u"kind"_s, u"savings"_s},
        {u"kind_label"_s, say(u"חיסכון"_s, u"Savings"_s, u"Экономия"_s)},
        {u"kind_definition"_s, u"Decides in place of a model call and saves its tokens"_s},
        {u"how"_s, u"Reads the invoice and its vendor's history, then approves, holds or rejects"_s},
        {u"off"_s,
            say(u"כל חשבונית מחכה לבעלים"_s, u"Every invoice waits for the owner"_s,
                u"Каждый счёт ждёт владельца"_s)},
        {u"value"_s, u"Small invoices are paid the same day"_s},
        {u"code"_s, QJsonArray {u"billing/approve.py"_s, u"billing/rules.yaml"_s}},
        {u"installed_at"_s, demoStamp(u"2026-11-20T09:00:00Z"_s)},
        {u"source_url"_s, u"https://store.example/invoice-approval"_s}, {u"uses_rux"_s, true}};
    // `today` and d30 repeat the arguments in invoiceRow(), and the saved tokens and amounts of
    // the four windows are repeated in `savings` below. None of these is computed from another, so
    // edit them together.
    const QJsonObject meter {{u"today"_s, window(12, 0.3, 9000, 0.1)}, {u"d7"_s, window(96, 2.1, 70000, 0.8)},
        {u"d30"_s, window(412, 9.75, 300000, 3.0)}, {u"all"_s, window(1400, 31.0, 990000, 9.9)},
        {u"per_day"_s, perDays(2.0, 13.7)},
        {u"days"_s, fortnight([](int i, const QString &day) {
             // Input tokens keep to the 850 per call that window() uses: day 0 has 10 calls and
             // 8500 tokens, day 13 has 23 calls and 19550.
             return QJsonObject {{u"day"_s, day}, {u"calls"_s, 10 + i}, {u"cost_usd"_s, 0.25 + 0.01 * i},
                 {u"saved_usd"_s, 0.1 * i}, {u"input_tokens"_s, 8500 + 850 * i}};
         })},
        {u"since"_s, demoStamp(u"2026-11-20"_s)}, {u"last_at"_s, demoStamp(u"2026-12-18T09:12:00Z"_s)},
        {u"latency_median_s"_s, 1.0}, {u"cost_complete"_s, false}};
    const QJsonObject savings {{u"today"_s, savingsWindow(9000, 0.1, 0.22)},
        {u"d7"_s, savingsWindow(70000, 0.8, 0.6)}, {u"d30"_s, savingsWindow(300000, 3.0, 2.4)},
        {u"all"_s, savingsWindow(990000, 9.9, 7.5)},
        {u"method"_s, u"Model tokens not spent, at the model's price"_s},
        {u"since"_s, demoStamp(u"2026-11-20"_s)}};
    // Values are sent as strings, numbers included. The entry with kind "date" holds a time stamp,
    // and that kind is what tells a reader to format it as one.
    const QJsonArray stats {
        QJsonObject {{u"label"_s, say(u"אושרו"_s, u"Approved"_s, u"Одобрено"_s)}, {u"value"_s, u"300"_s}},
        QJsonObject {{u"label"_s, u"Rules reset"_s}, {u"value"_s, demoStamp(u"2026-12-01T08:00:00Z"_s)},
            {u"kind"_s, u"date"_s}},
        QJsonObject {{u"label"_s, u"חשבוניות שנדחו"_s}, {u"value"_s, u"17"_s}}};
    // `installed` stays false while the improvement is building; an install request moves just
    // status and can_install.
    const QJsonObject improvement {{u"installed"_s, false},
        {u"status"_s, installing ? u"building"_s : u"none"_s}, {u"can_install"_s, !installing},
        {u"what"_s,
            say(u"לולאה שמשפרת את הכללים"_s, u"A loop that improves the rules"_s,
                u"Цикл, который улучшает правила"_s)}};
    QJsonArray log;
    for (int i = 0; i < 4; ++i)
        log.append(QJsonObject {{u"at"_s, demoStamp(u"2026-12-18T08:%1:00Z"_s.arg(10 + i))},
            {u"choice"_s, u"approve"_s}, {u"version"_s, u"rules-3"_s}, {u"latency_s"_s, 1},
            {u"outcome"_s, u"right"_s}});
    const QJsonObject impact {{u"live"_s, true}, {u"connection"_s, connection(true)},
        {u"affects"_s,
            QJsonArray {
                QJsonObject {{u"kind"_s, u"process"_s}, {u"id"_s, u"billing"_s}, {u"title"_s, u"Billing"_s}},
                QJsonObject {{u"kind"_s, u"procedure"_s}, {u"id"_s, u"close-month"_s}}}},
        {u"log"_s, log}};
    const QJsonArray events {
        QJsonObject {{u"at"_s, demoStamp(u"2026-11-20T09:00:00Z"_s)}, {u"kind"_s, u"installed"_s}}};
    return {{u"loop"_s, invoiceRow(account, say)}, {u"versions"_s, QJsonArray {}}, {u"events"_s, events},
        {u"impact"_s, impact}, {u"system"_s, system}, {u"switch"_s, switchOf(account, invoiceSystem, say)},
        {u"meter"_s, meter}, {u"savings"_s, savings}, {u"stats"_s, stats}, {u"improvement"_s, improvement},
        {u"performance"_s, performance(say)}};
}

// The coach has no row builder, as it is not among the listed loops, so its short row is made
// here. Its `enabled` reads the same account entry as the system2_systems entry of the list.
QJsonObject coachDetail(const DecisionsAccount &account, const DecisionWords &say)
{
    const QJsonObject row {{u"name"_s, coachSystem},
        {u"title"_s, say(u"מאמן System 2"_s, u"System 2 coach"_s, u"Тренер System 2"_s)},
        {u"kind"_s, u"system2"_s}, {u"enabled"_s, account.enabled.value(coachSystem)},
        {u"system2_model"_s, u"opus"_s}};
    QJsonObject d7 = window(0, 1.4, 0, 0);
    // window() derives system2_calls from `calls`, which is 0 for the coach, so the real count has
    // to replace the derived 0 afterwards.
    d7.insert(u"system2_calls"_s, 28);
    return {{u"loop"_s, row}, {u"versions"_s, QJsonArray {}}, {u"events"_s, QJsonArray {}},
        {u"system"_s,
            QJsonObject {{u"kind"_s, u"system2"_s}, {u"kind_label"_s, u"System 2"_s},
                {u"how"_s, u"Reads decisions and rewrites instructions in rounds"_s},
                {u"uses_rux"_s, false}}},
        {u"switch"_s, switchOf(account, coachSystem, say)},
        {u"meter"_s,
            QJsonObject {{u"d7"_s, d7}, {u"d30"_s, window(0, 6.8, 0, 0)}, {u"cost_complete"_s, true}}},
        {u"impact"_s,
            QJsonObject {{u"affects"_s,
                             QJsonArray {QJsonObject {{u"kind"_s, u"process"_s}, {u"id"_s, toneLoop}},
                                 QJsonObject {{u"kind"_s, u"process"_s}, {u"id"_s, invoiceSystem}}}},
                {u"log"_s, QJsonArray {}}}}};
}

// An empty result means that the name has no page, which below() turns into a 404. That covers
// unknown names and also systems such as repo-labeler that are listed and can be switched.
std::optional<QJsonObject> detailOf(
    const QString &name, const DecisionsAccount &account, const DecisionWords &say)
{
    if (name == toneLoop)
        return toneDetail(account, say);
    if (name == invoiceSystem)
        return invoiceDetail(account, say);
    if (name == coachSystem)
        return coachDetail(account, say);
    if (name == leadLoop)
        return QJsonObject {{u"loop"_s, leadRow(account, say)},
            {u"versions"_s,
                QJsonArray {
                    QJsonObject {{u"version"_s, u"v2-strict"_s}, {u"score"_s, 0.91}, {u"promoted"_s, true}}}},
            {u"events"_s, QJsonArray {}}, {u"switch"_s, switchOf(account, leadLoop, say)}};
    return std::nullopt;
}

Reply unknownSystem()
{
    return Reply::failure(404, u"not_found"_s, u"No decision system of that name."_s);
}

// The caller must have checked that the name is a known one: insert() would add a new key, and
// below() would then accept that name from there on. The state is set, not toggled, so repeating a
// request changes nothing more.
Reply switchSystem(DecisionsAccount &account, const QString &name, const QJsonObject &body)
{
    // Just a JSON true or false passes. A missing `on`, 1 or "true" answers 400 before anything is
    // written.
    if (!body.value(u"on"_s).isBool())
        return Reply::failure(400, u"bad_request"_s, u"The body must hold on as true or false."_s);
    account.enabled.insert(name, body.value(u"on"_s).toBool());
    return Reply::json(200, {{u"ok"_s, true}, {u"name"_s, name}, {u"on"_s, account.enabled.value(name)}});
}

Reply improve(DecisionsAccount &account, const QString &name, const QJsonObject &body)
{
    // Checked before `on`, so a body holding both installs and leaves the on flag alone. A missing
    // action, or one that is not a string, reads as empty and goes on to the flag. Asking twice is
    // harmless to the state, since the names form a set, and gives the same answer.
    if (body.value(u"action"_s).toString() == u"install") {
        account.installing.insert(name);
        return Reply::json(200, {{u"ok"_s, true}, {u"status"_s, u"building"_s}});
    }
    if (!body.value(u"on"_s).isBool())
        return Reply::failure(400, u"bad_request"_s, u"The body must hold on, or the action install."_s);
    // Stored for whatever known system is named, without asking whether its improvement is
    // installed.
    account.improvementOn.insert(name, body.value(u"on"_s).toBool());
    return Reply::json(200, {{u"ok"_s, true}, {u"on"_s, body.value(u"on"_s).toBool()}});
}

// Below the list: "<name>" (the detail) or "<name>/switch" and "<name>/improvement" (the writes),
// each segment's escapes undone, so "invoices%2Fapprove" names "invoices/approve".
Reply below(Standin &standin, const Seen &seen)
{
    // Splits while the path is still encoded, so an escaped slash stays inside its segment:
    // "invoices%2Fapprove/switch" gives two segments. Decoding first would give three and a 404.
    // split() returns at least one element even for an empty rest, which makes first() valid here.
    const QStringList segments = seen.path.mid(loopsPath.size() + 1).split(u'/');
    if (segments.size() > 2 || segments.first().isEmpty())
        return unknownSystem();
    const QString name = QUrl::fromPercentEncoding(segments.first().toUtf8());
    DecisionsAccount &account = decisionsAccountOf(standin, seen.user);
    const DecisionWords say {seen.queryItem(u"lang"_s)};
    if (segments.size() == 1) {
        // The page is looked up before the method is checked, so a POST to an unknown name answers
        // 404 and a POST to an existing page 405.
        const std::optional<QJsonObject> detail = detailOf(name, account, say);
        if (!detail)
            return unknownSystem();
        if (seen.method != "GET")
            return Reply::wrongMethod();
        // Pages go out through Reply::page with the request's x-qv-have header, as the list does;
        // the answers to writes use Reply::json.
        return Reply::page(compactJson(*detail), seen.header("x-qv-have"));
    }
    // Every listed system can be switched, also those without a page of their own here.
    if (!account.enabled.contains(name))
        return unknownSystem();
    // The checks run in a fixed order that decides the answer when several things are wrong:
    // unknown system 404, wrong method 405, unreadable body 400, and last an unknown operation
    // 404. The account is not changed until all of them have passed.
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body)
        return Reply::badRequest();
    if (segments.at(1) == u"switch")
        return switchSystem(account, name, *body);
    if (segments.at(1) == u"improvement")
        return improve(account, name, *body);
    // Reached by a second segment that is neither operation, including the empty one left by a
    // trailing slash.
    return unknownSystem();
}

} // namespace decision_fixtures

// The router plugin's page (router_plugin_routes.cpp).
void routerPluginRoutes(Standin &standin);
// Both functions are declared by hand here and not through a header, so the parameters must match
// their definitions; a difference shows up when linking, not when compiling.
void systemRoutes(Standin &standin); // system_routes.cpp

// Called to register the routes; the handlers run later, once per request. They hold `standin` by
// reference, so it must outlive them. The demo argument is unnamed because nothing here needs it.
void decisionsRoutes(Standin &standin, const Standin::Demo &)
{
    using namespace decision_fixtures;
    standin.route(loopsPath, [&standin](const Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        const DecisionWords say {seen.queryItem(u"lang"_s)};
        // The reply is built anew for each request, so the edits below touch this copy and not
        // shared data.
        QJsonObject reply = listReply(decisionsAccountOf(standin, seen.user), say);
        // Hands the fixed suggestions to the suggestion code together with the user and puts its
        // answer back under the same key. The base list must be in the reply by now;
        // store_installs goes the same way next.
        reply.insert(u"suggestions"_s,
            decidedSuggestions(standin, seen.user, reply.value(u"suggestions"_s).toArray()));
        reply.insert(u"store_installs"_s,
            storeInstalls(standin, seen.user, reply.value(u"store_installs"_s).toArray()));
        // The manual is the owner's; a member's list still counts the fine-tunes.
        const Accounts::User *user = standin.accounts().user(seen.user);
        // A name without a user record is treated like a member: the null check comes first, so
        // the role is not read and the manual is left out.
        if (!user || user->role != u"owner")
            reply.remove(u"manual"_s);
        return Reply::page(compactJson(reply), seen.header("x-qv-have"));
    });
    // Takes the paths below the list, details and writes alike; below() tells them apart by the
    // number of segments and the method.
    standin.route(loopsPath + u"/*"_s, [&standin](const Seen &seen) { return below(standin, seen); });
    routerPluginRoutes(standin);
    systemRoutes(standin);
    suggestionRoutes(standin);
    storeRoutes(standin);
    manualRoutes(standin);
    finetunesRoutes(standin);
}

} // namespace standin
