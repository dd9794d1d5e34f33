/*
 * Plays an alerts page from one in-memory record per user, which GET reads and POST edits. A
 * user's first request fills the record with demo settings and alerts, and later ones work on the
 * same record. GET is not a pure read: it moves a running test call on by one step, so the number
 * of polls matters. POST saves settings or starts such a test, and the effect shows in the GETs
 * that follow. Times come from the clock of `WorkState`.
 */
#include "standin/system/alerts_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "standin/reply.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace alerts_fixtures {

using Seen = Standin::Seen;

const QString alertsPath = u"webapi/alerts"_s;

struct AlertsAccount
{
    bool seeded = false;
    QJsonObject config;
    QString token;
    int tokens = 0;
    int callingPolls = 0; // GETs left that read `calling`
    // It is -1 while no test runs. The index stays right because a seeded list changes only by
    // replacing in place or by prepending a new test, which sets this to 0.
    int testAlert = -1; // index of the running test alert in `alerts`
    int testPolls = 0;
    QJsonArray alerts;
    // Shared by alerts and added cases: from 13 after seeding, an added case becomes `c13` and the
    // next test alert 14, so either list may have gaps.
    int nextId = 1;
};

struct AlertsState
{
    QHash<QString, AlertsAccount> accounts; // by user name
};

// To give a reason without a status text, pass `{}` for the text, as alerts 4 and 7 do.
QJsonObject alert(int id, const QString &source, const QString &title, const QString &status, double created,
    const QString &statusText = {}, const QString &reason = {})
{
    return {{u"id"_s, id}, {u"source"_s, source}, {u"title"_s, title},
        {u"situation"_s, title + u". Details of what happened and who is affected."_s},
        {u"created"_s, created}, {u"status"_s, status}, {u"status_text"_s, statusText}, {u"reason"_s, reason},
        {u"attempts"_s, 1}};
}

AlertsAccount &accountOf(Standin &standin, const QString &user)
{
    // Creates an empty account for a new user name. The reference points into the hash, and a
    // later insert may move the entries, so use it within one request and do not store it.
    AlertsAccount &account = standin.state<AlertsState>().accounts[user];
    // Without this return each request would put the demo data back over saved settings and add
    // the alerts again.
    if (account.seeded)
        return account;
    account.seeded = true;
    account.config = {{u"enabled"_s, true}, {u"phone"_s, u"+972 50 123 4567"_s}, {u"hours_from"_s, 8},
        {u"hours_to"_s, 22}, {u"inbox"_s, true}, {u"inbox_delay"_s, 20},
        {u"triggers"_s, QJsonObject {{u"server"_s, true}, {u"machines"_s, false}}},
        {u"cases"_s, QJsonArray {QJsonObject {{u"id"_s, u"c1"_s}, {u"text"_s, u"A client is angry"_s}}}}};
    account.token = u"tok-demo-4f9a2c71e8"_s;
    const double now = standin.state<WorkState>().now();
    // The page gets the alerts in this order, which is not sorted by `created`: alert 3, 120
    // seconds old, follows alert 2, an hour old.
    const QList<QJsonObject> demo {
        alert(1, u"inbox"_s, u"Client asked for a call back"_s, u"queued"_s, now - 300),
        alert(2, u"test"_s, u"Test call"_s, u"answered"_s, now - 3600),
        alert(3, u"watcher"_s, u"Disk almost full on web-1"_s, u"calling"_s, now - 120),
        alert(4, u"automation"_s, u"Nightly export failed"_s, u"failed"_s, now - 7200, {},
            u"No answer twice"_s),
        alert(5, u"project"_s, u"פרויקט נעצר ומחכה לך"_s, u"missed"_s, now - 9000),
        alert(6, u"case"_s, u"Клиент недоволен"_s, u"resolved"_s, now - 86400),
        alert(7, u"webhook:grafana"_s, u"CPU above 95% for 10 minutes"_s, u"skipped"_s, now - 90000, {},
            u"Calling is off"_s),
        alert(8, u"webhook"_s, u"Payment gateway down"_s, u"expired"_s, now - 100000),
        alert(9, u"agent"_s, u"The agent needs a decision"_s, u"deferred"_s, now - 110000,
            u"Deferred by you"_s),
        alert(10, u"watcher"_s, u"חשד לפריצה לשרת"_s, u"answered"_s, now - 120000),
        alert(11, u"inbox"_s, u"Звонок клиенту не состоялся"_s, u"missed"_s, now - 130000),
        alert(12, u"webhook:ci"_s, u"Build broken on main"_s, u"queued"_s, now - 140000),
    };
    for (const QJsonObject &one : demo)
        account.alerts.append(one);
    account.nextId = 13;
    return account;
}

bool inHours(const QJsonObject &config, double now)
{
    const int hour = QDateTime::fromSecsSinceEpoch(qint64(std::floor(now)), Qt::UTC).time().hour();
    // The end hour is excluded: with 8 and 22, 08:00 and 21:59 UTC are within hours and 22:00 is
    // not.
    return hour >= config.value(u"hours_from"_s).toInt() && hour < config.value(u"hours_to"_s).toInt();
}

