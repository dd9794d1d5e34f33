/*
 * Answers the plugins page with fixed JSON: one payload of plugins, procedures and model systems,
 * the switches that change it, and the run pages and images behind it. Every handler reaches one
 * PluginsState through pluginsStateOf, which fills it on first use, so a posted switch shows in
 * the next payload. Times are counted from the origin kept there, and so hold still between
 * requests. The payload is put together by one builder per plugin, while runs and films are looked
 * up by the ids that the payload lists. An id added to a list therefore needs its entry in
 * fullRun, motionFilms or the switch table too. The setters at the end let a caller spoil one row
 * or make switches refuse.
 */
#include "standin/plugins/plugins_payload_routes.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <array>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

// Has no slash at its end, unlike the two run prefixes below. flip therefore cuts one character
// more than this length, while run and motionRun cut exactly the length of their prefix.
const QString payloadPath = u"webapi/plugins"_s;
const QString runPrefix = u"webapi/plugins/request-reliability/runs/"_s;
const QString motionRunPrefix = u"webapi/plugins/motion-design-qa/runs/"_s;

// The state shared by every handler of one Standin. Get it through pluginsStateOf and not straight
// from standin.state, or the switches may still be empty and the origin 0.
struct PluginsState
{
    // Guards the one-time filling. Without it each request would undo the posted switches and move
    // the origin.
    bool seeded = false;
    // Read by healthFixes alone: while it is set, one row of the watcher's fixes loses its `act`.
    // The run and film pages stay as they are.
    bool broken = false;
    double origin = 0; // seconds since 1970 when the demo began; every time is relative to it
    // The switches of the plugins and procedures, by id; a switch post changes only these.
    QHash<QString, bool> enabled;
    bool motionRefused = false; // the motion-design QA switch answers 503 while set
    bool proceduresRefused = false; // every procedure switch answers 503 while set
    // A refused post does not count: flip adds the id after its last check. The procedure with
    // spaces in its id uses this to decide whether it reports `enabled` at all.
    QSet<QString> switched; // ids posted to at least once
};

// The spaces are deliberate data: a client has to escape them in the path, as in
// "tidy%20old%20branches", and flip undoes the escapes before it looks the id up.
const QString spacedProcedure = u"tidy old branches"_s;
// The ids that proceduresRefused holds back. It takes in spacedProcedure, so it has to stay below
// it: globals of one source file are initialised from top to bottom.
const QSet<QString> procedureIDs {u"close-finished-task"_s, u"summarise-long-chat"_s, spacedProcedure};

// Hands out the state, filled on the first call and untouched afterwards. The reference is to the
// stored object, so what flip or a setter writes through it is what the next request reads.
PluginsState &pluginsStateOf(Standin &standin)
{
    PluginsState &state = standin.state<PluginsState>();
    if (!state.seeded) {
        state.seeded = true;
        // Whole seconds, though held in a double. The casts back to qint64 in automation and the
        // meter therefore lose nothing.
        state.origin = double(QDateTime::currentSecsSinceEpoch());
        // This table is also the list of ids that can be switched: flip answers 404 for an id that
        // is not here. The last entry has to spell the same text as spacedProcedure, and the short
        // ids from "reliability" to "alive-design" are the rows that seats builds.
        const std::pair<const char *, bool> switches[] = {{"request-reliability", true},
            {"motion-design-qa", true}, {"system-health-watcher", true}, {"rux-code-context", true},
            {"alive-design-prompt", false}, {"task-token-meter", true}, {"reliability", true},
            {"health", true}, {"token-meter", true}, {"restart-after-fix", false}, {"alive-design", true},
            {"close-finished-task", true}, {"summarise-long-chat", false}, {"tidy old branches", false}};
        for (const auto &[id, on] : switches)
            state.enabled.insert(QString::fromLatin1(id), on);
    }
    return state;
}

// The reply's own language: "he" Hebrew, "ru" Russian, anything else (or none) English.
struct Words
{
    // Compared as a whole, so a longer tag such as "he-IL" matches neither test and gets the
    // English text.
    QString lang;
    QString operator()(const QString &he, const QString &en, const QString &ru) const
    {
        if (lang == u"he")
            return he;
        if (lang == u"ru")
            return ru;
        return en;
    }
};

// Builds one row of the run list. Complexity, task and status are optional and are left out
// instead of being sent as 0 or empty, so a caller passes 0 or an empty string to get a row
// without them.
QJsonObject runSummary(const QString &id, const QString &request, qint64 complexity, qint64 task,
    const QString &status, qint64 requirements, qint64 passed, double createdAt)
{
    // Visual takes the half rounded down and data the rest, so the two add up again for odd
    // counts: 9 requirements give 4 visual and 5 data. updated_at lies 21 minutes and half a
    // second after created_at, which gives the reader a time with a fraction.
    QJsonObject out {{u"id"_s, id}, {u"request"_s, request}, {u"think"_s, u"medium"_s},
        {u"requirements"_s, requirements}, {u"passed"_s, passed}, {u"visual"_s, requirements / 2},
        {u"data"_s, requirements - requirements / 2}, {u"qa_rows"_s, passed + 1},
        {u"created_at"_s, createdAt}, {u"updated_at"_s, createdAt + 1260.5}};
    // 0 stands for a field the run does not have yet.
    if (complexity > 0)
        out.insert(u"complexity"_s, complexity);
    if (task > 0)
        out.insert(u"task_id"_s, task);
    if (!status.isEmpty())
        out.insert(u"status"_s, status);
    return out;
}

// The run list and its totals. The stats are fixed numbers and are not counted from the rows: they
// speak of 48 runs while seven are listed. Each listed id has a branch in fullRun. The rows differ
// on purpose: "web/845" holds a slash, rr-860 has neither complexity nor task, and rr-861 has no
// status.
QJsonObject reliability(const PluginsState &state, const Words &say)
{
    const double t = state.origin;
    return {{u"id"_s, u"request-reliability"_s}, {u"section"_s, say(u"מערכת"_s, u"system"_s, u"система"_s)},
        {u"enabled"_s, state.enabled.value(u"request-reliability"_s)}, {u"min_complexity"_s, 2},
        {u"checked_at"_s, t - 40},
        {u"stats"_s,
            QJsonObject {{u"runs"_s, 48}, {u"passed"_s, 41}, {u"qa_pending"_s, 3}, {u"failing"_s, 1},
                {u"prd_pending"_s, 2}, {u"qa_rows"_s, 212}, {u"visual"_s, 130}, {u"data"_s, 82}}},
        {u"runs"_s,
            QJsonArray {runSummary(u"rr-812"_s, u"Add a weekly digest page with charts"_s, 3, 812,
                            u"passed"_s, 6, 6, t - 7200),
                runSummary(
                    u"rr-815"_s, u"Let the owner export invoices as CSV"_s, 2, 815, u"qa"_s, 4, 2, t - 3600),
                runSummary(u"web/845"_s, u"Rebuild the onboarding flow with three steps"_s, 4, 845,
                    u"failing"_s, 9, 5, t - 900),
                runSummary(u"rr-851"_s,
                    u"Give the **settings** page a night mode, with a [preview](https://example.com/night)"_s,
                    3, 851, u"failing"_s, 4, 2, t - 600),
                runSummary(u"rr-857"_s, u"Move the billing emails to the new template"_s, 2, 857,
                    u"qa_pending"_s, 0, 0, t - 400),
                runSummary(u"rr-860"_s, u"Plan a data export for accountants"_s, 0, 0, u"prd_pending"_s, 0, 0,
                    t - 120),
                runSummary(u"rr-861"_s, u"Sort the team list by last activity"_s, 2, 861, QString(), 0, 0,
                    t - 60)}}};
}

// A reviewer's remark on a defect. An empty verdict or note is left out, but `by` is there in
// every case, so the result is never an empty object and motionDefect will not mistake it for a
// missing review.
QJsonObject review(const QString &verdict, const QString &note)
{
    QJsonObject out {{u"by"_s, u"frame-review"_s}};
    if (!verdict.isEmpty())
        out.insert(u"verdict"_s, verdict);
    if (!note.isEmpty())
        out.insert(u"note"_s, note);
    return out;
}

// The films motion-design QA judged, as the list and the film pages carry them: a clean one, a
// continuity defect with a confirmed and a dismissed review, a still without its moment, a film
// without title or verdict holding a fifth check, an id with a space, and two equal defects with a
// review that gives no verdict.
struct MotionFilm
{
    // The key by which motionRun finds the film, compared after the escapes in the path are
    // undone. With two equal ids the first in the list would win.
    QString id;
    QString title;
    // Seconds before the state's origin, not a time in itself. motionFilm and motionRunOf turn it
    // into `at`: 600 becomes origin - 600.
    double ago;
    // Empty means that no verdict exists, which differs from false. The list sends it as null, the
    // film page leaves the key out.
    std::optional<bool> passed;
    QJsonObject checks; // key to the check's run object
    // The length of the film, sent as it stands on both the list row and the film page.
    double seconds;
};

// Builds the full object of one check, as the film page shows it. Empty defects and sheets leave
// no key behind, so a check without either holds just its detail and its verdict.
QJsonObject motionCheck(std::optional<bool> passed, QJsonArray defects = {}, QStringList sheets = {})
{
    QJsonObject out {{u"detail"_s, u"Judged frame by frame."_s}};
    // Asks whether a verdict was given, not whether it is true. A false verdict passes this test
    // and is written as false.
    if (passed)
        out.insert(u"passed"_s, *passed);
    if (!defects.isEmpty())
        out.insert(u"defects"_s, defects);
    if (!sheets.isEmpty())
        out.insert(u"sheets"_s, QJsonArray::fromStringList(sheets));
    return out;
}

// Builds one defect, with the check's name written under both `check` and `kind`. Time, text and
// review are optional, which is how the list comes to hold a defect without a moment and one
// without words.
QJsonObject motionDefect(
    const QString &check, std::optional<double> t, const QString &what, QJsonObject review = {})
{
    QJsonObject out {{u"check"_s, check}, {u"kind"_s, check}, {u"segment"_s, u"s1"_s}};
    // Tests for presence, so a defect at second 0 would still get its time. The end is set half a
    // second after the start: 3.2 gives a `t_to` of 3.7.
    if (t) {
        out.insert(u"t"_s, *t);
        out.insert(u"t_to"_s, *t + 0.5);
    }
    if (!what.isEmpty())
        out.insert(u"what"_s, what);
    if (!review.isEmpty())
        out.insert(u"review"_s, review);
    return out;
}

// Builds the whole list anew on each call, from constants alone. It needs no state because the
// times are relative, and both the list and the film page read from it, so the two cannot drift
// apart.
QList<MotionFilm> motionFilms()
{
    // One check shared by many films: passed, with neither defects nor sheets. A change here shows
    // in all of them.
    const QJsonObject clean = motionCheck(true);
    // Used twice in a row for mq-106. The two defects agree in time, text and check, so a reader
    // cannot tell them apart by content and needs their position.
    const QJsonObject equal = motionDefect(u"smooth"_s, 4, u"Two frames repeat"_s);
    return {
        {u"mq-101"_s, u"Morning coffee pour"_s, 600, true,
            {{u"continuity"_s, motionCheck(true, {}, {u"sheet-1.png"_s})}, {u"still"_s, clean},
                {u"frame"_s, clean}, {u"smooth"_s, clean}},
            12},
        {u"mq-102"_s, u"Bike ride through the park"_s, 1800, false,
            {{u"continuity"_s,
                 motionCheck(false,
                     {motionDefect(u"continuity"_s, 3.2, u"The cup in the left hand vanishes"_s,
                          review(u"confirmed"_s, u"Gone between frames 77 and 78."_s)),
                         motionDefect(u"continuity"_s, 7, u"The bell changes colour"_s,
                             review(u"false_alarm"_s, u"Only the light changes."_s))},
                     {u"sheet-1.png"_s, u"sheet-2.png"_s, u"sheet-3-tall.png"_s})},
                {u"still"_s, clean}, {u"frame"_s, clean}, {u"smooth"_s, clean}},
            18},
        {u"mq-103"_s, u"Product turntable"_s, 5400, false,
            {{u"still"_s,
                 motionCheck(false,
                     {motionDefect(u"still"_s, std::nullopt, u"A still picture with a slow zoom"_s)},
                     {u"sheet-1.png"_s, u"notes.json.txt"_s, u"sheet-missing.png"_s})},
                {u"smooth"_s, clean}},
            9},
        {u"mq-104"_s, QString(), 7200, std::nullopt,
            {{u"frame"_s, motionCheck(false, {motionDefect(u"frame"_s, 12.5, QString())}, {})},
                {u"audio"_s, motionCheck(true)}, {u"continuity"_s, clean}},
            30},
        {u"mq 105"_s, u"Night skyline"_s, 86400, true,
            {{u"continuity"_s, clean}, {u"still"_s, clean}, {u"frame"_s, motionCheck(true, {}, {})},
                {u"smooth"_s, clean}},
            15},
        {u"mq-106"_s, u"Kitchen tour"_s, 172800, false,
            {{u"smooth"_s,
                 motionCheck(false,
                     {equal, equal,
                         motionDefect(u"smooth"_s, 9, u"A stall of half a second"_s,
                             review(QString(), u"Seen twice."_s))})},
                {u"continuity"_s, clean}},
            21},
    };
}

