#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stop_token>

#include "knowledge/graph/knowledge_store.h"
#include "net/shared_network.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/thread_clock.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace knowledge_store_test {

namespace {

const QString mapPath = u"webapi/memory/map"_s;

// Repeated ids count once here, which lets the result be compared with the keys of the positions
// even for a graph with duplicate nodes.
QSet<QString> idsOf(const KnowledgeMap &map)
{
    QSet<QString> ids;
    for (const KnowledgeNode &node : map.nodes)
        ids.insert(node.id);
    return ids;
}

QSet<QString> keysOf(const KnowledgeGeometry::Positions &positions)
{
    // Kept in a variable because keys() builds a new list at each call, and both iterators must
    // come from the same one.
    const auto keys = positions.keys();
    return {keys.cbegin(), keys.cend()};
}

class KnowledgeStoreTest : public SignedInTest
{
};

TEST_F(KnowledgeStoreTest, LoadPublishesMapPositionsAndFocusTogether)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    // Every time the store speaks, a view must find a positioned map or nothing at all.
    int torn = 0;
    // Connected before the first load so that the signals sent while loading are checked too, not
    // just the final one. Two empty sets are equal, so a store with nothing to show passes.
    QObject::connect(&store, &KnowledgeStore::changed, [&] {
        if (keysOf(store.positions()) != idsOf(store.map()))
            ++torn;
    });
    run(store.load({}));
    EXPECT_FALSE(store.loading());
    EXPECT_TRUE(store.failure().isEmpty());
    EXPECT_TRUE(store.focus().isEmpty());
    // The whole graph comes back cut short and the one around a label does not. Other tests use
    // this flag to tell which of the two replies was published.
    EXPECT_TRUE(store.map().truncated);
    ASSERT_FALSE(store.map().nodes.isEmpty());
    EXPECT_EQ(keysOf(store.positions()), idsOf(store.map()));
    EXPECT_EQ(torn, 0);

    run(store.load(u"Tel Aviv"_s));
    EXPECT_EQ(store.focus(), u"Tel Aviv"_s);
    EXPECT_FALSE(store.map().truncated);
    EXPECT_TRUE(idsOf(store.map()).contains(u"Tel Aviv"_s));
    EXPECT_EQ(keysOf(store.positions()), idsOf(store.map()));
    EXPECT_EQ(torn, 0);
}

TEST_F(KnowledgeStoreTest, OlderLoadAnsweringLastPublishesNothing)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    standin().delay(mapPath, 400, 1); // holds the first request only
    QCoro::Task<> older = store.load(u"Tel Aviv"_s);
    // The newer load may start only after the server has seen the older request; otherwise the
    // single delay could fall on the newer one and the replies would come in the wrong order.
    ASSERT_TRUE(waitUntil([&] { return standin().count(mapPath) == 1; }));
    QCoro::Task<> newer = store.load({});
    run(std::move(newer));
    EXPECT_FALSE(store.loading());
    EXPECT_TRUE(store.focus().isEmpty());
    // Copies, taken while the older reply is still held, to compare with the store once that reply
    // has arrived.
    const KnowledgeMap whole = store.map();
    const KnowledgeGeometry::Positions placed = store.positions();
    ASSERT_FALSE(whole.nodes.isEmpty());

    run(std::move(older));
    // Both requests did reach the server, so the older load was passed over on its answer and not
    // for want of a request.
    EXPECT_EQ(standin().count(mapPath), 2);
    EXPECT_TRUE(store.focus().isEmpty());
    EXPECT_EQ(store.map(), whole);
    EXPECT_EQ(store.positions(), placed);
    EXPECT_FALSE(store.loading());
}

