#include "knowledge/explorer/explorer_search_bar.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/clock.h"
#include "knowledge/explorer/explorer_search.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/graph/knowledge_store.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace explorer_search_bar_test {

namespace {

const QString mapPath = u"webapi/memory/map"_s;
const QString searchPath = u"webapi/memory/search"_s;

QJsonObject nodeJson(const QString &id, const QString &label, const QString &created)
{
    return {{u"id"_s, id}, {u"label"_s, label}, {u"kind"_s, u"person"_s}, {u"created"_s, created}};
}

QJsonObject edgeJson(const QString &source, const QString &target, const QString &created)
{
    return {{u"source"_s, source}, {u"target"_s, target}, {u"created"_s, created}};
}

// Two people whose labels are not their ids, linked on two days (so the timeline can play).
QByteArray twoPeople()
{
    // Both links join the same two people, but on the 2nd and the 3rd of January, which gives the
    // timeline the two days that playback needs.
    const QJsonArray nodes {nodeJson(u"n1"_s, u"Ann Levi"_s, u"2024-01-01"_s),
        nodeJson(u"n2"_s, u"Bob Cohen"_s, u"2024-01-02"_s)};
    const QJsonArray edges {
        edgeJson(u"n1"_s, u"n2"_s, u"2024-01-02"_s), edgeJson(u"n2"_s, u"n1"_s, u"2024-01-03"_s)};
    return QJsonDocument(QJsonObject {{u"nodes"_s, nodes}, {u"edges"_s, edges}})
        .toJson(QJsonDocument::Compact);
}

class ExplorerSearchBarTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin().answer(mapPath, 200, twoPeople(), "application/json", 1);
        run(store.load({}));
        ASSERT_EQ(store.map().nodes.size(), 2);
    }
    void TearDown() override
    {
        // Put back here as well, in case a test stopped before doing so itself; the clock is
        // shared with the tests that follow.
        Clock::shared().setScale(1.0);
        host.reset();
        state.reset();
        waitUntil([this] { return !store.loading(); });
        SignedInTest::TearDown();
    }

    // The bar, the results and one other control that can take the focus, in a shown window.
    void make()
    {
        // Tests with several cases call make() once per case. The old widgets must be gone before
        // the next line replaces the state they point at.
        host.reset();
        state = std::make_unique<ExplorerState>(&store);
        host = std::make_unique<QWidget>();
        host->resize(420, 360);
        auto *layout = new QVBoxLayout(host.get());
        bar = new ExplorerSearchBar(state.get(), host.get());
        results = new ExplorerResults(state.get(), host.get());
        other = new QPushButton(u"other"_s, host.get());
        layout->addWidget(bar);
        layout->addWidget(results);
        layout->addWidget(other);
        layout->addStretch(1);
        // The field and the clear button are inner parts of the bar and are reached by object
        // name, so renaming them breaks the tests here rather than at compile time.
        field = host->findChild<QLineEdit *>(u"graph.search"_s);
        clear = host->findChild<QAbstractButton *>(u"graph.clearSearch"_s);
        ASSERT_TRUE(field && clear);
    }

    // Keyboard focus is only real in an active window, so tests about focus wait for the
    // activation. Tests that just look at rows call host->show() instead.
    void showActive()
    {
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        QCoreApplication::processEvents();
    }

    void focusField()
    {
        // The reason matters: it makes this look like a click into the field, as opposed to the
        // focus a window hands out on opening, which must not count as searching.
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([this] { return field->hasFocus(); }));
    }

    // Finds the rows by name prefix, since the panel may hold other buttons. It searches the panel
    // afresh on each call, so call it again after the results change.
    QList<QAbstractButton *> rows() const
    {
        QList<QAbstractButton *> found;
        for (QAbstractButton *button : results->findChildren<QAbstractButton *>())
            if (button->objectName().startsWith(u"graph.result."_s))
                found.append(button);
        return found;
    }

    // Declared first so that it is destroyed last, after the state and the widgets that lead to
    // it.
    KnowledgeStore store {KnowledgeSource::Memory};
    std::unique_ptr<ExplorerState> state;
    std::unique_ptr<QWidget> host;
    // Children of the host, set anew by make() and dangling once the host is reset.
    ExplorerSearchBar *bar = nullptr;
    ExplorerResults *results = nullptr;
    QPushButton *other = nullptr;
    QLineEdit *field = nullptr;
    QAbstractButton *clear = nullptr;
};

