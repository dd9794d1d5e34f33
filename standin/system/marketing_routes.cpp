/*
 * Serves made-up marketing data (platforms, their automations and the devices that run them) from
 * memory, one MarketingAccount per user name. marketingRoutes registers four path patterns, and
 * each handler asks refusal first, then reads or changes the account that accountOf returns. The
 * demo data is built inside accountOf on the first request that needs it, with stamps counted back
 * from the WorkState clock. Platform pages and device work pages are separate JSON trees, so a
 * change to one does not show in the other. Handlers edit that JSON in place, and later GETs send
 * it back as it then stands.
 */
#include "standin/system/marketing_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <QUrl>

#include <algorithm>

#include "standin/reply.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace marketing_fixtures {

using Seen = Standin::Seen;

// The list's own path, and the base from which below() cuts the platform id. The wildcard route is
// built from it as well, so the three stay in step when it changes.
const QString platformsPath = u"webapi/marketing/platforms"_s;

// What one user sees and has changed. It is filled once by accountOf, then altered by add, below
// and devicePage.
struct MarketingAccount
{
    // Set before the demo is built, so later requests keep what the user changed instead of
    // getting a fresh demo.
    bool seeded = false;
    // Counts the platforms added by POST and only grows, so two platforms with the same name still
    // get different ids.
    int added = 0;
    // The cards of the list, in the order they are sent. An added platform gets a card here but no
    // entry in `pages`.
    QJsonArray platforms;
    QHash<QString, QJsonObject> pages; // platform id → its page
    // Has its own copy of the device's state: pausing or refreshing a queue here leaves the device
    // rows inside `pages` as they were.
    QHash<QString, QJsonObject> devicePages; // device id → its work page
};

// Fetched by type through standin.state, so each handler reaches the same accounts.
struct MarketingState
{
    QHash<QString, MarketingAccount> accounts; // by user name
};

// Builds the fields both demo automations share; demoPages inserts the optional ones afterwards.
// `state` is compared with "running" when accountOf counts for the card, so its spelling matters.
QJsonObject automation(const QString &id, const QString &name, const QString &nameHe, const QString &state)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"name_he"_s, nameHe}, {u"state"_s, state}};
}

// Builds a device row for the demo and also for a device joined through below(), so both have the
// same basic fields. Hebrew texts and queue details are inserted by the caller where there are
// any.
QJsonObject device(const QString &id, const QString &name, const QString &kind, bool connected,
    const QString &status, const QString &role)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"kind"_s, kind}, {u"connected"_s, connected},
        {u"status"_s, status}, {u"role"_s, role}};
}

// An offer in `device_choices`. Its id is what a POST to a platform's devices must name, and the
// joined row keeps that id.
QJsonObject choice(const QString &id, const QString &name, const QString &nameHe)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"name_he"_s, nameHe}};
}