TEST_F(KnowledgeStoreTest, LoadingStaysTrueUntilTheNewestLoadEnds)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    standin().delay(mapPath, 150, 1);
    QCoro::Task<> older = store.load(u"Tel Aviv"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(mapPath) == 1; }));
    // Scripted after the first request was seen, so this delay applies to the second. With 150 ms
    // for the older and 600 ms for the newer, there is a stretch in which only the newer load is
    // open.
    standin().delay(mapPath, 600, 1); // the newer request answers last
    QCoro::Task<> newer = store.load({});
    run(std::move(older));
    // The older load has ended but must not switch loading off, as that belongs to the newest
    // load.
    EXPECT_TRUE(store.loading());
    EXPECT_TRUE(store.map().nodes.isEmpty()) << "the older load published";
    EXPECT_TRUE(store.focus().isEmpty());

    run(std::move(newer));
    EXPECT_FALSE(store.loading());
    EXPECT_FALSE(store.map().nodes.isEmpty());
    EXPECT_TRUE(store.focus().isEmpty());
}

// A layout that holds the first map it is given until the test lets it go, so that a newer load
// can start while an older one is being laid out.
class HeldLayout
{
public:
    HeldLayout()
    {
        // The hook is static and so serves every store in the process. It captures this, which is
        // why the destructor must take it out again.
        KnowledgeStore::setLayoutForTesting([this](const KnowledgeMap &map) {
            // Only the first caller waits. A promise hands out its future once, and a second
            // get_future() would throw; the exchange also lets the newer load's layout run
            // straight through.
            if (!m_entered.exchange(true))
                m_release.get_future().wait();
            // After the wait the real layout runs, so the overtaken load reaches its end with a
            // full result that it could have published.
            return KnowledgeGeometry::layout(map);
        });
    }
    // The order matters. The held worker is let go first, or waiting for the pool would never end;
    // the hook is cleared next; then the pool is drained, because a worker may still be using this
    // object's members. It also covers a test that leaves early on a failed ASSERT.
    ~HeldLayout()
    {
        release();
        KnowledgeStore::setLayoutForTesting({});
        QThreadPool::globalInstance()->waitForDone();
    }
    bool entered() const { return m_entered; }
    void release()
    {
        // Called by the test and again by the destructor. Setting a promise twice throws, so the
        // first call alone gets through.
        if (!m_released.exchange(true))
            m_release.set_value();
    }

private:
    // Atomic because the layout sets it on a worker while the test polls it from the main thread.
    std::atomic<bool> m_entered = false;
    std::atomic<bool> m_released = false;
    std::promise<void> m_release;
};

// An older load overtaken while its graph was laid out published its map and ended `loading`
// while the newer load was still on its way.
TEST_F(KnowledgeStoreTest, LoadOvertakenDuringItsLayoutPublishesNothing)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    // Declared after the store and before the tasks, so on the way out the tasks go first, then
    // the hook, then the store.
    HeldLayout held;
    QCoro::Task<> older = store.load(u"Tel Aviv"_s);
    // Once the layout has been entered, the older reply has been received and decoded. The
    // overtaking thus happens in the layout step, past any check made when the reply arrives.
    ASSERT_TRUE(waitUntil([&] { return held.entered(); }));
    standin().delay(mapPath, 300, 1); // the newer reply comes after the older load has ended
    QCoro::Task<> newer = store.load({});
    held.release();
    run(std::move(older));
    EXPECT_TRUE(store.loading());
    EXPECT_TRUE(store.map().nodes.isEmpty()) << "the overtaken load published";
    EXPECT_TRUE(store.positions().isEmpty());
    EXPECT_TRUE(store.focus().isEmpty());

    run(std::move(newer));
    EXPECT_FALSE(store.loading());
    EXPECT_TRUE(store.map().truncated); // the whole graph, not the one around the label
    EXPECT_EQ(keysOf(store.positions()), idsOf(store.map()));
    EXPECT_TRUE(store.focus().isEmpty());
}

// A request that the app's network aborts (its connections ended, as at sign-out or quit) is no
// failure of the graph: the store says nothing and keeps what it shows.
TEST_F(KnowledgeStoreTest, RequestAbortedByTheNetworkIsSilence)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    run(store.load(u"Tel Aviv"_s));
    const KnowledgeMap shown = store.map();
    ASSERT_FALSE(shown.nodes.isEmpty());
    // The five seconds keep the request open until it is aborted below; the test does not wait
    // them out.
    standin().delay(mapPath, 5000, 1);
    QCoro::Task<> load = store.load({});
    // Two, because the load that put the graph on show was the first request. Aborting before the
    // second is seen could find nothing open.
    ASSERT_TRUE(waitUntil([&] { return standin().count(mapPath) == 2; }));
    SharedNetwork::abortOpenForTesting();
    run(std::move(load));
    EXPECT_TRUE(store.failure().isEmpty()) << store.failure().toStdString();
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.map(), shown);
    // The focus of the abandoned load, which was empty, must not replace the one that belongs to
    // the graph still shown.
    EXPECT_EQ(store.focus(), u"Tel Aviv"_s);
}

