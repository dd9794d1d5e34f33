/*
 * Builds the run, approval and feed records from JSON and makes the short texts that name a run
 * and tell its duration. Each decode fills its record by position, so the order of the reads must
 * follow the order of the members in the struct. Feeds ask for lists of the same Run and Approval
 * records.
 */
#include "run_records.h"

#include <QTextBoundaryFinder>

#include <cmath>

#include "core/decode/lenient.h"

using namespace Qt::StringLiterals;

namespace {

// The first `count` user-perceived characters, so an id is never cut inside a letter.
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = boundaries.toNextBoundary();
        // The text ended before `count` characters, so all of it is returned; an empty id stays
        // empty.
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace

Run::Proof Run::Proof::decode(const Json &json)
{
    Fields<Proof> f(json);
    return {f.opt<qint64>(u"satisfied"_s), f.opt<qint64>(u"total"_s)};
}

Run::Tracker Run::Tracker::decode(const Json &json)
{
    Fields<Tracker> f(json);
    return {f.opt<qint64>(u"done"_s), f.opt<qint64>(u"total"_s), f.opt<QString>(u"current"_s)};
}

Run Run::decode(const Json &json)
{
    Fields<Run> f(json);
    // Neighbours of the same type, such as created_at and updated_at, would still compile if
    // swapped and would fill each other's member.
    return {f.req<QString>(u"id"_s), f.opt<qint64>(u"number"_s), f.opt<QString>(u"kind"_s),
        f.opt<QString>(u"lane"_s), f.lax<QString>(u"title"_s), f.lax<QString>(u"state"_s),
        f.lax<bool>(u"attention"_s), f.lax<double>(u"created_at"_s), f.lax<double>(u"updated_at"_s),
        f.lax<double>(u"elapsed_sec"_s), f.lax<QString>(u"outcome"_s), f.lax<QString>(u"error"_s),
        f.opt<QString>(u"engine"_s), f.opt<QString>(u"run_id"_s), f.opt<QString>(u"effort"_s),
        f.opt<qint64>(u"followups"_s), f.opt<Proof>(u"proof"_s), f.opt<Tracker>(u"tracker"_s)};
}

QString Run::label() const
{
    // Tests whether a number is present, not its value, so 0 gives "#0".
    if (number)
        return u"#"_s + QString::number(*number);
    return firstCharacters(id, 6);
}

QString Run::elapsed() const
{
    const std::optional<qint64> whole = Lenient::truncatedWithin(elapsedSec);
    if (!whole)
        return {};
    const qint64 s = *whole;
    if (s <= 59)
        return QString::number(s) + u's';
    if (s < 3600)
        return QString::number(s / 60) + u'm';
    // Hours do not roll over into days: 3725 seconds give "1h 2m", and 90000 give "25h 0m".
    return QString::number(s / 3600) + u"h "_s + QString::number(s % 3600 / 60) + u'm';
}

Approval Approval::decode(const Json &json)
{
    Fields<Approval> f(json);
    // Here created_at is read as text, while Run reads the same key as a number.
    return {f.req<QString>(u"id"_s), f.lax<QString>(u"what"_s), f.lax<QString>(u"why"_s),
        f.opt<QString>(u"action"_s), f.lax<QString>(u"risk"_s), f.opt<QString>(u"source"_s),
        f.opt<QString>(u"created_at"_s)};
}

TasksFeed::Stats TasksFeed::Stats::decode(const Json &json)
{
    Fields<Stats> f(json);
    return {f.lax<qint64>(u"total"_s), f.lax<qint64>(u"active"_s), f.lax<qint64>(u"running"_s),
        f.lax<qint64>(u"queued"_s), f.lax<qint64>(u"completed"_s), f.lax<qint64>(u"attention"_s)};
}

TasksFeed TasksFeed::decode(const Json &json)
{
    Fields<TasksFeed> f(json);
    // The task list is read with req and the stats with lax, whereas BoardFeed reads both of its
    // lists with lax.
    return {f.lax<Stats>(u"stats"_s), f.req<QList<Run>>(u"tasks"_s)};
}

BoardFeed BoardFeed::decode(const Json &json)
{
    Fields<BoardFeed> f(json);
    return {f.lax<QList<Run>>(u"running"_s), f.lax<QList<Approval>>(u"pending"_s)};
}
