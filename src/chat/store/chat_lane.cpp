#include "chat/store/chat_lane.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QStringTokenizer>
#include <QUuid>

#include <algorithm>
#include <map>
#include <vector>

#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype placeholderBytes = 96;
constexpr QStringView runPrefix = u"run_";
constexpr QStringView toolSeparator = u" ← ";
constexpr QStringView countdownMarker = u"⏳";
constexpr QStringView completeMarker = u"✓";
constexpr QStringView startedMarkers[] = {u"▶", u"🔧"};

const QString statusStarted = u"started"_s;
const QString statusComplete = u"complete"_s;

// Whether the text takes more than `limit` bytes in UTF-8, counted without converting it: the
// placeholder test sees whole progress lines, which may be a megabyte long.
bool utf8Exceeds(QStringView text, qsizetype limit)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else
            bytes += 3; // a lone surrogate is written as the replacement character
        if (bytes > limit)
            return true;
    }
    return false;
}

bool isPlaceholderTrim(QChar c)
{
    return c.isSpace() || c == u'.' || c == u'…';
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

template <typename Trim> QStringView trimmedBy(QStringView text, Trim trim)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trim(text[begin]))
        ++begin;
    while (end > begin && trim(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QStringView trimmedTask(const QString &label)
{
    return trimmedBy(label, [](QChar c) { return c == u'#' || c == u' '; });
}

// "45s", "1m 20s", "2h 5m · 3 tools": figures of h, m or s, each maybe followed by one space,
// then maybe " · " and anything. Written with possessive repeats, which match the same lines as
// the plain "([0-9]+[hms] ?)+" but keep no backtracking state per figure: the plain form gives
// up (and calls a long elapsed line a summary) past some ten thousand figures.
const QRegularExpression &elapsedPattern()
{
    // Compiled before first use so that threads replaying activity share a finished pattern.
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(
            QRegularExpression::anchoredPattern(u"[0-9]++[hms](?: ?[0-9]++[hms])*+ ?(?: · .*)?"_s));
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

bool isElapsed(QStringView line)
{
    // Cheap refusal of the many lines that cannot be one before the pattern runs.
    if (line.isEmpty() || line[0] < u'0' || line[0] > u'9')
        return false;
    return elapsedPattern().match(line).hasMatch();
}

QString reducedForComparison(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t code : text.toUcs4()) {
        if (QChar::isLetterOrNumber(code))
            out.append(QChar::fromUcs4(code));
    }
    return out.toLower();
}

// What the same-run test reads of a lane, with id and key as interned numbers: the coalescing
// and the replay compare one lane with many, which must not mean comparing texts (let alone
// parsing labels into keys) thousands of times.
struct RunMark
{
    int id = 0;
    int key = 0;
    bool run = false; // the id is a run id
    std::optional<qint64> attempt;
    qint64 after = 0;
};

bool sameRunMarked(const RunMark &a, const RunMark &b)
{
    const bool sameId = a.id == b.id;
    if (!sameId) {
        if (a.run && b.run)
            return false; // two runs of one task
        if (a.key != b.key)
            return false;
    }
    if (a.attempt && b.attempt && *a.attempt > 0 && *b.attempt > 0)
        return *a.attempt == *b.attempt;
    if (sameId && (a.attempt || b.attempt))
        return true;
    return !(a.after != 0 && b.after != 0 && a.after != b.after);
}

using Positions = QList<qsizetype>; // ascending

// The positions of a list of lanes filed by id and by activity key. A lane of the same run
// shares one of the two, so these lists hold every position the same-run test can pass. A lane
// with a run id never matches another run id under the same key, so run ids are kept out of
// the key list it reads: the many runs of one task cost nothing.
class RunIndex
{
public:
    RunMark markOf(const ChatLane &lane, const QString &key)
    {
        return {intern(lane.id), intern(key), lane.id.startsWith(runPrefix), lane.attempt, lane.after};
    }

    RunMark &at(qsizetype position) { return m_marks[position]; }

    void append(const RunMark &mark)
    {
        const qsizetype position = m_marks.size();
        m_marks.append(mark);
        m_byId[mark.id].append(position);
        m_byKey[mark.key].append(position);
        if (!mark.run)
            m_byKeyNotRun[mark.key].append(position);
    }

    void replace(qsizetype position, const RunMark &mark)
    {
        const RunMark old = m_marks[position];
        unfile(m_byId, old.id, position);
        unfile(m_byKey, old.key, position);
        if (!old.run)
            unfile(m_byKeyNotRun, old.key, position);
        m_marks[position] = mark;
        fileSorted(m_byId, mark.id, position);
        fileSorted(m_byKey, mark.key, position);
        if (!mark.run)
            fileSorted(m_byKeyNotRun, mark.key, position);
    }

    // The first (or last) position whose lane is the same run as `lane`, or -1.
    qsizetype find(const RunMark &lane, bool last) const
    {
        const Positions *ids = filedUnder(m_byId, lane.id);
        const Positions *keys = filedUnder(lane.run ? m_byKeyNotRun : m_byKey, lane.key);
        const Positions none;
        const Positions &x = ids ? *ids : none;
        const Positions &y = keys ? *keys : none;
        // Walks both ascending lists as one, each position once, from the chosen end.
        qsizetype i = last ? x.size() - 1 : 0;
        qsizetype j = last ? y.size() - 1 : 0;
        const auto inX = [&] { return i >= 0 && i < x.size(); };
        const auto inY = [&] { return j >= 0 && j < y.size(); };
        const qsizetype step = last ? -1 : 1;
        while (inX() || inY()) {
            qsizetype p;
            if (!inY() || (inX() && (last ? x[i] > y[j] : x[i] < y[j]))) {
                p = x[i];
                i += step;
            } else if (!inX() || x[i] != y[j]) {
                p = y[j];
                j += step;
            } else {
                p = x[i];
                i += step;
                j += step;
            }
            if (sameRunMarked(m_marks[p], lane))
                return p;
        }
        return -1;
    }

private:
    using Index = QHash<int, Positions>;

    int intern(const QString &text)
    {
        const auto it = m_names.constFind(text);
        if (it != m_names.constEnd())
            return it.value();
        const int name = int(m_names.size());
        m_names.insert(text, name);
        return name;
    }

    static const Positions *filedUnder(const Index &index, int name)
    {
        const auto it = index.constFind(name);
        return it == index.constEnd() ? nullptr : &it.value();
    }

    static void unfile(Index &index, int name, qsizetype position)
    {
        const auto it = index.find(name);
        if (it == index.end())
            return;
        it->removeOne(position);
        if (it->isEmpty())
            index.erase(it);
    }

    static void fileSorted(Index &index, int name, qsizetype position)
    {
        Positions &positions = index[name];
        positions.insert(
            std::lower_bound(positions.begin(), positions.end(), position) - positions.begin(), position);
    }

    QHash<QString, int> m_names;
    QList<RunMark> m_marks;
    Index m_byId;
    Index m_byKey;
    Index m_byKeyNotRun;
};

// Records one tool step given the position of the latest step of that tool (or -1); returns the
// position of the step it changed or added.
qsizetype putTool(QList<ChatActivity> &tools, qsizetype latest, const QString &name, const QString &detail,
    const QString &status)
{
    if (latest >= 0) {
        ChatActivity &step = tools[latest];
        if (step.status == statusStarted || step.status == status) {
            step.status = status;
            if (!detail.isEmpty())
                step.detail = detail;
            return latest;
        }
    }
    // A tool that runs again after it completed gets a step of its own.
    tools.append({QUuid::createUuid().toString(QUuid::WithoutBraces), name, detail, status});
    return tools.size() - 1;
}

struct ViewLess
{
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a.compare(b) < 0; }
};

// The merged summary lines, kept in order and in a sorted index: a line beginning with another
// sorts right after it, so "does a kept line begin with this one" is one look-up, and the kept
// lines that begin this one are found by walking down from it, so thousands of lines merge
// without comparing every pair.
class SummaryIndex
{
public:
    explicit SummaryIndex(const QStringList &lines)
        : m_lines(lines)
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            m_positions[m_lines[i]].push_back(i);
    }

    QStringList take() { return std::move(m_lines); }

    // Whether a kept line longer than `line` begins with it.
    bool longerKept(QStringView line) const
    {
        const auto it = m_positions.upper_bound(line);
        return it != m_positions.end() && QStringView(it->first).startsWith(line)
            && it->first.size() > line.size();
    }

    // The first position (in order) of a kept line shorter than `line` that begins it, or -1.
    qsizetype firstBeginning(QStringView line) const
    {
        qsizetype first = -1;
        QStringView bound = line;
        bool inclusive = false;
        // Every kept beginning of `line` sorts below it; walk down, jumping past lines that only
        // share part of it, so each step meets a new kept line.
        while (true) {
            auto it = inclusive ? m_positions.upper_bound(bound) : m_positions.lower_bound(bound);
            if (it == m_positions.begin())
                break;
            --it;
            const QStringView kept(it->first);
            const qsizetype common = commonPrefix(kept, line);
            if (common == kept.size()) {
                if (kept.size() < line.size() && (first < 0 || it->second.front() < first))
                    first = it->second.front();
                bound = kept;
                inclusive = false;
            } else {
                bound = line.first(common);
                inclusive = true;
            }
        }
        return first;
    }

    void put(qsizetype position, const QString &line)
    {
        if (position < m_lines.size()) {
            const auto old = m_positions.find(m_lines[position]);
            std::vector<qsizetype> &at = old->second;
            at.erase(std::find(at.begin(), at.end(), position));
            if (at.empty())
                m_positions.erase(old);
            m_lines[position] = line;
        } else {
            m_lines.append(line);
        }
        std::vector<qsizetype> &at = m_positions[line];
        at.insert(std::lower_bound(at.begin(), at.end(), position), position);
    }

    qsizetype size() const { return m_lines.size(); }

private:
    static qsizetype commonPrefix(QStringView a, QStringView b)
    {
        const qsizetype n = std::min(a.size(), b.size());
        qsizetype i = 0;
        while (i < n && a[i] == b[i])
            ++i;
        return i;
    }

    QStringList m_lines;
    std::map<QString, std::vector<qsizetype>, ViewLess> m_positions; // line → its positions, ascending
};

} // namespace

