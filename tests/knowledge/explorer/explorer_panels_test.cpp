#include "knowledge/explorer/explorer_selection.h"
#include "knowledge/explorer/explorer_timeline_panel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/symbol_button.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/explorer/explorer_timeline.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace explorer_panels_test {

namespace {

const QString mapPath = u"webapi/memory/map"_s;
const QString skillsPath = u"webapi/skills/overview"_s;

// The optional fields are written even when empty, so a node without a date carries "created" as
// an empty string, not as a missing key.
QJsonObject nodeJson(const QString &id, const QString &label, const QString &kind = u"person"_s,
    const QString &created = {}, const QString &description = {})
{
    return {{u"id"_s, id}, {u"label"_s, label}, {u"kind"_s, kind}, {u"created"_s, created},
        {u"description"_s, description}};
}

// The date stands before the label, so a link with a relation but no date has to pass {} in
// between.
QJsonObject edgeJson(
    const QString &source, const QString &target, const QString &created = {}, const QString &label = {})
{
    return {{u"source"_s, source}, {u"target"_s, target}, {u"created"_s, created}, {u"label"_s, label}};
}

// The labels a widget shows, in the order they were made (which is the order laid out).
QStringList textsOf(const QWidget &widget)
{
    QStringList texts;
    // isVisibleTo() asks whether the label would show if the widget did. Labels hidden on their
    // own or by a hidden parent inside the widget are left out, and the widget itself need not be
    // on screen.
    for (const QLabel *label : widget.findChildren<QLabel *>())
        if (label->isVisibleTo(&widget))
            texts.append(label->text());
    return texts;
}

// The panel holds other buttons too, such as the clear button and the source's action, so
// neighbour rows are told apart by their name prefix. The id follows the prefix, as in
// "graph.neighbor.n3". Tests compare the list by position, so the order of the children matters.
QList<QAbstractButton *> rowsOf(const QWidget &panel)
{
    QList<QAbstractButton *> rows;
    for (QAbstractButton *button : panel.findChildren<QAbstractButton *>())
        if (button->objectName().startsWith(u"graph.neighbor."_s))
            rows.append(button);
    return rows;
}

// Keeps alive what a test builds. Stores and states sit behind unique_ptr, so the references
// handed out stay valid when a vector grows with a second one.
class ExplorerPanelsTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // Loads started by the views end before the stand-in goes.
        for (const auto &store : stores)
            waitUntil([&] { return !store->loading(); });
        // The panels point at a state and the states point at a store, so the window goes first
        // and the stores last. Any other order would leave a living object with a dangling
        // pointer.
        holder.reset();
        states.clear();
        stores.clear();
        // Some tests switch reduced motion on. The setting outlives the fixture's objects, so it
        // is taken out here to keep it from reaching the next test.
        Defaults::remove(QString::fromLatin1(Motion::reduceKey));
        SignedInTest::TearDown();
    }

    // A store of `source` holding the graph of these nodes and links, read from the stand-in.
    KnowledgeStore &storeOf(KnowledgeSource source, const QJsonArray &nodes, const QJsonArray &edges)
    {
        // The two sources wrap the graph differently: the memory map is the graph object itself,
        // while the skills overview carries it under a "graph" key beside which other data could
        // stand.
        const QJsonObject graph {{u"nodes"_s, nodes}, {u"edges"_s, edges}};
        const bool skills = source == KnowledgeSource::Skills;
        const QJsonObject body = skills ? QJsonObject {{u"graph"_s, graph}} : graph;
        standin().answer(skills ? skillsPath : mapPath, 200,
            QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json", 1);
        stores.push_back(std::make_unique<KnowledgeStore>(source));
        run(stores.back()->load({}));
        // Checks that the answer was really read, so that a test does not go on with an empty
        // graph unnoticed. It is EXPECT and not ASSERT because a fatal assertion needs a function
        // returning void, and this one returns a reference.
        EXPECT_EQ(stores.back()->map().nodes.size(), nodes.size());
        return *stores.back();
    }

    // The state keeps a plain pointer to the store, so the store must come from storeOf() or
    // otherwise outlive the fixture's states.
    ExplorerState &stateOf(KnowledgeStore &store)
    {
        states.push_back(std::make_unique<ExplorerState>(&store));
        return *states.back();
    }

    // The panel in a column of the width the explorer gives it, shown, its height its own choice.
    template <typename Panel> Panel &show(ExplorerState &state, int width = 380)
    {
        // Replacing the holder deletes the window of an earlier call together with its panel, so a
        // reference from a previous show() is dead after this.
        holder = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(holder.get());
        column->setContentsMargins({});
        // Made without a parent; adding it to the column makes the holder its owner, which is why
        // nobody deletes it here.
        auto *panel = new Panel(&state);
        column->addWidget(panel);
        // The stretch takes up the height that is left over. Without it the column would pull the
        // panel towards the full 700 and the height tests would measure the window.
        column->addStretch(1);
        holder->resize(width, 700);
        holder->show();
        settle();
        return *panel;
    }

    // Brings the widgets up to date with the state. processEvents() does not carry out
    // deleteLater(), so deferred deletions are sent by hand; the second round then handles the
    // layout and paint events those deletions cause. Tests that look at replaced rows need all
    // three steps.
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Declared in the order of dependence. Members are destroyed in reverse, so even without
    // TearDown() the window would go before the states and the states before the stores.
    std::vector<std::unique_ptr<KnowledgeStore>> stores;
    std::vector<std::unique_ptr<ExplorerState>> states;
    std::unique_ptr<QWidget> holder;
};

