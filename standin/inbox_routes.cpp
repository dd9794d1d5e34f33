/*
 * Builds the demo inboxes and answers for the updates list, the decisions on approval reports, and
 * the registration, status and test of push devices. Setting up the routes fills the inboxes in
 * InboxUpdates; from then on the handlers find the caller's own array through it. A decision is
 * written back into that array, so the next list shows it. Push devices live apart in PushDevices,
 * also by user. Two helpers at the end add to or replace the owner's reports, and the list sorts
 * by id itself, so they need not keep an order.
 */
#include "standin/inbox_routes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QStringList>

#include <algorithm>
#include <optional>

#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

constexpr int inboxDefaultLimit = 20;
// The error text for `limit` spells this number out, so the two have to change together.
constexpr int inboxLargestLimit = 200;

QJsonObject inboxSource(const QString &id, const QString &name, const QString &schedule)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"schedule"_s, schedule}};
}

// An empty `member` or a `decidedAt` of 0 leaves its key out altogether, so a pending approval has
// no decided_at, not one that reads 0.
QJsonObject approval(const QString &id, const QString &state, const QString &member, double decidedAt = 0)
{
    QJsonObject action {{u"kind"_s, u"workspace_approval"_s}, {u"id"_s, id}, {u"state"_s, state}};
    if (!member.isEmpty())
        action.insert(u"member"_s, member);
    if (decidedAt > 0)
        action.insert(u"decided_at"_s, decidedAt);
    return action;
}

// Replaces the default source that inboxReport() puts in. The report is taken by value, so the
// caller's object stays as it was.
QJsonObject withSource(QJsonObject report, const QJsonObject &source)
{
    report.insert(u"source"_s, source);
    return report;
}

