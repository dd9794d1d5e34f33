#include "standin/connect/automation_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

// Used both to register the wildcard route and to cut the id out of the path, so the two stay in
// step.
constexpr QStringView prefix = u"webapi/automations/";
// What follows this names a schedule or a one-off; without it the id is that of an own automation.
constexpr QStringView systemPrefix = u"system/";
constexpr QStringView runSuffix = u"/run";
constexpr QStringView enabledSuffix = u"/enabled";
// The user whose one-off jobs are one more than the page lists.
constexpr QStringView manyUser = u"many";
constexpr int manyOneOffs = 61;

// An automation of the user's own, known by a number. Its texts other than the title are optional,
// and empty ones are not sent.
struct Own
{
    qint64 id = 0;
    QString title;
    QString description;
    QString appName;
    QString scheduleDisplay;
    int runCount = 0;
    QString triggerText;
    QString actionText;
};

// A recurring job. Its id is free text and may hold spaces or "/", as "weekly report" and
// "local/next" do.
struct Schedule
{
    QString id;
    QString name;
    QString categoryLabel;
    QString schedule;
    bool enabled = true;
    int runCount = 0;
    // Already formatted text, not a time; empty for a job with no next run, such as the paused
    // one.
    QString nextRunAt;
    QString lastStatus;
    // Three states: nothing sends no key and allows changes, true is sent and allows them, false
    // is sent and makes switching and deleting answer 403.
    std::optional<bool> editable;
    QString expiresAt;
    QString editNote;
};

// A job that runs once. It shares its ids with the schedules, which are searched first, so an id
// must not appear in both lists.
struct OneOff
{
    QString id;
    QString name;
    QString runAt;
    // Moves together with `enabled` when the job is cancelled or restored; "done" comes from the
    // owner's fixture.
    QString state = u"pending"_s;
    QString lastStatus;
    bool enabled = true;
    QString expiresAt;
};

struct App
{
    QString slug;
    QString name;
};

// A suggestion the user can turn into an automation; creating with its id as `rec_id` takes it off
// the list.
struct Idea
{
    QString id;
    QString title;
    QString description;
    QString impact;
    QString trigger;
    QString action;
    QList<App> apps;
};

// A job that is gone, with the reason. Deleting a schedule adds a row here; the other rows are
// fixtures.
struct Archived
{
    QString id;
    QString name;
    QString schedule;
    QString reason;
    QString archivedAt;
    QString lastRunAt;
    QString lastStatus;
};

struct Book
{
    QList<Own> own;
    QList<Schedule> schedules;
    QList<OneOff> oneOffs;
    QList<Idea> ideas;
    std::optional<QJsonArray> systemJobs; // nothing: the reply carries no such key
    QList<Archived> archive;
    // Must stay above the ids in `own`, so a fixture that fills `own` sets it too.
    qint64 nextId = 1;
};

struct AutomationState
{
    QHash<QString, Book> users;
};

// Every time carries its zone, except where a fixture leaves it out on purpose.
QString at(const QDateTime &when)
{
    // For a UTC time this format ends in "Z" and drops the milliseconds.
    return when.toUTC().toString(Qt::ISODate);
}

// The pattern has no place for an offset, so the digits are UTC but the text does not say so.
QString zoneless(const QDateTime &when)
{
    return when.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss"_s);
}

// Shared by the owner's and the members' books. The last idea has just an id and a title, so its
// JSON carries an empty `apps` list and none of the optional texts.
QList<Idea> usualIdeas()
{
    return {
        {u"rec-inbox"_s, u"Sort new mail into labels"_s, u"Files every new message under the right label."_s,
            u"high"_s, u"A new e-mail arrives"_s, u"Label it and note it in the channel"_s,
            {{u"gmail"_s, u"Gmail"_s}, {u"slack"_s, u"Slack"_s}}},
        {u"rec-invoices"_s, u"Chase unpaid invoices"_s, u"A friendly reminder a week after the due date."_s,
            u"medium"_s, u"An invoice is 7 days overdue"_s, u"Send the customer a reminder"_s,
            {{u"stripe"_s, u"Stripe"_s}}},
        {u"rec-bare"_s, u"Weekly summary"_s, {}, {}, {}, {}, {}},
    };
}