// ---- the selection panel

struct ActionRow
{
    // Becomes the last part of the test's name, so it may hold letters and digits but no spaces or
    // dashes, and must differ from row to row.
    const char *name;
    KnowledgeSource source;
    QString kind;
    QString button; // identifier of the one action; empty for none
    QString text;
};

// Which action a node gets depends on the source first and on the kind second, so the rows cross
// the two.
class ExplorerSelectionAction : public ExplorerPanelsTest, public testing::WithParamInterface<ActionRow>
{
};

TEST_P(ExplorerSelectionAction, OffersTheSourcesActionAndCallsIt)
{
    const ActionRow &row = GetParam();
    // Two dates, so that growth can play before the action.
    KnowledgeStore &store = storeOf(row.source,
        {nodeJson(u"n"_s, u"Node"_s, row.kind, u"2024-01-01"_s),
            nodeJson(u"m"_s, u"Other"_s, row.kind, u"2024-01-02"_s)},
        {edgeJson(u"n"_s, u"m"_s, u"2024-01-01"_s), edgeJson(u"m"_s, u"n"_s, u"2024-01-02"_s)});
    ExplorerState &state = stateOf(store);
    auto &panel = show<ExplorerSelection>(state);
    // Playback is started first and must survive the selection, otherwise the later checks that
    // the action stops it would prove nothing. Node "n" is the one picked because it carries the
    // first date: playback from Latest begins on that day, when a node dated later is not shown
    // yet.
    state.playPause();
    state.selectNeighbor(u"n"_s);
    ASSERT_TRUE(state.playing());
    settle();

    // Both possible actions are looked for, not just the expected one, so a panel offering the
    // wrong button or two at once fails too. A button that exists but is hidden counts as not
    // offered.
    QList<QString> shown;
    for (const QString &name : {u"graph.openSkill"_s, u"graph.expand"_s})
        if (auto *button = panel.findChild<QPushButton *>(name); button && button->isVisibleTo(&panel))
            shown.append(name);
    if (row.button.isEmpty()) {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u' ').toStdString();
        return;
    }
    ASSERT_EQ(shown, QList<QString> {row.button});
    auto *button = panel.findChild<QPushButton *>(row.button);
    EXPECT_EQ(button->text(), row.text);
    EXPECT_EQ(button->accessibleName(), row.text);

    // Taken just before the click because storeOf() has already asked for the map once with the
    // memory source. Only the difference tells whether the click caused a load.
    const int asked = standin().count(mapPath);
    button->click();
    if (row.button == u"graph.openSkill"_s) {
        EXPECT_EQ(state.skill(), u"n"_s);
        EXPECT_FALSE(state.playing());
    } else {
        // Explore connections starts over on the node and loads the graph around its id.
        EXPECT_EQ(state.selected(), u"n"_s);
        EXPECT_TRUE(state.latest());
        EXPECT_FALSE(state.playing());
        // The request runs on after click() returns, so the count is meaningful only once the
        // store has stopped loading.
        ASSERT_TRUE(waitUntil([&] { return !store.loading(); }));
        EXPECT_EQ(standin().count(mapPath), asked + 1);
        // The parameter is called "label" but carries the node's id: "n" is expected here, not the
        // label "Node".
        EXPECT_EQ(standin().last(mapPath).queryItem(u"label"_s), u"n"_s);
    }
}

