#include "knowledge/explorer/knowledge_explorer.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/title_bar.h"
#include "knowledge/explorer/explorer_graph.h"
#include "knowledge/explorer/explorer_node_list.h"
#include "knowledge/explorer/explorer_search.h"
#include "knowledge/explorer/explorer_search_bar.h"
#include "knowledge/explorer/explorer_selection.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/explorer/explorer_timeline_panel.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace knowledge_explorer_test {

namespace {

const QString mapPath = u"webapi/memory/map"_s;

// Without a value the flag is left out of the JSON, which is a different case from false: the
// table of empty maps tests absent, true and false separately.
QByteArray mapOf(const QJsonArray &nodes, std::optional<bool> graphAvailable = std::nullopt)
{
    QJsonObject map {{u"nodes"_s, nodes}, {u"edges"_s, QJsonArray()}};
    if (graphAvailable)
        map.insert(u"graph_available"_s, *graphAvailable);
    return QJsonDocument(map).toJson(QJsonDocument::Compact);
}

QJsonArray twoNodes()
{
    return QJsonArray {
        QJsonObject {{u"id"_s, u"a"_s}, {u"label"_s, u"Alpha"_s}, {u"created"_s, u"2024-01-01"_s}},
        QJsonObject {{u"id"_s, u"b"_s}, {u"label"_s, u"Beta"_s}, {u"created"_s, u"2024-01-02"_s}}};
}

// The explorer over a window of its own, as the memory page presents it; the window stands for
// the app's, and the appearance is day so that the explorer's night shows.
class KnowledgeExplorerTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Appearance::apply(u"day"_s);
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
        // Visibility and geometry checks on child widgets mean something only once the window is
        // on screen. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The pointer clears itself when the explorer is deleted, so a test that closed it already
        // skips this.
        if (explorer)
            explorer->dismiss();
        // Carries out the deletion that dismiss scheduled while the window and the stores still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
        // A test may leave a load running; it gets the chance to finish before the base fixture is
        // torn down.
        for (KnowledgeStore *store : {&memory, &skills})
            waitUntil([store] { return !store->loading(); });
        Appearance::resetForTesting();
        SignedInTest::TearDown();
    }

    KnowledgeExplorer &open(KnowledgeStore &store)
    {
        explorer = KnowledgeExplorer::present(&store, window.get());
        return *explorer;
    }
    void loadMemory(const QByteArray &map, const QString &focus = {})
    {
        standin().answer(mapPath, 200, map, "application/json", 1);
        run(memory.load(focus));
    }
    // Each kind of content carries its own object name, so this tells loading, failure, empty and
    // graph apart. It needs an open explorer.
    QString contentId() const { return explorer->content()->objectName(); }

    // Declared before the window and the explorer pointer, so the stores are destroyed after them.
    KnowledgeStore memory {KnowledgeSource::Memory};
    KnowledgeStore skills {KnowledgeSource::Skills};
    std::unique_ptr<QWidget> window;
    QPointer<KnowledgeExplorer> explorer;
};