// The demo's pages: one full, one without automations, one without its head.
QHash<QString, QJsonObject> demoPages(double now)
{
    // The automation that is under way: it names the same device, d-pixel, that is held further
    // down for "Morning posts". The cast to qint64 drops the clock's fraction, so stamps are whole
    // seconds.
    QJsonObject running = automation(u"a-morning"_s, u"Morning posts"_s, u"פוסטים של בוקר"_s, u"running"_s);
    running.insert(u"what"_s, u"Posts the day's story and answers the first comments"_s);
    running.insert(u"what_he"_s, u"מפרסם את הסיפור של היום ועונה לתגובות הראשונות"_s);
    running.insert(u"device"_s, u"d-pixel"_s);
    running.insert(u"device_name"_s, u"Pixel 7"_s);
    running.insert(u"device_name_he"_s, u"פיקסל 7"_s);
    running.insert(u"schedule"_s, u"Every day at 8:00"_s);
    running.insert(u"schedule_he"_s, u"כל יום ב-8:00"_s);
    running.insert(u"last_run"_s, qint64(now) - 1800);
    running.insert(u"last_secs"_s, 95);
    running.insert(u"next_run"_s, qint64(now) + 3600);
    // The stopped case, with a current device and a different planned one. `what`, `device_name`
    // and `move_note` come without a Hebrew twin, so a client meets rows that are only partly
    // translated.
    QJsonObject paused = automation(u"a-replies"_s, u"Reply to mentions"_s, u"מענה לאזכורים"_s, u"paused"_s);
    paused.insert(u"what"_s, u"Answers people who mention the account"_s);
    paused.insert(u"device"_s, u"d-galaxy"_s);
    paused.insert(u"device_name"_s, u"Galaxy A54"_s);
    paused.insert(u"planned_device"_s, u"d-pixel"_s);
    paused.insert(u"planned_device_name"_s, u"Pixel 7"_s);
    paused.insert(u"planned_device_name_he"_s, u"פיקסל 7"_s);
    paused.insert(u"move_note"_s, u"Moves once the Pixel is free"_s);
    paused.insert(u"stopped_note"_s, u"Stopped: the phone lost its connection"_s);
    paused.insert(u"stopped_note_he"_s, u"נעצר: הטלפון איבד חיבור"_s);
    paused.insert(u"last_run"_s, qint64(now) - 86400);
    paused.insert(u"last_secs"_s, 40);

    // A device in use: `now` tells who holds it and since when. The 120 seconds match the open
    // session in demoDevicePages, so both pages tell the same story.
    QJsonObject held
        = device(u"d-pixel"_s, u"Pixel 7"_s, u"phone"_s, true, u"connected"_s, u"Posts and stories"_s);
    held.insert(u"name_he"_s, u"פיקסל 7"_s);
    held.insert(u"role_he"_s, u"פוסטים וסטוריז"_s);
    held.insert(u"now"_s,
        QJsonObject {{u"who"_s, u"Morning posts"_s}, {u"who_he"_s, u"פוסטים של בוקר"_s},
            {u"why"_s, u"Posting the day's story"_s}, {u"why_he"_s, u"מפרסם את הסיפור של היום"_s},
            {u"since"_s, qint64(now) - 120}});
    held.insert(u"waiting_count"_s, 2);
    // Connected and paused at once, which shows that the two are separate fields.
    QJsonObject browser = device(
        u"d-browser"_s, u"Office browser"_s, u"browser"_s, true, u"connected"_s, u"Likes and data"_s);
    browser.insert(u"paused"_s, true);
    // The one demo device that is not connected; `rail` carries the hint on how to connect it. The
    // row is placed on both the LinkedIn and the TikTok page.
    QJsonObject idle
        = device(u"d-galaxy"_s, u"Galaxy A54"_s, u"phone"_s, false, u"not connected yet"_s, u"Replies"_s);
    idle.insert(u"rail"_s, u"Open the app on the phone to connect it"_s);
    idle.insert(u"rail_he"_s, u"יש לפתוח את האפליקציה בטלפון כדי לחבר אותו"_s);
    const QJsonObject cloud
        = device(u"d-cloud"_s, u"Cloud phone 2"_s, u"cloud"_s, true, u"connected"_s, u"Night shifts"_s);
    // Offers for the LinkedIn and TikTok pages. These ids have no entry in demoDevicePages, so the
    // work page of a device joined from here is {}.
    const QJsonArray choices {choice(u"c-ipad"_s, u"iPad"_s, u"אייפד"_s),
        choice(u"c-mac"_s, u"Studio Mac"_s, QString()),
        choice(u"c-cloud3"_s, u"Cloud phone 3"_s, u"טלפון ענן 3"_s)};

    // The keys must equal the card ids in accountOf, which looks each card's page up by them. Rows
    // used on several pages are values, so joining a device to one platform leaves the others
    // alone.
    QHash<QString, QJsonObject> pages;
    pages.insert(u"linkedin"_s,
        {{u"platform"_s,
             QJsonObject {{u"id"_s, u"linkedin"_s}, {u"name"_s, u"LinkedIn"_s}, {u"logo"_s, u"linkedin"_s},
                 {u"account"_s, u"Orvane Foods"_s},
                 {u"url"_s, u"https://www.linkedin.example/company/orvane"_s}}},
            {u"automations"_s, QJsonArray {running, paused}},
            {u"devices"_s, QJsonArray {held, browser, idle, cloud}}, {u"device_choices"_s, choices}});
    pages.insert(u"tiktok"_s,
        {{u"platform"_s, QJsonObject {{u"id"_s, u"tiktok"_s}, {u"name"_s, u"טיקטוק"_s}}},
            {u"devices"_s, QJsonArray {idle}}, {u"device_choices"_s, choices}});
    // With no choices offered, a well-formed POST to this platform's devices ends in the 404 for a
    // device that is not offered.
    pages.insert(u"instagram"_s, {{u"devices"_s, QJsonArray {cloud}}, {u"device_choices"_s, QJsonArray {}}});
    return pages;
}

