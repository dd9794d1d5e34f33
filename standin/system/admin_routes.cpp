/*
 * Builds the canned answers of an owner-only console and registers the GET handlers that send
 * them. Each request makes its body afresh from literals and the demo clock, so the code here
 * stores nothing between calls. A handler first refuses other methods, then checks the signed-in
 * user's role, and only then builds a body, so a wrong method is answered as such even for a
 * stranger. Three pages share one handler maker that passes the user's name to a builder;
 * transcripts, files and metrics have handlers of their own. Transcript pages are cut from a
 * generated list that tests can also fetch whole.
 */
#include "standin/system/admin_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "standin/demo_time.h"
#include "standin/reply.h"
#include "standin/sample_files.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace admin_fixtures {

using Seen = Standin::Seen;

// The members handler cuts this prefix off by its length, without comparing the text, so it must
// stay equal to the registered route up to the `*`. `filesPrefix` is used in the same way.
constexpr char16_t membersPrefix[] = u"webapi/admin/workspaces/members/";
constexpr char16_t filesPrefix[] = u"webapi/admin/files/";

// The owner's seat takes the name of whoever is signed in, while the other names are fixed. The
// handler maker takes a pointer to this function, so its signature must stay the same as that of
// `workspaces` and `usage`.
QJsonObject overview(const QString &owner)
{
    const auto seat = [](const QString &name, const QString &scope, const QString &role, qint64 runs) {
        return QJsonObject {
            {u"username"_s, name}, {u"account_scope"_s, scope}, {u"role"_s, role}, {u"total_runs"_s, runs}};
    };
    // Name and app are JSON values, not strings, so that an entry can carry a real null: `c2` has
    // a null name and `c3` an empty one.
    const auto connection = [](const QString &id, const QJsonValue &name, const QJsonValue &app,
                                const QString &toolkit, const QString &status) {
        return QJsonObject {{u"id"_s, id}, {u"name"_s, name}, {u"app"_s, app}, {u"toolkit"_s, toolkit},
            {u"status"_s, status}};
    };
    return {{u"seats"_s,
                QJsonArray {seat(owner, u"u_owner"_s, u"owner"_s, 1284),
                    seat(u"noa"_s, u"u_noa"_s, u"member"_s, 312),
                    seat(u"member"_s, u"u_member"_s, u"member"_s, 47)}},
        {u"connections"_s,
            QJsonArray {connection(u"c1"_s, u"Sales mail"_s, u"gmail"_s, u"mail"_s, u"ACTIVE"_s),
                connection(u"c2"_s, QJsonValue::Null, u"slack"_s, u"chat"_s, u"connected"_s),
                connection(u"c3"_s, u""_s, u"notion"_s, u"docs"_s, u"pending"_s),
                connection(u"c4"_s, u"Calendar"_s, u"calendar"_s, u"cal"_s, u"expired"_s),
                connection(u"c5"_s, u"Drive"_s, u"drive"_s, u"files"_s, u"paused"_s)}},
        {u"quota"_s, 10}};
}

// Takes no owner name, so it does not fit the handler maker's function pointer and is served by a
// separate handler.
QJsonObject metrics()
{
    return {
        {u"landing"_s,
            QJsonObject {{u"people"_s, 1840},
                {u"totals"_s, QJsonObject {{u"page_view"_s, 9312}, {u"lead"_s, 212}, {u"signup"_s, 58}}}}},
        {u"funnel"_s, QJsonArray {1, 2, 3}}};
}

// Scales all the amounts together so that they stay consistent: 11.5 - 3.2 = 8.3 saved, and 8.3 /
// 11.5 is 72.2 percent. The scale cancels out of that ratio, which is why the percent is a
// constant. Counts are cut to whole numbers. Scale 6 gives 720 calls, 240 runs and 49.8 saved.
QJsonObject saving(double scale)
{
    return {{u"calls"_s, qint64(120 * scale)}, {u"runs"_s, qint64(40 * scale)},
        {u"tokens"_s, qint64(480000 * scale)}, {u"cost_usd"_s, 3.2 * scale},
        {u"lead_cost_usd"_s, 11.5 * scale}, {u"saved_usd"_s, 8.3 * scale}, {u"saved_percent"_s, 72.2}};
}