QString ChatActivity::usefulDetail() const
{
    const QString trimmed = detail.trimmed();
    const QString reduced = reducedForComparison(trimmed);
    if (reduced.isEmpty() || reduced == reducedForComparison(title))
        return {};
    return trimmed;
}

ChatActivity ChatActivity::decode(const Json &json)
{
    Fields<ChatActivity> f(json);
    return {f.req<QString>(u"id"_s), f.req<QString>(u"title"_s), f.req<QString>(u"detail"_s),
        f.req<QString>(u"status"_s)};
}

QJsonObject ChatActivity::encode() const
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"detail"_s, detail}, {u"status"_s, status}};
}

QString ChatLane::activityKey() const
{
    const std::optional<qint64> number = taskNumber();
    if (number && *number > 0)
        return u"task:"_s + QString::number(*number);
    return id;
}

bool ChatLane::isRun() const
{
    return id.startsWith(runPrefix);
}

std::optional<qint64> ChatLane::taskNumber() const
{
    return Numbers::decimal(trimmedTask(label));
}

bool ChatLane::isPlaceholder(QStringView line)
{
    if (utf8Exceeds(line, placeholderBytes))
        return false;
    const QStringView core = trimmedBy(line, isPlaceholderTrim);
    return core.isEmpty() || core == u"Working on it" || core == u"עובד על זה" || core == u"Работаю";
}

