/*
 * Serves a project's automations page and the owner's writes to it: linking, switching on and off,
 * creating, rescheduling and running. All projects share the records of one catalogue in
 * ProjectAutomationsState, and each project holds an ordered list of keys into it. Every call
 * first goes through adopt, which seeds the catalogue if need be and takes in the project's own
 * row once. A write then changes the catalogue or the links, and a successful one ends by copying
 * the linked records back into the row. Running posts a message into the project's chat and starts
 * no work of its own.
 */
#include "standin/work/work_project_automations.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include "standin/chat/chat_state.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Project = WorkProjects::Project;

// In seconds, like `now`, so that the sums below can be handed straight to isoOf.
constexpr double hour = 60 * 60;
constexpr double day = 24 * hour;

// Cuts the time down to whole seconds before turning it into UTC text, so 90.7 gives
// 1970-01-01T00:01:30Z.
QString isoOf(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds) * 1000).toUTC().toString(Qt::ISODate);
}

// Builds a record with the full set of fields. `spec` is the schedule as it was written and
// `sentence` the wording to show for it; `next` is a null when no run is due.
QJsonObject automation(const QString &key, const QString &title, const QString &description,
    const QString &kind, const QString &spec, const QString &sentence, const QString &zone, bool enabled,
    const QJsonValue &next)
{
    return {{u"key"_s, key}, {u"title"_s, title}, {u"description"_s, description}, {u"kind"_s, kind},
        {u"schedule_spec"_s, spec}, {u"schedule"_s, sentence}, {u"timezone"_s, zone}, {u"enabled"_s, enabled},
        {u"next_run_at"_s, next}};
}

// The kind the service gives a schedule text.
QString kindOf(const QString &schedule)
{
    // Whatever is neither the word "manual" nor an ISO date and time counts as recurring: "daily
    // at 07:30" does, and so does an empty or misspelt text. Nothing here refuses a schedule.
    if (schedule == u"manual"_s)
        return u"manual"_s;
    if (QDateTime::fromString(schedule, Qt::ISODate).isValid())
        return u"once"_s;
    return u"recurring"_s;
}

// A missing field and one of another type both give nullopt. Empty text is still text, so callers
// that need some content check for it themselves.
std::optional<QString> textOf(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

Reply noSuchAutomation()
{
    return Reply::failure(404, u"not_found"_s, u"No such automation."_s);
}

Reply badAutomationBody(const QString &detail)
{
    return Reply::failure(400, u"bad_request"_s, detail);
}

// Brings the project's own automations into the catalogue, linked, the first time it is asked about.
void adopt(ProjectAutomationsState &state, const Project &project, double now)
{
    // Must come before the row is read: seed assigns the catalogue as a whole and would drop
    // records adopted earlier.
    if (!state.seeded)
        state.seed(now);
    // One pass per project. After that the links held in the state count, and the row is rewritten
    // from them instead of being read again.
    if (state.adopted.contains(project.id))
        return;
    state.adopted.insert(project.id);
    QStringList &keys = state.linked[project.id];
    for (const QJsonValue &value : project.fields.value(u"automations"_s).toArray()) {
        QJsonObject record = value.toObject();
        // The row may give the next run as seconds from now. take() removes that helper field as
        // it is read, so the record keeps just the finished time: 7200 becomes two hours after
        // `now`.
        if (record.contains(u"_next_run_in"_s))
            record.insert(u"next_run_at"_s, isoOf(now + record.take(u"_next_run_in"_s).toDouble()));
        const QString key = record.value(u"key"_s).toString();
        // When the catalogue already knows the key, its record stays and the row's version is not
        // used; the project is merely linked to it.
        if (!state.find(key))
            state.catalogue.append(record);
        if (!keys.contains(key))
            keys.append(key);
    }
}

} // namespace