// The hand-written reports at the top of both sections, then plain ones further back.
QJsonArray inboxDemo()
{
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const double hour = 3600;
    const QJsonObject morning = inboxSource(u"auto-brief"_s, u"Morning briefing"_s, u"Every day at 7:30"_s);
    const QJsonObject weekly
        = inboxSource(u"auto-weekly"_s, u"Weekly marketing check"_s, u"Mondays at 9:00"_s);
    const QJsonObject books = inboxSource(u"auto-books"_s, u"Monthly books"_s, u"1st of the month"_s);
    const QJsonObject team = inboxSource(u"collab"_s, u"Team"_s, u""_s);
    const QJsonObject sleep = inboxSource(u"auto-sleep"_s, u"סיכום שינה"_s, u"כל יום ראשון"_s);
    const QJsonObject kitchen = inboxSource(u"check-15"_s, u"בדיקת התקדמות – מטבח"_s, u"Every 7 days"_s);
    const QJsonObject roof = inboxSource(u"check-12"_s, u"Roof progress check"_s, u"Every 3 days"_s);
    const QJsonObject shop = inboxSource(u"check-23"_s, u"Проверка магазина"_s, u"Каждую пятницу"_s);
    const QJsonObject letter = inboxSource(u"check-24"_s, u"Newsletter check"_s, u""_s);

    QJsonArray out;
    auto add = [&out](QJsonObject report) { out.append(report); };

    QJsonObject join
        = withSource(inboxReport(70, u"automations"_s, u"system"_s, u"Join the workspace “Studio”?"_s,
                         u"Rina asks to add you to her workspace **Studio**. You would see its "
                         u"projects and tasks."_s,
                         u"new"_s, now - 0.2 * hour),
            team);
    // Pending, so this one can still be decided; the approved and declined ones below answer a
    // decision with a conflict.
    join.insert(u"action"_s, approval(u"wa-70"_s, u"pending"_s, u"rina"_s));
    add(join);
    add(withSource(
        inboxReport(69, u"automations"_s, u"briefings"_s, u"הבוקר שלך"_s,
            u"שלוש פגישות היום; **גשם** אחרי 16:00.\nהתחזית המלאה ב[אתר השירות](https://weather.example/tlv)."_s,
            u"done"_s, now - 1 * hour),
        morning));
    add(withSource(inboxReport(68, u"automations"_s, u"finance"_s, u"Счёт не оплачен"_s,
                       u"Платёж поставщику **не прошёл**: банк отклонил карту. Подробности в "
                       u"[кабинете банка](https://bank.example/payments)."_s,
                       u"failed"_s, now - 2 * hour),
        books));
    QJsonObject approved
        = withSource(inboxReport(67, u"automations"_s, u"system"_s, u"Share the “Garden” notes?"_s,
                         u"Dan asked to see the notes of your garden project."_s, u"done"_s, now - 5 * hour),
            team);
    approved.insert(u"action"_s, approval(u"wa-67"_s, u"approved"_s, u"dan"_s, now - 4 * hour));
    add(approved);
    add(withSource(inboxReport(66, u"automations"_s, u"marketing"_s, u"Reel views fell"_s,
                       u"The kitchen reel reached 1,240 people this week, **38% fewer** than last week."_s,
                       u"off_track"_s, now - 8 * hour),
        weekly));
    add(withSource(
        inboxReport(65, u"automations"_s, u"health"_s, u"השינה השבוע"_s,
            u"ממוצע של 6 שעות ו-40 דקות בלילה. <b>פחות</b> מהיעד שלך."_s, u"at_risk"_s, now - 11 * hour),
        sleep));
    add(withSource(inboxReport(64, u"automations"_s, u"travel"_s, u"Train tickets"_s,
                       u"Tickets to Haifa for Sunday are on sale from today."_s, u"new"_s, now - 14 * hour),
        morning));
    QJsonObject declined = withSource(
        inboxReport(63, u"automations"_s, u"system"_s, u"Join “Night shift”?"_s,
            u"Omer asked to add you to the workspace Night shift."_s, u"done"_s, now - 20 * hour),
        team);
    declined.insert(u"action"_s, approval(u"wa-63"_s, u"declined"_s, u"omer"_s, now - 19 * hour));
    add(declined);

    QJsonObject kitchenReport
        = withSource(inboxReport(62, u"projects"_s, u"project_progress"_s, u"המטבח: בסיכון"_s,
                         u"הארונות **התעכבו** בשבוע. החשמלאי מגיע ביום חמישי.\nראו את "
                         u"[לוח הזמנים](https://plans.example/kitchen)."_s,
                         u"at_risk"_s, now - 0.5 * hour),
            kitchen);
    // Project reports carry the project's id beside their source; automation reports have no such
    // key.
    kitchenReport.insert(u"project_id"_s, 15);
    kitchenReport.insert(u"action"_s, approval(u"wa-62"_s, u"pending"_s, u"noa"_s));
    add(kitchenReport);
    QJsonObject roofReport
        = withSource(inboxReport(61, u"projects"_s, u"project_progress"_s, u"Roof: done"_s,
                         u"The last tiles are on and the gutter is fixed."_s, u"done"_s, now - 3 * hour),
            roof);
    roofReport.insert(u"project_id"_s, 12);
    add(roofReport);
    QJsonObject shopReport = withSource(
        inboxReport(60, u"projects"_s, u"sales"_s, u"Магазин: отстаёт"_s,
            u"Продажи за неделю — **12 заказов** из 20 запланированных."_s, u"off_track"_s, now - 6 * hour),
        shop);
    shopReport.insert(u"project_id"_s, 23);
    add(shopReport);
    QJsonObject letterReport
        = withSource(inboxReport(59, u"projects"_s, u"content"_s, u"Newsletter blocked"_s,
                         u"The draft waits for your notes since Monday."_s, u"blocked"_s, now - 9 * hour),
            letter);
    letterReport.insert(u"project_id"_s, 24);
    add(letterReport);

    // Further back: every category in turn, over both sections.
    const QStringList categories {u"marketing"_s, u"sales"_s, u"content"_s, u"health"_s, u"finance"_s,
        u"reminders"_s, u"briefings"_s, u"system"_s, u"project_progress"_s};
    const QStringList statuses {u"new"_s, u"done"_s, u"at_risk"_s, u"new"_s, u"failed"_s, u"off_track"_s};
    const QList<qint64> projects {12, 15, 23, 24, 9};
    // Everything here follows from the id, so each run gives the same reports. Id 57 divides by 3
    // and becomes a project report with project_id 23, since 57 % 5 is 2; id 58 is an automation
    // of category "content", since 58 % 8 is 2.
    for (qint64 id = 58; id >= 1; --id) {
        const bool project = id % 3 == 0;
        // The remainder by 8 stops short of the last of the nine categories, project_progress,
        // which is left to the project reports.
        const QString category = project ? u"project_progress"_s : categories.at(id % 8);
        // Multiples of 7 get a Hebrew title and multiples of 11 a Russian one. The body below
        // tests the same remainders in the same order, so title and body share a language.
        const QString title = id % 7 == 0 ? u"עדכון שבועי %1"_s.arg(id)
            : id % 11 == 0                ? u"Отчёт %1"_s.arg(id)
                                          : u"Weekly report %1"_s.arg(id);
        const QString body = id % 7 == 0
            ? u"הכול לפי התוכנית. פרטים ב[דוח](https://reports.example/%1)."_s.arg(id)
            : id % 11 == 0 ? u"Всё идёт по плану. **Без изменений.**"_s
                           : u"Nothing new this week; the next check runs as scheduled."_s;
        // Each step down in id is 20 hours older: id 58 is 24 hours old, id 57 is 44, and id 1 is
        // 1164, or 48.5 days. Age and id therefore agree within this run.
        QJsonObject report
            = withSource(inboxReport(id, project ? u"projects"_s : u"automations"_s, category, title, body,
                             statuses.at(id % statuses.size()), now - (24 + double(58 - id) * 20) * hour),
                project ? roof : weekly);
        if (project)
            report.insert(u"project_id"_s, projects.at(id % projects.size()));
        // Deep enough to need paging: with the default limit of 20 the first page holds 70 to 51,
        // the second 50 to 31 with this pending approval, and the third starts at 30 with the
        // expired one.
        if (id == 40)
            report.insert(u"action"_s, approval(u"wa-40"_s, u"pending"_s, u"rina"_s));
        if (id == 30)
            report.insert(u"action"_s, approval(u"wa-30"_s, u"expired"_s, QString()));
        out.append(report);
    }
    return out;
}