// The work pages of the demo's devices: the Pixel held by a task with three waiting.
QHash<QString, QJsonObject> demoDevicePages(double now)
{
    // One whole-second base for each stamp on the page, which keeps the gaps between them exact.
    const qint64 t = qint64(now);
    // Makes a queue entry that began waiting `ago` seconds before the base: 30 gives t - 30. The
    // base is captured by value.
    auto waiter = [t](const QString &who, const QString &owner, const QString &why, qint64 ago) {
        return QJsonObject {{u"who"_s, who}, {u"owner"_s, owner}, {u"why"_s, why}, {u"since"_s, t - ago},
            {u"action"_s, u"post"_s}};
    };
    // Makes a log line for something done `ago` seconds before the base. The English action
    // doubles as `detail`.
    auto step = [t](const QString &action, const QString &actionHe, bool ok, qint64 ago, qint64 ms) {
        return QJsonObject {{u"at"_s, t - ago}, {u"action"_s, action}, {u"action_he"_s, actionHe},
            {u"detail"_s, action}, {u"ok"_s, ok}, {u"ms"_s, ms}};
    };
    // The part of the page that the queue actions change: `paused`, `paused_at` and `waiting`. The
    // two recent actions, at t - 110 and t - 60, fall inside the hold that began at t - 120.
    const QJsonObject live {{u"controls"_s, true},
        {u"now"_s,
            QJsonObject {{u"who"_s, u"Morning posts"_s}, {u"who_he"_s, u"פוסטים של בוקר"_s},
                {u"owner"_s, u"a-morning"_s}, {u"why"_s, u"Posting the day's story"_s},
                {u"why_he"_s, u"מפרסם את הסיפור של היום"_s}, {u"action"_s, u"tap(share)"_s},
                {u"since"_s, t - 120}, {u"renewed"_s, t - 10}, {u"actions"_s, 4}}},
        {u"waiting"_s,
            QJsonArray {waiter(u"Reply to mentions"_s, u"a-replies"_s, u"Answer two mentions"_s, 30),
                waiter(u"Weekly report"_s, u"a-report"_s, u"Read the week's numbers"_s, 400),
                waiter(u"Likes round"_s, u"a-likes"_s, u"Like ten posts"_s, 900)}},
        {u"paused"_s, false}, {u"actions_today"_s, 37},
        {u"recent_actions"_s,
            QJsonArray {step(u"Opened the app"_s, u"פתח את האפליקציה"_s, true, 110, 800),
                step(u"Shared the story"_s, u"שיתף את הסטורי"_s, false, 60, 2400)}}};
    // Newest first, from t - 120 back to t - 9000; devicePage keeps that order by putting new
    // events in front. An open session has `open` and no `ended`, while a finished one has `ended`
    // and `reason`. The refresh, resumed and paused entries have the same kinds that devicePage
    // writes.
    const QJsonArray sessions {
        QJsonObject {{u"kind"_s, u"session"_s}, {u"owner"_s, u"a-morning"_s},
            {u"automation_name"_s, u"Morning posts"_s}, {u"started"_s, t - 120}, {u"open"_s, true},
            {u"purpose"_s, u"Post the morning story"_s}, {u"actions"_s, 4}},
        QJsonObject {{u"kind"_s, u"refresh"_s}, {u"started"_s, t - 3000}, {u"dropped"_s, 3}},
        QJsonObject {{u"kind"_s, u"resumed"_s}, {u"started"_s, t - 5000}},
        QJsonObject {{u"kind"_s, u"paused"_s}, {u"started"_s, t - 6000}},
        QJsonObject {{u"kind"_s, u"session"_s}, {u"owner"_s, u"a-replies"_s},
            {u"automation_name"_s, u"Reply to mentions"_s}, {u"started"_s, t - 9000}, {u"ended"_s, t - 8000},
            {u"reason"_s, u"released"_s}, {u"actions"_s, 12}, {u"last"_s, u"sent a reply"_s}}};
    QJsonObject pixel {{u"id"_s, u"d-pixel"_s}, {u"name"_s, u"Pixel 7"_s}, {u"name_he"_s, u"פיקסל 7"_s},
        {u"kind"_s, u"phone"_s}, {u"connected"_s, true}, {u"status"_s, u"connected"_s},
        {u"rail"_s, u"USB on the office Mac"_s}, {u"role"_s, u"Posts and stories"_s}};
    QHash<QString, QJsonObject> pages;
    // The Pixel is the only device with a work page. `automations` lists what runs on it now, and
    // `planned` holds a-replies, the automation whose `planned_device` on the LinkedIn page is
    // this phone.
    pages.insert(u"d-pixel"_s,
        {{u"device"_s, pixel}, {u"live"_s, live}, {u"sessions"_s, sessions},
            {u"automations"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"a-morning"_s}, {u"name"_s, u"Morning posts"_s},
                    {u"name_he"_s, u"פוסטים של בוקר"_s}, {u"platform"_s, u"linkedin"_s}}}},
            {u"planned"_s,
                QJsonArray {QJsonObject {{u"id"_s, u"a-replies"_s}, {u"name"_s, u"Reply to mentions"_s},
                    {u"platform"_s, u"linkedin"_s}}}}});
    return pages;
}