// Works back from the amount saved: the cost is half of it and the lead cost one and a half times,
// so their difference is `saved` again and the share is 1 / 1.5, or 66.7 percent. For 5.0 that is
// 100 calls, 25 runs, a cost of 2.5 and a lead cost of 7.5.
QJsonObject savedAll(double saved)
{
    return {{u"calls"_s, qint64(saved * 20)}, {u"runs"_s, qint64(saved * 5)},
        {u"tokens"_s, qint64(saved * 90000)}, {u"cost_usd"_s, saved / 2}, {u"lead_cost_usd"_s, saved * 1.5},
        {u"saved_usd"_s, saved}, {u"saved_percent"_s, 66.7}};
}

QJsonObject workspaces(const QString &owner)
{
    // The week's tokens and cost are derived from the run count, so they cannot drift apart: 88
    // runs give 792,000 input tokens, 105,600 output tokens and 10.56 USD. `last` is a time on the
    // demo clock; the guest gets 0 instead of one.
    const auto member = [](const QString &name, const QJsonValue &scope, qint64 messages, double last,
                            qint64 runs, qint64 judged, qint64 other) {
        QJsonObject one {{u"username"_s, name}, {u"messages"_s, messages}, {u"last_active"_s, last},
            {u"usage_7d"_s,
                QJsonObject {{u"runs"_s, runs}, {u"input_tokens"_s, runs * 9000},
                    {u"output_tokens"_s, runs * 1200}, {u"cost_usd"_s, runs * 0.12}}},
            {u"focus"_s, QJsonObject {{u"judged"_s, judged}, {u"other"_s, other}, {u"pending"_s, 2}}}};
        // Without an account scope the key is left out, not sent as null; the guest is that case.
        if (!scope.isUndefined())
            one.insert(u"account_scope"_s, scope);
        return one;
    };
    const double now = demoNow();
    // The members rank differently by period: in the week the owner saves most (0.6, then 0.4 and
    // 0.1), over all time noa does (5.0, then the guest with 3.0 and the owner with 1.0). The keys
    // are user names, not scopes, and must match the `username` of the member rows below.
    QJsonObject subagents {{u"lead_model"_s, u"claude-opus-4-5-20251101"_s}, {u"since"_s, now - 30 * 86400},
        {u"week"_s, saving(1)}, {u"all"_s, saving(6)},
        {u"members"_s,
            QJsonObject {{owner, QJsonObject {{u"week"_s, saving(0.6)}, {u"all"_s, savedAll(1.0)}}},
                {u"noa"_s, QJsonObject {{u"week"_s, saving(0.4)}, {u"all"_s, savedAll(5.0)}}},
                {u"guest"_s, QJsonObject {{u"week"_s, saving(0.1)}, {u"all"_s, savedAll(3.0)}}}}}};
    // Switched with no date known, and no savings per member.
    QJsonObject trial {{u"lead_model"_s, u"claude-opus-4-5-20251101"_s}, {u"since"_s, 0},
        {u"week"_s, saving(0.2)}, {u"all"_s, saving(0.5)}};
    // The workspaces differ in the keys they have: `ws-lab` has neither `subagent_model` nor
    // `subagents` and an empty member list, and `ws-trial` has an empty host. Filling them in
    // evenly would lose the cases of absent and empty values.
    return {{u"workspaces"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"ws-main"_s}, {u"name"_s, u"Orvane Foods"_s},
                        {u"host"_s, u"main.example"_s}, {u"model"_s, u"claude-opus-4-5-20251101"_s},
                        {u"subagent_model"_s, u"claude-sonnet-4-20250514"_s}, {u"subagents"_s, subagents},
                        {u"members"_s,
                            QJsonArray {member(owner, u"u_owner"_s, 940, now - 600, 88, 120, 4),
                                member(u"noa"_s, u"u_noa"_s, 211, now - 86400, 31, 40, 9),
                                member(u"guest"_s, QJsonValue::Undefined, 3, 0, 0, 0, 0)}}},
            QJsonObject {{u"id"_s, u"ws-lab"_s}, {u"name"_s, u""_s}, {u"host"_s, u"lab.example"_s},
                {u"model"_s, u"gpt-5"_s}, {u"members"_s, QJsonArray {}}},
            QJsonObject {{u"id"_s, u"ws-trial"_s}, {u"name"_s, u"ניסיון"_s}, {u"host"_s, u""_s},
                {u"model"_s, u"claude-opus-4-5-20251101"_s},
                {u"subagent_model"_s, u"claude-sonnet-4-20250514"_s}, {u"subagents"_s, trial},
                {u"members"_s, QJsonArray {member(u"member"_s, u"u_member"_s, 1, now - 7200, 2, 10, 3)}}}}}};
}