// The short form of a film for the list. Each check shrinks to its verdict, and the defects of all
// checks are joined into one array. For mq-102 this gives continuity false, the other three true,
// and two defects side by side.
QJsonObject motionFilm(const PluginsState &state, const MotionFilm &film)
{
    QJsonObject checks;
    QJsonArray defects;
    // A QJsonObject runs through its keys in sorted order. The joined defects therefore follow the
    // names of the checks, not the order in which motionFilms writes them.
    for (auto it = film.checks.begin(); it != film.checks.end(); ++it) {
        const QJsonObject check = it.value().toObject();
        // A check without a verdict would come out as false here, because toBool falls back to
        // false for a missing value.
        checks.insert(it.key(), check.value(u"passed"_s).toBool());
        for (const QJsonValue &defect : check.value(u"defects"_s).toArray())
            defects.append(defect);
    }
    // A film without a verdict still carries the key, with null as its value. mq-104 is that film,
    // and motionRunOf treats the same case differently.
    QJsonObject out {{u"id"_s, film.id}, {u"at"_s, state.origin - film.ago}, {u"seconds"_s, film.seconds},
        {u"checks"_s, checks}, {u"passed"_s, film.passed ? QJsonValue(*film.passed) : QJsonValue()}};
    if (!film.title.isEmpty())
        out.insert(u"title"_s, film.title);
    if (!defects.isEmpty())
        out.insert(u"defects"_s, defects);
    return out;
}

// The long form of a film for its own page. The checks go out whole, with detail, defects and
// sheets, where the list has bare verdicts, so no joined defects array is needed.
QJsonObject motionRunOf(const PluginsState &state, const MotionFilm &film)
{
    QJsonObject out {{u"id"_s, film.id}, {u"at"_s, state.origin - film.ago}, {u"seconds"_s, film.seconds},
        {u"judge"_s, u"frame-judge 2"_s}, {u"checks"_s, film.checks}};
    if (!film.title.isEmpty())
        out.insert(u"title"_s, film.title);
    // Here a missing verdict leaves out the key, where the list sends null. A reader of both
    // replies meets both ways of saying that there is none.
    if (film.passed)
        out.insert(u"passed"_s, *film.passed);
    return out;
}

// The film plugin with its list. The section is the fixed word "design", whatever the language of
// the reply, and the stats are constants that add up among themselves (15 + 2 + 2 = 19) but do not
// count the six films below them.
QJsonObject motionQA(const PluginsState &state)
{
    QJsonArray films;
    for (const MotionFilm &film : motionFilms())
        films.append(motionFilm(state, film));
    return {{u"id"_s, u"motion-design-qa"_s}, {u"section"_s, u"design"_s},
        {u"enabled"_s, state.enabled.value(u"motion-design-qa"_s)}, {u"checked_at"_s, state.origin - 300},
        {u"stats"_s,
            QJsonObject {{u"runs"_s, 19}, {u"passed"_s, 15}, {u"failing"_s, 2}, {u"qa_pending"_s, 2},
                {u"visual"_s, 19}}},
        {u"films"_s, films}};
}

// A short task record for the acts below. A finishedAt of 0 means not finished and leaves the key
// out. `status` is written in every case, so rows that need a task without one build the object by
// hand.
QJsonObject fixTask(qint64 id, const QString &status, const QString &title, double finishedAt)
{
    QJsonObject task {{u"id"_s, id}, {u"status"_s, status}, {u"title"_s, title}};
    if (finishedAt > 0)
        task.insert(u"finished_at"_s, finishedAt);
    return task;
}

// The watcher's acts on messages. The rows are tied together by `seq` and are not in order of
// time: the second is newer than the first. Nearly every row lacks some field that the others
// have, so a reader may take none but `at` and `act` for granted, and `act` only while the broken
// flag is off.
QJsonArray healthFixes(const PluginsState &state)
{
    const double t = state.origin;
    // Message 418 of the main chat went through three acts; 377 of a project through two; the acts
    // without a seq are one message of the main chat and another without a conversation at all.
    QJsonObject redispatch {{u"at"_s, t - 600}, {u"act"_s, u"redispatch"_s}, {u"ok"_s, true},
        {u"detail"_s, u"no ack after 94s; dispatched again to lane 2"_s}, {u"seq"_s, 418}, {u"age"_s, 94},
        {u"deadline"_s, 90}, {u"message"_s, u"Can you check why the invoice export is empty?"_s},
        {u"conversation_id"_s, u"main"_s}, {u"lanes"_s, QJsonArray {2}}, {u"reason"_s, u"not_received"_s},
        {u"posted"_s, u"Your message is back in the queue: `redispatch` once, lane 2."_s},
        {u"sent_at"_s, t - 694}};
    // The same message as the act above, 360 seconds later. The ages follow from the times: sent
    // at t - 694, redispatched at t - 600 with age 94, repaired at t - 240 with age 454. The row
    // has no conversation_id, so `seq` is what links it to the others.
    QJsonObject afterRedispatch {{u"at"_s, t - 240}, {u"act"_s, u"repair"_s}, {u"ok"_s, true},
        {u"seq"_s, 418}, {u"age"_s, 454}, {u"deadline"_s, 90},
        {u"message"_s, u"Can you check why the invoice export is empty?"_s},
        {u"reason"_s, u"after_redispatch"_s}, {u"repair_task"_s, 148},
        {u"detail"_s, u"still silent 360s after redispatch; repair task #148"_s},
        {u"repair"_s, fixTask(148, u"completed"_s, u"Find why message 418 stayed unanswered"_s, t - 120)},
        {u"sent_at"_s, t - 694}};
    // Third act on message 418, older than both above although it comes later in the reply. It has
    // no `ok`, so it tells neither success nor failure.
    QJsonObject ackNoWork {{u"at"_s, t - 900}, {u"act"_s, u"force_ack"_s}, {u"seq"_s, 418}, {u"age"_s, 300},
        {u"deadline"_s, 90}, {u"conversation_id"_s, u"main"_s}, {u"reason"_s, u"ack_no_work"_s},
        {u"message"_s, u"Can you check why the invoice export is empty?"_s}};
    // The age again fits the times: 3130 - 3000 = 130 seconds. Its task is still running, hence
    // the 0 that keeps finished_at out.
    QJsonObject forceAck {{u"at"_s, t - 3000}, {u"act"_s, u"force_ack"_s}, {u"ok"_s, true}, {u"seq"_s, 402},
        {u"task_id"_s, 141}, {u"age"_s, 130}, {u"deadline"_s, 90},
        {u"message"_s, u"Export invoices as CSV please"_s}, {u"reason"_s, u"task_live"_s},
        {u"status"_s, u"running"_s}, {u"lanes"_s, QJsonArray {1}},
        {u"posted"_s, u"On it: task `#141` is running."_s},
        {u"task"_s, fixTask(141, u"running"_s, u"Invoice export as CSV"_s, 0)}, {u"sent_at"_s, t - 3130}};
    // The richest row: a time with a fraction, a failed act, two lanes, a cut message with its
    // full text beside it, and both the task and its repair task. This is also the row that loses
    // its `act` while the state is broken.
    QJsonObject repair {{u"at"_s, t - 9000.25}, {u"act"_s, u"repair"_s}, {u"ok"_s, false},
        {u"detail"_s, u"task 147 ended without delivery; repair task #153"_s}, {u"seq"_s, 377},
        {u"task_id"_s, 147}, {u"conversation_id"_s, u"proj-garden"_s}, {u"lanes"_s, QJsonArray {1, 3}},
        {u"reason"_s, u"finished_undelivered"_s}, {u"prior"_s, u"redispatch"_s},
        {u"status"_s, u"completed"_s}, {u"repair_task"_s, 153}, {u"message"_s, u"Plan the garden beds…"_s},
        {u"message_full"_s, u"Plan the garden beds for spring, with a list of seeds to order."_s},
        {u"task"_s, fixTask(147, u"completed"_s, u"Garden beds plan"_s, t - 9100)},
        {u"repair"_s, fixTask(153, u"failed"_s, u"Deliver the garden beds plan"_s, t - 8000)}};
    // Second act on message 377, linked to the repair row by seq and conversation. Its status
    // reads "complete" where the repair row says "completed", so a reader meets both spellings for
    // the same task.
    QJsonObject redeliver {{u"at"_s, t - 8000}, {u"act"_s, u"redeliver"_s}, {u"ok"_s, true}, {u"seq"_s, 377},
        {u"task_id"_s, 147}, {u"age"_s, 1200}, {u"deadline"_s, 90}, {u"conversation_id"_s, u"proj-garden"_s},
        {u"reason"_s, u"finished_undelivered"_s}, {u"status"_s, u"complete"_s},
        {u"message"_s, u"Plan the garden beds…"_s},
        {u"task"_s, fixTask(147, u"complete"_s, u"Garden beds plan"_s, t - 9100)}};
    // The task is written out by hand to leave out its status, which fixTask would have added. The
    // row carries a status of its own.
    QJsonObject resume {{u"at"_s, t - 86000}, {u"act"_s, u"resume_task"_s}, {u"ok"_s, true},
        {u"task_id"_s, 143}, {u"reason"_s, u"task_dropped_throttle"_s}, {u"status"_s, u"interrupted"_s},
        {u"seq"_s, 350}, {u"message"_s, u"Summarise the supplier contracts"_s},
        {u"task"_s, QJsonObject {{u"id"_s, 143}, {u"title"_s, u"Supplier contracts summary"_s}}}};
    // An act with neither a seq, a conversation nor a task. There is nothing to group it by but
    // its text.
    QJsonObject routing {{u"at"_s, t - 12000}, {u"act"_s, u"force_ack"_s}, {u"ok"_s, true}, {u"age"_s, 101},
        {u"deadline"_s, 90}, {u"reason"_s, u"routing"_s},
        {u"message"_s, u"Book the **team lunch** for Friday"_s},
        {u"posted"_s, u"Got it, the answer will land here."_s}};
    // The same text and the same second as the row before, yet with a conversation and a task.
    // Grouping by text or by time alone would merge the two.
    QJsonObject cardNoRun {{u"at"_s, t - 12000}, {u"act"_s, u"redispatch"_s}, {u"ok"_s, true},
        {u"age"_s, 160}, {u"deadline"_s, 90}, {u"conversation_id"_s, u"main"_s}, {u"task_id"_s, 144},
        {u"reason"_s, u"card_no_run"_s}, {u"message"_s, u"Book the **team lunch** for Friday"_s}};
    // Also without a seq, but in a project's conversation, so a missing seq does not imply the
    // main chat.
    QJsonObject withoutSeq {{u"at"_s, t - 15000}, {u"act"_s, u"redispatch"_s}, {u"ok"_s, true},
        {u"conversation_id"_s, u"proj-garden"_s}, {u"reason"_s, u"task_dropped_stop"_s}, {u"age"_s, 95},
        {u"deadline"_s, 90}, {u"message"_s, u"Water the seedlings reminder"_s}};
    // Has no message at all, only the task and a raw line from the worker. A view that takes its
    // heading from the message has to find another one here.
    QJsonObject crash {{u"at"_s, t - 20000}, {u"act"_s, u"resume_task"_s}, {u"ok"_s, false}, {u"seq"_s, 301},
        {u"task_id"_s, 154}, {u"reason"_s, u"task_dropped_crash"_s}, {u"status"_s, u"failed"_s},
        {u"detail"_s, u"worker 7 exited with signal 9 at step 3 of 5"_s},
        {u"task"_s, fixTask(154, u"failed"_s, u"Quarterly numbers deck"_s, t - 20100)}};
    // No `ok`, as with the force_ack above, and a repair task that has no status.
    QJsonObject unclear {{u"at"_s, t - 30000}, {u"act"_s, u"opus_repair"_s}, {u"seq"_s, 290},
        {u"task_id"_s, 155}, {u"age"_s, 400}, {u"deadline"_s, 90}, {u"reason"_s, u"task_dropped_unclear"_s},
        {u"message"_s, u"Draft the newsletter"_s}, {u"repair_task"_s, 157},
        {u"detail"_s, u"task 155 ended with no answer and no reason; repair task #157"_s},
        {u"repair"_s, QJsonObject {{u"id"_s, 157}, {u"title"_s, u"Why task 155 ended silently"_s}}}};
    // Has no `reason` key whatsoever, where the other rows each name one.
    QJsonObject unknownReason {{u"at"_s, t - 40000}, {u"act"_s, u"redeliver"_s}, {u"ok"_s, true},
        {u"seq"_s, 280}, {u"task_id"_s, 160}, {u"age"_s, 97}, {u"deadline"_s, 90},
        {u"message"_s, u"Send me the report"_s}};
    // This has to run before the list below is built, since the list takes a copy of the row as it
    // is at that moment. Removing the key later would leave the reply whole.
    if (state.broken)
        repair.remove(u"act"_s);
    // The fixture that breaks drops the act of the third row, where the reply's readers expect it.
    return {redispatch, afterRedispatch, repair, ackNoWork, forceAck, redeliver, resume, routing, cardNoRun,
        withoutSeq, crash, unclear, unknownReason};
}

