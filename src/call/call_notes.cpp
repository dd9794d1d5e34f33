// The call's four lists that follow the server's reports: trace, transcript, task notes and
// fast-answer cards.
#include "call/call.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QUuid>

#include <algorithm>
#include <cmath>

#include "core/clock.h"
#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype traceLimit = 200;
constexpr qsizetype lineLimit = 200;
constexpr qsizetype stepEventLimit = 60;

QString newNoteId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The clock counts in seconds and Qt wants milliseconds: 12.5 becomes 12500.
QDateTime noteTime()
{
    return QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000));
}

// Missing and non-text values both come back empty, which the callers read as "not sent".
QString text(const QJsonObject &event, const QString &key)
{
    const QJsonValue value = event.value(key);
    return value.isString() ? value.toString() : QString();
}

// The service gives some ids as numbers.
QString identifier(const QJsonObject &event, const QString &key)
{
    const QJsonValue value = event.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A whole number is written without a fraction, so 42.0 matches the id "42" sent as text.
        // From 2^53 on a double no longer holds every whole number, and 17 digits are written to
        // keep different values apart.
        if (number == std::floor(number) && std::abs(number) < 9007199254740992.0)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    return {};
}

// An unknown stage has index -1 and is raised to 0, the same rank as "starting".
int stageRank(const QString &stage)
{
    static const QStringList order {u"starting"_s, u"searching"_s, u"searched"_s, u"writing"_s};
    return std::max<int>(0, int(order.indexOf(stage)));
}

// Removes from the front, so with a limit of 200 a list of 203 loses its three oldest. Iterators
// into the list are invalid afterwards.
template <typename T> void keepNewest(QList<T> &list, qsizetype limit)
{
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
}

} // namespace

// Adds an entry unless one with the same id is still in the trace, so callers choose the id to
// decide what counts as a repeat.
void Call::traceNote(const QString &phase, const QString &text, const QString &id)
{
    const bool known = std::any_of(
        m_state.trace.cbegin(), m_state.trace.cend(), [&](const Event &entry) { return entry.id == id; });
    if (known)
        return;
    m_state.trace.append({id, phase, text, noteTime()});
    keepNewest(m_state.trace, traceLimit);
    Q_EMIT changed();
}

// Grows the speaker's current line or opens a new one. The user has one current id and all other
// roles share the second, so the two sides can take turns without cutting each other's line. A
// line that was trimmed away is no longer found and a new one begins.
void Call::streamLine(const QString &role, const QString &text, bool replace)
{
    QString &current = role == u"user"_s ? m_userLineID : m_botLineID;
    // The emptiness test keeps an unset id from matching a line whose own id is empty.
    auto line = std::find_if(m_state.lines.begin(), m_state.lines.end(),
        [&](const Line &candidate) { return !current.isEmpty() && candidate.id == current; });
    if (line != m_state.lines.end()) {
        // With replace the text is the whole line so far; without it, it is the next piece, so
        // "Hel" and then "lo" give "Hello".
        line->text = replace ? text : line->text + text;
    } else {
        current = newNoteId();
        m_state.lines.append({current, role, text});
    }
    keepNewest(m_state.lines, lineLimit);
    Q_EMIT changed();
}

