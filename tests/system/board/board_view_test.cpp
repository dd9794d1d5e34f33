#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "app/segmented_picker.h"
#include "app/surface.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "kit/clamped_text.h"
#include "kit/pill.h"
#include "net/screen.h"
#include "standin/system/board_routes.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/board/board_agent_card.h"
#include "system/board/board_agents_tab.h"
#include "system/board/board_text.h"
#include "system/board/board_view.h"
#include "system/system.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace board_view_test {

namespace {

const QString boardPath = u"webapi/agents-board"_s;

// Builds one agent as the server would send it. The number is read from the id after its first
// five characters, so "task:105" gives 105; an id with no digits there gives 0, because toLongLong
// returns 0 when it can't parse.
QJsonObject agentJson(const QString &id, bool live, const QJsonArray &subs = {})
{
    const qint64 number = id.mid(5).toLongLong();
    return {{u"id"_s, id}, {u"kind"_s, u"lane"_s}, {u"task_id"_s, number}, {u"title"_s, u"Work of "_s + id},
        {u"status"_s, live ? u"running"_s : u"done"_s}, {u"live"_s, live}, {u"subagents"_s, subs}};
}

// The index ends up in the id, and the id in the row's object name: subJson(1) is "s1", which the
// inset test finds as "board.sub.s1". Sub-agents of one card therefore need different indexes.
QJsonObject subJson(int i)
{
    return {{u"id"_s, u"s%1"_s.arg(i)}, {u"type"_s, u"helper"_s}, {u"description"_s, u"Step %1"_s.arg(i)},
        {u"state"_s, u"working"_s}};
}

// Live agents are numbered from 100 and recent ones from 200, so the ids stay distinct only while
// there are at most 100 live ones. A negative `working` sends the number of live agents as the
// count; any other value goes out as given, so that the count can disagree with the list:
// boardBody(2, 0, links, 3) sends two agents and a count of 3.
QByteArray boardBody(int live, int recent, const QJsonArray &links = {}, qint64 working = -1)
{
    QJsonArray agents;
    for (int i = 0; i < live; ++i)
        agents.append(agentJson(u"task:%1"_s.arg(100 + i), true));
    for (int i = 0; i < recent; ++i)
        agents.append(agentJson(u"task:%1"_s.arg(200 + i), false));
    const QJsonObject body {{u"at"_s, 1766000000}, {u"agents"_s, agents}, {u"notes"_s, QJsonArray {}},
        {u"links"_s, links},
        {u"counts"_s,
            QJsonObject {{u"working"_s, working < 0 ? live : working}, {u"subagents_working"_s, 0},
                {u"notes_today"_s, 4}}},
        {u"kinds"_s, QJsonArray {u"note"_s}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

class BoardViewTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // A tab stored earlier would decide which one opens. With the key gone a test starts as a
        // first visit, unless it sets the key itself before open().
        Defaults::remove(AgentsBoardView::tabKey);
    }
    void TearDown() override
    {
        // Left to the fixture's destructor, the view and its reload loop would live on past the
        // base class's TearDown.
        view.reset();
        Defaults::remove(AgentsBoardView::tabKey);
        SignedInTest::TearDown();
    }
    // Calling this twice builds the second view before the assignment destroys the first, so a
    // test that reopens the page resets `view` beforehand.
    AgentsBoardView &open()
    {
        view = std::make_unique<AgentsBoardView>();
        view->resize(720, 1600);
        view->show();
        return *view;
    }
    // Reports a timeout through its result, because gtest's ASSERT macros only compile in
    // functions returning void. Callers have to assert on it: view->board() is still null when it
    // is false, and the tests dereference it afterwards.
    bool loaded()
    {
        if (!waitUntil([&] { return view->board() != nullptr; }))
            return false;
        // The card columns place their rows from the event loop, once laid out.
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        return true;
    }
    // Searches the whole widget tree below the view by type and object name and gives null when
    // nothing matches. It needs an open view.
    template <typename T> T *find(const QString &id) const { return view->findChild<T *>(id); }
    // Reads the agent ids of the cards in a column. Only direct children count, so named parts
    // inside a card aren't picked up. isHidden() is true for a card that was itself hidden, while
    // isVisible() would also be false whenever the tab around it is out of sight. The prefix
    // "board.agent." has 12 characters, so "board.agent.task:12" yields "task:12". The ids come in
    // the order of the child list.
    QStringList shownCards(const QString &column) const
    {
        QStringList ids;
        QWidget *box = find<QWidget>(column);
        for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (child->objectName().startsWith(u"board.agent."_s) && !child->isHidden())
                ids.append(child->objectName().mid(12));
        return ids;
    }

    std::unique_ptr<AgentsBoardView> view;
};

TEST_F(BoardViewTest, FirstVisitOpensOnTheForumAndKeepsTheChosenTab)
{
    open();
    ASSERT_TRUE(loaded());
    auto *forum = find<QWidget>(u"board.forum"_s);
    auto *agents = find<AgentsTab>(u"board.agents"_s);
    ASSERT_TRUE(forum && agents);
    EXPECT_TRUE(forum->isVisible());
    EXPECT_FALSE(agents->isVisible());
    // click() runs the button's handlers before it returns, so the switched tab and the stored key
    // can be checked without waiting.
    find<QAbstractButton>(u"board.tab.agents"_s)->click();
    EXPECT_TRUE(agents->isVisible());
    EXPECT_EQ(Defaults::text(AgentsBoardView::tabKey), u"agents"_s);
    // The first page has to be gone before the second is built, so that the choice can only come
    // back from the stored key.
    view.reset();
    open();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(find<AgentsTab>(u"board.agents"_s)->isVisible());
}

TEST_F(BoardViewTest, AStoredTabOfNeitherKindShowsTheAgents)
{
    // A missing key opens the forum, but a stored value that names no tab falls to the agents, so
    // the two cases must not be merged into one default.
    Defaults::set(AgentsBoardView::tabKey, u"calendar"_s);
    open();
    ASSERT_TRUE(loaded());
    EXPECT_TRUE(find<AgentsTab>(u"board.agents"_s)->isVisible());
    EXPECT_FALSE(find<QWidget>(u"board.forum"_s)->isVisible());
}

// The demo: tiles, links with handles, live and recent cards, and six recent before "Show all".
TEST_F(BoardViewTest, AgentsTabShowsTheDemoBoard)
{
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(find<BoardTile>(u"board.summary.working"_s)->valueText(), u"4"_s);
    auto *chip = find<BoardLinkChip>(u"board.link.0"_s);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->shownText(), u"#12 ⇄ #7 same database · customers table"_s);
    EXPECT_EQ(find<BoardLinkChip>(u"board.link.1"_s)->shownText(), u"Developer ⇄ #12 CI runners"_s);
    EXPECT_EQ(
        shownCards(u"board.live"_s), (QStringList {u"task:12"_s, u"task:7"_s, u"dev-1"_s, u"task:31"_s}));
    EXPECT_EQ(shownCards(u"board.recent"_s).size(), 6);
    EXPECT_EQ(find<QAbstractButton>(u"board.recent.all"_s)->text(), u"Show all (8)"_s);
    auto *developer = find<QWidget>(u"board.agent.dev-1"_s);
    EXPECT_TRUE(developer->findChild<Pill *>(u"board.card.developer"_s)->isVisible());
    EXPECT_EQ(developer->findChild<Pill *>(u"board.card.developer"_s)->text(), u"SWE developer"_s);
    auto *big = find<QWidget>(u"board.agent.task:12"_s);
    // Five rows are listed and the rest are summed up in the label below, so the card accounts for
    // 5 + 3 = 8 sub-agents.
    EXPECT_EQ(big->findChildren<SubRow *>().size(), 5);
    EXPECT_EQ(big->findChild<QLabel *>(u"board.card.more"_s)->text(), u"and 3 more"_s);
    auto *held = find<QWidget>(u"board.agent.task:7"_s);
    EXPECT_EQ(held->findChild<QLabel *>(u"board.card.resource"_s)->text(), u"reports/q3.xlsx"_s);
    EXPECT_TRUE(held->findChild<QLabel *>(u"board.card.resource"_s)->isVisible());
    auto *limit = find<QWidget>(u"board.agent.task:31"_s);
    EXPECT_EQ(limit->findChild<Pill *>(u"board.card.status"_s)->text(), u"Hit a limit"_s);
    // Only the hours are compared; the minutes that follow them in the text are left out.
    EXPECT_EQ(limit->findChild<BoardTicker *>(u"board.card.elapsed"_s)->text().left(3), u"25h"_s);
}

// One run of the recent column: `first` recent agents are loaded, "Show all" is pressed or not,
// then a reload brings `then` of them. The shown counts are the cards expected before the press
// and after the reload, and `buttonThen` tells whether the button is still offered at the end.
struct RecentCase
{
    const char *name;
    int first;
    bool press;
    int then;
    int shownFirst;
    int shownThen;
    bool buttonThen;
};

class BoardRecent : public BoardViewTest, public testing::WithParamInterface<RecentCase>
{
};

TEST_P(BoardRecent, SixRecentUntilShowAllStaysExpanded)
{
    const RecentCase &row = GetParam();
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    standin().setPage(boardPath, boardBody(1, row.first));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(shownCards(u"board.recent"_s).size(), row.shownFirst);
    auto *all = find<QAbstractButton>(u"board.recent.all"_s);
    // The button appears from the seventh recent agent on. The count beside the header gives the
    // full number even while only six cards show: with nine agents it reads 9.
    EXPECT_EQ(all->isVisible(), row.first > 6);
    EXPECT_EQ(find<Pill>(u"board.recent.count"_s)->text(), QString::number(row.first));
    if (row.press)
        all->click();
    standin().setPage(boardPath, boardBody(1, row.then));
    // The board holds one live agent besides the recent ones, so a reload to 12 recent is
    // recognised by 13 agents in all.
    ASSERT_TRUE(waitUntil([&] { return view->board()->agents.size() == 1 + row.then; }));
    EXPECT_EQ(shownCards(u"board.recent"_s).size(), row.shownThen);
    EXPECT_EQ(all->isVisible(), row.buttonThen);
}

// Nine pressed and then twelve shows that the expansion outlives a reload: all 12 cards stay and
// no button returns, although 12 is above six. Unpressed, ten agents still show as six with the
// button. After the press a drop to five shows five and needs no button.
INSTANTIATE_TEST_SUITE_P(Rows, BoardRecent,
    testing::Values(RecentCase {"nine_pressed_then_five", 9, true, 5, 6, 5, false},
        RecentCase {"nine_pressed_then_twelve", 9, true, 12, 6, 12, false},
        RecentCase {"nine_then_ten_unpressed", 9, false, 10, 6, 6, true},
        RecentCase {"exactly_six", 6, false, 6, 6, 6, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(BoardViewTest, LinksToUnknownIdsAndServerCountsShowAsSent)
{
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    // "ghost" is no agent of this board, so the chip shows the id as sent, while "task:100" is on
    // it and becomes "#100". With no reasons the text still ends in the space that would precede
    // them.
    const QJsonArray links {
        QJsonObject {{u"a"_s, u"ghost"_s}, {u"b"_s, u"task:100"_s}, {u"reasons"_s, QJsonArray {}}}};
    // Two agents are sent with a working count of 3: the tile has to show the server's number and
    // not a count of the cards.
    standin().setPage(boardPath, boardBody(2, 0, links, 3));
    open();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(find<BoardLinkChip>(u"board.link.0"_s)->shownText(), u"ghost ⇄ #100 "_s);
    EXPECT_EQ(find<BoardTile>(u"board.summary.working"_s)->valueText(), u"3"_s);
    EXPECT_EQ(find<BoardTile>(u"board.summary.notes"_s)->valueText(), u"4"_s);
}

// A chip was made for every pair of a board: thousands of them froze the page for seconds. The
// row makes what it shows and a width more, and the rest as it is scrolled.
TEST_F(BoardViewTest, ThousandsOfLinksMakeTheChipsTheRowReaches)
{
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    // Link i joins task i to task i + 1, and the first one carries the huge reason. Of all these
    // ids only task:100 is an agent of the board, so a chip between two other ids shows them
    // unshortened, as in "task:7 ⇄ task:8".
    QJsonArray links;
    for (int i = 0; i < 3000; ++i)
        links.append(QJsonObject {{u"a"_s, u"task:%1"_s.arg(i)}, {u"b"_s, u"task:%1"_s.arg(i + 1)},
            {u"reasons"_s, QJsonArray {i == 0 ? QString(20000, u'x') : u"same table"_s}}});
    standin().setPage(boardPath, boardBody(1, 0, links));
    open();
    ASSERT_TRUE(loaded());
    auto *row = find<QScrollArea>(u"board.links"_s);
    ASSERT_TRUE(row);
    const qsizetype made = row->findChildren<BoardLinkChip *>().size();
    EXPECT_GE(made, 1);
    EXPECT_LT(made, 100);
    // A reason of twenty thousand characters shows its beginning on one line.
    EXPECT_LT(find<BoardLinkChip>(u"board.link.0"_s)->shownText().size(), 400);
    // Moving the scroll bar makes the further chips within the call, so they can be counted on the
    // next line without running the event loop.
    row->horizontalScrollBar()->setValue(row->horizontalScrollBar()->maximum());
    EXPECT_GT(row->findChildren<BoardLinkChip *>().size(), made);
    // Chips are numbered from 0, so the number made so far is also the index of the first one that
    // was missing: after 12 chips, 0 to 11, the next is "board.link.12".
    auto *next = find<BoardLinkChip>(u"board.link.%1"_s.arg(made));
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->shownText().startsWith(u"task:%1 ⇄ task:%2 "_s.arg(made).arg(made + 1)))
        << next->shownText().toStdString();
}

TEST_F(BoardViewTest, NoLinksAndNoAgentsShowTheEmptyHeaders)
{
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    standin().setPage(boardPath, boardBody(0, 0));
    open();
    ASSERT_TRUE(loaded());
    // With no links the whole box goes, whereas the two agent columns keep their headers and count
    // 0.
    EXPECT_FALSE(find<QWidget>(u"board.links.box"_s)->isVisible());
    EXPECT_TRUE(find<QLabel>(u"board.live.none"_s)->isVisible());
    EXPECT_EQ(find<Pill>(u"board.live.count"_s)->text(), u"0"_s);
    EXPECT_EQ(find<Pill>(u"board.recent.count"_s)->text(), u"0"_s);
}

// Cards are the same widgets after a reload that changed their agents.
TEST_F(BoardViewTest, CardsAreKeptAcrossReloads)
{
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    open();
    ASSERT_TRUE(loaded());
    QWidget *card = find<QWidget>(u"board.agent.task:12"_s);
    const int reads = standin().count(boardPath);
    ASSERT_TRUE(waitUntil([&] { return standin().count(boardPath) >= reads + 2; }));
    EXPECT_EQ(find<QWidget>(u"board.agent.task:12"_s), card);
}

// The loop: a load at once, the next only after the previous one ended and a 5 s wait, none
// while the page is away.
TEST_F(BoardViewTest, ReloadsFiveSecondsAfterEachLoadEndedAndNotWhileHidden)
{
    // Made before the page opens, so that the loop's first wait is already among those it records.
    const ClockWatch waits;
    // The first load is held for as long as ten of the loop's waits.seconds(): a loop that did not wait for
    // it would ask again meanwhile.
    standin().delay(boardPath, 500, 1);
    open();
    // A request is counted when it arrives and again, separately, when it is answered. At the
    // moment the held load is answered the first count must still be 1.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(boardPath) == 1; }));
    EXPECT_EQ(standin().count(boardPath), 1) << "the loop asked again while the load ran";
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(waitUntil([&] { return standin().count(boardPath) >= 3; }));
    EXPECT_TRUE(std::all_of(waits.seconds().begin(), waits.seconds().end(), [](double s) { return s == 5; }));
    view->hide();
    const int seen = standin().count(boardPath);
    // Twice the loop's wait, 2 × 5 s = 10 s on its clock, so a loop that went on while hidden
    // would have asked at least once by the end.
    quietAfter(standin(), 2 * 5.0);
    EXPECT_EQ(standin().count(boardPath), seen);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return standin().count(boardPath) > seen; }));
}