void ProjectAutomationsState::seed(double now)
{
    // Replaces the catalogue alone; links, adopted projects, taken request ids and the key counter
    // stay as they are.
    seeded = true;
    // A default QJsonValue is JSON null, which the manual automation carries as its next run.
    const QJsonValue none;
    catalogue = {
        automation(u"morning-brief"_s, u"Morning brief"_s,
            u"Weather, calendar and open actions at breakfast."_s, u"recurring"_s, u"daily at 07:30"_s,
            u"כל יום ב־07:30"_s, u"Asia/Jerusalem"_s, true, isoOf(now + 9 * hour)),
        automation(u"weekly-review"_s, u"Weekly review"_s, u"Sums up the week's progress on Friday."_s,
            u"recurring"_s, u"weekly on friday at 16:00"_s, u"בכל יום שישי ב־16:00"_s, u"Europe/London"_s,
            true, isoOf(now + 3 * day) + QString()),
        automation(u"job:invoice-sync"_s, u"Invoice sync"_s,
            u"Copies new supplier invoices into the files."_s, u"recurring"_s, u"every 3h"_s, u"כל 3 שעות"_s,
            u"America/New_York"_s, false, isoOf(now + 2 * hour)),
        automation(u"permit-reminder"_s, u"Permit deadline reminder"_s, QString(), u"once"_s,
            isoOf(now + 5 * day), u"פעם אחת"_s, u"Australia/Sydney"_s, true, isoOf(now + 5 * day)),
        automation(u"quote-check"_s, u"Check for new quotes"_s, u"Reads the inbox for builders' replies."_s,
            u"manual"_s, QString(), QString(), u"Europe/Berlin"_s, true, none),
        automation(u"job:backup"_s, u"Nightly backup"_s, u"Keeps a copy of the project's files."_s,
            u"recurring"_s, u"daily at 02:00"_s, u"כל יום ב־02:00"_s, u"Asia/Tokyo"_s, true,
            // The service writes some times with a fraction.
            QDateTime::fromMSecsSinceEpoch(qint64(now + 6 * hour) * 1000 + 250)
                .toUTC()
                .toString(Qt::ISODateWithMs)),
        automation(u"rain-watch"_s, u"Rain watch"_s, u"Warns before heavy rain while the roof is open."_s,
            u"recurring"_s, u"every 6h"_s, u"כל 6 שעות"_s, u"Europe/London"_s, true, isoOf(now + 4 * hour)),
        automation(u"summary-he"_s, u"סיכום שבועי ללקוח"_s, u"שולח ללקוח סיכום של השבוע."_s, u"recurring"_s,
            u"weekly on sunday at 09:00"_s, u"בכל יום ראשון ב־09:00"_s, u"Asia/Jerusalem"_s, true,
            isoOf(now + 2 * day)),
    };
}

// The pointer leads into the catalogue itself, so a change through it shows in every project that
// links the record. Use it before anything is appended or seeded again, since either may move the
// records. An unknown key gives nullptr.
QJsonObject *ProjectAutomationsState::find(const QString &key)
{
    for (QJsonObject &record : catalogue) {
        if (record.value(u"key"_s).toString() == key)
            return &record;
    }
    return nullptr;
}

// The outer loop runs over the links to keep their order: with b linked before a, the result is b,
// a however the catalogue is sorted. A key without a record is skipped, and value() adds no entry
// for a project that has none.
QJsonArray ProjectAutomationsState::linkedOf(qint64 project) const
{
    QJsonArray records;
    for (const QString &key : linked.value(project)) {
        for (const QJsonObject &record : catalogue) {
            if (record.value(u"key"_s).toString() == key)
                records.append(record);
        }
    }
    return records;
}