// The two "skill" rows differ in source alone: with Skills the kind opens the skill, with Memory
// the same kind gets the action every memory row here gets.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerSelectionAction,
    testing::Values(
        ActionRow {"skillsSkill", KnowledgeSource::Skills, u"skill"_s, u"graph.openSkill"_s, u"Open skill"_s},
        // Compared exactly: a "Skill" is some other kind and has no action.
        ActionRow {"skillsCapitalSkill", KnowledgeSource::Skills, u"Skill"_s, {}, {}},
        ActionRow {"skillsPattern", KnowledgeSource::Skills, u"pattern"_s, {}, {}},
        ActionRow {"memoryPerson", KnowledgeSource::Memory, u"person"_s, u"graph.expand"_s,
            u"Explore connections"_s},
        ActionRow {
            "memorySkill", KnowledgeSource::Memory, u"skill"_s, u"graph.expand"_s, u"Explore connections"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ExplorerPanelsTest, ListsTheFirstTwelveNeighboursByLabelWithTheirRelations)
{
    QJsonArray nodes {nodeJson(u"c"_s, u"Centre"_s, u"person"_s, {}, u"The middle of it all"_s)};
    QJsonArray edges;
    // Nodes go in from 15 down to 1, so rows in the order of the data would fail. The labels are
    // padded to two digits and the ids are not: by label "Neighbour 02" comes second, while
    // sorting by id would put "n10" right after "n1".
    for (int i = 15; i >= 1; --i) {
        const QString id = u"n%1"_s.arg(i);
        nodes.append(nodeJson(id, u"Neighbour %1"_s.arg(i, 2, 10, QChar(u'0'))));
        if (i == 2) // joined the other way round: the relation reads the same
            edges.append(edgeJson(id, u"c"_s, {}, u"advises"_s));
        else
            edges.append(edgeJson(u"c"_s, id, {}, i == 1 ? u"works with"_s : QString()));
    }
    // The first link between two nodes names the relation; a later one is not looked at.
    edges.append(edgeJson(u"c"_s, u"n3"_s, {}, u"ignored"_s));
    KnowledgeStore &store = storeOf(KnowledgeSource::Memory, nodes, edges);
    ExplorerState &state = stateOf(store);
    state.selectNeighbor(u"c"_s);
    auto &panel = show<ExplorerSelection>(state);

    const QList<QAbstractButton *> rows = rowsOf(panel);
    // Fifteen neighbours are linked, so three must be dropped. The names checked below show that
    // it is 13, 14 and 15, the last by label, and that the doubled link to "n3" does not give a
    // second row.
    ASSERT_EQ(rows.size(), 12);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QString label = u"Neighbour %1"_s.arg(i + 1, 2, 10, QChar(u'0'));
        EXPECT_EQ(rows.at(i)->objectName(), u"graph.neighbor.n%1"_s.arg(i + 1));
        // Row 0 is "n1" and row 1 is "n2", the two links with a relation. Row 2 is "n3", whose
        // first link has an empty label; it must show the name alone, with neither an empty second
        // label nor the later "ignored".
        const QStringList expected = i == 0 ? QStringList {label, u"works with"_s}
            : i == 1                        ? QStringList {label, u"advises"_s}
                                            : QStringList {label};
        EXPECT_EQ(textsOf(*rows.at(i)), expected);
    }
    EXPECT_EQ(panel.findChild<QLabel *>(u"graph.selected"_s)->text(), u"Centre"_s);
    EXPECT_TRUE(textsOf(panel).contains(u"The middle of it all"_s));
}

