/*
 * Serves each user's health summary and changes the accounts behind it, all held in one
 * HealthState that the three handlers share. The owner's account is seeded when the routes are set
 * up, and an upload creates the account of a user who has none. Uploads merge workouts, deletions
 * and day totals into the account. Nothing derived is stored: a summary is worked out afresh for
 * each reply that carries one. Workouts are placed by their start time and day totals by their day
 * text, and both meet in the week and month windows.
 */
#include "standin/health/health_routes.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

constexpr double daySeconds = 86400;

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Takes minutes but stores seconds, under the same keys that uploaded workouts are read by, so
// seeded and uploaded ones go through the same sums. 42 minutes give a duration_s of 2520 and an
// end 2520 seconds after the start.
QJsonObject workout(const QString &uuid, const QString &activity, double start, double minutes, double kcal,
    double distance, double avgHr, double maxHr)
{
    return QJsonObject {{u"uuid"_s, uuid}, {u"activity"_s, activity}, {u"start"_s, start},
        {u"end"_s, start + minutes * 60}, {u"duration_s"_s, minutes * 60}, {u"kcal"_s, kcal},
        {u"distance_m"_s, distance}, {u"avg_hr"_s, avgHr}, {u"max_hr"_s, maxHr}, {u"source"_s, u"Watch"_s}};
}

// Adds up the span that ends at `now`. In the freshly seeded account, a span of 7 finds four
// workouts with 172 minutes; the fifth, 12.3 days old, counts only in the span of 30.
QJsonObject window(
    const QList<QJsonObject> &workouts, const QMap<QString, QJsonObject> &days, double now, int span)
{
    const double from = now - span * daySeconds;
    double count = 0, minutes = 0, kcal = 0, distance = 0, hrSum = 0, hrCount = 0;
    QSet<QString> active;
    for (const QJsonObject &w : workouts) {
        const double start = w.value(u"start"_s).toDouble();
        // Both ends belong to the span, and a workout dated after `now` is left out.
        if (start < from || start > now)
            continue;
        ++count;
        minutes += w.value(u"duration_s"_s).toDouble() / 60;
        kcal += w.value(u"kcal"_s).toDouble();
        distance += w.value(u"distance_m"_s).toDouble();
        // A workout without a heart rate must not pull the mean down: 152 and 0 give 152, not 76.
        if (const double hr = w.value(u"avg_hr"_s).toDouble(); hr > 0) {
            hrSum += hr;
            ++hrCount;
        }
        // A set of local dates, so two workouts on one day make one active day.
        active.insert(QDateTime::fromSecsSinceEpoch(qint64(start)).date().toString(Qt::ISODate));
    }
    double steps = 0, activeKcal = 0;
    // Day totals carry no time of day, so they are compared as ISO date text, which sorts in date
    // order. The date that `from` falls on counts whole: at noon, a span of 7 reaches back into an
    // eighth date.
    const QString first = QDateTime::fromSecsSinceEpoch(qint64(from)).date().toString(Qt::ISODate);
    for (auto it = days.begin(); it != days.end(); ++it) {
        if (it.key() < first)
            continue;
        steps += it->value(u"steps"_s).toDouble();
        activeKcal += it->value(u"active_kcal"_s).toDouble();
    }
    return QJsonObject {{u"days"_s, span}, {u"workouts"_s, count}, {u"minutes"_s, minutes}, {u"kcal"_s, kcal},
        {u"distance_km"_s, distance / 1000}, {u"avg_hr"_s, hrCount > 0 ? hrSum / hrCount : 0.0},
        {u"active_days"_s, double(active.size())}, {u"steps"_s, steps}, {u"active_kcal"_s, activeKcal}};
}