// The scheduled jobs as the watcher sees them: open alerts, jobs under repair and past acts. The
// counter fixes_24h is a constant and does not count the rows. Two kinds of time stand side by
// side: `at` and checked_at are numbers of seconds, while due_at, done_at, next_at, opened_at and
// lifted_at are text.
QJsonObject automation(const PluginsState &state)
{
    const double t = state.origin;
    // Turns a shift in seconds from the origin into ISO text in UTC, which ends in Z. Negative
    // shifts lie in the past: stamp(-900) is a quarter of an hour before the origin.
    const auto stamp = [t](qint64 shift) {
        return QDateTime::fromSecsSinceEpoch(qint64(t) + shift, Qt::UTC).toString(Qt::ISODate);
    };
    // The same moment with milliseconds, as part of the service writes it.
    const auto precise = [t](qint64 shift) {
        // As the origin is a whole second, the fraction is .000 every time. What changes for the
        // reader is the length of the text, not the moment.
        return QDateTime::fromSecsSinceEpoch(qint64(t) + shift, Qt::UTC).toString(Qt::ISODateWithMs);
    };
    // The origin itself, used where an alert has just opened.
    const QString day = stamp(0);
    // One hour ahead of the origin, so it serves as the next run of a job.
    const QString later = stamp(3600);
    // Ninety minutes before the origin, the due time of the runs that did not go as planned.
    const QString earlier = stamp(-5400);
    // Each alert lacks something: the first has no error, the second no detail and no next run,
    // the third neither a job name nor a due time. The third does say what had already gone out
    // before the failure.
    const QJsonArray alerts {
        QJsonObject {{u"job_id"_s, u"job-digest"_s}, {u"job_name"_s, u"Morning digest"_s},
            {u"kind"_s, u"missed"_s}, {u"detail"_s, u"due 07:00, no run started"_s},
            {u"last_act"_s, u"automation_rerun"_s}, {u"opened_at"_s, earlier}, {u"reason"_s, u"queue_busy"_s},
            {u"due_at"_s, earlier}, {u"next_at"_s, later}},
        QJsonObject {{u"job_id"_s, u"job-post"_s}, {u"job_name"_s, u"LinkedIn weekly post"_s},
            {u"kind"_s, u"failed"_s}, {u"last_act"_s, u"automation_stopped"_s}, {u"opened_at"_s, day},
            {u"reason"_s, u"provider"_s}, {u"due_at"_s, precise(-7200)},
            {u"error"_s, u"HTTP 429: rate limit exceeded for this account"_s}},
        QJsonObject {{u"job_id"_s, u"job-backup"_s}, {u"kind"_s, u"failed"_s}, {u"opened_at"_s, day},
            {u"reason"_s, u"outward"_s}, {u"error"_s, u"disk quota exceeded"_s},
            {u"detail"_s, u"backup stopped after uploading 2 of 5 archives"_s},
            {u"outward"_s, u"uploaded 2 of 5 archives"_s}}};
    // The same job as the third alert, so a job can stand in both lists at once. Here it does have
    // its name.
    const QJsonArray fixing {QJsonObject {{u"job_id"_s, u"job-backup"_s},
        {u"job_name"_s, u"Nightly backup"_s}, {u"kind"_s, u"failed"_s},
        {u"last_act"_s, u"automation_repair"_s}, {u"reason"_s, u"repair"_s}, {u"due_at"_s, earlier}}};
    // Writes the four fields that nearly every act shares. The rest is inserted row by row, so
    // that a field missing from a row is missing on purpose.
    const auto fix = [](double at, const QString &act, const QString &job, const QString &reason) {
        QJsonObject row {{u"at"_s, at}, {u"act"_s, act}, {u"job_id"_s, job}, {u"reason"_s, reason}};
        return row;
    };
    // The fullest of the job rows. Its due_at comes without milliseconds and its done_at with
    // them, so one row alone asks a reader to parse both forms.
    QJsonObject queueBusy = fix(t - 1800, u"automation_launched"_s, u"job-digest"_s, u"queue_busy"_s);
    queueBusy.insert(u"ok"_s, true);
    queueBusy.insert(u"job_name"_s, u"Morning digest"_s);
    queueBusy.insert(u"due_at"_s, earlier);
    queueBusy.insert(u"done_at"_s, precise(-1700));
    queueBusy.insert(u"next_at"_s, later);
    queueBusy.insert(u"waited"_s, 3);
    queueBusy.insert(u"detail"_s, u"queue depth 14 at 07:00; launched in its own worker after 3 min"_s);
    // Waited is 0 but present, which is not the same as the rows that have no `waited`. There is
    // no `ok` here either.
    QJsonObject missed = fix(t - 2500, u"automation_missed"_s, u"job-digest"_s, u"missed"_s);
    missed.insert(u"job_name"_s, u"Morning digest"_s);
    missed.insert(u"due_at"_s, earlier);
    missed.insert(u"next_at"_s, later);
    missed.insert(u"waited"_s, 0);
    // Carries an error text although `ok` is true, so the presence of an error does not mean that
    // the act failed.
    QJsonObject rerun = fix(t - 600, u"automation_rerun"_s, u"job-sync"_s, u"rerun"_s);
    rerun.insert(u"ok"_s, true);
    rerun.insert(u"job_name"_s, u"CRM sync"_s);
    rerun.insert(u"due_at"_s, stamp(-900));
    rerun.insert(u"done_at"_s, stamp(-500));
    rerun.insert(u"next_at"_s, stamp(2700));
    rerun.insert(u"error"_s, u"worker lost: connection reset by peer"_s);
    rerun.insert(u"detail"_s, u"sync.run id=sync-88 stage=push err=ECONNRESET attempt=2/2 sent=0"_s);
    // Its due_at holds words instead of a time, while next_at is well formed. The row should
    // therefore lose one time and keep the other.
    QJsonObject tooLate = fix(t - 4000, u"automation_rearmed"_s, u"job-sync"_s, u"too_late"_s);
    tooLate.insert(u"job_name"_s, u"CRM sync"_s);
    tooLate.insert(u"due_at"_s, u"yesterday at seven"_s); // unreadable: shows a dash
    tooLate.insert(u"next_at"_s, later);
    // Acted at a time with a fraction, failed, and without a due_at. It shares job and error text
    // with the second alert.
    QJsonObject provider = fix(t - 5000.5, u"automation_stopped"_s, u"job-post"_s, u"provider"_s);
    provider.insert(u"ok"_s, false);
    provider.insert(u"job_name"_s, u"LinkedIn weekly post"_s);
    provider.insert(u"error"_s, u"HTTP 429: rate limit exceeded for this account"_s);
    provider.insert(u"next_at"_s, later);
    // Has no time besides `at`: neither due, done nor next.
    QJsonObject blocked = fix(t - 6000, u"automation_stopped"_s, u"job-calendar"_s, u"blocked"_s);
    blocked.insert(u"ok"_s, false);
    blocked.insert(u"job_name"_s, u"Calendar cleanup"_s);
    blocked.insert(u"error"_s, u"calendar connection needs to be signed in again"_s);
    // The word "outward" has two roles here: as `reason` it is a code, and as a key of its own it
    // holds a sentence on what was already sent.
    QJsonObject outward = fix(t - 7000, u"automation_repair"_s, u"job-backup"_s, u"outward"_s);
    outward.insert(u"ok"_s, false);
    outward.insert(u"job_name"_s, u"Nightly backup"_s);
    outward.insert(u"outward"_s, u"uploaded 2 of 5 archives"_s);
    outward.insert(u"error"_s, u"disk quota exceeded"_s);
    outward.insert(u"detail"_s,
        u"backup.run id=bk-2291 stage=upload archives=2/5 bytes=1.4G quota=2G err=EDQUOT retry=never"_s);
    // Comes without a job name. Other rows of job-sync do have one, so a reader can fall back on
    // the id or look the name up there.
    QJsonObject failedAgain = fix(t - 8000, u"automation_stopped"_s, u"job-sync"_s, u"failed_again"_s);
    failedAgain.insert(u"ok"_s, false);
    failedAgain.insert(u"due_at"_s, stamp(-8600));
    // Due at t - 9300 and next at t - 8700: ten minutes apart, with the act half way between them
    // at t - 9000.
    QJsonObject tooClose = fix(t - 9000, u"automation_stopped"_s, u"job-news"_s, u"too_close"_s);
    tooClose.insert(u"job_name"_s, u"News roundup"_s);
    tooClose.insert(u"due_at"_s, stamp(-9300));
    tooClose.insert(u"next_at"_s, stamp(-8700));
    // Has a done_at, with milliseconds, but no due_at.
    QJsonObject recovered = fix(t - 10000, u"automation_recovered"_s, u"job-news"_s, u"recovered"_s);
    recovered.insert(u"ok"_s, true);
    recovered.insert(u"job_name"_s, u"News roundup"_s);
    recovered.insert(u"done_at"_s, precise(-10100));
    QJsonObject settled = fix(t - 11000, u"automation_settled"_s, u"job-post"_s, u"settled"_s);
    settled.insert(u"ok"_s, true);
    settled.insert(u"job_name"_s, u"LinkedIn weekly post"_s);
    settled.insert(u"due_at"_s, stamp(-11500));
    // Built by hand because fix writes a job_id each time, and this row is to have none. It is
    // also the one act with a lifted_at.
    QJsonObject limitReset {{u"at"_s, t - 40000}, {u"act"_s, u"automation_rerun"_s}, {u"ok"_s, true},
        {u"job_name"_s, u"Weekly report"_s}, {u"reason"_s, u"limit_reset"_s}, {u"due_at"_s, stamp(-43200)},
        {u"next_at"_s, later}, {u"lifted_at"_s, earlier}};
    // Opens a repair that the next row closes 1300 seconds later, at t - 5200. The shared
    // repair_id "rp-77" is what joins the two.
    QJsonObject repairStarted = fix(t - 6500, u"automation_repair"_s, u"job-backup"_s, u"repair"_s);
    repairStarted.insert(u"job_name"_s, u"Nightly backup"_s);
    repairStarted.insert(u"due_at"_s, earlier);
    repairStarted.insert(u"repair_id"_s, u"rp-77"_s);
    QJsonObject repaired = fix(t - 5200, u"automation_repaired"_s, u"job-backup"_s, u"repaired"_s);
    repaired.insert(u"ok"_s, true);
    repaired.insert(u"job_name"_s, u"Nightly backup"_s);
    repaired.insert(u"repair_id"_s, u"rp-77"_s);
    // Its reason appears in no other row, so it shows what a reader makes of a code that it has no
    // words for. The detail is then the text left to show.
    QJsonObject other = fix(t - 50000, u"automation_stopped"_s, u"job-misc"_s, u"quota_unknown"_s);
    other.insert(u"job_name"_s, u""_s);
    other.insert(u"detail"_s, u"stopped: an unknown fault the rules do not cover"_s);
    // Not sorted by time: limitReset at t - 40000 stands before repairStarted at t - 6500. A view
    // that wants the newest first has to sort by `at` itself.
    const QJsonArray fixes {queueBusy, missed, rerun, tooLate, provider, blocked, outward, failedAgain,
        tooClose, recovered, settled, limitReset, repairStarted, repaired, other};
    return {{u"live"_s, true}, {u"checked_at"_s, t - 5}, {u"fixes_24h"_s, 3}, {u"alerts"_s, alerts},
        {u"fixing"_s, fixing}, {u"fixes"_s, fixes}};
}