TEST_F(KnowledgeStoreTest, StoppedCallerPublishesNothingAndShowsNoFailure)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    standin().delay(mapPath, 200, 1);
    std::stop_source stop;
    QCoro::Task<> load = store.load({}, stop.get_token());
    // The stop comes after the load has begun, so it is the running load that must notice it.
    // loading still has to end, though nothing is published.
    stop.request_stop();
    run(std::move(load));
    EXPECT_TRUE(store.map().nodes.isEmpty());
    EXPECT_TRUE(store.positions().isEmpty());
    EXPECT_TRUE(store.failure().isEmpty());
    EXPECT_FALSE(store.loading());
}

// The page that owned the store closed while the graph was on its way.
TEST_F(KnowledgeStoreTest, StoreGoneBeforeTheReplyIsLeftAlone)
{
    // Held by pointer so that the store can be destroyed while its load is open.
    auto store = std::make_unique<KnowledgeStore>(KnowledgeSource::Memory);
    standin().delay(mapPath, 200, 1);
    QCoro::Task<> load = store->load({});
    ASSERT_TRUE(waitUntil([&] { return standin().count(mapPath) == 1; }));
    store.reset();
    // The task must still finish after its store is gone, without touching any member of it.
    run(std::move(load));
    // The late reply is written and read after the store went; a load after it still works.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(mapPath) == 1; }));
    KnowledgeStore again(KnowledgeSource::Memory);
    run(again.load({}));
    EXPECT_EQ(standin().count(mapPath), 2);
    EXPECT_FALSE(again.map().nodes.isEmpty());
    EXPECT_TRUE(again.failure().isEmpty());
}

TEST_F(KnowledgeStoreTest, StartSendsOneRequestHoweverOftenItIsCalled)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    store.start();
    // True straight after the call, before the event loop has run. The second start() therefore
    // meets an open load, and the third a finished one; neither may send a request.
    EXPECT_TRUE(store.loading());
    store.start();
    ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
    store.start();
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(standin().count(mapPath), 1);
    EXPECT_FALSE(store.map().nodes.isEmpty());
}

TEST_F(KnowledgeStoreTest, EmptyReplyIsAnEmptyGraphNotAFailure)
{
    // An empty object decodes to the starting map, so nothing is shown and nothing is reported. A
    // graph without nodes is a valid answer.
    standin().answer(mapPath, 200, "{}");
    KnowledgeStore store(KnowledgeSource::Memory);
    run(store.load({}));
    EXPECT_EQ(store.map(), KnowledgeMap {});
    EXPECT_TRUE(store.positions().isEmpty());
    EXPECT_TRUE(store.failure().isEmpty());
}

TEST_F(KnowledgeStoreTest, SkillsGraphComesFromTheSkillsOverview)
{
    KnowledgeStore store(KnowledgeSource::Skills);
    run(store.load(u"x"_s));
    EXPECT_EQ(standin().count(u"webapi/skills/overview"_s), 1);
    EXPECT_EQ(standin().count(mapPath), 0);
    EXPECT_EQ(store.focus(), u"x"_s); // kept though the overview does not take it
    EXPECT_TRUE(store.failure().isEmpty());
    // Collects the kinds as a set, so the check asks which kinds occur and not how many nodes
    // there are of each.
    QSet<QString> kinds;
    for (const KnowledgeNode &node : store.map().nodes)
        kinds.insert(node.kind);
    EXPECT_EQ(kinds, (QSet<QString> {u"skill"_s, u"pattern"_s}));
    EXPECT_EQ(keysOf(store.positions()), idsOf(store.map()));
}

