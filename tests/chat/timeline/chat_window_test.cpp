
/*
 * Checks ChatWindow, which decides the slice of a long chat's rows that is drawn and the scroll
 * that should follow an event. Helpers build rows from short patterns and put a window in a
 * starting state: at rest on the newest 40 rows, or reading further up. The tests then send it
 * events and compare the returned ChatScroll, the half-open span and the floor, which is the id of
 * the last drawn row when newer ones are left out. The window keeps state between calls, while the
 * rows are passed in anew, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "chat/store/chat_store.h"
#include "chat/timeline/chat_window.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

// A failing row shows the scroll and the range in words.
static void PrintTo(const ChatScroll &scroll, std::ostream *out)
{
    // Indexed by the enum's integer value, so the strings must keep the order of ChatScroll::Edge,
    // and a new edge needs an entry here or the index runs past the array.
    static const char *const edges[] = {"Top", "Bottom", "Nearest"};
    *out << '{' << scroll.id.toStdString() << ' ' << edges[int(scroll.edge)]
         << (scroll.later ? " later" : " now") << ' ' << scroll.animateMs << "ms}";
}
// The range is half-open: 60..100 stands for rows 60 to 99, and hi equals the row count when the
// newest row is drawn.
static void PrintTo(const ChatWindow::Span &span, std::ostream *out)
{
    *out << span.lo << ".." << span.hi;
}

// A window's ids print as their text.
inline void PrintTo(const RowIds &ids, std::ostream *out)
{
    *out << testing::PrintToString(ids.toList());
}

namespace chat_window_test_file {

namespace {

// A failing row is named, not dumped as bytes.
template <typename Case>
requires requires(const Case &row)
{
    // Limits the template to types with a `name` member, so it does not compete with the printers
    // for scrolls, spans and ids. GoogleTest finds it by argument-dependent lookup because the
    // case structs share its namespace.
    row.name;
}
void PrintTo(const Case &row, std::ostream *out)
{
    *out << row.name;
}

using Edge = ChatScroll::Edge;
using Span = ChatWindow::Span;

// Builds a row with a real sequence number. Reveal requests name a message by that number, and the
// scroll they return is expected to carry an id such as seq:71.
ChatMessage message(qint64 seq)
{
    ChatMessage m;
    m.seq = seq;
    m.role = u"assistant"_s;
    m.text = u"message %1"_s.arg(seq);
    return m;
}

// The id depends on `after` alone, so lanes under one message share it: in "mLLLm" the three lanes
// are run_1.
ChatLane lane(qint64 after)
{
    ChatLane l;
    l.id = u"run_%1"_s.arg(after);
    l.after = after;
    l.text = u"Working"_s;
    return l;
}

ChatRows rowsOf(QList<ChatRow> rows)
{
    // The ids must be taken before the rows are moved into the result; afterwards they would be
    // read from a moved-from list.
    RowIds ids = ChatStore::rowIds(rows);
    return {std::move(rows), std::move(ids)};
}

// "m" is a message, "L" a lane under the message before it; sequence numbers run from 1.
ChatRows chat(QStringView pattern)
{
    QList<ChatRow> rows;
    rows.reserve(pattern.size());
    qint64 seq = 0;
    for (QChar kind : pattern) {
        // A lane takes the current number without advancing it, so "mLm" gives message 1, a lane
        // after 1, then message 2. A lane at the very start would get 0.
        if (kind == u'L')
            rows.append(ChatRow {lane(seq)});
        else
            rows.append(ChatRow {message(++seq)});
    }
    return rowsOf(std::move(rows));
}

ChatRows messages(qsizetype count)
{
    return chat(QString(count, u'm'));
}

// The rows with `count` newer messages after them (count < 0: the newest rows gone).
ChatRows resized(const ChatRows &rows, qsizetype count)
{
    // A cheap copy, since Qt lists share data until written to; the caller's rows stay as they
    // were and can still serve as the "before" state.
    QList<ChatRow> all = rows.rows;
    if (count < 0) {
        // Stops at zero when more rows are to go than exist. With 100 rows and a count of -20, 80
        // remain.
        all.resize(std::max<qsizetype>(all.size() + count, 0));
        return rowsOf(std::move(all));
    }
    // New messages continue from the highest number present. The scan skips lanes, for which
    // message() gives null, so trailing lanes do not matter: 98 messages and two lanes continue at
    // 99, not 101.
    qint64 seq = 0;
    for (const ChatRow &row : all) {
        if (const ChatMessage *m = row.message())
            seq = std::max(seq, m->seq);
    }
    for (qsizetype i = 0; i < count; ++i)
        all.append(ChatRow {message(++seq)});
    return rowsOf(std::move(all));
}

// Rows after the removed one move up by an index: without row 79, the former row 80 sits at 79 and
// 100 rows become 99.
ChatRows without(const ChatRows &rows, qsizetype at)
{
    QList<ChatRow> all = rows.rows;
    all.removeAt(at);
    return rowsOf(std::move(all));
}

// Call it on message rows only, because the result of message() is dereferenced and a lane has
// none.
qint64 seqAt(const ChatRows &rows, qsizetype at)
{
    return rows.rows.at(at).message()->seq;
}

// A list that came on screen with these rows: parked at the end.
ChatWindow atRest(const ChatRows &rows)
{
    ChatWindow window;
    // appeared() takes this flag by reference and may write to it, so it needs a variable. The 0
    // passed with it means that no message is waiting to be revealed.
    bool revealed = true;
    window.appeared(rows, 0, revealed);
    return window;
}

// A list the reader moved up from the end, drawing the newest `size` rows.
ChatWindow readingUp(const ChatRows &rows, qsizetype size)
{
    ChatWindow window = atRest(rows);
    // Following has to be switched off for this state, since a following window goes back to the
    // newest 40 rows. With 100 rows and a size of 75, draw() then records rows 25 to 99, and
    // reaching the newest row leaves no floor.
    window.setAtEnd(false, rows);
    window.draw({rows.size() - size, rows.size()}, rows);
    return window;
}

// The scroll expected from paging and revealing: it waits until the newly drawn rows exist and
// does not animate.
ChatScroll later(QString id, Edge edge)
{
    return {std::move(id), edge, true, 0};
}

// --- The window over a chat at rest and paging ---

TEST(ChatWindowPaging, HundredRowsPageOlderToAFloorAndNewerBack)
{
    const ChatRows rows = messages(100);
    // At rest the newest 40 rows are drawn, so 100 rows give 60..100. No floor is set because the
    // range ends at the newest row.
    ChatWindow window = atRest(rows);
    EXPECT_EQ(window.span(rows), (Span {60, 100}));
    EXPECT_EQ(window.shown(rows).ids, rows.ids.mid(60));
    EXPECT_FALSE(window.floor());

    // Each page keeps the row that was first at the top, once the new rows exist.
    EXPECT_EQ(window.older(rows), later(rows.ids.at(60), Edge::Top));
    // A page adds 20 rows: lo goes from 60 to 40 while hi stays at 100. Asking for older rows also
    // ends following, which the next check confirms.
    EXPECT_EQ(window.span(rows), (Span {40, 100}));
    EXPECT_FALSE(window.atEnd());
    EXPECT_FALSE(window.floor());

    EXPECT_EQ(window.older(rows), later(rows.ids.at(40), Edge::Top));
    EXPECT_EQ(window.span(rows), (Span {20, 100}));

    // Past 80 rows the newest drop out behind "Newer messages".
    EXPECT_EQ(window.older(rows), later(rows.ids.at(20), Edge::Top));
    // The third page moves lo from 20 to 0. That would be 100 rows, above the limit of 80, so hi
    // drops to 80 and row 79 becomes the floor.
    EXPECT_EQ(window.span(rows), (Span {0, 80}));
    EXPECT_EQ(window.floor(), rows.ids.at(79));
    EXPECT_EQ(window.shown(rows).ids, rows.ids.mid(0, 80));

    EXPECT_EQ(window.older(rows), std::nullopt); // nothing earlier is held
    EXPECT_EQ(window.span(rows), (Span {0, 80}));

    // The old floor is placed at the bottom edge, so the reader's place holds while rows come in
    // below it. Both ends move by 20, to 20..100, and reaching the newest row clears the floor.
    EXPECT_EQ(window.newer(rows), later(rows.ids.at(79), Edge::Bottom));
    EXPECT_EQ(window.span(rows), (Span {20, 100}));
    EXPECT_FALSE(window.floor());
    // Without a floor there is nothing newer to bring in, so no scroll is asked for.
    EXPECT_EQ(window.newer(rows), std::nullopt);
}

TEST(ChatWindowPaging, ShortChatDrawsEveryRowAndHasNothingEarlier)
{
    // Thirty rows are fewer than the 40 drawn at rest, so the range already starts at row 0 and a
    // page up has nothing to add.
    const ChatRows rows = messages(30);
    ChatWindow window = atRest(rows);
    EXPECT_EQ(window.span(rows), (Span {0, 30}));
    EXPECT_EQ(window.shown(rows).size(), 30);
    EXPECT_EQ(window.older(rows), std::nullopt);
    EXPECT_TRUE(window.atEnd()); // a refused page does not stop following
}

TEST(ChatWindowPaging, OlderFloorsOnTheLastMessageBeforeLanes)
{
    // Rows 78 and 79 are live lanes under message 77.
    const ChatRows rows = chat(QString(78, u'm') + u"LL"_s + QString(20, u'm'));
    ChatWindow window = atRest(rows);
    window.older(rows);
    window.older(rows);
    window.older(rows);
    // Three pages would end the range at 80, but rows 78 and 79 are lanes. The end moves back past
    // them to 78, so that the floor rests on message row 77.
    EXPECT_EQ(window.floor(), rows.ids.at(77));
    EXPECT_EQ(window.span(rows), (Span {0, 78}));
}

TEST(ChatWindowPaging, BottomOfAFlooredListPagesInsteadOfFollowing)
{
    const ChatRows rows = messages(200);
    ChatWindow window = atRest(rows);
    // Row 10 is outside the 160..200 drawn at rest, so the reveal redraws 80 rows starting with
    // it, 10..90, and leaves the floor on row 89.
    ASSERT_TRUE(window.reveal(rows, seqAt(rows, 10)));
    ASSERT_EQ(window.floor(), rows.ids.at(89));

    // Reaching the bottom of a floored range is not the end of the chat. The call acts as a page
    // of newer rows, 10..90 becoming 30..110, and following stays off.
    EXPECT_EQ(window.setAtEnd(true, rows), later(rows.ids.at(89), Edge::Bottom));
    EXPECT_FALSE(window.atEnd());
    EXPECT_EQ(window.span(rows), (Span {30, 110}));
    EXPECT_EQ(window.floor(), rows.ids.at(109));

    // Paging on until the true end: only then does the list follow again, back at 40 rows.
    for (int page = 0; page < 5 && window.floor(); ++page)
        window.setAtEnd(true, rows);
    // The loop needs its five rounds: hi goes 110, 130, 150, 170, 190, 200. The last page clears
    // the floor but still counts as paging, so one more report of the bottom is needed to follow
    // again.
    EXPECT_FALSE(window.floor());
    EXPECT_FALSE(window.atEnd());
    EXPECT_EQ(window.setAtEnd(true, rows), std::nullopt);
    EXPECT_TRUE(window.atEnd());
    EXPECT_EQ(window.span(rows), (Span {160, 200}));
}

TEST(ChatWindowPaging, AnchoringAFlooredListPagesNewerRowsIn)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    // Three pages turn 60..100 into 0..80 with the floor on row 79, which is the state that
    // anchor() has to deal with.
    window.older(rows);
    window.older(rows);
    window.older(rows);
    // The end marker is not drawn under a floor; the newer rows come in and stay in view.
    EXPECT_EQ(window.anchor(rows, true), later(rows.ids.at(79), Edge::Bottom));
    EXPECT_FALSE(window.floor());
    EXPECT_FALSE(window.atEnd());
}

// --- Recording a range ---

struct DrawCase
{
    const char *name;
    // Turned into rows by chat(), so the indexes in the other fields count lanes as well as
    // messages.
    QString pattern;
    Span range;
    // The expected number of rows to draw. It is at least 1, even for an empty chat whose span is
    // 0..0.
    int window;
    // Row index of the expected floor, or empty when the recorded range reaches the newest row and
    // nothing is left out below.
    std::optional<qsizetype> floorAt;
    Span span;
};
class ChatWindowDraw : public testing::TestWithParam<DrawCase>
{
};

TEST_P(ChatWindowDraw, EndsOnAMessageRowAndRecordsTheFloor)
{
    const DrawCase &row = GetParam();
    const ChatRows rows = chat(row.pattern);
    // A window that has not appeared yet is enough here, since draw() alone records the size and
    // the floor.
    ChatWindow window;
    window.draw(row.range, rows);
    EXPECT_EQ(window.window(), row.window);
    EXPECT_EQ(window.floor(), row.floorAt ? std::optional(rows.ids.at(*row.floorAt)) : std::nullopt);
    EXPECT_EQ(window.span(rows), row.span);
}

// In "mmmmmLLmm" the range 0..7 ends on lanes 5 and 6, so it shrinks to 0..5 with the floor on row
// 4. In "mLLLm" the range 1..4 holds lanes only; shrinking stops at one row, 1..2, and the floor
// is then a lane. In "mmmLL" the lanes stay, because the range reaches the newest row. An empty
// range in a three-row chat still draws the last row, 2..3.
INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowDraw,
    testing::Values(DrawCase {"trailingLanesLeftOut", u"mmmmmLLmm"_s, {0, 7}, 5, 4, {0, 5}},
        DrawCase {"neverBelowOneRow", u"mLLLm"_s, {1, 4}, 1, 1, {1, 2}},
        DrawCase {"newestRowKeepsLanes", u"mmmLL"_s, {0, 5}, 5, std::nullopt, {0, 5}},
        DrawCase {"laneInsideKept", u"mLmmm"_s, {0, 4}, 4, 3, {0, 4}},
        DrawCase {"emptyChat", u""_s, {0, 0}, 1, std::nullopt, {0, 0}},
        // Ranges no caller makes: clamped to the rows, never read outside them.
        DrawCase {"pastTheEnd", u"mmm"_s, {-5, 10}, 3, std::nullopt, {0, 3}},
        DrawCase {"emptyRangeInAChat", u"mmm"_s, {0, 0}, 1, std::nullopt, {2, 3}}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Rows arriving or going while the reader is up the list ---

struct ArrivalCase
{
    const char *name;
    QString pattern;
    qsizetype drawn; // the newest rows drawn while reading
    qsizetype change; // rows added (or removed, below 0) at the end
    int window;
    // An index into the rows as they are after the change, not before it.
    std::optional<qsizetype> floorAt;
    Span span;
};
class ChatWindowArrivals : public testing::TestWithParam<ArrivalCase>
{
};

TEST_P(ChatWindowArrivals, WidenUpToEightyThenFloor)
{
    const ArrivalCase &row = GetParam();
    const ChatRows before = chat(row.pattern);
    ChatWindow window = readingUp(before, row.drawn);
    const ChatRows after = resized(before, row.change);
    // The window gets the old count and the new rows. The difference tells it how far to widen or
    // shrink, so the count must be the one from before the change.
    window.rowCountChanged(before.size(), after);
    EXPECT_EQ(window.window(), row.window);
    EXPECT_EQ(window.floor(), row.floorAt ? std::optional(after.ids.at(*row.floorAt)) : std::nullopt);
    EXPECT_EQ(window.span(after), row.span);
}

// Ten new rows widen 40 to 50 and 70 to exactly 80, with no floor. From 75 they would make 85, so
// the size stays at 75 and the old newest row, 99, becomes the floor. If rows 98 and 99 are lanes,
// the floor moves back to 97 and 73 rows remain. Losing 5 rows shrinks 60 to 55, but losing 20
// from 50 stops at 40 instead of 30.
INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowArrivals,
    testing::Values(ArrivalCase {"tenIntoForty", QString(100, u'm'), 40, 10, 50, std::nullopt, {60, 110}},
        ArrivalCase {"tenIntoSeventyFive", QString(100, u'm'), 75, 10, 75, 99, {25, 100}},
        ArrivalCase {"upToEighty", QString(100, u'm'), 70, 10, 80, std::nullopt, {30, 110}},
        ArrivalCase {"floorBeforeTrailingLanes", QString(98, u'm') + u"LL"_s, 75, 10, 73, 97, {25, 98}},
        ArrivalCase {"rowsGoneNotBelowForty", QString(100, u'm'), 50, -20, 40, std::nullopt, {40, 80}},
        ArrivalCase {"fewRowsGone", QString(100, u'm'), 60, -5, 55, std::nullopt, {40, 95}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ChatWindowArrivals, FollowingOrFlooredListKeepsItsWindow)
{
    const ChatRows rows = messages(100);
    const ChatRows more = resized(rows, 50);

    ChatWindow following = atRest(rows);
    following.rowCountChanged(rows.size(), more);
    EXPECT_EQ(following.span(more), (Span {110, 150})); // the end stays drawn

    ChatWindow floored = readingUp(rows, 75);
    // 75 and 10 pass the limit of 80, so this first arrival sets the floor on row 99.
    floored.rowCountChanged(rows.size(), resized(rows, 10));
    ASSERT_EQ(floored.floor(), rows.ids.at(99));
    // Once a floor exists, the range hangs on that row and not on the count: 40 more rows leave it
    // at 25..100.
    floored.rowCountChanged(110, more);
    EXPECT_EQ(floored.span(more), (Span {25, 100}));
}

// --- A floor whose row went away ---

using Leave = std::function<std::optional<ChatScroll>(ChatWindow &, const ChatRows &)>;
struct VanishedCase
{
    const char *name;
    // The call by which the reader leaves the missing floor; both variants must give the same
    // scroll and the same range.
    Leave leave;
};
class ChatWindowVanishedFloor : public testing::TestWithParam<VanishedCase>
{
};

TEST_P(ChatWindowVanishedFloor, DrawsToTheNewestRowUntilPagedOut)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    window.older(rows);
    window.older(rows);
    window.older(rows);
    ASSERT_EQ(window.floor(), rows.ids.at(79));

    // The floor's id is no longer among the rows, so the range cannot end on it. The 80-row size
    // is kept and counted back from the newest of the 99 rows, which gives 19..99.
    const ChatRows gone = without(rows, 79);
    EXPECT_EQ(window.span(gone), (Span {19, 99}));
    EXPECT_TRUE(window.floor()); // "Newer messages" still offered

    // With the old floor gone, the scroll aims at the last drawn row, 98. The range already ends
    // there, so this page clears the floor without moving any rows.
    EXPECT_EQ(GetParam().leave(window, gone), later(gone.ids.at(98), Edge::Bottom));
    EXPECT_FALSE(window.floor());
    EXPECT_EQ(window.span(gone), (Span {19, 99}));
}

INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowVanishedFloor,
    testing::Values(VanishedCase {"newerButton", [](ChatWindow &w, const ChatRows &r) { return w.newer(r); }},
        VanishedCase {
            "reachingTheBottom", [](ChatWindow &w, const ChatRows &r) { return w.setAtEnd(true, r); }}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Revealing a message the store asks for ---

struct RevealCase
{
    const char *name;
    int olderPages; // pages read up before the request
    qint64 seq;
    // Whether the request is expected to succeed; a request that fails must leave both the range
    // and the following state alone.
    bool revealed;
    Span span;
    std::optional<qsizetype> floorAt;
};
class ChatWindowReveal : public testing::TestWithParam<RevealCase>
{
};

TEST_P(ChatWindowReveal, ScrollsOrRedrawsFromTheMessage)
{
    const RevealCase &row = GetParam();
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    for (int page = 0; page < row.olderPages; ++page)
        window.older(rows);
    // Saved before the request, because the expected value depends on the pages read: true after
    // none, false after three.
    const bool wasAtEnd = window.atEnd();

    // Message 71 is row 70, inside 60..100, so it only scrolls. Message 11 is row 10 and redraws
    // 10..90. Under a floor, a drawn message redraws too: message 51 turns 0..80 into 50..100,
    // which also brings back the newest rows. Zero and negative numbers count as no request.
    const std::optional<ChatScroll> scroll = window.reveal(rows, row.seq);
    if (row.revealed) {
        EXPECT_EQ(scroll, later(u"seq:%1"_s.arg(row.seq), Edge::Top));
        EXPECT_FALSE(window.atEnd());
    } else {
        EXPECT_EQ(scroll, std::nullopt);
        EXPECT_EQ(window.atEnd(), wasAtEnd);
    }
    EXPECT_EQ(window.span(rows), row.span);
    EXPECT_EQ(window.floor(), row.floorAt ? std::optional(rows.ids.at(*row.floorAt)) : std::nullopt);
}

// Row i holds message i + 1.
INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowReveal,
    testing::Values(RevealCase {"drawnOnlyScrolls", 0, 71, true, {60, 100}, std::nullopt},
        RevealCase {"olderRedrawsFromIt", 0, 11, true, {10, 90}, 89},
        RevealCase {"drawnUnderAFloorRedraws", 3, 51, true, {50, 100}, std::nullopt},
        RevealCase {"newerThanAFloorRedraws", 3, 91, true, {90, 100}, std::nullopt},
        RevealCase {"notLoadedWaits", 0, 5000, false, {60, 100}, std::nullopt},
        RevealCase {"notLoadedKeepsTheFloor", 3, 5000, false, {0, 80}, 79},
        RevealCase {"noRequest", 0, 0, false, {60, 100}, std::nullopt},
        RevealCase {"negativeRequest", 0, -71, false, {60, 100}, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ChatWindowReveal, RequestForAnUnloadedMessageSucceedsWhenItArrives)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    bool revealed = true;
    // Message 130 is not among the 100 loaded, so the request stays open and the flag, passed in
    // as true, comes back false.
    EXPECT_EQ(window.appeared(rows, 130, revealed), std::nullopt); // parked already
    EXPECT_FALSE(revealed);
    EXPECT_EQ(window.activated(rows, 130), std::nullopt); // a pending reveal is not re-anchored

    // With 120 messages number 130 is still absent, so the list, being at the end, simply follows
    // the new rows and the request stays pending.
    const ChatRows some = resized(rows, 20);
    EXPECT_EQ(window.messageCountChanged(100, 120, some, 130, revealed), ChatScroll::toEnd(false, 200));
    EXPECT_FALSE(revealed);

    const ChatRows all = resized(some, 20);
    EXPECT_EQ(window.messageCountChanged(120, 140, all, 130, revealed), later(u"seq:130"_s, Edge::Top));
    EXPECT_TRUE(revealed);
    EXPECT_EQ(window.span(all), (Span {100, 140})); // already drawn: only scrolled to
    EXPECT_FALSE(window.atEnd());
    // The 20 messages that arrived with the revealed one are not counted as unseen, although
    // following has now stopped.
    EXPECT_EQ(window.unseen(), 0);
}

TEST(ChatWindowReveal, ListComingOnScreenRevealsInsteadOfAnchoring)
{
    const ChatRows rows = messages(100);
    ChatWindow window;
    bool revealed = false;
    // Message 21 is row 20, and 80 rows from there end exactly at 100, so no floor is needed. The
    // reveal also counts as parking the list.
    EXPECT_EQ(window.appeared(rows, 21, revealed), later(u"seq:21"_s, Edge::Top));
    EXPECT_TRUE(revealed);
    EXPECT_TRUE(window.parked());
    EXPECT_FALSE(window.atEnd());
    EXPECT_EQ(window.span(rows), (Span {20, 100}));
}

TEST(ChatWindowReveal, ARevealNearTheEndDrawsFortyAgainOnceTheListIsBackAtTheEnd)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    window.older(rows);
    window.older(rows);
    window.older(rows); // reading rows 0 to 79 under a floor
    window.reveal(rows, 96);
    ASSERT_EQ(window.span(rows), (Span {95, 100})); // from the revealed message on: five rows
    // No floor is set, so reaching the bottom really is the end, and the five-row range goes back
    // to the resting 40.
    window.setAtEnd(true, rows);
    EXPECT_EQ(window.span(rows), (Span {60, 100}));
}

// --- Back to the end: a send and a jump ---

using Return = std::optional<ChatScroll> (ChatWindow::*)(const ChatRows &);
struct ReturnCase
{
    const char *name;
    // A pointer to a member function, so sending and jumping run through the same checks; they
    // differ in how long the scroll animates.
    Return back;
    int animateMs;
};
class ChatWindowReturn : public testing::TestWithParam<ReturnCase>
{
};

TEST_P(ChatWindowReturn, DropsTheFloorClearsUnseenAndSettles)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    window.older(rows);
    window.older(rows);
    window.older(rows);
    ASSERT_TRUE(window.floor());
    const ChatRows more = resized(rows, 3);
    bool revealed = false;
    // While the reader is up the list, the three new messages are counted and the jump button is
    // wanted. The floor holds the range, so the test needs no row count report.
    window.messageCountChanged(100, 103, more, 0, revealed);
    ASSERT_EQ(window.unseen(), 3);
    ASSERT_TRUE(window.jumpWanted());

    // The parentheses around the member pointer expression are required, because a function call
    // binds tighter than the .* operator.
    EXPECT_EQ((window.*GetParam().back)(more), ChatScroll::toEnd(false, GetParam().animateMs));
    EXPECT_FALSE(window.floor());
    EXPECT_TRUE(window.atEnd());
    EXPECT_EQ(window.unseen(), 0);
    EXPECT_FALSE(window.jumpWanted());
    // The newest 40 of 103 rows, so the range starts at 63.
    EXPECT_EQ(window.span(more), (Span {63, 103}));
}

INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowReturn,
    testing::Values(
        ReturnCase {"sent", &ChatWindow::sent, 200}, ReturnCase {"jumped", &ChatWindow::jumped, 250}),
    [](const auto &row) { return std::string(row.param.name); });

// --- New messages ---

enum class Start { Fresh, AtEnd, Reading };
struct ArrivingCase
{
    const char *name;
    Start start;
    // How many rows exist when the change is reported. The next two fields are the message counts
    // passed to the call, which agree with the rows in these cases.
    qsizetype rowCount;
    qsizetype before;
    qsizetype after;
    std::optional<ChatScroll> scroll;
    int unseen;
    bool parked;
};
class ChatWindowMessages : public testing::TestWithParam<ArrivingCase>
{
};

TEST_P(ChatWindowMessages, FollowCountOrPark)
{
    const ArrivingCase &row = GetParam();
    const ChatRows rows = messages(row.rowCount);
    ChatWindow window;
    // A Fresh window has not appeared and so is not parked; the other two starts are parked on 50
    // messages, and Reading then leaves the end.
    if (row.start != Start::Fresh)
        window = atRest(messages(50));
    if (row.start == Start::Reading)
        window.setAtEnd(false, rows);
    // Starts as true so that the check below shows the call writing false when nothing was
    // requested.
    bool revealed = true;
    EXPECT_EQ(window.messageCountChanged(row.before, row.after, rows, 0, revealed), row.scroll);
    EXPECT_FALSE(revealed);
    EXPECT_EQ(window.unseen(), row.unseen);
    EXPECT_EQ(window.parked(), row.parked);
}

// A reader gains 55 - 50 = 5 unseen messages, while a drop to 48 counts 0 and not -2. The first
// messages of a fresh window park it at the end, but a change from 0 to 0 leaves it waiting.
INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowMessages,
    testing::Values(ArrivingCase {"readingCounts", Start::Reading, 55, 50, 55, std::nullopt, 5, true},
        ArrivingCase {"readingFewerCountsNothing", Start::Reading, 48, 50, 48, std::nullopt, 0, true},
        ArrivingCase {"atEndFollows", Start::AtEnd, 55, 50, 55, ChatScroll::toEnd(false, 200), 0, true},
        ArrivingCase {"firstMessagesPark", Start::Fresh, 5, 0, 5, ChatScroll::toEnd(true), 0, true},
        ArrivingCase {"stillEmptyWaits", Start::Fresh, 0, 0, 0, std::nullopt, 0, false}),
    [](const auto &row) { return std::string(row.param.name); });

// --- Older messages joining above (the rest of a long transcript) ---

// The newest `count` of `total` messages: what a long chat shows before the rest of it joins.
ChatRows newestOf(qint64 total, qint64 count)
{
    QList<ChatRow> rows;
    // Both ends are included: for 1000 and 120 the numbers run from 881 to 1000.
    for (qint64 seq = total - count + 1; seq <= total; ++seq)
        rows.append(ChatRow {message(seq)});
    return rowsOf(std::move(rows));
}

using Prepare = std::function<void(ChatWindow &, const ChatRows &)>;
struct JoinCase
{
    const char *name;
    // Puts the reader somewhere before the older messages join: at the end, up the list, or above
    // a floor.
    Prepare prepare;
};
class ChatWindowJoinAbove : public testing::TestWithParam<JoinCase>
{
};

TEST_P(ChatWindowJoinAbove, KeepsTheDrawnRowsAndCountsNothingUnseen)
{
    // Both lists end at message 1000, so the 880 rows that join are older ones, above those
    // already shown.
    const ChatRows shown = newestOf(1000, 120);
    const ChatRows all = messages(1000);
    // As the chat screen tells the window about the newest rows coming in.
    ChatWindow window;
    bool revealed = true;
    window.rowCountChanged(0, shown);
    window.messageCountChanged(0, shown.size(), shown, 0, revealed);
    GetParam().prepare(window, shown);
    // Ids are compared instead of indexes, because the join moves each shown row down by 880.
    const RowIds drawn = window.shown(shown).ids;
    const bool atEnd = window.atEnd();

    window.rowCountChanged(shown.size(), all);
    // The count alone looks like 880 new messages. The window must see that the newest message is
    // unchanged, and so neither scroll nor count anything as unseen.
    EXPECT_EQ(window.messageCountChanged(shown.size(), all.size(), all, 0, revealed), std::nullopt);
    EXPECT_EQ(window.shown(all).ids, drawn);
    EXPECT_EQ(window.unseen(), 0);
    EXPECT_EQ(window.atEnd(), atEnd);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowJoinAbove,
    testing::Values(JoinCase {"atTheEnd", [](ChatWindow &, const ChatRows &) {}},
        JoinCase {"readingUp",
            [](ChatWindow &window, const ChatRows &rows) {
                window.setAtEnd(false, rows);
                window.draw({rows.size() - 60, rows.size()}, rows);
            }},
        JoinCase {"pagedToAFloor",
            [](ChatWindow &window, const ChatRows &rows) {
                // From 80..120 three pages lead to 60..120, 40..120 and then 20..100, with the
                // floor on row 99.
                window.older(rows);
                window.older(rows);
                window.older(rows);
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// A message asked for that only the rest holds is revealed once the rest joins.
TEST(ChatWindowJoinAbove, PendingRevealLandsWhenTheRestJoins)
{
    const ChatRows shown = newestOf(1000, 120);
    const ChatRows all = messages(1000);
    ChatWindow window;
    bool revealed = true;
    window.rowCountChanged(0, shown);
    // Message 42 is older than 881, the first one shown, so the request has to outlast this call.
    window.messageCountChanged(0, shown.size(), shown, 42, revealed);
    ASSERT_FALSE(revealed);
    window.rowCountChanged(shown.size(), all);
    EXPECT_EQ(window.messageCountChanged(shown.size(), all.size(), all, 42, revealed),
        later(u"seq:42"_s, Edge::Top));
    EXPECT_TRUE(revealed);
}

// Rows arriving at the end while the list joined older ones are still news.
TEST(ChatWindowJoinAbove, NewestRowsArrivingAfterwardsStillCount)
{
    const ChatRows rows = messages(1000);
    ChatWindow window = readingUp(rows, 60);
    bool revealed = true;
    window.rowCountChanged(rows.size(), rows);
    window.messageCountChanged(rows.size(), rows.size(), rows, 0, revealed);
    const ChatRows more = resized(rows, 5);
    window.rowCountChanged(rows.size(), more);
    // Here the newest message does change, from 1000 to 1005, which sets these arrivals apart from
    // older messages joining above.
    window.messageCountChanged(rows.size(), more.size(), more, 0, revealed);
    EXPECT_EQ(window.unseen(), 5);
    EXPECT_EQ(window.shown(more).ids, more.ids.mid(940)); // the drawn rows stay, the new ones below
}

// --- Scene activation ---

TEST(ChatWindowActivation, ReanchorsOnlyAtTheEndWithNoRevealPending)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    EXPECT_EQ(window.activated(rows, 0), ChatScroll::toEnd(true));
    // Message 42 is loaded, yet the pending request alone is enough to hold back the anchoring.
    EXPECT_EQ(window.activated(rows, 42), std::nullopt);

    window.setAtEnd(false, rows);
    EXPECT_EQ(window.activated(rows, 0), std::nullopt);
    EXPECT_FALSE(window.atEnd());
}

// --- The freeze during a gesture ---

TEST(ChatWindowFreeze, GestureFreezesTheRowsAndItsEndSettles)
{
    const ChatRows rows = messages(100);
    ChatWindow window = readingUp(rows, 60);
    window.setMoving(true, rows);
    // The drawn rows are noted during the gesture, to be compared again once more rows have come
    // in.
    const RowIds drawn = window.shown(rows).ids;
    ASSERT_EQ(drawn, rows.ids.mid(40));

    // The reader flicks to the end while new rows arrive: nothing moves under the finger.
    EXPECT_EQ(window.setAtEnd(true, rows), std::nullopt);
    const ChatRows more = resized(rows, 10);
    window.rowCountChanged(rows.size(), more);
    EXPECT_EQ(window.shown(more).ids, drawn);
    EXPECT_EQ(window.window(), 60); // no settling while the list moves

    // The end reached during the gesture takes effect now: the window settles on the newest 40 of
    // 110 rows, 70..110.
    window.setMoving(false, more);
    EXPECT_FALSE(window.frozen());
    EXPECT_EQ(window.span(more), (Span {70, 110}));
    EXPECT_EQ(window.shown(more).ids, more.ids.mid(70));
}

TEST(ChatWindowFreeze, ThawAndPagingEndTheFreeze)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    window.setMoving(true, rows);
    const ChatRows more = resized(rows, 5);
    // Thawing in mid-gesture lets the five new rows through at once: 105 rows at rest are drawn
    // from 65.
    window.thaw();
    EXPECT_EQ(window.shown(more).ids, more.ids.mid(65));
    window.setMoving(true, more); // the same gesture reported again: thawed stays thawed
    EXPECT_FALSE(window.frozen());

    // Ending the gesture and starting another allows freezing again, so the page below really does
    // start from a frozen list.
    window.setMoving(false, more);
    window.setMoving(true, more);
    EXPECT_EQ(window.older(more), later(more.ids.at(65), Edge::Top));
    EXPECT_FALSE(window.frozen());
    EXPECT_EQ(window.shown(more).ids, more.ids.mid(45));

    // The same check in the other direction needs a floor, since newer() does nothing without one.
    ChatWindow floored = atRest(rows);
    floored.older(rows);
    floored.older(rows);
    floored.older(rows);
    floored.setMoving(true, rows);
    EXPECT_EQ(floored.newer(rows), later(rows.ids.at(79), Edge::Bottom));
    EXPECT_FALSE(floored.frozen());
    EXPECT_EQ(floored.shown(rows).ids, rows.ids.mid(20));
}

// --- Reactions that only scroll ---

using React = std::function<std::optional<ChatScroll>(ChatWindow &, const ChatRows &)>;
struct ReactionCase
{
    const char *name;
    // Where the reader is before the reaction; the same event may scroll at the end and be ignored
    // further up.
    bool atEnd;
    React react;
    std::optional<ChatScroll> scroll;
};
class ChatWindowReactions : public testing::TestWithParam<ReactionCase>
{
};

TEST_P(ChatWindowReactions, ScrollOnlyWhereTheReaderWants)
{
    const ChatRows rows = messages(100);
    ChatWindow window = atRest(rows);
    window.setAtEnd(GetParam().atEnd, rows);
    EXPECT_EQ(GetParam().react(window, rows), GetParam().scroll);
}

// Splits the keyboard's arrival into its two calls, so that the reader can leave the end between
// them.
std::optional<ChatScroll> keyboard(ChatWindow &w, const ChatRows &r, bool leaveEndMeanwhile)
{
    w.keyboardComing();
    if (leaveEndMeanwhile)
        w.setAtEnd(false, r);
    return w.keyboardShown();
}

// A started voice row animates in both places: to the end when following, otherwise just far
// enough to bring that row into view. An empty id means that the voice stopped and gives no
// scroll.
INSTANTIATE_TEST_SUITE_P(Rows, ChatWindowReactions,
    testing::Values(
        ReactionCase {"keyboardAtEnd", true,
            [](ChatWindow &w, const ChatRows &r) { return keyboard(w, r, false); }, ChatScroll::toEnd()},
        // What counts is where the list was when the keyboard began to come.
        ReactionCase {"keyboardAtEndThenUp", true,
            [](ChatWindow &w, const ChatRows &r) { return keyboard(w, r, true); }, ChatScroll::toEnd()},
        ReactionCase {"keyboardReading", false,
            [](ChatWindow &w, const ChatRows &r) { return keyboard(w, r, false); }, std::nullopt},
        ReactionCase {"voiceAtEnd", true,
            [](ChatWindow &w, const ChatRows &) { return w.voiceStarted(u"seq:7"_s); },
            ChatScroll::toEnd(true, 200)},
        ReactionCase {"voiceReading", false,
            [](ChatWindow &w, const ChatRows &) { return w.voiceStarted(u"seq:7"_s); },
            ChatScroll {u"seq:7"_s, Edge::Nearest, true, 200}},
        ReactionCase {"voiceStopped", false,
            [](ChatWindow &w, const ChatRows &) { return w.voiceStarted({}); }, std::nullopt},
        ReactionCase {"lanesAtEnd", true, [](ChatWindow &w, const ChatRows &) { return w.lanesChanged(); },
            ChatScroll::toEnd()},
        ReactionCase {"lanesReading", false, [](ChatWindow &w, const ChatRows &) { return w.lanesChanged(); },
            std::nullopt},
        ReactionCase {"menuAtEnd", true, [](ChatWindow &w, const ChatRows &) { return w.menuToggled(); },
            ChatScroll::toEnd(true)}),
    [](const auto &row) { return std::string(row.param.name); });

// --- A very long chat ---

TEST(ChatWindowScale, HundredThousandRowsStayCheap)
{
    const ChatRows rows = messages(100'000);
    // Started after the 100,000 rows are built, so that building them is not part of the measured
    // time.
    const ThreadClock clock;
    // Work per call linear in the rows or less: a quadratic step would take minutes here.
    for (int round = 0; round < 5; ++round) {
        ChatWindow window = atRest(rows);
        EXPECT_EQ(window.shown(rows).size(), 40);
        window.older(rows);
        window.older(rows);
        EXPECT_EQ(window.span(rows), (Span {99'920, 100'000}));
        window.setMoving(true, rows);
        window.setMoving(false, rows);
        window.rowCountChanged(99'000, rows);
        bool revealed = false;
        // Message 1 is row 0, far outside the drawn rows, so the range becomes 0..80 with the
        // floor on row 79. The page of newer rows below then gives 20..100.
        window.messageCountChanged(99'000, 100'000, rows, 1, revealed);
        EXPECT_TRUE(revealed);
        EXPECT_EQ(window.shown(rows).ids.constFirst(), rows.ids.constFirst());
        EXPECT_EQ(window.newer(rows), later(rows.ids.at(79), Edge::Bottom));
        EXPECT_EQ(window.span(rows), (Span {20, 100}));
        // A number that no row holds, so the lookup finds nothing and the request is refused.
        EXPECT_EQ(window.reveal(rows, 200'000), std::nullopt);
    }
    // The limit covers the five rounds together, not each one.
    EXPECT_LT(clock.elapsed(), 2000);
}

} // namespace

} // namespace chat_window_test_file
