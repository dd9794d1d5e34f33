/*
 * Checks how a styled label measures, places and colours its text and finds its links. Height
 * tests ask heightForWidth directly; direction and strike tests grab the label into an image and
 * search its pixels with the two helpers below; link tests probe points and send one click. Labels
 * that are grabbed or probed are first resized to a width and the height the label itself gives
 * for it, since no layout does so here.
 */
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/lang.h"
#include "core/project_markdown.h"
#include "kit/ink.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "support/address_catcher.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace styled_label_test {

namespace {

// Long enough to wrap into a different number of lines at each of the widths 900, 220 and 80; a
// shorter sentence could give two equal heights.
const QString sentence = u"Keep the back straight and lower slowly to the floor, then push up again"_s;

Markup::Styled plain(const QString &text)
{
    // The text still passes through the inline Markdown reader, which is how the link tests below
    // get their links from bracketed text.
    return ProjectMarkdown::inlineText(text);
}

// The columns that hold a pixel drawn with some opacity, as [first, last]; nothing when none do.
std::optional<std::pair<int, int>> inkedColumns(const QImage &image)
{
    std::optional<std::pair<int, int>> span;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y).alpha() < 96)
                continue;
            // Columns are visited left to right, so the first hit fixes the start and each later
            // one moves only the end. One pixel settles a column, hence the break.
            span = span ? std::pair(span->first, x) : std::pair(x, x);
            break;
        }
    }
    return span;
}

bool holdsColour(const QImage &image, const QColor &want)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (seen.alpha() < 96)
                continue;
            // The differences of the three channels are summed, from 0 for an exact match to 765.
            // Being 10 off in each gives 30 and counts as the colour; 20 off in each gives 60 and
            // does not.
            const int distance = std::abs(seen.red() - want.red()) + std::abs(seen.green() - want.green())
                + std::abs(seen.blue() - want.blue());
            if (distance < 40)
                return true;
        }
    }
    return false;
}

// ---- height follows width

TEST(StyledLabel, NarrowerWidthsNeedMoreHeight)
{
    StyledLabel label(plain(sentence), TextStyle::body());
    const int wide = label.heightForWidth(900);
    const int middle = label.heightForWidth(220);
    const int narrow = label.heightForWidth(80);
    EXPECT_GT(wide, 0);
    EXPECT_LT(wide, middle);
    EXPECT_LT(middle, narrow);
    // Asked again after another width, the first answer is the same.
    EXPECT_EQ(label.heightForWidth(900), wide);
}

struct SpacingCase
{
    const char *name;
    QString text;
    int width; // 0: just the widest word
    int lines;
};

using rows::PrintTo; // a failing row prints as its name

class StyledLabelLines : public testing::TestWithParam<SpacingCase>
{
};