// A large graph with repeated ids, self-links and edges to missing nodes: laid out on a worker
// while the window keeps answering.
TEST_F(KnowledgeStoreTest, LargeFaultyGraphIsLaidOutWithoutFreezingTheWindow)
{
    QJsonArray nodes;
    QJsonArray edges;
    constexpr int count = 1500;
    for (int i = 0; i < count; ++i) {
        // Ids run from n0 to n1489; for i = 1490 to 1499 the remainder is 0 to 9, which repeats n0
        // to n9.
        nodes.append(QJsonObject {{u"id"_s, u"n%1"_s.arg(i % (count - 10))}}); // the last ten repeat
        // i = 0 links n0 to itself. Sources n1490 to n1499 name nodes that do not exist, since
        // those ten places hold the repeated ids.
        edges.append(QJsonObject {{u"source"_s, u"n%1"_s.arg(i)}, {u"target"_s, u"n%1"_s.arg(i / 2)}});
        // Adds 30 edges (i = 0, 50, up to 1450) to a node that is not there, written in the from
        // and to spelling so that both forms meet in one reply.
        if (i % 50 == 0)
            edges.append(QJsonObject {{u"from"_s, u"n%1"_s.arg(i)}, {u"to"_s, u"missing"_s}});
    }
    const QJsonObject reply {{u"nodes"_s, nodes}, {u"edges"_s, edges}};
    standin().answer(mapPath, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact));

    KnowledgeStore store(KnowledgeSource::Memory);
    LongestStall stall;
    run(store.load({}), std::chrono::milliseconds(20000));
    // Read before the checks below, so that the time they take to compare large sets is not
    // counted as a stall.
    const qint64 longest = stall.longest();
    stall.stop();

    EXPECT_TRUE(store.failure().isEmpty());
    // 1490 positions: one for each distinct id, none for the repeats or for "missing".
    EXPECT_EQ(store.positions().size(), count - 10);
    EXPECT_EQ(keysOf(store.positions()), idsOf(store.map()));
    // Laying the graph out on the window's thread would keep it busy for seconds.
    EXPECT_LT(longest, 250) << "the main thread computed for " << longest << " ms at a stretch";
}

// ---- what is asked for

struct PathCase
{
    const char *name;
    KnowledgeSource source;
    QString focus;
    QString path;
};
class KnowledgePaths : public testing::TestWithParam<PathCase>
{
};

TEST_P(KnowledgePaths, FocusGoesInAsOneWholeValue)
{
    // path() is static and needs no store or server, so the escaping is checked by itself here;
    // LabelReachesTheServiceWhole checks it over the wire.
    EXPECT_EQ(KnowledgeStore::path(GetParam().source, GetParam().focus), GetParam().path);
}

