#include "chat/store/chat_lanes.h"

#include <QPointer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/defaults.h"
#include "chat/store/transcript.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype tasksAsked = 200;
constexpr int historyVersion = 2;
constexpr double lanePace = 1.0; // seconds between shows of text-only lane changes
constexpr double activityQuiet = 0.4; // seconds a history write waits for more changes
constexpr qsizetype historyKept = 120;

const QStringList terminalStatuses
    = {u"completed"_s, u"blocked"_s, u"interrupted"_s, u"cancelled"_s, u"error"_s};

bool isTerminal(const QString &status)
{
    return terminalStatuses.contains(status);
}

// The stored history and the live lanes while a page of activity is worked in, filed by the ids
// and activity keys they carry. Each lane of the page meets only the lanes linked to it, so a
// page of thousands of runs costs about as much as its runs, not their product with the history.
class LaneSet
{
public:
    enum Part { History, Live };

    LaneSet(const QList<ChatLane> &history, const QList<ChatLane> &live)
    {
        m_kept.reserve(std::size_t(history.size() + live.size()));
        for (const ChatLane &lane : history)
            add(lane, History);
        for (const ChatLane &lane : live)
            add(lane, Live);
    }

    void add(const ChatLane &lane, Part part)
    {
        const int at = int(m_kept.size());
        m_kept.push_back({lane, lane.activityKey(), lane.isRun(), part, true});
        const Kept &kept = m_kept.back();
        m_byId[lane.id].append(at);
        m_byKey[kept.key].append(at);
        if (!kept.run)
            m_byKeyNotRun[kept.key].append(at);
    }

    // Every lane that could be coalesced with `lane`: those of its id or key, and so on from
    // theirs, in the order of the history followed by the live lanes. Two runs never join under
    // a key alone, so a run reaches the runs of its key only through a lane that is not one.
    QList<ChatLane> linkedTo(const ChatLane &lane) const
    {
        struct Name
        {
            QString text;
            bool key;
            bool fromRun;
        };
        QList<Name> names {{lane.id, false, false}, {lane.activityKey(), true, lane.isRun()}};
        QSet<QString> ids;
        QSet<QString> keys; // followed to every lane of the key
        QSet<QString> keysOfRuns; // followed to the lanes of the key that are not runs
        std::set<int> found;
        while (!names.isEmpty()) {
            const Name name = names.takeLast();
            QSet<QString> &seen = !name.key ? ids : name.fromRun ? keysOfRuns : keys;
            if (seen.contains(name.text) || (name.key && keys.contains(name.text)))
                continue;
            seen.insert(name.text);
            const Index &index = !name.key ? m_byId : name.fromRun ? m_byKeyNotRun : m_byKey;
            for (const int at : index.value(name.text)) {
                const Kept &kept = m_kept[std::size_t(at)];
                if (!kept.alive || !found.insert(at).second)
                    continue;
                names.append({kept.lane.id, false, false});
                names.append({kept.key, true, kept.run});
            }
        }
        QList<ChatLane> linked;
        for (const Part part : {History, Live}) {
            for (const int at : found) {
                if (m_kept[std::size_t(at)].part == part)
                    linked.append(m_kept[std::size_t(at)].lane);
            }
        }
        return linked;
    }

    // Takes out every lane of the same run as `lane`: such a lane shares its id, or its key (and
    // is no run, when `lane` is one). The lists read lose the lanes taken out before.
    void removeSameRun(const ChatLane &lane)
    {
        const QString key = lane.activityKey();
        const auto sweep = [&](Index &index, const QString &name) {
            const auto filed = index.find(name);
            if (filed == index.end())
                return;
            filed->removeIf([&](int at) {
                Kept &kept = m_kept[std::size_t(at)];
                if (kept.alive && ChatLane::sameRun(kept.lane, kept.key, lane, key))
                    kept.alive = false;
                return !kept.alive;
            });
        };
        sweep(m_byId, lane.id);
        sweep(lane.isRun() ? m_byKeyNotRun : m_byKey, key);
    }