// A designer with ten days, an account the page does not list, and a share without a percent.
// Her week is her last seven days, as the page's days and week both show it.
QJsonObject dana()
{
    QJsonArray daily;
    // Must hold the same keys as a day's figures, since the loop below walks the keys of this
    // object and looks each one up in the day. A figure missing here would not be summed.
    QJsonObject week {{u"messages"_s, 0.0}, {u"runs"_s, 0.0}, {u"tokens"_s, 0.0}, {u"cost_usd"_s, 0.0},
        {u"quota_percent"_s, 0.0}};
    for (int i = 0; i < 10; ++i) {
        // The figures rise with i, over the 10th to the 19th. The fifth day (i = 4) has a null
        // quota percent, so one day has usage but no share.
        const QJsonObject day {{u"day"_s, demoStamp(u"2026-12-%1"_s.arg(10 + i, 2, 10, QChar(u'0')))},
            {u"messages"_s, 3 + i}, {u"runs"_s, i}, {u"tokens"_s, 1234.9 * (i + 1)}, {u"cost_usd"_s, 0.4 * i},
            {u"quota_percent"_s, i == 4 ? QJsonValue(QJsonValue::Null) : QJsonValue(0.5 * i)}};
        daily.append(day);
        // The first three days are listed but not summed. That leaves i = 3 to 9, the 13th to the
        // 19th, the same seven dates that `usage` lists; a change to the count of ten needs a
        // change here too.
        if (i < 3)
            continue;
        for (auto figure = week.begin(); figure != week.end(); ++figure)
            *figure = std::round((figure->toDouble() + day.value(figure.key()).toDouble()) * 10) / 10;
    }
    // `today` repeats the last day of the loop by hand: i = 9 gives 12 messages and a quota of
    // 4.5. Change both together.
    return {{u"scope"_s, u"u_dana"_s}, {u"username"_s, u"dana"_s}, {u"kind"_s, u"design"_s},
        {u"workspace"_s, u"Orvane Foods"_s}, {u"last_active"_s, demoNow() - 7200},
        {u"accounts"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"acc-night"_s}, {u"engine"_s, u"claude"_s},
                            {u"label"_s, u"Night shift seat with a rather long name"_s}},
                QJsonObject {
                    {u"id"_s, u"acc-gone"_s}, {u"engine"_s, u"codex"_s}, {u"label"_s, u"Retired"_s}}}},
        {u"today"_s, QJsonObject {{u"messages"_s, 12}, {u"quota_percent"_s, 4.5}}}, {u"week"_s, week},
        {u"daily"_s, daily},
        {u"quota_by_account"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"acc-night"_s}, {u"percent"_s, 40}},
                QJsonObject {{u"id"_s, u"acc-gone"_s}, {u"percent"_s, 7.5}}}}};
}

// A person without a scope, known by the user name alone; no days recorded.
QJsonObject lonely(const QString &name, const QString &kind, double messages)
{
    // There is no `week`, `workspace` or `quota_by_account` here, unlike for the other people.
    // `last_active` is 0 even when there are messages today, as with the 2 of `kiosk`.
    return {{u"scope"_s, u""_s}, {u"username"_s, name}, {u"kind"_s, kind}, {u"last_active"_s, 0},
        {u"accounts"_s, QJsonArray {}}, {u"today"_s, QJsonObject {{u"messages"_s, messages}}},
        {u"daily"_s, QJsonArray {}}};
}

