/*
 * Drives ScreenGlide, the shared object that scrolls an area at a steady speed, and checks which
 * area ScreenHands::scroller picks as the main one. The glide tests start a glide on a real
 * QScrollArea and mostly call step with invented times in seconds, so distances can be worked out
 * exactly; one test lets the glide's own frames run instead. Stopping by itself calls onEnd,
 * stopping by request does not, and the fixture counts those calls. Since the glide is shared, its
 * level and callback are put back after each test.
 */
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

#include "chat/pilot/screen_glide.h"
#include "chat/pilot/screen_reader.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace screen_glide_test_file {

namespace {

using Direction = ScreenGlide::Direction;

// A failing row is named, not dumped as bytes.
template <typename Case>
requires requires(const Case &row)
{
    // Any struct with a name member matches, so the case tables below need no printer of their
    // own.
    row.name;
}
void PrintTo(const Case &row, std::ostream *out)
{
    *out << row.name;
}

// A scroll area of exactly `viewport` whose content is `content`: the bars' ranges are the
// overflow to the pixel.
QScrollArea *scrollArea(QWidget *parent, const QRect &frame, QSize content)
{
    // Bars that are switched off take no room from the viewport but keep their range and value.
    // With a 400 x 600 frame and 2000 x 10000 content the maxima are 1600 across and 9400 down.
    // The parent owns the area and the area owns its content, so callers delete neither.
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    auto *inside = new QWidget;
    inside->resize(content);
    area->setWidget(inside);
    area->setGeometry(frame);
    area->show();
    return area;
}

class ScreenGlideTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 600);
        m_area = scrollArea(m_window.get(), {0, 0, 400, 600}, {2000, 10000});
        m_window->show();
        QCoreApplication::processEvents();
        // Stopped before the callback is set, so a glide left over from elsewhere cannot add to
        // this test's count.
        glide().stop();
        glide().setLevel(2);
        glide().onEnd = [this] { ++m_ended; };
    }
    void TearDown() override
    {
        glide().stop();
        // The callback captures the fixture, so it must be gone before the fixture is.
        glide().onEnd = nullptr;
        glide().setLevel(2);
        m_window.reset();
    }

    static ScreenGlide &glide() { return ScreenGlide::shared(); }
    QScrollBar *down() const { return m_area->verticalScrollBar(); }

    std::unique_ptr<QWidget> m_window;
    // Turns null when a test deletes the area, while the window still owns it in the other tests.
    QPointer<QScrollArea> m_area;
    int m_ended = 0;
};

TEST_F(ScreenGlideTest, AFrameAfterAStallMovesByAFiftiethOfASecondOnly)
{
    // At level 2 the first frame adds 520 / 60 = 8.67 px, so 100 becomes 108.67 and the bar shows
    // 109.
    down()->setValue(100);
    glide().start(m_area, Direction::Down);
    glide().step(10.0); // first frame: one frame of 60 Hz, 520 / 60 px
    const int afterFirst = down()->value();
    EXPECT_EQ(afterFirst, 109);
    glide().step(10.2);
    // The gap of 0.2 s counts as 0.05 s: 520 x 0.05 = 26 px, where the full gap would have jumped
    // 104 px.
    EXPECT_EQ(down()->value() - afterFirst, 26);
    EXPECT_EQ(m_ended, 0);
    EXPECT_TRUE(glide().running());
}

struct SpeedCase
{
    const char *name;
    int level;
    Direction direction;
    // In pixels per second, the speed that belongs to the level.
    double perSecond;
};

class ScreenGlideSpeeds : public ScreenGlideTest, public testing::WithParamInterface<SpeedCase>
{
};

// Whole-pixel steps would lose up to a pixel a frame: at 120 px/s, a quarter of the speed.
TEST_P(ScreenGlideSpeeds, KeepsItsSpeedOverManyShortFrames)
{
    glide().setLevel(GetParam().level);
    const bool up = GetParam().direction == Direction::Up || GetParam().direction == Direction::Left;
    QScrollBar *bar = GetParam().direction == Direction::Up || GetParam().direction == Direction::Down
        ? m_area->verticalScrollBar()
        : m_area->horizontalScrollBar();
    // Starts at the end opposite to the travel, so the glide has the whole range ahead. The
    // fastest row covers about 977 of 1600 px and cannot run into the end.
    const int from = up ? bar->maximum() : 0;
    bar->setValue(from);
    glide().start(m_area, GetParam().direction);
    double now = 50.0;
    glide().step(now);
    for (int frame = 1; frame < 61; ++frame) {
        now += 0.016;
        glide().step(now);
    }
    // The first step counts as 1/60 s and the 60 that follow as 0.016 s each, 0.977 s in all. At
    // 120 px/s that makes 117 px, although a single frame is worth only 1.92 px; the fraction has
    // to be carried over. One pixel of tolerance covers the final rounding.
    const double expected = GetParam().perSecond * (1.0 / 60 + 60 * 0.016);
    EXPECT_NEAR(std::abs(bar->value() - from), expected, 1.0);
    EXPECT_EQ(m_ended, 0);
}