// Builds a card of the list. For the demo the three counts are provisional, since accountOf
// replaces them from the platform's page; an added platform starts with zeros and keeps them.
QJsonObject platform(const QString &id, const QString &name, const QString &logo, const QString &account,
    int automations, int running, int active, const QStringList &devices, const QStringList &devicesHe)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"logo"_s, logo}, {u"account"_s, account},
        {u"automations"_s, automations}, {u"running"_s, running}, {u"active"_s, active},
        {u"devices"_s, QJsonArray::fromStringList(devices)},
        {u"devices_he"_s, QJsonArray::fromStringList(devicesHe)}};
}

// Gives the user's account, creating and seeding it on first use. The reference points into a
// QHash, so it must not be held across a call for another user, whose insertion can move the
// entries.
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
    // The clock is read now, at seeding. These stamps then stay fixed while the clock moves on,
    // unlike those automationPage adds on each request.
    account.pages = demoPages(standin.state<WorkState>().now());
    account.devicePages = demoDevicePages(standin.state<WorkState>().now());
    // A platform's card counts what its page lists.
    for (qsizetype i = 0; i < account.platforms.size(); ++i) {
        // at() and toObject() give a copy, so the changed card has to be written back with
        // replace() at the end of the loop.
        QJsonObject card = account.platforms.at(i).toObject();
        // A card without a page would keep its given counts; the three demo platforms each have
        // one.
        const auto page = account.pages.constFind(card.value(u"id"_s).toString());
        if (page == account.pages.constEnd())
            continue;
        // A page without `automations` reads as an empty array, so the TikTok and Instagram cards
        // come out as 0, 0 and 0.
        const QJsonArray listed = page->value(u"automations"_s).toArray();
        qint64 running = 0;
        for (const QJsonValue &one : listed)
            running += one[u"state"_s].toString() == u"running"_s ? 1 : 0;
        card.insert(u"automations"_s, listed.size());
        card.insert(u"running"_s, running);
        // `active` has no source on the page, so it is only capped. LinkedIn goes from 5, 3, 2 to
        // 2 automations, 1 running and min(2, 2) = 2 active; TikTok's 1 becomes min(1, 0) = 0. The
        // template argument is spelled out because toInteger() and size() may return different
        // types, which std::min would not accept together.
        card.insert(u"active"_s, std::min<qint64>(card.value(u"active"_s).toInteger(), listed.size()));
        account.platforms.replace(i, card);
    }
    return account;
}

