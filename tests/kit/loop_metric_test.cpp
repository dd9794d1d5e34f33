/*
 * Checks how a LoopMetric tile sets a value above its caption: fonts, colours, spacing, the
 * leading edge in both directions, digit widths and its share of a grid. Small helpers find the
 * two labels by object name, and another measures where a line's pixels really lie. A
 * parameterised suite ties each shade to its tone. The last suite draws a page of tiles for every
 * look when QV_SHOTS_DIR is set, and restores the global language, direction, appearance and
 * palette after each case.
 */
#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/ink.h"
#include "kit/loop_metric.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "support/printers.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace loop_metric_test_cases {

// Gives null if the tile has no label of this name, so the name has to stay in step with the one
// LoopMetric sets.
QLabel *valueOf(const LoopMetric &tile)
{
    return tile.findChild<QLabel *>(u"loop-metric.value"_s);
}

QLabel *labelOf(const LoopMetric &tile)
{
    return tile.findChild<QLabel *>(u"loop-metric.label"_s);
}

TEST(LoopMetricLook, ValueOverCaptionInTheirStyles)
{
    LoopMetric tile(u"v3"_s, u"Best version"_s, Ink::green());
    QLabel *value = valueOf(tile);
    QLabel *label = labelOf(tile);
    ASSERT_TRUE(value && label);
    EXPECT_EQ(value->text(), u"v3"_s);
    EXPECT_EQ(label->text(), u"Best version"_s);
    EXPECT_EQ(value->font().pixelSize(), TextStyle::title3().pixelSize());
    EXPECT_EQ(value->font().weight(), QFont::DemiBold);
    EXPECT_EQ(label->font().pixelSize(), TextStyle::caption().pixelSize());
    // The expected colours are resolved from the current look too, so these checks do not depend
    // on which skin or tone is in force.
    EXPECT_EQ(value->palette().color(QPalette::WindowText), Ink::green().resolve());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Skins::current().dim.resolve());
    EXPECT_EQ(value->textFormat(), Qt::PlainText); // a server text never turns into markup
    EXPECT_EQ(tile.accessibleName(), u"v3, Best version"_s);
}