    QList<ChatLane> list(Part part) const
    {
        QList<ChatLane> lanes;
        for (const Kept &kept : m_kept) {
            if (kept.alive && kept.part == part)
                lanes.append(kept.lane);
        }
        return lanes;
    }

private:
    struct Kept
    {
        ChatLane lane;
        QString key;
        bool run;
        Part part;
        bool alive;
    };
    using Index = QHash<QString, QList<int>>;

    std::vector<Kept> m_kept; // in the order added, which is each part's own order
    Index m_byId;
    Index m_byKey;
    Index m_byKeyNotRun;
};

// The history and the live lanes with the replayed lanes of a page worked in, one at a time.
std::pair<QList<ChatLane>, QList<ChatLane>> workedIn(const QList<ChatLane> &touched,
    const QList<ChatLane> &storedHistory, const QList<ChatLane> &liveLanes,
    const std::function<qint64()> &anchor)
{
    using Lane = ChatLane;
    LaneSet set(storedHistory, liveLanes);
    bool archived = false;
    for (Lane lane : touched) {
        // The lane as the stored history and the live lanes know it: the last of their coalesced
        // list that is the same run. Only lanes linked to it by an id or a key can take part.
        const QList<Lane> known = Lane::coalesced(set.linkedTo(lane));
        const auto same = std::find_if(
            known.crbegin(), known.crend(), [&lane](const Lane &each) { return Lane::sameRun(each, lane); });
        if (same != known.crend()) {
            if (same->eventCursor.value_or(0) >= lane.eventCursor.value_or(0))
                continue; // applied already, by another page or the stored history
            const QList<Lane> folded = Lane::coalesced({*same, lane});
            if (!folded.isEmpty())
                lane = folded.last();
        }
        set.removeSameRun(lane);
        if (lane.finished) {
            // The history is coalesced already and holds nothing of this run now: coalescing it
            // with the lane only cleans the lane, or drops it when nothing of it is left.
            const QList<Lane> cleaned = Lane::coalesced({lane});
            if (!cleaned.isEmpty())
                set.add(cleaned.first(), LaneSet::History);
            archived = true;
        } else {
            if (lane.after == 0)
                lane.after = anchor();
            set.add(lane, LaneSet::Live);
        }
    }
    QList<Lane> history = set.list(LaneSet::History);
    if (archived)
        history = Lane::coalesced(history);
    QList<Lane> lanes = set.list(LaneSet::Live);
    return {std::move(history), std::move(lanes)};
}

// Whether the lanes changed in what the rows show at once.
bool movedBetween(const QList<ChatLane> &before, const QList<ChatLane> &after)
{
    if (before.size() != after.size())
        return true;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const ChatLane &a = before[i];
        const ChatLane &b = after[i];
        if (a.id != b.id || a.finished != b.finished || a.outcome != b.outcome || a.after != b.after
            || a.label != b.label)
            return true;
    }
    return false;
}

QString historyFile(const QString &key)
{
    const QString file = Transcript::file(key, historyVersion);
    return file.isEmpty() ? QString() : file + u".activity"_s;
}

} // namespace

ChatLanes::ChatLanes(Host host)
    : m_host(std::move(host))
{ }

QString ChatLanes::taskList(const QList<ChatLane> &history, const QList<ChatLane> &lanes)
{
    std::set<qint64> numbers;
    const auto take = [&numbers](const QList<ChatLane> &from) {
        for (const ChatLane &lane : from) {
            // Unsigned: "+8" is a task, "-3" is not.
            const std::optional<qint64> number = lane.taskNumber();
            if (number && !lane.label.contains(u'-'))
                numbers.insert(*number);
        }
    };
    take(history);
    take(lanes);
    QStringList texts;
    const qsizetype skip = std::max<qsizetype>(0, qsizetype(numbers.size()) - tasksAsked);
    qsizetype index = 0;
    for (const qint64 number : numbers) {
        if (index++ >= skip)
            texts.append(QString::number(number));
    }
    return texts.join(u',');
}

void ChatLanes::setLanes(QList<Lane> lanes)
{
    // Activity that opens thousands of lanes at once is no work a chat shows: the newest stay.
    if (lanes.size() > mostLive)
        lanes = lanes.last(mostLive);
    if (lanes == m_lanes)
        return; // nothing to show, now or later
    const QList<Lane> before = std::exchange(m_lanes, std::move(lanes));
    lanesMoved(before);
}