// Gives the reply to send when the user may not go on, or nullopt to continue. A user that the
// accounts do not know is refused just like one with another role. Handlers call it before
// accountOf, so a refused request seeds nothing.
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

// Appends a card to the list and leaves `pages` alone, so the new id can be listed while its own
// page is a 404.
Reply add(Standin &standin, const Seen &seen)
{
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    // Trimming serves only this test; the name is stored as it was sent, outer spaces included.
    if (!sent || !sent->value(u"name"_s).isString() || sent->value(u"name"_s).toString().trimmed().isEmpty())
        return Reply::failure(400, u"bad_request"_s, u"A name is required."_s);
    MarketingAccount &account = accountOf(standin, seen.user);
    // The counter is raised first, so the ids run added-1, added-2 and so on.
    const QString id = u"added-"_s + QString::number(++account.added);
    account.platforms.append(
        platform(id, sent->value(u"name"_s).toString(), QString(), QString(), 0, 0, 0, {}, {}));
    return Reply::json(200, {{u"ok"_s, true}});
}

// GET …/platforms/<id> and POST …/platforms/<id>/devices {device, role}.
Reply below(Standin &standin, const Seen &seen)
{
    // Cuts the base and its slash off, so "webapi/marketing/platforms/linkedin/devices" leaves
    // "linkedin" and "devices". The split comes before the unescaping, so an escaped slash inside
    // an id does not make a second segment.
    const QStringList segments = seen.path.mid(platformsPath.size() + 1).split(u'/');
    if (segments.isEmpty() || segments.size() > 2 || segments.first().isEmpty())
        return Reply::failure(404, u"not_found"_s);
    const QString id = QUrl::fromPercentEncoding(segments.first().toUtf8());
    MarketingAccount &account = accountOf(standin, seen.user);
    if (segments.size() == 1) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        if (!account.pages.contains(id))
            return Reply::failure(404, u"not_found"_s, u"No such platform."_s);
        return Reply::json(200, account.pages.value(id));
    }
    if (segments.at(1) != u"devices")
        return Reply::failure(404, u"not_found"_s);
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    // The body is checked before the platform is looked up, so a bad body to an unknown platform
    // is a 400 and not a 404.
    if (!sent || !sent->value(u"device"_s).isString() || !sent->value(u"role"_s).isString())
        return Reply::failure(400, u"bad_request"_s, u"device and role are required"_s);
    if (!account.pages.contains(id))
        return Reply::failure(404, u"not_found"_s, u"No such platform."_s);
    // Taken only after the contains() check, because operator[] on a QHash would add an empty page
    // for an unknown id, and later GETs would then find it.
    QJsonObject &page = account.pages[id];
    const QString wanted = sent->value(u"device"_s).toString();
    QJsonObject offered;
    // The name comes from the offer and not from the request, so the client cannot rename a device
    // while joining it.
    for (const QJsonValue &one : page.value(u"device_choices"_s).toArray()) {
        if (one[u"id"_s].toString() == wanted)
            offered = one.toObject();
    }
    // An offer is never an empty object, so an empty one here means that nothing matched.
    if (offered.isEmpty())
        return Reply::failure(404, u"not_found"_s, u"That device is not offered."_s);
    QJsonObject joined = device(wanted, offered.value(u"name"_s).toString(), u"phone"_s, false,
        u"not connected yet"_s, sent->value(u"role"_s).toString());
    // value() hands out a copy of the array, so the longer one must be inserted again.
    // `device_choices` is not touched: the same offer can be joined again and then gives a second
    // row.
    QJsonArray devices = page.value(u"devices"_s).toArray();
    devices.append(joined);
    page.insert(u"devices"_s, devices);
    return Reply::json(200, {{u"ok"_s, true}});
}

