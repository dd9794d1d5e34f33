/*
 * Drives the shared ChatStore with pages, activity records and direct calls, and checks which
 * lanes stay live, which move to the history and which rows result. The fixture resets the store,
 * signs in and takes in messages 1 to 5, so tests hang lanes under those numbers, or under 99 for
 * a message that is not loaded. Lanes arrive by upsert, by reconcile (the listed live lanes and
 * task states) or by absorbActivity (records with a cursor). Spies on rowsChanged count how often
 * the rows move. The history reaches its file only after a quiet time, so tests that read it wait
 * for the file and settle the transcript first.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_lanes.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace chat_lanes_test_file {

namespace {

using Lane = ChatStore::Lane;

ChatMessage message(qint64 seq, QString role = u"assistant"_s)
{
    ChatMessage m;
    m.seq = seq;
    m.role = std::move(role);
    m.createdAt = 1000 + double(seq);
    m.text = u"message %1"_s.arg(seq);
    return m;
}

// Leaves outcome and eventCursor as Lane makes them; tests that depend on those set them
// afterwards.
Lane lane(QString id, QString label, qint64 after, QStringList summaries = {}, bool finished = false)
{
    Lane l;
    l.id = std::move(id);
    l.label = std::move(label);
    l.after = after;
    l.summaries = std::move(summaries);
    l.finished = finished;
    return l;
}

// The cursor is given apart from the messages, so a page without messages can still stand at the
// fixture's last one, 5.
MessagesFeed pageOf(QList<ChatMessage> messages, qint64 cursor)
{
    MessagesFeed page;
    page.ok = true;
    page.messages = std::move(messages);
    page.cursor = cursor;
    return page;
}

// LiveLane is filled by position and has its text before its anchor, the reverse of this
// function's parameters.
LiveLane live(QString id, QString label, std::optional<qint64> after = {}, QString text = {})
{
    return LiveLane {std::move(id), std::move(label), std::move(text), after, std::nullopt};
}

QStringList rowIdsOf(const ChatStore &store)
{
    return ChatStore::rowIds(store.rows()).toList();
}

class LanesTest : public StandinTest
{
protected:
    // The store is one object shared by the whole process, so it is reset before the sign-in and
    // activation; otherwise the lanes of an earlier test would still count in this one.
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn(u"demo"_s);
        store().activate();
        // A fatal failure here keeps the test body from running, as every anchor in the tests
        // assumes these five messages.
        ASSERT_TRUE(
            store().absorb(pageOf({message(1), message(2), message(3), message(4), message(5)}, 5), false));
    }
    // Takes things down in the reverse order: the store first, then the transcript work, and the
    // base fixture last.
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        StandinTest::TearDown();
    }
    static ChatStore &store() { return ChatStore::shared(); }
    // The page's lanes and task states, as the service reports them.
    static void reconcile(std::optional<QList<LiveLane>> lives, QMap<QString, TaskActivityState> states = {})
    {
        // An absent list leaves page.live unset, which says nothing about the lanes, while an
        // empty list says that none is live. The task states are likewise left unset when the map
        // is empty.
        MessagesFeed page = pageOf({}, 5);
        page.live = std::move(lives);
        if (!states.isEmpty())
            page.taskStates = std::move(states);
        store().reconcile(page);
    }
};

// A label such as #7 gives a key by task: lane:task:7:3:0 carries task 7 and message 3. A lane
// without a label is keyed by its run id. For an anchor that is not loaded, 99 here, the live lane
// run_z still shows, at the end, while the finished run_gone gets no row.
TEST_F(LanesTest, RowsPutEachLaneUnderItsMessage)
{
    reconcile(
        QList<LiveLane> {live(u"run_a"_s, u"#7"_s, 3, u"Reading the quotes"_s), live(u"run_z"_s, {}, 99)});
    store().archive(lane(u"run_h"_s, u"#5"_s, 5, {u"Done with it"_s}, true));
    store().archive(lane(u"run_gone"_s, u"#6"_s, 99, {u"Not loaded"_s}, true));
    EXPECT_EQ(rowIdsOf(store()),
        (QStringList {u"seq:1"_s, u"seq:2"_s, u"seq:3"_s, u"lane:task:7:3:0"_s, u"seq:4"_s, u"seq:5"_s,
            u"lane:task:5:5:0"_s, u"lane:run_z:99:0"_s}));
}

// Two runs of one task under one message would share a row id; the list needs one key per row.
TEST_F(LanesTest, TwoRunsOfOneTaskGetTwoRowIds)
{
    // Same task and same anchor, so both runs would come to lane:task:12:4:0; the second is
    // expected to have its run id added.
    reconcile(QList<LiveLane> {
        live(u"run_a"_s, u"#12"_s, 4, u"First run"_s), live(u"run_b"_s, u"#12"_s, 4, u"Second run"_s)});
    ASSERT_EQ(store().lanes().size(), 2);
    const QStringList ids = rowIdsOf(store());
    EXPECT_TRUE(ids.contains(u"lane:task:12:4:0"_s));
    EXPECT_TRUE(ids.contains(u"lane:task:12:4:0:run_b"_s));
    // A set drops duplicates, so equal sizes prove that every row id, messages included, is there
    // once.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(LanesTest, TextOnlyChangesArePacedAndStructuralOnesShowAtOnce)
{
    QSignalSpy shown(&store(), &ChatStore::rowsChanged);
    store().upsert(u"run_a"_s, u"#3"_s, u"Reading"_s, std::nullopt);
    // Opening a lane may signal more than once, so the later checks count from here and not from
    // 1.
    const int opened = int(shown.count());
    EXPECT_GE(opened, 1); // a new lane shows at once
    store().upsert(u"run_a"_s, {}, u"Reading the first quote"_s, std::nullopt);
    store().upsert(u"run_a"_s, {}, u"Reading the second quote"_s, std::nullopt);
    EXPECT_EQ(shown.count(), opened); // held for the pace
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() > opened; }));
    EXPECT_EQ(shown.count(), opened + 1); // both updates in one show
    // A finished lane shows at once, in the middle of a pace.
    store().upsert(u"run_a"_s, {}, u"Reading the third quote"_s, std::nullopt);
    // Taken while the third text is still held back, and no event loop runs before the next check,
    // so a rise can only come from within finishActivity.
    const int before = int(shown.count());
    store().finishActivity(u"run_a"_s, u"completed"_s);
    EXPECT_GT(shown.count(), before);
    ASSERT_EQ(store().activityHistory().size(), 1);
    EXPECT_EQ(store().activityHistory()[0].outcome, u"completed"_s);
}

TEST_F(LanesTest, ModelChangesALaneRowInPlace)
{
    // Every row of the store, as a list with room for all of them draws them.
    ChatListModel model(store());
    // The model does not follow the store by itself here; this connection hands it the rows and
    // keys at each change.
    QObject::connect(&store(), &ChatStore::rowsChanged, &model, [&] {
        model.setShown({store().rows(), store().rowKeys()}, false, false);
    });
    store().upsert(u"run_a"_s, u"#3"_s, u"Reading"_s, std::nullopt);
    // 7 rows: five messages, one lane and the end marker.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 7; })); // and the end marker
    // Both spies start after the lane has its row, so the insertion is not counted and only the
    // text change is.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    store().upsert(u"run_a"_s, {}, u"Reading the report"_s, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }));
    EXPECT_EQ(reset.count(), 0);
    // The first argument of dataChanged is the top left index, here the changed lane's row.
    const QModelIndex row = changed.first().at(0).value<QModelIndex>();
    EXPECT_TRUE(model.data(row, ChatListModel::LaneRole).toBool());
    EXPECT_TRUE(model.data(row).toString().contains(u"Reading the report"_s));
}

struct KeeperCase
{
    const char *name;
    qsizetype highest; // 1-based lane with the highest event cursor
    QStringList expectedFront;
};

class Keeper : public testing::TestWithParam<KeeperCase>
{
};

// Of 130 lanes the plain cut is expected to begin at run_11, which leaves the newest 120. If run_3
// has the highest cursor it falls outside the cut and is put in front of run_11; if run_125 has
// it, the cut already holds it and nothing is added. Losing that lane would lose the highest
// cursor along with it.
TEST_P(Keeper, KeepsTheHighestCursorWhenTheKeptLanesLackIt)
{
    QList<Lane> history;
    for (qsizetype i = 1; i <= 130; ++i) {
        Lane l = lane(u"run_%1"_s.arg(i), u"#%1"_s.arg(i), i, {u"step"_s}, true);
        // The other cursors go up to 130 at most, so 10000 is the highest wherever it is put.
        l.eventCursor = i == GetParam().highest ? 10000 : i;
        history.append(l);
    }
    const QList<Lane> kept = ChatStore::keptHistory(history);
    QStringList front;
    for (qsizetype i = 0; i < 2; ++i)
        front.append(kept[i].id);
    EXPECT_EQ(front, GetParam().expectedFront);
    EXPECT_EQ(kept.last().id, u"run_130"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, Keeper,
    testing::Values(KeeperCase {"third_is_kept", 3, {u"run_3"_s, u"run_11"_s}},
        KeeperCase {"kept_lane_holds_it", 125, {u"run_11"_s, u"run_12"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanesTest, HistoryIsSavedOnceAndComesBackFinishedAfterARestart)
{
    // This lane stays live on purpose: it must be saved too, though only run_h is in the history.
    store().upsert(u"run_a"_s, u"#3"_s, u"Reading the quotes"_s, std::nullopt);
    store().archive(lane(u"run_h"_s, u"#2"_s, 2, {u"Compared two quotes"_s}, true));
    const QString file = Transcript::file(u"demo"_s, 2) + u".activity"_s;
    EXPECT_FALSE(QFile::exists(file)); // the write waits 0.4 s for more changes
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }));
    Transcript::settleForTesting();
    const QJsonArray written = QJsonDocument::fromJson([&] {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        return in.readAll();
    }())
                                   .array();
    ASSERT_EQ(written.size(), 2); // the history, then the live lane
    EXPECT_EQ(written[0].toObject().value(u"id"_s).toString(), u"run_h"_s);

    // Stands for the restart: the store forgets its lanes, and activating it again can bring them
    // back only from the file.
    ChatStore::resetForTesting();
    store().activate();
    // run_a was live when it was written and returns in the history, so two lanes are expected
    // there and no live one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store().activityHistory().size() == 2; }));
    for (const Lane &l : store().activityHistory())
        EXPECT_TRUE(l.finished);
    EXPECT_TRUE(store().lanes().isEmpty());
}

TEST_F(LanesTest, SavesWithinTheQuietTimeWriteOnce)
{
    const QString file = Transcript::file(u"demo"_s, 2) + u".activity"_s;
    for (int i = 0; i < 10; ++i) {
        store().archive(lane(u"run_%1"_s.arg(i), u"#%1"_s.arg(i + 1), 2, {u"Step %1"_s.arg(i)}, true));
        // Each of these asks for a save within the quiet time of the one before, and together they
        // must lead to a single write.
        store().saveActivity();
    }
    // Not saved by itself: the one pending write takes it along, as it writes the state of its moment.
    store().archive(lane(u"run_10"_s, u"#11"_s, 2, {u"Last step"_s}, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(file); }));
    Transcript::settleForTesting();
    // Every write replaces the file by a new one; a second write would give another inode.
    const auto inodeOf = [&file] {
        struct stat info
        {
        };
        // The type needs the word struct, because the function stat has the same name. A file that
        // cannot be looked up gives 0.
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
    };
    const auto first = inodeOf();
    // A second write would have begun by the end of three quiet times begun after the first.
    quietAfter(standin(), 3 * 0.4);
    Transcript::settleForTesting();
    EXPECT_EQ(inodeOf(), first);
    // 11 lanes: ten from the loop and run_10, which was archived without a save call of its own.
    EXPECT_EQ(Transcript::readActivity(file).size(), 11);
}

// The second page sets runs and leaves live unset. It must neither open a lane for run_b nor end
// run_a, which it does not mention.
TEST_F(LanesTest, RunsWithoutLiveChangeNoLane)
{
    reconcile(QList<LiveLane> {live(u"run_a"_s, u"#7"_s, 3, u"Working"_s)});
    MessagesFeed page = pageOf({}, 5);
    page.runs = QList<LiveLane> {live(u"run_b"_s, u"#8"_s, 4)};
    store().reconcile(page);
    ASSERT_EQ(store().lanes().size(), 1);
    EXPECT_EQ(store().lanes()[0].id, u"run_a"_s);
}

TEST_F(LanesTest, TaskThatMovedOnFinishesItsLane)
{
    reconcile(QList<LiveLane> {live(u"run_a"_s, u"#7"_s, 3, u"Checking the roof"_s)});
    // The page still lists run_a as live, but the state of task 7 names run_b as its run, and that
    // counts for more than the list. The state's key is the bare number, without the # of the
    // label.
    reconcile(QList<LiveLane> {live(u"run_a"_s, u"#7"_s, 3, u"Checking the roof"_s)},
        {{u"7"_s, TaskActivityState {u"run_b"_s, u"running"_s, std::nullopt}}});
    EXPECT_TRUE(store().lanes().isEmpty());
    ASSERT_EQ(store().activityHistory().size(), 1);
    EXPECT_EQ(store().activityHistory()[0].id, u"run_a"_s);
}

// The lane under test is always run_a, so a runId of run_b means that the task has moved on to
// another run.
struct OutcomeCase
{
    const char *name;
    std::optional<QString> before;
    QString status;
    QString runId;
    std::optional<QString> after;
};

// LanesTest is a plain fixture, so the parameter comes in through WithParamInterface beside it.
class HistoryOutcome : public LanesTest, public testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(HistoryOutcome, FollowsTheTaskState)
{
    Lane done = lane(u"run_a"_s, u"#9"_s, 2, {u"Booked"_s}, true);
    done.outcome = GetParam().before;
    store().archive(done);
    // With no live list in the page, the task state is the only thing that can change the outcome.
    reconcile(
        std::nullopt, {{u"9"_s, TaskActivityState {GetParam().runId, GetParam().status, std::nullopt}}});
    ASSERT_EQ(store().activityHistory().size(), 1);
    EXPECT_EQ(store().activityHistory()[0].outcome, GetParam().after);
}

// Once run_b has taken over, completed stays as it was, but error becomes continued, since the
// task went on after all. While the task still names run_a, a status that ends it, such as
// blocked, becomes the outcome, and running leaves it unset.
INSTANTIATE_TEST_SUITE_P(Rows, HistoryOutcome,
    testing::Values(
        OutcomeCase {"superseded_completed_stays", u"completed"_s, u"running"_s, u"run_b"_s, u"completed"_s},
        OutcomeCase {"superseded_error_continues", u"error"_s, u"running"_s, u"run_b"_s, u"continued"_s},
        OutcomeCase {"terminal_status_is_the_outcome", std::nullopt, u"blocked"_s, u"run_a"_s, u"blocked"_s},
        OutcomeCase {"running_changes_nothing", std::nullopt, u"running"_s, u"run_a"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanesTest, FinishedLaneListedAgainComesBackLive)
{
    store().archive(lane(u"run_a"_s, u"#4"_s, 2, {u"Ordered the tiles"_s}, true));
    // The page gives no anchor, so the lane must take message 2 and its earlier summary from the
    // history entry, which then goes away.
    reconcile(QList<LiveLane> {live(u"run_a"_s, u"#4"_s, std::nullopt, u"Checking delivery"_s)});
    ASSERT_EQ(store().lanes().size(), 1);
    EXPECT_TRUE(store().activityHistory().isEmpty());
    EXPECT_EQ(store().lanes()[0].after, 2);
    EXPECT_TRUE(store().lanes()[0].summaries.contains(u"Ordered the tiles"_s));
}

TEST_F(LanesTest, MergingThePageTwiceAnnouncesNothing)
{
    const QList<LiveLane> page {live(u"run_a"_s, u"#4"_s, 3, u"Reading"_s)};
    reconcile(page);
    // The anchors are kept in the defaults under the user's name, as a map from run id to message
    // number: run_a to 3.
    const QVariant anchors = Defaults::value(u"chat.laneAnchors.demo"_s);
    EXPECT_EQ(anchors.toMap().value(u"run_a"_s).toLongLong(), 3);
    // Made after the first merge, so it counts only what the repeat announces.
    QSignalSpy shown(&store(), &ChatStore::rowsChanged);
    reconcile(page);
    EXPECT_EQ(shown.count(), 0);
}

TEST_F(LanesTest, UnlistedLaneIsKeptForItsTaskOrArchived)
{
    // Both lanes hang under message 3 and both are missing from the next page. run_a has a task
    // label and stays live; x1 has none and goes to the history.
    reconcile(
        QList<LiveLane> {live(u"run_a"_s, u"#4"_s, 3, u"Reading"_s), live(u"x1"_s, {}, 3, u"Side work"_s)});
    reconcile(QList<LiveLane> {});
    ASSERT_EQ(store().lanes().size(), 1); // its key names a task
    EXPECT_EQ(store().lanes()[0].id, u"run_a"_s);
    ASSERT_EQ(store().activityHistory().size(), 1);
    EXPECT_EQ(store().activityHistory()[0].id, u"x1"_s);
}

TEST_F(LanesTest, ActivityRecordsOpenAndFinishLanes)
{
    MessagesFeed page = pageOf({}, 5);
    ActivityUpdate first;
    first.seq = 1;
    first.id = u"run_r"_s;
    first.label = u"#21"_s;
    first.text = u"Reading the invoice"_s;
    // A copy of the first record with the same run id, so it ends the lane that the first one
    // opened and does not make a second.
    ActivityUpdate done = first;
    done.seq = 2;
    done.text = u"Sent the reminder"_s;
    done.finished = true;
    done.outcome = u"completed"_s;
    page.activity = QList<ActivityUpdate> {first};
    page.activityCursor = 1;
    // The page is copied into the shared pointer, so changing it below for the next round does not
    // touch what was handed over here.
    run(store().absorbActivity(std::make_shared<const MessagesFeed>(page)));
    ASSERT_EQ(store().lanes().size(), 1);
    EXPECT_EQ(store().lanes()[0].after, 5); // no anchor given: the last server message
    page.activity = QList<ActivityUpdate> {done};
    page.activityCursor = 2;
    run(store().absorbActivity(std::make_shared<const MessagesFeed>(page)));
    EXPECT_TRUE(store().lanes().isEmpty());
    ASSERT_EQ(store().activityHistory().size(), 1);
    EXPECT_EQ(store().activityHistory()[0].outcome, u"completed"_s);
    EXPECT_EQ(store().activityCursor(), 2);
    // The same records again change nothing.
    run(store().absorbActivity(std::make_shared<const MessagesFeed>(page)));
    EXPECT_EQ(store().activityHistory().size(), 1);
}

// Sets no label, so these runs name no task; a test that needs one adds it to the record.
ActivityUpdate record(qint64 seq, QString id, QString text, bool finished = false)
{
    ActivityUpdate update;
    update.seq = seq;
    update.id = std::move(id);
    update.text = std::move(text);
    update.finished = finished;
    return update;
}

// A page of activity moves the rows once when it changes the lanes, and not at all when it brings
// again what was taken in already: every move lays out the whole conversation and rebuilds the
// lanes' bubbles, and a page brought again on every poll must not do that each time.
TEST_F(LanesTest, ActivityPageMovesTheRowsOnceAndARepeatNotAtAll)
{
    struct Case
    {
        const char *name;
        QList<ActivityUpdate> records;
        int firstMoves;
    };
    const QList<Case> cases {
        {"one live lane", {record(1, u"run_a"_s, u"Reading"_s)}, 1},
        {"three live lanes",
            {record(1, u"run_a"_s, u"Reading"_s), record(2, u"run_b"_s, u"Writing"_s),
                record(3, u"run_c"_s, u"Checking"_s)},
            1},
        {"a lane that opens and ends",
            {record(1, u"run_a"_s, u"Reading"_s), record(2, u"run_a"_s, u"Done reading"_s, true)}, 1},
        // Ends with nothing to keep: no history lane, and nothing to show either time.
        {"a run that ends empty", {record(1, u"run_e"_s, {}, true)}, 0},
    };
    // The store is not reset between the cases and its cursor moves on, so each case starts after
    // the last seq used. The cases' own numbers 1, then 1 to 3, then 1 and 2, then 1 become 1, 2
    // to 4, 5 and 6, and 7. With the numbers left as written, later cases would look like repeats.
    qint64 seq = 0;
    // Taken by value, because the loop rewrites the records of a constant list.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's runs and records are its own, after those of the cases before.
        for (ActivityUpdate &update : c.records) {
            // Gives ids such as run_a_one_live_lane, so that run_a of one case is not taken for
            // the run of another.
            update.id += u'_' + QString::fromLatin1(c.name).replace(u' ', u'_');
            update.seq += seq;
        }
        seq = c.records.last().seq;
        MessagesFeed page = pageOf({}, 5);
        page.activity = c.records;
        page.activityCursor = c.records.last().seq;
        const auto shared = std::make_shared<const MessagesFeed>(page);
        QSignalSpy moved(&store(), &ChatStore::rowsChanged);
        run(store().absorbActivity(shared));
        EXPECT_EQ(moved.count(), c.firstMoves);
        // Kept to compare whole lanes after the repeat: a count of signals alone would miss a
        // change made without announcing it.
        const QList<Lane> lanes = store().lanes();
        const QList<Lane> history = store().activityHistory();
        moved.clear();
        run(store().absorbActivity(shared));
        EXPECT_EQ(moved.count(), 0);
        EXPECT_EQ(store().lanes(), lanes);
        EXPECT_EQ(store().activityHistory(), history);
    }
}

// A page that brings thousands of runs of one task at once is worked in without holding the
// window: each run meets only the lanes it could be joined to, not the whole history each time.
TEST_F(LanesTest, APageOfThousandsOfRunsOfOneTaskIsTakenInWithoutAFreeze)
{
    constexpr int runs = 4000;
    QList<ActivityUpdate> records;
    for (int i = 0; i < runs; ++i) {
        // Runs with an odd i arrive finished and the even ones live, 2000 of each, with seq
        // running from 1 to 4000.
        ActivityUpdate update = record(i + 1, u"run_many_%1"_s.arg(i), u"Step %1"_s.arg(i), i % 2 == 1);
        // One label for all the runs, so they all belong to task 7, which is the costly case for
        // finding a lane to join.
        update.label = u"#7"_s;
        if (update.finished)
            update.outcome = u"completed"_s;
        records.append(update);
    }
    MessagesFeed page = pageOf({}, 5);
    page.activity = records;
    page.activityCursor = runs;
    // Processor time of this thread, not time on the clock, so a busy machine or a wait inside the
    // task does not count against the limit.
    const double from = threadCpuMs();
    run(store().absorbActivity(std::make_shared<const MessagesFeed>(page)));
    const double spent = threadCpuMs() - from;
    // Every second run still goes: the newest of them are the live lanes, the rest is history.
    ASSERT_EQ(store().lanes().size(), ChatLanes::mostLive);
    // The highest even i is 3998, so the newest live run must be among those kept, and last.
    EXPECT_EQ(store().lanes().last().id, u"run_many_%1"_s.arg(runs - 2));
    // 2000 lanes, as many as arrived finished, beginning with i = 1. That is far above the 120 the
    // Keeper rows lead one to expect from keptHistory, so the list held in memory is not cut that
    // way here.
    ASSERT_EQ(store().activityHistory().size(), runs / 2);
    EXPECT_EQ(store().activityHistory().first().id, u"run_many_1"_s);
    EXPECT_EQ(store().activityCursor(), runs);
    EXPECT_LT(spent, 1500.0) << "the main thread computed " << spent << " ms";
}

} // namespace

} // namespace chat_lanes_test_file
