/*
 * Tests the sheet that lists the graph's nodes: its row order, selection by a press, the ways it
 * closes, and its speed with a large map. A test loads a map into the store, may prepare an
 * ExplorerState, and then calls open(), which builds a host window and shows the sheet over it.
 * State and sheet are checked together throughout, since closing either must end the other. The
 * screenshot suite reuses the same fixture.
 */
#include "knowledge/explorer/explorer_node_list.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace explorer_node_list_test {

namespace {

const QString mapPath = u"webapi/memory/map"_s;

QJsonObject nodeJson(const QString &id, const QString &label, const QString &created, const QString &kind)
{
    return {{u"id"_s, id}, {u"label"_s, label}, {u"kind"_s, kind}, {u"created"_s, created}};
}

QJsonObject edgeJson(const QString &source, const QString &target, const QString &created)
{
    return {{u"source"_s, source}, {u"target"_s, target}, {u"created"_s, created}};
}

QByteArray mapJson(const QJsonArray &nodes, const QJsonArray &edges)
{
    return QJsonDocument(QJsonObject {{u"nodes"_s, nodes}, {u"edges"_s, edges}})
        .toJson(QJsonDocument::Compact);
}

// Map order differs from label order; "zed" and "amy" arrive on the first day, "kim" on the
// second, and two nodes share the label "Dana" (map order must hold between them).
QByteArray twoDays()
{
    // d2 comes before d1, against the order of their ids, so a tie broken by id instead of map
    // order would show.
    const QJsonArray nodes {nodeJson(u"zed"_s, u"Zed"_s, u"2024-01-01"_s, u"person"_s),
        nodeJson(u"kim"_s, u"Kim"_s, u"2024-01-02"_s, u"event"_s),
        nodeJson(u"amy"_s, u"Amy"_s, u"2024-01-01"_s, u"organization"_s),
        nodeJson(u"d2"_s, u"Dana"_s, u"2024-01-02"_s, u"person"_s),
        nodeJson(u"d1"_s, u"Dana"_s, u"2024-01-02"_s, u"person"_s)};
    // The links are dated on both days, which slide() reaches as positions 0 and 1.
    const QJsonArray edges {edgeJson(u"zed"_s, u"amy"_s, u"2024-01-01"_s),
        edgeJson(u"kim"_s, u"d2"_s, u"2024-01-02"_s), edgeJson(u"d1"_s, u"zed"_s, u"2024-01-02"_s)};
    return mapJson(nodes, edges);
}

class ExplorerNodeListTest : public SignedInTest
{
protected:
    void load(const QByteArray &json)
    {
        // The answer must be in place before the load asks for it.
        standin().answer(mapPath, 200, json, "application/json", 1);
        run(store.load({}));
    }
    void TearDown() override
    {
        // The sheet is a child of the host and must go first: the host would delete it, and its
        // own pointer would then delete it again. The state goes last, as the sheet was built on
        // it.
        sheet.reset();
        host.reset();
        state.reset();
        SignedInTest::TearDown();
    }

    // The explorer's window, and the sheet opened on it as the frame opens it.
    void open()
    {
        // Keeps a state the test has already slid or set playing; a new one is made only when
        // there is none.
        if (!state)
            state = std::make_unique<ExplorerState>(&store);
        // The assignment to host below deletes the former window with its children, so the sheet
        // has to be released before that.
        sheet.reset(); // a child of the old window
        host = std::make_unique<QWidget>();
        host->resize(600, 600);
        host->show();
        sheet = std::make_unique<ExplorerNodeList>(state.get(), host.get());
        // Puts the state in list mode before the sheet appears, the condition the closing tests
        // then expect to end.
        state->browseNodes();
        sheet->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }

    QStringList shownIds() const
    {
        QStringList ids;
        // Reads the ids from the model, so rows scrolled out of view are included.
        const QAbstractItemModel *model = sheet->list()->model();
        for (int k = 0; k < model->rowCount(); ++k)
            ids.append(model->index(k, 0).data(ExplorerNodeModel::IdRole).toString());
        return ids;
    }