void ChatLane::record(const QString &progress)
{
    text = progress;
    // Look-ups made on the first line that needs them: a text of thousands of lines must not
    // compare each new line with every summary and tool before it.
    std::optional<QHash<QString, int>> summaryCounts;
    std::optional<QHash<QString, qsizetype>> latestTool;
    for (const QStringView line : qTokenize(QStringView(text), u'\n')) {
        const QStringView t = line.trimmed();
        if (isPlaceholder(t) || t.startsWith(countdownMarker))
            continue;
        QStringView marker;
        const QString *status = nullptr;
        if (t.startsWith(completeMarker)) {
            marker = completeMarker;
            status = &statusComplete;
        } else {
            for (const QStringView started : startedMarkers) {
                if (t.startsWith(started)) {
                    marker = started;
                    status = &statusStarted;
                    break;
                }
            }
        }
        if (status) {
            const QStringView rest = trimmedBy(t.sliced(marker.size()), isSpaceOrTab);
            const qsizetype cut = rest.indexOf(toolSeparator);
            const QString name = (cut < 0 ? rest : rest.first(cut)).toString();
            if (name.isEmpty())
                continue;
            const QString detail = cut < 0 ? QString() : rest.sliced(cut + toolSeparator.size()).toString();
            if (!latestTool) {
                latestTool.emplace();
                for (qsizetype i = 0; i < tools.size(); ++i)
                    latestTool->insert(tools[i].title, i);
            }
            latestTool->insert(name, putTool(tools, latestTool->value(name, -1), name, detail, *status));
            continue;
        }
        if (isElapsed(t))
            continue;
        if (!summaryCounts) {
            summaryCounts.emplace();
            for (const QString &summary : std::as_const(summaries))
                ++(*summaryCounts)[summary];
        }
        QString summary = t.toString();
        if (!summaries.isEmpty() && t.startsWith(summaries.constLast())) {
            // The line grew.
            const auto old = summaryCounts->find(summaries.constLast());
            if (--old.value() == 0)
                summaryCounts->erase(old);
            ++(*summaryCounts)[summary];
            summaries.last() = std::move(summary);
        } else if (!summaryCounts->contains(summary)) {
            summaryCounts->insert(summary, 1);
            summaries.append(std::move(summary));
        }
    }
}