Reply read(Standin &standin, AlertsAccount &account)
{
    const double now = standin.state<WorkState>().now();
    if (account.testAlert >= 0) {
        // The test alert moves one status on per poll: queued, calling, answered.
        static const QStringList steps {u"queued"_s, u"calling"_s, u"answered"_s};
        QJsonObject test = account.alerts.at(account.testAlert).toObject();
        // `testPolls` counts the GETs since the test began: 0 reads queued, 1 calling, 2 answered.
        // It then reaches 3 and the test ends, so the alert stays answered.
        test.insert(u"status"_s, steps.at(std::min<int>(account.testPolls, 2)));
        // `test` is a copy, so the new status shows only once it is put back into the array.
        account.alerts.replace(account.testAlert, test);
        if (++account.testPolls > 2)
            account.testAlert = -1;
    }
    // Read before the countdown, so a start value of 3 gives three GETs with `calling` true; in
    // the third the test alert already reads answered.
    const bool calling = account.callingPolls > 0;
    if (calling)
        --account.callingPolls;
    return Reply::json(200,
        {{u"push"_s, QJsonObject {{u"configured"_s, true}, {u"reason"_s, QString()}, {u"devices"_s, 1}}},
            {u"inbox_team"_s,
                QJsonObject {{u"connected"_s, true}, {u"enabled"_s, true}, {u"ready"_s, true},
                    {u"account"_s, u"Orvane Foods"_s}, {u"group"_s, u"Support staff"_s}}},
            {u"config"_s, account.config},
            {u"hook"_s,
                QJsonObject {
                    {u"url"_s, standin.base().toString() + u"/hooks/alerts"_s}, {u"token"_s, account.token}}},
            {u"in_hours"_s, inHours(account.config, now)}, {u"calling"_s, calling}, {u"voice_minutes"_s, 42},
            {u"last_tick"_s, now - 60}, {u"inbox_error"_s, QString()}, {u"sources_error"_s, QString()},
            {u"alerts"_s, account.alerts}});
}

Reply write(Standin &standin, AlertsAccount &account, const Seen &seen)
{
    const QJsonDocument document = QJsonDocument::fromJson(seen.body);
    if (!document.isObject())
        return Reply::badRequest();
    QJsonObject sent = document.object();
    // Taking `op` out keeps the loop below from storing it as a setting. A missing `op` reads as
    // empty and ends as an unknown op.
    const QString op = sent.take(u"op"_s).toString();
    if (op == u"test") {
        account.callingPolls = 3;
        account.alerts.prepend(alert(
            account.nextId++, u"test"_s, u"Test call"_s, u"queued"_s, standin.state<WorkState>().now()));
        // The new alert was prepended, hence index 0. If an earlier test was still running, it is
        // no longer moved on and keeps the status it had reached.
        account.testAlert = 0;
        account.testPolls = 0;
        return Reply::json(200, {{u"ok"_s, true}});
    }
    if (op != u"save")
        return Reply::failure(400, u"bad_request"_s, u"unknown op"_s);
    for (auto it = sent.constBegin(); it != sent.constEnd(); ++it) {
        if (it.key() == u"triggers") {
            // Merges key by key: sending only `machines` leaves `server` as it was. The object is
            // a copy and has to be inserted back, as the cases below are.
            QJsonObject triggers = account.config.value(u"triggers"_s).toObject();
            const QJsonObject given = it.value().toObject();
            for (auto one = given.constBegin(); one != given.constEnd(); ++one)
                triggers.insert(one.key(), one.value());
            account.config.insert(u"triggers"_s, triggers);
        } else if (it.key() == u"add_case") {
            QJsonArray cases = account.config.value(u"cases"_s).toArray();
            cases.append(
                QJsonObject {{u"id"_s, u"c%1"_s.arg(account.nextId++)}, {u"text"_s, it.value().toString()}});
            account.config.insert(u"cases"_s, cases);
        } else if (it.key() == u"remove_case") {
            // Copies the cases over except the one with the given id; an unknown id leaves the
            // list as it was.
            QJsonArray kept;
            for (const QJsonValue &one : account.config.value(u"cases"_s).toArray()) {
                if (one.toObject().value(u"id"_s).toString() != it.value().toString())
                    kept.append(one);
            }
            account.config.insert(u"cases"_s, kept);
        } else if (it.key() == u"rotate_token") {
            // The value sent with the key is not looked at. The counter keeps two tokens issued
            // within the same second apart.
            account.token
                = u"tok-%1-%2"_s.arg(++account.tokens).arg(qint64(standin.state<WorkState>().now()));
        } else {
            // Other keys go into the config as sent and replace the old value whole: `hours_to`
            // with 20 ends the hours at 20:00 from the next GET on.
            account.config.insert(it.key(), it.value());
        }
    }
    return Reply::json(200, {{u"ok"_s, true}});
}

} // namespace alerts_fixtures

void alertsRoutes(Standin &standin, const Standin::Demo &)
{
    using namespace alerts_fixtures;
    standin.route(alertsPath, [&standin](const Seen &seen) {
        // Comes before the method check, so a first request of any method seeds the account.
        AlertsAccount &account = accountOf(standin, seen.user);
        if (seen.method == "GET")
            return read(standin, account);
        if (seen.method == "POST")
            return write(standin, account, seen);
        return Reply::wrongMethod();
    });
}

} // namespace standin