// The checks of finished tasks and reply rounds. The three counters are constants, not sums over
// the rows. Rows start from check and add whatever fields their case has, so asked, delivered,
// missing, title and verdict can each be absent.
QJsonObject taskCheck(const PluginsState &state)
{
    const double t = state.origin;
    // `unit` is text even when it names a task, as in "150". Reply rounds use the same field with
    // the prefix "x_round:", and that prefix is how the two kinds are told apart.
    const auto check = [t](double ago, const QString &act, const QString &unit) {
        return QJsonObject {{u"at"_s, t - ago}, {u"act"_s, act}, {u"unit"_s, unit}};
    };
    QJsonArray recent;
    QJsonObject ok = check(700, u"task_ok"_s, u"150"_s);
    ok.insert(u"ok"_s, true);
    ok.insert(u"verdict"_s, u"everything asked was delivered"_s);
    ok.insert(u"asked"_s, 6);
    ok.insert(u"delivered"_s, 6);
    ok.insert(u"missing"_s, 0);
    ok.insert(u"title"_s, u"Weekly digest page"_s);
    recent.append(ok);
    // The counts agree: 5 asked, 3 delivered, 2 missing. Here `completion` is a number, 153, the
    // same task that healthFixes names as the repair of task 147.
    QJsonObject complete = check(2400, u"task_complete"_s, u"147"_s);
    complete.insert(u"ok"_s, true);
    complete.insert(u"verdict"_s, u"two of five beds had no plan"_s);
    complete.insert(u"asked"_s, 5);
    complete.insert(u"delivered"_s, 3);
    complete.insert(u"missing"_s, 2);
    complete.insert(u"completion"_s, 153);
    complete.insert(u"title"_s, u"Garden beds plan"_s);
    recent.append(complete);
    // A long unit, which may not fit where a task number does. Its `completion` is text with the
    // prefix, where the task above has a number, so a reader has to accept both types.
    QJsonObject round = check(5200, u"x_round_complete"_s, u"x_round:1870044123456"_s); // 13 after the prefix
    round.insert(u"ok"_s, true);
    round.insert(u"asked"_s, 10);
    round.insert(u"delivered"_s, 8);
    round.insert(u"missing"_s, 2);
    round.insert(u"completion"_s, u"x_round:1870051"_s);
    recent.append(round);
    // A very short id after the prefix, and a count asked without a count delivered.
    QJsonObject shortRound = check(6000, u"x_round_wait"_s, u"x_round:a7"_s);
    shortRound.insert(u"asked"_s, 4);
    recent.append(shortRound);
    // Nothing follows the prefix, so there is no id to show and the title has to do the work.
    QJsonObject bare = check(7000, u"x_round_owner"_s, u"x_round:"_s);
    bare.insert(u"title"_s, u"Reply round on the launch post"_s);
    recent.append(bare);
    QJsonObject failed = check(8000, u"task_rux_failed"_s, u"154"_s);
    failed.insert(u"ok"_s, false);
    failed.insert(u"title"_s, u"Quarterly numbers deck"_s);
    recent.append(failed);
    // The opposite of the short round: delivered is given without asked, and there is no title.
    QJsonObject untitled = check(9000, u"task_owner"_s, u"155"_s);
    untitled.insert(u"delivered"_s, 2);
    recent.append(untitled);
    QJsonObject deferred = check(10000, u"task_deferred_x_round"_s, u"156"_s);
    deferred.insert(u"title"_s, u"Launch thread replies"_s);
    recent.append(deferred);
    // Asked 3 and delivered 1, but no `missing`. The difference of 2 is not stated anywhere in the
    // row.
    QJsonObject reported = check(11000, u"task_short"_s, u"157"_s);
    reported.insert(u"ok"_s, false);
    reported.insert(u"asked"_s, 3);
    reported.insert(u"delivered"_s, 1);
    reported.insert(u"title"_s, u"Supplier list"_s);
    recent.append(reported);
    // Fills the list up to twelve rows with plain ones. They lie 1000 seconds apart, at t - 20000,
    // t - 21000 and t - 22000, with the units x_round:187000 to x_round:187002.
    for (int i = 0; i < 3; ++i) {
        QJsonObject older = check(20000 + 1000 * i, u"x_round_ok"_s, u"x_round:18700%1"_s.arg(i));
        older.insert(u"ok"_s, true);
        recent.append(older);
    }
    return {{u"checked_at"_s, t - 60}, {u"checks_24h"_s, 14}, {u"shortfalls_24h"_s, 3},
        {u"completions_24h"_s, 2}, {u"recent"_s, recent}};
}

// Puts the watcher's three parts into one plugin. The name `fixes` occurs twice with different
// types: inside stats it is a count, 317, and on the plugin itself it is the array of acts.
QJsonObject watcher(const PluginsState &state, const Words &say)
{
    return {{u"id"_s, u"system-health-watcher"_s}, {u"section"_s, say(u"מערכת"_s, u"system"_s, u"система"_s)},
        {u"enabled"_s, state.enabled.value(u"system-health-watcher"_s)}, {u"live"_s, true},
        {u"usual_s"_s, 4.2}, {u"deadline_s"_s, 90}, {u"checked_at"_s, state.origin - 5},
        {u"stats"_s,
            QJsonObject {{u"watched"_s, 1840}, {u"answered"_s, 1836}, {u"fixes_24h"_s, 5},
                {u"repairs_24h"_s, 2}, {u"fixes"_s, 317}, {u"automation_alerts"_s, 3},
                {u"automation_fixes_24h"_s, 15}}},
        {u"fixes"_s, healthFixes(state)}, {u"automation"_s, automation(state)},
        {u"task_check"_s, taskCheck(state)}};
}

// The barest of the long plugins: an id, its switch and two counters. It has no section and no
// checked_at, and a reader has to cope without them.
QJsonObject ranker(const PluginsState &state)
{
    return {{u"id"_s, u"rux-code-context"_s}, {u"enabled"_s, state.enabled.value(u"rux-code-context"_s)},
        {u"stats"_s, QJsonObject {{u"runs"_s, 233}, {u"fixes_24h"_s, 17}}}};
}

// The one plugin that carries a prompt. Its text is two literals joined at compile time, so the
// blank at the end of the first is needed to keep the words apart.
QJsonObject alive(const PluginsState &state)
{
    return {{u"id"_s, u"alive-design-prompt"_s},
        {u"enabled"_s, state.enabled.value(u"alive-design-prompt"_s)},
        {u"prompt"_s,
            u"Make it feel alive: motion with purpose, a little surprise on every screen, and colour "
            "that follows the content."_s},
        {u"stats"_s, QJsonObject {{u"runs"_s, 64}, {u"answered"_s, 58}, {u"fixes_24h"_s, 6}}}};
}

// One agent's part of the use. The share is a fraction, not a percentage, and is passed in and not
// computed, so a changed token count needs its share changed by hand.
QJsonObject agent(const QString &name, qint64 tokens, double share)
{
    return {{u"agent"_s, name}, {u"tokens"_s, tokens}, {u"share"_s, share}};
}

// The fields that a task of the meter has from the start. Engine and effort are written even when
// they are empty, unlike the optional fields of runSummary, and zero costs are written as well.
// Everything else is inserted by the caller.
QJsonObject meterTask(qint64 id, const QString &title, const QString &engine, const QString &effort,
    double cost, qint64 claude, double created)
{
    return {{u"task_id"_s, id}, {u"title"_s, title}, {u"status"_s, u"completed"_s}, {u"engine"_s, engine},
        {u"effort"_s, effort}, {u"created_at"_s, created}, {u"cost_usd"_s, cost},
        {u"claude_tokens"_s, claude}};
}

// The day `back` days before the UTC day of `t`, as the meter writes it.
QString meterDay(double t, int back)
{
    // Steps back by calendar days on the date and not by seconds. With back 0 it gives the
    // origin's own day.
    return QDateTime::fromSecsSinceEpoch(qint64(t), QTimeZone::utc())
        .date()
        .addDays(-back)
        .toString(u"yyyy-MM-dd"_s);
}