// Bob stands in the middle of the chain Ann, Bob, Zed, so moving from Ann to Bob changes both the
// heading and the set of rows.
TEST_F(ExplorerPanelsTest, NeighbourRowClearAndNothingPickedMoveTheSelection)
{
    KnowledgeStore &store = storeOf(KnowledgeSource::Memory,
        {nodeJson(u"a"_s, u"Ann"_s), nodeJson(u"b"_s, u"Bob"_s), nodeJson(u"z"_s, u"Zed"_s)},
        {edgeJson(u"a"_s, u"b"_s, {}, u"knows"_s), edgeJson(u"b"_s, u"z"_s)});
    ExplorerState &state = stateOf(store);
    state.selectNeighbor(u"a"_s);
    auto &panel = show<ExplorerSelection>(state);
    // Held across all the selection changes below, so this label has to be kept and refilled by
    // the panel, unlike the rows, which are replaced.
    auto *title = panel.findChild<QLabel *>(u"graph.selected"_s);
    ASSERT_TRUE(title);

    // The row takes its own panel to another node: it is replaced while its click runs.
    QPointer<QAbstractButton> bob = panel.findChild<QAbstractButton *>(u"graph.neighbor.b"_s);
    ASSERT_TRUE(bob);
    // The button that sends the click belongs to the set being replaced. It has to live until its
    // handler has returned, so its deletion can only be a deferred one, which settle() then
    // carries out.
    bob->click();
    EXPECT_EQ(state.selected(), u"b"_s);
    settle();
    EXPECT_EQ(title->text(), u"Bob"_s);
    QStringList names;
    for (const QAbstractButton *row : rowsOf(panel))
        names.append(row->objectName());
    EXPECT_EQ(names, (QStringList {u"graph.neighbor.a"_s, u"graph.neighbor.z"_s}));

    // Looked up by type without a name, so the clear button has to be the first SymbolButton in
    // the panel. Adding another one before it would make this find the wrong button.
    auto *clear = panel.findChild<SymbolButton *>();
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->accessibleName(), u"Clear selection"_s);
    clear->click();
    EXPECT_TRUE(state.selected().isEmpty());
    settle();
    // Nothing picked: the panel shows nothing at all.
    EXPECT_FALSE(title->isVisibleTo(&panel));
    EXPECT_TRUE(rowsOf(panel).isEmpty());
    EXPECT_TRUE(textsOf(panel).isEmpty()) << textsOf(panel).join(u'|').toStdString();

    // An id no shown node has picks nothing either.
    state.selectNeighbor(u"gone"_s);
    settle();
    EXPECT_TRUE(textsOf(panel).isEmpty());
}

// Rebuilding rows on every state change would drop hover and keyboard focus, so the test checks
// the identity of a row's button and not just its text.
TEST_F(ExplorerPanelsTest, KeepsItsRowsWhileNothingTheyShowChanges)
{
    KnowledgeStore &store = storeOf(KnowledgeSource::Memory,
        {nodeJson(u"a"_s, u"Ann"_s, u"person"_s, u"2024-01-01"_s),
            nodeJson(u"b"_s, u"Bob"_s, u"person"_s, u"2024-01-01"_s),
            nodeJson(u"c"_s, u"Cat"_s, u"person"_s, u"2024-01-02"_s)},
        {edgeJson(u"a"_s, u"b"_s, u"2024-01-01"_s), edgeJson(u"a"_s, u"c"_s, u"2024-01-02"_s)});
    ExplorerState &state = stateOf(store);
    state.selectNeighbor(u"a"_s);
    auto &panel = show<ExplorerSelection>(state);
    // A QPointer turns null when its button is deleted. That makes the comparison below fail for a
    // rebuilt row even if the new button happened to get the same address.
    const QPointer<QAbstractButton> before = panel.findChild<QAbstractButton *>(u"graph.neighbor.b"_s);
    ASSERT_TRUE(before);

    // Zooming and fitting change the view of the graph but nothing the panel shows.
    state.zoomIn();
    state.fit();
    settle();
    EXPECT_EQ(panel.findChild<QAbstractButton *>(u"graph.neighbor.b"_s), before.data());

    // On the first day "c" and its link are not shown: the rows follow.
    state.slide(0);
    settle();
    // The row for "b" is wanted before and after, yet its old button is gone: once the set of rows
    // differs, all of them are made anew, not just the one that left.
    EXPECT_FALSE(before);
    ASSERT_EQ(rowsOf(panel).size(), 1);
    EXPECT_EQ(rowsOf(panel).first()->objectName(), u"graph.neighbor.b"_s);
}