// The member's own few reports: their tasks and a project of theirs, nothing of the owner's.
QJsonArray memberInboxDemo()
{
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const double hour = 3600;
    const QJsonObject daily
        = inboxSource(u"auto-member-brief"_s, u"My morning list"_s, u"Every day at 8:00"_s);
    const QJsonObject trip = inboxSource(u"check-30"_s, u"Family trip check"_s, u"Every 2 days"_s);
    QJsonArray out;
    out.append(withSource(
        inboxReport(4, u"automations"_s, u"briefings"_s, u"Your day"_s,
            u"Two tasks are due today; the **supplier call** is at 11:00."_s, u"new"_s, now - 1.5 * hour),
        daily));
    out.append(withSource(inboxReport(3, u"automations"_s, u"reminders"_s, u"Timesheet reminder"_s,
                              u"This week's hours are not in yet."_s, u"at_risk"_s, now - 7 * hour),
        daily));
    QJsonObject tripReport = withSource(
        inboxReport(2, u"projects"_s, u"project_progress"_s, u"Family trip: on track"_s,
            u"Flights are booked; two hotels are still to compare."_s, u"done"_s, now - 26 * hour),
        trip);
    tripReport.insert(u"project_id"_s, 30);
    out.append(tripReport);
    out.append(withSource(inboxReport(1, u"automations"_s, u"briefings"_s, u"Welcome"_s,
                              u"Updates from your automations will show here."_s, u"done"_s, now - 72 * hour),
        daily));
    return out;
}