TEST_F(KnowledgeExplorerTest, TheContentFollowsTheStoreLoadingFirstThenFailureThenGraphElseEmpty)
{
    // Opened while the first load runs: arranging, then the graph.
    standin().answer(mapPath, 200, mapOf(twoNodes()), "application/json", 1);
    // Returns with the load still running, which lets the explorer open on the progress view.
    memory.start();
    open(memory);
    EXPECT_TRUE(explorer->isVisible());
    EXPECT_EQ(explorer->geometry(), window->rect());
    EXPECT_EQ(contentId(), KnowledgeExplorer::loadingId());
    ASSERT_TRUE(waitUntil([this] { return !memory.loading(); }));
    // Nothing was called on the explorer in between; it changed its content by following the
    // store.
    EXPECT_EQ(contentId(), KnowledgeExplorer::graphId());

    // A failed load keeps the graph and its focus in the store, but the failure shows; "Try
    // again" shows the progress at once and asks for the focus of the graph the store holds.
    loadMemory(mapOf(twoNodes()), u"a"_s);
    standin().answer(mapPath, 500, "{}", "application/json", -1);
    // This load asks for no focus, so the "a" found below can only be left from the successful
    // load before it.
    run(memory.load({}));
    // Cleared before the retry gets its own answer, so that no leftover 500 can reach it.
    standin().clearScripts();
    ASSERT_EQ(memory.focus(), u"a"_s);
    ASSERT_EQ(memory.map().nodes.size(), 2);
    EXPECT_EQ(contentId(), KnowledgeExplorer::failedId());
    EXPECT_TRUE(explorer->content()->findChildren<QLabel *>().first()->text() == memory.failure());
    standin().answer(mapPath, 200, mapOf(twoNodes()), "application/json", 1);
    QTest::mouseClick(explorer->findChild<QAbstractButton *>(u"graph.retry"_s), Qt::LeftButton);
    // Checked without running the event loop: the progress has to appear within the click itself.
    EXPECT_EQ(contentId(), KnowledgeExplorer::loadingId());
    ASSERT_TRUE(waitUntil([this] { return !memory.loading(); }));
    // An empty focus here would mean that the retry had repeated the failed request instead of
    // asking for the graph still held.
    EXPECT_EQ(memory.focus(), u"a"_s);
    EXPECT_EQ(contentId(), KnowledgeExplorer::graphId());

    struct Row
    {
        const char *name;
        QJsonArray nodes;
        std::optional<bool> available;
        QString shown;
        QString detail;
    };
    const Row rows[] {
        {"absent", {}, std::nullopt, u"graph.empty"_s, ExplorerView::emptyDescription(std::nullopt)},
        {"available", {}, true, u"graph.empty"_s, u"Connections appear as this account learns."_s},
        {"unavailable", {}, false, u"graph.empty"_s,
            u"This account uses memory search, available on the Memory page."_s},
        // With nodes the flag is not looked at.
        {"nodesWithoutGraphView", twoNodes(), false, KnowledgeExplorer::graphId(), {}},
    };
    // The same explorer stays open for all rows, so each load also tests the change from the
    // content before it.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        loadMemory(mapOf(row.nodes, row.available));
        EXPECT_EQ(contentId(), row.shown);
        // Only the empty content is a Placeholder. The row that shows the graph has no detail text
        // and so never reaches the cast.
        if (!row.detail.isEmpty()) {
            EXPECT_EQ(static_cast<Placeholder *>(explorer->content())->detailLabel()->text(), row.detail);
        }
    }
}