// All times count back from the moment of the call, so the seeded figures are recent whenever the
// routes are set up.
HealthState::Account demoAccount()
{
    HealthState::Account account;
    const double now = nowSeconds();
    account.connected = true;
    account.device = u"iPhone"_s;
    account.lastSyncAt = now - 20 * 60;
    const QList<QJsonObject> seeded {workout(u"5A1F0C2E-0001-4E8B-9D3A-6B1C2D3E4F01"_s, u"running"_s,
                                         now - 0.2 * daySeconds, 42, 410, 7200, 152, 176),
        workout(u"5A1F0C2E-0002-4E8B-9D3A-6B1C2D3E4F02"_s, u"cycling"_s, now - 1.3 * daySeconds, 65, 520,
            21500, 138, 161),
        workout(u"5A1F0C2E-0003-4E8B-9D3A-6B1C2D3E4F03"_s, u"running"_s, now - 2.2 * daySeconds, 35, 330,
            6100, 149, 170),
        workout(
            u"5A1F0C2E-0004-4E8B-9D3A-6B1C2D3E4F04"_s, u"yoga"_s, now - 4.4 * daySeconds, 30, 95, 0, 92, 110),
        workout(u"5A1F0C2E-0005-4E8B-9D3A-6B1C2D3E4F05"_s, u"running"_s, now - 12.3 * daySeconds, 55, 560,
            10050, 155, 181)};
    for (const QJsonObject &w : seeded)
        account.workouts.insert(w.value(u"uuid"_s).toString(), w);
    // Thirty days, today first. The remainders vary the figures the same way on each run and keep
    // steps within 6000 to 12999 and active_kcal within 350 to 649; five days back gives 6865
    // steps.
    for (int back = 0; back < 30; ++back) {
        const QString day
            = QDateTime::fromSecsSinceEpoch(qint64(now - back * daySeconds)).date().toString(Qt::ISODate);
        account.days.insert(day,
            QJsonObject {{u"day"_s, day}, {u"steps"_s, 6000 + (back * 1373) % 7000},
                {u"active_kcal"_s, 350 + (back * 37) % 300}});
    }
    return account;
}

} // namespace

// The time comes from the caller and the account is only read, so one account can be summed up for
// any chosen moment.
QJsonObject HealthState::summary(const Account &account, double now)
{
    QList<QJsonObject> all = account.workouts.values();
    // Newest first: the list of recent workouts further down takes its 20 from the front.
    std::sort(all.begin(), all.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"start"_s).toDouble() > b.value(u"start"_s).toDouble();
    });
    QMap<QString, QJsonObject> byActivity;
    QSet<QString> days;
    for (const QJsonObject &w : all) {
        const double start = w.value(u"start"_s).toDouble();
        // Collected before the 30-day cut, because a streak may reach further back than that.
        days.insert(QDateTime::fromSecsSinceEpoch(qint64(start)).date().toString(Qt::ISODate));
        if (start < now - 30 * daySeconds)
            continue;
        // The first workout of an activity creates an empty row, whose absent numbers read as 0,
        // so the sums need no setup. The three seeded runs end as a count of 3 and 132 minutes.
        QJsonObject &row = byActivity[w.value(u"activity"_s).toString()];
        row.insert(u"activity"_s, w.value(u"activity"_s));
        row.insert(u"count"_s, row.value(u"count"_s).toDouble() + 1);
        row.insert(
            u"minutes"_s, row.value(u"minutes"_s).toDouble() + w.value(u"duration_s"_s).toDouble() / 60);
        row.insert(u"kcal"_s, row.value(u"kcal"_s).toDouble() + w.value(u"kcal"_s).toDouble());
    }
    int streak = 0;
    // Counts back from today and stops at the first date without a workout, so a day with none yet
    // gives 0. At noon the seeded account gives 3: today and the two days before have a workout,
    // the day before those has none.
    for (QDate day = QDateTime::fromSecsSinceEpoch(qint64(now)).date();
         days.contains(day.toString(Qt::ISODate)); day = day.addDays(-1))
        ++streak;
    QList<QJsonObject> activities = byActivity.values();
    // The map yields its rows by activity name; they go out by minutes instead, as running 132,
    // cycling 65, yoga 30 for the seeded account.
    std::sort(activities.begin(), activities.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"minutes"_s).toDouble() > b.value(u"minutes"_s).toDouble();
    });
    QJsonArray activityRows;
    for (const QJsonObject &row : activities)
        activityRows.append(row);
    QJsonArray recent;
    for (const QJsonObject &w : all) {
        if (recent.size() >= 20)
            break;
        recent.append(QJsonObject {{u"uuid"_s, w.value(u"uuid"_s)}, {u"activity"_s, w.value(u"activity"_s)},
            {u"start_at"_s, w.value(u"start"_s)}, {u"end_at"_s, w.value(u"end"_s)},
            {u"minutes"_s, w.value(u"duration_s"_s).toDouble() / 60}, {u"kcal"_s, w.value(u"kcal"_s)},
            {u"distance_m"_s, w.value(u"distance_m"_s)}, {u"avg_hr"_s, w.value(u"avg_hr"_s)},
            {u"max_hr"_s, w.value(u"max_hr"_s)}, {u"source"_s, w.value(u"source"_s)}});
    }
    return QJsonObject {{u"connected"_s, account.connected}, {u"device"_s, account.device},
        {u"last_sync_at"_s, account.lastSyncAt}, {u"total_workouts"_s, double(all.size())},
        {u"streak"_s, streak}, {u"week"_s, window(all, account.days, now, 7)},
        {u"month"_s, window(all, account.days, now, 30)}, {u"by_activity"_s, activityRows},
        {u"workouts"_s, recent}};
}