// The token meter of the owner: a week of seven agents and every thinking level (one the client
// does not know), a dozen tasks of every kind, and the comparison around a switch of models three
// days ago at 15:00 UTC, with a day the service could not name and one without a cost. Any other
// account has used the meter for a day only: it has no week and no comparison yet.
QJsonObject meter(const PluginsState &state, bool owner)
{
    const double t = state.origin;
    // The two agents add up to the total: 4,100,000 + 960,000 = 5,060,000, with shares of 0.81 and
    // 0.19. The token-meter row in seats repeats this total for its day.
    const QJsonObject today {{u"tasks"_s, 4}, {u"claude_tokens"_s, 5060000}, {u"cost_usd"_s, 38.9},
        {u"median_task_usd"_s, 7.1},
        {u"agents"_s, QJsonArray {agent(u"lead"_s, 4100000, 0.81), agent(u"builder"_s, 960000, 0.19)}}};
    // Calls and costs add up over the two systems: 940 + 350 = 1290 and 0.61 + 0.23 = 0.84. The
    // second names no saving, so the savings cannot be summed to 12.5 from the list.
    const QJsonObject rux {{u"calls"_s, 1290}, {u"cost_usd"_s, 0.84}, {u"saved_usd"_s, 12.5},
        {u"systems"_s,
            QJsonArray {QJsonObject {{u"name"_s, u"router"_s}, {u"calls"_s, 940}, {u"cost_usd"_s, 0.61},
                            {u"saved_usd"_s, 9.2}},
                QJsonObject {{u"name"_s, u"code-context"_s}, {u"calls"_s, 350}, {u"cost_usd"_s, 0.23}}}}};
    QJsonArray tasks;
    // The agents split the task's tokens in full: 680,000 + 420,000 = 1,100,000, and the part of
    // the second agent is the same number as subagent_tokens.
    QJsonObject first
        = meterTask(815, u"Invoice export as **CSV**"_s, u"claude"_s, u"high"_s, 9.4, 1100000, t - 3600);
    first.insert(u"subagent_tokens"_s, 420000);
    first.insert(u"rux_picks"_s, 3);
    first.insert(u"agents"_s, QJsonObject {{u"lead"_s, 680000}, {u"builder"_s, 420000}});
    tasks.append(first);
    // A title that runs from right to left and has bold marks inside, whatever language the reply
    // was asked for.
    QJsonObject hebrew
        = meterTask(814, u"תיקון **דף התשלום** בעברית"_s, u"claude"_s, u"medium"_s, 4.75, 610000, t - 5400);
    hebrew.insert(u"subagent_tokens"_s, 150000);
    tasks.append(hebrew);
    // All its tokens belong to the second engine, so cost and first-engine tokens are 0 and yet
    // present. It adds the share of a quota in percent, 12.5, not as a fraction.
    QJsonObject codex
        = meterTask(813, u"Port the importer to the new queue"_s, u"codex"_s, u"xhigh"_s, 0, 0, t - 7200);
    codex.insert(u"codex_tokens"_s, 2400000);
    codex.insert(u"codex_quota_pct"_s, 12.5);
    tasks.append(codex);
    tasks.append(meterTask(812, u"Weekly digest page"_s, u"claude"_s, u"low"_s, 1.2, 180000, t - 9000));
    // subagent_tokens is 0 here but missing from the task before it, so both "none" and "not
    // known" occur.
    QJsonObject picks
        = meterTask(811, u"Split the settings screen"_s, u"claude"_s, u"auto"_s, 12.8, 1540000, t - 12000);
    picks.insert(u"rux_picks"_s, 7);
    picks.insert(u"subagent_tokens"_s, 0);
    tasks.append(picks);
    tasks.append(
        meterTask(810, u"Fix the flaky login test"_s, QString(), u"max"_s, 22.4, 2600000, t - 15000));
    tasks.append(
        meterTask(809, u"Rename the billing tables"_s, u"claude"_s, QString(), 0.042, 9000, t - 18000));
    // Has tokens of both engines at once, so the engine's name does not tell which of the two
    // counts is filled.
    QJsonObject both
        = meterTask(808, u"Nightly backup report"_s, u"codex"_s, u"medium"_s, 3.1, 300000, t - 21000);
    both.insert(u"codex_tokens"_s, 800000);
    both.insert(u"subagent_tokens"_s, 90000);
    both.insert(u"rux_picks"_s, 1);
    tasks.append(both);
    // Nothing but its number: no title, status, cost or time. Every other field has to be optional
    // for the reader.
    tasks.append(QJsonObject {{u"task_id"_s, 807}});
    tasks.append(
        meterTask(806, u"Dark mode for the charts"_s, u"claude"_s, u"high"_s, 6.6, 720000, t - 30000));
    tasks.append(
        meterTask(805, u"Translate the onboarding emails"_s, u"claude"_s, u"low"_s, 0.9, 95000, t - 34000));
    tasks.append(
        meterTask(804, u"Speed up the search index"_s, u"claude"_s, u"high"_s, 15.25, 1800000, t - 40000));

    QJsonObject plugin {{u"id"_s, u"task-token-meter"_s},
        {u"enabled"_s, state.enabled.value(u"task-token-meter"_s)}, {u"today"_s, today}, {u"rux"_s, rux},
        {u"tasks"_s, tasks}};
    // Leaves before the week and the comparison are added. For the other account both keys are
    // absent altogether, not empty or null.
    if (!owner)
        return plugin;

    // The totals agree with their parts. The seven agents sum to 48,200,000 tokens, their shares
    // to 1, and the tasks by effort to 37 (5 + 9 + 14 + 6 + 1 + 2). max_usd is max_share of the
    // cost: 0.18 * 412.37 = 74.23. One effort has a task but no median.
    const QJsonObject week {{u"tasks"_s, 37}, {u"claude_tokens"_s, 48200000}, {u"codex_tokens"_s, 3100000},
        {u"cost_usd"_s, 412.37}, {u"median_task_usd"_s, 6.8}, {u"max_share"_s, 0.18}, {u"max_usd"_s, 74.23},
        {u"median_task_max_usd"_s, 1.22}, {u"codex_quota_pct"_s, 41.26}, {u"subagent_share"_s, 0.27},
        {u"agents"_s,
            QJsonArray {agent(u"lead"_s, 30366000, 0.63), agent(u"builder"_s, 9640000, 0.2),
                agent(u"reviewer"_s, 3374000, 0.07), agent(u"qa"_s, 2410000, 0.05),
                agent(u"designer"_s, 1446000, 0.03), agent(u"scribe"_s, 771000, 0.016),
                agent(u"scout"_s, 193000, 0.004)}},
        {u"by_effort"_s,
            QJsonObject {{u"auto"_s, QJsonObject {{u"tasks"_s, 5}, {u"median_usd"_s, 4.2}}},
                {u"low"_s, QJsonObject {{u"tasks"_s, 9}, {u"median_usd"_s, 0.95}}},
                {u"high"_s, QJsonObject {{u"tasks"_s, 14}, {u"median_usd"_s, 8.4}}},
                {u"medium"_s, QJsonObject {{u"tasks"_s, 6}, {u"median_usd"_s, 3.3}}},
                {u"ultra"_s, QJsonObject {{u"tasks"_s, 1}}},
                {u"max"_s, QJsonObject {{u"tasks"_s, 2}, {u"median_usd"_s, 21.7}}}}},
        {u"worker_picks"_s,
            QJsonObject {{u"picks"_s, 12}, {u"changed"_s, 3}, {u"fallbacks"_s, 1}, {u"cost_usd"_s, 0.4}}}};
    // The switch came three days ago at 15:00 UTC; the daily list is the last fourteen days.
    const QDateTime midnight(
        QDateTime::fromSecsSinceEpoch(qint64(t), QTimeZone::utc()).date(), QTime(0, 0), QTimeZone::utc());
    // Counted from midnight and not from the origin, so that the switch falls at 15:00 whatever
    // the hour of the start. The sum is -259200 + 54000 = -205200 seconds, which is 57 hours
    // before today's midnight.
    const double cutover = double(midnight.toSecsSinceEpoch()) - 3 * 86400 + 15 * 3600;
    QJsonArray daily;
    // Oldest day first, one number for each turn of the loop below. The 0 holds the place of the
    // day without a cost and is never sent. The last four, 31.4 + 28.8 + 26.5 + 12.1, make up the
    // 98.8 of the `after` side.
    const double costs[] = {61.2, 58.4, 72.9, 66.1, 49.8, 70.3, 64.7, 55.2, 0, 59.9, 31.4, 28.8, 26.5, 12.1};
    // Counts down so that the array runs from the oldest day to today. The index into costs is 13
    // - back: back 13 takes the first number and back 0 the last.
    for (int back = 13; back >= 0; --back) {
        QJsonObject day {{u"day"_s, meterDay(t, back)}, {u"tasks"_s, 5}, {u"claude_tokens"_s, 900000},
            {u"minutes_per_task"_s, 14.5}};
        // Inserting the same key again replaces the date. The day keeps its place in the array and
        // its cost of 55.2.
        if (back == 6)
            day.insert(u"day"_s, u"unknown"_s); // a day the service could not name
        // For back 5 the index would be 8, where the table has its 0. The key is left out so that
        // a missing cost is not read as a day that cost nothing.
        if (back != 5)
            day.insert(u"cost_usd"_s, costs[13 - back]);
        daily.append(day);
    }
    // The side before the switch. Its cost is the sum over the models, 12.1 + 430.2 + 6.6 = 448.9,
    // and 448.9 over 41 tasks gives the 10.95 per task.
    const QJsonObject before {{u"cost_usd"_s, 448.9}, {u"tasks"_s, 41}, {u"claude_tokens"_s, 52000000},
        {u"tokens_per_task"_s, 1270000}, {u"cost_per_task"_s, 10.95}, {u"minutes_per_task"_s, 18.4},
        {u"completion_rate"_s, 0.8}, {u"reviewed_tasks"_s, 30}, {u"first_pass_rate"_s, 0.62},
        {u"subagent_share"_s, 0.31}, {u"sonnet_subagent_share"_s, 0.04},
        {u"usd_by_model"_s, QJsonObject {{u"sonnet"_s, 12.1}, {u"opus"_s, 430.2}, {u"other"_s, 6.6}}}};
    // The side after the switch, whose models also sum to its cost: 21.4 + 74.9 + 2.5 = 98.8. Not
    // everything improves: completion_rate rises while first_pass_rate falls from 0.62 to 0.58.
    // sonnet_saved_usd exists on this side alone.
    const QJsonObject after {{u"cost_usd"_s, 98.8}, {u"tasks"_s, 16}, {u"claude_tokens"_s, 14800000},
        {u"tokens_per_task"_s, 1275000}, {u"cost_per_task"_s, 6.1}, {u"minutes_per_task"_s, 15.2},
        {u"completion_rate"_s, 0.86}, {u"reviewed_tasks"_s, 12}, {u"first_pass_rate"_s, 0.58},
        {u"subagent_share"_s, 0.33}, {u"sonnet_subagent_share"_s, 0.91}, {u"sonnet_saved_usd"_s, 41.5},
        {u"usd_by_model"_s, QJsonObject {{u"sonnet"_s, 21.4}, {u"opus"_s, 74.9}, {u"other"_s, 2.5}}}};
    // Each price of the second model is five times that of the first: 15 to 3, 75 to 15, 1.5 to
    // 0.3. The two savings in the comparison below rest on this factor, so prices and savings have
    // to change together.
    const QJsonObject prices {
        {u"sonnet"_s, QJsonObject {{u"input"_s, 3}, {u"output"_s, 15}, {u"cache_read"_s, 0.3}}},
        {u"opus"_s, QJsonObject {{u"input"_s, 15}, {u"output"_s, 75}, {u"cache_read"_s, 1.5}}}};
    // Both estimates use the factor of five. 120 at the dearer prices is 24 at the cheaper ones, a
    // saving of 0.8, and 21.4 spent would have been 107, which saves 85.6.
    const QJsonObject efficiency {{u"cutover"_s, cutover}, {u"baseline_days"_s, 7}, {u"before"_s, before},
        {u"after"_s, after}, {u"daily"_s, daily}, {u"prices"_s, prices},
        {u"baseline_subagents_at_sonnet"_s,
            QJsonObject {{u"opus_usd"_s, 120}, {u"at_sonnet_usd"_s, 24}, {u"saving"_s, 0.8}}},
        {u"sonnet55_since_switch"_s,
            QJsonObject {{u"usd"_s, 21.4}, {u"at_opus_usd"_s, 107}, {u"saved_usd"_s, 85.6}}}};
    plugin.insert(u"week"_s, week);
    plugin.insert(u"efficiency"_s, efficiency);
    return plugin;
}

// Five short rows that follow the long plugins in the same array. Three hold an id and a switch
// and nothing more, while health adds recent events and token-meter its use.
QJsonArray seats(const PluginsState &state)
{
    const double t = state.origin;
    // Looks the switch up by the id. An id that is not in the table of pluginsStateOf would read
    // as off instead of failing, so a new row needs its entry there.
    auto seat = [&state](const QString &id) {
        return QJsonObject {{u"id"_s, id}, {u"enabled"_s, state.enabled.value(id)}};
    };
    // The events shrink from row to row: the second has a time with a fraction, and the last has a
    // time and neither text nor run.
    QJsonObject health = seat(u"health"_s);
    health.insert(u"recent"_s,
        QJsonArray {QJsonObject {{u"ts"_s, t - 1500}, {u"event"_s, u"run stopped: no reply in 90s"_s},
                        {u"run_id"_s, u"run-5521"_s}},
            QJsonObject {{u"ts"_s, t - 7300.75}, {u"event"_s, u"tool call failed three times"_s},
                {u"run_id"_s, u"run-5490"_s}},
            QJsonObject {{u"ts"_s, t - 50000}}});
    // The week's 51,300,000 tokens are the meter's two engines together: 48,200,000 + 3,100,000.
    QJsonObject tokens = seat(u"token-meter"_s);
    tokens.insert(u"usage"_s,
        QJsonObject {{u"day"_s, QJsonObject {{u"tokens"_s, 5060000}, {u"runs"_s, 31}}},
            {u"week"_s, QJsonObject {{u"tokens"_s, 51300000}, {u"runs"_s, 244}}}});
    return {seat(u"reliability"_s), health, tokens, seat(u"restart-after-fix"_s), seat(u"alive-design"_s)};
}