void ChatLanes::setHistory(QList<Lane> history)
{
    m_history = std::move(history);
    rowsMoved();
}

void ChatLanes::rowsMoved()
{
    if (m_holdingRows > 0) {
        m_rowsDue = true;
        return;
    }
    m_host.rowsMoved();
}

void ChatLanes::lanesMoved(const QList<Lane> &previous)
{
    if (movedBetween(previous, m_lanes)) {
        showLanes();
        return;
    }
    // Low Power Mode has no source here: the pace is always one second.
    const double wait = lanePace - (Clock::shared().now() - m_laneShown);
    if (wait <= 0) {
        showLanes();
        return;
    }
    if (m_lanePace != 0)
        return; // the pending show takes this change along
    m_lanePace = ++m_host.tickets;
    QCoro::connect(paceLater(m_lanePace, wait), this, [] {});
}

QCoro::Task<> ChatLanes::paceLater(int ticket, double wait)
{
    QPointer self(this);
    co_await Clock::shared().sleep(wait);
    if (self && m_lanePace == ticket)
        showLanes();
}

void ChatLanes::showLanes()
{
    m_lanePace = 0;
    m_laneShown = Clock::shared().now();
    rowsMoved();
}

void ChatLanes::upsert(
    const QString &id, const QString &label, const QString &text, std::optional<qint64> attempt)
{
    if (id.isEmpty())
        return;
    m_host.orderMessages();
    const auto live
        = std::find_if(m_lanes.cbegin(), m_lanes.cend(), [&id](const Lane &lane) { return lane.id == id; });
    if (live == m_lanes.cend()) {
        qint64 anchor = m_host.anchorSeq();
        for (auto it = m_host.messages.crbegin(); it != m_host.messages.crend(); ++it) {
            if (it->role == u"user"_s && it->runId == id && it->seq >= 1) {
                anchor = it->seq;
                break;
            }
        }
        Lane lane;
        lane.id = id;
        lane.label = label;
        lane.after = anchor;
        lane.attempt = attempt;
        lane.record(text);
        merge(m_lanes + QList<Lane> {lane});
    } else {
        const qsizetype at = live - m_lanes.cbegin();
        if (attempt) {
            QList<Lane> next = m_lanes;
            next[at].attempt = attempt;
            setLanes(std::move(next));
        }
        if (!text.isEmpty()) {
            QList<Lane> next = m_lanes;
            next[at].record(text);
            setLanes(std::move(next));
        }
        if (!label.isEmpty() && label != m_lanes[at].label) {
            QList<Lane> next = m_lanes;
            next[at].label = label;
            setLanes(std::move(next));
            // The new label may name a task whose earlier runs are in the history.
            const Lane relabelled = m_lanes[at];
            QList<Lane> same;
            for (const Lane &old : std::as_const(m_history)) {
                if (Lane::sameRun(old, relabelled))
                    same.append(old);
            }
            if (!same.isEmpty()) {
                const QList<Lane> folded = Lane::coalesced(same + QList<Lane> {relabelled});
                if (!folded.isEmpty()) {
                    QList<Lane> replaced = m_lanes;
                    replaced[at] = folded.last();
                    setLanes(std::move(replaced));
                    const Lane kept = m_lanes[at];
                    QList<Lane> history = m_history;
                    history.removeIf([&kept](const Lane &old) { return Lane::sameRun(old, kept); });
                    setHistory(std::move(history));
                }
            }
        }
    }
    setLanes(Lane::coalesced(m_lanes));
    saveActivity();
}

void ChatLanes::recordTool(
    const QString &run, const QString &name, const QString &detail, const QString &status)
{
    const auto found
        = std::find_if(m_lanes.cbegin(), m_lanes.cend(), [&run](const Lane &lane) { return lane.id == run; });
    if (found == m_lanes.cend())
        return;
    QList<Lane> next = m_lanes;
    next[found - m_lanes.cbegin()].recordTool(name, detail, status);
    setLanes(std::move(next));
    saveActivity();
}

// ---- activity