    void clickRow(const QString &id)
    {
        const QModelIndex index = sheet->row(id);
        // ASSERT leaves only this helper; the test then fails at its own checks as well.
        ASSERT_TRUE(index.isValid());
        // A row out of view has no place inside the viewport, so it is scrolled in before its
        // rectangle is taken. That rectangle is in viewport coordinates, which is why the click
        // goes to the viewport.
        sheet->list()->scrollTo(index);
        const QRect rect = sheet->list()->visualRect(index);
        QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    KnowledgeStore store {KnowledgeSource::Memory};
    std::unique_ptr<ExplorerState> state;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ExplorerNodeList> sheet;
};

TEST_F(ExplorerNodeListTest, RowsFollowTheDayInLabelOrder)
{
    load(twoDays());
    state = std::make_unique<ExplorerState>(&store);
    // Set before the sheet exists, and changed below while it is open: the rows must be right at
    // the start and also follow later changes.
    state->slide(0);
    open();
    EXPECT_EQ(shownIds(), (QStringList {u"amy"_s, u"zed"_s}));
    state->slide(1);
    // By label this is Amy, Dana, Dana, Kim, Zed, with d2 ahead of d1 as in the map.
    EXPECT_EQ(shownIds(), (QStringList {u"amy"_s, u"d2"_s, u"d1"_s, u"kim"_s, u"zed"_s}));
    EXPECT_EQ(sheet->row(u"kim"_s).data(Qt::DisplayRole).toString(), u"Kim"_s);
    EXPECT_FALSE(sheet->row(u"nobody"_s).isValid());
}

TEST_F(ExplorerNodeListTest, PressingARowSelectsItAndCloses)
{
    load(twoDays());
    state = std::make_unique<ExplorerState>(&store);
    state->slide(0);
    // Playback is started so that the press has something to stop; the wait for the window lies
    // between the two.
    state->playPause();
    ASSERT_TRUE(state->playing());
    open();
    clickRow(u"zed"_s);
    EXPECT_EQ(state->selected(), u"zed"_s);
    EXPECT_FALSE(state->playing());
    EXPECT_FALSE(state->showList());
    EXPECT_FALSE(sheet->isVisible());
    // The day stays where it was.
    EXPECT_FALSE(state->latest());
}

TEST_F(ExplorerNodeListTest, EveryWayOfClosingEndsTheList)
{
    // Each row ends the list by another route, and all must reach the same end: list mode off,
    // sheet hidden, nothing selected.
    const struct
    {
        const char *name;
        std::function<void(ExplorerNodeList &, ExplorerState &)> close;
    } rows[] {
        {"escape", [](ExplorerNodeList &sheet, ExplorerState &) { QTest::keyClick(&sheet, Qt::Key_Escape); }},
        {"windowClose", [](ExplorerNodeList &sheet, ExplorerState &) { sheet.close(); }},
        {"done",
            [](ExplorerNodeList &sheet, ExplorerState &) {
                auto *done = sheet.findChild<QAbstractButton *>(u"graph.listDone"_s);
                if (!done) {
                    // Reports the missing button and returns instead of clicking a null pointer;
                    // the checks after the call still run.
                    ADD_FAILURE() << "no Done button";
                    return;
                }
                EXPECT_EQ(done->text(), ExplorerView::done());
                QTest::mouseClick(done, Qt::LeftButton);
            }},
        // The state ends the list by itself: the sheet follows.
        {"state", [](ExplorerNodeList &, ExplorerState &state) { state.closeList(); }},
    };
    load(twoDays());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        state = std::make_unique<ExplorerState>(&store);
        open();
        ASSERT_TRUE(state->showList());
        row.close(*sheet, *state);
        EXPECT_FALSE(state->showList());
        EXPECT_FALSE(sheet->isVisible());
        // Closing without a press on a row must not choose a node.
        EXPECT_EQ(state->selected(), QString());
    }
}

TEST_F(ExplorerNodeListTest, TwoThousandNodesOpenQuickly)
{
    QJsonArray nodes;
    // Labels run against the map order, n0 being "Node 1999" and n1999 "Node 0", so the list
    // cannot pass by keeping the order it was given.
    for (int k = 0; k < 2000; ++k)
        nodes.append(nodeJson(u"n%1"_s.arg(k), u"Node %1"_s.arg(1999 - k), u"2024-01-01"_s, u"person"_s));
    load(mapJson(nodes, {}));
    ASSERT_EQ(store.map().nodes.size(), 2000);
    // Started after the load, so building the state, host and sheet is measured but not fetching
    // or parsing the map.
    const ThreadClock clock; // the window's thread's own time
    open();
    // Lets pending layout and painting happen inside the measured time.
    QCoreApplication::processEvents();
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(shownIds().size(), 2000);
    // This row is labelled "Node 999", far from the top, so the press also depends on scrolling a
    // long list.
    clickRow(u"n1000"_s);
    EXPECT_EQ(state->selected(), u"n1000"_s);
}

class ExplorerNodeListShots : public ExplorerNodeListTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ExplorerNodeListShots, Sheet)
{
    // Skipped before anything is loaded or opened, so an ordinary run does no work here.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"graph-nodes"_s, dataFolder() + u"/shots"_s);
    load(twoDays());
    open();
    shots.save(*sheet, u"list"_s);
}

// The explorer is always drawn by night.
std::vector<ShotCase> nightLooks()
{
    std::vector<ShotCase> night;
    // Keeps the order of everyLook() and drops the day looks, so the suite runs once for each
    // night look.
    for (const ShotCase &look : everyLook())
        if (look.night)
            night.push_back(look);
    return night;
}

INSTANTIATE_TEST_SUITE_P(Looks, ExplorerNodeListShots, testing::ValuesIn(nightLooks()), shotName);

} // namespace

} // namespace explorer_node_list_test