// The fixture with an entry for nearly each case the page may meet. Its times are reckoned from
// the moment the book is made and stay fixed after that, so a run "in an hour" is past an hour
// later.
Book ownerBook()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Book book;
    // The values follow the order of the fields in Own; {} leaves a text empty and so out of the
    // JSON.
    book.own = {
        {7, u"Morning digest"_s, u"The day's mail and meetings in one message."_s, u"Gmail"_s,
            u"Daily 08:00"_s, 14, u"Every morning"_s, u"Send a digest"_s},
        {12, u"New lead to sheet"_s, {}, u"Google Sheets"_s, {}, 3, u"A form is filled"_s, u"Add a row"_s},
        {31, u"Backup notes"_s, u"Copies the notes folder every week."_s, {}, u"Weekly"_s, 0, {}, {}},
    };
    // One above the highest id in the list, 31.
    book.nextId = 32;

    Schedule running {u"sch-morning"_s, u"Morning briefing"_s, u"Reports"_s, u"Every day at 08:00"_s, true,
        41, at(now.addDays(1)), u"success"_s, std::nullopt, {}, {}};
    // The space in the id reaches the server escaped, as "weekly%20report", and has to be decoded
    // before it matches.
    Schedule paused {u"weekly report"_s, u"Weekly report"_s, u"Reports"_s, u"Mondays at 09:00"_s, false, 9,
        {}, u"failed"_s, std::nullopt, {}, {}};
    Schedule expiring {u"sch-trial"_s, u"Trial price watch"_s, u"Trading"_s, u"Every hour"_s, true, 120,
        at(now.addSecs(3600)), u"success"_s, true, at(now.addDays(2)), {}};
    // `editable` is false here, so this is the entry that answers 403 to switching and deleting.
    Schedule managed {u"sch-service"_s, u"Service health check"_s, u"System"_s, u"Every 15 minutes"_s, true,
        2000, at(now.addSecs(15 * 60)), u"running"_s, false, {},
        u"Managed by the service; ask an administrator to change it."_s};
    // Two cases in one: an id with "/" in it and a next run without a zone.
    Schedule local {u"local/next"_s, u"Evening reminder"_s, {}, u"Every day at 20:00"_s, true, 5,
        zoneless(now.addDays(1)), {}, std::nullopt, {}, {}};
    book.schedules = {running, paused, expiring, managed, local};

    // The id is not ASCII, so it matches after its percent escapes are read as UTF-8.
    OneOff pending {u"תזכורת-רופא"_s, u"Doctor's appointment reminder"_s, at(now.addSecs(3 * 3600)),
        u"pending"_s, {}, true, {}};
    // This one and the next are both cancelled and differ in their time: one lies two days ahead,
    // the other a day back.
    OneOff cancelledAhead {
        u"once-call"_s, u"Call the bank"_s, at(now.addDays(2)), u"cancelled"_s, {}, false, {}};
    OneOff cancelledBehind {
        u"once-parcel"_s, u"Parcel pick-up"_s, at(now.addDays(-1)), u"cancelled"_s, {}, false, {}};
    OneOff done {u"once-report"_s, u"Send the quarterly report"_s, at(now.addDays(-2)), u"done"_s,
        u"success"_s, true, at(now.addDays(5))};
    book.oneOffs = {pending, cancelledAhead, cancelledBehind, done};

    book.ideas = usualIdeas();

    // The service's jobs are kept as ready JSON because their keys differ: this one has a
    // `ready_day`, the backup an `error`, and the cleanup neither English texts nor times.
    const QJsonObject picks {{u"id"_s, u"daily-picks"_s}, {u"name"_s, u"בחירות יומיות"_s},
        {u"name_en"_s, u"Daily picks"_s}, {u"schedule"_s, u"כל יום ב־06:00"_s},
        {u"schedule_en"_s, u"Every day at 06:00"_s}, {u"enabled"_s, true},
        {u"next_run_at"_s, at(now.addDays(1))}, {u"last_run_at"_s, at(now.addSecs(-3 * 3600))},
        {u"last_status"_s, u"success"_s}, {u"action"_s, u"מכין את הבחירות של היום"_s},
        {u"action_en"_s, u"Prepares today's picks"_s}, {u"ready_day"_s, now.date().toString(Qt::ISODate)},
        {u"ready_today"_s, true}};
    const QJsonObject backup {{u"id"_s, u"nightly-backup"_s}, {u"name"_s, u"גיבוי לילי"_s},
        {u"name_en"_s, u"Nightly backup"_s}, {u"schedule"_s, u"כל לילה ב־02:00"_s},
        {u"schedule_en"_s, u"Every night at 02:00"_s}, {u"enabled"_s, true},
        {u"next_run_at"_s, at(now.addSecs(18 * 3600))}, {u"last_run_at"_s, at(now.addSecs(-6 * 3600))},
        {u"last_status"_s, u"failed"_s}, {u"error"_s, u"Disk quota exceeded on the backup host."_s}};
    const QJsonObject cleanup {{u"id"_s, u"log-cleanup"_s}, {u"name"_s, u"ניקוי יומנים"_s},
        {u"schedule"_s, u"פעם בשבוע"_s}, {u"enabled"_s, false},
        {u"edit_note"_s, u"Turned off while the log store moves."_s}};
    // The other books leave this unset, so the key is missing from their feeds.
    book.systemJobs = QJsonArray {picks, backup, cleanup};

    book.archive = {
        {u"arch-trial"_s, u"Old trial watch"_s, u"Every hour"_s, u"expired"_s, at(now.addDays(-3)),
            at(now.addDays(-3).addSecs(-3600)), u"success"_s},
        {u"arch-news"_s, u"News digest"_s, u"Every day at 07:00"_s, u"deleted"_s, at(now.addDays(-10)),
            at(now.addDays(-11)), u"failed"_s},
        {u"arch-launch"_s, u"Launch countdown"_s, u"Every day at 12:00"_s, u"finished"_s,
            at(now.addDays(-30)), at(now.addDays(-30)), u"success"_s},
        {u"arch-moved"_s, u"Team sync notes"_s, u"Fridays at 16:00"_s, u"superseded"_s, at(now.addDays(-45)),
            {}, {}},
    };
    return book;
}