Reply projectAutomations(Standin &standin, const Standin::Seen &seen, Project &project, const QString &action)
{
    const double now = standin.state<WorkState>().now();
    ProjectAutomationsState &state = standin.state<ProjectAutomationsState>();
    // Runs ahead of all checks, so a first request takes the project's row in even if it is then
    // refused.
    adopt(state, project, now);

    static const QStringList actions {u"run"_s, u"enabled"_s, u"create"_s, u"schedule"_s};
    if (!action.isEmpty() && !actions.contains(action))
        return Reply::failure(404, u"not_found"_s, u"No such page."_s);
    if (action.isEmpty() && seen.method == "GET") {
        QJsonArray available;
        // The whole catalogue is offered, with automations that are already linked or switched off
        // among them.
        for (const QJsonObject &record : std::as_const(state.catalogue))
            available.append(record);
        const QJsonObject page {{u"linked"_s, state.linkedOf(project.id)}, {u"available"_s, available}};
        return Reply::page(QJsonDocument(page).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
    }
    if (seen.method != "POST")
        return Reply::wrongMethod();
    // Reading has been answered above, so this holds back writes alone: a reader who is not the
    // owner can still open the page.
    if (project.owner != seen.user)
        return Reply::failure(403, u"forbidden"_s, u"Only the project's owner can do that."_s);
    const auto body = objectOf(seen.body);
    if (!body)
        return badAutomationBody(u"The body is not a JSON object."_s);
    // Asked of every write, "create" included, although a new record gets its key from the
    // counter.
    const auto key = textOf(*body, u"key"_s);
    if (!key)
        return badAutomationBody(u"key must be text."_s);
    // The reference is used down to the end of the function, so nothing below may insert another
    // project into the hash that holds it.
    QStringList &linked = state.linked[project.id];

    if (action == u"create"_s) {
        const auto title = textOf(*body, u"title"_s);
        const auto instruction = textOf(*body, u"instruction"_s);
        const auto schedule = textOf(*body, u"schedule"_s);
        const auto zone = textOf(*body, u"timezone"_s);
        // Trimming serves the test only: a title of blanks is refused, but " Backup " is stored
        // with its blanks.
        if (!title || title->trimmed().isEmpty() || !instruction || instruction->trimmed().isEmpty())
            return badAutomationBody(u"A title and an instruction are needed."_s);
        if (!schedule || !zone)
            return badAutomationBody(u"schedule and timezone must be text."_s);
        // Drawn after the checks, so a refused request uses up no number: the first record made is
        // "auto-1", the next "auto-2".
        const QString made = u"auto-"_s + QString::number(state.nextKey++);
        const QString kind = kindOf(*schedule);
        // The text sent fills both the written schedule and its wording. The next run is not
        // worked out from it: any kind but manual gets one day from now, and manual gets null.
        state.catalogue.append(automation(made, *title, *instruction, kind, *schedule, *schedule, *zone, true,
            kind == u"manual"_s ? QJsonValue() : QJsonValue(isoOf(now + day))));
        linked.append(made);
    } else {
        // Looked up before the remaining fields are checked, so an unknown key answers 404 even
        // when the rest of the body is wrong as well.
        QJsonObject *record = state.find(*key);
        if (!record)
            return noSuchAutomation();
        if (action.isEmpty()) {
            const QJsonValue link = body->value(u"linked"_s);
            if (!link.isBool())
                return badAutomationBody(u"linked must be true or false."_s);
            // Linking twice keeps the first place in the order, and unlinking what is not linked
            // does nothing. The record stays in the catalogue either way, so a later link puts it
            // at the end of the list.
            if (link.toBool() && !linked.contains(*key))
                linked.append(*key);
            if (!link.toBool())
                linked.removeAll(*key);
        } else if (action == u"enabled"_s) {
            const QJsonValue enabled = body->value(u"enabled"_s);
            if (!enabled.isBool())
                return badAutomationBody(u"enabled must be true or false."_s);
            record->insert(u"enabled"_s, enabled.toBool());
        } else if (action == u"schedule"_s) {
            const auto schedule = textOf(*body, u"schedule"_s);
            const auto zone = textOf(*body, u"timezone"_s);
            if (!schedule || !zone)
                return badAutomationBody(u"schedule and timezone must be text."_s);
            // Keys starting with "job:" may not become manual. The test stands before the first
            // insert, so a refusal leaves the record whole.
            if (*schedule == u"manual"_s && key->startsWith(u"job:"_s))
                return badAutomationBody(u"A job runs on a schedule."_s);
            const QString kind = kindOf(*schedule);
            // These fields change together: a kind left over from the old schedule would
            // contradict the new text. Title and on/off state stay as they were.
            record->insert(u"kind"_s, kind);
            record->insert(u"schedule_spec"_s, *schedule);
            record->insert(u"schedule"_s, *schedule);
            record->insert(u"timezone"_s, *zone);
            record->insert(
                u"next_run_at"_s, kind == u"manual"_s ? QJsonValue() : QJsonValue(isoOf(now + day)));
        } else { // run
            // Being in the catalogue is not enough to run: an automation this project does not
            // link answers 404, as if it did not exist.
            if (!linked.contains(*key))
                return noSuchAutomation();
            const auto request = textOf(*body, u"client_request_id"_s);
            if (!request || request->isEmpty())
                return badAutomationBody(u"client_request_id must be text."_s);
            // The id is what makes a resend harmless: the second request with it posts no message
            // and still gets the 200. The set is shared by all projects, so an id used in one is
            // taken in the others too.
            if (!state.runs.contains(*request)) {
                state.runs.insert(*request);
                standin.state<ChatState>().append(seen.user, ChatState::projectChat(project.id),
                    {{u"role"_s, u"assistant"_s},
                        {u"text"_s,
                            u"Automation “"_s + record->value(u"title"_s).toString() + u"” ran: done."_s},
                        {u"created_at"_s, now}});
            }
        }
    }
    // The project's row lists what it links, so its links card counts along.
    project.fields.insert(u"automations"_s, state.linkedOf(project.id));
    // Linking, creating, changing and running share this answer, so a client has to read the page
    // again to see the new records.
    return Reply::json(200, {{u"ok"_s, true}});
}

} // namespace standin