// Applies one report to the card with its call id, or to a new card. The work is done on a copy
// that is stored near the end, so an early return leaves the list as it was.
void Call::noteFast(const QJsonObject &event)
{
    const QString type = text(event, u"type"_s);
    // A report without an id gets a fresh one and therefore always makes a new card.
    QString callID = identifier(event, u"call_id"_s);
    if (callID.isEmpty())
        callID = newNoteId();
    const auto found = std::find_if(m_state.fastAnswers.cbegin(), m_state.fastAnswers.cend(),
        [&](const FastAnswer &card) { return card.id == callID; });
    const qsizetype index = found == m_state.fastAnswers.cend() ? -1 : found - m_state.fastAnswers.cbegin();
    FastAnswer card;
    if (index >= 0) {
        card = m_state.fastAnswers.at(index);
    } else {
        card.id = callID;
        card.model = u"gpt-6-luna"_s;
        card.state = u"running"_s;
        card.stage = u"starting"_s;
        card.startedAt = noteTime();
    }
    const bool progress = type == u"fast_response_progress"_s;
    if (progress && card.state != u"running"_s)
        return; // a late report of a finished card changes nothing, not even its query
    // Empty fields keep what an earlier report set.
    if (const QString query = text(event, u"query"_s); !query.isEmpty())
        card.query = query;
    if (const QString model = text(event, u"model"_s); !model.isEmpty())
        card.model = model;
    if (const QString effort = text(event, u"effort"_s); !effort.isEmpty())
        card.effort = effort;
    if (const QJsonValue latency = event.value(u"latency_ms"_s); latency.isDouble())
        card.latencyMS = int(std::clamp(latency.toDouble(), -2147483648.0, 2147483647.0));

    if (progress) {
        const QString stage = text(event, u"stage"_s);
        if (stage == u"source"_s) {
            const FastAnswer::Source source {text(event, u"title"_s), text(event, u"url"_s)};
            if ((!source.title.isEmpty() || !source.url.isEmpty()) && !card.sources.contains(source))
                card.sources.append(source);
        } else if (stage == u"backup"_s) {
            // Kept as a separate flag, so the stage reached so far is not lost.
            card.backup = true;
        } else if (!stage.isEmpty() && stageRank(stage) >= stageRank(card.stage)) {
            // Stages do not move backwards: "searching", rank 1, arriving after "writing", rank 3,
            // is ignored.
            card.stage = stage;
        }
        const QJsonValue queries = event.value(u"queries"_s);
        if (queries.isArray() && !queries.toArray().isEmpty()) {
            // The list replaces the former one as a whole; a single entry that is not text leaves
            // the old list standing.
            const QJsonArray list = queries.toArray();
            const bool allText
                = std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isString(); });
            if (allText) {
                card.queries.clear();
                for (const QJsonValue &query : list)
                    card.queries.append(query.toString());
            }
        }
    } else {
        if (type == u"fast_response_finished"_s) {
            card.answer = text(event, u"answer"_s);
            // The final report's sources replace those gathered during progress, even when it
            // brings none.
            card.sources.clear();
            for (const QJsonValue &value : event.value(u"sources"_s).toArray()) {
                const QJsonObject source = value.toObject();
                FastAnswer::Source entry {text(source, u"title"_s), text(source, u"url"_s)};
                if (!entry.title.isEmpty() || !entry.url.isEmpty())
                    card.sources.append(entry);
            }
            card.state = text(event, u"route"_s) == u"agent"_s ? u"agent"_s : u"done"_s;
            card.finishedAt = noteTime();
        } else if (type == u"fast_response_failed"_s) {
            card.state = u"failed"_s;
            card.error = text(event, u"detail"_s);
            if (card.error.isEmpty())
                card.error = text(event, u"error"_s);
            card.finishedAt = noteTime();
        } else {
            card.state = u"running"_s;
        }
    }
    if (index >= 0)
        m_state.fastAnswers[index] = card;
    else
        m_state.fastAnswers.append(card);
    if (!progress) {
        const bool failed = card.state == u"failed"_s;
        QString line = card.query;
        // A running card is traced by its query alone; otherwise the answer follows, or the error
        // when there is no answer.
        if (card.state != u"running"_s)
            line += u": "_s + (card.answer.isEmpty() ? card.error : card.answer);
        // The id joins call and type, so the start and the finish of one call are both traced
        // while a repeated report is not.
        traceNote(failed ? u"WARN"_s : u"FAST"_s, line, u"fast:"_s + callID + u':' + type);
    }
    Q_EMIT changed();
}