QCoro::Task<> ChatLanes::absorbActivity(std::shared_ptr<const MessagesFeed> page)
{
    QPointer self(this);
    const QList<ActivityUpdate> updates = page->activity.value_or(QList<ActivityUpdate> {});
    const qint64 pageCursor = page->activityCursor.value_or(0);
    if (updates.isEmpty()) {
        m_cursor = std::max(m_cursor, pageCursor);
        co_return;
    }
    const QString account = m_host.account;
    QFuture<QList<Lane>> replaying = QtConcurrent::run(&Lane::replayed, updates, m_history + m_lanes);
    const QList<Lane> touched = co_await replaying;
    if (!self || m_host.account != account)
        co_return; // another account's records: fetched again for the right one
    // The page is worked into copies and shown in one change, and only when it changed anything:
    // records brought again (a page that repeats itself, a poll that overtook another) move no
    // rows, and a page touching many lanes lays out the conversation once, not twice per lane.
    auto [history, lanes] = workedIn(touched, m_history, m_lanes, [this] { return m_host.anchorSeq(); });
    m_cursor = std::max(m_cursor, pageCursor);
    if (lanes.size() > mostLive)
        lanes = lanes.last(mostLive);
    const bool historyMoved = history != m_history;
    const bool lanesMoved = lanes != m_lanes;
    if (!historyMoved && !lanesMoved)
        co_return;
    m_history = std::move(history);
    if (lanesMoved) {
        // Replayed records show at once, like every lane that opens or ends.
        m_lanes = std::move(lanes);
        showLanes();
    } else {
        rowsMoved();
    }
    saveActivity();
}

void ChatLanes::archive(Lane lane)
{
    lane.finished = true;
    setHistory(Lane::coalesced(m_history + QList<Lane> {lane}));
}

void ChatLanes::finishActivity(const QString &id, std::optional<QString> outcome)
{
    const QList<Lane> live = m_lanes;
    for (const Lane &lane : live) {
        if (lane.id != id)
            continue;
        Lane done = lane;
        done.finished = true;
        // A run that never reported more than a placeholder leaves no history lane.
        setHistory(Lane::coalesced(m_history + QList<Lane> {done}));
    }
    QList<Lane> remaining = m_lanes;
    remaining.removeIf([&id](const Lane &lane) { return lane.id == id; });
    setLanes(std::move(remaining));
    if (outcome) {
        for (qsizetype i = 0; i < m_history.size(); ++i) {
            if (m_history[i].id != id || m_history[i].outcome == outcome)
                continue;
            QList<Lane> history = m_history;
            history[i].outcome = outcome;
            setHistory(std::move(history));
        }
    }
    saveActivity();
}

void ChatLanes::finishActivities(const QSet<QString> &ids)
{
    // One change for all: a change per run would rebuild every row once per run, which a page
    // that ends thousands of runs makes quadratic.
    QList<Lane> history = m_history;
    for (const Lane &lane : m_lanes) {
        if (!ids.contains(lane.id))
            continue;
        Lane done = lane;
        done.finished = true;
        history.append(done);
    }
    setHistory(Lane::coalesced(history));
    QList<Lane> remaining = m_lanes;
    remaining.removeIf([&ids](const Lane &lane) { return ids.contains(lane.id); });
    setLanes(std::move(remaining));
    saveActivity();
}

void ChatLanes::saveActivity()
{
    if (m_host.account.isEmpty() || m_activitySave != 0)
        return;
    m_activitySave = ++m_host.tickets;
    QCoro::connect(saveActivityLater(m_activitySave, storageKey()), this, [] {});
}

QCoro::Task<> ChatLanes::saveActivityLater(int ticket, QString key)
{
    QPointer self(this);
    co_await Clock::shared().sleep(activityQuiet);
    if (!self)
        co_return;
    // Never write a history that is still being read from the file.
    co_await activityLoaded();
    if (!self || m_activitySave != ticket)
        co_return;
    m_activitySave = 0;
    if (storageKey() != key || m_host.account.isEmpty())
        co_return;
    const QList<Lane> kept = keptHistory(m_history);
    const QString file = historyFile(key);
    if (!file.isEmpty())
        QCoro::connect(Transcript::writeActivity(file, kept + m_lanes), this, [] {});
}