void ChatLane::recordTool(const QString &name, const QString &detail, const QString &status)
{
    if (name.isEmpty())
        return;
    qsizetype latest = tools.size() - 1;
    while (latest >= 0 && tools[latest].title != name)
        --latest;
    putTool(tools, latest, name, detail, status);
}

void ChatLane::replay(const ActivityUpdate &update)
{
    if (eventCursor ? update.seq <= *eventCursor : update.seq <= 0)
        return;
    ChatLane scratch;
    scratch.id = id;
    scratch.label = label;
    scratch.text = text;
    scratch.summaries = replaySummaries.value_or(QStringList());
    scratch.tools = replayTools.value_or(QList<ChatActivity>());
    if (!update.text.isEmpty()) {
        scratch.record(update.text);
        text = update.text;
    }
    if (update.tool)
        scratch.recordTool(update.tool->name, update.tool->summary, update.tool->status);
    summaries = mergedSummaries(summaries, scratch.summaries);
    tools = mergedTools(tools, scratch.tools);
    replaySummaries = std::move(scratch.summaries);
    replayTools = std::move(scratch.tools);
    eventCursor = update.seq;
    finished = update.finished;
    outcome = update.outcome;
}

QString ChatLane::countdown() const
{
    if (finished)
        return {};
    const QStringView all(text);
    qsizetype start = all.lastIndexOf(u"\n⏳");
    if (start >= 0)
        start += 1;
    else if (all.startsWith(countdownMarker))
        start = 0;
    else
        return {};
    QStringView line = all.sliced(start + countdownMarker.size());
    const qsizetype end = line.indexOf(u'\n');
    if (end >= 0)
        line = line.first(end);
    return trimmedBy(line, isSpaceOrTab).toString();
}

QStringList ChatLane::mergedSummaries(const QStringList &current, const QStringList &incoming)
{
    if (incoming.isEmpty())
        return current;
    SummaryIndex result(current);
    QSet<QString> seen(current.begin(), current.end());
    for (const QString &line : incoming) {
        if (seen.contains(line))
            continue;
        seen.insert(line);
        if (result.longerKept(line))
            continue;
        const qsizetype beginning = result.firstBeginning(line);
        result.put(beginning >= 0 ? beginning : result.size(), line);
    }
    return result.take();
}

