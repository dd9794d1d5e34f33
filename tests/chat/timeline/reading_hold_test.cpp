/*
 * Checks how a chat list keeps its place, from plain values up to real events. A bare scroll bar
 * first stands in for the list: row tops are reported by hand, and a move of the anchor row must
 * come back as an equal move of the bar. AtEnd is then fed phase changes with offsets and settles
 * the following flag when the list rests. Last, wheel events and slider moves on a QListView must
 * come out of ScrollPhases as such phase changes.
 */
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "app/scroll_hitch.h"
#include "chat/timeline/reading_hold.h"
#include "chat/timeline/scroll_phases.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace reading_hold_test_file {

namespace {

// A scroll bar as a list of 2,000 px would have one, at `value`.
struct Scroller
{
    QScrollBar bar {Qt::Vertical};
    ReadingHold hold;

    explicit Scroller(int value)
    {
        bar.setRange(0, 2000);
        bar.setValue(value);
        hold.scroller = &bar;
        // Reports the bar's changes back to the hold, its own included, since it has to tell these
        // from the reader's. Connecting after setValue() keeps the starting value silent, so a
        // test that needs an anchor calls offsetMoved() itself.
        QObject::connect(&bar, &QScrollBar::valueChanged, &bar, [this](int y) { hold.offsetMoved(y); });
    }