// Jobs "once-1" to "once-61", an hour apart, the first due an hour from now. The rest of the book
// stays empty.
Book manyBook()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Book book;
    for (int n = 1; n <= manyOneOffs; ++n) {
        OneOff job;
        job.id = u"once-"_s + QString::number(n);
        job.name = u"Reminder "_s + QString::number(n);
        job.runAt = at(now.addSecs(qint64(n) * 3600));
        book.oneOffs.append(job);
    }
    return book;
}

// The book of a user who is neither the owner nor `manyUser`. It has no one-offs, no archive and
// no system jobs.
Book memberBook()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Book book;
    book.own = {{3, u"Save attachments"_s, {}, u"Google Drive"_s, {}, 1, {}, {}}};
    book.nextId = 4;
    book.schedules = {{u"sch-standup"_s, u"Stand-up reminder"_s, {}, u"Weekdays at 09:45"_s, true, 12,
        at(now.addDays(1)), u"success"_s, std::nullopt, {}, {}}};
    book.ideas = usualIdeas();
    return book;
}

// Makes the book at the user's first request and gives the same one from then on. The owner is
// tested first, so an owner named "many" still gets the owner's book. The reference points into
// the hash, where adding another user may move the entries: use it within one request and do not
// store it.
Book &bookOf(Standin &standin, const QString &owner, const QString &user)
{
    auto &users = standin.state<AutomationState>().users;
    auto found = users.find(user);
    if (found == users.end())
        found = users.insert(user,
            user == owner          ? ownerBook()
                : user == manyUser ? manyBook()
                                   : memberBook());
    return *found;
}

QJsonArray appsJson(const QList<App> &apps)
{
    QJsonArray out;
    for (const App &app : apps)
        out.append(QJsonObject {{u"slug"_s, app.slug}, {u"name"_s, app.name}});
    return out;
}

// Optional texts go out only when they have something to say.
void insertText(QJsonObject &out, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        out.insert(key, value);
}

// The id goes out as a JSON number, while the paths carry it as text. The title is sent even when
// empty.
QJsonObject ownJson(const Own &own)
{
    QJsonObject out {{u"id"_s, own.id}, {u"title"_s, own.title}, {u"run_count"_s, own.runCount}};
    insertText(out, u"description"_s, own.description);
    insertText(out, u"app_name"_s, own.appName);
    insertText(out, u"schedule_display"_s, own.scheduleDisplay);
    insertText(out, u"trigger_text"_s, own.triggerText);
    insertText(out, u"action_text"_s, own.actionText);
    return out;
}