// The height is the lines' own height plus the spacing between them, never after the last one.
TEST_P(StyledLabelLines, SpacingGoesBetweenLines)
{
    const SpacingCase &row = GetParam();
    StyledLabel tight(plain(row.text), TextStyle::body());
    StyledLabel spaced(plain(row.text), TextStyle::body());
    spaced.setLineSpacing(5);
    // A width of 0 in the row stands for the widest word, rounded up, plus 2 pixels to spare, so
    // that "one two three" breaks after each word whatever the font.
    const int width = row.width
        ? row.width
        : int(std::ceil(QFontMetricsF(TextStyle::body()).horizontalAdvance(u"three"_s))) + 2;
    const int base = tight.heightForWidth(width);
    const qreal line = QFontMetricsF(TextStyle::body()).height();
    // Font heights are fractional while label heights are whole, so the tolerance grows with the
    // lines: 2 pixels for one line, 4 for three.
    EXPECT_NEAR(base, row.lines * line, row.lines + 1.0);
    // Three lines have two gaps and gain 10 pixels. Spacing added after the last line too would
    // give 15 and fail, as would 5 for a single line.
    EXPECT_NEAR(spaced.heightForWidth(width), base + 5 * (row.lines - 1), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, StyledLabelLines,
    testing::Values(SpacingCase {"oneLine", u"Plank"_s, 400, 1},
        SpacingCase {"lineFeedEndsALine", u"Warm up\nStretch"_s, 400, 2},
        SpacingCase {"wrapsWordByWord", u"one two three"_s, 0, 3}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(StyledLabel, EmptyTextTakesNoHeight)
{
    StyledLabel label(plain(QString()), TextStyle::headline());
    EXPECT_EQ(label.heightForWidth(200), 0);
}

// ---- direction

struct EdgeCase
{
    const char *name;
    QString text;
    Qt::LayoutDirection direction;
    bool atRight;
};

class StyledLabelEdge : public testing::TestWithParam<EdgeCase>
{
protected:
    // The layout direction belongs to the whole application, so a row that left it changed would
    // leak into later tests.
    void TearDown() override { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
};

// Whatever the application's direction, a label lays out from its own leading edge.
TEST_P(StyledLabelEdge, TextStartsAtTheLeadingEdge)
{
    const EdgeCase &row = GetParam();
    // The application is given the opposite direction, so a label that followed it instead of its
    // own would put the ink at the wrong edge.
    QGuiApplication::setLayoutDirection(row.direction == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    StyledLabel label(plain(row.text), TextStyle::body());
    label.setLayoutDirection(row.direction);
    label.setTone([] { return QColor(Qt::black); });
    label.resize(400, label.heightForWidth(400));
    const auto inked = inkedColumns(label.grab().toImage());
    // Must stop the test here when nothing was drawn, because the lines below dereference the
    // optional.
    ASSERT_TRUE(inked);
    if (row.atRight) {
        EXPECT_GT(inked->first, 200);
        EXPECT_GE(inked->second, 390);
    } else {
        EXPECT_LE(inked->first, 10);
        EXPECT_LT(inked->second, 200);
    }
}

// The last row lays English out right to left and expects it on the right: the label's direction
// decides the edge, not the script of its text.
INSTANTIATE_TEST_SUITE_P(Rows, StyledLabelEdge,
    testing::Values(EdgeCase {"hebrewRightToLeft", u"שכיבות סמיכה"_s, Qt::RightToLeft, true},
        EdgeCase {"englishLeftToRight", u"Push-ups"_s, Qt::LeftToRight, false},
        EdgeCase {"englishLaidRightToLeft", u"Push-ups"_s, Qt::RightToLeft, true}),
    [](const auto &row) { return std::string(row.param.name); });

// A failure line that leans one way on a page of the other sits at the page's leading edge: a
// Hebrew line that opens with a Latin name used to sit on the left of a right-to-left page.
struct PageEdgeCase
{
    const char *name;
    QString text;
    Qt::LayoutDirection page;
    bool atRight;
};

class FailureLineOnAPage : public testing::TestWithParam<PageEdgeCase>
{
};

TEST_P(FailureLineOnAPage, SitsAtThePagesLeadingEdge)
{
    const PageEdgeCase &row = GetParam();
    QWidget page;
    page.setLayoutDirection(row.page);
    auto *label = new StyledLabel(Markup::Styled {row.text, {}}, TextStyle::caption(), &page);
    // No direction is set on the label, so it starts with the one inherited from its parent page.
    // Leaning like its text must not move it from the page's edge: the last row is Hebrew, yet
    // stays on the left.
    label->leanLike(row.text);
    label->setTone([] { return QColor(Qt::black); });
    label->resize(400, label->heightForWidth(400));
    const auto inked = inkedColumns(label->grab().toImage());
    ASSERT_TRUE(inked);
    if (row.atRight) {
        EXPECT_GT(inked->first, 150);
        EXPECT_GE(inked->second, 390);
    } else {
        EXPECT_LE(inked->first, 10);
        EXPECT_LT(inked->second, 250);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FailureLineOnAPage,
    testing::Values(
        PageEdgeCase {"hebrewOpeningInLatin", u"Palivondra לא הצליחה לבנות את זה."_s, Qt::RightToLeft, true},
        PageEdgeCase {"hebrewOnAHebrewPage", u"לא הצלחנו לבנות את זה."_s, Qt::RightToLeft, true},
        PageEdgeCase {"hebrewOnAnEnglishPage", u"לא הצלחנו לבנות את זה."_s, Qt::LeftToRight, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- strike-through

TEST(StyledLabel, StrikeIsDrawnInItsColourOnlyWhenSet)
{
    const QColor green = Ink::green().resolve(false);
    StyledLabel label(plain(u"Squats and lunges"_s), TextStyle::headline());
    label.setTone([] { return QColor(Qt::black); });
    label.resize(300, label.heightForWidth(300));
    EXPECT_FALSE(holdsColour(label.grab().toImage(), green));

    bool struck = true;
    // The callback is kept by the label and reads the flag by reference, so the strike can go away
    // without another call to setStrike. An empty optional means no strike.
    label.setStrike(
        [&]() -> std::optional<QColor> { return struck ? std::optional<QColor>(green) : std::nullopt; });
    EXPECT_TRUE(holdsColour(label.grab().toImage(), green));
    struck = false; // read at every paint
    label.update();
    EXPECT_FALSE(holdsColour(label.grab().toImage(), green));
}

// ---- links

TEST(StyledLabel, LinkIsFoundWhereItIsDrawnAndOpenedByAClick)
{
    AddressCatcher catcher;
    const QString before = u"Read "_s;
    StyledLabel label(plain(before + u"[the guide](https://example.com/guide) first"_s), TextStyle::body());
    label.resize(400, label.heightForWidth(400));
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    const QFontMetricsF metrics(TextStyle::body());
    const qreal y = label.height() / 2.0;
    // Adds the widths of "Read " and "the" in the label's own font, which lands inside "the guide"
    // whatever the font's size. The points at 2 and 395 fall on the plain text before the link and
    // beyond the end of the line.
    const QPointF onLink(metrics.horizontalAdvance(before) + metrics.horizontalAdvance(u"the"_s), y);
    EXPECT_EQ(label.linkAt(onLink), QUrl(u"https://example.com/guide"_s));
    EXPECT_TRUE(label.linkAt(QPointF(2, y)).isEmpty());
    EXPECT_TRUE(label.linkAt(QPointF(395, y)).isEmpty());

    QTest::mouseClick(&label, Qt::LeftButton, {}, onLink.toPoint());
    // Exactly one address must arrive for one click; the assertion also keeps first() from being
    // called on an empty list.
    ASSERT_EQ(catcher.taken.size(), 1);
    EXPECT_EQ(catcher.taken.first(), QUrl(u"https://example.com/guide"_s));
}

TEST(StyledLabel, LinkIsFoundOnTheRightInARightToLeftLabel)
{
    StyledLabel label(plain(u"[מדריך](https://example.com/he) לפני האימון"_s), TextStyle::body());
    label.setLayoutDirection(Qt::RightToLeft);
    label.resize(400, label.heightForWidth(400));
    const qreal y = label.height() / 2.0;
    // The link opens the sentence, so right to left it is drawn against the right edge: 396 of 400
    // hits it, while 4 lies past the end of the text.
    EXPECT_EQ(label.linkAt(QPointF(396, y)), QUrl(u"https://example.com/he"_s));
    EXPECT_TRUE(label.linkAt(QPointF(4, y)).isEmpty());
}

} // namespace

} // namespace styled_label_test