// Each character that has a meaning in a query must be escaped: a bare & would start a second
// item, a # would cut the rest off as a fragment, and a + may be read as a space. Hebrew goes as
// UTF-8, two bytes a letter, so four letters give eight escapes. An empty focus sends no label but
// keeps the question mark.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgePaths,
    testing::Values(PathCase {"wholeGraph", KnowledgeSource::Memory, {}, u"webapi/memory/map?"_s},
        PathCase {"space", KnowledgeSource::Memory, u"a b"_s, u"webapi/memory/map?label=a%20b"_s},
        PathCase {"ampersandAndSlash", KnowledgeSource::Memory, u"R&D / Labs"_s,
            u"webapi/memory/map?label=R%26D%20%2F%20Labs"_s},
        PathCase {
            "plusAndHash", KnowledgeSource::Memory, u"C++ #1"_s, u"webapi/memory/map?label=C%2B%2B%20%231"_s},
        PathCase {"hebrew", KnowledgeSource::Memory, u"אילת"_s,
            u"webapi/memory/map?label=%D7%90%D7%99%D7%9C%D7%AA"_s},
        PathCase {"skillsIgnoreTheFocus", KnowledgeSource::Skills, u"x"_s, u"webapi/skills/overview"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(KnowledgeStoreTest, LabelReachesTheServiceWhole)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    run(store.load(u"R&D / Labs"_s));
    const Standin::Seen seen = standin().last(mapPath);
    // The raw query shows what was sent, and the decoded item on the next line shows what the
    // service understands by it. The slash is escaped as well.
    EXPECT_EQ(seen.query, u"label=R%26D%20%2F%20Labs"_s);
    EXPECT_EQ(seen.queryItem(u"label"_s), u"R&D / Labs"_s);
    EXPECT_EQ(store.focus(), u"R&D / Labs"_s);
    EXPECT_TRUE(idsOf(store.map()).contains(u"R&D / Labs"_s));
}

// ---- failures

struct FailureCase
{
    const char *name;
    int status; // 0: the connection drops
    QByteArray body;
};
// SignedInTest already brings the base test class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class KnowledgeStoreFailures : public SignedInTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(KnowledgeStoreFailures, KeepTheGraphShownWithTheOneFailureText)
{
    KnowledgeStore store(KnowledgeSource::Memory);
    // A graph must be on show first, or "keeps what it shows" could not be told apart from showing
    // nothing.
    run(store.load(u"Tel Aviv"_s));
    const KnowledgeMap shown = store.map();
    const KnowledgeGeometry::Positions placed = store.positions();
    ASSERT_FALSE(shown.nodes.isEmpty());

    const FailureCase &row = GetParam();
    if (row.status == 0)
        standin().drop(mapPath);
    else
        standin().answer(mapPath, row.status, row.body);
    run(store.load({}));
    // Drops the scripted failure so that the load at the end of the test gets the usual reply.
    standin().clearScripts();
    EXPECT_EQ(store.failure(), u"The graph could not be loaded. You can try again."_s);
    EXPECT_FALSE(store.loading());
    EXPECT_EQ(store.map(), shown);
    EXPECT_EQ(store.positions(), placed);
    EXPECT_EQ(store.focus(), u"Tel Aviv"_s);

    // A new load clears the failure the moment it starts.
    QCoro::Task<> again = store.load(store.focus());
    // Checked before the task is run, so these two lines see only what load() does at the call
    // itself.
    EXPECT_TRUE(store.failure().isEmpty());
    EXPECT_TRUE(store.loading());
    run(std::move(again));
    EXPECT_TRUE(store.failure().isEmpty());
}

// Half of these are good HTTP replies with a bad body: a reply that does not decode counts as a
// failure just like a 500 or a lost connection. The server's own text, such as "Graph store is
// down", must not reach the store's failure.
INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeStoreFailures,
    testing::Values(FailureCase {"serverText", 500, R"({"error":"boom","detail":"Graph store is down"})"},
        FailureCase {"notFound", 404, {}}, FailureCase {"connectionLost", 0, {}},
        FailureCase {"nodeWithoutId", 200, R"({"nodes":[{"label":"x"}]})"},
        FailureCase {"degreeAsText", 200, R"({"nodes":[{"id":"a","degree":"3"}]})"},
        FailureCase {"sizeWithAFraction", 200, R"({"nodes":[{"id":"a","size":1.5}]})"},
        FailureCase {"edgeWithoutTarget", 200, R"({"nodes":[{"id":"a"}],"edges":[{"source":"a"}]})"},
        FailureCase {"notJson", 200, "<html>"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(KnowledgeStoreTest, SkillsOverviewWithoutGraphFails)
{
    // The overview is valid JSON, but the graph is a required member, so the decode fails and no
    // empty graph is shown in its place.
    standin().answer(u"webapi/skills/overview"_s, 200, R"({"totals":{"skills":3}})");
    KnowledgeStore store(KnowledgeSource::Skills);
    run(store.load({}));
    EXPECT_EQ(store.failure(), KnowledgeStore::failureText());
}

TEST_F(KnowledgeStoreTest, SignedOutFailsWithTheSameText)
{
    session().cookie.clear();
    KnowledgeStore store(KnowledgeSource::Memory);
    run(store.load({}));
    // Without the session cookie the load ends before any request goes out, yet the user reads the
    // same failure text.
    EXPECT_EQ(standin().count(mapPath), 0);
    EXPECT_EQ(store.failure(), KnowledgeStore::failureText());
}

} // namespace

} // namespace knowledge_store_test
