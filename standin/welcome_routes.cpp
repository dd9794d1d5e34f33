/*
 * Answers GET webapi/plans with a fixed list of three plans, each built as a JSON object by one
 * helper. Registering the route also changes account state: the demo member's plan is set once, at
 * that moment, and not on each request.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "standin/accounts.h"
#include "standin/reply.h"
#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

// `label` fills both `label` and `name`, and `tasks` is thirty times `daily`, so 40 a day gives
// 1200. `key` goes into the link paths unescaped, so it must stay plain URL characters.
QJsonObject plan(const QString &key, const QString &label, qint64 monthly, qint64 yearly, qint64 multiple,
    qint64 daily, qint64 lanes, const QString &intelligence, const QString &description)
{
    return QJsonObject {{u"key"_s, key}, {u"label"_s, label}, {u"name"_s, label}, {u"monthly"_s, monthly},
        {u"yearly"_s, yearly}, {u"tasks"_s, daily * 30}, {u"daily"_s, daily}, {u"usage_multiple"_s, multiple},
        {u"lanes"_s, lanes}, {u"intelligence"_s, intelligence}, {u"description"_s, description},
        {u"links"_s,
            QJsonObject {{u"month"_s, u"https://palivondra.com/plans/"_s + key + u"?period=month"_s},
                {u"year"_s, u"https://palivondra.com/plans/"_s + key + u"?period=year"_s}}}};
}

} // namespace

// The plans catalogue, the same for everyone and served without a cookie; the demo member is
// on the first plan.
void welcomeRoutes(Standin &standin, const Standin::Demo &)
{
    // The account may be absent, and an owner under this name keeps the plan it has.
    if (Accounts::User *member = standin.accounts().user(Standin::memberName.toString());
        member && member->role != u"owner"_s)
        member->plan = u"app_starter"_s;
    standin.route(
        u"webapi/plans"_s,
        [](const Standin::Seen &seen) {
            // The comparison is exact, so HEAD is refused too.
            if (seen.method != "GET")
                return Reply::wrongMethod();
            const QJsonArray plans {
                plan(u"app_starter"_s, u"Starter"_s, 29, 290, 1, 40, 1, u"standard"_s,
                    u"The regular usage, one task at a time."_s),
                plan(u"app_pro"_s, u"Pro"_s, 199, 1990, 10, 400, 3, u"advanced"_s,
                    u"Ten times the usage, three tasks side by side."_s),
                plan(u"app_max"_s, u"Max"_s, 399, 3990, 20, 800, 5, u"frontier"_s,
                    u"Twenty times the usage on the strongest brain."_s),
            };
            return Reply::json(200, {{u"ok"_s, true}, {u"plans"_s, plans}});
        },
        Standin::Access::Anyone);
}

} // namespace standin