// Twelve tasks the first procedure acted on: every act (and one the client does not know), every
// type (and an unknown one), a failure with its detail and one without, a row without a task
// number and one without a time.
QJsonArray procedureRows(double t, const Words &say)
{
    // One row before it becomes JSON. The plain C strings are ASCII codes that are the same in
    // every language, while titles come from a list of their own.
    struct Acted
    {
        // 0 stands for a row without a task number, and the key is then left out.
        qint64 task;
        const char *type;
        const char *act;
        bool ok;
        QStringList where;
        // Raw tool output for a failed act, and empty for the others. One failed row, task 797,
        // leaves it empty as well.
        QString detail;
    };
    // The position in this list matters: it picks the title, sets the time, and decides which row
    // has no time. Moving or adding a row shifts all three.
    const QList<Acted> acted {{812, "system_fix", "restarted", true, {u"gateway"_s}, {}},
        {809, "feature_build", "already_live", true, {u"bot"_s, u"gateway"_s}, {}},
        {805, "system_fix", "blocked", false, {u"gateway"_s},
            u"error[E0425]: cannot find value `lane` in this scope --> src/router.rs:41:9"_s},
        {801, "external_action", "restart_failed", false, {u"cron"_s},
            u"systemctl restart worker: exit status 1 (unit worker.service not found)"_s},
        {797, "report", "rux_failed", false, {}, {}}, {790, "other", "paused", true, {u"bot"_s}, {}},
        {786, "deploy", "restarted", true, {u"gateway"_s, u"cron"_s}, {}},
        {780, "system_fix", "restarted", true, {u"bot"_s}, {}},
        {0, "feature_build", "already_live", true, {u"gateway"_s}, {}},
        {771, "system_fix", "restarted", true, {u"gateway"_s}, {}},
        {765, "feature_build", "blocked", false, {u"bot"_s}, u"tests/test_lane.py:12: SyntaxError"_s},
        {760, "system_fix", "restarted", true, {u"gateway"_s}, {}}};
    // Five titles serve twelve rows in turn, so rows 0, 5 and 10 share the first. A title
    // therefore does not identify a row.
    const QStringList titles {
        say(u"השרת לא עונה אחרי **עדכון**"_s, u"The server stops answering after an **update**"_s,
            u"Сервер не отвечает после **обновления**"_s),
        say(u"כפתור ייצוא לדוח"_s, u"An export button for the report"_s, u"Кнопка экспорта для отчёта"_s),
        say(u"תיקון הנתב"_s, u"Fix the router"_s, u"Починить маршрутизатор"_s),
        say(u"הפעלה מחדש של העובד"_s, u"Restart the worker"_s, u"Перезапустить обработчик"_s),
        say(u"דוח שבועי"_s, u"Weekly report"_s, u"Недельный отчёт"_s)};
    QJsonArray rows;
    for (qsizetype i = 0; i < acted.size(); ++i) {
        const Acted &a = acted.at(i);
        QJsonObject row {{u"title"_s, titles.at(i % titles.size())}, {u"type"_s, QString::fromLatin1(a.type)},
            {u"act"_s, QString::fromLatin1(a.act)}, {u"ok"_s, a.ok},
            {u"where"_s, QJsonArray::fromStringList(a.where)}};
        // Leaves the number out for the ninth row, whose task is 0.
        if (a.task > 0)
            row.insert(u"task_id"_s, a.task);
        // Row 6, task 786, goes without a time. The others lie an hour and half a second apart:
        // row 0 at t - 600, row 1 at t - 4200.5. Row 0 has to match last_activation_at in
        // procedures.
        if (i != 6)
            row.insert(u"at"_s, t - 600 - 3600.5 * double(i));
        if (!a.detail.isEmpty())
            row.insert(u"detail"_s, a.detail);
        rows.append(row);
    }
    return rows;
}

// Three procedures: one on with everything, one with nothing but its id (whose id holds a space,
// and which says `enabled` only once it has been switched), one off without a decision system.
QJsonArray procedures(const PluginsState &state, const Words &say)
{
    const double t = state.origin;
    // The complete procedure. Its activations by place add up to the total, 31 + 17 + 4 = 52, and
    // its last activation is the time of the first row in `recent`.
    QJsonObject close {{u"id"_s, u"close-finished-task"_s},
        {u"title"_s, say(u"סגירת משימה שהסתיימה"_s, u"Close a finished task"_s, u"Закрыть готовую задачу"_s)},
        {u"what"_s,
            say(u"כשמשימה מסתיימת והבדיקה עוברת, המערכת סוגרת אותה ומודיעה בצ'אט."_s,
                u"When a task ends and its check passes, the system closes it and says so in the chat."_s,
                u"Когда задача закончена и проверка пройдена, система закрывает её и пишет об этом в чат."_s)},
        {u"enabled"_s, state.enabled.value(u"close-finished-task"_s)},
        {u"rux"_s,
            QJsonObject {{u"name"_s, u"task-type"_s}, {u"title"_s, u"Task type"_s}, {u"phase"_s, u"live"_s},
                {u"score"_s, 0.91}, {u"holdout"_s, 0.873}}},
        {u"checked_at"_s, t - 120},
        {u"metrics"_s,
            QJsonObject {{u"activations"_s, 52}, {u"activations_7d"_s, 9}, {u"checked"_s, 640},
                {u"checked_7d"_s, 71}, {u"matched_7d"_s, 12}, {u"blocked_7d"_s, 2},
                {u"last_activation_at"_s, t - 600},
                {u"where"_s, QJsonObject {{u"gateway"_s, 31}, {u"bot"_s, 17}, {u"cron"_s, 4}}}}},
        {u"recent"_s, procedureRows(t, say)}};
    QJsonObject tidy {{u"id"_s, spacedProcedure}};
    // Until a post is accepted, the reply has no `enabled` for this procedure, although the state
    // already holds false for it. After the first post the key stays, also when it was switched
    // off again.
    if (state.switched.contains(spacedProcedure))
        tidy.insert(u"enabled"_s, state.enabled.value(spacedProcedure));
    // Has metrics but no last activation and no places, and its list of rows is present but empty.
    QJsonObject summarise {{u"id"_s, u"summarise-long-chat"_s},
        {u"title"_s, say(u"סיכום צ'אט ארוך"_s, u"Summarise a long chat"_s, u"Сводка длинного чата"_s)},
        {u"what"_s,
            say(u"כשצ'אט עובר מאה הודעות, המערכת כותבת לו סיכום קצר בראש."_s,
                u"When a chat passes a hundred messages, the system writes a short summary at its top."_s,
                u"Когда в чате больше ста сообщений, система пишет краткую сводку в его начале."_s)},
        {u"enabled"_s, state.enabled.value(u"summarise-long-chat"_s)},
        {u"metrics"_s, QJsonObject {{u"activations"_s, 3}, {u"checked_7d"_s, 40}, {u"blocked_7d"_s, 0}}},
        {u"recent"_s, QJsonArray {}}};
    return {close, tidy, summarise};
}

// Three families, one of them empty, whose systems cover the shapes a page must take: failures
// this week, no run log, a log with nothing in it, other models and code files, task 0, and model
// labels with and without the "Claude " that the family card drops.
QJsonObject modelSystems(const PluginsState &state, const Words &say)
{
    const double t = state.origin;
    // The six fields that each system has. Task, files, stats and other models are added by those
    // that have them, so a system may come with none of these.
    const auto system = [](const QString &id, const QString &family, const QString &name, const QString &what,
                            const QString &model, const QString &label) {
        return QJsonObject {{u"id"_s, id}, {u"family"_s, family}, {u"name"_s, name}, {u"what"_s, what},
            {u"model"_s, model}, {u"model_label"_s, label}};
    };
    // The counts do not add up to the runs: of 8120 runs 8034 were fine and 0 failed. A reader
    // should show failed_7d as given and not derive it by subtraction.
    QJsonObject router = system(u"router"_s, u"haiku"_s,
        say(u"נתב הודעות"_s, u"Message router"_s, u"Маршрутизатор сообщений"_s),
        say(u"בוחר לכל הודעה את המסלול שלה: תשובה מהירה, משימה או שאלה בחזרה."_s,
            u"Chooses the lane of every message: a quick answer, a task or a question back."_s,
            u"Выбирает путь каждого сообщения: быстрый ответ, задача или встречный вопрос."_s),
        u"claude-haiku-5"_s, u"Claude Haiku 5"_s);
    router.insert(u"task"_s, 640);
    router.insert(u"files"_s, QJsonArray {u"server/router/lane.py"_s, u"server/router/prompts/lane.md"_s});
    router.insert(u"stats"_s,
        QJsonObject {{u"runs_today"_s, 1184}, {u"runs_7d"_s, 8120}, {u"ok_7d"_s, 8034}, {u"failed_7d"_s, 0},
            {u"median_s"_s, 0.42}, {u"cost_7d"_s, 3.87}, {u"last_at"_s, t - 35}});
    QJsonObject titles = system(u"chat-titles"_s, u"haiku"_s,
        say(u"כותרות לצ'אטים"_s, u"Chat titles"_s, u"Заголовки чатов"_s),
        say(u"נותן לכל צ'אט חדש כותרת קצרה."_s, u"Gives every new chat a short title."_s,
            u"Даёт каждому новому чату короткий заголовок."_s),
        u"claude-haiku-5"_s, u"Claude Haiku 5"_s);
    // Task 0 is sent here, where runSummary and procedureRows leave a 0 out. A reader has to treat
    // it as no task by itself.
    titles.insert(u"task"_s, 0);
    // Present but empty, which is a different case from the reviewer below, which has no stats key
    // at all.
    titles.insert(u"stats"_s, QJsonObject {});
    // Here the counts do add up, 57 + 7 = 64, and the median is above twenty minutes. The label is
    // in lower case, so a prefix cut that minds the case does not apply to it.
    QJsonObject builder = system(u"builder"_s, u"sonnet"_s, say(u"בונה"_s, u"Builder"_s, u"Сборщик"_s),
        say(u"כותב את הקוד של משימה, מריץ את הבדיקות ומגיש את השינוי."_s,
            u"Writes the code of a task, runs its tests and hands in the change."_s,
            u"Пишет код задачи, запускает её тесты и сдаёт изменение."_s),
        u"claude-sonnet"_s, u"claude sonnet"_s);
    builder.insert(u"task"_s, 812);
    builder.insert(u"also"_s, QJsonArray {u"Claude Haiku 5"_s, u"Gemini"_s});
    builder.insert(u"files"_s,
        QJsonArray {
            u"server/build/worker.py"_s, u"server/build/review.py"_s, u"server/build/prompts/code.md"_s});
    builder.insert(u"stats"_s,
        QJsonObject {{u"runs_today"_s, 9}, {u"runs_7d"_s, 64}, {u"ok_7d"_s, 57}, {u"failed_7d"_s, 7},
            {u"median_s"_s, 1234.4}, {u"cost_7d"_s, 48.2}, {u"last_at"_s, t - 1800}});
    // Keeps to the six basic fields. Its label is the bare prefix without the blank after it, so
    // cutting the prefix must not leave an empty name.
    const QJsonObject reviewer
        = system(u"reviewer"_s, u"sonnet"_s, say(u"סוקר קוד"_s, u"Code reviewer"_s, u"Ревьюер кода"_s),
            say(u"קורא כל שינוי לפני שהוא נכנס ומסמן מה חסר."_s,
                u"Reads every change before it goes in and marks what is missing."_s,
                u"Читает каждое изменение до того, как оно войдёт, и отмечает, чего не хватает."_s),
            u"claude-sonnet"_s, u"Claude"_s);
    // Each system appears under the family that its own `family` field names, so moving one means
    // changing both places. The third family has no systems, but keeps its title and line.
    const QJsonArray families {
        QJsonObject {{u"id"_s, u"haiku"_s}, {u"title"_s, u"Claude Haiku"_s},
            {u"line"_s,
                say(u"מהיר וזול, לכל החלטה קטנה"_s, u"Fast and cheap, for every small decision"_s,
                    u"Быстро и дёшево, для каждого мелкого решения"_s)},
            {u"systems"_s, QJsonArray {router, titles}}},
        QJsonObject {{u"id"_s, u"sonnet"_s}, {u"title"_s, u"Claude Sonnet"_s},
            {u"line"_s,
                say(u"לעבודה הכבדה: קוד, בדיקות וסקירה"_s, u"For the heavy work: code, tests and review"_s,
                    u"Для тяжёлой работы: код, тесты и ревью"_s)},
            {u"systems"_s, QJsonArray {builder, reviewer}}},
        QJsonObject {{u"id"_s, u"opus"_s}, {u"title"_s, u"Claude Opus"_s},
            {u"line"_s,
                say(u"לתיקונים שאף כלל לא פותר"_s, u"For the repairs no rule can make"_s,
                    u"Для починок, которые не сделать правилом"_s)},
            {u"systems"_s, QJsonArray {}}}};
    // Source paths that belong to no family. They are plain strings, not system objects.
    return {{u"families"_s, families},
        {u"unplaced"_s,
            QJsonArray {u"tools/one_off_summary.py"_s, u"scripts/translate_release_notes.py"_s,
                u"server/legacy/digest_writer.py"_s}}};
}