// The automation pages: the demo's two automations in full; any other id gets {}.
QJsonObject automationPage(const MarketingAccount &account, const QString &id, double now)
{
    // Looks through each platform's page, as an automation is stored only inside its platform.
    // QHash has no fixed order, so ids have to be unique across platforms for the result to be
    // stable.
    for (const QJsonObject &page : account.pages) {
        for (const QJsonValue &one : page.value(u"automations"_s).toArray()) {
            if (one[u"id"_s].toString() != id)
                continue;
            // A copy, so the details added below go into this reply only and the platform's page
            // keeps its short row.
            QJsonObject automation = one.toObject();
            automation.insert(u"why"_s, u"Keeps the page alive every morning"_s);
            automation.insert(u"why_he"_s, u"שומר על הדף חי כל בוקר"_s);
            automation.insert(u"sessions_today"_s, 3);
            // The two results differ in shape: the first has a numeric `at` and a link, the second
            // only the text `when`.
            automation.insert(u"results"_s,
                QJsonArray {QJsonObject {{u"at"_s, qint64(now) - 1700}, {u"title"_s, u"Story: new menu"_s},
                                {u"title_he"_s, u"סטורי: תפריט חדש"_s}, {u"status"_s, u"posted"_s},
                                {u"url"_s, u"https://www.linkedin.example/p/1"_s}},
                    QJsonObject {{u"title"_s, u"Reply to Dana"_s}, {u"status"_s, u"sent"_s},
                        {u"when"_s, u"yesterday"_s}}});
            // One session is still open; the other ran from now - 90000 to now - 89000, that is
            // 1000 seconds. These stamps follow the clock at each request.
            automation.insert(u"sessions"_s,
                QJsonArray {QJsonObject {{u"kind"_s, u"session"_s}, {u"owner"_s, u"bot"_s},
                                {u"automation_name"_s, automation.value(u"name"_s)},
                                {u"started"_s, qint64(now) - 1800}, {u"open"_s, true},
                                {u"purpose"_s, u"Post the morning story"_s}, {u"actions"_s, 4},
                                {u"last"_s, u"tapped Share"_s}},
                    QJsonObject {{u"kind"_s, u"session"_s}, {u"owner"_s, u"bot"_s},
                        {u"started"_s, qint64(now) - 90000}, {u"ended"_s, qint64(now) - 89000},
                        {u"reason"_s, u"run finished"_s}, {u"actions"_s, 12}}});
            automation.insert(u"log_file"_s, u"morning-posts.log"_s);
            automation.insert(u"log"_s,
                QJsonArray {u"08:00:01 opened the app"_s, u"08:00:07 wrote the story: תפריט חדש"_s,
                    u"08:00:12 posted"_s});
            return {{u"automation"_s, automation}};
        }
    }
    return {};
}