QJsonObject scheduleJson(const Schedule &job)
{
    QJsonObject out {{u"id"_s, job.id}, {u"name"_s, job.name}, {u"schedule"_s, job.schedule},
        {u"enabled"_s, job.enabled}, {u"run_count"_s, job.runCount}};
    insertText(out, u"category_label"_s, job.categoryLabel);
    insertText(out, u"next_run_at"_s, job.nextRunAt);
    insertText(out, u"last_status"_s, job.lastStatus);
    // Tests whether a value is there, not what it is, so that false is sent too.
    if (job.editable)
        out.insert(u"editable"_s, *job.editable);
    insertText(out, u"expires_at"_s, job.expiresAt);
    insertText(out, u"edit_note"_s, job.editNote);
    return out;
}

QJsonObject oneOffJson(const OneOff &job)
{
    QJsonObject out {
        {u"id"_s, job.id}, {u"name"_s, job.name}, {u"state"_s, job.state}, {u"enabled"_s, job.enabled}};
    insertText(out, u"run_at"_s, job.runAt);
    insertText(out, u"last_status"_s, job.lastStatus);
    insertText(out, u"expires_at"_s, job.expiresAt);
    return out;
}

QJsonObject ideaJson(const Idea &idea)
{
    QJsonObject out {{u"id"_s, idea.id}, {u"title"_s, idea.title}, {u"apps"_s, appsJson(idea.apps)}};
    insertText(out, u"description"_s, idea.description);
    insertText(out, u"impact"_s, idea.impact);
    insertText(out, u"trigger"_s, idea.trigger);
    insertText(out, u"action"_s, idea.action);
    return out;
}

QJsonObject archivedJson(const Archived &row)
{
    QJsonObject out {{u"id"_s, row.id}, {u"name"_s, row.name}, {u"schedule"_s, row.schedule},
        {u"archive_reason"_s, row.reason}};
    insertText(out, u"archived_at"_s, row.archivedAt);
    insertText(out, u"last_run_at"_s, row.lastRunAt);
    insertText(out, u"last_status"_s, row.lastStatus);
    return out;
}

// Keeps the order of the list; an empty list gives [], so its key is still in the reply.
template <typename T, typename F> QJsonArray listJson(const QList<T> &items, F &&toJson)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(toJson(item));
    return out;
}

// `used` counts the own automations and not the schedules or one-offs: a fresh owner's book gives
// 3 of 20.
Reply feed(const Book &book, const Seen &seen)
{
    QJsonObject body {{u"automations"_s, listJson(book.own, ownJson)},
        {u"schedules"_s, listJson(book.schedules, scheduleJson)},
        {u"one_offs"_s, listJson(book.oneOffs, oneOffJson)},
        {u"recommendations"_s, listJson(book.ideas, ideaJson)}, {u"quota"_s, 20},
        {u"used"_s, qint64(book.own.size())}};
    if (book.systemJobs)
        body.insert(u"system_automations"_s, *book.systemJobs);
    return Reply::page(compactJson(body), seen.header("x-qv-have"));
}

Reply badBody(const QString &detail)
{
    return Reply::failure(400, u"bad request"_s, detail);
}