TEST(LoopMetricLook, LinesFourPointsApartOnTheLeadingEdge)
{
    LoopMetric tile(u"1,204"_s, u"Decisions"_s, Skins::current().text);
    // Given just the height it asks for, the tile has no spare room that could push the lines
    // apart.
    tile.resize(300, tile.sizeHint().height());
    tile.show();
    QLabel *value = valueOf(tile);
    QLabel *label = labelOf(tile);
    ASSERT_TRUE(value && label);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. A value at top 0
    // with height 24 has bottom 23, and a label at 28 gives 28 - 23 - 1 = 4.
    EXPECT_EQ(label->geometry().top() - value->geometry().bottom() - 1, 4);
    EXPECT_TRUE(value->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    EXPECT_EQ(value->width(), 300); // the tile fills what it is given
}

// The columns of ink a line's text covers: [first, last], or {-1, -1} for none.
std::pair<int, int> inkColumns(QLabel *line)
{
    // Reads the drawn pixels, because an alignment flag alone does not show where the text ends
    // up. Columns are counted in image pixels, which equal widget units at a pixel ratio of 1.
    const QImage image = line->grab().toImage();
    // The bottom left pixel stands for the background, so no glyph may reach that corner.
    const QColor background = image.pixelColor(0, image.height() - 1);
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != background) {
                // Columns are visited left to right, so first is set once and last keeps moving.
                // One differing pixel settles a column. Ink from 240 to 297 gives {240, 297}, and
                // a blank line stays at {-1, -1}.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    return {first, last};
}

// In a right-to-left layout the leading edge is the right one: both lines end there.
TEST(LoopMetricLook, RightToLeftLinesHugTheRightEdge)
{
    LoopMetric tile(u"1,204"_s, u"החלטות"_s, Skins::current().text);
    tile.setLayoutDirection(Qt::RightToLeft);
    tile.resize(300, tile.heightForWidth(300));
    tile.show();
    for (QLabel *line : {valueOf(tile), labelOf(tile)}) {
        const auto [first, last] = inkColumns(line);
        EXPECT_GT(first, 150) << line->objectName().toStdString();
        EXPECT_GT(last, 280) << line->objectName().toStdString();
    }
}

TEST(LoopMetricLook, DigitsOfEqualWidth)
{
    LoopMetric ones(u"1111"_s, u"a"_s, Skins::current().text);
    LoopMetric eights(u"8888"_s, u"a"_s, Skins::current().text);
    // In many fonts a 1 is narrower than an 8. Equal advances mean that a changing number keeps
    // its width.
    EXPECT_EQ(valueOf(ones)->fontMetrics().horizontalAdvance(u"1111"_s),
        valueOf(eights)->fontMetrics().horizontalAdvance(u"8888"_s));
}

TEST(LoopMetricLook, TilesOfAGridFillTheirColumns)
{
    QWidget grid;
    auto *layout = new QGridLayout(&grid);
    layout->setContentsMargins({});
    layout->setHorizontalSpacing(12);
    // The trailing underscores keep these names clear of the keywords short and long.
    auto *short_ = new LoopMetric(u"v2"_s, u"Current"_s, Skins::current().text);
    auto *long_ = new LoopMetric(u"$12,345.67"_s, u"Total cost"_s, Skins::current().text);
    layout->addWidget(short_, 0, 0);
    layout->addWidget(long_, 0, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    // With no margins, 412 less the gap of 12 leaves 400. Equal stretch makes that 200 for each
    // column, however much longer one value is.
    grid.resize(412, 80);
    grid.show();
    EXPECT_EQ(short_->width(), 200);
    EXPECT_EQ(long_->width(), 200);
}

struct ShadeCase
{
    const char *name;
    RuxPerf::Shade shade;
    // A function and not a Tone, because the table is built while tests are registered. The skin
    // is then asked for its colour only when the test runs. Lambdas without captures convert to
    // this pointer.
    Tone (*expected)();
};

class LoopMetricShade : public testing::TestWithParam<ShadeCase>
{
};

TEST_P(LoopMetricShade, GivesTheSignalColour)
{
    EXPECT_EQ(LoopMetric::toneOf(GetParam().shade), GetParam().expected());
}

INSTANTIATE_TEST_SUITE_P(Rows, LoopMetricShade,
    testing::Values(ShadeCase {"dim", RuxPerf::Shade::Dim, [] { return Skins::current().dim; }},
        ShadeCase {"green", RuxPerf::Shade::Green, [] { return Ink::green(); }},
        ShadeCase {"amber", RuxPerf::Shade::Amber, [] { return Ink::amber(); }}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- screenshots

class LoopMetricShots : public testing::TestWithParam<ShotCase>
{
protected:
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
};

TEST_P(LoopMetricShots, Tiles)
{
    // GTEST_SKIP returns from the function it stands in, so nothing below runs without the folder.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "set QV_SHOTS_DIR to look at the pictures";
    // Declared before the page, so that the texts and colours chosen below belong to its look, and
    // destroyed after it.
    const Shots shots(GetParam(), u"loop-metric"_s, QString());
    const bool hebrew = GetParam().language == L::Language::He;
    // This pair isolates an amount as left-to-right text. Without it the arrow of "↓ 13%" would
    // move to the other side of the number in a Hebrew line.
    const QChar lri(0x2066);
    const QChar pdi(0x2069);

    QWidget page;
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    // Resolved once, which is enough for a page that lives for a single look.
    palette.setColor(QPalette::Window, Skins::current().shell.resolve());
    page.setPalette(palette);
    auto *grid = new QGridLayout(&page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    const struct
    {
        QString value;
        QString label;
        Tone tone;
    } tiles[] {
        {u"v7"_s, hebrew ? u"גרסה נוכחית"_s : u"Current version"_s, Skins::current().text},
        {u"v5"_s, hebrew ? u"הגרסה הטובה ביותר"_s : u"Best version"_s, Ink::green()},
        {u"1,204"_s, hebrew ? u"החלטות"_s : u"Decisions"_s, Skins::current().accent},
        {lri + u"$0.0042"_s + pdi,
            hebrew ? u"עלות כוללת\nב-30 הימים האחרונים"_s : u"Total cost\nof the last 30 days"_s,
            Ink::amber()},
        {lri + u"$1,234,567,890.12"_s + pdi, hebrew ? u"חיסכון"_s : u"Saved"_s, Ink::green()},
        {lri + u"↓ 13%"_s + pdi, hebrew ? u"לעומת שבוע שעבר"_s : u"on last week"_s, Skins::current().dim},
    };
    int at = 0;
    for (const auto &tile : tiles) {
        // Three tiles to a row: at = 4 gives row 1, column 1. The grid hands each tile to page,
        // which deletes it.
        grid->addWidget(new LoopMetric(tile.value, tile.label, tile.tone), at / 3, at % 3);
        ++at;
    }
    // Equal stretch shares out the spare width evenly among the columns.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    // As a card's column gives it: the height the wrapped lines need at that width.
    page.resize(420, page.heightForWidth(420));
    page.show();
    shots.save(page, u"tiles"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, LoopMetricShots, testing::ValuesIn(everyLook()), shotName);

} // namespace loop_metric_test_cases