QList<ChatActivity> ChatLane::mergedTools(
    const QList<ChatActivity> &current, const QList<ChatActivity> &incoming)
{
    if (incoming.isEmpty())
        return current;
    // The current steps each incoming step may take, filed by what it would match on, each list
    // ascending with a cursor past its used positions: a step taken is never taken again, so
    // every position is skipped at most once per list and the merge stays linear.
    struct Queue
    {
        Positions positions;
        qsizetype next = 0;
    };
    QHash<QString, Queue> byId;
    QHash<QString, Queue> byTitle;
    QHash<QString, Queue> byTitleNoDetail;
    QHash<std::pair<QString, QString>, Queue> byTitleDetail;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const ChatActivity &step = current[i];
        byId[step.id].positions.append(i);
        byTitle[step.title].positions.append(i);
        if (step.detail.isEmpty())
            byTitleNoDetail[step.title].positions.append(i);
        else
            byTitleDetail[{step.title, step.detail}].positions.append(i);
    }

    QList<ChatActivity> result = current;
    std::vector<bool> used(std::size_t(current.size()), false);
    const auto firstFree = [&used](Queue *queue) -> qsizetype {
        if (!queue)
            return -1;
        while (queue->next < queue->positions.size() && used[std::size_t(queue->positions[queue->next])])
            ++queue->next;
        return queue->next < queue->positions.size() ? queue->positions[queue->next] : -1;
    };
    const auto queueOf = [](auto &index, const auto &key) -> Queue * {
        const auto it = index.find(key);
        return it == index.end() ? nullptr : &it.value();
    };
    for (const ChatActivity &step : incoming) {
        qsizetype found = firstFree(queueOf(byId, step.id));
        const auto take = [&found](qsizetype position) {
            if (position >= 0 && (found < 0 || position < found))
                found = position;
        };
        if (step.detail.isEmpty()) {
            take(firstFree(queueOf(byTitle, step.title)));
        } else {
            take(firstFree(queueOf(byTitleDetail, std::pair(step.title, step.detail))));
            take(firstFree(queueOf(byTitleNoDetail, step.title)));
        }
        if (found < 0) {
            result.append(step);
            continue;
        }
        used[std::size_t(found)] = true;
        ChatActivity &kept = result[found];
        if (!(kept.status == statusComplete && step.status == statusStarted))
            kept.status = step.status;
        if (!step.detail.isEmpty())
            kept.detail = step.detail;
    }
    return result;
}

QList<ChatLane> ChatLane::coalesced(const QList<ChatLane> &lanes)
{
    QList<ChatLane> result;
    result.reserve(lanes.size());
    RunIndex index;
    for (const ChatLane &input : lanes) {
        ChatLane x = input;
        x.summaries.removeIf([](const QString &line) { return isPlaceholder(line); });
        const RunMark mark = index.markOf(x, x.activityKey());
        const qsizetype p = index.find(mark, false);
        if (p < 0) {
            index.append(mark);
            result.append(std::move(x));
            continue;
        }
        const ChatLane &e = result[p];
        ChatLane m = x;
        if (m.label.isEmpty())
            m.label = e.label;
        if (m.text.isEmpty())
            m.text = e.text;
        if (e.after > 0)
            m.after = e.after; // the earlier anchor wins
        m.summaries = mergedSummaries(e.summaries, x.summaries);
        m.tools = mergedTools(e.tools, x.tools);
        if (!m.attempt)
            m.attempt = e.attempt;
        const qint64 xCursor = x.eventCursor.value_or(0);
        const qint64 eCursor = e.eventCursor.value_or(0);
        m.eventCursor = std::max(xCursor, eCursor);
        if (!(x.replayTools && xCursor >= eCursor)) {
            m.replaySummaries = e.replaySummaries;
            m.replayTools = e.replayTools;
        }
        index.replace(p, index.markOf(m, m.activityKey()));
        result[p] = std::move(m);
    }
    result.removeIf([](const ChatLane &lane) {
        return lane.finished && lane.summaries.isEmpty() && lane.tools.isEmpty();
    });
    return result;
}

QList<ChatLane> ChatLane::replayed(const QList<ActivityUpdate> &updates, const QList<ChatLane> &lanes)
{
    if (updates.isEmpty())
        return {};
    QList<ChatLane> all = coalesced(lanes);
    // A replay changes neither id nor label nor attempt: of a lane's mark only the anchor moves.
    RunIndex index;
    for (const ChatLane &lane : std::as_const(all))
        index.append(index.markOf(lane, lane.activityKey()));
    QList<qsizetype> touched;
    std::vector<bool> isTouched(std::size_t(all.size()), false);
    for (const ActivityUpdate &update : updates) {
        ChatLane candidate;
        candidate.id = update.id;
        candidate.label = update.label;
        candidate.after = update.after;
        candidate.attempt = update.attempt;
        const RunMark mark = index.markOf(candidate, candidate.activityKey());
        qsizetype p = index.find(mark, true);
        if (p < 0) {
            p = all.size();
            index.append(mark);
            all.append(std::move(candidate));
            isTouched.push_back(false);
        }
        ChatLane &lane = all[p];
        if (lane.after == 0) {
            lane.after = update.after;
            index.at(p).after = lane.after;
        }
        lane.replay(update);
        if (!isTouched[std::size_t(p)]) {
            isTouched[std::size_t(p)] = true;
            touched.append(p);
        }
    }
    QList<ChatLane> out;
    out.reserve(touched.size());
    for (const qsizetype p : std::as_const(touched))
        out.append(std::move(all[p]));
    return out;
}

