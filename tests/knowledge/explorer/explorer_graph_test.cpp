#include "knowledge/explorer/explorer_graph.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace explorer_graph_test {

namespace {

const QString mapPath = u"webapi/memory/map"_s;

// Five people in a chain; "truncated" with a total when `total` is given.
QByteArray chain(std::optional<int> total = std::nullopt)
{
    QJsonArray nodes;
    QJsonArray edges;
    for (int i = 0; i < 5; ++i) {
        // Node i is created on day i + 1: n0 on 1 March, n4 on 5 March.
        nodes.append(QJsonObject {{u"id"_s, u"n%1"_s.arg(i)}, {u"label"_s, u"Node %1"_s.arg(i)},
            {u"kind"_s, u"person"_s}, {u"created"_s, u"2024-03-0%1"_s.arg(i + 1)}});
        // Each link carries the day of its later node, so five nodes give four links, the first
        // dated 2 March.
        if (i > 0)
            edges.append(QJsonObject {{u"source"_s, u"n%1"_s.arg(i - 1)}, {u"target"_s, u"n%1"_s.arg(i)},
                {u"created"_s, u"2024-03-0%1"_s.arg(i + 1)}});
    }
    QJsonObject map {{u"nodes"_s, nodes}, {u"edges"_s, edges}};
    // The total is only a claim in the answer; the map still carries five nodes.
    if (total) {
        map.insert(u"truncated"_s, true);
        map.insert(u"total_nodes"_s, *total);
    }
    return QJsonDocument(map).toJson(QJsonDocument::Compact);
}

class ExplorerGraphTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The widget goes before the state it was given, and the state before the store it points
        // to.
        graph.reset();
        state.reset();
        // A click may have started a load that is still running; it must end before the base class
        // takes its part down.
        waitUntil([this] { return !store.loading(); });
        SignedInTest::TearDown();
    }

    void make(std::optional<int> total = std::nullopt)
    {
        // The answer has to be in place before the load asks for it.
        standin().answer(mapPath, 200, chain(total), "application/json", 1);
        run(store.load({}));
        // ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(store.map().nodes.size(), 5);
        state = std::make_unique<ExplorerState>(&store);
        graph = std::make_unique<ExplorerGraph>(state.get());
        // Tests rely on this size: (300, 200) is the centre and (2, 398) the lower left corner.
        graph->resize(600, 400);
        graph->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
    }

    QPoint screenOf(const QString &id) const
    {
        // Uses the shown zoom and offset, so the point is right during a drag or pinch too. It is
        // rounded to whole points.
        return KnowledgeCanvas::place(
            store.positions(), id, QSizeF(graph->size()), state->shownZoom(), state->shownOffset())
            .toPoint();
    }

    QAbstractButton *button(const QString &accessibleName) const
    {
        // Searches by accessible name because a button may have no object name, as the zoom-out
        // button does here. Gives null when none matches.
        for (QAbstractButton *found : graph->findChildren<QAbstractButton *>())
            if (found->accessibleName() == accessibleName)
                return found;
        return nullptr;
    }

    KnowledgeStore store {KnowledgeSource::Memory};
    std::unique_ptr<ExplorerState> state;
    std::unique_ptr<ExplorerGraph> graph;
};

TEST_F(ExplorerGraphTest, AClickSelectsTheNodeUnderItAndAClickOnEmptySpaceClearsIt)
{
    make();
    // Off the centre by (3, -4), a distance of 5, to show that a near click still hits the node.
    QTest::mouseClick(graph.get(), Qt::LeftButton, {}, screenOf(u"n2"_s) + QPoint(3, -4));
    EXPECT_EQ(state->selected(), u"n2"_s);
    EXPECT_EQ(graph->canvas()->scene().selected, u"n2"_s);
    // Far from every node: the selection goes.
    QTest::mouseClick(graph.get(), Qt::LeftButton, {}, QPoint(2, 398));
    EXPECT_TRUE(state->selected().isEmpty());
}

