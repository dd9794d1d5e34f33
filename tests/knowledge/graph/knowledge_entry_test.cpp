/*
 * Follows the graph preview card through its states: loading, graph, empty note and failure. The
 * loading tests first set the replies of a test service, then build store and card with make() and
 * show the host, since showing the card is what starts its first load. From there they wait with
 * settles(), or hold a reply back to look at the moment in between. What the card reports and
 * which part is really visible are checked separately. Further tests cover clicks, titles and
 * captions, and the last suite saves a picture of each state.
 */
#include "knowledge/graph/knowledge_entry.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/whole_button.h"
#include "knowledge/graph/knowledge_canvas.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace knowledge_entry_test {

namespace {

// Replies, delays and request counts are all kept by this path, so it has to match the one the
// store asks for.
const QString mapPath = u"webapi/memory/map"_s;

// A ring of `count` people, each also tied to the first one, so the preview has a hub.
QByteArray ringGraph(int count)
{
    // The degrees are written by hand and not counted from the edges: n0 claims `count`, the
    // others 3.
    QJsonArray nodes;
    QJsonArray edges;
    const QStringList kinds {u"person"_s, u"organization"_s, u"event"_s, u"location"_s, u"skill"_s};
    for (int i = 0; i < count; ++i) {
        const QString id = u"n%1"_s.arg(i);
        nodes.append(QJsonObject {{u"id"_s, id}, {u"label"_s, id}, {u"kind"_s, kinds.at(i % kinds.size())},
            {u"degree"_s, i == 0 ? count : 3}});
        // The remainder closes the ring: with 12 nodes, n11 links back to n0.
        edges.append(QJsonObject {{u"source"_s, id}, {u"target"_s, u"n%1"_s.arg((i + 1) % count)}});
        // Ties to the hub go to the multiples of three from n3 on. With 12 nodes these are n3, n6
        // and n9, which makes 15 edges together with the ring.
        if (i > 1 && i % 3 == 0)
            edges.append(QJsonObject {{u"source"_s, u"n0"_s}, {u"target"_s, id}});
    }
    return QJsonDocument(QJsonObject {{u"nodes"_s, nodes}, {u"edges"_s, edges}})
        .toJson(QJsonDocument::Compact);
}

class KnowledgeEntryTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The card goes before the store it follows; a load still running then touches neither.
        host.reset();
        store.reset();
        SignedInTest::TearDown();
    }

    // Builds the card without showing it, so a test can look at the state before the first load
    // and decide when that load starts. The store is made first because the card is given a
    // pointer to it.
    KnowledgeGraphEntry &make(KnowledgeSource source = KnowledgeSource::Memory)
    {
        store = std::make_unique<KnowledgeStore>(source);
        host = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(host.get());
        column->setContentsMargins(14, 14, 14, 14);
        entry = new KnowledgeGraphEntry(store.get());
        // The layout makes the card a child of the host, which then owns it; `entry` is only a way
        // to reach it.
        column->addWidget(entry);
        column->addStretch(1);
        host->resize(420, 360);
        return *entry;
    }

    bool settles(KnowledgeGraphEntry::Preview wanted)
    {
        // Checks the store as well as the card, so a passing state seen during a load does not
        // count. Call it after showing the host: a card not yet shown already reports Empty, and
        // waiting for Empty would succeed at once.
        return waitUntil([&] { return !store->loading() && entry->preview() == wanted; });
    }

    // What the preview shows on screen, whatever the card says of itself.
    QWidget *visiblePart() const
    {
        // The first visible part wins. The result is null while the spinner shows, and also before
        // the host is shown, since a widget inside a hidden window is not visible.
        for (const char *name : {"graph.preview.canvas", "graph.preview.failure", "graph.preview.empty"}) {
            auto *part = entry->findChild<QWidget *>(QString::fromLatin1(name));
            if (part && part->isVisible())
                return part;
        }
        return nullptr;
    }

    std::unique_ptr<KnowledgeStore> store;
    std::unique_ptr<QWidget> host;
    KnowledgeGraphEntry *entry = nullptr;
};