QJsonObject usage(const QString &owner)
{
    // A person's seven days add up to their week, and the last of them is their today.
    const auto days = [](double base) {
        // The weights add up to 7 and the last is 1.0, which makes the rule above hold. For base
        // 12 the days are 9.6, 14.4, 10.8, 13.2, 12, 12 and 12, in sum 84, the same as `tally(12 *
        // 7)`.
        constexpr std::array<double, 7> weights {0.8, 1.2, 0.9, 1.1, 1.0, 1.0, 1.0};
        QJsonArray out;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            const double day = base * weights.at(i);
            // i runs from 0 to 6, so the dates match the `days` array of the answer. The factors
            // for runs, tokens, cost and quota must stay those of `tally`, or the days no longer
            // add up to the week.
            out.append(QJsonObject {{u"day"_s, demoStamp(u"2026-12-%1"_s.arg(13 + i, 2, 10, QChar(u'0')))},
                {u"messages"_s, day}, {u"runs"_s, day / 3}, {u"tokens"_s, day * 4000},
                {u"cost_usd"_s, day * 0.05}, {u"quota_percent"_s, day * 0.2}});
        }
        return out;
    };
    const auto tally = [](double base) {
        return QJsonObject {{u"messages"_s, base}, {u"runs"_s, base / 3}, {u"tokens"_s, base * 4000},
            {u"cost_usd"_s, base * 0.05}, {u"quota_percent"_s, base * 0.2}};
    };
    // `base` drives all figures of a person. The owner's 12 gives 12 messages today, 84 in the
    // week, activity 720 seconds ago, and 12 and 6 percent on the two accounts. A base below 1
    // gives fractions: `qa-load` with 0.5 has half a message today.
    const auto person = [&](const QString &scope, const QString &name, const QString &kind, double base) {
        return QJsonObject {{u"scope"_s, scope}, {u"username"_s, name}, {u"kind"_s, kind},
            {u"workspace"_s, u"Orvane Foods"_s}, {u"last_active"_s, demoNow() - base * 60},
            {u"accounts"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"acc-claude"_s}, {u"engine"_s, u"claude"_s},
                                {u"label"_s, u"Team seat"_s}},
                    QJsonObject {
                        {u"id"_s, u"acc-codex"_s}, {u"engine"_s, u"codex"_s}, {u"label"_s, u"Codex"_s}}}},
            {u"today"_s, tally(base)}, {u"week"_s, tally(base * 7)}, {u"daily"_s, days(base)},
            {u"quota_by_account"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"acc-claude"_s}, {u"percent"_s, base}},
                    QJsonObject {{u"id"_s, u"acc-codex"_s}, {u"percent"_s, base / 2}}}}};
    };
    // Scope and name are JSON values so that a share can belong to nobody: the third user of
    // `acc-claude` has null for both. The `unmetered` key is present only when true.
    const auto share = [](const QJsonValue &scope, const QJsonValue &name, double percent, bool unmetered) {
        QJsonObject one {{u"scope"_s, scope}, {u"username"_s, name}, {u"share_percent"_s, percent}};
        if (unmetered)
            one.insert(u"unmetered"_s, true);
        return one;
    };
    // The accounts vary in what `weekly` holds: both percents with a reset time, a status alone, a
    // status with a percent, the remaining percent alone, or no `weekly` at all for `acc-spare`.
    // The shares of `acc-claude` make 55 + 30 + 15 = 100. People refer to accounts by id, so a
    // renamed id has to change in `person` and `dana()` too.
    return {{u"generated_at"_s, demoStamp(u"2026-12-19T12:00:00Z"_s)},
        {u"days"_s,
            QJsonArray {demoStamp(u"2026-12-13"_s), demoStamp(u"2026-12-14"_s), demoStamp(u"2026-12-15"_s),
                demoStamp(u"2026-12-16"_s), demoStamp(u"2026-12-17"_s), demoStamp(u"2026-12-18"_s),
                demoStamp(u"2026-12-19"_s)}},
        {u"accounts"_s,
            QJsonArray {
                QJsonObject {{u"id"_s, u"acc-claude"_s}, {u"engine"_s, u"claude"_s},
                    {u"label"_s, u"Team seat"_s}, {u"slots"_s, QJsonArray {1, 2}}, {u"plan"_s, u"max"_s},
                    {u"weekly"_s,
                        QJsonObject {{u"used_percent"_s, 62.5}, {u"remaining_percent"_s, 37.5},
                            {u"resets_at"_s, demoStamp(u"2026-12-22T00:00:00Z"_s)}}},
                    {u"week_cost_usd"_s, 84.2}, {u"week_tokens"_s, 4200000},
                    {u"users"_s,
                        QJsonArray {share(u"u_owner"_s, owner, 55, false),
                            share(u"u_noa"_s, u"noa"_s, 30, false),
                            share(QJsonValue::Null, QJsonValue::Null, 15, true)}}},
                QJsonObject {{u"id"_s, u"acc-codex"_s}, {u"engine"_s, u"codex"_s}, {u"plan"_s, u"pro"_s},
                    {u"weekly"_s, QJsonObject {{u"status"_s, u"reconnect"_s}}}, {u"week_cost_usd"_s, 12.0},
                    {u"week_tokens"_s, 900000},
                    {u"users"_s, QJsonArray {share(u"u_test"_s, u"qa-bot"_s, 100, false)}}},
                QJsonObject {{u"id"_s, u"acc-night"_s}, {u"engine"_s, u"claude"_s},
                    {u"label"_s, u"Night shift seat with a rather long name"_s}, {u"plan"_s, u"pro max"_s},
                    {u"weekly"_s, QJsonObject {{u"status"_s, u"unavailable"_s}, {u"used_percent"_s, 91}}},
                    {u"week_cost_usd"_s, 0.0},
                    {u"users"_s,
                        QJsonArray {QJsonObject {{u"scope"_s, u"u_dana"_s}, {u"username"_s, u"dana"_s}},
                            share(u"u_owner"_s, owner, 12.5, false)}}},
                QJsonObject {{u"id"_s, u"acc-spare"_s}, {u"engine"_s, u"gemini"_s}, {u"label"_s, u""_s},
                    {u"plan"_s, u"TEAM PLUS"_s}},
                QJsonObject {{u"id"_s, u"acc-bonus"_s}, {u"engine"_s, u"codex"_s},
                    {u"label"_s, u"Bonus credits"_s},
                    {u"weekly"_s,
                        QJsonObject {{u"remaining_percent"_s, 20},
                            {u"resets_at"_s, demoStamp(u"2026-12-21T18:30:00Z"_s)}}},
                    {u"week_tokens"_s, 1250000}}}},
        {u"users"_s,
            QJsonArray {person(u"u_owner"_s, owner, u"owner"_s, 12),
                person(u"u_noa"_s, u"noa"_s, u"swe"_s, 8), person(u"u_test"_s, u"qa-bot"_s, u"test"_s, 3),
                dana(), lonely(u"kiosk"_s, u"Test"_s, 2), lonely(u"shared"_s, u"design"_s, 0),
                lonely(u"studio"_s, u"design"_s, 5), person(u"u_test2"_s, u"qa-nightly"_s, u"test"_s, 1),
                person(u"u_test3"_s, u"qa-load"_s, u"test"_s, 0.5)}},
        {u"metered_since"_s, QJsonObject {{u"codex_scope"_s, demoStamp(u"2026-11-15T00:00:00Z"_s)}}}};
}

