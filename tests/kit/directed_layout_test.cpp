/*
 * Checks DirectedLayout from the outside: marked-up text goes in, and heights, character
 * positions, selected text, links and painted pixels come back. Helpers probe a layout on a grid
 * of points and so find where a piece of text or a link stands without knowing how it was laid
 * out. Tables of named rows cover stacking, table direction, code spans, selection and links.
 * Later tests bound the cost of huge inputs. Those share the static TextSizeMemo, which has to be
 * emptied first, or a size remembered by an earlier test would answer in place of a real
 * measurement.
 */
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text_size_memo.h"
#include "kit/directed_layout.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace directed_layout_test {

namespace {

// The short samples have to fit on one line at this width, because the tests compare their heights
// with single line heights and look for them in the left or right half.
constexpr int wide = 600;

// Rounded up because heightForWidth gives whole pixels: a font height of 17.3 takes 18.
int lineHeight()
{
    return int(std::ceil(QFontMetricsF(QApplication::font()).height()));
}

// The points along one horizontal line whose nearest character lies in [from, to], so that a
// test can tell where a piece of text stands.
QList<qreal> xsOf(const DirectedLayout &layout, qreal y, int from, int to, int width = wide)
{
    QList<qreal> out;
    // Probes odd pixels only, 1, 3 up to 599 at the default width, which makes 300 questions per
    // line. Blank space beside the text answers with its nearest character too, so the result can
    // reach past the drawn glyphs.
    for (qreal x = 1; x < width; x += 2) {
        const int at = layout.positionAt(QPointF(x, y), width);
        if (at >= from && at <= to)
            out.append(x);
    }
    return out;
}

// An empty list gives -1 and avoids a division by zero. Callers must assert that the list has
// points first, since -1 would pass as "in the left half".
double middleOf(const QList<qreal> &xs)
{
    double sum = 0;
    for (const qreal x : xs)
        sum += x;
    return xs.isEmpty() ? -1 : sum / xs.size();
}

QList<QPointF> pointsOn(const DirectedLayout &layout, const QUrl &url, int width = wide)
{
    QList<QPointF> out;
    const int height = layout.heightForWidth(width);
    for (int y = 1; y < height; y += 2) {
        for (int x = 1; x < width; x += 2) {
            if (layout.linkAt(QPointF(x, y), width) == url)
                out.append(QPointF(x, y));
        }
    }
    return out;
}

// Relies on selectedText cutting an end that lies past the text.
QString all(const DirectedLayout &layout)
{
    return layout.selectedText(0, std::numeric_limits<int>::max());
}

TEST(DirectedLayout, OneTextPieceIsItsLinesAlone)
{
    // No gap, frame or padding around a text without a table.
    const DirectedLayout one(u"Hello there"_s);
    EXPECT_EQ(one.heightForWidth(wide), lineHeight());
    const DirectedLayout two(u"Hello there\nand there"_s);
    // Two lines are summed before rounding, so twice lineHeight() would be too much: at 17.3 the
    // layout takes 35 pixels for 34.6, while two rounded lines make 36. Hence the unrounded height
    // and a tolerance of one pixel.
    EXPECT_NEAR(two.heightForWidth(wide), 2 * QFontMetricsF(QApplication::font()).height(), 1);
    EXPECT_FALSE(one.isEmpty());
    EXPECT_TRUE(DirectedLayout(u" \n\t "_s).isEmpty());
    EXPECT_TRUE(DirectedLayout().isEmpty());
    EXPECT_EQ(DirectedLayout().heightForWidth(wide), 0);
}

// The raw text is expected to fall apart into the listed pieces, with gaps counting the borders
// where a table meets its neighbour.
struct StackCase
{
    const char *name;
    QString raw;
    QStringList pieces; // each measured on its own
    int gaps;
};

using rows::PrintTo; // a failing row prints as its name

class DirectedLayoutStack : public testing::TestWithParam<StackCase>
{
};

// Measures the pieces alone, then together. With a text of 18 pixels, a table of 90 and another
// text of 18, the whole must be 126 plus two gaps of 10, so 146, give or take 3.
TEST_P(DirectedLayoutStack, PiecesStandTenApart)
{
    int sum = 0;
    for (const QString &piece : GetParam().pieces)
        sum += DirectedLayout(piece).heightForWidth(wide);
    const DirectedLayout whole(GetParam().raw);
    // Each piece's height is rounded up on its own: allow one pixel per piece.
    EXPECT_NEAR(whole.heightForWidth(wide), sum + 10 * GetParam().gaps, GetParam().pieces.size());
}

// A head, its rule and two rows, with no newline at the end: a case that puts something after the
// table has to add its own break.
const QString table = u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |"_s;

INSTANTIATE_TEST_SUITE_P(Rows, DirectedLayoutStack,
    testing::Values(StackCase {"textTableText", u"Intro words\n"_s + table + u"\n\nOutro words"_s,
                        {u"Intro words"_s, table, u"Outro words"_s}, 2},
        StackCase {"hebrewTextTableText", u"שלום לכולם\n"_s + table + u"\nלהתראות"_s,
            {u"שלום לכולם"_s, table, u"להתראות"_s}, 2},
        StackCase {"tableThenText", table + u"\nAfter"_s, {table, u"After"_s}, 1},
        StackCase {"twoTables", table + u"\n\n"_s + table, {table, table}, 1},
        StackCase {"twoBlocksOfOnePieceHaveNoGap", u"English line\nשורה בעברית"_s,
            {u"English line"_s, u"שורה בעברית"_s}, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct TableCase
{
    const char *name;
    QString raw;
    bool rightToLeft;
};

class DirectedLayoutTable : public testing::TestWithParam<TableCase>
{
};

// Finds the side of the first column by hit testing. For a head of "name" the first newline of the
// selected text is at 4, and positions 0 to 4 cover that cell with its end, so the middle of the
// matching points tells the half it stands in.
TEST_P(DirectedLayoutTable, FirstColumnStandsAtTheTablesLeadingEdge)
{
    const DirectedLayout layout(GetParam().raw);
    // The head's first cell holds the first selectable characters.
    const int firstCell = int(all(layout).indexOf(u'\n'));
    // Without a newline the index is -1, and with an empty first cell it is 0; neither leaves a
    // range worth probing.
    ASSERT_GT(firstCell, 0);
    // Half a line plus three pixels down falls within the head row, where the first column's
    // header text is.
    const QList<qreal> xs = xsOf(layout, lineHeight() / 2.0 + 3, 0, firstCell);
    ASSERT_FALSE(xs.isEmpty());
    if (GetParam().rightToLeft)
        EXPECT_GT(middleOf(xs), wide / 2);
    else
        EXPECT_LT(middleOf(xs), wide / 2);
}

// The rows pin how a table picks its direction. A Hebrew first letter is enough, even when Latin
// letters are more. With a Latin first letter the counts decide: "id" has 2 letters against 12
// Hebrew ones in the head, so the table turns right to left, while a tie of 2 to 2 or a table
// without letters stays left to right.
INSTANTIATE_TEST_SUITE_P(Rows, DirectedLayoutTable,
    testing::Values(
        TableCase {"hebrewFirstThoughLatinMostly",
            u"| שם | description of the field |\n|---|---|\n| value | another long value |"_s, true},
        TableCase {
            "latinFirstHebrewOutnumbers", u"| id | שם המשתמש המלא |\n|---|---|\n| 1 | דנה כהן |"_s, true},
        TableCase {"latinFirstLatinOutnumbers", u"| name | שם |\n|---|---|\n| Dana | דנה |"_s, false},
        TableCase {"latinFirstTie", u"| ab | שם |\n|---|---|\n| 1 | 2 |"_s, false},
        TableCase {"noLetters", u"| 1 | 2 |\n|---|---|\n| 3 | 4 |"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The cell as written, the text a selection of it gives, and whether some run of it is marked as
// code.
struct CodeCase
{
    const char *name;
    QString cell;
    QString shown;
    bool code;
};

class DirectedLayoutCode : public testing::TestWithParam<CodeCase>
{
};

QString oneCellTable(const QString &cell)
{
    return u"| h |\n|---|\n| "_s + cell + u" |"_s;
}

// Looks at the same cell twice: through the whole layout for the text shown, and through the
// static tableCell for its runs. The head "h" and a newline come before the cell in the selected
// text.
TEST_P(DirectedLayoutCode, BackquotedSpanInACellIsCode)
{
    const DirectedLayout layout(oneCellTable(GetParam().cell));
    EXPECT_EQ(all(layout), u"h\n"_s + GetParam().shown);
    const Markup::Styled cell = DirectedLayout::tableCell(GetParam().cell);
    const bool code = std::any_of(cell.runs.cbegin(), cell.runs.cend(),
        [](const Markup::Run &run) { return run.intents.testFlag(Markup::Intent::Code); });
    EXPECT_EQ(code, GetParam().code);
}

// A span counts only if it is closed, has content and stays on one line. Otherwise its backquotes
// remain as plain characters and no run is code. The line breaks used here are U+2028 and a
// carriage return, as a plain newline would end the table row itself.
INSTANTIATE_TEST_SUITE_P(Rows, DirectedLayoutCode,
    testing::Values(CodeCase {"word", u"`illicit`"_s, u"illicit"_s, true},
        CodeCase {"withinWords", u"run `lilt` now"_s, u"run lilt now"_s, true},
        CodeCase {"twoSpans", u"`il` or `li`"_s, u"il or li"_s, true},
        CodeCase {"emptySpan", u"a `` b"_s, u"a `` b"_s, false},
        CodeCase {"unclosed", u"`open ended"_s, u"`open ended"_s, false},
        CodeCase {"brokenByLineBreak", u"`one\u2028two`"_s, u"`one\u2028two`"_s, false},
        CodeCase {"brokenByCarriageReturn", u"`one\rtwo`"_s, u"`one\rtwo`"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(DirectedLayout, TextOutsideTablesKeepsItsBackquotes)
{
    EXPECT_EQ(all(DirectedLayout(u"say `hi`"_s)), u"say `hi`"_s);
}

struct SelectCase
{
    const char *name;
    QString raw;
    QString selected;
};

class DirectedLayoutSelect : public testing::TestWithParam<SelectCase>
{
};

TEST_P(DirectedLayoutSelect, EverythingSelectedReadsInOrderWithoutDirectionMarks)
{
    const DirectedLayout layout(GetParam().raw);
    EXPECT_EQ(all(layout), GetParam().selected);
    // From the top left corner to past the end, whichever way the drag went.
    const int height = layout.heightForWidth(wide);
    // When the first line runs right to left, its left end is not the start of the text. The
    // corner then need not be position 0, so the two drags are compared with each other and not
    // with the full text.
    const int start = layout.positionAt(QPointF(-20, -20), wide);
    const int end = layout.positionAt(QPointF(wide + 20, height + 20), wide);
    EXPECT_EQ(layout.selectedText(end, start), layout.selectedText(start, end));
}

// Bold marks vanish from the selection, and each cell ends up on a line of its own. A
// right-to-left table draws its first cell at the right, yet that cell still reads first.
INSTANTIATE_TEST_SUITE_P(Rows, DirectedLayoutSelect,
    testing::Values(
        SelectCase {"twoParagraphs", u"First **line**\nSecond line"_s, u"First line\nSecond line"_s},
        SelectCase {"mixedDirections", u"Hello\nשלום עולם\nBye"_s, u"Hello\nשלום עולם\nBye"_s},
        SelectCase {"cellsInOrder", u"Intro\n| a | b |\n|---|---|\n| 1 | 2 |\nOutro"_s,
            u"Intro\na\nb\n1\n2\nOutro"_s},
        SelectCase {"rightToLeftTableKeepsCellOrder", u"| שם | גיל |\n|---|---|\n| דנה | 7 |"_s,
            u"שם\nגיל\nדנה\n7"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(DirectedLayout, DragAcrossTwoParagraphsSelectsWhatLiesBetween)
{
    const DirectedLayout layout(u"First line here\nSecond line there"_s);
    // Positions are derived from font metrics so the test holds for whatever font is set. One
    // pixel past "First " is nearest to offset 6, and one past "Second " to offset 23, as the
    // first paragraph with its newline is 16 long. The selection between them has 17 characters.
    const QFontMetricsF metrics(QApplication::font());
    const qreal line = metrics.height();
    // Just inside "line" of the first paragraph, and just past "Second " of the second.
    const int from = layout.positionAt(QPointF(metrics.horizontalAdvance(u"First "_s) + 1, line / 2), wide);
    const int to = layout.positionAt(QPointF(metrics.horizontalAdvance(u"Second "_s) + 1, line * 1.5), wide);
    EXPECT_EQ(layout.selectedText(from, to), u"line here\nSecond "_s);
    EXPECT_EQ(layout.selectedText(to, from), u"line here\nSecond "_s);
    EXPECT_EQ(layout.selectedText(from, from), QString());
    // A drag below the last line still lands on it.
    EXPECT_EQ(layout.selectedText(from, layout.positionAt(QPointF(wide, line * 9), wide)),
        u"line here\nSecond line there"_s);
}

TEST(DirectedLayout, SelectionIsPaintedOverTextAndCells)
{
    const DirectedLayout layout(u"Intro words\n| a | b |\n|---|---|\n| 1 | 2 |"_s);
    const int height = layout.heightForWidth(wide);
    const QColor marked(255, 0, 255);
    // Paints on white with black text and lists the pixel rows that hold the marked colour. That
    // colour appears in neither text nor page, so an exact match can only come from the selection.
    const auto paintedRows = [&](std::optional<DirectedLayout::Selection> selection) {
        QImage image(wide, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout.paint(painter, QPointF(0, 0), wide, Qt::black, selection);
        painter.end();
        QList<int> rows;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < wide; ++x) {
                if (image.pixelColor(x, y) == marked) {
                    rows.append(y);
                    // One hit per row is enough; stopping here keeps the list free of duplicates
                    // and rising, so its first and last entries are the top and bottom of the
                    // selection.
                    break;
                }
            }
        }
        return rows;
    };
    EXPECT_TRUE(paintedRows(std::nullopt).isEmpty());
    // The end of 1000 lies far past this short text and has to be cut to its length.
    const QList<int> rows = paintedRows(DirectedLayout::Selection {0, 1000, marked, Qt::white});
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LT(rows.first(), lineHeight()); // the paragraph
    EXPECT_GT(rows.last(), height - lineHeight()); // the last row of cells
}

struct LinkCase
{
    const char *name;
    QString raw;
    QString url;
};

class DirectedLayoutLink : public testing::TestWithParam<LinkCase>
{
};

TEST_P(DirectedLayoutLink, FindsTheLinkWhereItIsDrawn)
{
    const DirectedLayout layout(GetParam().raw);
    const QUrl url(GetParam().url);
    const QList<QPointF> on = pointsOn(layout, url);
    ASSERT_FALSE(on.isEmpty());
    // Dropping the laid-out lines loses nothing: the next question lays them out again.
    layout.release();
    // The points are ordered from top to bottom, so the middle one lies in a middle row of the
    // link and away from its rim.
    EXPECT_EQ(layout.linkAt(on[on.size() / 2], wide), url);
    // Unlike positionAt, which settles for the nearest character, linkAt must find nothing below
    // the text.
    EXPECT_TRUE(layout.linkAt(QPointF(wide - 1, layout.heightForWidth(wide) + 50), wide).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, DirectedLayoutLink,
    testing::Values(LinkCase {"inText", u"Read [the guide](https://a.example/guide) first"_s,
                        u"https://a.example/guide"_s},
        LinkCase {"bare", u"see https://a.example/x now"_s, u"https://a.example/x"_s},
        LinkCase {"inCell", u"| name | site |\n|---|---|\n| Dana | [home](https://a.example/d) |"_s,
            u"https://a.example/d"_s},
        LinkCase {"afterATable", u"| a |\n|---|\n| 1 |\n\nthen [more](https://a.example/m)"_s,
            u"https://a.example/m"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct HostileCase
{
    const char *name;
    QString raw;
};

class DirectedLayoutHostile : public testing::TestWithParam<HostileCase>
{
protected:
    // Sizes remembered from another test would answer heightForWidth at once and hide the cost
    // being bounded.
    void SetUp() override { TextSizeMemo::forgetAll(); }
};

TEST_P(DirectedLayoutHostile, StaysBounded)
{
    // Starts before the layout is built, so that taking the text apart counts towards the limit
    // too.
    const ThreadClock clock;
    const DirectedLayout layout(GetParam().raw);
    const int height = layout.heightForWidth(500);
    EXPECT_GT(height, 0);
    QImage image(500, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Shifts the layout up by half its height, so the 400 pixel image shows its middle. The
    // selection reaches past the end of the longest sample, which puts all visible lines inside
    // it.
    layout.paint(painter, QPointF(0, -height / 2), 500, Qt::black,
        DirectedLayout::Selection {0, 1 << 30, Qt::blue, Qt::white});
    painter.end();
    // The answers are dropped here and below; only the time they take matters.
    layout.positionAt(QPointF(250, height / 2), 500);
    layout.linkAt(QPointF(250, height / 2), 500);
    EXPECT_LT(clock.elapsed(), 2000);
}

// For two columns this gives a head of "column 0" and "column 1", a rule, and a row of "v0 value"
// and "v1 value" whose first words are in backquotes, so every body cell also holds a code run.
QString wideTable(int columns)
{
    QStringList head;
    QStringList rule;
    QStringList row;
    for (int c = 0; c < columns; ++c) {
        head.append(u"column %1"_s.arg(c));
        rule.append(u"---"_s);
        row.append(u"`v%1` value"_s.arg(c));
    }
    return u"| "_s + head.join(u" | "_s) + u" |\n|"_s + rule.join(u'|') + u"|\n| "_s + row.join(u" | "_s)
        + u" |"_s;
}

// Lengths come from shifts: 1 << 20 single letters are 1,048,576 characters, and 1 << 18 times
// "word " are 1,310,720. The unbroken ones offer no space to wrap at, so lines have to break
// inside the word.
INSTANTIATE_TEST_SUITE_P(Rows, DirectedLayoutHostile,
    testing::Values(HostileCase {"megabyteWithoutABreak", u"x"_s.repeated(1 << 20)},
        HostileCase {"megabyteOfWords", u"word "_s.repeated(1 << 18)},
        HostileCase {"halfMegabyteBothDirections", u"שלום abc "_s.repeated(1 << 16)},
        HostileCase {"megabyteOfLinks", u"https://a.example/x "_s.repeated(1 << 16)},
        HostileCase {"twoHundredColumns", wideTable(200)},
        HostileCase {
            "megabyteCell", u"| a | b |\n|---|---|\n| x | "_s + u"word "_s.repeated(1 << 18) + u" |"_s},
        HostileCase {"megabyteCellWithoutABreak",
            u"| a | b |\n|---|---|\n| x | "_s + u"x"_s.repeated(1 << 20) + u" |"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Words of many lengths, the same every run.
QString longParagraph(qsizetype size)
{
    QString out;
    quint32 seed = 7;
    while (out.size() < size) {
        // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the same on
        // each platform.
        seed = seed * 1103515245 + 12345;
        // Takes the upper bits because the low bits of such a generator repeat quickly. The
        // remainder is 0 to 13, so words have 1 to 14 letters. The first step gives 52332, which
        // 14 divides evenly, so the text opens with "a ". The result can exceed the asked size by
        // up to 14 characters.
        out += u"abcdefghijklmnopqrstuvwxyz"_s.left(1 + (seed >> 16) % 14) + u' ';
    }
    return out;
}

// Lays the same text out in a single QTextLayout as the yardstick. Font, wrap mode and width have
// to match the ones DirectedLayout uses, or the breaks would differ for reasons unrelated to
// slicing.
TEST(DirectedLayout, LongParagraphBreaksWhereOneLayoutWould)
{
    const QString text = longParagraph(40000);
    const DirectedLayout layout(text);
    QTextLayout whole(text, QApplication::font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    whole.setTextOption(option);
    qreal height = 0;
    whole.beginLayout();
    for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine()) {
        // The width must be set before the height is read and before the next line is created, as
        // it decides which characters this line takes.
        line.setLineWidth(300);
        height += line.height();
    }
    whole.endLayout();
    EXPECT_EQ(layout.heightForWidth(300), int(std::ceil(height)));

    // Line by line, from each line's start to the next: every character once, none lost where
    // one slice of the paragraph meets the next.
    QString read;
    int previous = layout.positionAt(QPointF(-5, 1), 300);
    // Starts in the middle of the second line and steps by the unrounded height. A step of 18 for
    // lines of 17.3 would drift by 0.7 each time and skip a whole line after about 25. The loop
    // may look once below the last line; that repeats the same start and adds nothing.
    for (qreal y = lineHeight() * 1.5; y < height + lineHeight();
         y += QFontMetricsF(QApplication::font()).height()) {
        const int next = layout.positionAt(QPointF(-5, y), 300);
        ASSERT_GE(next, previous);
        read += layout.selectedText(previous, next);
        previous = next;
    }
    // The loop reads up to the start of the last line, so its own characters are still to come.
    read += layout.selectedText(previous, std::numeric_limits<int>::max());
    EXPECT_EQ(read, text);
}

TEST(DirectedLayout, LongTextIsLaidOutOncePerWidth)
{
    TextSizeMemo::forgetAll();
    const QString raw = u"word "_s.repeated(1 << 18);
    const DirectedLayout first(raw);
    const DirectedLayout second(raw);
    // Taken after both layouts are built, so the first lap holds measuring alone.
    double mark = threadCpuMs();
    // Gives the time since the previous lap and moves the mark, so consecutive calls time
    // consecutive stretches of the test.
    const auto lap = [&mark] {
        const double now = threadCpuMs();
        const double spent = now - mark;
        mark = now;
        return spent;
    };
    const int height = first.heightForWidth(500);
    const double cold = lap();
    // Another view of the same text at the same width is answered by the memo.
    EXPECT_EQ(second.heightForWidth(500), height);
    const double warm = lap();
    // Painting at the measured width lays out only the lines in sight.
    QImage image(500, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    first.paint(painter, QPointF(0, -height / 2), 500, Qt::black);
    painter.end();
    const double painted = lap();
    // Compares ratios instead of fixed times, which keeps the test independent of how fast the
    // machine is.
    EXPECT_LT(warm * 5, cold);
    EXPECT_LT(painted * 5, cold);
}

TEST(DirectedLayout, ManyColumnsScrollSidewaysInsteadOfSqueezing)
{
    DirectedLayout layout(wideTable(200));
    const QString shown = all(layout);
    // The index is that of the first match, so the search for "column 5" further down finds that
    // column and not "column 50".
    const int lastHead = int(shown.indexOf(u"column 199"_s));
    const QPointF rightEdge(290, 15);
    // Squeezed into the width, the last column would stand at its edge.
    EXPECT_LT(layout.positionAt(rightEdge, 300), shown.indexOf(u"column 5"_s));
    // Columns keep their widths: a head and a row of one line each, whatever the count.
    EXPECT_LT(layout.heightForWidth(300), 8 * lineHeight());
    const QList<DirectedLayout::TableRegion> tables = layout.tables(300);
    // The region is as wide as the view, not as the 200 columns inside it.
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].identifier, u"chat.table"_s);
    EXPECT_EQ(tables[0].rect.width(), 300);
    // A plain text beside no table does not scroll; the table scrolls to its far end.
    EXPECT_FALSE(layout.scrollAt(QPointF(150, tables[0].rect.bottom() + 50), 300, 100));
    // A distance far beyond the content has to stop at the last column, and the call reports that
    // a table took the scroll.
    EXPECT_TRUE(layout.scrollAt(rightEdge, 300, 1e9));
    EXPECT_GE(layout.positionAt(rightEdge, 300), lastHead);
    // The scroll is the table's own: a new layout at another width keeps it within range.
    EXPECT_GE(layout.positionAt(QPointF(390, 15), 400), lastHead);
}

} // namespace

} // namespace directed_layout_test
