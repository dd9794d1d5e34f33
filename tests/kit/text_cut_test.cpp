#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "core/bidi.h"
#include "core/markup.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/directed_text.h"
#include "kit/measure_cut.h"
#include "kit/measured_label.h"
#include "kit/skin.h"
#include "kit/sparkline.h"
#include "kit/styled_label.h"
#include "kit/text_style.h"
#include "kit/written_text.h"
#include "support/printers.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace text_cut_test {

namespace {

const QString englishWords = u"the agent checked the ledger row and found nothing amiss "_s;
const QString hebrewWords = u"הסוכן בדק את השורה ביומן \u2066ledger 42\u2069 ולא מצא דבר "_s;

QString grown(const QString &words, qsizetype size)
{
    QString out;
    out.reserve(size + words.size());
    while (out.size() < size)
        out += words;
    return out;
}

// ---- the cut itself

struct HeadCase
{
    const char *name;
    QString text;
    qsizetype most;
    QString expected;
};
class MeasureCutHead : public testing::TestWithParam<HeadCase>
{
};

TEST_P(MeasureCutHead, EndsOnAWholeCharacterWithItsIsolatesClosed)
{
    EXPECT_EQ(MeasureCut::head(GetParam().text, GetParam().most), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, MeasureCutHead,
    testing::Values(HeadCase {"shortStaysWhole", u"ledger"_s, 6, u"ledger"_s},
        HeadCase {"cutEndsInAnEllipsis", u"ledger row"_s, 6, u"ledger…"_s},
        // A letter and its accent are one character: the cut does not part them.
        HeadCase {"accentStaysWithItsLetter", u"cafe\u0301s"_s, 4, u"caf…"_s},
        HeadCase {"surrogatePairStaysWhole", u"ab\U0001F600cd"_s, 3, u"ab…"_s},
        // An isolate cut open would carry its direction past the ellipsis to the paragraph's end.
        HeadCase {
            "openIsolateIsClosed", u"דוח \u2066ledger row\u2069 היום"_s, 10, u"דוח \u2066ledge…\u2069"_s},
        HeadCase {"closedIsolateStaysAsItIs", u"\u2067שלום\u2069 and more"_s, 9, u"\u2067שלום\u2069 an…"_s},
        HeadCase {"nestedIsolatesAreAllClosed", u"\u2066a \u2067bc de\u2069\u2069"_s, 6,
            u"\u2066a \u2067bc…\u2069\u2069"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(MeasureCut, WhatFitsGrowsWithTheLinesAndTheWidthAndStopsAtTheTallest)
{
    const QFont font = TextStyle::body();
    const qsizetype oneNarrow = MeasureCut::fitting(font, 200, 1);
    EXPECT_GT(MeasureCut::fitting(font, 200, 3), oneNarrow);
    EXPECT_GT(MeasureCut::fitting(font, 800, 1), oneNarrow);
    // More than any line of that width can hold, however narrow its characters.
    EXPECT_GT(oneNarrow, 200 / QFontMetrics(font).horizontalAdvance(u'i'));
    EXPECT_EQ(MeasureCut::fitting(font, 200, 0), MeasureCut::tallest);
    EXPECT_EQ(MeasureCut::fitting(font, 1e6, 1000), MeasureCut::tallest);
}

// Ten characters of width 10 to a line 100 wide.
TEST(MeasureCut, GuessedLinesCountEveryBreakAndWrapTheRest)
{
    struct Case
    {
        const char *name;
        QString text;
        qsizetype most;
        qsizetype lines;
    };
    const Case cases[] = {
        {"empty", QString(), MeasureCut::tallest, 1},
        {"shortLine", u"abc"_s, MeasureCut::tallest, 1},
        {"exactlyOneLine", QString(10, u'a'), MeasureCut::tallest, 1},
        {"oneOver", QString(11, u'a'), MeasureCut::tallest, 2},
        {"breaks", u"a\n\nb"_s, MeasureCut::tallest, 3},
        {"wrappedAndBroken", QString(25, u'a') + u"\n"_s + QString(5, u'b'), MeasureCut::tallest, 4},
        {"onlyTheShownPart", QString(1000, u'a'), 30, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeasureCut::guessedLines(c.text, 10, 100, c.most), c.lines) << c.name;
    // A megabyte is read no further than it shows.
    const QString huge(1 << 20, u'a');
    EXPECT_EQ(MeasureCut::guessedLines(huge, 10, 100, 6000), 600);
}

TEST(MeasureCut, AMegabyteNeverFitsOneLineAndIsNotMeasuredToTellSo)
{
    const QFont font = TextStyle::body();
    const QString huge = grown(englishWords, 5 << 20);
    const ThreadClock clock;
    EXPECT_FALSE(MeasureCut::fitsOneLine(huge, font, 400));
    EXPECT_LT(clock.elapsed(), 5);
    EXPECT_TRUE(MeasureCut::fitsOneLine(u"ledger"_s, font, 400));
    const QString row = u"the agent checked the ledger"_s;
    const int wide = QFontMetrics(font).horizontalAdvance(row);
    EXPECT_TRUE(MeasureCut::fitsOneLine(row, font, wide));
    EXPECT_FALSE(MeasureCut::fitsOneLine(row, font, wide - 1));
}

// ---- every text widget of the kit

struct WidgetCase
{
    const char *name;
    std::function<QWidget *(const QString &text)> make;
    bool limited; // kept to a few lines: every line it shows is compared
};

const std::vector<WidgetCase> &widgets()
{
    static const std::vector<WidgetCase> rows {
        {"styledLabel",
            [](const QString &text) {
                return new StyledLabel(Markup::Styled {text, {}}, TextStyle::body());
            },
            false},
        {"styledLabelOfThreeLines",
            [](const QString &text) {
                auto *styled = new StyledLabel(Markup::Styled {text, {}}, TextStyle::body());
                styled->setMaximumLines(3);
                return styled;
            },
            true},
        {"directedText", [](const QString &text) { return new DirectedText(text); }, false},
        {"directedTextOfFourLines",
            [](const QString &text) {
                auto *directed = new DirectedText(text);
                directed->setLineLimit(4);
                return directed;
            },
            true},
        {"clampedText",
            [](const QString &text) {
                auto *clamped = new ClampedText(TextStyle::caption(), &Skin::dim, 2);
                clamped->setText(text);
                return clamped;
            },
            true},
        {"clampedTextThatShrinks",
            [](const QString &text) {
                auto *clamped = new ClampedText(TextStyle::title3(), &Skin::text, 2);
                clamped->setShrinkLimit(0.6);
                clamped->setText(text);
                return clamped;
            },
            true},
        {"writtenLabel",
            [](const QString &text) { return WrittenText::label(text, TextStyle::caption(), &Skin::dim); },
            false},
        // QLabel::setText is no label's to catch: the text comes in whole.
        {"writtenLabelSetAfterwards",
            [](const QString &text) {
                QLabel *label = WrittenText::label({}, TextStyle::caption(), &Skin::dim);
                label->setText(text);
                return label;
            },
            false},
    };
    return rows;
}

struct TextCase
{
    const char *name;
    QString words;
    qsizetype size;
};

const std::vector<TextCase> &texts()
{
    static const std::vector<TextCase> rows {
        {"englishMegabyte", englishWords, 1 << 20},
        {"englishFiveMegabytes", englishWords, 5 << 20},
        {"hebrewFiveMegabytes", hebrewWords, 5 << 20},
    };
    return rows;
}

class LargeText : public testing::TestWithParam<std::tuple<WidgetCase, TextCase>>
{
};

// A page of large replies froze for seconds: its cards asked their labels for sizes, and each
// label shaped the whole megabyte text to show a few lines of it.
TEST_P(LargeText, IsMeasuredAndDrawnAsWhatShows)
{
    const auto &[widget, text] = GetParam();
    const QString huge = grown(text.words, text.size);
    {
        // The fonts and the look are made once per program; that is not the widget's cost.
        Card warm;
        warm.add(widget.make(text.words));
        warm.resize(480, 200);
        (void)warm.sizeHint();
        (void)warm.grab();
    }
    Card card;
    card.resize(480, 200);
    const ThreadClock clock;
    QWidget *shown = widget.make(huge);
    card.add(shown);
    (void)card.sizeHint();
    (void)card.heightForWidth(480);
    (void)card.grab();
    card.resize(400, 200);
    (void)card.sizeHint();
    (void)card.grab();
    // Generous: shaping the whole text takes from half a second to seconds.
    EXPECT_LT(clock.elapsed(), 100);
}

// The beginning a widget lays out shows the lines the whole text would.
TEST_P(LargeText, ShowsTheFirstLinesOfTheWholeText)
{
    const auto &[widget, text] = GetParam();
    constexpr int width = 300;
    // Longer than what shows of it at that width, shorter than any cut: laid out whole.
    const QString opening = grown(text.words, 300);
    const std::unique_ptr<QWidget> whole(widget.make(opening));
    const std::unique_ptr<QWidget> cut(widget.make(grown(text.words, text.size)));
    whole->resize(width, whole->heightForWidth(width));
    cut->resize(width, cut->heightForWidth(width));
    const QImage wholeImage = whole->grab().toImage();
    const QImage cutImage = cut->grab().toImage();
    const int line = QFontMetrics(whole->font()).lineSpacing();
    if (widget.limited)
        EXPECT_EQ(cut->height(), whole->height());
    else
        ASSERT_GT(cut->height(), whole->height());
    // The opening's own last lines end where it ends; the lines above them are the whole text's.
    const int band = widget.limited ? whole->height() : whole->height() - 2 * line;
    ASSERT_GT(band, line);
    EXPECT_EQ(cutImage.copy(0, 0, width, band), wholeImage.copy(0, 0, width, band));
}

INSTANTIATE_TEST_SUITE_P(Widgets, LargeText,
    testing::Combine(testing::ValuesIn(widgets()), testing::ValuesIn(texts())), [](const auto &row) {
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

// ---- the sparkline

struct DrawnCase
{
    const char *name;
    QList<double> points;
    qreal width;
    QList<QPointF> expected;
};
class SparklineDrawn : public testing::TestWithParam<DrawnCase>
{
};

// A 10 tall frame throughout.
TEST_P(SparklineDrawn, KeepsEachPairOfColumnsLowAndHighInOrder)
{
    const QList<QPointF> at = Sparkline::drawn(GetParam().points, QSizeF(GetParam().width, 10));
    ASSERT_EQ(at.size(), GetParam().expected.size());
    for (qsizetype i = 0; i < at.size(); ++i) {
        EXPECT_NEAR(at[i].x(), GetParam().expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(at[i].y(), GetParam().expected[i].y(), 1e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SparklineDrawn,
    testing::Values(
        // As many points as columns: every one, where geometry puts it.
        DrawnCase {"onePointAColumn", {0, 10, 5, 0, 10}, 4, {{0, 10}, {1, 0}, {2, 5}, {3, 10}, {4, 0}}},
        // Ten points over five columns: the first pair keeps its dip before its peak, a flat pair
        // one point, the last column the last point.
        DrawnCase {"pairsKeepDipAndPeak", {0, 10, 0, 0, 5, 0, 0, 0, 0, 1}, 4,
            {{0, 10}, {1, 0}, {20.0 / 9, 10}, {4, 9}}},
        DrawnCase {"peakBeforeDip", {10, 2, 0, 8, 4, 4, 4}, 2, {{0, 0}, {1, 10}, {2, 6}}}),
    [](const auto &row) { return std::string(row.param.name); });

// Memory's page froze for seconds on a long series: every point of it was stroked at every paint.
TEST(SparklineDrawn, AHundredThousandPointsDrawAtMostOneAColumnAndKeepTheirExtremes)
{
    QList<double> points;
    for (int i = 0; i < 100000; ++i)
        points.append(10 + i % 7);
    points[31337] = 1000;
    points[64000] = 0;
    constexpr int width = 240;
    const QList<QPointF> at = Sparkline::drawn(points, QSizeF(width, 60));
    ASSERT_LE(at.size(), width + 1);
    EXPECT_EQ(at.first().x(), 0);
    EXPECT_NEAR(at.last().x(), width, 1e-6);
    for (qsizetype i = 1; i < at.size(); ++i)
        ASSERT_GE(at[i].x() - at[i - 1].x(), 1 - 1e-9) << i;
    double top = 60;
    double bottom = 0;
    for (const QPointF &point : at) {
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    EXPECT_DOUBLE_EQ(top, 0); // the peak
    EXPECT_DOUBLE_EQ(bottom, 60); // the dip to zero
}

TEST(SparklinePaint, AHundredThousandPointsPaintInAFewMilliseconds)
{
    QList<double> points;
    for (int i = 0; i < 100000; ++i)
        points.append(i % 97);
    Sparkline line;
    line.resize(240, 60);
    line.setPoints({1, 3, 2});
    (void)line.grab(); // the look and the painter's first use are not the line's cost
    line.setPoints(points);
    const ThreadClock clock;
    (void)line.grab();
    const qint64 spent = clock.elapsed();
    // Generous: stroking every point took hundreds of milliseconds.
    EXPECT_LT(spent, 100);
}

} // namespace

} // namespace text_cut_test