// A text member; nothing when it is missing or not text.
std::optional<QString> textIn(const QJsonObject &body, const QString &key)
{
    // An empty string counts as text and is returned; null or a number gives nothing.
    const QJsonValue value = body.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Checks the whole body before it touches the book, so a 400 changes neither the list nor the next
// id.
Reply create(Book &book, const Seen &seen)
{
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body)
        return badBody(u"The body must be a JSON object."_s);
    Own made;
    // Holds the `rec_` texts while the body is checked; of these, the id is used later to drop the
    // idea.
    Idea from;
    // Pairs each key with the field it fills. All seven must be present as text, though they may
    // be empty; the first that is not is named in the error.
    const QList<std::pair<QString, QString *>> texts {{u"title"_s, &made.title},
        {u"description"_s, &made.description}, {u"trigger"_s, &made.triggerText},
        {u"action"_s, &made.actionText}, {u"schedule"_s, &made.scheduleDisplay}, {u"rec_id"_s, &from.id},
        {u"rec_impact"_s, &from.impact}};
    for (const auto &[key, into] : texts) {
        const std::optional<QString> value = textIn(*body, key);
        if (!value)
            return badBody(key + u" must be text."_s);
        *into = *value;
    }
    // A missing key is not an array either and is refused here; an empty list passes.
    if (!body->value(u"apps"_s).isArray())
        return badBody(u"apps must be a list."_s);
    for (const QJsonValue &app : body->value(u"apps"_s).toArray()) {
        // An entry that is not an object becomes an empty one, so the lookups below find nothing
        // and the entry is refused.
        const QJsonObject given = app.toObject();
        const std::optional<QString> slug = textIn(given, u"slug"_s);
        const std::optional<QString> name = textIn(given, u"name"_s);
        if (!app.isObject() || !slug || !name)
            return badBody(u"Each app needs a slug and a name as text."_s);
        // The first name that is not empty stays: Gmail followed by Slack gives "Gmail". Slugs are
        // required but not kept.
        if (made.appName.isEmpty())
            made.appName = *name;
    }
    // The owner's first new automation gets 32, the next one 33.
    made.id = book.nextId++;
    book.own.append(made);
    // An empty `rec_id`, or one that matches no idea, removes nothing.
    book.ideas.removeIf([&from](const Idea &idea) { return idea.id == from.id; });
    return Reply::json(200, ownJson(made));
}

Reply top(Standin &standin, const QString &owner, const Seen &seen)
{
    Book &book = bookOf(standin, owner, seen.user);
    if (seen.method == "GET")
        return feed(book, seen);
    if (seen.method == "POST")
        return create(book, seen);
    return Reply::wrongMethod();
}

Reply archive(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Book &book = bookOf(standin, owner, seen.user);
    const QJsonObject body {{u"archive"_s, listJson(book.archive, archivedJson)}};
    return Reply::page(compactJson(body), seen.header("x-qv-have"));
}

Reply unknown()
{
    return Reply::failure(404, u"not_found"_s, u"No such automation."_s);
}

Reply managedOnly()
{
    return Reply::failure(403, u"forbidden"_s, u"The service manages this schedule."_s);
}

// An own automation by the decimal text of its id; "07" or "+7" name none.
Own *ownOf(Book &book, const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Parsing accepts several spellings of one number; printing it back and comparing leaves a
    // single valid one, so "07" is read as 7 and fails against "7".
    if (!ok || QString::number(id) != text)
        return nullptr;
    const auto found
        = std::find_if(book.own.begin(), book.own.end(), [id](const Own &own) { return own.id == id; });
    return found == book.own.end() ? nullptr : &*found;
}

// Running just raises the count, which stays in the book: the digest goes from 14 to 15 here and
// in the next feed.
Reply run(Book &book, const QString &id)
{
    Own *own = ownOf(book, id);
    if (!own)
        return unknown();
    ++own->runCount;
    return Reply::json(200, {{u"ok"_s, true}, {u"run_count"_s, own->runCount}});
}

Reply removeOwn(Book &book, const QString &id)
{
    const Own *own = ownOf(book, id);
    if (!own)
        return unknown();
    // The number is copied first, because `own` points into the list that the removal rearranges.
    const qint64 number = own->id;
    book.own.removeIf([number](const Own &item) { return item.id == number; });
    return Reply::json(200, {{u"ok"_s, true}});
}

// The body is checked before the id is looked up, so a bad body for an unknown id gets 400, not
// 404. Schedules are searched before one-offs.
Reply setEnabled(Book &book, const QString &id, const Seen &seen)
{
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body || !body->value(u"enabled"_s).isBool())
        return badBody(u"enabled must be true or false."_s);
    const bool enabled = body->value(u"enabled"_s).toBool();
    for (Schedule &job : book.schedules) {
        if (job.id != id)
            continue;
        // Compares the optional with false: one that holds nothing is not equal to it, so unmarked
        // schedules pass. `!job.editable` would test for the missing value instead.
        if (job.editable == false)
            return managedOnly();
        job.enabled = enabled;
        return Reply::json(200, {{u"ok"_s, true}, {u"enabled"_s, enabled}});
    }
    for (OneOff &job : book.oneOffs) {
        if (job.id != id)
            continue;
        // Cancelling and restoring: the job keeps its time and waits again when restored.
        job.enabled = enabled;
        job.state = enabled ? u"pending"_s : u"cancelled"_s;
        return Reply::json(200, {{u"ok"_s, true}, {u"enabled"_s, enabled}});
    }
    return unknown();
}