struct HeightRow
{
    // As above, the test's name suffix. The limit is the panel's expected maximumHeight(), and
    // scrolls says whether the contents outgrow it.
    const char *name;
    QString description;
    int neighbours;
    int limit;
    bool scrolls;
};

class ExplorerSelectionHeight : public ExplorerPanelsTest, public testing::WithParamInterface<HeightRow>
{
};

TEST_P(ExplorerSelectionHeight, TakesItsContentsHeightUpToTheLimit)
{
    const HeightRow &row = GetParam();
    QJsonArray nodes {nodeJson(u"c"_s, u"Centre"_s, u"pattern"_s, {}, row.description)};
    QJsonArray edges;
    for (int i = 0; i < row.neighbours; ++i) {
        nodes.append(nodeJson(u"n%1"_s.arg(i), u"Neighbour %1"_s.arg(i), u"pattern"_s));
        edges.append(edgeJson(u"c"_s, u"n%1"_s.arg(i), {}, u"related"_s));
    }
    // Skills: a "pattern" has no action button, so a bare node is the header alone.
    KnowledgeStore &store = storeOf(KnowledgeSource::Skills, nodes, edges);
    ExplorerState &state = stateOf(store);
    state.selectNeighbor(u"c"_s);
    auto &panel = show<ExplorerSelection>(state);

    // The limit itself depends on the contents: 95 for a node with just its header, 195 as soon as
    // there is a description or a neighbour.
    EXPECT_EQ(panel.maximumHeight(), row.limit);
    EXPECT_LE(panel.height(), row.limit);
    // Guards against a panel that collapsed to almost nothing, which the upper bound alone would
    // let through.
    EXPECT_GT(panel.height(), 30);
    EXPECT_EQ(panel.verticalScrollBar()->maximum() > 0, row.scrolls);
    // Wrapped text makes the height depend on the width, so the contents are measured at the
    // viewport's width, the one they are really laid out in.
    const int content = panel.widget()->heightForWidth(panel.viewport()->width());
    // The smaller of the two wins: contents of 150 under a limit of 195 would give 150, while the
    // fifteen-neighbour case outgrows the limit, stays at 195 and scrolls.
    EXPECT_EQ(panel.height(), std::min(content, row.limit));
}

