/*
 * Reads a project's daily checklist from JSON and answers questions about it: the share done, the
 * label of the finish button, and whether a given task is done or has a target. Tasks are tied to
 * the checklist by position: a task's ordinal picks an entry of keys, and that key is then looked
 * up in done and targets. The hash functions at the end build on each other, from the small
 * records up to the whole checklist.
 */
#include "project_checklist.h"

#include <QHashFunctions>

#include <cmath>

#include "core/lang.h"
#include "core/optional_hash.h"
#include "core/project_task.h"

using namespace Qt::StringLiterals;

// The values are given by position, here and in the other decode functions. Swapping two of the
// same type, such as done and total, would still compile and would mix up the figures.
ProjectChecklist::Day ProjectChecklist::Day::decode(const Json &json)
{
    Fields<Day> f(json);
    return {f.lax<QString>(u"day"_s), f.lax<qint64>(u"done"_s), f.lax<qint64>(u"total"_s)};
}

ProjectChecklist::Target ProjectChecklist::Target::decode(const Json &json)
{
    Fields<Target> f(json);
    return {f.lax<qint64>(u"amount"_s), f.lax<qint64>(u"rounds"_s)};
}

ProjectChecklist::Session ProjectChecklist::Session::decode(const Json &json)
{
    Fields<Session> f(json);
    return {f.lax<QString>(u"day"_s), f.lax<qint64>(u"done"_s), f.lax<qint64>(u"total"_s),
        f.lax<qint64>(u"score"_s), f.lax<qint64>(u"minutes"_s), f.lax<qint64>(u"volume"_s),
        f.lax<QString>(u"note"_s), f.lax<double>(u"finished_at"_s)};
}

ProjectChecklist::Stats ProjectChecklist::Stats::decode(const Json &json)
{
    Fields<Stats> f(json);
    return {f.lax<qint64>(u"count"_s), f.lax<qint64>(u"week"_s), f.lax<qint64>(u"streak"_s),
        f.lax<qint64>(u"avg_score"_s), f.lax<qint64>(u"best_score"_s), f.lax<qint64>(u"minutes"_s),
        f.lax<qint64>(u"volume"_s)};
}

// The nested lists and the map are decoded through the Day, Target and Session types above.
// finished and stats are read with opt and stay optional, so a missing record can be told from one
// with empty fields.
ProjectChecklist ProjectChecklist::decode(const Json &json)
{
    Fields<ProjectChecklist> f(json);
    return {f.lax<QString>(u"day"_s), f.lax<QStringList>(u"keys"_s), f.lax<QStringList>(u"done"_s),
        f.lax<QList<Day>>(u"history"_s), f.lax<QStringList>(u"amounts"_s),
        f.lax<QMap<QString, Target>>(u"targets"_s), f.lax<QString>(u"label"_s), f.opt<Session>(u"finished"_s),
        f.lax<QList<Session>>(u"sessions"_s), f.opt<Stats>(u"stats"_s)};
}

// A whole percentage: 2 of 3 gives 67. An empty checklist returns 0 before the division by the
// number of keys.
int ProjectChecklist::score() const
{
    if (keys.isEmpty())
        return 0;
    // Divided first, then scaled, so that 1 of 8 is exactly 12.5 and rounds up to 13.
    const double share = double(done.size()) / double(keys.size());
    return int(std::round(share * 100.0));
}

// A label that came with the checklist wins and is shown untranslated; the built-in text follows
// the interface language at the call.
QString ProjectChecklist::finishLabel() const
{
    if (!label.isEmpty())
        return label;
    return L::t(u"סיימתי להיום"_s, u"Done for today"_s, u"Готово на сегодня"_s);
}

// Ordinals count from 0, so three keys accept 0 to 2. Anything else gives no key, which isDone()
// and target() both handle.
std::optional<QString> ProjectChecklist::key(int ordinal) const
{
    if (ordinal < 0 || ordinal >= keys.size())
        return std::nullopt;
    return keys.at(ordinal);
}

// Once the task has a key, the done list alone decides, and a task marked in its own record still
// counts as open if its key is not listed. The mark matters only for a task without a key.
bool ProjectChecklist::isDone(const ProjectTask &task) const
{
    const std::optional<QString> own = key(task.ordinal);
    return own ? done.contains(*own) : task.marked;
}

std::optional<ProjectChecklist::Target> ProjectChecklist::target(const ProjectTask &task) const
{
    const std::optional<QString> own = key(task.ordinal);
    if (!own)
        return std::nullopt;
    // Looked up with constFind so that a key without a target gives nothing, instead of a default
    // Target that would look like a real one.
    const auto found = targets.constFind(*own);
    if (found == targets.constEnd())
        return std::nullopt;
    return *found;
}

size_t qHash(const ProjectChecklist::Day &day, size_t seed) noexcept
{
    return qHashMulti(seed, day.day, day.done, day.total);
}

size_t qHash(const ProjectChecklist::Target &target, size_t seed) noexcept
{
    return qHashMulti(seed, target.amount, target.rounds);
}

size_t qHash(const ProjectChecklist::Session &session, size_t seed) noexcept
{
    return qHashMulti(seed, session.day, session.done, session.total, session.score, session.minutes,
        session.volume, session.note, session.finishedAt);
}

size_t qHash(const ProjectChecklist::Stats &stats, size_t seed) noexcept
{
    return qHashMulti(seed, stats.count, stats.week, stats.streak, stats.avgScore, stats.bestScore,
        stats.minutes, stats.volume);
}

// Each step feeds its result into the next as the seed, so the order of the steps is part of the
// value. The lists hash their elements in order through the functions above; the same sessions in
// another order normally give another hash.
size_t qHash(const ProjectChecklist &checklist, size_t seed) noexcept
{
    seed = qHashMulti(
        seed, checklist.day, checklist.keys, checklist.done, checklist.history, checklist.amounts);
    // In key order, as the map keeps it, so equal maps hash alike.
    for (auto it = checklist.targets.begin(); it != checklist.targets.end(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    seed = qHash(checklist.label, seed);
    seed = hashOptional(checklist.finished, seed);
    seed = qHash(checklist.sessions, seed);
    return hashOptional(checklist.stats, seed);
}
