#include "standin/knowledge/portal_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

const QString portalPath = u"webapi/site-apis"_s;
// A credential or argument with this value gets a bare 500.
const QString serverError = u"server error"_s;
// A stored password with this value fails every verify run.
const QString failsCheck = u"fails-check"_s;

struct Action
{
    QString name;
    QString title;
    QJsonObject titles;
    bool writes = false;
    QStringList params;
    bool verified = false;
    double verifiedAt = 0;
    std::optional<QJsonObject> last;
    QStringList resultLines;
};

struct Site
{
    QString id;
    QString name;
    QString url;
    QString category;
    QString rail;
    QStringList auth;
    QString state;
    QString note;
    QJsonObject notes;
    QJsonObject categoryTitle;
    QJsonArray workflow;
    QList<Action> actions;
    // On file: the user name and which secrets, never the secrets themselves.
    QString user;
    bool password = false;
    bool cookies = false;
    bool token = false;
    bool checkFails = false;
    // Credentials on file that no longer work (an expired token): every run fails with this,
    // the check included, until new ones are sent.
    QString stale;
    // The run under way, if any.
    bool running = false;
    qint64 runEndsAt = 0; // ms since 1970
    qint64 runStartedAt = 0;
    QString runAction;
    QJsonObject runArgs;
};

struct PortalState
{
    bool seeded = false;
    int runMs = 3000;
    QList<Site> sites;
};

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QJsonObject tri(const QString &he, const QString &en, const QString &ru)
{
    return {{u"he"_s, he}, {u"en"_s, en}, {u"ru"_s, ru}};
}

Action action(const QString &name, const QJsonObject &titles, QStringList params = {}, bool writes = false)
{
    Action out;
    out.name = name;
    out.title = titles.value(u"en"_s).toString();
    out.titles = titles;
    out.params = std::move(params);
    out.writes = writes;
    return out;
}

Action verifyAction()
{
    return action(u"verify"_s,
        tri(u"בדיקה שהכניסה לאתר עובדת"_s, u"Check that signing in works"_s,
            u"Проверить, что вход работает"_s));
}

