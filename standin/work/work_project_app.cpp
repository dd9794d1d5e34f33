/*
 * Answers reads of a project's app and the writes that change one checklist page of it, and serves
 * generated task pictures. projectApp seeds the shared WorkProjectApps state on first use, then
 * either returns the whole app or hands a two-part path to pageAction. That finds the page by its
 * slug and gives a copy of its checklist to check, finish or target, which edit the copy and build
 * the reply. The copy goes back into the shared state after a 200 alone, so a refused request
 * leaves the app as it was.
 */
#include "standin/work/work_project_app.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

#include "standin/work/project_app_demo.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

Reply noSuchPage()
{
    return Reply::failure(404, u"not_found"_s, u"No such page."_s);
}

Reply badProjectAppBody(const QString &detail)
{
    return Reply::failure(400, u"bad_request"_s, detail);
}

// A whole number from 0 to 2^53 (beyond it a JSON number no longer counts exactly).
std::optional<qint64> count(const QJsonValue &value)
{
    constexpr double largest = 9007199254740992.0;
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range test is written as a negation so that a NaN would fail it too. The floor test
    // refuses fractions: 3.0 passes as 3, while 2.5 and -1 give nullopt.
    if (!(number >= 0 && number <= largest) || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

// The calendar day in UTC, with the fraction of a second cut off: 86399.9 is still 1970-01-01 and
// 86400 is 1970-01-02. The machine's own time zone plays no part.
QDate dayOf(double now)
{
    return QDateTime::fromSecsSinceEpoch(qint64(now), QTimeZone::utc()).date();
}

// A value that is missing or no array gives an empty list, and an item that is no text becomes an
// empty string, so callers need no check of their own.
QStringList textsOf(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray())
        texts.append(item.toString());
    return texts;
}

// The page's checklist with the key ticked or cleared; `done` stays in the order of `keys`, and
// entries that name no task fall away.
Reply check(QJsonObject &list, const QJsonObject &body)
{
    const QJsonValue key = body.value(u"key"_s);
    const QJsonValue done = body.value(u"done"_s);
    if (!key.isString() || !done.isBool())
        return badProjectAppBody(u"Send {\"key\": text, \"done\": true or false}."_s);
    const QStringList keys = textsOf(list.value(u"keys"_s));
    if (!keys.contains(key.toString()))
        return badProjectAppBody(u"No task with the key \""_s + key.toString() + u"\" on this page."_s);
    const QStringList before = textsOf(list.value(u"done"_s));
    QJsonArray after;
    // Walking `keys` rather than `before` is what keeps the order. With keys a, b, c and c done,
    // ticking a gives a, c. Ticking a task that is already done changes nothing.
    for (const QString &each : keys) {
        if (each == key.toString() ? done.toBool() : before.contains(each))
            after.append(each);
    }
    list.insert(u"done"_s, after);
    return Reply::json(200, {{u"checklist"_s, list}});
}

// Works in doubles, so 2 of 3 gives 67 and not the 66 of integer division. An empty checklist
// gives 0 instead of a division by zero.
qint64 roundedPercent(qint64 part, qint64 whole)
{
    return whole <= 0 ? 0 : qint64(std::round(double(part) * 100 / double(whole)));
}

// Counts over the log: saved days in all and in the last week, the run of days up to today (or up
// to yesterday while today is not saved yet), scores, minutes and volume.
QJsonObject statsOf(const QJsonArray &sessions, const QDate &today)
{
    qint64 week = 0;
    qint64 scores = 0;
    qint64 best = 0;
    qint64 minutes = 0;
    qint64 volume = 0;
    QList<QDate> days;
    for (const QJsonValue &value : sessions) {
        const QJsonObject session = value.toObject();
        const QDate day = QDate::fromString(session.value(u"day"_s).toString(), Qt::ISODate);
        // A session whose day cannot be read stays out of the week and the streak, but its score,
        // minutes and volume still count below.
        if (day.isValid()) {
            days.append(day);
            // Seven days with today among them: on the 10th the 4th still counts (6 days back) and
            // the 3rd does not. Days after today are left out.
            if (day <= today && day.daysTo(today) < 7)
                ++week;
        }
        const auto score = qint64(session.value(u"score"_s).toDouble());
        scores += score;
        best = std::max(best, score);
        minutes += qint64(session.value(u"minutes"_s).toDouble());
        volume += qint64(session.value(u"volume"_s).toDouble());
    }
    qint64 streak = 0;
    // Starting from yesterday keeps a run alive until today is saved: with the 8th and 9th in the
    // log, the 10th shows 2, and 3 once it is saved. With neither today nor yesterday in the log
    // the loop does not run and the streak is 0.
    QDate cursor = days.contains(today) ? today : today.addDays(-1);
    while (days.contains(cursor)) {
        ++streak;
        cursor = cursor.addDays(-1);
    }
    // The average is taken over every entry of the log, those with an unreadable day included:
    // scores 50 and 67 give 58.5, rounded to 59.
    const auto all = qint64(sessions.size());
    return {{u"count"_s, all}, {u"week"_s, week}, {u"streak"_s, streak},
        {u"avg_score"_s, all == 0 ? 0 : qint64(std::round(double(scores) / double(all)))},
        {u"best_score"_s, best}, {u"minutes"_s, minutes}, {u"volume"_s, volume}};
}

// Saves the day: today's session in `finished` and at the head of the log (replacing an earlier
// save of the same day), and the totals over the log again.
Reply finish(QJsonObject &list, const QJsonObject &body, double now)
{
    // A missing or null note is accepted and ends up in the session as empty text, since
    // toString() gives that for both.
    const QJsonValue note = body.value(u"note"_s);
    if (!note.isString() && !note.isUndefined() && !note.isNull())
        return badProjectAppBody(u"The note is text."_s);
    const QDate today = dayOf(now);
    // The day the checklist carries wins over the clock, which fills in when it has none. The
    // stats at the end are still counted from the clock's day.
    QString day = list.value(u"day"_s).toString();
    if (day.isEmpty())
        day = today.toString(Qt::ISODate);
    const QStringList keys = textsOf(list.value(u"keys"_s));
    const QStringList done = textsOf(list.value(u"done"_s));
    const QJsonObject targets = list.value(u"targets"_s).toObject();
    // The stand-in cannot time a workout: five minutes a task done, and the volume the targets of
    // the tasks done add up to.
    constexpr qint64 minutesPerTask = 5;
    qint64 volume = 0;
    // A task without a target reads as amount 0 and adds nothing. Rounds of 0 count as one: 20 in
    // 3 rounds adds 60, 15 in 0 rounds adds 15.
    for (const QString &key : done) {
        const QJsonObject target = targets.value(key).toObject();
        const auto amount = qint64(target.value(u"amount"_s).toDouble());
        const auto rounds = qint64(target.value(u"rounds"_s).toDouble());
        volume += amount * std::max<qint64>(rounds, 1);
    }
    const QJsonObject session {{u"day"_s, day}, {u"done"_s, qint64(done.size())},
        {u"total"_s, qint64(keys.size())}, {u"score"_s, roundedPercent(done.size(), keys.size())},
        {u"minutes"_s, minutesPerTask * done.size()}, {u"volume"_s, volume}, {u"note"_s, note.toString()},
        {u"finished_at"_s, now}};
    // The new session goes first and the earlier ones follow in their old order, less any of the
    // same day, so finishing twice in a day leaves one entry that holds the later save.
    QJsonArray sessions {session};
    for (const QJsonValue &earlier : list.value(u"sessions"_s).toArray()) {
        if (earlier.toObject().value(u"day"_s).toString() != day)
            sessions.append(earlier);
    }
    list.insert(u"finished"_s, session);
    list.insert(u"sessions"_s, sessions);
    // Counted from the new array, so the session just saved is already part of the totals.
    list.insert(u"stats"_s, statsOf(sessions, today));
    return Reply::json(200, {{u"checklist"_s, list}});
}

Reply target(QJsonObject &list, const QJsonObject &body)
{
    const QJsonValue key = body.value(u"key"_s);
    // nullopt stands for a missing, negative, fractional or too large number alike, and each of
    // these ends in the same 400 below. Zero is allowed.
    const auto amount = count(body.value(u"amount"_s));
    const auto rounds = count(body.value(u"rounds"_s));
    if (!key.isString() || !amount || !rounds)
        return badProjectAppBody(u"Send {\"key\": text, \"amount\": whole number, \"rounds\": whole number}, "
                                 u"neither below 0."_s);
    if (!textsOf(list.value(u"keys"_s)).contains(key.toString()))
        return badProjectAppBody(u"No task with the key \""_s + key.toString() + u"\" on this page."_s);
    QJsonObject targets = list.value(u"targets"_s).toObject();
    // Replaces an earlier target of the same task. Sessions already in the log keep the volume
    // they were saved with.
    targets.insert(key.toString(), QJsonObject {{u"amount"_s, *amount}, {u"rounds"_s, *rounds}});
    list.insert(u"targets"_s, targets);
    return Reply::json(200, {{u"checklist"_s, list}});
}

// POST …/app/<slug>/<action>: the slug is one segment, its escapes still in place where decoding
// would have changed the path ("a%2Fb" is the page "a/b").
Reply pageAction(Standin &standin, const Standin::Seen &seen, QJsonObject &app, const QStringList &rest)
{
    // `rest` must hold exactly two parts, which projectApp checks before it calls. Refusals come
    // in a fixed order: unknown action, page not found, wrong method, then a bad body.
    static const QStringList actions {u"check"_s, u"finish"_s, u"target"_s};
    const QString &action = rest.at(1);
    if (!actions.contains(action))
        return noSuchPage();
    const QString slug = QUrl::fromPercentEncoding(rest.at(0).toUtf8());
    QJsonArray pages = app.value(u"pages"_s).toArray();
    qsizetype at = 0;
    while (at < pages.size() && pages.at(at).toObject().value(u"slug"_s).toString() != slug)
        ++at;
    // `at` equal to the size means that no slug matched. That test has to stand first, because it
    // keeps pages.at() from being called past the end.
    if (at == pages.size() || !pages.at(at).toObject().value(u"checklist"_s).isObject())
        return noSuchPage();
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    if (!body)
        return badProjectAppBody(u"The body is a JSON object."_s);
    QJsonObject page = pages.at(at).toObject();
    QJsonObject list = page.value(u"checklist"_s).toObject();
    // The last branch stands for "target", as the list above has let only three names through. A
    // further action needs its own branch here as well as its name in that list.
    Reply reply = action == u"check"_s ? check(list, *body)
        : action == u"finish"_s        ? finish(list, *body, standin.state<WorkState>().now())
                                       : target(list, *body);
    if (reply.status != 200)
        return reply;
    // Qt's JSON containers are values, so the changed checklist has to be put back level by level.
    // `app` refers to the entry in the shared state, and the last insert is what makes the change
    // visible to the next GET.
    page.insert(u"checklist"_s, list);
    pages.replace(at, page);
    app.insert(u"pages"_s, pages);
    return reply;
}

Reply picture(const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // One plain file name: no deeper path, nothing that could climb out of the folder.
    static const QRegularExpression name(uR"(^pictures/([A-Za-z0-9_-]+\.(?:png|jpg))$)"_s);
    // The pattern spans the whole path and allows one dot, so "pictures/roof-1.png" matches while
    // "pictures/a/b.png" and "pictures/a.b.png" answer 404. A ".jpg" name is sent as image/png
    // too.
    const QRegularExpressionMatch match = name.match(seen.path);
    if (!match.hasMatch())
        return Reply::failure(404, u"not_found"_s, u"No such picture."_s);
    return {200, "image/png", projectPicture(match.captured(1)), {}, false};
}

} // namespace