TEST_F(BoardViewTest, AFailureBeforeTheFirstBoardIsThePlaceholderAndAfterItTheNote)
{
    // The last argument is the number of replies answered this way. Two failures leave time to see
    // the placeholder, and the third load gets the demo board.
    standin().answer(
        boardPath, 500, R"({"error":"busy","detail":"Board is resting"})", "application/json", 2);
    open();
    auto *screen = view->findChild<Screen *>();
    ASSERT_TRUE(waitUntil([&] { return !screen->failure().isEmpty(); }));
    // The tab picker stays out of sight while there is no board to switch between; after a later
    // failure it remains, since the old board is still shown.
    EXPECT_FALSE(view->findChild<SegmentedPicker *>()->isVisible());
    ASSERT_TRUE(loaded()); // the loop keeps trying and the board comes
    EXPECT_TRUE(screen->failure().isEmpty());
    EXPECT_TRUE(screen->note().isEmpty());

    standin().answer(
        boardPath, 500, R"({"error":"busy","detail":"Board is resting"})", "application/json", 1);
    ASSERT_TRUE(waitUntil([&] { return !screen->note().isEmpty(); }));
    EXPECT_TRUE(screen->failure().isEmpty());
    EXPECT_TRUE(view->findChild<SegmentedPicker *>()->isVisible());
    // The next good reply clears the note over the fresh board.
    ASSERT_TRUE(waitUntil([&] { return screen->note().isEmpty(); }));
}