    // Rows of 100 px: "a" at 0, "b" at 100, …
    void rows(int count)
    {
        for (int i = 0; i < count; ++i)
            hold.rowMoved(QString(QChar(u'a' + i)), 100.0 * i);
    }
};

TEST(ReadingHold, KeepsTheTopRowInPlaceWhileReadingAndNeverWhileFollowing)
{
    struct Case
    {
        const char *name;
        bool following;
        double growth;
        int offset; // expected afterwards
        double shifted;
    };
    // Row "c" stands at 200 and the offset at 250. Growth of 120 takes them to 320 and 370, so the
    // same 50 px of the row stay cut off; growth of −60 gives 140 and 190.
    const Case cases[] = {
        {"readingLaneGrows", false, 120, 370, 120},
        {"readingRowAboveShrinks", false, -60, 190, -60},
        {"followingNoShift", true, 120, 250, 0},
        {"halfPixelIsNoMove", false, 0.5, 250, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scroller s(250);
        s.rows(6);
        s.hold.offsetMoved(250); // the reader looks at row "c" (top 200)
        ASSERT_EQ(s.hold.anchor, u"c"_s);
        s.hold.following = c.following;
        // Row "b" grew: every row from "c" on moves down.
        for (int i = 2; i < 6; ++i)
            s.hold.rowMoved(QString(QChar(u'a' + i)), 100.0 * i + c.growth);
        // Only the anchor's move counts: "d", "e" and "f" report the same growth after "c", yet
        // the sum is 120 and not 480.
        EXPECT_EQ(s.bar.value(), c.offset);
        EXPECT_DOUBLE_EQ(s.hold.shifted, c.shifted);
        // The hold's own shift coming back keeps the anchor.
        EXPECT_EQ(s.hold.anchor, u"c"_s);
        // A mark left standing would make the reader's next scroll pass for the hold's own, and
        // the anchor would not follow it.
        EXPECT_FALSE(s.hold.ownOffset);
    }
}

TEST(ReadingHold, TheReadersScrollChoosesTheAnchorAndAnEmptyListHasNone)
{
    Scroller s(0);
    s.hold.offsetMoved(0);
    EXPECT_FALSE(s.hold.anchor); // no rows yet: nothing to hold
    s.hold.following = false;
    // Without an anchor there is no old top to compare with, so a row appearing at 500 moves
    // nothing even while reading.
    s.hold.rowMoved(u"x"_s, 500);
    EXPECT_EQ(s.bar.value(), 0);
    EXPECT_DOUBLE_EQ(s.hold.shifted, 0);

    s.rows(5);
    s.bar.setValue(301); // within a pixel of row "d"
    EXPECT_EQ(s.hold.anchor, u"d"_s);
    // Row "d" now starts 2 px below the offset, too far to count as the top row, so the one at 200
    // is chosen.
    s.bar.setValue(298);
    EXPECT_EQ(s.hold.anchor, u"c"_s);
    s.hold.rowGone(u"c"_s);
    EXPECT_FALSE(s.hold.anchor);
    EXPECT_FALSE(s.hold.tops.contains(u"c"_s));
}

// ---- the end of a gesture

struct GestureCase
{
    const char *name;
    ScrollPhase firstFrom; // the phase the gesture began from
    ScrollPhase firstTo;
    bool followingBefore;
    double startOffset;
    double endOffset;
    double remaining; // at the end
    bool atEnd; // afterwards
    int olderAsked;
};

class AtEndGestures : public testing::TestWithParam<GestureCase>
{
protected:
    void SetUp() override
    {
        ScrollHitch::setLinkMakerForTesting([] { return nullptr; });
    }
    void TearDown() override { ScrollHitch::resetForTesting(); }
};

TEST_P(AtEndGestures, DecideTheEndWhenTheListRests)
{
    const GestureCase &c = GetParam();
    ReadingHold hold;
    AtEnd atEnd(hold);
    bool flag = c.followingBefore;
    QList<bool> moving;
    int older = 0;
    atEnd.flag = [&] { return flag; };
    atEnd.setFlag = [&](bool value) { flag = value; };
    atEnd.setMoving = [&](bool value) { moving.append(value); };
    atEnd.top = [&] { ++older; };

    atEnd.phaseChanged(c.firstFrom, c.firstTo, {c.startOffset, 500});
    EXPECT_FALSE(flag); // while the list moves under the finger it is not at the end
    atEnd.phaseChanged(c.firstTo, ScrollPhase::Interacting, {c.startOffset + 1, 500});
    atEnd.phaseChanged(ScrollPhase::Interacting, ScrollPhase::Idle, {c.endOffset, c.remaining});
    EXPECT_EQ(flag, c.atEnd);
    EXPECT_EQ(older, c.olderAsked);
    EXPECT_EQ(moving, (QList<bool> {true, false}));
    // Resting again without a gesture changes nothing.
    atEnd.phaseChanged(ScrollPhase::Animating, ScrollPhase::Idle, {0, 0});
    EXPECT_EQ(flag, c.atEnd);
    EXPECT_EQ(older, c.olderAsked);
}

constexpr auto Idle = ScrollPhase::Idle;
constexpr auto Tracking = ScrollPhase::Tracking;
constexpr auto Decelerating = ScrollPhase::Decelerating;

// The limits depend on how the gesture began. After a press from rest, 20 px remaining count as
// the end and 30 do not; after a press that caught a decelerating list, 4 count and 10 do not. A
// move of 2 px is a tap and leaves the flag as it was, while 200 px towards older rows clear it
// even with 0 remaining. Older rows are asked for after a press from rest that ends at 60, but not
// at 200.
INSTANTIATE_TEST_SUITE_P(Gestures, AtEndGestures,
    testing::Values(GestureCase {"stopsTwentyBeforeTheEnd", Idle, Tracking, false, 1000, 1400, 20, true, 0},
        GestureCase {"stopsThirtyBeforeTheEnd", Idle, Tracking, false, 1000, 1400, 30, false, 0},
        GestureCase {"towardsOlderNeverAtTheEnd", Idle, Tracking, true, 1400, 1200, 0, false, 0},
        GestureCase {"tapKeepsFollowing", Idle, Tracking, true, 1400, 1402, 0, true, 0},
        GestureCase {"tapKeepsReading", Idle, Tracking, false, 600, 598, 800, false, 0},
        GestureCase {"pullNearTheTopAsksOnce", Idle, Tracking, false, 300, 60, 2000, false, 1},
        GestureCase {"pullEndingFarFromTheTop", Idle, Tracking, false, 600, 200, 2000, false, 0},
        GestureCase {"flingAtTheEnd", Decelerating, Tracking, false, 1000, 1400, 4, true, 0},
        GestureCase {"flingNearTheEnd", Decelerating, Tracking, false, 1000, 1400, 10, false, 0},
        GestureCase {"flingNearTheTopAsksNothing", Decelerating, Tracking, false, 300, 10, 2000, false, 0},
        GestureCase {
            "dragWithoutPressFromRest", Idle, ScrollPhase::Interacting, false, 1000, 1400, 20, false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(AtEnd, TheHoldsOwnShiftsAreNotTheReadersMove)
{
    ScrollHitch::setLinkMakerForTesting([] { return nullptr; });
    ReadingHold hold;
    AtEnd atEnd(hold);
    bool flag = true;
    atEnd.flag = [&] { return flag; };
    atEnd.setFlag = [&](bool value) { flag = value; };
    atEnd.setMoving = [](bool) {};
    atEnd.phaseChanged(Idle, Tracking, {1000, 0});
    // A lane above grew by 120 while the finger rested: the offset moved, the reader did not.
    hold.shifted += 120;
    // The offset went from 1000 to 1121, but `shifted` grew by 120 in the same gesture; taken as
    // the reader's move, 121 px would be no tap.
    atEnd.phaseChanged(Tracking, Idle, {1121, 0});
    EXPECT_TRUE(flag); // one pixel of the reader's own: a tap
    ScrollHitch::resetForTesting();
}

// ---- the phases of the platform's gestures

class PhasesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_model.setStringList(QStringList(200, u"row"_s));
        m_list.setModel(&m_model);
        m_list.resize(200, 200);
        m_list.show();
        m_phases = new ScrollPhases(&m_list);
        // Wheel notches carry no end of their own, so a timer closes their gesture; a short one
        // keeps the wait brief.
        m_phases->setIdleMs(20);
        QObject::connect(
            m_phases, &ScrollPhases::changed, m_phases, [this](ScrollPhase from, ScrollPhase to) {
                m_seen.append({from, to});
            });
    }

    // Sends one wheel event to the viewport, where a scroll area receives them. Delivery is
    // synchronous, so phase changes made while handling it are in m_seen on return. A delta of 120
    // is one notch of a common mouse wheel.
    void wheel(Qt::ScrollPhase phase, int delta = 120)
    {
        QWheelEvent event(QPointF(50, 50), m_list.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, 0),
            QPoint(0, delta), Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(m_list.viewport(), &event);
    }

    // Declared before the list that shows it, so the model is destroyed after its view.
    QStringListModel m_model;
    QListView m_list;
    ScrollPhases *m_phases = nullptr;
    QList<std::pair<ScrollPhase, ScrollPhase>> m_seen;
};

TEST_F(PhasesTest, WheelNotchesAreOneGestureClosedByAPause)
{
    wheel(Qt::NoScrollPhase);
    wheel(Qt::NoScrollPhase);
    wheel(Qt::NoScrollPhase);
    EXPECT_EQ(m_phases->phase(), ScrollPhase::Interacting);
    ASSERT_TRUE(waitUntil([&] { return m_phases->phase() == ScrollPhase::Idle; }));
    using P = std::pair<ScrollPhase, ScrollPhase>;
    EXPECT_EQ(m_seen,
        (QList<P> {
            {Idle, Tracking}, {Tracking, ScrollPhase::Interacting}, {ScrollPhase::Interacting, Idle}}));
}

TEST_F(PhasesTest, TouchpadPhasesAndTheScrollBarsHandle)
{
    using P = std::pair<ScrollPhase, ScrollPhase>;
    wheel(Qt::ScrollBegin, 0);
    wheel(Qt::ScrollUpdate);
    wheel(Qt::ScrollEnd, 0);
    wheel(Qt::ScrollMomentum); // runs on after the fingers left: a fling, not from rest
    wheel(Qt::ScrollEnd, 0);
    // The end of the touch closes the first gesture at once, without the pause, and the momentum
    // then opens a second one that skips Tracking.
    EXPECT_EQ(m_seen,
        (QList<P> {{Idle, Tracking}, {Tracking, ScrollPhase::Interacting}, {ScrollPhase::Interacting, Idle},
            {Idle, Decelerating}, {Decelerating, Idle}}));

    m_seen.clear();
    QScrollBar *bar = m_list.verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(40);
    bar->setSliderDown(false);
    EXPECT_EQ(m_seen,
        (QList<P> {
            {Idle, Tracking}, {Tracking, ScrollPhase::Interacting}, {ScrollPhase::Interacting, Idle}}));

    // Scrolling the program does is no gesture.
    m_seen.clear();
    // The drag left the bar at 40, so this is a real change of value; what it lacks is the press
    // of the handle.
    bar->setValue(0);
    // A call posted after the scroll runs after whatever the scroll posted.
    bool after = false;
    QMetaObject::invokeMethod(
        &m_list, [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_TRUE(m_seen.isEmpty());
}

} // namespace

} // namespace reading_hold_test_file