bool ChatLane::sameRun(const ChatLane &a, const ChatLane &b)
{
    return sameRun(a, a.activityKey(), b, b.activityKey());
}

bool ChatLane::sameRun(const ChatLane &a, const QString &aKey, const ChatLane &b, const QString &bKey)
{
    // Two lanes need no interning: a's id and key are 0, b's are 0 where they are equal.
    const RunMark first {0, 0, a.isRun(), a.attempt, a.after};
    const RunMark second {a.id == b.id ? 0 : 1, aKey == bKey ? 0 : 1, b.isRun(), b.attempt, b.after};
    return sameRunMarked(first, second);
}

QString ChatLane::laneLabel(const QJsonObject &event)
{
    const QJsonValue number = event.value(u"lane_no"_s);
    if (!number.isDouble())
        return {};
    // A fractional or out-of-range number gives the fallback 0, which is no lane number.
    const qint64 lane = number.toInteger(0);
    if (lane <= 0)
        return {};
    return u"#"_s + QString::number(lane);
}

ChatLane ChatLane::decode(const Json &json)
{
    Fields<ChatLane> f(json);
    return {f.req<QString>(u"id"_s), f.req<QString>(u"label"_s), f.req<QString>(u"text"_s),
        f.req<qint64>(u"after"_s), f.req<QStringList>(u"summaries"_s), f.req<QList<ChatActivity>>(u"tools"_s),
        f.req<bool>(u"finished"_s), f.opt<QString>(u"outcome"_s), f.opt<qint64>(u"attempt"_s),
        f.opt<qint64>(u"eventCursor"_s), f.opt<QStringList>(u"replaySummaries"_s),
        f.opt<QList<ChatActivity>>(u"replayTools"_s)};
}

QJsonObject ChatLane::encode() const
{
    QJsonObject object {{u"id"_s, id}, {u"label"_s, label}, {u"text"_s, text}, {u"after"_s, after},
        {u"summaries"_s, QJsonArray::fromStringList(summaries)},
        {u"tools"_s, Coder<QList<ChatActivity>>::encode(tools)}, {u"finished"_s, finished}};
    encodeOptional(object, u"outcome"_s, outcome);
    encodeOptional(object, u"attempt"_s, attempt);
    encodeOptional(object, u"eventCursor"_s, eventCursor);
    encodeOptional(object, u"replaySummaries"_s, replaySummaries);
    encodeOptional(object, u"replayTools"_s, replayTools);
    return object;
}

ChatRow::ChatRow()
    : ChatRow(ChatMessage())
{ }

ChatRow::ChatRow(ChatMessage message)
    : m_messages {std::move(message)}
{ }

ChatRow::ChatRow(ChatLane lane)
    : m_lane(std::make_shared<const ChatLane>(std::move(lane)))
{ }

ChatRow::ChatRow(const QList<ChatMessage> &messages, qsizetype at)
    : m_messages(messages)
    , m_at(at)
{
    Q_ASSERT(at >= 0 && at < messages.size());
}

bool ChatRow::operator==(const ChatRow &other) const
{
    if (m_lane || other.m_lane) {
        if (!m_lane || !other.m_lane)
            return false;
        return m_lane == other.m_lane || *m_lane == *other.m_lane;
    }
    // Rows of one list share its storage: the same element is the same message.
    if (m_at == other.m_at && m_messages.constData() == other.m_messages.constData())
        return true;
    return *message() == *other.message();
}

QString ChatRow::id() const
{
    if (const ChatMessage *row = message())
        return row->id();
    const ChatLane &row = *lane();
    return u"lane:"_s + row.activityKey() + u':' + QString::number(row.after) + u':'
        + QString::number(row.attempt.value_or(0));
}