// The URL is passed in, not built from the id, because two of the attachments point outside the
// files route.
QJsonObject file(const QString &id, const QString &name, const QString &mime, const QString &url)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"mime"_s, mime}, {u"url"_s, url}};
}

// Role, text, title and seq depend on the index alone, so pages cut from separate calls fit
// together. Only `created_at` follows the demo clock. A scope without a total gets an empty array.
QJsonArray messagesOf(const QString &scope)
{
    const int total = scope == u"u_noa" ? 180 : scope == u"u_owner" ? 12 : scope == u"u_member" ? 4 : 0;
    // Messages are 900 seconds apart and the last one, at `start + (total - 1) * 900`, is 15
    // minutes old. The first of `u_noa` is 162,000 seconds old, just under two days.
    const double start = demoNow() - total * 900;
    const QString projects[] = {u"Roof repair"_s, u"מטבח חדש"_s, u"Quarterly report"_s};
    QJsonArray out;
    for (int i = 0; i < total; ++i) {
        const bool user = i % 2 == 0;
        // A request and its answer share one turn: i = 6 and 7 are both turn 3. Text, title and
        // focus go by the turn, so the pair matches.
        const int turn = i / 2;
        QString text;
        // Turn 1 asks in Hebrew with Markdown, turn 3 asks about dinner, and turn 2 falls through
        // to the text with HTML tags, so a few messages already mix both markups and both writing
        // directions.
        if (user)
            text = turn % 3 == 1 ? u"אפשר **לסכם** את הפגישה עם הספק? תודה"_s
                : turn % 7 == 3
                ? u"What should I cook tonight? Something **quick**."_s
                : u"Please draft the <code>status</code> note for the roof job, turn %1."_s.arg(turn);
        else
            text = turn % 3 == 1
                ? u"בטח. **סיכום:**\n- מחיר סופי\n- לוח זמנים"_s
                : u"Here is the draft:\n\n1. Scope\n2. <i>Costs</i>\n3. Next steps (turn %1)"_s.arg(turn);
        QJsonArray attachments;
        // Holds for i = 2, 32, 62 and so on, which are requests since the index is even. Each
        // scope with messages has the one at i = 2; `u_noa` has six.
        if (i % 30 == 2) {
            attachments.append(
                file(u"adm-photo"_s, u"roof.png"_s, u"image/png"_s, u"/webapi/admin/files/adm-photo"_s));
            attachments.append(file(
                u"adm-quote"_s, u"quote.pdf"_s, u"application/pdf"_s, u"/webapi/admin/files/adm-quote"_s));
            // This link and the next lead out of the admin files route. The next one does start
            // with `/webapi/admin/` as text, and only resolving its `..` shows where it leads.
            attachments.append(
                file(u"outside"_s, u"elsewhere.png"_s, u"image/png"_s, u"/webapi/files/f-photo"_s));
            attachments.append(
                file(u"climb"_s, u"me.json"_s, u"application/json"_s, u"/webapi/admin/../auth/me"_s));
        }
        // Seq rises by 3 from 1000, so it has gaps and is no index: `u_noa` ends at 1000 + 179 * 3
        // = 1537. The second message has the time 0. Turns 0, 5 and 10 take the three project
        // titles, turn 15 starts over, and the turns between have an empty title.
        out.append(QJsonObject {{u"seq"_s, 1000 + i * 3}, {u"role"_s, user ? u"user"_s : u"assistant"_s},
            {u"text"_s, text}, {u"created_at"_s, i == 1 ? 0.0 : start + i * 900},
            {u"project_title"_s, turn % 5 == 0 ? projects[turn / 5 % 3] : QString()},
            {u"attachments"_s, attachments},
            // The agent's answers to off-work requests are judged too; only requests carry the mark.
            {u"focus"_s, turn % 7 == 3 ? u"other"_s : u"work"_s}});
    }
    return out;
}