// ---- the bar

TEST_F(ExplorerSearchBarTest, TypingWritesTheQueryAndTheStateWritesTheField)
{
    make();
    showActive();
    focusField();
    QTest::keyClicks(field, u"ann"_s);
    EXPECT_EQ(state->query(), u"ann"_s);
    EXPECT_TRUE(clear->isVisible());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(state->query(), u"an"_s);

    // The spaces around "bob" are kept: the field shows the query exactly as it was set, and any
    // trimming must happen elsewhere.
    state->setQuery(u"  bob "_s);
    EXPECT_EQ(field->text(), u"  bob "_s);
    // The cursor stands after the new text, so typing goes on at its end.
    QTest::keyClicks(field, u"x"_s);
    EXPECT_EQ(state->query(), u"  bob x"_s);
}

TEST_F(ExplorerSearchBarTest, ClearButtonShowsOnlyWithTextAndEmptiesTheSearch)
{
    make();
    showActive();
    EXPECT_FALSE(clear->isVisible());
    focusField();
    QTest::keyClicks(field, u"net"_s);
    ASSERT_TRUE(clear->isVisible());
    // True because of the focus, not because of the text; the query alone does not set the flag.
    EXPECT_TRUE(state->searching());
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(state->query(), QString());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(state->searching());
    // Pressing the clear button ends the search altogether. It must not put the cursor back into
    // the field, which would raise the flag again.
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(ExplorerSearchBarTest, FieldFocusIsTheSearchingFlag)
{
    make();
    showActive();
    // The window hands its first control the focus as it comes up: that is not a search, and
    // the panels under the graph must stay.
    EXPECT_FALSE(state->searching());
    EXPECT_FALSE(field->hasFocus());
    focusField();
    EXPECT_TRUE(state->searching());
    // Moves the focus to an unrelated control, the plain way of leaving the field, and the flag
    // must drop without anyone calling the state.
    other->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([this] { return other->hasFocus(); }));
    EXPECT_FALSE(state->searching());
}