// Follows one task through reports that may carry different ids. A first report with a call id, a
// second with call and job id and a third with the job id alone all reach the same step, because
// new ids are stored as they arrive. An unknown type leaves phase and state alone but can still
// update title, ids and text.
void Call::note(const QJsonObject &event)
{
    const QString type = text(event, u"type"_s);
    const QString callID = identifier(event, u"call_id"_s);
    const QString jobID = identifier(event, u"job_id"_s);
    const QString taskID = identifier(event, u"task_id"_s);
    // An id missing from the report is skipped, otherwise it would match any step that lacks the
    // same id.
    const auto found = std::find_if(m_state.steps.cbegin(), m_state.steps.cend(), [&](const Step &step) {
        return (!callID.isEmpty() && callID == step.id) || (!jobID.isEmpty() && jobID == step.jobID)
            || (!taskID.isEmpty() && taskID == step.taskID);
    });
    const qsizetype index = found == m_state.steps.cend() ? -1 : found - m_state.steps.cbegin();
    Step step;
    if (index >= 0) {
        step = m_state.steps.at(index);
    } else {
        // Chosen once, by the first id present, and left unchanged when other ids arrive later.
        step.id = !callID.isEmpty() ? callID
            : !jobID.isEmpty()      ? jobID
            : !taskID.isEmpty()     ? taskID
                                    : newNoteId();
        step.title = u"Palivondra"_s;
        step.state = u"queued"_s;
    }
    if (type == u"agent_call"_s) {
        step.phase = L::t(u"מתחיל"_s, u"Starting"_s);
        step.state = u"calling"_s;
    } else if (type == u"agent_queued"_s || type == u"task_created"_s) {
        step.phase = L::t(u"התקבל"_s, u"Accepted"_s);
        step.state = u"queued"_s;
    } else if (type == u"agent_started"_s || type == u"agent_progress"_s || type == u"agent_event"_s) {
        step.phase = L::t(u"בפעולה"_s, u"Working"_s);
        step.state = u"running"_s;
    } else if (type == u"agent_result"_s) {
        step.phase = L::t(u"הושלם"_s, u"Complete"_s);
        step.state = u"done"_s;
    } else if (type == u"agent_merged"_s) {
        step.phase = L::t(u"חזר לשיחה"_s, u"Returned to voice"_s);
        // Anything but "complete", a missing state included, counts as failed.
        step.state = text(event, u"state"_s) == u"complete"_s ? u"done"_s : u"failed"_s;
    } else if (type == u"agent_failed"_s || type == u"task_failed"_s) {
        step.phase = L::t(u"נדרשת תשומת לב"_s, u"Needs attention"_s);
        step.state = u"failed"_s;
    }
    // Set before the trace and transcript entries below, which use the title.
    if (const QString title = text(event, u"title"_s); !title.isEmpty())
        step.title = title;
    if (!jobID.isEmpty())
        step.jobID = jobID;
    if (!taskID.isEmpty())
        step.taskID = taskID;

    const QString said = text(event, u"text"_s);
    QString eventID = text(event, u"event_id"_s);
    if (eventID.isEmpty())
        eventID = newNoteId();
    QString eventType = text(event, u"event_type"_s);
    if (eventType.isEmpty())
        eventType = type;
    if (!said.isEmpty()) {
        step.detail = said;
        const bool known = std::any_of(step.events.cbegin(), step.events.cend(),
            [&](const Event &entry) { return entry.id == eventID; });
        // Skips a report already seen by id, and one that repeats the latest text under a new id.
        // The same text is kept when another event came between.
        if (!known && (step.events.isEmpty() || step.events.last().text != said)) {
            step.events.append({eventID, eventType, said, noteTime()});
            keepNewest(step.events, stepEventLimit);
        }
        const QString tag = type == u"agent_merged"_s ? u"DONE"_s
            : eventType.startsWith(u"tool_"_s)        ? u"TOOL"_s
                                                      : u"SERVER"_s;
        // Sharing the event's id means a report delivered twice is traced once.
        traceNote(tag, step.title + u": "_s + said, eventID);
    }
    if (type == u"agent_merged"_s) {
        // The id is built from the job, so a second merge report for that job adds no further line
        // to the transcript.
        const QString lineID = u"task:"_s + jobID;
        const bool known = std::any_of(m_state.lines.cbegin(), m_state.lines.cend(),
            [&](const Line &line) { return line.id == lineID; });
        if (!known)
            m_state.lines.append({lineID, u"tool"_s, step.title + u'\n' + said});
    }
    if (index >= 0)
        m_state.steps[index] = step;
    else
        m_state.steps.append(step);
    Q_EMIT changed();
}
