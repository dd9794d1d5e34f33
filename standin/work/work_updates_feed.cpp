/*
 * Serves webapi/updates: a GET gets a page of demo reports as JSON, highest id first, with the
 * categories of the whole list. workUpdatesFeedRoutes fills WorkUpdates with the demo list and
 * registers the handler; updatesPage then reads that state on each request and doesn't change it.
 * Paging goes by id: a page that leaves reports over carries next_before, which the client sends
 * back as `before` to get the next one.
 */
#include "standin/work/work_updates_feed.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace standin {

namespace {

// More than the ten demo reports, so a GET without a limit gets them all and no next_before.
constexpr int defaultLimit = 20;
// The refusal in updatesPage spells this number out in its text, so change both together.
constexpr int largestLimit = 100;

QJsonObject source(const QString &id, const QString &name, const QString &schedule)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"schedule"_s, schedule}};
}

// Builds the fields that the reports share. Those with a decision to take or a project get
// `action` or `project_id` inserted afterwards by demoReports.
QJsonObject report(qint64 id, const QString &category, const QString &title, const QString &body,
    const QJsonObject &from, double createdAt)
{
    return {{u"id"_s, id}, {u"section"_s, u"reports"_s}, {u"category"_s, category}, {u"title"_s, title},
        {u"body"_s, body}, {u"source"_s, from}, {u"status"_s, u"new"_s}, {u"created_at"_s, createdAt}};
}

QJsonArray demoReports()
{
    // One reading of the wall clock for the whole list keeps the ages exact relative to each
    // other. WorkState's pace and advance() don't move these times.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const QJsonObject weekly = source(u"auto-weekly"_s, u"Weekly marketing check"_s, u"Mondays at 9:00"_s);
    const QJsonObject morning = source(u"auto-brief"_s, u"Morning briefing"_s, u"Every day at 7:30"_s);
    const QJsonObject progress = source(u"check-41"_s, u"Kitchen progress check"_s, u"Every 7 days"_s);
    const QJsonObject books = source(u"auto-books"_s, u"Monthly books"_s, u"1st of the month"_s);

    // A pending action has no decided_at; the approved and declined ones below carry it.
    QJsonObject approval = report(44, u"system"_s, u"Join the workspace “Studio”?"_s,
        u"Rina asks to add you to her workspace."_s, source(u"collab"_s, u"Team"_s, u""_s), now - 600);
    approval.insert(u"action"_s,
        QJsonObject {{u"kind"_s, u"workspace_approval"_s}, {u"id"_s, u"wa-44"_s}, {u"state"_s, u"pending"_s},
            {u"member"_s, u"rina"_s}});
    QJsonObject progressReport = report(43, u"project_progress"_s, u"Kitchen: on track"_s,
        u"Cabinets ordered; the electrician comes on Thursday."_s, progress, now - 3600);
    // A project's id, unrelated to report 41, the parking permit reminder.
    progressReport.insert(u"project_id"_s, 41);
    QJsonObject approved = report(40, u"finance"_s, u"Pay the supplier’s invoice?"_s,
        u"Invoice 2291 of 4,200 ILS is due on Friday."_s, books, now - 86400);
    approved.insert(u"action"_s,
        QJsonObject {{u"kind"_s, u"payment_approval"_s}, {u"id"_s, u"pay-40"_s}, {u"state"_s, u"approved"_s},
            {u"decided_at"_s, now - 80000}});
    QJsonObject declined = report(38, u"marketing"_s, u"Post the new reel?"_s,
        u"A 30-second reel of the finished kitchen is ready."_s, weekly, now - 3 * 86400);
    declined.insert(u"action"_s,
        QJsonObject {{u"kind"_s, u"post_approval"_s}, {u"id"_s, u"post-38"_s}, {u"state"_s, u"declined"_s},
            {u"decided_at"_s, now - 2 * 86400}});

    // updatesPage sorts by id itself, but it lists categories in the order they first appear here,
    // so moving an entry can reorder them.
    return {approval, progressReport,
        report(42, u"briefings"_s, u"Your morning"_s, u"Three meetings today; rain after 16:00."_s, morning,
            now - 7200),
        report(41, u"reminders"_s, u"Renew the parking permit"_s, u"It runs out in 5 days."_s, morning,
            now - 40000),
        approved,
        report(39, u"sales"_s, u"Two new leads"_s, u"Both asked for a quote on a small kitchen."_s, weekly,
            now - 2 * 86400),
        declined,
        report(37, u"health"_s, u"Sleep this week"_s, u"7 h 10 min a night on average."_s, morning,
            now - 4 * 86400),
        report(36, u"content"_s, u"Blog draft ready"_s, u"“Choosing oak for a kitchen”, 900 words."_s, weekly,
            now - 5 * 86400),
        report(35, u"general"_s, u"Welcome"_s, u"Reports of your automations show here."_s,
            source(u"system"_s, u"Hollowquay"_s, u""_s), now - 9 * 86400)};
}