QList<ChatLanes::Lane> ChatLanes::keptHistory(const QList<Lane> &history)
{
    if (history.size() <= historyKept)
        return history;
    const QList<Lane> dropped = history.mid(0, history.size() - historyKept);
    QList<Lane> kept = history.mid(history.size() - historyKept);
    // The lane with the highest event cursor stays in the file, so a restart does not fetch and
    // apply again what it already has.
    qsizetype keeper = 0;
    for (qsizetype i = 1; i < dropped.size(); ++i) {
        if (dropped[i].eventCursor.value_or(0) > dropped[keeper].eventCursor.value_or(0))
            keeper = i;
    }
    const qint64 cursor = dropped[keeper].eventCursor.value_or(0);
    std::optional<qint64> highestKept;
    for (const Lane &lane : std::as_const(kept)) {
        if (lane.eventCursor)
            highestKept = std::max(highestKept.value_or(*lane.eventCursor), *lane.eventCursor);
    }
    if (highestKept ? *highestKept < cursor : cursor > 0)
        kept.prepend(dropped[keeper]);
    return kept;
}

QCoro::Task<> ChatLanes::loadActivity(QString key)
{
    QPointer self(this);
    const PendingLoad::Token load = m_activityLoad.begin();
    QFuture<QList<Lane>> reading = QtConcurrent::run(
        [](QString file) {
            QList<Lane> lanes = Transcript::readActivity(file);
            for (Lane &lane : lanes)
                lane.finished = true;
            return Lane::coalesced(lanes);
        },
        historyFile(key));
    const QList<Lane> loaded = co_await reading;
    if (self && m_activityLoad.isNewest(load) && storageKey() == key && !m_host.account.isEmpty()) {
        if (!loaded.isEmpty()) {
            for (const Lane &lane : loaded)
                m_cursor = std::max(m_cursor, lane.eventCursor.value_or(0));
            setHistory(Lane::coalesced(m_history + loaded));
        }
    }
    if (self)
        m_activityLoad.forget(load);
    PendingLoad::end(load);
}

QCoro::Task<> ChatLanes::activityLoaded()
{
    return m_activityLoad.ended();
}

void ChatLanes::endActivityLoad()
{
    m_activityLoad.drop();
}

void ChatLanes::dropDiskWork()
{
    m_activitySave = 0;
    endActivityLoad();
}

void ChatLanes::clear()
{
    setLanes({});
    m_history.clear();
    m_cursor = 0;
}

// ---- reconciling with the page

namespace {

const QString anchorsPrefix = u"chat.laneAnchors."_s;

} // namespace

QString ChatLanes::anchorsKey() const
{
    return anchorsPrefix + storageKey();
}

void ChatLanes::forgetAnchors()
{
    Defaults::removeStartingWith(anchorsPrefix);
}

void ChatLanes::moveAnchors(const QString &from, const QString &to)
{
    const QString old = anchorsPrefix + from;
    const QString key = anchorsPrefix + to;
    if (from == to || !Defaults::contains(old))
        return;
    if (!Defaults::contains(key))
        Defaults::set(key, Defaults::value(old));
    Defaults::remove(old);
}