QList<Site> demoSites()
{
    const double dayAgo = double(nowMs()) / 1000.0 - 86400;

    Site shop;
    shop.id = u"shopright"_s;
    shop.name = u"ShopRight"_s;
    shop.url = u"https://shopright.example"_s;
    shop.category = u"shopping"_s;
    shop.rail = u"browser"_s;
    shop.auth = {u"cookies"_s, u"password"_s};
    shop.state = u"ready"_s;
    shop.note = u"Orders and parcels of the **household** account."_s;
    shop.notes = tri(u"הזמנות וחבילות של חשבון **הבית**."_s,
        u"Orders and parcels of the **household** account."_s, u"Заказы и посылки **семейного** аккаунта."_s);
    shop.categoryTitle = tri(u"קניות"_s, u"Shopping"_s, u"Покупки"_s);
    shop.workflow
        = {tri(u"פותחים את האתר בדפדפן"_s, u"Open the site in the browser"_s, u"Открыть сайт в браузере"_s),
            tri(u"נכנסים עם המשתמש השמור"_s, u"Sign in with the stored user"_s,
                u"Войти под сохранённым пользователем"_s),
            tri(u"קוראים את רשימת ההזמנות"_s, u"Read the list of orders"_s, u"Прочитать список заказов"_s)};
    Action shopVerify = verifyAction();
    shopVerify.verified = true;
    shopVerify.verifiedAt = dayAgo;
    shopVerify.last = QJsonObject {{u"ok"_s, true}, {u"at"_s, dayAgo}, {u"seconds"_s, 4.2}};
    shopVerify.resultLines = {u"Signed in as dana@example.com."_s};
    Action orders
        = action(u"order_history"_s, tri(u"היסטוריית ההזמנות"_s, u"Order history"_s, u"История заказов"_s));
    orders.verified = true;
    orders.verifiedAt = dayAgo;
    orders.last = QJsonObject {{u"ok"_s, true}, {u"at"_s, dayAgo}, {u"seconds"_s, 7.5}};
    orders.resultLines = {u"#1041 · Kettle · delivered"_s, u"#1042 · Desk lamp · delivered"_s,
        u"#1043 · Batteries · delivered"_s, u"#1044 · Tea · on its way"_s, u"#1045 · Shelf · ordered"_s,
        u"#1046 · Towels · ordered"_s};
    shop.actions = {shopVerify, orders,
        action(u"track_parcel"_s, tri(u"מעקב אחר חבילה"_s, u"Track a parcel"_s, u"Отследить посылку"_s),
            {u"order_id"_s, u"carrier"_s}),
        action(u"place_order"_s, tri(u"ביצוע הזמנה"_s, u"Place an order"_s, u"Оформить заказ"_s),
            {u"item"_s, u"quantity"_s}, true)};
    shop.user = u"dana@example.com"_s;
    shop.password = true;

    Site city;
    city.id = u"cityhall"_s;
    city.name = u"City Hall"_s;
    city.url = u"https://cityhall.example"_s;
    city.category = u"government"_s;
    city.auth = {u"agent"_s};
    city.note = u"The agent signs in on your computer with your own card."_s;
    city.categoryTitle = QJsonObject {{u"en"_s, u"Government"_s}};
    city.workflow = {QJsonObject {{u"en"_s, u"Open the residents' portal"_s}},
        QJsonObject {{u"fr"_s, u"Ouvrir les permis"_s}},
        QJsonObject {{u"en"_s, u"Read the permit's status"_s}}};
    city.actions = {verifyAction(),
        action(u"permit_status"_s, tri(u"מצב ההיתר"_s, u"Permit status"_s, u"Статус разрешения"_s))};

    Site ledger;
    ledger.id = u"ledgerly"_s;
    ledger.name = u"Ledgerly"_s;
    ledger.url = u"https://api.ledgerly.example"_s;
    ledger.category = u"finance"_s;
    ledger.rail = u"direct"_s;
    ledger.auth = {u"token"_s};
    ledger.state = u"partial"_s;
    ledger.note = u"Invoices through the official API."_s;
    ledger.notes = tri(u"חשבוניות דרך ה-API הרשמי."_s, u"Invoices through the official API."_s,
        u"Счета через официальный API."_s);
    ledger.categoryTitle = tri(u"כספים"_s, u"Finance"_s, u"Финансы"_s);
    ledger.workflow = {tri(u"שולחים את האסימון"_s, u"Send the token"_s, u"Отправить токен"_s),
        tri(u"מורידים את החשבוניות"_s, u"Fetch the invoices"_s, u"Скачать счета"_s)};
    Action invoices = action(u"list_invoices"_s,
        tri(u"רשימת החשבוניות"_s, u"List the invoices"_s, u"Список счетов"_s), {u"month"_s});
    invoices.last = QJsonObject {{u"ok"_s, false}, {u"error"_s, u"The token has **expired**."_s},
        {u"at"_s, dayAgo}, {u"seconds"_s, 0.8}};
    Action ledgerVerify = verifyAction();
    ledgerVerify.verified = true;
    ledgerVerify.verifiedAt = dayAgo - 86400;
    ledger.actions = {ledgerVerify, invoices};
    ledger.token = true;
    ledger.stale = u"The token has **expired**."_s;

    Site weather;
    weather.id = u"weatherline"_s;
    weather.name = u"Weatherline"_s;
    weather.url = u"https://api.weatherline.example"_s;
    weather.category = u"weather"_s;
    weather.auth = {u"token"_s};
    weather.note = u"Forecasts for any city."_s;
    weather.actions = {action(u"forecast"_s, tri(u"תחזית"_s, u"Forecast"_s, u"Прогноз"_s), {u"city"_s})};

    return {shop, city, ledger, weather};
}

PortalState &stateOf(Standin &standin)
{
    PortalState &state = standin.state<PortalState>();
    if (!state.seeded) {
        state.sites = demoSites();
        state.seeded = true;
    }
    return state;
}

Site *siteOf(PortalState &state, const QString &id)
{
    for (Site &site : state.sites) {
        if (site.id == id)
            return &site;
    }
    return nullptr;
}