// The whole decimal digits of a query value; none for anything else or for more than 64 bits
// (the largest id's successor, 2^63, still fits).
std::optional<quint64> digitsOf(const QString &text)
{
    // toULongLong alone would also accept whitespace around the number, hence the check of each
    // character first.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

Reply updatesPage(Standin &standin, const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const WorkUpdates &state = standin.state<WorkUpdates>();

    int limit = defaultLimit;
    if (const QString given = seen.queryItem(u"limit"_s); !given.isEmpty()) {
        const std::optional<quint64> number = digitsOf(given);
        // Checked at 64 bits before the cast to int, so a huge value is refused instead of
        // wrapping into the range.
        if (!number || *number < 1 || *number > quint64(largestLimit))
            return Reply::failure(400, u"bad_request"_s, u"limit must be a whole number from 1 to 100."_s);
        limit = int(*number);
    }
    std::optional<quint64> before;
    if (const QString given = seen.queryItem(u"before"_s); !given.isEmpty()) {
        before = digitsOf(given);
        if (!before)
            return Reply::failure(400, u"bad_request"_s, u"before must be a whole number."_s);
    }

    QList<QJsonObject> older;
    QStringList categories;
    for (const QJsonValue &value : std::as_const(state.reports)) {
        const QJsonObject one = value.toObject();
        const QString category = one.value(u"category"_s).toString();
        // Collected ahead of the `before` filter, so the categories are the same on every page.
        if (!categories.contains(category))
            categories.append(category);
        const qint64 id = one.value(u"id"_s).toInteger();
        // A negative id is below any `before`; cast to quint64 it would turn into a huge number
        // and drop out.
        if (!before || (id < 0 || quint64(id) < *before))
            older.append(one);
    }
    // The cursor relies on this order and on unique ids: of two equal ids split by a page's end,
    // the second would never be sent.
    std::stable_sort(older.begin(), older.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"id"_s).toInteger() > b.value(u"id"_s).toInteger();
    });

    QJsonArray updates;
    for (qsizetype i = 0; i < older.size() && i < limit; ++i)
        updates.append(older.at(i));
    QJsonObject body {{u"updates"_s, updates}, {u"categories"_s, QJsonArray::fromStringList(categories)}};
    // The last id sent becomes the next exclusive bound. With limit=3 the first page holds 44, 43
    // and 42 and gives next_before 42, so the next starts at 41; the fourth holds just 35 and has
    // none. As limit is at least 1, the index is valid.
    if (older.size() > limit)
        body.insert(u"next_before"_s, older.at(limit - 1).value(u"id"_s).toInteger());
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

} // namespace

void workUpdatesFeedRoutes(Standin &standin)
{
    // Report times are fixed here, at registration; calling this again puts the demo list back.
    standin.state<WorkUpdates>().reports = demoReports();
    // The handler keeps a reference to standin, which must outlive the route.
    standin.route(
        u"webapi/updates"_s, [&standin](const Standin::Seen &seen) { return updatesPage(standin, seen); });
}

} // namespace standin