// The owner is `demo` here whatever name is signed in, as only the scope gets this far. An empty
// result tells `transcriptPage` that the member is unknown.
QString memberName(const QString &scope)
{
    if (scope == u"u_noa")
        return u"noa"_s;
    if (scope == u"u_member")
        return u"member"_s;
    return scope == u"u_owner" ? u"demo"_s : QString();
}

// Cuts the newest `limit` messages older than `before` out of the full list. For `u_noa` and limit
// 50 the first page is i = 130 to 179, seq 1390 to 1537; passing 1390 back as `before` gives i =
// 80 to 129, with no overlap and no gap.
QJsonObject transcriptPage(const QString &scope, std::optional<qint64> before, int limit)
{
    const QJsonArray all = messagesOf(scope);
    qsizetype end = all.size();
    if (before) {
        end = 0;
        // Counts the messages with a seq below `before`, which is itself left out. Stopping at the
        // first that is not below works because seq rises through the list. A `before` of 1000 or
        // less gives an empty page, one past the last seq the newest page.
        while (end < all.size() && all[end].toObject()[u"seq"_s].toInteger() < *before)
            ++end;
    }
    // `end - limit` is negative when fewer messages are left than asked for, so it is held at 0:
    // `u_owner` with limit 50 gets all 12 and `has_more` is false.
    const qsizetype begin = std::max<qsizetype>(0, end - limit);
    QJsonArray page;
    for (qsizetype i = begin; i < end; ++i)
        page.append(all[i]);
    const QString name = memberName(scope);
    // An unknown scope is answered with a null member and no messages, not with an error.
    // `has_more` speaks of older messages only.
    return {
        {u"member"_s,
            name.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QJsonObject {{u"username"_s, name}})},
        {u"messages"_s, page}, {u"has_more"_s, begin > 0}};
}

// Goes by the stored role, not by the name. A null user counts as not the owner, and testing it
// first keeps the role from being read through a null pointer.
bool isOwner(Standin &standin, const Seen &seen)
{
    const Accounts::User *user = standin.accounts().user(seen.user);
    return user && user->role == u"owner";
}

} // namespace admin_fixtures

using namespace admin_fixtures;

// Uses the same generator as the pages, so seqs and texts match theirs; there is no limit here.
QJsonArray memberMessages(const QString &scope)
{
    return messagesOf(scope);
}