Action *actionOf(Site &site, const QString &name)
{
    for (Action &action : site.actions) {
        if (action.name == name)
            return &action;
    }
    return nullptr;
}

bool onFile(const Site &site)
{
    return site.password || site.cookies || site.token || site.auth.contains(u"agent"_s);
}

QStringList resultOf(const Site &site, const QString &name, const QJsonObject &args)
{
    if (name == u"verify")
        return {site.user.isEmpty() ? u"Signed in."_s : u"Signed in as %1."_s.arg(site.user)};
    QStringList lines;
    for (auto it = args.begin(); it != args.end(); ++it)
        lines.append(it.key() + u": "_s + it.value().toString());
    for (int i = 1; i <= 5; ++i)
        lines.append(u"%1 · line %2"_s.arg(name).arg(i));
    return lines;
}

// Ends the run of a site whose time is up; runs end when the site is next asked about.
void settle(Site &site, qint64 now)
{
    if (!site.running || now < site.runEndsAt)
        return;
    site.running = false;
    const bool verify = site.runAction == u"verify";
    bool ok = onFile(site);
    QString error;
    if (!ok)
        error = u"No credentials are on file for this site."_s;
    else if (!site.stale.isEmpty()) {
        ok = false;
        error = site.stale;
    } else if (verify && site.checkFails) {
        ok = false;
        error = u"The check could not sign in with the stored credentials."_s;
    }
    const double at = double(now) / 1000.0;
    QJsonObject last {{u"ok"_s, ok}, {u"at"_s, at}, {u"seconds"_s, double(now - site.runStartedAt) / 1000.0}};
    if (!ok)
        last.insert(u"error"_s, error);
    if (Action *action = actionOf(site, site.runAction)) {
        action->last = last;
        action->resultLines = ok ? resultOf(site, action->name, site.runArgs) : QStringList();
        if (ok) {
            action->verified = true;
            action->verifiedAt = at;
        }
    }
    if (verify)
        site.state = ok ? u"ready"_s : u"needs_credentials"_s;
    else if (ok && site.state != u"ready")
        site.state = u"partial"_s;
    site.runAction.clear();
    site.runArgs = {};
}

QJsonObject actionJson(const Action &action)
{
    QJsonObject out {{u"name"_s, action.name}, {u"title"_s, action.title}, {u"titles"_s, action.titles},
        {u"writes"_s, action.writes}, {u"params"_s, QJsonArray::fromStringList(action.params)},
        {u"verified"_s, action.verified}, {u"verified_at"_s, action.verifiedAt},
        {u"result_lines"_s, QJsonArray::fromStringList(action.resultLines)}};
    if (action.last)
        out.insert(u"last"_s, *action.last);
    return out;
}

QJsonObject siteJson(const Site &site)
{
    QJsonArray actions;
    for (const Action &action : site.actions)
        actions.append(actionJson(action));
    QJsonObject out {{u"id"_s, site.id}, {u"name"_s, site.name}, {u"url"_s, site.url},
        {u"category"_s, site.category}, {u"rail"_s, site.rail},
        {u"auth"_s, QJsonArray::fromStringList(site.auth)}, {u"state"_s, site.state}, {u"note"_s, site.note},
        {u"workflow"_s, site.workflow}, {u"running"_s, site.running}, {u"actions"_s, actions}};
    if (!site.notes.isEmpty())
        out.insert(u"notes"_s, site.notes);
    if (!site.categoryTitle.isEmpty())
        out.insert(u"category_title"_s, site.categoryTitle);
    if (site.password || site.cookies || site.token) {
        out.insert(u"connection"_s,
            QJsonObject {{u"user"_s, site.user}, {u"password"_s, site.password}, {u"cookies"_s, site.cookies},
                {u"token"_s, site.token}});
    }
    return out;
}

Reply refuse(const QString &detail)
{
    return Reply::failure(400, u"bad_request"_s, detail);
}

Reply bareServerError()
{
    Reply reply;
    reply.status = 500;
    return reply;
}

