#include "standin/system/marketing_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace marketing_fixtures {

using Seen = Standin::Seen;

const QString platformsPath = u"webapi/marketing/platforms"_s;

struct MarketingAccount
{
    bool seeded = false;
    int added = 0;
    QJsonArray platforms;
};

struct MarketingState
{
    QHash<QString, MarketingAccount> accounts; // by user name
};

QJsonObject platform(const QString &id, const QString &name, const QString &logo, const QString &account,
    int automations, int running, int active, const QStringList &devices, const QStringList &devicesHe)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"logo"_s, logo}, {u"account"_s, account},
        {u"automations"_s, automations}, {u"running"_s, running}, {u"active"_s, active},
        {u"devices"_s, QJsonArray::fromStringList(devices)},
        {u"devices_he"_s, QJsonArray::fromStringList(devicesHe)}};
}

MarketingAccount &accountOf(Standin &standin, const QString &user)
{
    MarketingAccount &account = standin.state<MarketingState>().accounts[user];
    if (account.seeded)
        return account;
    account.seeded = true;
    account.platforms = {
        platform(u"linkedin"_s, u"LinkedIn"_s, u"linkedin"_s, u"Orvane Foods"_s, 5, 3, 2,
            {u"Pixel 7"_s, u"Office browser"_s}, {u"פיקסל 7"_s, u"דפדפן משרדי"_s}),
        platform(u"tiktok"_s, u"טיקטוק"_s, QString(), u"@orvane.il"_s, 2, 1, 1, {u"Galaxy A54"_s},
            {u"גלקסי A54"_s}),
        platform(
            u"instagram"_s, u"Instagram"_s, u"instagram"_s, QString(), 3, 0, 1, {u"Cloud phone 2"_s}, {}),
    };
    return account;
}

std::optional<Reply> refusal(Standin &standin, const Seen &seen)
{
    const Accounts::User *user = standin.accounts().user(seen.user);
    if (!user || user->role != u"owner")
        return Reply {403, {}, {}, {}, false};
    return std::nullopt;
}

Reply list(Standin &standin, const Seen &seen)
{
    return Reply::json(200, {{u"platforms"_s, accountOf(standin, seen.user).platforms}});
}

Reply add(Standin &standin, const Seen &seen)
{
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    if (!sent || !sent->value(u"name"_s).isString() || sent->value(u"name"_s).toString().trimmed().isEmpty())
        return Reply::failure(400, u"bad_request"_s, u"A name is required."_s);
    MarketingAccount &account = accountOf(standin, seen.user);
    const QString id = u"added-"_s + QString::number(++account.added);
    account.platforms.append(
        platform(id, sent->value(u"name"_s).toString(), QString(), QString(), 0, 0, 0, {}, {}));
    return Reply::json(200, {{u"ok"_s, true}});
}

} // namespace marketing_fixtures

void marketingRoutes(Standin &standin, const Standin::Demo &)
{
    using namespace marketing_fixtures;
    standin.route(platformsPath, [&standin](const Seen &seen) {
        if (std::optional<Reply> refused = refusal(standin, seen))
            return *refused;
        if (seen.method == "GET")
            return list(standin, seen);
        if (seen.method == "POST")
            return add(standin, seen);
        return Reply::wrongMethod();
    });
}

} // namespace standin