TEST_F(BoardViewTest, AMalformedTopicKeepsTheLastGoodBoard)
{
    open();
    ASSERT_TRUE(loaded());
    // A copy, because a reload may replace what board() points to, and comparing the view's board
    // with itself would prove nothing.
    const AgentsBoardData before = *view->board();
    // One bad topic makes the page refuse the whole reply: the note appears and the agents of the
    // last good board stay, with nothing taken over from the bad one.
    standin::setBoardMalformedTopic(standin(), true);
    auto *screen = view->findChild<Screen *>();
    ASSERT_TRUE(waitUntil([&] { return !screen->note().isEmpty(); }));
    EXPECT_EQ(view->board()->agents.size(), before.agents.size());
    standin::setBoardMalformedTopic(standin(), false);
    ASSERT_TRUE(waitUntil([&] { return screen->note().isEmpty(); }));
}

// Two loads at once, the first answered last: the newer reply stays on screen.
TEST_F(BoardViewTest, OnlyTheNewestOfTwoLoadsIsShown)
{
    standin().setPage(boardPath, boardBody(1, 0));
    open();
    ASSERT_TRUE(loaded());
    view->hide(); // no loop of its own meanwhile
    standin().setPage(boardPath, boardBody(2, 0));
    standin().delay(boardPath, 400, 1);
    // Calling load() starts the request at once; the returned task is kept only so that its end
    // can be awaited later, after the newer one's.
    auto older = view->load();
    // The older load has been asked (and is held) before the newer one is.
    ASSERT_TRUE(waitUntil([&] { return standin().count(boardPath) == 2; }));
    standin().setPage(boardPath, boardBody(3, 0));
    auto newer = view->load();
    run(std::move(newer));
    run(std::move(older));
    // The three answers are the one from opening and those to the older and the newer load. This
    // proves that the older reply did arrive and was dropped; without it the check on the agents
    // could pass because the reply was never delivered.
    ASSERT_EQ(standin().answered(boardPath), 3);
    EXPECT_EQ(view->board()->agents.size(), 3);
}