TEST_F(KnowledgeEntryTest, FirstShowLoadsOnceHoweverOftenItComesBack)
{
    standin().answer(mapPath, 200, ringGraph(12));
    standin().delay(mapPath, 600000, 1); // until the card has come back once
    make();
    // A fresh store is not loading: until the card is shown, the empty note.
    EXPECT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Empty);
    host->show();
    EXPECT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Loading);
    // Hiding and showing while the first request is still held would send a second one if each
    // showing started a load.
    host->hide();
    host->show();
    ASSERT_TRUE(waitUntil([&] { return standin().count(mapPath) == 1; })); // held, not unsent
    standin().releaseHeld();
    ASSERT_TRUE(settles(KnowledgeGraphEntry::Preview::Graph));
    EXPECT_EQ(visiblePart(), entry->canvas());
    EXPECT_EQ(entry->canvas()->scene().nodes.size(), 12);
    // Every node must have been given a place, not just copied into the scene.
    EXPECT_EQ(entry->canvas()->scene().positions.size(), 12);
    EXPECT_TRUE(entry->canvas()->scene().selected.isEmpty());
    EXPECT_EQ(entry->canvas()->scene().zoom, 1);
    // The same again after the load has ended, when nothing is in flight that could hold a second
    // load back.
    host->hide();
    host->show();
    EXPECT_EQ(standin().last(mapPath).query, QString());
    // A load begun after the card came back reaches the service after any the showing began.
    run(store->load(QString()));
    // One request from the first showing and one from the explicit load. A third would mean that
    // coming back loaded again.
    EXPECT_EQ(standin().count(mapPath), 2);
}

TEST_F(KnowledgeEntryTest, GraphWithoutNodesShowsTheEmptyNote)
{
    // The reply has an edge but no nodes: emptiness is decided by the nodes alone.
    standin().answer(mapPath, 200, R"({"nodes":[],"edges":[{"source":"a","target":"b"}]})");
    make();
    host->show();
    ASSERT_TRUE(settles(KnowledgeGraphEntry::Preview::Empty));
    QWidget *empty = visiblePart();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->objectName(), u"graph.preview.empty"_s);
    EXPECT_EQ(empty->findChild<QLabel *>()->text(), u"Learned connections will appear here"_s);
}

TEST_F(KnowledgeEntryTest, FailureWinsOverTheGraphKeptAndStillOpens)
{
    // This reply serves a single request, so the failure set further down answers the next one.
    standin().answer(mapPath, 200, ringGraph(6), "application/json", 1);
    make();
    host->show();
    ASSERT_TRUE(settles(KnowledgeGraphEntry::Preview::Graph));
    standin().answer(mapPath, 500, R"({"detail":"graph store down"})");
    run(store->load(QString()));
    ASSERT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Failure);
    EXPECT_EQ(store->map().nodes.size(), 6); // the store keeps it; the card does not draw it
    auto *failure = entry->findChild<QLabel *>(u"graph.preview.failure"_s);
    EXPECT_EQ(visiblePart(), failure);
    // The card shows its own wording, not the detail text from the service's reply.
    EXPECT_EQ(failure->text(), u"The graph could not be loaded. You can try again."_s);
    QSignalSpy opened(entry, &KnowledgeGraphEntry::openRequested);
    QTest::mouseClick(entry->previewArea(), Qt::LeftButton);
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(KnowledgeEntryTest, ReloadShowsTheSpinnerUntilItEnds)
{
    standin().answer(mapPath, 200, ringGraph(6));
    make();
    host->show();
    ASSERT_TRUE(settles(KnowledgeGraphEntry::Preview::Graph));
    // Set only after the first load has ended, so that it is the reload that gets held.
    standin().delay(mapPath, 600000, 1);
    const int asked = standin().count(mapPath);
    bool done = false;
    // Started without waiting, so the test can look at the card in the middle of the load.
    QCoro::connect(store->load(QString()), entry, [&] { done = true; });
    // Checked without returning to the event loop first: the card must switch to Loading as soon
    // as the load is called.
    EXPECT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Loading);
    EXPECT_EQ(visiblePart(), nullptr);
    // Wait until the request has arrived, so the next checks see a load that is truly in flight
    // and not one still to be sent.
    ASSERT_TRUE(waitUntil([&] { return standin().count(mapPath) > asked; }));
    EXPECT_FALSE(done);
    EXPECT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Loading);
    standin().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Graph);
    EXPECT_EQ(visiblePart(), entry->canvas());
}