void WorkProjectApps::seed(double now)
{
    apps = projectAppDemos(now);
    seeded = true;
}

Reply projectApp(
    Standin &standin, const Standin::Seen &seen, WorkProjects::Project &project, const QStringList &rest)
{
    // Nothing after "app" means the app itself and two parts mean a page action; one part, or
    // three and more, has no page.
    if (!rest.isEmpty() && rest.size() != 2)
        return noSuchPage();
    WorkProjectApps &state = standin.state<WorkProjectApps>();
    // Seeding replaces the whole map, so code that fills `apps` before the first request must set
    // `seeded` as well or its entries are lost here.
    if (!state.seeded)
        state.seed(standin.state<WorkState>().now());
    if (rest.size() == 2) {
        // The non-const find gives pageAction a reference to the stored app, which it changes in
        // place.
        const auto app = state.apps.find(project.id);
        return app == state.apps.end() ? noSuchPage() : pageAction(standin, seen, *app, rest);
    }
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const auto found = state.apps.constFind(project.id);
    // A project without an app is a normal answer with a null in it, whereas a page action on such
    // a project gets a 404 above.
    const QJsonObject body {
        {u"app"_s, found == state.apps.cend() ? QJsonValue(QJsonValue::Null) : QJsonValue(*found)}};
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

void projectPictureRoutes(Standin &standin)
{
    standin.route(u"pictures/*"_s, picture, Standin::Access::Anyone);
}

} // namespace standin