TEST_F(BoardViewTest, BadInputNeitherCrashesNorLosesTheBoard)
{
    QJsonArray agents;
    QJsonArray fifty;
    for (int s = 0; s < 50; ++s)
        fifty.append(subJson(s));
    // Five hundred agents with fifty sub-agents each, half of them live. The first four carry one
    // extreme each: a title of 10,000 characters, a huge elapsed time, a huge negative one, and a
    // task number of 2^53 + 1, the first whole number a double can't hold.
    for (int i = 0; i < 500; ++i) {
        QJsonObject one = agentJson(u"task:%1"_s.arg(i), i % 2 == 0, fifty);
        if (i == 0)
            one.insert(u"title"_s, QString(10000, u'x'));
        if (i == 1)
            one.insert(u"elapsed_s"_s, 1e300);
        if (i == 2)
            one.insert(u"elapsed_s"_s, -1e300);
        if (i == 3)
            one.insert(u"task_id"_s, qint64(9007199254740993));
        agents.append(one);
    }
    QJsonArray notes;
    for (int i = 0; i < 10000; ++i)
        notes.append(QJsonObject {{u"id"_s, u"n%1"_s.arg(i)}, {u"ts"_s, 1766000000 + i},
            {u"from"_s, u"owner"_s}, {u"to"_s, u"all"_s}, {u"kind"_s, u"note"_s}, {u"text"_s, u"note"_s}});
    const QJsonArray links {
        QJsonObject {{u"a"_s, u"nobody"_s}, {u"b"_s, u"nowhere"_s}, {u"reasons"_s, QJsonArray {}}}};
    const QJsonObject body {{u"at"_s, 1}, {u"agents"_s, agents}, {u"notes"_s, notes}, {u"links"_s, links},
        {u"counts"_s, QJsonObject {{u"working"_s, 250}, {u"subagents_working"_s, 0}, {u"notes_today"_s, 0}}},
        {u"kinds"_s, QJsonArray {}}};
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    standin().setPage(boardPath, QJsonDocument(body).toJson(QJsonDocument::Compact));
    open();
    // Waits for a card and not just for the board, because the cards are made after the reply has
    // been decoded. task:1 is the first agent that isn't live, so it is among the six recent ones
    // shown without pressing the button.
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"board.agent.task:1"_s) != nullptr; }, patientMs));
    EXPECT_EQ(view->board()->agents.size(), 500);
    // An elapsed time of 1e300 s is held at the largest 64-bit number, 9223372036854775807 s.
    // Divided by 3600 that is 2562047788015215 whole hours with 1807 s left, which is 30 minutes.
    EXPECT_EQ(
        find<QWidget>(u"board.agent.task:1"_s)->findChild<BoardTicker *>(u"board.card.elapsed"_s)->text(),
        u"2562047788015215h 30m"_s);
    // The id says 3 and the task number says otherwise; a card under either name is accepted, as
    // long as the agent has one.
    EXPECT_EQ(find<QWidget>(u"board.agent.task:9007199254740993"_s) != nullptr
            || find<QWidget>(u"board.agent.task:3"_s) != nullptr,
        true);
    // A value beyond any double is refused with the reply, and the board stays.
    standin().setPage(boardPath,
        R"({"at":1,"agents":[{"id":"a","kind":"lane","title":"t","status":"s","live":true,"elapsed_s":1e400,"subagents":[]}],"notes":[],"links":[],"counts":{"working":1,"subagents_working":0,"notes_today":0},"kinds":[]})");
    auto *screen = view->findChild<Screen *>();
    // Which way this goes depends on the JSON parser, as 1e400 is above the largest double, about
    // 1.8e308. Either the reply is refused, with a note over the 500 agents, or it is read as a
    // board of one agent. Waiting for just one of the two would time out with the other kind of
    // parser.
    const bool settled
        = waitUntil([&] { return !screen->note().isEmpty() || view->board()->agents.size() == 1; });
    EXPECT_TRUE(settled);
    // A parser that reads it as infinity: shown as no time.
    if (view->board()->agents.size() == 1) {
        ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"board.agent.a"_s) != nullptr; }));
        EXPECT_EQ(
            find<QWidget>(u"board.agent.a"_s)->findChild<BoardTicker *>(u"board.card.elapsed"_s)->text(),
            u"0s"_s);
    }
}