TEST_F(ExplorerSearchBarTest, ActionsThatEndSearchingTakeTheFocusFromTheField)
{
    const struct
    {
        const char *name;
        std::function<void(ExplorerState &)> act;
    } rows[] {
        {"browseNodes", [](ExplorerState &s) { s.browseNodes(); }},
        {"play", [](ExplorerState &s) { s.playPause(); }},
        {"tapOnTheGraph", [](ExplorerState &s) { s.tap(QPointF(1, 1), QSizeF(400, 300)); }},
        {"chooseAResult", [](ExplorerState &s) { s.choose(u"n1"_s); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        make();
        showActive();
        focusField();
        ASSERT_TRUE(state->searching());
        // The action is called on the state and no widget is touched, so if the field loses its
        // focus it is because the bar followed the state.
        row.act(*state);
        EXPECT_FALSE(state->searching());
        EXPECT_FALSE(field->hasFocus());
        // Nothing gives the focus back behind the state's back.
        QCoreApplication::processEvents();
        EXPECT_FALSE(state->searching());
    }
}

TEST_F(ExplorerSearchBarTest, ReturnGivesUpTheFocusAndKeepsTheText)
{
    make();
    showActive();
    focusField();
    QTest::keyClicks(field, u"bob"_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(state->searching());
    EXPECT_FALSE(field->hasFocus());
    // Return ends the typing, not the search text: unlike the clear button it leaves the query and
    // its results in place.
    EXPECT_EQ(state->query(), u"bob"_s);
    EXPECT_EQ(field->text(), u"bob"_s);
}

// ---- the results panel

TEST_F(ExplorerSearchBarTest, PanelShowsTheFailureTheEmptyTextOrOneRowPerResult)
{
    const struct
    {
        const char *name;
        // Input first: results and failure go to setResults(). The message and the two row lists
        // are what the panel should show, and a case expects either a message or rows.
        QStringList results;
        bool failure;
        QString message;
        QStringList rowNames;
        QStringList rowTexts;
    } cases[] {
        {"failure", {}, true, ExplorerSearch::failureText(), {}, {}},
        {"empty", {}, false, ExplorerSearch::emptyText(), {}, {}},
        // A loaded id shows its label, a label from the service itself; a repeat is two rows.
        {"rows", {u"n2"_s, u"Tel Aviv"_s, u"n2"_s}, false, QString(),
            {u"graph.result.n2"_s, u"graph.result.Tel Aviv"_s, u"graph.result.n2"_s},
            {u"Bob Cohen"_s, u"Tel Aviv"_s, u"Bob Cohen"_s}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        make();
        host->show();
        state->setQuery(u"x"_s);
        state->setResults(row.results, row.failure);
        QStringList messages;
        // Rows have labels too, so a label counts as a message only if its parent is not a result
        // row. Hidden ones are skipped, which allows the panel to keep its message label around
        // while rows are shown.
        for (QLabel *label : results->findChildren<QLabel *>())
            if (label->isVisible() && !label->parentWidget()->objectName().startsWith(u"graph.result."_s))
                messages.append(label->text());
        EXPECT_EQ(messages, row.message.isEmpty() ? QStringList() : QStringList {row.message});
        QStringList names;
        QStringList texts;
        for (QAbstractButton *button : rows()) {
            // The name carries the raw result and the label the shown text: "n2" is in the loaded
            // graph and reads "Bob Cohen", while "Tel Aviv" is not and reads as itself.
            names.append(button->objectName());
            texts.append(button->findChild<QLabel *>()->text());
        }
        EXPECT_EQ(names, row.rowNames);
        EXPECT_EQ(texts, row.rowTexts);
    }
}

TEST_F(ExplorerSearchBarTest, PressingARowChoosesIt)
{
    make();
    showActive();
    focusField();
    QTest::keyClicks(field, u"bo"_s);
    // No ExplorerSearch is running in this fixture, so typing "bo" asks nothing and the answer is
    // supplied by hand.
    state->setResults({u"n2"_s}, false);
    ASSERT_EQ(rows().size(), 1);
    // Choosing empties the results, so the row may be deleted as a result of its own click; the
    // QPointer never dangles.
    QPointer<QAbstractButton> row = rows().first();
    // The press lands anywhere in the row, not only on its text.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 3, row->height() - 3));
    EXPECT_EQ(state->query(), QString());
    EXPECT_EQ(state->selected(), u"n2"_s);
    EXPECT_FALSE(state->searching());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->hasFocus());
    // A loaded node loads nothing.
    EXPECT_FALSE(store.loading());
}

TEST_F(ExplorerSearchBarTest, PanelGrowsWithItsRowsUpToItsLimit)
{
    make();
    // Taller than the panel may ever get, so that the height measured is the panel's own limit and
    // not a lack of room in the window.
    host->resize(420, 800);
    host->show();
    state->setQuery(u"x"_s);
    state->setResults({u"n1"_s}, false);
    QCoreApplication::processEvents();
    // A single row must give a height between a collapsed panel and the limit, which shows that
    // the panel follows its contents and does not jump to its full size.
    const int one = results->height();
    EXPECT_GT(one, 20);
    EXPECT_LT(one, ExplorerResults::maxHeight);
    QStringList many;
    for (int k = 0; k < 30; ++k)
        many.append(u"label %1"_s.arg(k));
    state->setResults(many, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(results->height(), ExplorerResults::maxHeight);
    ASSERT_GT(results->verticalScrollBar()->maximum(), 0);
    // The panel draws its own thumb; the wheel must still scroll it.
    const QPoint middle = results->viewport()->rect().center();
    // An angle of -120 is one notch of an ordinary wheel, turned towards the user, which scrolls
    // down. The pixel delta is left empty so that the angle is what counts.
    QWheelEvent wheel(middle, results->viewport()->mapToGlobal(middle), {}, QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(results->viewport(), &wheel);
    EXPECT_GT(results->verticalScrollBar()->value(), 0);
}

TEST_F(ExplorerSearchBarTest, RowsSurviveChangesThatLeaveThemAlone)
{
    // A playing timeline says changed() twice a second: rebuilt rows would lose the pointer's
    // hover and the keyboard's place.
    make();
    host->show();
    state->setQuery(u"x"_s);
    state->setResults({u"n1"_s, u"n2"_s}, false);
    // value(0) gives null for an empty list, so missing rows fail the assertion below and do not
    // crash the test.
    QPointer<QAbstractButton> first = rows().value(0);
    ASSERT_TRUE(first);
    // Three changes to the state that leave the results as they were.
    state->setSearching(true);
    state->slide(1);
    state->setSearching(false);
    // Rows dropped with deleteLater() would still be found as children. Sending the deferred
    // deletions first makes sure that a rebuild shows up in the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rows().value(0), first.data());
    state->setResults({u"n2"_s}, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With other results the rows are replaced and the button for "n1" must really be gone, not
    // just hidden.
    EXPECT_FALSE(first);
}

// ---- with the service

TEST_F(ExplorerSearchBarTest, TypingShowsTheServiceResults)
{
    Clock::shared().setScale(0.05);
    // The stand-in's demo graph in place of the two people.
    KnowledgeStore demo(KnowledgeSource::Memory);
    run(demo.load({}));
    ASSERT_FALSE(demo.map().nodes.isEmpty());
    const KnowledgeNode wanted = demo.map().nodes.first();

    // Locals are destroyed in reverse order: the window with its widgets, then the search, then
    // the state, then the store they all lead to. Keep new ones in that order.
    ExplorerState explorer(&demo);
    ExplorerSearch search(&demo);
    // The search is told which state to follow before it is started, and stopped at the end while
    // that state still exists.
    search.follow(&explorer);
    search.start();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *searchBar = new ExplorerSearchBar(&explorer, &window);
    auto *panel = new ExplorerResults(&explorer, &window);
    layout->addWidget(searchBar);
    layout->addWidget(panel);
    window.show();
    auto *input = window.findChild<QLineEdit *>(u"graph.search"_s);
    ASSERT_TRUE(input);
    QTest::keyClicks(input, wanted.id);
    const QString name = u"graph.result."_s + wanted.id;
    const bool shown = waitUntil([&] { return panel->findChild<QAbstractButton *>(name) != nullptr; });
    // Put back before the assertion, which would leave the test on failure.
    Clock::shared().setScale(1.0);
    ASSERT_TRUE(shown);
    // Every letter of the id changes the query, yet the service is asked once: quick typing is
    // gathered into a single request for the finished text.
    EXPECT_EQ(standin().count(searchPath), 1);
    // The id was typed, but the row shows the label the loaded graph has for it.
    EXPECT_EQ(panel->findChild<QAbstractButton *>(name)->findChild<QLabel *>()->text(), wanted.label);
    search.stop();
}

// ---- screenshots

class ExplorerSearchBarShots : public ExplorerSearchBarTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ExplorerSearchBarShots, BarAndPanel)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"graph-search"_s, dataFolder() + u"/shots"_s);
    make();
    host->show();
    shots.save(*host, u"idle"_s);
    state->setQuery(u"Bo"_s);
    // A label from the graph, one from the service and one too long for the 420 wide window, to
    // show how a row deals with text that does not fit.
    state->setResults(
        {u"n2"_s, u"Tel Aviv"_s, u"A long label from the service that goes on and on past the width"_s},
        false);
    shots.save(*host, u"rows"_s);
    QStringList many;
    for (int k = 0; k < 12; ++k)
        many.append(u"Label %1"_s.arg(k));
    state->setResults(many, false);
    shots.save(*host, u"many"_s);
    // Empty results give two different pictures: without the failure flag the text for nothing
    // found, with it the failure text.
    state->setResults({}, false);
    shots.save(*host, u"empty"_s);
    state->setResults({}, true);
    shots.save(*host, u"failure"_s);
}

// The explorer is always drawn by night.
std::vector<ShotCase> nightLooks()
{
    std::vector<ShotCase> night;
    for (const ShotCase &look : everyLook())
        if (look.night)
            night.push_back(look);
    return night;
}

INSTANTIATE_TEST_SUITE_P(Looks, ExplorerSearchBarShots, testing::ValuesIn(nightLooks()), shotName);

} // namespace

} // namespace explorer_search_bar_test