void ChatLanes::reconcile(const MessagesFeed &page)
{
    // A page moves the lanes in several steps; the rows are rebuilt once, after the last, since
    // every rebuild lays out the whole conversation.
    struct Holding
    {
        ChatLanes &lanes;
        explicit Holding(ChatLanes &held)
            : lanes(held)
        {
            ++lanes.m_holdingRows;
        }
        ~Holding()
        {
            if (--lanes.m_holdingRows == 0 && std::exchange(lanes.m_rowsDue, false))
                lanes.m_host.rowsMoved();
        }
    } holding(*this);
    if (page.live) {
        QList<Lane> incoming;
        const QList<LiveLane> named = *page.live + page.runs.value_or(QList<LiveLane> {});
        for (const LiveLane &live : named.first(std::min(mostLive, named.size()))) {
            Lane lane;
            lane.id = live.id;
            lane.label = live.label.value_or(QString());
            lane.text = live.text;
            lane.after = live.after.value_or(0);
            lane.attempt = live.attempt;
            incoming.append(lane);
        }
        merge(incoming);
    }
    if (!page.taskStates)
        return;
    const QMap<QString, TaskActivityState> &states = *page.taskStates;
    bool marks = false;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        bool ok = false;
        const qint64 number = it.key().toLongLong(&ok);
        if (ok && isTerminal(it->status) && m_host.cancellingTasks.remove(number))
            marks = true;
    }
    if (marks)
        m_host.changed();
    const auto stateOf = [&states](const Lane &lane) -> const TaskActivityState * {
        const std::optional<qint64> number = lane.taskNumber();
        if (!number)
            return nullptr;
        const auto found = states.constFind(QString::number(*number));
        return found == states.cend() ? nullptr : &*found;
    };
    // The task went on with another run, or another attempt of it.
    const auto movedOn = [](const Lane &lane, const TaskActivityState &state) {
        return (lane.id.startsWith(u"run_"_s) && !state.runId.isEmpty() && state.runId != lane.id)
            || (lane.attempt && state.attempt && *lane.attempt != *state.attempt);
    };
    QSet<QString> ending;
    for (const Lane &lane : std::as_const(m_lanes)) {
        const TaskActivityState *state = stateOf(lane);
        if (!state)
            continue;
        if (movedOn(lane, *state) || isTerminal(state->status)) {
            m_host.awaitingRun.remove(lane.id);
            ending.insert(lane.id);
        }
    }
    if (!ending.isEmpty())
        finishActivities(ending);
    QList<Lane> history = m_history;
    bool written = false;
    for (Lane &lane : history) {
        const TaskActivityState *state = stateOf(lane);
        if (!state)
            continue;
        const QString key = lane.activityKey();
        const bool overtaken = std::any_of(m_lanes.cbegin(), m_lanes.cend(),
            [&key, &lane](const Lane &each) { return each.activityKey() == key && each.after > lane.after; });
        std::optional<QString> outcome;
        if (movedOn(lane, *state) || overtaken) {
            if (lane.outcome != u"completed"_s && lane.outcome != u"cancelled"_s)
                outcome = u"continued"_s;
        } else if (isTerminal(state->status)) {
            outcome = state->status;
        }
        if (outcome && lane.outcome != outcome) {
            lane.outcome = outcome;
            written = true;
        }
    }
    if (written)
        setHistory(std::move(history));
    saveActivity();
}

namespace chat_lanes {

// The positions of a list of lanes by id and by activity key.
class LaneIndex
{
public:
    explicit LaneIndex(const QList<ChatLane> &lanes)
    {
        for (qsizetype i = 0; i < lanes.size(); ++i)
            add(lanes[i], i);
    }
    void add(const ChatLane &lane, qsizetype position)
    {
        m_byId[lane.id].append(position);
        m_byKey[lane.activityKey()].append(position);
    }
    bool hasKey(const QString &key) const { return m_byKey.contains(key); }
    // The last lane of `lanes` of the same run as `lane`, or -1.
    qsizetype lastSameRun(const QList<ChatLane> &lanes, const ChatLane &lane) const
    {
        qsizetype found = -1;
        const auto look = [&](const QHash<QString, QList<qsizetype>> &index, const QString &name) {
            const auto it = index.constFind(name);
            if (it == index.cend())
                return;
            for (const qsizetype p : *it) {
                if (p > found && ChatLane::sameRun(lanes[p], lane))
                    found = p;
            }
        };
        look(m_byId, lane.id);
        look(m_byKey, lane.activityKey());
        return found;
    }

private:
    QHash<QString, QList<qsizetype>> m_byId;
    QHash<QString, QList<qsizetype>> m_byKey;
};

} // namespace chat_lanes

using chat_lanes::LaneIndex;