TEST_F(BoardViewTest, ACardOpensASheetOfItsAgent)
{
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    open();
    ASSERT_TRUE(loaded());
    // static_cast checks nothing at run time: it holds because the widget with this name is the
    // card's button and not the card inside it.
    static_cast<QAbstractButton *>(find<QWidget>(u"board.agent.task:7"_s))->click();
    auto *sheet = find<QDialog>(u"board.detail"_s);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // The page keeps the id of the agent whose sheet is open, and closing the sheet has to clear
    // it.
    EXPECT_EQ(view->openAgent(), u"task:7"_s);
    sheet->findChild<QPushButton *>(u"board.detail.close"_s)->click();
    EXPECT_TRUE(view->openAgent().isEmpty());
}

// The sidebar's agents board is this page, and it shows the stand-in's demo agents as cards.
TEST_F(BoardViewTest, ShellOpensTheBoardWithTheDemoAgents)
{
    systems::install();
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    // The page is built by the surface and owned here. The fixture's `view` stays null, so find()
    // and loaded() can't be used and the lookups go through `board`.
    std::unique_ptr<QWidget> page(Surface(Surface::AgentsBoard).view());
    auto *board = qobject_cast<AgentsBoardView *>(page.get());
    ASSERT_TRUE(board);
    board->resize(760, 1600);
    board->show();
    ASSERT_TRUE(waitUntil([&] { return board->board() != nullptr; }));
    QCoreApplication::processEvents();
    auto *card = board->findChild<AgentButton *>(u"board.agent.task:12"_s);
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    // The button is only a shell around the card. The card's geometry is in the button's
    // coordinates, so being equal to rect() means that it fills the button completely.
    EXPECT_EQ(card->card()->geometry(), card->rect());
    EXPECT_GT(card->height(), 0);
}