// The whole decimal digits of a query value; none for anything else or for more than 64 bits.
std::optional<quint64> inboxDigits(const QString &text)
{
    // The digit test turns away signs, spaces and points before the conversion.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    // A run of digits can still be too large: anything above 18446744073709551615 clears `ok` and
    // gives none.
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// A report without a whole-number id reads as 0.
qint64 idOf(const QJsonValue &report)
{
    return report.toObject().value(u"id"_s).toInteger();
}

// Filters one user's reports, newest id first, and cuts a page from them. `before` and `after` are
// both exclusive, so the next_before of one reply can be passed on as `before` without repeating a
// report.
Reply updatesList(Standin &standin, const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    InboxUpdates &inboxes = standin.state<InboxUpdates>();
    const QJsonArray &reports = inboxes.of(seen.user);

    int limit = inboxDefaultLimit;
    if (const QString given = seen.queryItem(u"limit"_s); !given.isEmpty()) {
        const std::optional<quint64> number = inboxDigits(given);
        // The range is tested on the 64-bit value, so the cast to int below cannot cut anything
        // off. A limit of at least 1 also keeps the index `limit - 1` valid at the end.
        if (!number || *number < 1 || *number > quint64(inboxLargestLimit))
            return Reply::failure(400, u"bad_request"_s, u"limit must be a whole number from 1 to 200."_s);
        limit = int(*number);
    }
    // 0 or nothing: no bound.
    std::optional<quint64> before;
    std::optional<quint64> after;
    // Each name is paired with the address of its variable, so one loop parses both bounds and
    // writes them in place.
    for (const auto &[name, bound] : {std::pair {u"before"_s, &before}, std::pair {u"after"_s, &after}}) {
        const QString given = seen.queryItem(name);
        if (given.isEmpty())
            continue;
        *bound = inboxDigits(given);
        if (!*bound)
            return Reply::failure(400, u"bad_request"_s, name + u" must be a whole number."_s);
        // Dropping a 0 matters most for `before`: kept as a bound, it would shut out every report
        // with an id of 0 or more.
        if (**bound == 0)
            bound->reset();
    }
    const QString section = seen.queryItem(u"section"_s);
    const QString category = seen.queryItem(u"category"_s);

    // Sorted by id once, without reading every report at every comparison.
    QList<std::pair<qint64, qsizetype>> order;
    order.reserve(reports.size());
    for (qsizetype i = 0; i < reports.size(); ++i)
        order.append({idOf(reports.at(i)), i});
    // Stable, so reports that share an id stay in the order of the array.
    std::stable_sort(
        order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    QStringList categories;
    QList<QJsonObject> matching;
    for (const auto &[id, at] : std::as_const(order)) {
        const QJsonObject one = reports.at(at).toObject();
        if (!section.isEmpty() && one.value(u"section"_s).toString() != section)
            continue;
        const QString kind = one.value(u"category"_s).toString();
        // Gathered after the section filter but ahead of the category and id filters, so the list
        // still names the section's other categories while one is chosen, and stays whole on later
        // pages. Its order is that of each category's newest report.
        if (!categories.contains(kind))
            categories.append(kind);
        if (!category.isEmpty() && kind != category)
            continue;
        // The sign is tested first, because a negative id turned into quint64 would become huge. A
        // negative id lies below any `before` and is kept here; for `after` it is dropped.
        if (before && (id >= 0 && quint64(id) >= *before))
            continue;
        if (after && (id < 0 || quint64(id) <= *after))
            continue;
        // Collects up to one report more than the page holds, which later tells whether another
        // page exists. The loop goes on past that point, since older reports may still bring new
        // categories.
        if (matching.size() <= limit)
            matching.append(one);
    }

    QJsonArray updates;
    for (qsizetype i = 0; i < matching.size() && i < limit; ++i)
        updates.append(matching.at(i));
    QJsonObject body {{u"updates"_s, updates}, {u"categories"_s, QJsonArray::fromStringList(categories)}};
    // The extra report itself is not sent. With 70 reports and a limit of 20, the first page ends
    // at 51 and next_before is 51; the last page has no such key.
    if (matching.size() > limit)
        body.insert(u"next_before"_s, idOf(matching.at(limit - 1)));
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

// webapi/updates/<id>/decision
Reply decision(Standin &standin, const Standin::Seen &seen)
{
    // "webapi/updates/70/decision" splits into four parts, with the id third. The shape is checked
    // before the method, so an unknown path gets 404 whatever the method.
    const QStringList parts = seen.path.split(u'/');
    if (parts.size() != 4 || parts.at(3) != u"decision"_s)
        return Reply::failure(404, u"not_found"_s, u"No such page."_s);
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<quint64> id = inboxDigits(parts.at(2));
    const std::optional<QJsonObject> body = objectOf(seen.body);
    const QString word = body ? body->value(u"decision"_s).toString() : QString();
    // An unreadable body leaves `word` empty, so it is refused here together with a bad id or any
    // other word.
    if (!id || (word != u"approve"_s && word != u"decline"_s))
        return Reply::failure(400, u"bad_request"_s, u"decision must be approve or decline."_s);

    InboxUpdates &state = standin.state<InboxUpdates>();
    QJsonArray &reports = state.of(seen.user);
    for (qsizetype i = 0; i < reports.size(); ++i) {
        // This and `action` are copies. A change reaches the inbox only when the action is put
        // into the report and the report back into the array.
        QJsonObject report = reports.at(i).toObject();
        if (idOf(report) < 0 || quint64(idOf(report)) != *id)
            continue;
        QJsonObject action = report.value(u"action"_s).toObject();
        // A report without an action has an empty kind and stops here, before the planned
        // conflict, so it does not use that conflict up.
        if (action.value(u"kind"_s).toString() != u"workspace_approval"_s)
            return Reply::failure(400, u"bad_request"_s, u"This report asks for no decision."_s);
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // Plays a decision made elsewhere, once: the flag is cleared first, and the other decision
        // is stored, so a list read after the 409 shows it. An empty conflictAction becomes this
        // report's own action, declined just now by another member.
        if (state.conflictNext) {
            state.conflictNext = false;
            QJsonObject elsewhere = state.conflictAction;
            if (elsewhere.isEmpty()) {
                elsewhere = action;
                elsewhere.insert(u"state"_s, u"declined"_s);
                elsewhere.insert(u"member"_s, u"noa"_s);
                elsewhere.insert(u"decided_at"_s, now);
            }
            report.insert(u"action"_s, elsewhere);
            reports.replace(i, report);
            return Reply::failure(409, u"conflict"_s, u"Someone else decided this already."_s);
        }
        // Only a pending approval can change. Sending the same decision twice gives 200, then 409,
        // and the first time of decision stands.
        if (action.value(u"state"_s).toString() != u"pending"_s)
            return Reply::failure(409, u"conflict"_s, u"This was decided already."_s);
        action.insert(u"state"_s, word == u"approve"_s ? u"approved"_s : u"declined"_s);
        action.insert(u"decided_at"_s, now);
        report.insert(u"action"_s, action);
        reports.replace(i, report);
        return Reply::json(200, {{u"action"_s, action}});
    }
    return Reply::failure(404, u"not_found"_s, u"No such report."_s);
}

// webapi/push/register
Reply pushRegister(Standin &standin, const Standin::Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    const QString token = body ? body->value(u"token"_s).toString() : QString();
    // Upper and lower case both pass. An empty token is refused on its own, because all_of is true
    // for an empty range.
    const bool hex = !token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) {
        const char16_t u = c.toLower().unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f');
    });
    if (!hex)
        return Reply::failure(400, u"bad_request"_s, u"token must be hexadecimal."_s);
    QJsonObject device {{u"token"_s, token}};
    // `body` is known to hold an object here: without one the token is empty and the request has
    // already been refused. Values that are not strings are left out without an error.
    for (const QString &key : {u"env"_s, u"device_name"_s, u"app_build"_s}) {
        if (body->value(key).isString())
            device.insert(key, body->value(key));
    }
    QJsonArray &devices = standin.state<PushDevices>().devices[seen.user];
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (devices.at(i).toObject().value(u"token"_s).toString() == token) {
            // The new entry replaces the old one whole, so a device_name missing from this request
            // is gone afterwards.
            devices.replace(i, device);
            return Reply::json(200, {{u"ok"_s, true}});
        }
    }
    devices.append(device);
    return Reply::json(200, {{u"ok"_s, true}});
}