INSTANTIATE_TEST_SUITE_P(Values, ExplorerSelectionHeight,
    testing::Values(HeightRow {"bare", {}, 0, 95, false},
        HeightRow {"described", u"Short note."_s, 0, 195, false},
        HeightRow {"oneNeighbour", {}, 1, 195, false}, HeightRow {"manyNeighbours", {}, 15, 195, true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the timeline panel

QJsonArray datedNodes()
{
    // Despite the name, no node here has a date: nodeJson() leaves "created" empty, so the days on
    // the timeline can come from the links alone.
    return {nodeJson(u"a"_s, u"Ann"_s), nodeJson(u"b"_s, u"Bob"_s), nodeJson(u"c"_s, u"Cat"_s)};
}

// Memory dates come from the links: one per link here.
QJsonArray linksOn(const QStringList &dates)
{
    // All links join the same pair, "a" and "b", and differ in date only; three dates give three
    // parallel links. An empty list gives a graph without any day.
    QJsonArray edges;
    for (const QString &date : dates)
        edges.append(edgeJson(u"a"_s, u"b"_s, date));
    return edges;
}

// The dates and the reduced-motion setting are the input; slider, play and hint are what the panel
// should then show or enable.
struct DatesRow
{
    const char *name;
    QStringList dates;
    bool reduced;
    bool slider;
    bool play;
    bool hint;
};

class ExplorerTimelineControls : public ExplorerPanelsTest, public testing::WithParamInterface<DatesRow>
{
};

TEST_P(ExplorerTimelineControls, PlayOnlyWithTwoDatesAndMotion)
{
    const DatesRow &row = GetParam();
    // Written before the panel is built, so the panel meets the setting from its first layout on.
    Defaults::set(QString::fromLatin1(Motion::reduceKey), row.reduced);
    KnowledgeStore &store = storeOf(KnowledgeSource::Memory, datedNodes(), linksOn(row.dates));
    ExplorerState &state = stateOf(store);
    auto &panel = show<ExplorerTimelinePanel>(state);
    auto *play = panel.findChild<SymbolButton *>(u"graph.play"_s);
    auto *slider = panel.findChild<QSlider *>(u"graph.timeline"_s);
    auto *date = panel.findChild<QLabel *>(u"graph.date"_s);
    auto *latest = panel.findChild<QPushButton *>(u"graph.latest"_s);
    ASSERT_TRUE(play && slider && date && latest);

    // isVisible() is true only if the whole chain up to the window is shown, which show() has seen
    // to. The play button, in contrast, stays and is merely disabled, hence isEnabled() below.
    EXPECT_EQ(slider->isVisible(), row.slider);
    EXPECT_EQ(play->isEnabled(), row.play);
    EXPECT_EQ(date->text(), u"Latest"_s);
    // The hint stands in for the missing playback: it is expected when there are days to choose
    // from and motion is reduced, not when there are too few dates to play.
    EXPECT_EQ(textsOf(panel).contains(u"Choose a date to explore growth without playback."_s), row.hint);
    if (row.slider) {
        EXPECT_EQ(slider->accessibleName(), u"Growth date"_s);
        // One slider position per date, counted from 0: three dates give a maximum of 2. Latest
        // has no position of its own and rests on the last one.
        EXPECT_EQ(slider->maximum(), row.dates.size() - 1);
        EXPECT_EQ(slider->value(), slider->maximum());
    }

    // "Latest" works in every case.
    state.slide(0);
    latest->click();
    EXPECT_TRUE(state.latest());
    EXPECT_EQ(date->text(), u"Latest"_s);
}

// One date is treated like none: there is no growth between days to slide through or play.
INSTANTIATE_TEST_SUITE_P(Values, ExplorerTimelineControls,
    testing::Values(DatesRow {"noDates", {}, false, false, false, false},
        DatesRow {"oneDate", {u"2024-01-01"_s}, false, false, false, false},
        DatesRow {
            "threeDates", {u"2024-01-01"_s, u"2024-01-02"_s, u"2024-01-03"_s}, false, true, true, false},
        // Reduced motion leaves the slider and "Latest"; only playback goes.
        DatesRow {
            "reducedMotion", {u"2024-01-01"_s, u"2024-01-02"_s, u"2024-01-03"_s}, true, true, false, true}),
    [](const auto &row) { return std::string(row.param.name); });

class ExplorerTimelineUse : public ExplorerPanelsTest
{
protected:
    void SetUp() override
    {
        ExplorerPanelsTest::SetUp();
        KnowledgeStore &store = storeOf(KnowledgeSource::Memory, datedNodes(),
            linksOn({u"2024-01-01"_s, u"2024-01-02"_s, u"2024-01-03"_s}));
        state = &stateOf(store);
        panel = &show<ExplorerTimelinePanel>(*state);
        play = panel->findChild<SymbolButton *>(u"graph.play"_s);
        slider = panel->findChild<QSlider *>(u"graph.timeline"_s);
        date = panel->findChild<QLabel *>(u"graph.date"_s);
        ASSERT_TRUE(play && slider && date);
    }

    // Borrowed pointers: the state belongs to the fixture's list and the widgets to the holder, so
    // none of them is deleted here.
    ExplorerState *state = nullptr;
    ExplorerTimelinePanel *panel = nullptr;
    SymbolButton *play = nullptr;
    QSlider *slider = nullptr;
    QLabel *date = nullptr;
};

TEST_F(ExplorerTimelineUse, PlayAndPauseSwapTheirSymbolAndName)
{
    EXPECT_EQ(play->accessibleName(), u"Play growth"_s);
    EXPECT_EQ(play->symbol(), u"play.fill"_s);
    play->click();
    EXPECT_TRUE(state->playing());
    EXPECT_EQ(play->accessibleName(), u"Pause growth"_s);
    EXPECT_EQ(play->symbol(), u"pause.fill"_s);
    // From Latest playback starts on the first date.
    EXPECT_EQ(date->text(), u"2024-01-01"_s);
    EXPECT_EQ(slider->value(), 0);
    play->click();
    EXPECT_FALSE(state->playing());
    EXPECT_EQ(play->accessibleName(), u"Play growth"_s);
    EXPECT_EQ(play->symbol(), u"play.fill"_s);
}

TEST_F(ExplorerTimelineUse, MovingTheSliderChoosesTheDayAndStopsPlayback)
{
    // Playback has to be running first, otherwise the check that the slider stops it would pass
    // without the slider doing anything.
    play->click();
    ASSERT_TRUE(state->playing());
    // setValue() emits valueChanged() just as a drag does, so this takes the path of a user moving
    // the handle.
    slider->setValue(1);
    EXPECT_DOUBLE_EQ(state->dayIndex(), 1);
    EXPECT_FALSE(state->latest());
    EXPECT_FALSE(state->playing());
    EXPECT_EQ(date->text(), u"2024-01-02"_s);
    EXPECT_EQ(play->accessibleName(), u"Play growth"_s);
}

TEST_F(ExplorerTimelineUse, FollowsTheStateWithoutMovingIt)
{
    // Pins a slider that fed our own updates back: "Latest" would end on the last date instead.
    state->slide(0);
    state->showLatest();
    EXPECT_EQ(slider->value(), 2);
    EXPECT_TRUE(state->latest());
    EXPECT_EQ(date->text(), u"Latest"_s);
    state->reset();
    EXPECT_EQ(slider->value(), 2);
    EXPECT_TRUE(state->latest());
    // After reset() the day index is 0 while the slider stands at 2: in Latest the slider's place
    // comes from the mode and not from the index.
    EXPECT_DOUBLE_EQ(state->dayIndex(), 0);
}

// Lets playback run through its days to the end, where it goes back to Latest by itself and the
// button offers playing again.
TEST_F(ExplorerTimelineUse, AdvancesWithTheClock)
{
    Clock::shared().setScale(0.02);
    play->click();
    const bool back = waitUntil([&] { return state->latest(); });
    // The clock is shared by the whole process. It is put back before the assertion because a
    // failed ASSERT leaves the test at once and would skip this line.
    Clock::shared().setScale(1.0);
    ASSERT_TRUE(back);
    EXPECT_EQ(date->text(), u"Latest"_s);
    EXPECT_EQ(play->accessibleName(), u"Play growth"_s);
    EXPECT_EQ(slider->value(), 2);
}

// The date label and the button have separate expected texts because a language may word them
// differently, even where English uses one word for both.
struct KeyRow
{
    const char *name;
    KnowledgeSource source;
    L::Language language;
    QStringList key;
    QString latestLabel;
    QString latestButton;
};

class ExplorerTimelineKey : public ExplorerPanelsTest, public testing::WithParamInterface<KeyRow>
{
};

TEST_P(ExplorerTimelineKey, ShowsTheSourcesKeyAndNote)
{
    const KeyRow &row = GetParam();
    // The language is chosen before the panel exists, so its texts are made in that language from
    // the start.
    L::setCurrent(row.language);
    // No links means no dates, which keeps the date label on its Latest text.
    KnowledgeStore &store = storeOf(row.source, datedNodes(), {});
    ExplorerState &state = stateOf(store);
    auto &panel = show<ExplorerTimelinePanel>(state);

    const QStringList texts = textsOf(panel);
    QStringList expected = row.key;
    expected.append(row.source.note());
    // std::search() looks for the expected texts as one unbroken run. Other labels may stand
    // before or after it, but a missing key, a different order or something between the key and
    // the note fails.
    EXPECT_NE(std::search(texts.begin(), texts.end(), expected.begin(), expected.end()), texts.end())
        << texts.join(u'|').toStdString();
    EXPECT_EQ(panel.findChild<QLabel *>(u"graph.date"_s)->text(), row.latestLabel);
    EXPECT_EQ(panel.findChild<QPushButton *>(u"graph.latest"_s)->text(), row.latestButton);
}

INSTANTIATE_TEST_SUITE_P(Values, ExplorerTimelineKey,
    testing::Values(KeyRow {"memory", KnowledgeSource::Memory, L::Language::En,
                        {u"People"_s, u"Organizations"_s, u"Concepts"_s}, u"Latest"_s, u"Latest"_s},
        KeyRow {"skills", KnowledgeSource::Skills, L::Language::En,
            {u"Skill"_s, u"Established"_s, u"Candidate"_s}, u"Latest"_s, u"Latest"_s},
        // The Hebrew label and button differ.
        KeyRow {"memoryHebrew", KnowledgeSource::Memory, L::Language::He,
            {u"אנשים"_s, u"ארגונים"_s, u"מושגים"_s}, u"הכי עדכני"_s, u"היום"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- screenshots

std::vector<ShotCase> nightLooks()
{
    // Keeps the looks drawn by night and drops the rest, in their given order.
    std::vector<ShotCase> looks;
    for (const ShotCase &look : everyLook())
        if (look.night)
            looks.push_back(look);
    return looks;
}

class ExplorerPanelsShots : public ExplorerPanelsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ExplorerPanelsShots, BothPanels)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"explorer-panels"_s, dataFolder() + u"/shots"_s);
    QJsonArray nodes {nodeJson(u"ada"_s, u"Ada Lovelace"_s, u"person"_s, u"2024-01-01"_s,
        u"Wrote the first published program, for an engine that was never finished."_s)};
    QJsonArray edges;
    const QStringList names {
        u"Analytical Engine"_s, u"Charles Babbage"_s, u"Royal Society"_s, u"Notes"_s, u"תל אביב"_s};
    const QStringList kinds {u"concept"_s, u"person"_s, u"organization"_s, u"concept"_s, u"place"_s};
    // Walks two lists of five side by side, so a new name needs a kind as well. Neighbour 0 is
    // dated 2024-01-01 and neighbour 4 is dated 2024-01-05; the fixed zero in the date holds up to
    // nine. Odd positions get a relation, so the picture has rows with and without one.
    for (int i = 0; i < names.size(); ++i) {
        const QString id = u"x%1"_s.arg(i);
        nodes.append(nodeJson(id, names.at(i), kinds.at(i), u"2024-01-0%1"_s.arg(i + 1)));
        edges.append(
            edgeJson(u"ada"_s, id, u"2024-01-0%1"_s.arg(i + 1), i % 2 ? u"worked with"_s : QString()));
    }
    KnowledgeStore &store = storeOf(KnowledgeSource::Memory, nodes, edges);
    ExplorerState &state = stateOf(store);
    state.selectNeighbor(u"ada"_s);

    // Built by hand because show() takes a single panel. Here the stretch comes first, which
    // pushes both panels to the bottom of the window, one directly above the other.
    holder = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(holder.get());
    column->setContentsMargins({});
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new ExplorerSelection(&state));
    column->addWidget(new ExplorerTimelinePanel(&state));
    holder->resize(420, 480);
    holder->show();
    settle();
    shots.save(*holder, u"latest"_s);

    // Position 2 is the third day, 2024-01-03, so the neighbours dated on the 4th and 5th are left
    // out of this picture.
    state.slide(2);
    state.selectNeighbor(u"ada"_s);
    Defaults::set(QString::fromLatin1(Motion::reduceKey), true);
    // The setting was written while the panels were already showing. This gives the state a change
    // after it without touching the day or the selection, and settle() then lets the panels take
    // it in before the picture.
    state.zoomIn();
    settle();
    shots.save(*holder, u"day"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ExplorerPanelsShots, testing::ValuesIn(nightLooks()), shotName);

} // namespace

} // namespace explorer_panels_test