// What a reload changes inside a card is laid out inside it: the column of cards is laid out
// again only when a card's height changes, and then the cards under it move by as much.
struct CardChange
{
    const char *name;
    QString status; // of the changed agent
    QString title;
    bool hiddenMeanwhile; // the tab is out of sight while the reload lands
    // Whether the reload is expected to make the card higher.
    bool taller;
};

class CardChanges : public SignedInTest, public testing::WithParamInterface<CardChange>
{
};

TEST_P(CardChanges, StayInsideTheCardUnlessItsHeightChanges)
{
    const CardChange &change = GetParam();
    // Decodes a board of forty live agents with one sub-agent each. Only the agent at index 5,
    // task:105, takes the given status and title, so two boards made here differ in that one card
    // and the cards below it can show whether they moved.
    const auto board = [](const QString &status, const QString &title) {
        QJsonArray agents;
        for (int i = 0; i < 40; ++i) {
            QJsonObject agent = agentJson(u"task:%1"_s.arg(100 + i), true, {subJson(i)});
            if (i == 5) {
                agent.insert(u"status"_s, status);
                agent.insert(u"title"_s, title);
            }
            agents.append(agent);
        }
        const QJsonObject body {{u"at"_s, 1766000000}, {u"agents"_s, agents}, {u"notes"_s, QJsonArray {}},
            {u"links"_s, QJsonArray {}},
            {u"counts"_s,
                QJsonObject {{u"working"_s, 40}, {u"subagents_working"_s, 0}, {u"notes_today"_s, 0}}},
            {u"kinds"_s, QJsonArray {u"note"_s}}};
        return decodeReply<AgentsBoardData>(QJsonDocument(body).toJson(QJsonDocument::Compact));
    };
    QScrollArea frame;
    frame.setWidgetResizable(true);
    frame.resize(760, 900);
    // Owned by the scroll area from setWidget() on, so it must not be deleted here.
    auto *tab = new AgentsTab;
    frame.setWidget(tab);
    tab->setBoard(board(u"running"_s, u"Work"_s));
    frame.show();
    // Each layout passes a request on to the one around it through the event queue.
    const auto settle = [] {
        for (int pass = 0; pass < 10; ++pass)
            QCoreApplication::processEvents();
    };
    settle();
    QWidget *column = tab->findChild<QWidget *>(u"board.live"_s);
    // These pointers are taken before the reload and used after it, which relies on the cards
    // being kept and refilled.
    QWidget *card = tab->findChild<QWidget *>(u"board.agent.task:105"_s);
    QWidget *next = tab->findChild<QWidget *>(u"board.agent.task:106"_s);
    ASSERT_TRUE(column && card && next);
    const int height = card->height();
    // bottom() is y + height - 1, so this is one more than the space between the cards: a card
    // from 0 with height 100 has its bottom at 99, and a next card at 108 gives 9. It is measured
    // the same way after the reload, so only equality matters.
    const int gap = next->y() - card->geometry().bottom();

    if (change.hiddenMeanwhile)
        tab->hide();
    tab->setBoard(board(change.status, change.title));
    settle();
    if (change.hiddenMeanwhile) {
        tab->show();
        settle();
    }

    EXPECT_EQ(card->findChild<Pill *>(u"board.card.status"_s)->text(), BoardText::status(change.status));
    EXPECT_EQ(card->height() > height, change.taller);
    // A height left over from the earlier title would differ from what the card asks for at its
    // present width.
    EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
    EXPECT_EQ(next->y() - card->geometry().bottom(), gap);
    // The card's parts fill its new width and height.
    EXPECT_EQ(static_cast<AgentButton *>(card)->card()->geometry(), card->rect());
}

