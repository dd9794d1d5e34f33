#include "standin/system/admin_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace admin_fixtures {

using Seen = Standin::Seen;

QJsonObject overview(const QString &owner)
{
    const auto seat = [](const QString &name, const QString &scope, const QString &role, qint64 runs) {
        return QJsonObject {
            {u"username"_s, name}, {u"account_scope"_s, scope}, {u"role"_s, role}, {u"total_runs"_s, runs}};
    };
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

QJsonObject metrics()
{
    return {
        {u"landing"_s,
            QJsonObject {{u"people"_s, 1840},
                {u"totals"_s, QJsonObject {{u"page_view"_s, 9312}, {u"lead"_s, 212}, {u"signup"_s, 58}}}}},
        {u"funnel"_s, QJsonArray {1, 2, 3}}};
}

QJsonObject saving(double scale)
{
    return {{u"calls"_s, qint64(120 * scale)}, {u"runs"_s, qint64(40 * scale)},
        {u"tokens"_s, qint64(480000 * scale)}, {u"cost_usd"_s, 3.2 * scale},
        {u"lead_cost_usd"_s, 11.5 * scale}, {u"saved_usd"_s, 8.3 * scale}, {u"saved_percent"_s, 72.2}};
}

QJsonObject workspaces(const QString &owner)
{
    const auto member = [](const QString &name, const QJsonValue &scope, qint64 messages, double last,
                            qint64 runs, qint64 judged, qint64 other) {
        QJsonObject one {{u"username"_s, name}, {u"messages"_s, messages}, {u"last_active"_s, last},
            {u"usage_7d"_s,
                QJsonObject {{u"runs"_s, runs}, {u"input_tokens"_s, runs * 9000},
                    {u"output_tokens"_s, runs * 1200}, {u"cost_usd"_s, runs * 0.12}}},
            {u"focus"_s, QJsonObject {{u"judged"_s, judged}, {u"other"_s, other}, {u"pending"_s, 2}}}};
        if (!scope.isUndefined())
            one.insert(u"account_scope"_s, scope);
        return one;
    };
    const double now = 1766100000;
    QJsonObject subagents {{u"lead_model"_s, u"claude-opus-4-5-20251101"_s}, {u"since"_s, now - 30 * 86400},
        {u"week"_s, saving(1)}, {u"all"_s, saving(6)},
        {u"members"_s,
            QJsonObject {{owner, QJsonObject {{u"week"_s, saving(0.6)}, {u"all"_s, saving(4)}}},
                {u"noa"_s, QJsonObject {{u"week"_s, saving(0.4)}, {u"all"_s, saving(2)}}}}}};
    return {{u"workspaces"_s,
        QJsonArray {QJsonObject {{u"id"_s, u"ws-main"_s}, {u"name"_s, u"Orvane Foods"_s},
                        {u"host"_s, u"main.example"_s}, {u"model"_s, u"claude-opus-4-5-20251101"_s},
                        {u"subagent_model"_s, u"claude-sonnet-4-20250514"_s}, {u"subagents"_s, subagents},
                        {u"members"_s,
                            QJsonArray {member(owner, u"u_owner"_s, 940, now - 600, 88, 120, 4),
                                member(u"noa"_s, u"u_noa"_s, 211, now - 86400, 31, 40, 9),
                                member(u"guest"_s, QJsonValue::Undefined, 3, 0, 0, 0, 0)}}},
            QJsonObject {{u"id"_s, u"ws-lab"_s}, {u"name"_s, u""_s}, {u"host"_s, u"lab.example"_s},
                {u"model"_s, u"gpt-5"_s}, {u"members"_s, QJsonArray {}}}}}};
}

QJsonObject usage(const QString &owner)
{
    const auto days = [](double base) {
        QJsonArray out;
        for (int i = 0; i < 7; ++i)
            out.append(QJsonObject {{u"day"_s, u"2026-12-%1"_s.arg(13 + i, 2, 10, QChar(u'0'))},
                {u"messages"_s, base * (i + 1)}, {u"runs"_s, base * (i + 1) / 3},
                {u"tokens"_s, base * 4000 * (i + 1)}, {u"cost_usd"_s, base * 0.05 * (i + 1)},
                {u"quota_percent"_s, base * 0.2 * (i + 1)}});
        return out;
    };
    const auto tally = [](double base) {
        return QJsonObject {{u"messages"_s, base}, {u"runs"_s, base / 3}, {u"tokens"_s, base * 4000},
            {u"cost_usd"_s, base * 0.05}, {u"quota_percent"_s, base * 0.2}};
    };
    const auto person = [&](const QString &scope, const QString &name, const QString &kind, double base) {
        return QJsonObject {{u"scope"_s, scope}, {u"username"_s, name}, {u"kind"_s, kind},
            {u"workspace"_s, u"Orvane Foods"_s}, {u"last_active"_s, 1766100000 - base * 60},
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
    const auto share = [](const QJsonValue &scope, const QJsonValue &name, double percent, bool unmetered) {
        QJsonObject one {{u"scope"_s, scope}, {u"username"_s, name}, {u"share_percent"_s, percent}};
        if (unmetered)
            one.insert(u"unmetered"_s, true);
        return one;
    };
    return {{u"generated_at"_s, u"2026-12-19T12:00:00Z"_s},
        {u"days"_s,
            QJsonArray {u"2026-12-13"_s, u"2026-12-14"_s, u"2026-12-15"_s, u"2026-12-16"_s, u"2026-12-17"_s,
                u"2026-12-18"_s, u"2026-12-19"_s}},
        {u"accounts"_s,
            QJsonArray {
                QJsonObject {{u"id"_s, u"acc-claude"_s}, {u"engine"_s, u"claude"_s},
                    {u"label"_s, u"Team seat"_s}, {u"slots"_s, QJsonArray {1, 2}}, {u"plan"_s, u"max"_s},
                    {u"weekly"_s,
                        QJsonObject {{u"used_percent"_s, 62.5}, {u"remaining_percent"_s, 37.5},
                            {u"resets_at"_s, u"2026-12-22T00:00:00Z"_s}}},
                    {u"week_cost_usd"_s, 84.2}, {u"week_tokens"_s, 4200000},
                    {u"users"_s,
                        QJsonArray {share(u"u_owner"_s, owner, 55, false),
                            share(u"u_noa"_s, u"noa"_s, 30, false),
                            share(QJsonValue::Null, QJsonValue::Null, 15, true)}}},
                QJsonObject {{u"id"_s, u"acc-codex"_s}, {u"engine"_s, u"codex"_s}, {u"plan"_s, u"pro"_s},
                    {u"weekly"_s, QJsonObject {{u"status"_s, u"reconnect"_s}}}, {u"week_cost_usd"_s, 12.0},
                    {u"week_tokens"_s, 900000},
                    {u"users"_s, QJsonArray {share(u"u_test"_s, u"qa-bot"_s, 100, false)}}}}},
        {u"users"_s,
            QJsonArray {person(u"u_owner"_s, owner, u"owner"_s, 12),
                person(u"u_noa"_s, u"noa"_s, u"swe"_s, 8), person(u"u_test"_s, u"qa-bot"_s, u"test"_s, 3)}},
        {u"metered_since"_s,
            QJsonObject {{u"claude_seats"_s, u"2026-11-01T00:00:00Z"_s},
                {u"codex_scope"_s, u"2026-11-15T00:00:00Z"_s}}}};
}

bool isOwner(Standin &standin, const Seen &seen)
{
    const Accounts::User *user = standin.accounts().user(seen.user);
    return user && user->role == u"owner";
}

} // namespace admin_fixtures

using namespace admin_fixtures;

void adminRoutes(Standin &standin, const Standin::Demo &)
{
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
    standin.route(u"webapi/admin/metrics"_s, [&standin](const Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        if (!isOwner(standin, seen))
            return Reply::failure(403, u"forbidden"_s, u"owner only"_s);
        return Reply::json(200, metrics());
    });
}

} // namespace standin