Reply run(PortalState &state, const QJsonObject &body, qint64 now)
{
    Site *site = siteOf(state, body.value(u"site"_s).toString());
    if (!site)
        return refuse(u"No such site."_s);
    const QString name = body.value(u"action"_s).toString();
    const Action *action = actionOf(*site, name);
    if (!action && name != u"verify")
        return refuse(u"No such action."_s);
    if (action && action->writes)
        return refuse(u"This action changes the site: only the agents run it, on request."_s);
    if (site->running)
        return refuse(u"A run of this site is already under way."_s);
    const QJsonValue args = body.value(u"args"_s);
    if (!args.isUndefined() && !args.isObject())
        return refuse(u"args must be an object of texts."_s);
    for (const QJsonValue &value : args.toObject()) {
        if (!value.isString())
            return refuse(u"args must be an object of texts."_s);
        if (value.toString() == serverError)
            return bareServerError();
    }
    site->running = true;
    site->runStartedAt = now;
    site->runEndsAt = now + state.runMs;
    site->runAction = name;
    site->runArgs = args.toObject();
    return Reply::json(200, {{u"ok"_s, true}});
}

Reply connect(PortalState &state, const QJsonObject &body)
{
    Site *site = siteOf(state, body.value(u"site"_s).toString());
    if (!site)
        return refuse(u"No such site."_s);
    const auto text = [&](const QString &key) { return body.value(key).toString(); };
    for (const QString &key : {u"username"_s, u"password"_s, u"cookies"_s, u"token"_s}) {
        if (text(key) == serverError)
            return bareServerError();
    }
    const auto takes = [&](const QString &word) { return site->auth.contains(word); };
    if (body.contains(u"token"_s)) {
        if (!takes(u"token"_s))
            return refuse(u"This site does not take a token."_s);
        if (text(u"token"_s).trimmed().isEmpty())
            return refuse(u"The token is empty."_s);
        site->token = true;
    } else if (body.contains(u"cookies"_s)) {
        if (!takes(u"cookies"_s))
            return refuse(u"This site does not take cookies."_s);
        if (text(u"cookies"_s).isEmpty())
            return refuse(u"The cookies are empty."_s);
        site->cookies = true;
    } else if (body.contains(u"password"_s) || body.contains(u"username"_s)) {
        if (!takes(u"password"_s))
            return refuse(u"This site does not take a password."_s);
        if (text(u"username"_s).isEmpty() || text(u"password"_s).isEmpty())
            return refuse(u"Both the user ID and the password are needed."_s);
        site->user = text(u"username"_s);
        site->password = true;
        site->checkFails = text(u"password"_s) == failsCheck;
    } else {
        return refuse(u"No credentials were sent."_s);
    }
    // What failed with the credentials before these is no longer the site's state.
    if (!site->stale.isEmpty()) {
        site->stale.clear();
        for (Action &done : site->actions) {
            if (done.last && !done.last->value(u"ok"_s).toBool())
                done.last.reset();
        }
    }
    return Reply::json(200, {{u"ok"_s, true}});
}

Reply portal(Standin &standin, const Seen &seen)
{
    PortalState &state = stateOf(standin);
    const qint64 now = nowMs();
    for (Site &site : state.sites)
        settle(site, now);
    if (seen.method == "GET") {
        QJsonArray sites;
        for (const Site &site : state.sites)
            sites.append(siteJson(site));
        const QByteArray body
            = QJsonDocument(QJsonObject {{u"sites"_s, sites}}).toJson(QJsonDocument::Compact);
        return Reply::page(body, seen.header("x-qv-have"));
    }
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body)
        return refuse(u"The body must be a JSON object."_s);
    const QString op = body->value(u"op"_s).toString();
    if (op == u"run")
        return run(state, *body, now);
    if (op == u"connect")
        return connect(state, *body);
    return refuse(u"Unknown operation."_s);
}

} // namespace

void portalRoutes(Standin &standin, const Standin::Demo &)
{
    stateOf(standin);
    standin.route(portalPath, [&standin](const Seen &seen) { return portal(standin, seen); });
}

void setPortalRunMs(Standin &standin, int ms)
{
    stateOf(standin).runMs = std::max(ms, 0);
}

} // namespace standin