// The long title is 15 characters repeated 40 times, 600 in all, enough to wrap and raise the
// card. The last case lands the same title while the tab is hidden, where the new height has to be
// caught up with when the tab is shown.
INSTANTIATE_TEST_SUITE_P(Values, CardChanges,
    testing::Values(CardChange {"wider_pill", u"wall"_s, u"Work"_s, false, false},
        CardChange {"same_card", u"running"_s, u"Work"_s, false, false},
        CardChange {"longer_title", u"running"_s, u"a longer title "_s.repeated(40), false, true},
        CardChange {"longer_title_out_of_sight", u"wall"_s, u"a longer title "_s.repeated(40), true, true}),
    [](const auto &row) { return std::string(row.param.name); });

// The sub-agent rows stand 12 points in from the card's leading edge, past the rule, in either
// direction: in right to left they once stood flush at the edge with the rule under their icons.
class SubRowsInset : public testing::TestWithParam<Qt::LayoutDirection>
{
protected:
    // The direction belongs to the whole application, so it is put back even when a check failed;
    // later tests would otherwise be laid out from right to left.
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
};

TEST_P(SubRowsInset, OnTheLeadingSide)
{
    QGuiApplication::setLayoutDirection(GetParam());
    const QJsonObject body {{u"at"_s, 1766000000},
        {u"agents"_s, QJsonArray {agentJson(u"task:7"_s, true, {subJson(1), subJson(2)})}},
        {u"notes"_s, QJsonArray {}}, {u"links"_s, QJsonArray {}},
        {u"counts"_s, QJsonObject {{u"working"_s, 1}, {u"subagents_working"_s, 2}, {u"notes_today"_s, 0}}},
        {u"kinds"_s, QJsonArray {u"note"_s}}};
    const auto board = decodeReply<AgentsBoardData>(QJsonDocument(body).toJson(QJsonDocument::Compact));
    AgentCard card;
    card.setAgent(board.agents.first());
    // The card has no parent whose layout would size it, so it gets the height it asks for at this
    // width.
    card.resize(420, card.heightForWidth(420));
    card.show();
    QCoreApplication::processEvents();
    auto *subs = card.findChild<QWidget *>(u"board.card.subs"_s);
    auto *row = card.findChild<QWidget *>(u"board.sub.s1"_s);
    ASSERT_TRUE(subs && row);
    // right() is x + width - 1, so the distance to the parent's right edge is width - 1 - right:
    // in a parent 400 wide, a row whose right() is 387 stands 400 - 1 - 387 = 12 in. Right to left
    // swaps the two sides, so the leading gap is then measured on the right.
    const int leadingGap
        = GetParam() == Qt::RightToLeft ? subs->width() - 1 - row->geometry().right() : row->x();
    const int trailingGap
        = GetParam() == Qt::RightToLeft ? row->x() : subs->width() - 1 - row->geometry().right();
    EXPECT_EQ(leadingGap, 12);
    EXPECT_EQ(trailingGap, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, SubRowsInset, testing::Values(Qt::LeftToRight, Qt::RightToLeft), [](const auto &row) {
        return std::string(row.param == Qt::RightToLeft ? "right_to_left" : "left_to_right");
    });

class BoardShots : public BoardViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(BoardShots, AgentsTab)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"board"_s, QString());
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    open();
    // Taller than open() makes it, so that more of the tab is in the picture, and set before
    // loaded() so that its rounds of the event loop lay the page out at this size.
    view->resize(760, 2200);
    ASSERT_TRUE(loaded());
    shots.save(*view, u"agents"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, BoardShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace board_view_test