// Builds the entire reply anew for each request, so a switch or a changed flag shows at once. The
// language reaches just the builders that have translated text, and the account matters to the
// meter alone.
QJsonObject payload(const PluginsState &state, const Words &say, bool owner)
{
    QJsonArray plugins {reliability(state, say), motionQA(state), watcher(state, say), ranker(state),
        alive(state), meter(state, owner)};
    // Appends the rows one by one. Appending the array itself would put a nested array among the
    // plugins.
    for (const QJsonValue &seat : seats(state))
        plugins.append(seat);
    return {{u"plugins"_s, plugins}, {u"procedures"_s, procedures(state, say)},
        {u"model_systems"_s, modelSystems(state, say)}};
}

Reply plugins(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Words say {seen.queryItem(u"lang"_s)};
    // Tests for the one member name, so each other user counts as the owner and gets the week and
    // the comparison.
    const bool owner = seen.user != Standin::memberName;
    return Reply::page(compactJson(payload(pluginsStateOf(standin), say, owner)), seen.header("x-qv-have"));
}

// A switch: {"enabled": bool} for one plugin or procedure, named by the one segment after the
// prefix; any deeper path (a run page without its id) names nothing.
Reply flip(Standin &standin, const Seen &seen)
{
    PluginsState &state = pluginsStateOf(standin);
    // Cuts the prefix and the slash after it. What is left is still escaped, which the slash test
    // below relies on.
    const QString rest = seen.path.mid(payloadPath.size() + 1);
    const QString id = QUrl::fromPercentEncoding(rest.toUtf8());
    // Looks for a slash before the escapes are undone, so it finds real path segments and not an
    // escaped slash inside an id. This comes ahead of the method test: an unknown id gives 404 for
    // any method, and a known one gives the wrong-method reply to a GET.
    if (rest.isEmpty() || rest.contains(u'/') || !state.enabled.contains(id))
        return Reply::failure(404, u"not_found"_s, u"No such plugin."_s);
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    // Demands a real JSON boolean. A missing key, the number 1 and the text "true" are all
    // answered with 400, as none of them passes isBool.
    if (!body || !body->value(u"enabled"_s).isBool())
        return Reply::failure(400, u"bad_request"_s, u"The body must hold enabled as true or false."_s);
    const bool on = body->value(u"enabled"_s).toBool();
    // The refusals come after the body test, so a malformed body gets its 400 even while refusing,
    // and before the writes, so a 503 leaves the switch as it was.
    if (id == u"motion-design-qa"_s && state.motionRefused)
        return Reply::failure(503, u"busy"_s, u"Motion-design QA is judging a film; try again shortly."_s);
    if (procedureIDs.contains(id) && state.proceduresRefused)
        return Reply::failure(503, u"busy"_s, u"The procedures are being retrained; try again shortly."_s);
    // The id is known to be in the table by now, so this replaces a value and never adds an id.
    state.enabled.insert(id, on);
    state.switched.insert(id);
    return Reply::json(200, QJsonObject {{u"ok"_s, true}, {u"id"_s, id}, {u"enabled"_s, on}});
}

// A run in the middle of its QA: a PRD of four requirements, visual and data rows, a pass after a
// fail, a row without a result, a row for a requirement the PRD does not list, commands that
// exit 0, 2 and with no code, an output without its command, and screenshots of every kind the
// shot route knows (a tall one, a JSON body, a cut file, a missing one).
QJsonObject nightModeRun(double t)
{
    // Leaves `bytes` out when no size is given. The sizes are part of the data and are not the
    // sizes of the images that the shot route draws.
    auto shot = [](const QString &name, qint64 bytes = 0) {
        QJsonObject out {{u"name"_s, name}};
        if (bytes > 0)
            out.insert(u"bytes"_s, bytes);
        return out;
    };
    // The requirements thin out: the first two have detail and check, the last two just a title
    // and the kind of QA.
    const QJsonArray requirements {
        QJsonObject {{u"id"_s, u"R1"_s}, {u"title"_s, u"A night switch in **Settings**"_s},
            {u"detail"_s, u"Settings → Appearance holds a switch *Night*; it takes effect at once."_s},
            {u"qa"_s, u"visual"_s}, {u"check"_s, u"Open Settings, flip the switch, capture both looks."_s}},
        QJsonObject {{u"id"_s, u"R2"_s}, {u"title"_s, u"The choice survives a restart"_s},
            {u"detail"_s, u"Stored under the account, not the device."_s}, {u"qa"_s, u"data"_s},
            {u"check"_s, u"Read the stored preference back."_s}},
        QJsonObject {{u"id"_s, u"R3"_s}, {u"title"_s, u"Contrast of every text"_s}, {u"qa"_s, u"data"_s}},
        QJsonObject {
            {u"id"_s, u"R4"_s}, {u"title"_s, u"Charts follow the night colours"_s}, {u"qa"_s, u"visual"_s}}};
    // R1 fails at t - 560 and passes at t - 300, so the later row has to win for it. R3 has a fail
    // and R4 no result, which is why gate_now below names these two. One screenshot has a space in
    // its name and needs escaping in the path.
    const QJsonArray qa {
        QJsonObject {{u"req"_s, u"R1"_s}, {u"kind"_s, u"visual"_s}, {u"result"_s, u"fail"_s},
            {u"steps"_s, u"Opened Settings → Appearance, flipped **Night**"_s},
            {u"note"_s, u"The switch label stays dark on dark."_s},
            {u"screenshots"_s,
                QJsonArray {shot(u"settings-day.png"_s, 52011), shot(u"settings night.png"_s)}},
            {u"at"_s, t - 560}},
        QJsonObject {{u"req"_s, u"R2"_s}, {u"kind"_s, u"data"_s}, {u"result"_s, u"pass"_s},
            {u"steps"_s, u"Set night, restarted, read the preference"_s},
            {u"command"_s, u"curl -s localhost:8080/api/prefs | jq .night"_s}, {u"exit_code"_s, 0},
            {u"output"_s, u"true"_s}, {u"at"_s, t - 540}},
        QJsonObject {{u"req"_s, u"R3"_s}, {u"kind"_s, u"data"_s}, {u"result"_s, u"fail"_s},
            {u"command"_s, u"python3 tools/contrast.py --theme night"_s}, {u"exit_code"_s, 2},
            {u"output"_s, u"3 of 41 texts below 4.5:1\nsettings.caption 3.9:1\ncharts.axis 3.1:1"_s},
            {u"at"_s, t - 520}},
        QJsonObject {{u"req"_s, u"R4"_s}, {u"kind"_s, u"visual"_s},
            {u"steps"_s, u"Opened Reports at night"_s}, {u"command"_s, u"tools/capture.sh reports"_s},
            {u"screenshots"_s,
                QJsonArray {shot(u"reports-tall.png"_s), shot(u"reports.json.png"_s),
                    shot(u"reports-cut.png"_s), shot(u"reports-missing.png"_s)}},
            {u"at"_s, t - 500}},
        QJsonObject {{u"req"_s, u"R9"_s}, {u"kind"_s, u"data"_s}, {u"result"_s, u"pass"_s},
            {u"output"_s, u"no command was run for this row"_s}, {u"at"_s, t - 480}},
        QJsonObject {{u"req"_s, u"R1"_s}, {u"kind"_s, u"visual"_s}, {u"result"_s, u"pass"_s},
            {u"steps"_s, u"Same steps after the fix"_s},
            {u"screenshots"_s, QJsonArray {shot(u"settings-night-fixed.png"_s, 50877)}}, {u"at"_s, t - 300}}};
    const QJsonArray events {QJsonObject {{u"at"_s, t - 600}, {u"kind"_s, u"prd"_s},
                                 {u"message"_s, u"PRD written: **4** requirements"_s}},
        QJsonObject {
            {u"at"_s, t - 520}, {u"kind"_s, u"qa"_s}, {u"message"_s, u"R3 failed its contrast check"_s}},
        QJsonObject {{u"at"_s, t - 300}, {u"kind"_s, u"qa"_s}, {u"message"_s, u"R1 passed after the fix"_s}}};
    // The id and the request repeat the text of the rr-851 row in reliability. Change them in both
    // places, or the list and the page tell of different runs.
    return {{u"id"_s, u"rr-851"_s},
        {u"request"_s,
            u"Give the **settings** page a night mode, with a [preview](https://example.com/night)"_s},
        {u"think"_s, u"high"_s}, {u"complexity"_s, 3}, {u"task_id"_s, 851}, {u"status"_s, u"failing"_s},
        {u"prd"_s,
            QJsonObject {{u"summary"_s, u"A night mode for Settings."_s}, {u"requirements"_s, requirements},
                {u"version"_s, 3}, {u"written_at"_s, t - 600}}},
        {u"qa"_s, qa}, {u"events"_s, events},
        {u"gate_now"_s, QJsonObject {{u"ok"_s, false}, {u"reason"_s, u"R3 and R4 have no passing QA"_s}}}};
}

// The CRC-32 that PNG asks for at the end of each chunk, worked out a byte at a time through a
// table.
quint32 crcOf(const QByteArray &bytes)
{
    // The table is built on the first call and kept. Entry n is what eight single-bit steps make
    // of the value n, which spares the inner loop for each byte of the image.
    static const auto table = [] {
        std::array<quint32, 256> out {};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            out[n] = c;
        }
        return out;
    }();
    // Starting with all bits set makes leading zero bytes count, and PNG expects the final
    // inversion below. With either left out, a decoder would find the checksum wrong.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// PNG stores its numbers with the highest byte first, whatever the machine does. Each cast keeps
// the low eight bits of the shifted value: 420 becomes 00 00 01 A4.
void appendBig(QByteArray &out, quint32 value)
{
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

// Writes one PNG chunk: length, four-letter type, data, checksum. The length counts the data
// alone, while the checksum covers type and data. The empty IEND chunk thus has length 0 and still
// a checksum, AE 42 60 82, over its four letters.
void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBig(out, quint32(data.size()));
    QByteArray typed(type);
    typed.append(data);
    out.append(typed);
    appendBig(out, crcOf(typed));
}