void ChatLanes::merge(const QList<Lane> &incoming)
{
    const qint64 fallback = m_host.anchorSeq();
    // Without an account the key names nobody: nothing is read from it or written to it.
    const bool bound = !m_host.account.isEmpty();
    const QVariantMap stored = bound ? Defaults::value(anchorsKey()).toMap() : QVariantMap {};
    // Which of the stored anchors of the incoming lanes are held: a set of those few seqs, looked
    // up in one pass, not a set of the whole chat's seqs at every page.
    QSet<qint64> loaded;
    for (const Lane &in : incoming) {
        if (const auto found = stored.constFind(in.id); found != stored.cend()) {
            bool ok = false;
            const qint64 seq = found->toLongLong(&ok);
            if (ok)
                loaded.insert(seq);
        }
    }
    if (!loaded.isEmpty()) {
        QSet<qint64> held;
        for (const ChatMessage &message : std::as_const(m_host.messages)) {
            if (loaded.contains(message.seq))
                held.insert(message.seq);
        }
        loaded = std::move(held);
    }
    const QList<Lane> known = Lane::coalesced(m_history + m_lanes);
    // Lanes of one run share their id or their activity key, so only lanes filed under one of
    // the two are compared: a page of thousands of lanes stays linear.
    const LaneIndex knownIndex(known);
    QList<Lane> next;
    for (const Lane &in : incoming) {
        Lane merged = in;
        qint64 anchor = fallback;
        if (const auto found = stored.constFind(in.id); found != stored.cend()) {
            bool ok = false;
            const qint64 seq = found->toLongLong(&ok);
            if (ok && loaded.contains(seq))
                anchor = seq;
        }
        const qsizetype same = knownIndex.lastSameRun(known, in);
        const Lane *e = same < 0 ? nullptr : &known[same];
        merged.after = e && e->after > 0 ? e->after : (in.after != 0 ? in.after : anchor);
        merged.label = !in.label.isEmpty() ? in.label : (e ? e->label : QString());
        merged.summaries = e ? e->summaries : QStringList();
        merged.tools = e ? e->tools : QList<ChatActivity>();
        merged.eventCursor = e ? e->eventCursor : std::nullopt;
        merged.replaySummaries = e ? e->replaySummaries : std::nullopt;
        merged.replayTools = e ? e->replayTools : std::nullopt;
        merged.attempt = in.attempt ? in.attempt : (e ? e->attempt : std::nullopt);
        merged.record(in.text);
        next.append(merged);
    }
    next = Lane::coalesced(next);
    LaneIndex nextIndex(next);
    const auto inNext
        = [&next, &nextIndex](const Lane &lane) { return nextIndex.lastSameRun(next, lane) >= 0; };
    const auto keyInNext = [&nextIndex](const Lane &lane) { return nextIndex.hasKey(lane.activityKey()); };
    for (const Lane &lane : std::as_const(m_lanes)) {
        if (inNext(lane) || keyInNext(lane))
            continue;
        if (m_host.awaitingRun.contains(lane.id) || lane.activityKey().startsWith(u"task:"_s)) {
            next.append(lane);
            nextIndex.add(lane, next.size() - 1);
        }
    }
    // The lanes that ended go into the history in one change of the rows, not one per lane.
    QList<Lane> archived = m_history;
    bool ended = false;
    for (const Lane &lane : std::as_const(m_lanes)) {
        if (inNext(lane))
            continue;
        Lane done = lane;
        if (keyInNext(lane))
            done.outcome = u"continued"_s;
        done.finished = true;
        archived.append(done);
        ended = true;
    }
    if (ended)
        setHistory(Lane::coalesced(archived));
    QList<Lane> history = m_history;
    if (history.removeIf([&inNext](const Lane &lane) { return inNext(lane); }) > 0)
        setHistory(std::move(history));
    if (next != m_lanes) {
        setLanes(next);
        saveActivity();
    }
    QVariantMap anchors;
    for (const Lane &lane : std::as_const(next))
        anchors.insert(lane.id, lane.after);
    if (bound && anchors != stored)
        Defaults::set(anchorsKey(), anchors);
}

bool ChatLanes::renumber(qint64 from, qint64 to)
{
    for (Lane &lane : m_lanes) {
        if (lane.after == from)
            lane.after = to;
    }
    bool moved = false;
    for (Lane &lane : m_history) {
        if (lane.after == from) {
            lane.after = to;
            moved = true;
        }
    }
    return moved;
}