void adminRoutes(Standin &standin, const Standin::Demo &)
{
    // Turns a builder into a handler. The inner lambda copies the function pointer and refers to
    // `standin` itself, not to this local, so the handlers outlast this function but not the
    // `Standin`. The `X-QV-Have` header of the request goes to `Reply::page` with the compact
    // JSON.
    const auto page = [&standin](QJsonObject (*make)(const QString &)) {
        return [&standin, make](const Seen &seen) {
            if (seen.method != "GET")
                return Reply::wrongMethod();
            if (!isOwner(standin, seen))
                return Reply::failure(403, u"forbidden"_s, u"owner only"_s);
            return Reply::page(
                QJsonDocument(make(seen.user)).toJson(QJsonDocument::Compact), seen.header("X-QV-Have"));
        };
    };
    standin.route(u"webapi/admin/overview"_s, page(&overview));
    standin.route(u"webapi/admin/workspaces"_s, page(&workspaces));
    standin.route(u"webapi/admin/usage"_s, page(&usage));
    standin.route(u"webapi/admin/workspaces/members/*"_s, [&standin](const Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        if (!isOwner(standin, seen))
            return Reply::failure(403, u"forbidden"_s, u"owner only"_s);
        const QString rest = seen.path.mid(qsizetype(std::char_traits<char16_t>::length(membersPrefix)));
        // The split comes before the percent-decoding, so a `%2F` still in the path stays part of
        // the scope. Exactly two parts are accepted: `u_noa/messages` passes, while `u_noa`,
        // `/messages` and `u_noa/messages/1` get a 404.
        const QStringList parts = rest.split(u'/');
        if (parts.size() != 2 || parts[1] != u"messages" || parts[0].isEmpty())
            return Reply::failure(404, u"not_found"_s, u"No such member"_s);
        const QString scope = QUrl::fromPercentEncoding(parts[0].toUtf8());
        bool fine = true;
        // A missing or empty limit means 50 and leaves `fine` true. A word sets it to false and
        // ends as a bad request, as do 0 and 201; 1 and 200 pass.
        const int limit = seen.queryItem(u"limit"_s).isEmpty() ? 50 : seen.queryItem(u"limit"_s).toInt(&fine);
        std::optional<qint64> before;
        // Left unset when the item is missing or empty, which means the newest page; a default of
        // 0 would give an empty one.
        if (!seen.queryItem(u"before"_s).isEmpty()) {
            bool number = false;
            before = seen.queryItem(u"before"_s).toLongLong(&number);
            // Keeps a good `before` from covering up a limit that failed.
            fine = fine && number;
        }
        if (!fine || limit < 1 || limit > 200)
            return Reply::badRequest();
        return Reply::json(200, transcriptPage(scope, before, limit));
    });
    standin.route(u"webapi/admin/files/*"_s, [&standin](const Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        if (!isOwner(standin, seen))
            return Reply::failure(403, u"forbidden"_s, u"owner only"_s);
        const QString id = seen.path.mid(qsizetype(std::char_traits<char16_t>::length(filesPrefix)));
        // The whole rest of the path must equal the id, so `adm-photo/x` ends in the 404. The ids
        // have to match the links made in `messagesOf`.
        if (id == u"adm-photo")
            return Reply {200, "image/png",
                SampleFiles::png(240, 150,
                    [](int x, int y) -> SampleFiles::Rgb {
                        // Each channel stays within 0 to 255 over 240 by 150 pixels: red falls
                        // from 200 to 81, green rises from 120 to 194 and blue from 60 to 139. In
                        // a picture wider than 402 red would go below 0 and wrap.
                        return {quint8(200 - x / 2), quint8(120 + y / 2), quint8(60 + x / 3)};
                    }),
                {{"Content-Disposition", "inline; filename=\"roof.png\""}}, false};
        if (id == u"adm-quote")
            return Reply {200, "application/pdf", SampleFiles::pdf("Roof quote: 4,200 USD"),
                {{"Content-Disposition", "inline; filename=\"quote.pdf\""}}, false};
        return Reply::failure(404, u"not_found"_s, u"No such file"_s);
    });
    standin.route(u"webapi/admin/metrics"_s, [&standin](const Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        if (!isOwner(standin, seen))
            return Reply::failure(403, u"forbidden"_s, u"owner only"_s);
        return Reply::json(200, metrics());
    });
}

} // namespace standin