// Deletes a schedule or, if none has the id, a one-off. A schedule leaves a row in the archive; a
// one-off leaves none.
Reply removeJob(Book &book, const QString &id)
{
    const auto schedule = std::find_if(
        book.schedules.begin(), book.schedules.end(), [&id](const Schedule &job) { return job.id == id; });
    if (schedule != book.schedules.end()) {
        if (schedule->editable == false)
            return managedOnly();
        // Copied before the erase, which ends the iterator's use. The last run stays empty, as
        // Schedule keeps no such time.
        Archived row {schedule->id, schedule->name, schedule->schedule, u"deleted"_s,
            at(QDateTime::currentDateTimeUtc()), {}, schedule->lastStatus};
        // Put in front, so the archive stays newest first like its fixture.
        book.archive.prepend(row);
        book.schedules.erase(schedule);
        return Reply::json(200, {{u"ok"_s, true}});
    }
    // The number of jobs removed tells whether the id was known; zero becomes the 404.
    const auto removed = book.oneOffs.removeIf([&id](const OneOff &job) { return job.id == id; });
    return removed > 0 ? Reply::json(200, {{u"ok"_s, true}}) : unknown();
}

// The id as it came: escapes decoded; a bare "/" belongs to it, since the page leaves "/" in job
// ids unescaped.
QString idOf(QStringView raw)
{
    // Decoding works on bytes, hence the UTF-8 step: "weekly%20report" becomes "weekly report",
    // and "local/next" stays as it is.
    return QUrl::fromPercentEncoding(raw.toUtf8());
}

// Takes the path apart while it is still escaped and decodes just the id.
// "system/local/next/enabled" loses its "system/" and "/enabled" and leaves the id "local/next",
// while an escaped slash is never taken for the start of an action.
Reply below(Standin &standin, const QString &owner, const Seen &seen)
{
    // A view into the request's path, valid as long as `seen` is.
    const QStringView rest = QStringView(seen.path).mid(prefix.size());
    Book &book = bookOf(standin, owner, seen.user);
    if (rest.startsWith(systemPrefix)) {
        const QStringView job = rest.mid(systemPrefix.size());
        // A DELETE takes all that follows as the id, slashes included; with nothing there it
        // answers 404.
        if (seen.method == "DELETE")
            return job.isEmpty() ? unknown() : removeJob(book, idOf(job));
        // The size test keeps out an empty id: "system//enabled" falls through to the wrong-method
        // reply.
        if (seen.method == "POST" && job.endsWith(enabledSuffix) && job.size() > enabledSuffix.size())
            return setEnabled(book, idOf(job.chopped(enabledSuffix.size())), seen);
        return Reply::wrongMethod();
    }
    // The suffix includes its slash, so "7/run" runs automation 7. Any other method on such a path
    // is refused before the DELETE below can see it.
    if (rest.endsWith(runSuffix))
        return seen.method == "POST" ? run(book, idOf(rest.chopped(runSuffix.size()))) : Reply::wrongMethod();
    if (seen.method == "DELETE")
        return removeOwn(book, idOf(rest));
    return Reply::wrongMethod();
}

} // namespace

void automationRoutes(Standin &standin, const Standin::Demo &demo)
{
    const QString owner = demo.owner;
    // Skipped when the name is already taken, so an existing account is left alone.
    if (!standin.hasUser(manyUser.toString()))
        standin.addUser(manyUser.toString(), u"many-pass"_s, u"user"_s);
    standin.route(
        u"webapi/automations"_s, [&standin, owner](const Seen &seen) { return top(standin, owner, seen); });
    standin.route(u"webapi/automations/archive"_s,
        [&standin, owner](const Seen &seen) { return archive(standin, owner, seen); });
    // Matches what lies below the prefix; `below` relies on that when it cuts the prefix off by
    // length.
    standin.route(prefix.toString() + u'*',
        [&standin, owner](const Seen &seen) { return below(standin, owner, seen); });
}

} // namespace standin