// GET webapi/marketing/devices/<id> and POST …/<id>/queue {action}: the whole page back.
Reply devicePage(Standin &standin, const Seen &seen)
{
    // The same cut as in below(): "d-pixel/queue" gives two segments, "d-pixel" alone gives one.
    const QStringList segments
        = seen.path.mid(QStringLiteral("webapi/marketing/devices/").size()).split(u'/');
    const QString id = QUrl::fromPercentEncoding(segments.value(0).toUtf8());
    MarketingAccount &account = accountOf(standin, seen.user);
    if (segments.size() == 1) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        // value() returns an empty object for an unknown id and adds nothing to the hash, whereas
        // the POST further down answers 404 for it.
        return Reply::json(200, account.devicePages.value(id));
    }
    if (segments.size() != 2 || segments.at(1) != u"queue")
        return Reply::failure(404, u"not_found"_s);
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    // A body that is not an object, or an action that is not a text, becomes an empty string and
    // falls into the 400 below.
    const QString action = sent ? sent->value(u"action"_s).toString() : QString();
    if (action != u"stop" && action != u"resume" && action != u"refresh")
        return Reply::failure(400, u"bad_request"_s, u"action is stop, resume or refresh"_s);
    if (!account.devicePages.contains(id))
        return Reply::failure(404, u"not_found"_s, u"No such device."_s);
    QJsonObject &page = account.devicePages[id];
    // `live` is a copy, as nested JSON cannot be edited through value(); the branches change it
    // and it is put back into the page afterwards.
    QJsonObject live = page.value(u"live"_s).toObject();
    const qint64 t = qint64(standin.state<WorkState>().now());
    // The session log entry for this action. Each branch adds its own `kind`, using the names the
    // demo's sessions already have.
    QJsonObject event {{u"started"_s, t}};
    if (action == u"stop") {
        live.insert(u"paused"_s, true);
        // Present only while paused, which is why resume removes the key instead of clearing it.
        live.insert(u"paused_at"_s, t);
        event.insert(u"kind"_s, u"paused"_s);
    } else if (action == u"resume") {
        live.insert(u"paused"_s, false);
        live.remove(u"paused_at"_s);
        event.insert(u"kind"_s, u"resumed"_s);
    } else {
        event.insert(u"kind"_s, u"refresh"_s);
        // Must be counted before the queue is emptied on the next line. The demo's first refresh
        // logs 3; a second one right after it logs 0. Refresh leaves `paused` as it was.
        event.insert(u"dropped"_s, live.value(u"waiting"_s).toArray().size());
        live.insert(u"waiting"_s, QJsonArray {});
    }
    page.insert(u"live"_s, live);
    QJsonArray sessions = page.value(u"sessions"_s).toArray();
    // In front, because the log is kept newest first.
    sessions.prepend(event);
    page.insert(u"sessions"_s, sessions);
    return Reply::json(200, page);
}

} // namespace marketing_fixtures

void marketingRoutes(Standin &standin, const Standin::Demo &)
{
    using namespace marketing_fixtures;
    // The refusal comes before the method check here and in the other handlers, so a user who is
    // not the owner gets the 403 whatever the method.
    standin.route(platformsPath, [&standin](const Seen &seen) {
        if (std::optional<Reply> refused = refusal(standin, seen))
            return *refused;
        if (seen.method == "GET")
            return list(standin, seen);
        if (seen.method == "POST")
            return add(standin, seen);
        return Reply::wrongMethod();
    });
    standin.route(u"webapi/marketing/automations/*"_s, [&standin](const Seen &seen) {
        if (std::optional<Reply> refused = refusal(standin, seen))
            return *refused;
        if (seen.method != "GET")
            return Reply::wrongMethod();
        // Section 3 is what follows the third slash: "webapi/marketing/automations/a-morning"
        // gives "a-morning". Further slashes stay in the id, which then matches no automation and
        // gives {}.
        const QString id = QUrl::fromPercentEncoding(seen.path.section(u'/', 3).toUtf8());
        return Reply::json(200,
            automationPage(
                marketing_fixtures::accountOf(standin, seen.user), id, standin.state<WorkState>().now()));
    });
    standin.route(u"webapi/marketing/devices/*"_s, [&standin](const Seen &seen) {
        if (std::optional<Reply> refused = refusal(standin, seen))
            return *refused;
        return devicePage(standin, seen);
    });
    standin.route(platformsPath + u"/*"_s, [&standin](const Seen &seen) {
        if (std::optional<Reply> refused = refusal(standin, seen))
            return *refused;
        return below(standin, seen);
    });
}

} // namespace standin