TEST_F(ExplorerGraphTest, MovementUnderFivePointsIsAClickAndMoreIsADragThatPans)
{
    make();
    struct Row
    {
        const char *name;
        QPoint moved;
        bool drags;
    };
    // (3, 3) is about 4.2 points away and stays a click; (5, 0) is exactly 5 and already drags, so
    // the limit itself counts as movement.
    const Row rows[] {{"still", {0, 0}, false}, {"underFive", {3, 3}, false}, {"five", {5, 0}, true},
        {"long", {-40, 25}, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The row before may have left an offset or a selection; n1's place must be computed from
        // a clean view.
        state->fit();
        state->clearSelection();
        const QPoint from = screenOf(u"n1"_s);
        QTest::mousePress(graph.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(graph.get(), from + row.moved);
        // While the button is held the drag shows through the offset, nothing committed yet.
        EXPECT_EQ(state->drag(), row.drags ? QPointF(row.moved) : QPointF());
        EXPECT_EQ(state->offset(), QPointF());
        QTest::mouseRelease(graph.get(), Qt::LeftButton, {}, from + row.moved);
        EXPECT_EQ(state->drag(), QPointF());
        EXPECT_EQ(state->offset(), row.drags ? QPointF(row.moved) : QPointF());
        // A drag selects nothing; a click on the node selects it.
        EXPECT_EQ(state->selected(), row.drags ? QString() : u"n1"_s);
    }
}

TEST_F(ExplorerGraphTest, APinchZoomsOnceItHasMovedAndStaysWithinBounds)
{
    make();
    const QPointingDevice *pad = QPointingDevice::primaryPointingDevice();
    const QPointF at(300, 200);
    const auto send = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, pad, 2, at, at, graph->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(graph.get(), &event);
    };
    struct Row
    {
        const char *name;
        QList<double> steps;
        double zoom;
    };
    // Each step multiplies the pinch by 1 + value. "double" is 1.5 × 4/3 = 2; "huge" would be 5 ×
    // 4 = 20 and is held at 8; "away" would be 0.1 × 0.1 = 0.01 and is held at 0.5.
    const Row rows[] {
        // Under the least change the pinch never starts.
        {"tiny", {0.004, 0.004}, 1},
        {"double", {0.5, 1.0 / 3}, 2},
        // Far beyond the bounds: clamped while shown and when it ends.
        {"huge", {4, 3}, 8},
        {"away", {-0.9, -0.9}, 0.5},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        state->fit();
        send(Qt::BeginNativeGesture, 0);
        for (double step : row.steps)
            send(Qt::ZoomNativeGesture, step);
        // Read before the end event, so this checks the live zoom; the committed one is checked
        // after it.
        EXPECT_LE(state->shownZoom(), ExplorerView::maxZoom);
        EXPECT_GE(state->shownZoom(), ExplorerView::minZoom);
        send(Qt::EndNativeGesture, 0);
        EXPECT_NEAR(state->zoom(), row.zoom, 1e-9);
        // 1 is the neutral factor: the pinch has been folded into the zoom and must not count
        // twice.
        EXPECT_DOUBLE_EQ(state->pinch(), 1);
    }
}

TEST_F(ExplorerGraphTest, CtrlWithTheWheelStandsInForAPinch)
{
    make();
    const QPointF at(300, 200);
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, graph->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(graph.get(), &event);
    };
    struct Row
    {
        const char *name;
        QList<int> deltas;
        Qt::KeyboardModifiers modifiers;
        double zoom;
    };
    // A notch of 120 is a factor of 1.1: two in give 1.21, one out gives 1 / 1.1. Forty would give
    // about 45, so the zoom stops at its maximum.
    const Row rows[] {
        {"wheelAlone", {120, 120}, Qt::NoModifier, 1},
        {"twoNotchesIn", {120, 120}, Qt::ControlModifier, 1.21},
        {"oneNotchOut", {-120}, Qt::ControlModifier, 1 / 1.1},
        // A fine wheel's tiny step is under the least pinch.
        {"tinyStep", {1}, Qt::ControlModifier, 1},
        {"farIn", QList<int>(40, 120), Qt::ControlModifier, ExplorerView::maxZoom},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        state->fit();
        for (int delta : row.deltas)
            wheel(delta, row.modifiers);
        EXPECT_NEAR(state->zoom(), row.zoom, 1e-9);
        // A wheel has no end event here, so each turn is committed at once and leaves no pinch
        // behind.
        EXPECT_DOUBLE_EQ(state->pinch(), 1);
        EXPECT_EQ(state->offset(), QPointF());
    }
}