// webapi/push/status
Reply pushStatus(Standin &standin, const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const PushDevices &state = standin.state<PushDevices>();
    QJsonArray listed;
    for (const QJsonValue &value : state.devices.value(seen.user)) {
        QJsonObject device = value.toObject();
        // take() removes the full token from the copy as it reads it, so the reply shows only its
        // last four characters: "a1b2c3d4" goes out as token_tail "c3d4". The stored entry keeps
        // its token.
        device.insert(u"token_tail"_s, device.take(u"token"_s).toString().right(4));
        listed.append(device);
    }
    const QJsonObject body {
        {u"configured"_s, state.configured}, {u"reason"_s, state.reason}, {u"devices"_s, listed}};
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

// webapi/push/test
Reply pushTest(Standin &standin, const Standin::Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    PushDevices &state = standin.state<PushDevices>();
    QStringList reasons;
    // The swap leaves testReasons empty, so they shape this one test and the next follows the real
    // state again.
    if (!state.testReasons.isEmpty())
        std::swap(reasons, state.testReasons);
    else if (!state.configured)
        reasons = {state.reason};
    else if (state.devices.value(seen.user).isEmpty())
        reasons = {u"no_devices"_s};
    if (reasons.isEmpty()) {
        ++state.sent;
        return Reply::json(200, {{u"ok"_s, true}});
    }
    QJsonArray results;
    // One result per reason, so two reasons set beforehand look like two failed deliveries.
    for (const QString &reason : std::as_const(reasons))
        results.append(QJsonObject {{u"reason"_s, reason}});
    return Reply::json(200, {{u"ok"_s, false}, {u"results"_s, results}});
}

} // namespace