TEST_F(KnowledgeExplorerTest, DoneStopsPlaybackClosesAndTheNextOpeningStartsAfresh)
{
    loadMemory(mapOf(twoNodes()));
    open(memory);
    // SetUp applied day, so night here is the explorer's doing.
    EXPECT_TRUE(Appearance::night());
    EXPECT_EQ(explorer->bar()->findChild<QAbstractButton *>(u"graph.done"_s)->text(), u"Done"_s);
    explorer->state()->selectNeighbor(u"a"_s);
    explorer->state()->zoomIn();
    explorer->state()->playPause();
    // Fetched while the explorer is open and usable only until the deferred deletes are delivered
    // below.
    ExplorerState *state = explorer->state();
    QSignalSpy gone(explorer.data(), &WindowOverlay::closed);
    QTest::mouseClick(explorer->findChild<QAbstractButton *>(u"graph.done"_s), Qt::LeftButton);
    // The signal comes during the click, before the explorer is deleted, so its state can still be
    // asked about playback.
    EXPECT_EQ(gone.count(), 1);
    EXPECT_FALSE(state->playing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(explorer.isNull());
    // The app's own tones come back.
    EXPECT_FALSE(Appearance::night());
    // What was loaded stays in the store.
    EXPECT_EQ(memory.map().nodes.size(), 2);

    open(memory);
    EXPECT_TRUE(explorer->state()->latest());
    EXPECT_FALSE(explorer->state()->playing());
    EXPECT_TRUE(explorer->state()->selected().isEmpty());
    // The first opening had zoomed in, so 1 shows that the zoom was not carried over.
    EXPECT_DOUBLE_EQ(explorer->state()->zoom(), 1);
    // Escape closes it as well.
    QTest::keyClick(explorer->focusWidget() ? explorer->focusWidget() : explorer.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(explorer.isNull());
}

TEST_F(KnowledgeExplorerTest, ThePanelsUnderTheGraphGiveWayToTheSearchAndTheResultsFollowTheQuery)
{
    loadMemory(mapOf(twoNodes()));
    open(memory);
    ExplorerState *state = explorer->state();
    EXPECT_FALSE(explorer->selection()->isVisible()); // nothing picked
    EXPECT_TRUE(explorer->timeline()->isVisible());
    EXPECT_FALSE(explorer->results()->isVisible());
    state->selectNeighbor(u"b"_s);
    EXPECT_TRUE(explorer->selection()->isVisible());

    // Searching hides the selection panel but keeps the selection: the panel is back as soon as
    // the search ends.
    state->setSearching(true);
    EXPECT_FALSE(explorer->selection()->isVisible());
    EXPECT_FALSE(explorer->timeline()->isVisible());
    EXPECT_TRUE(explorer->graph()->isVisible());
    // Even a query of spaces shows the results.
    state->setQuery(u"  "_s);
    EXPECT_TRUE(explorer->results()->isVisible());
    state->setQuery({});
    // The search is still on here; results depend on the query being non-empty, not on the search
    // mode alone.
    EXPECT_FALSE(explorer->results()->isVisible());

    // "Browse nodes" takes the keyboard from the search and opens the list over the explorer.
    QTest::mouseClick(explorer->findChild<QAbstractButton *>(u"graph.list"_s), Qt::LeftButton);
    EXPECT_FALSE(state->searching());
    ASSERT_NE(explorer->nodeList(), nullptr);
    EXPECT_TRUE(explorer->nodeList()->isVisible());
    EXPECT_TRUE(explorer->selection()->isVisible());
    EXPECT_TRUE(explorer->timeline()->isVisible());
    state->chooseListed(u"a"_s);
    // Choosing a node closes the list by deferred deletion, so the pointer is null only after
    // this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(explorer->nodeList(), nullptr);
    EXPECT_EQ(state->selected(), u"a"_s);
}

TEST_F(KnowledgeExplorerTest, OpenSkillPushesTheSkillsPageAndGoingBackReturnsToTheGraph)
{
    run(skills.load({}));
    ASSERT_FALSE(skills.map().nodes.isEmpty());
    open(skills);
    ExplorerState *state = explorer->state();
    QString skill;
    for (const KnowledgeNode &node : skills.map().nodes)
        if (node.kind == u"skill"_s) {
            skill = node.id;
            break;
        }
    ASSERT_FALSE(skill.isEmpty());
    state->selectNeighbor(skill);
    state->zoomIn();
    QTest::mouseClick(explorer->findChild<QAbstractButton *>(u"graph.openSkill"_s), Qt::LeftButton);
    EXPECT_EQ(state->skill(), skill);
    // The skills page is the one entry on the stack; the graph beneath is not counted.
    EXPECT_EQ(explorer->stack()->depth(), 1);
    explorer->stack()->pop();
    // Going back has to clear the skill in the state too, while selection and zoom stay as they
    // were.
    EXPECT_FALSE(state->skill().has_value());
    EXPECT_EQ(state->selected(), skill);
    // One zoomIn from the initial 1 gives 1.5.
    EXPECT_DOUBLE_EQ(state->zoom(), 1.5);
    EXPECT_EQ(contentId(), KnowledgeExplorer::graphId());
}

// Screenshots of the explorer on the stand-in's memory graph with a node selected, and of the
// skills graph on a date: for people to look at. Set QV_SHOTS_DIR to keep them.
class KnowledgeExplorerShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(KnowledgeExplorerShots, Explorer)
{
    SKIP_UNLESS_SHOTS();
    Shots shots(GetParam(), u"explorer"_s);
    QWidget window;
    window.resize(1000, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    KnowledgeStore memory(KnowledgeSource::Memory);
    run(memory.load({}));
    QPointer<KnowledgeExplorer> explorer = KnowledgeExplorer::present(&memory, &window);
    ASSERT_FALSE(memory.map().nodes.isEmpty());
    const KnowledgeNode hub = memory.map().nodes.first();
    explorer->state()->selectNeighbor(hub.id);
    shots.save(window, u"memory"_s);
    explorer->state()->setQuery(u"an"_s);
    // Results do not have to be there when setQuery returns, so the picture waits for them.
    waitUntil([&] { return !explorer->state()->results().isEmpty(); });
    shots.save(window, u"search"_s);
    explorer->dismiss();

    KnowledgeStore skills(KnowledgeSource::Skills);
    run(skills.load({}));
    explorer = KnowledgeExplorer::present(&skills, &window);
    // Picks the last date but one: five dates give index 3. With one date or none the bound keeps
    // it at 0.
    explorer->state()->slide(std::max(0, int(explorer->state()->dates().size()) - 2));
    shots.save(window, u"skills"_s);
    explorer->dismiss();
    // Both stores are locals that go before the window, so the dismissed explorers are deleted
    // here, while their stores still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Looks, KnowledgeExplorerShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace knowledge_explorer_test