INSTANTIATE_TEST_SUITE_P(ScreenGlide, ScreenGlideSpeeds,
    testing::Values(SpeedCase {"slowestDown", 0, Direction::Down, 120},
        SpeedCase {"middleDown", 2, Direction::Down, 520}, SpeedCase {"middleUp", 2, Direction::Up, 520},
        SpeedCase {"fastRight", 3, Direction::Right, 1000}, SpeedCase {"slowLeft", 1, Direction::Left, 260}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ScreenGlideTest, StopsAtTheEndAndSaysSo)
{
    // Leaves 20 px while the first frame is worth 31.7 px, so the bar must stop at its maximum and
    // the glide must end within that same step.
    down()->setValue(down()->maximum() - 20);
    glide().setLevel(4);
    glide().start(m_area, Direction::Down);
    glide().step(1.0); // 1900 / 60 px, more than is left
    EXPECT_EQ(down()->value(), down()->maximum());
    EXPECT_FALSE(glide().running());
    EXPECT_EQ(m_ended, 1);
}

struct EndCase
{
    const char *name;
    // Runs between two frames, so the glide finds out only on its next step.
    std::function<void(QScrollArea *&)> before; // done to the target before its frame
};

class ScreenGlideEnds : public ScreenGlideTest, public testing::WithParamInterface<EndCase>
{
};

TEST_P(ScreenGlideEnds, EndsByItselfAndCallsOnEnd)
{
    QSignalSpy changes(&glide(), &ScreenGlide::runningChanged);
    glide().start(m_area, Direction::Down);
    glide().step(1.0);
    // The table's functions take a plain pointer; the guarded member turns null by itself if the
    // area is deleted.
    QScrollArea *area = m_area;
    GetParam().before(area);
    glide().step(1.016);
    EXPECT_FALSE(glide().running());
    EXPECT_EQ(m_ended, 1);
    EXPECT_EQ(changes.count(), 2); // started, ended
    glide().step(1.032);
    EXPECT_EQ(m_ended, 1); // a stray frame after the end ends nothing again
}

// Three ways to lose the target: the object is destroyed, it is no longer visible, or its content
// shrinks to the viewport and the range drops to zero.
INSTANTIATE_TEST_SUITE_P(ScreenGlide, ScreenGlideEnds,
    testing::Values(EndCase {"targetDeleted", [](QScrollArea *&area) { delete area; }},
        EndCase {"targetHidden", [](QScrollArea *&area) { area->hide(); }},
        EndCase {"contentGone", [](QScrollArea *&area) { area->widget()->resize(400, 600); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ScreenGlideTest, DownOnContentThatFitsEndsOnTheFirstFrame)
{
    // With content as large as the viewport the maximum is 0, so the start is already the end. It
    // still takes a frame to notice, and onEnd is called as for a longer glide.
    QScrollArea *fits = scrollArea(m_window.get(), {0, 0, 400, 300}, {400, 300});
    glide().start(fits, Direction::Down);
    glide().step(1.0);
    EXPECT_EQ(fits->verticalScrollBar()->value(), 0);
    EXPECT_FALSE(glide().running());
    EXPECT_EQ(m_ended, 1);
}

TEST_F(ScreenGlideTest, StopEndsWithoutCallingOnEnd)
{
    QSignalSpy changes(&glide(), &ScreenGlide::runningChanged);
    glide().start(m_area, Direction::Down);
    glide().step(1.0);
    glide().stop();
    EXPECT_FALSE(glide().running());
    // The running state is reported for a requested stop too; only onEnd is held back, and a later
    // step must not bring it about.
    EXPECT_EQ(changes.count(), 2);
    glide().step(1.016);
    EXPECT_EQ(m_ended, 0);
}

TEST_F(ScreenGlideTest, GoesOnFromWhereTheReaderMovedTheContent)
{
    glide().start(m_area, Direction::Down);
    glide().step(1.0);
    // Each step counts from where the bar stands now: 3000 + 520 x 0.05 = 3026. A position
    // remembered from the first frame would pull the content back to about 35.
    down()->setValue(3000); // the wheel, meanwhile
    glide().step(1.05);
    EXPECT_EQ(down()->value(), 3026);
}

TEST_F(ScreenGlideTest, ItsOwnFramesCarryItToTheEnd)
{
    down()->setValue(down()->maximum() - 60);
    glide().setLevel(4);
    glide().start(m_area, Direction::Down);
    // No step is called here; waiting runs the event loop, which lets the glide's own frames come.
    // 60 px at 1900 px/s take about 0.03 s.
    ASSERT_TRUE(QTest::qWaitFor([] { return !glide().running(); }));
    EXPECT_EQ(down()->value(), down()->maximum());
    EXPECT_EQ(m_ended, 1);
}

// ---- the main scroll area of a screen

class ScreenHandsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 800);
        m_window->show();
    }
    QWidget *window() { return m_window.get(); }
    QAbstractScrollArea *found(bool horizontal = false)
    {
        // Pending show and layout events are handled first, so the search sees the final
        // visibility and scroll ranges.
        QCoreApplication::processEvents();
        return ScreenHands::scroller(window(), horizontal);
    }

    std::unique_ptr<QWidget> m_window;
};

// Areas compared: 200 x 200 and 400 x 400 overflow, while 800 x 400 is the largest but has nothing
// to scroll and drops out before size counts.
TEST_F(ScreenHandsTest, TheLargestAreaThatOverflowsWins)
{
    QScrollArea *small = scrollArea(window(), {0, 0, 200, 200}, {200, 1000});
    QScrollArea *large = scrollArea(window(), {200, 0, 400, 400}, {400, 1000});
    QScrollArea *largestButFits = scrollArea(window(), {0, 400, 800, 400}, {800, 400});
    Q_UNUSED(small);
    Q_UNUSED(largestButFits);
    EXPECT_EQ(found(), large);
}

TEST_F(ScreenHandsTest, OverflowMustBeMoreThanFourPixels)
{
    // 404 - 400 leaves exactly 4 px, which is not enough; one pixel more makes the same area
    // count.
    QScrollArea *four = scrollArea(window(), {0, 0, 400, 400}, {400, 404});
    EXPECT_EQ(found(), nullptr);
    four->widget()->resize(400, 405);
    EXPECT_EQ(found(), four);
}

TEST_F(ScreenHandsTest, TextViewsAndHiddenAreasDoNotCount)
{
    auto *text = new QTextEdit(window());
    text->setPlainText(QString(400, u'\n'));
    text->setGeometry(0, 0, 800, 600);
    text->show();
    QScrollArea *hidden = scrollArea(window(), {0, 0, 800, 800}, {800, 5000});
    hidden->hide();
    auto *holder = new QWidget(window());
    holder->setGeometry(0, 600, 800, 200);
    QScrollArea *underHidden = scrollArea(holder, {0, 0, 800, 200}, {800, 5000});
    holder->hide();
    QScrollArea *small = scrollArea(window(), {0, 600, 100, 100}, {100, 500});
    // Proves that the text view does overflow, so it is passed over for its kind and not for lack
    // of content. The area under the hidden holder was shown itself, so visibility must take the
    // parents into account.
    ASSERT_GT(text->verticalScrollBar()->maximum(), 4);
    Q_UNUSED(underHidden);
    EXPECT_EQ(found(), small);
}

TEST_F(ScreenHandsTest, ACandidateInsideACandidateCanWin)
{
    QScrollArea *outer = scrollArea(window(), {0, 0, 300, 300}, {300, 2000});
    // One pixel taller than its holder: 300 x 301 beats 300 x 300. The area's own size counts,
    // even though the outer viewport cuts off its last row.
    QScrollArea *inner = scrollArea(outer->widget(), {0, 0, 300, 301}, {300, 2000});
    Q_UNUSED(inner);
    EXPECT_EQ(found(), inner);
}

TEST_F(ScreenHandsTest, EachAxisHasItsOwnScroller)
{
    // The tall area is the larger one but has no overflow across, so asking for the other axis
    // must not return it.
    QScrollArea *tall = scrollArea(window(), {0, 0, 400, 400}, {400, 2000});
    QScrollArea *wide = scrollArea(window(), {400, 0, 300, 300}, {2000, 300});
    EXPECT_EQ(found(false), tall);
    EXPECT_EQ(found(true), wide);
}

} // namespace

} // namespace screen_glide_test_file