// Gives a complete report with a default source and no action or project_id; callers add or
// replace those afterwards.
QJsonObject inboxReport(qint64 id, const QString &section, const QString &category, const QString &title,
    const QString &body, const QString &status, double createdAt)
{
    return {{u"id"_s, id}, {u"section"_s, section}, {u"category"_s, category}, {u"title"_s, title},
        {u"body"_s, body},
        {u"source"_s, inboxSource(u"auto-weekly"_s, u"Weekly check"_s, u"Mondays at 9:00"_s)},
        {u"status"_s, status}, {u"created_at"_s, createdAt}};
}

// Adds to the owner's reports under an id of its own choosing, overwriting any id the report came
// with, and returns it. One above the highest makes it the newest in the list: 71 after the demo's
// 70, or 1 in an empty inbox.
qint64 addInboxReport(Standin &standin, QJsonObject report)
{
    InboxUpdates &state = standin.state<InboxUpdates>();
    qint64 top = 0;
    for (const QJsonValue &value : std::as_const(state.reports))
        top = std::max(top, idOf(value));
    report.insert(u"id"_s, top + 1);
    state.reports.append(report);
    return top + 1;
}

// Replaces the owner's reports and leaves the other users' alone. Odd ids are automations and even
// ids projects, so a count of 3 gives two and one. A count of 0 empties the inbox.
void fillInboxReports(Standin &standin, int count)
{
    QJsonArray reports;
    for (int id = count; id >= 1; --id) {
        // Adding the id to the fixed time makes a higher id one second newer, so order by time and
        // by id agree.
        reports.append(inboxReport(id, id % 2 ? u"automations"_s : u"projects"_s, u"briefings"_s,
            u"Report %1"_s.arg(id), u"Nothing new."_s, u"new"_s, 1'781'000'000.0 + id));
    }
    standin.state<InboxUpdates>().reports = reports;
}

// Fills the inboxes before any handler can run. The handlers keep a reference to `standin`, which
// must outlive them.
void inboxRoutes(Standin &standin, const Standin::Demo &demo)
{
    InboxUpdates &inboxes = standin.state<InboxUpdates>();
    inboxes.owner = demo.owner;
    inboxes.reports = inboxDemo();
    // When the owner goes by the member's name, that user has the owner's reports, and no second
    // inbox is stored under the same name.
    if (demo.owner != Standin::memberName)
        inboxes.others.insert(Standin::memberName.toString(), memberInboxDemo());
    standin.route(
        u"webapi/updates"_s, [&standin](const Standin::Seen &seen) { return updatesList(standin, seen); });
    // The pattern covers more than decisions, so decision() checks the rest of the path itself.
    standin.route(
        u"webapi/updates/*"_s, [&standin](const Standin::Seen &seen) { return decision(standin, seen); });
    standin.route(u"webapi/push/register"_s,
        [&standin](const Standin::Seen &seen) { return pushRegister(standin, seen); });
    standin.route(
        u"webapi/push/status"_s, [&standin](const Standin::Seen &seen) { return pushStatus(standin, seen); });
    standin.route(
        u"webapi/push/test"_s, [&standin](const Standin::Seen &seen) { return pushTest(standin, seen); });
}

} // namespace standin