// A real PNG of a made-up screen, its colours taken from the name, without an image library: the
// stand-in links no GUI module. Rows are stored unfiltered; qCompress gives a zlib stream after its
// own four-byte length.
QByteArray pngOf(const QString &name, int width, int height)
{
    // The hash depends on the name alone, so asking again for a name in the same process gives the
    // same picture.
    const size_t seed = qHash(name);
    // Takes the three colours as digits of the hash in base 160, each moved up by 60, so they lie
    // between 60 and 219. A seed of 25761 is 1 * 25600 + 1 * 160 + 1 and gives 61 for all three.
    const int red = int(seed % 160) + 60;
    const int green = int((seed / 160) % 160) + 60;
    const int blue = int((seed / 25600) % 160) + 60;
    QByteArray raw;
    // One filter byte and three colour bytes per pixel for each row. A picture of 420 by 820 takes
    // 1261 * 820 = 1,034,020 bytes before it is compressed.
    raw.reserve((width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        // Each row of a PNG opens with its filter type, and 0 means unfiltered. Without this byte
        // the decoder would take the first red value for the filter and read all that follows one
        // byte off.
        raw.append(char(0));
        // Bars are 40 rows high, so rows 0 to 39 and 200 to 239 are bars.
        const bool band = (y / 40) % 5 == 0; // a bar every 200 rows, like rows of a list
        for (int x = 0; x < width; ++x) {
            const bool edge = x < 12 || x >= width - 12;
            // Outside the bars the shade grows from 40 at the top to 179 at the bottom of a
            // picture 820 rows high. The mixes below stay under 256, so the casts to char cut
            // nothing off.
            const int shade = band ? 235 : 40 + (y * 140) / height;
            raw.append(char(edge ? red : (band ? shade : (red * shade) / 255)));
            raw.append(char(edge ? green : (band ? shade : (green + shade) / 2)));
            raw.append(char(edge ? blue : (band ? shade : (blue * 3 + shade) / 4)));
        }
    }
    QByteArray header;
    appendBig(header, quint32(width));
    appendBig(header, quint32(height));
    // Eight bits per channel and colour type 2, which is RGB without alpha, then the standard
    // compression and filter methods and no interlacing. With width and height this makes the 13
    // bytes that the header chunk must have. Another colour type would need other row bytes above.
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    // The eight signature bytes, which have to come first. The length is given so that exactly
    // these are taken.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The order is fixed by the format: header first, then the pixels, then the empty end chunk.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", qCompress(raw, 6).mid(4));
    appendChunk(png, "IEND", QByteArray());
    return png;
}

// One image of a plugin's run by its name: a PNG, a tall one for a name with "-tall", a JSON
// body for ".json.", the first half of a PNG for "-cut" and nothing for "-missing".
Reply shot(const QString &name)
{
    // The name alone decides the answer, and it is not checked against any run, so an unlisted
    // name gets a picture too. Being first, this test wins when a name has several marks.
    if (name.contains(u"-missing"_s))
        return Reply::failure(404, u"not_found"_s, u"No such screenshot."_s);
    // Looks for the mark anywhere in the name, so "reports.json.png" and "notes.json.txt" both get
    // JSON with status 200. A client has to look at the type and not at the name or the status.
    if (name.contains(u".json."_s))
        return Reply::json(200, QJsonObject {{u"ok"_s, true}, {u"name"_s, name}});
    // A tall picture is 360 by 2400, the others are 420 by 820.
    const bool tall = name.contains(u"-tall"_s);
    QByteArray bytes = pngOf(name, tall ? 360 : 420, tall ? 2400 : 820);
    // Cuts after the picture is complete, so signature and header are still in order and the end
    // is gone. The reply is still a 200 of type image/png, and the damage shows on decoding.
    if (name.contains(u"-cut"_s))
        bytes.truncate(bytes.size() / 2);
    return {200, "image/png", bytes, {}, false};
}

// "<run>/shots/<name>" below a plugin's runs, each part one segment with its escapes undone; none
// for any other shape.
std::optional<std::pair<QString, QString>> shotOf(const QString &rest)
{
    // Splits before the escapes are undone, so an escaped slash stays inside its segment:
    // "web%2F845/shots/a.png" gives "web/845" and "a.png". Decoding first would make four parts
    // and match nothing.
    const QStringList parts = rest.split(u'/');
    if (parts.size() != 3 || parts.at(1) != u"shots"_s || parts.at(0).isEmpty() || parts.at(2).isEmpty())
        return std::nullopt;
    return std::pair {
        QUrl::fromPercentEncoding(parts.at(0).toUtf8()), QUrl::fromPercentEncoding(parts.at(2).toUtf8())};
}

// Finds the page of one run by its decoded id. The ids and requests repeat those in reliability's
// list. An empty object means that there is no such run, which the caller turns into a 404, so a
// known run must return at least one field.
QJsonObject fullRun(const PluginsState &state, const QString &id)
{
    const double t = state.origin;
    // The finished run: both requirements have a passing row and the gate is open. One screenshot
    // comes with its size and one without.
    if (id == u"rr-812") {
        const QJsonArray requirements {
            QJsonObject {{u"id"_s, u"R1"_s}, {u"title"_s, u"Digest page exists"_s},
                {u"detail"_s, u"A page **Weekly digest** under Reports."_s}, {u"qa"_s, u"visual"_s},
                {u"check"_s, u"Open Reports and find the page."_s}},
            QJsonObject {{u"id"_s, u"R2"_s}, {u"title"_s, u"Totals match the ledger"_s}, {u"qa"_s, u"data"_s},
                {u"check"_s, u"Sum the week in the ledger and compare."_s}}};
        const QJsonArray qa {
            QJsonObject {{u"req"_s, u"R1"_s}, {u"kind"_s, u"visual"_s}, {u"result"_s, u"pass"_s},
                {u"steps"_s, u"Opened Reports → Weekly digest"_s},
                {u"screenshots"_s,
                    QJsonArray {QJsonObject {{u"name"_s, u"digest-day.png"_s}, {u"bytes"_s, 48213}},
                        QJsonObject {{u"name"_s, u"digest-night.png"_s}}}},
                {u"at"_s, t - 6000}},
            QJsonObject {{u"req"_s, u"R2"_s}, {u"kind"_s, u"data"_s}, {u"result"_s, u"pass"_s},
                {u"command"_s, u"python3 tools/ledger_sum.py --week"_s}, {u"exit_code"_s, 0},
                {u"output"_s, u"4212.50 == 4212.50"_s}, {u"at"_s, t - 5900}}};
        const QJsonArray events {QJsonObject {{u"at"_s, t - 7200}, {u"kind"_s, u"prd"_s},
                                     {u"message"_s, u"PRD written: 2 requirements"_s}},
            QJsonObject {
                {u"at"_s, t - 5900}, {u"kind"_s, u"gate"_s}, {u"message"_s, u"Every requirement passed"_s}}};
        return {{u"id"_s, id}, {u"request"_s, u"Add a weekly digest page with charts"_s},
            {u"think"_s, u"medium"_s}, {u"complexity"_s, 3}, {u"task_id"_s, 812}, {u"status"_s, u"passed"_s},
            {u"prd"_s,
                QJsonObject {{u"summary"_s, u"A weekly digest page with the ledger's totals."_s},
                    {u"requirements"_s, requirements}, {u"version"_s, 2}, {u"written_at"_s, t - 7100}}},
            {u"qa"_s, qa}, {u"events"_s, events},
            {u"gate_now"_s, QJsonObject {{u"ok"_s, true}, {u"reason"_s, u"all 2 requirements passed"_s}}}};
    }
    // Has a gate but no PRD, QA rows or events, and those keys are absent instead of empty.
    if (id == u"rr-815")
        return {{u"id"_s, id}, {u"request"_s, u"Let the owner export invoices as CSV"_s},
            {u"complexity"_s, 2}, {u"task_id"_s, 815}, {u"status"_s, u"qa"_s},
            {u"gate_now"_s, QJsonObject {{u"ok"_s, false}, {u"reason"_s, u"2 requirements wait for QA"_s}}}};
    // The id holds a slash, so it arrives escaped as one segment. Its PRD is present but empty,
    // and its QA row names a requirement that no list explains.
    if (id == u"web/845")
        return {{u"id"_s, id}, {u"request"_s, u"Rebuild the onboarding flow with three steps"_s},
            {u"complexity"_s, 4}, {u"task_id"_s, 845}, {u"status"_s, u"failing"_s},
            {u"prd"_s, QJsonObject {}},
            {u"qa"_s,
                QJsonArray {
                    QJsonObject {{u"req"_s, u"R3"_s}, {u"kind"_s, u"visual"_s}, {u"result"_s, u"fail"_s},
                        {u"note"_s, u"Step two is cut off on narrow windows."_s}, {u"at"_s, t - 800}}}},
            {u"gate_now"_s, QJsonObject {{u"ok"_s, false}, {u"reason"_s, u"R3 failed visual QA"_s}}}};
    if (id == u"rr-851")
        return nightModeRun(t);
    // A PRD with a summary and no requirements key, one event, and neither QA rows nor a gate.
    if (id == u"rr-857")
        return {{u"id"_s, id}, {u"request"_s, u"Move the billing emails to the new template"_s},
            {u"complexity"_s, 2}, {u"task_id"_s, 857}, {u"status"_s, u"qa_pending"_s},
            {u"prd"_s,
                QJsonObject {{u"summary"_s, u"Not split into requirements yet."_s}, {u"version"_s, 1}}},
            {u"events"_s,
                QJsonArray {QJsonObject {
                    {u"at"_s, t - 400}, {u"kind"_s, u"prd"_s}, {u"message"_s, u"PRD started"_s}}}}};
    // The smallest page: id, request and status.
    if (id == u"rr-860")
        return {{u"id"_s, id}, {u"request"_s, u"Plan a data export for accountants"_s},
            {u"status"_s, u"prd_pending"_s}};
    // Without a status, as in its list row.
    if (id == u"rr-861")
        return {{u"id"_s, id}, {u"request"_s, u"Sort the team list by last activity"_s}, {u"complexity"_s, 2},
            {u"task_id"_s, 861}};
    return {};
}

// One run by the one segment after the prefix, its escapes undone ("web%2F845" is the run
// "web/845"), or one of its screenshots; any other deeper path names nothing.
Reply run(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString rest = seen.path.mid(runPrefix.size());
    // Screenshots are tried first, because their paths contain slashes that the test for a plain
    // run id rejects.
    if (shotOf(rest))
        return shot(shotOf(rest)->second);
    const QString id = QUrl::fromPercentEncoding(rest.toUtf8());
    // An empty rest or a further segment gives an empty object without a lookup, and so ends in
    // the same 404 as an unknown id.
    const QJsonObject found
        = rest.isEmpty() || rest.contains(u'/') ? QJsonObject() : fullRun(pluginsStateOf(standin), id);
    if (found.isEmpty())
        return Reply::failure(404, u"not_found"_s, u"No run with this id."_s);
    return Reply::page(compactJson(QJsonObject {{u"run"_s, found}}), seen.header("x-qv-have"));
}

// A film of motion-design QA by the one segment after the prefix, its escapes undone ("mq%20105"
// is the film "mq 105"), or one of its frame sheets; any other deeper path names nothing.
Reply motionRun(Standin &standin, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString rest = seen.path.mid(motionRunPrefix.size());
    // The film's id is not looked up for a sheet: the name alone picks the answer, as it does for
    // run screenshots.
    if (const auto found = shotOf(rest))
        return shot(found->second);
    const QString id = QUrl::fromPercentEncoding(rest.toUtf8());
    // The slash test is made on the escaped text, the comparison on the decoded one, so an escaped
    // space reaches the film whose id holds a blank.
    if (!rest.isEmpty() && !rest.contains(u'/')) {
        const PluginsState &state = pluginsStateOf(standin);
        for (const MotionFilm &film : motionFilms())
            if (film.id == id)
                return Reply::page(compactJson(QJsonObject {{u"run"_s, motionRunOf(state, film)}}),
                    seen.header("x-qv-have"));
    }
    // The shared end for an empty id, a deeper path and an id that no film has.
    return Reply::failure(404, u"not_found"_s, u"No run with this id."_s);
}

} // namespace

// Registers the four routes. The handlers hold a reference to the Standin object, which therefore
// has to outlive them.
void pluginsPayloadRoutes(Standin &standin, const Standin::Demo &)
{
    // Called for its effect alone: it fills the state now, so that the origin is the time of
    // registration and not that of the first request.
    pluginsStateOf(standin);
    standin.route(payloadPath, [&standin](const Seen &seen) { return plugins(standin, seen); });
    // The run paths begin with this prefix as well. flip answers 404 to anything with a further
    // slash, so it cannot switch a plugin by way of a run path.
    standin.route(payloadPath + u"/*"_s, [&standin](const Seen &seen) { return flip(standin, seen); });
    standin.route(runPrefix + u'*', [&standin](const Seen &seen) { return run(standin, seen); });
    standin.route(motionRunPrefix + u'*', [&standin](const Seen &seen) { return motionRun(standin, seen); });
}

// Takes effect with the next payload, since the rows are built anew for each request, and can be
// taken back the same way. It does not touch the switches.
void setPluginsBroken(Standin &standin, bool broken)
{
    pluginsStateOf(standin).broken = broken;
}

// While set, a well-formed switch of this one plugin gets a 503 and its value stays. Its films and
// sheets are still served.
void setMotionQARefused(Standin &standin, bool refused)
{
    pluginsStateOf(standin).motionRefused = refused;
}

// Holds back the switches of all ids in procedureIDs. The switches of the plugins still work.
void setProceduresRefused(Standin &standin, bool refused)
{
    pluginsStateOf(standin).proceduresRefused = refused;
}

// Reads the switch as the last accepted post left it, or as it was filled at first. An unknown id
// gives false too, so false alone does not prove that such a plugin exists.
bool pluginEnabled(Standin &standin, const QString &id)
{
    return pluginsStateOf(standin).enabled.value(id);
}

} // namespace standin