// The handlers keep a reference to `standin`, so it must outlive the routes.
void healthRoutes(Standin &standin, const Standin::Demo &demo)
{
    standin.state<HealthState>().accounts.insert(demo.owner, demoAccount());
    standin.route(u"webapi/health"_s, [&standin](const Standin::Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        const HealthState &state = standin.state<HealthState>();
        // A lookup that does not insert, so reading the page never creates an account.
        const auto found = state.accounts.constFind(seen.user);
        if (found == state.accounts.constEnd())
            return Reply::page("{}", seen.header("x-qv-have"));
        const QJsonObject body {{u"health"_s, HealthState::summary(*found, nowSeconds())}};
        return Reply::page(compactJson(body), seen.header("x-qv-have"));
    });
    standin.route(u"webapi/health/sync"_s, [&standin](const Standin::Seen &seen) {
        if (seen.method != "POST")
            return Reply::wrongMethod();
        HealthState &state = standin.state<HealthState>();
        const std::optional<QJsonObject> body = objectOf(seen.body);
        if (!body)
            return Reply::badRequest();
        // Kept before the chosen failure is tried, so a failed upload is in `bodies` too. A body
        // that is no object is neither kept nor counted.
        state.bodies.append(*body);
        // The count goes up even when the request fails: with failSyncAt at 2, the second upload
        // gets 500 and a retry, being the third, passes. The failure comes before the account is
        // touched, so nothing is half stored.
        if (++state.syncRequests == state.failSyncAt)
            return Reply::failure(500, u"The upload could not be stored"_s);
        HealthState::Account &account = state.accounts[seen.user];
        account.connected = true;
        account.device = body->value(u"device"_s).toString();
        account.lastSyncAt = nowSeconds();
        for (const QJsonValue &value : body->value(u"workouts"_s).toArray()) {
            const QJsonObject w = value.toObject();
            const QString uuid = w.value(u"uuid"_s).toString();
            if (!uuid.isEmpty())
                account.workouts.insert(uuid, w);
        }
        // Runs after the inserts, so a uuid that is in both lists ends up removed.
        for (const QJsonValue &value : body->value(u"deleted"_s).toArray())
            account.workouts.remove(value.toString());
        for (const QJsonValue &value : body->value(u"days"_s).toArray()) {
            const QJsonObject day = value.toObject();
            const QString key = day.value(u"day"_s).toString();
            // A day sent again replaces its earlier totals; it does not add to them.
            if (!key.isEmpty())
                account.days.insert(key, day);
        }
        return Reply::json(200, QJsonObject {{u"ok"_s, true}});
    });
    standin.route(u"webapi/health/disconnect"_s, [&standin](const Standin::Seen &seen) {
        if (seen.method != "POST")
            return Reply::wrongMethod();
        HealthState &state = standin.state<HealthState>();
        // A missing or unreadable body counts as no `forget`, so the data is wiped only on an
        // explicit true.
        const bool forget = objectOf(seen.body).value_or(QJsonObject()).value(u"forget"_s).toBool();
        if (forget) {
            state.accounts.remove(seen.user);
            return Reply::json(200, QJsonObject {{u"health"_s, QJsonObject {}}});
        }
        auto found = state.accounts.find(seen.user);
        if (found == state.accounts.end())
            return Reply::json(200, QJsonObject {});
        // Only the flag changes. The workouts and days stay in the summary, and the next stored
        // upload sets the flag again.
        found->connected = false;
        return Reply::json(200, QJsonObject {{u"health"_s, HealthState::summary(*found, nowSeconds())}});
    });
}

} // namespace standin