TEST_F(KnowledgeEntryTest, AClickOnADrawnNodeOpensTheExplorer)
{
    standin().answer(mapPath, 200, ringGraph(8));
    make();
    host->show();
    // The click below goes to the window itself, which has to exist on screen with its layout done
    // before positions inside it mean anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    ASSERT_TRUE(settles(KnowledgeGraphEntry::Preview::Graph));
    KnowledgeCanvas *canvas = entry->canvas();
    // Uses zoom 1 and no pan, as the preview's own scene does, so the point is where n0 is drawn.
    const QPointF node = KnowledgeCanvas::place(store->positions(), u"n0"_s, canvas->size(), 1, {});
    const QPoint inWindow = canvas->mapTo(host.get(), node.toPoint());
    // The window's own hit test must pass the canvas by and find the preview.
    EXPECT_EQ(host->childAt(inWindow), entry->previewArea());
    QSignalSpy opened(entry, &KnowledgeGraphEntry::openRequested);
    // Sent to the window rather than to a widget, so Qt chooses the receiver as it would for a
    // real click. A click sent straight to the preview would pass even if the canvas swallowed the
    // mouse.
    QTest::mouseClick(host->windowHandle(), Qt::LeftButton, {}, inWindow);
    EXPECT_EQ(opened.count(), 1);
    entry->header()->click();
    EXPECT_EQ(opened.count(), 2);
}

struct HeaderCase
{
    const char *name;
    KnowledgeSource source;
    QString id;
    QString title;
};
// Takes only the parameter interface, because the fixture it extends is already a test class and
// TestWithParam would bring in a second one.
class KnowledgeEntryHeader : public KnowledgeEntryTest, public testing::WithParamInterface<HeaderCase>
{
};

TEST_P(KnowledgeEntryHeader, NamesTheGraphAndCarriesItsSource)
{
    make(GetParam().source);
    ASSERT_EQ(entry->header()->objectName(), GetParam().id);
    const auto labels = entry->header()->findChildren<QLabel *>();
    // With exactly one label in the header, the first one found is sure to be the title.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeEntryHeader,
    testing::Values(HeaderCase {"memory", KnowledgeSource::Memory, u"graph.open.memory"_s, u"Memory graph"_s},
        HeaderCase {"skills", KnowledgeSource::Skills, u"graph.open.skills"_s, u"Skills graph"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct CaptionCase
{
    const char *name;
    L::Language language;
    QString caption;
};
class KnowledgeEntryCaption : public KnowledgeEntryTest, public testing::WithParamInterface<CaptionCase>
{
};

TEST_P(KnowledgeEntryCaption, InEveryLanguage)
{
    // The language is set before the card is built, so the caption is in it from the start.
    L::setCurrent(GetParam().language);
    make();
    EXPECT_EQ(entry->findChild<QLabel *>(u"graph.caption"_s)->text(), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Rows, KnowledgeEntryCaption,
    testing::Values(CaptionCase {"english", L::Language::En, u"Tap to explore connections and growth"_s},
        CaptionCase {"hebrew", L::Language::He, u"גע כדי לחקור את הקשרים והצמיחה"_s},
        CaptionCase {"russian", L::Language::Ru, u"Нажмите, чтобы исследовать связи и рост"_s}),
    [](const auto &row) { return std::string(row.param.name); });

class KnowledgeEntryShots : public KnowledgeEntryTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(KnowledgeEntryShots, EveryState)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"graph-entry"_s, dataFolder() + u"/shots"_s);
    // Three replies for one request each, used up in the order given: the graph for the first
    // showing, then the empty map and the failure for the two loads that follow.
    standin().answer(mapPath, 200, ringGraph(60), "application/json", 1);
    standin().answer(mapPath, 200, R"({"nodes":[]})", "application/json", 1);
    standin().answer(mapPath, 500, "{}", "application/json", 1);
    make();
    host->show();
    ASSERT_TRUE(settles(KnowledgeGraphEntry::Preview::Graph));
    shots.save(*host, u"preview"_s);
    run(store->load(QString()));
    ASSERT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Empty);
    shots.save(*host, u"empty"_s);
    run(store->load(QString()));
    ASSERT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Failure);
    shots.save(*host, u"failure"_s);
    standin().delay(mapPath, 2000, 1);
    // Nobody waits for this load, so it can still be running when the test ends; the order in
    // TearDown covers that.
    QCoro::connect(store->load(QString()), entry, [] {});
    ASSERT_EQ(entry->preview(), KnowledgeGraphEntry::Preview::Loading);
    shots.save(*host, u"loading"_s);
}

// One test for each look, with shotName supplying the test names.
INSTANTIATE_TEST_SUITE_P(Looks, KnowledgeEntryShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace knowledge_entry_test