TEST_F(ExplorerGraphTest, TheToolButtonsZoomFitAndOfferTheWholeGraphOnlyForAFocusedGraph)
{
    make();
    QAbstractButton *whole = button(ExplorerView::wholeGraph());
    ASSERT_NE(whole, nullptr);
    // The button exists from the start and is only hidden, so this one pointer serves for the
    // whole test.
    EXPECT_FALSE(whole->isVisible());
    ASSERT_NE(button(ExplorerView::zoomOut()), nullptr);
    EXPECT_TRUE(button(ExplorerView::zoomOut())->objectName().isEmpty());

    QTest::mouseClick(graph->findChild<QAbstractButton *>(u"graph.zoomIn"_s), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(state->zoom(), 1.5);
    EXPECT_DOUBLE_EQ(graph->canvas()->scene().zoom, 1.5);
    QTest::mouseClick(button(ExplorerView::zoomOut()), Qt::LeftButton);
    // Each press is a factor of 1.5: 1.5 goes back to 1 and then to 1 / 1.5, about 0.67.
    QTest::mouseClick(button(ExplorerView::zoomOut()), Qt::LeftButton);
    EXPECT_NEAR(state->zoom(), 1 / 1.5, 1e-9);
    // Gives the view an offset, so that the fit has more than the zoom to reset.
    state->dragEnded(QPointF(30, 40));
    QTest::mouseClick(graph->findChild<QAbstractButton *>(u"graph.fit"_s), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(state->zoom(), 1);
    EXPECT_EQ(state->offset(), QPointF());

    // The graph around a node: the whole graph is offered, and taken back.
    standin().answer(mapPath, 200, chain(), "application/json", 1);
    run(store.load(u"n1"_s));
    ASSERT_EQ(store.focus(), u"n1"_s);
    EXPECT_TRUE(whole->isVisible());
    EXPECT_EQ(whole->objectName(), u"graph.overview"_s);
    // Pressing the button starts a new load, so its answer is prepared first.
    standin().answer(mapPath, 200, chain(), "application/json", 1);
    // Makes a selection for the button to clear.
    state->selectNeighbor(u"n2"_s);
    QTest::mouseClick(whole, Qt::LeftButton);
    EXPECT_TRUE(state->selected().isEmpty());
    // The click returns before the load has finished; focus and visibility are settled only after
    // it.
    ASSERT_TRUE(waitUntil([this] { return !store.loading(); }));
    EXPECT_TRUE(store.focus().isEmpty());
    EXPECT_FALSE(whole->isVisible());
}

TEST_F(ExplorerGraphTest, TheCountsFollowWhatIsShownAndLetClicksThroughToTheGraph)
{
    make(731);
    auto *count = graph->findChild<QLabel *>(u"graph.count"_s);
    ASSERT_NE(count, nullptr);
    // The label counts the 5 nodes and 4 links in the map, not the 731 claimed as the total.
    EXPECT_EQ(count->text(), ExplorerView::countsLine(5, 4));
    QStringList lines;
    for (QLabel *label : count->parentWidget()->findChildren<QLabel *>())
        if (label->isVisible())
            lines.append(label->text());
    EXPECT_TRUE(lines.contains(ExplorerView::overviewLine(store.map()).value()));
    EXPECT_TRUE(lines.last().contains(u"731"_s));

    // The growth days are those of the links, 2 to 5 March: on the 4th, four nodes and three links.
    state->slide(2);
    // Position 0 is 2 March, so position 2 is the 4th: n0 to n3 are there and n4 is not yet.
    EXPECT_EQ(count->text(), ExplorerView::countsLine(4, 3));

    // A node under the box is still taken by a click there.
    state->showLatest();
    const QWidget *box = count->parentWidget();
    // The offset is still zero, so shifting by the gap between the box's centre and n0 puts n0
    // right under the centre.
    state->dragEnded(QPointF(box->geometry().center()) - QPointF(screenOf(u"n0"_s)));
    ASSERT_TRUE(box->geometry().contains(screenOf(u"n0"_s)));
    QTest::mouseClick(graph.get(), Qt::LeftButton, {}, screenOf(u"n0"_s));
    EXPECT_EQ(state->selected(), u"n0"_s);
}

TEST_F(ExplorerGraphTest, TheCountsKeepToTheLeadingCornerAndTheToolsToTheTrailingOne)
{
    make();
    const QWidget *box = graph->findChild<QLabel *>(u"graph.count"_s)->parentWidget();
    const QWidget *tools = graph->findChild<QAbstractButton *>(u"graph.fit"_s)->parentWidget();
    EXPECT_EQ(box->geometry().topLeft(), QPoint(0, 0));
    // QRect::right() is left + width - 1, hence the extra 1 beside the margin of 10.
    EXPECT_EQ(tools->geometry().right(), graph->width() - 1 - 10);
    EXPECT_EQ(tools->geometry().bottom(), graph->height() - 1 - 10);
    graph->setLayoutDirection(Qt::RightToLeft);
    // Read straight after the change, so the mirroring must not wait for a resize.
    EXPECT_EQ(box->geometry().topRight(), QPoint(graph->width() - 1, 0));
    EXPECT_EQ(tools->geometry().left(), 10);
}

} // namespace

} // namespace explorer_graph_test
