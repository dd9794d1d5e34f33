/*
 * Checks the small parts the Center page is built from: figures and deltas as text, score colours,
 * sparkline points, usage figures, and the status, targets and log of a repair. Most checks are
 * tables: a case struct holds input and expected result, one TEST_P compares them, and the row's
 * name becomes the test's name. The current language is shared by the whole process, so a test
 * that changes it sets English again, which the expected texts elsewhere rely on. Only the usage
 * card is shown as a real widget; the rest call functions or models directly.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/insights_records.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/sparkline.h"
#include "support/printers.h"
#include "center/center_pulse.h"
#include "center/center_repair.h"
#include "center/center_text.h"
#include "center/center_usage.h"
#include "center/center_view.h"

using namespace Qt::StringLiterals;

namespace center_parts_test {

namespace {

struct KpiCase
{
    const char *name;
    std::optional<double> value;
    std::optional<QString> suffix;
    QString expected;
};
class KpiDisplay : public testing::TestWithParam<KpiCase>
{
};

TEST_P(KpiDisplay, WritesTheValueAsTheTileShowsIt)
{
    KPI kpi;
    kpi.value = GetParam().value;
    kpi.suffix = GetParam().suffix;
    EXPECT_EQ(kpi.display(), GetParam().expected);
}

// A whole value is written without decimals and a fraction with one, the suffix following
// directly. 0.25 lies exactly between 0.2 and 0.3 and goes to the even digit, 0.2. Negative zero
// loses its sign. 1e300 takes the one-decimal form although it is whole, and its expected text is
// computed because it runs to hundreds of digits.
INSTANTIATE_TEST_SUITE_P(Values, KpiDisplay,
    testing::Values(KpiCase {"absent", std::nullopt, std::nullopt, u"Not measured"_s},
        KpiCase {"whole", 42.0, u"%"_s, u"42%"_s}, KpiCase {"fraction", 99.54, u"%"_s, u"99.5%"_s},
        KpiCase {"negativeZero", -0.0, std::nullopt, u"0"_s},
        KpiCase {"tieToEven", 0.25, std::nullopt, u"0.2"_s},
        KpiCase {"huge", 1e300, std::nullopt, Numbers::format("%.1f", 1e300)}),
    [](const auto &row) { return std::string(row.param.name); });

struct DeltaCase
{
    const char *name;
    std::optional<double> delta;
    // No value means that no delta is shown at all, which differs from a delta reading "0%".
    std::optional<QString> expected;
};
class KpiDelta : public testing::TestWithParam<DeltaCase>
{
};

TEST_P(KpiDelta, CutsTowardZero)
{
    EXPECT_EQ(CenterText::delta(GetParam().delta), GetParam().expected);
}

// Zero is tested before the fraction is cut off: 0.0 gives nothing, while 0.4 is a change and
// reads "0%". Cutting goes toward zero, so -3.7 reads -3% and not -4%.
INSTANTIATE_TEST_SUITE_P(Values, KpiDelta,
    testing::Values(DeltaCase {"absent", std::nullopt, std::nullopt}, DeltaCase {"zero", 0.0, std::nullopt},
        DeltaCase {"smallUp", 0.4, u"0%"_s}, DeltaCase {"down", -3.7, u"-3%"_s},
        DeltaCase {"notANumber", std::nan(""), std::nullopt},
        // A value beyond 64 bits stops at the range's end instead of an undefined conversion.
        DeltaCase {"hugeUp", 1e300, u"9223372036854775807%"_s},
        DeltaCase {"hugeDown", -1e300, u"-9223372036854775808%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// In Hebrew a figure is an isolate led by a left-to-right mark; other languages keep it bare.
struct FigureCase
{
    const char *name;
    L::Language language;
    QString text;
    QString expected;
};
class CenterFigure : public testing::TestWithParam<FigureCase>
{
protected:
    // Done here and not in the test body, so that English comes back however the body ends.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(CenterFigure, IsolatesOnlyInHebrew)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(CenterText::figure(GetParam().text), GetParam().expected);
}

// The expected texts spell out the invisible characters: U+2066 opens the left-to-right isolate,
// U+200E is the mark and U+2069 closes the isolate. An empty figure stays empty, with no marks
// around nothing.
INSTANTIATE_TEST_SUITE_P(Values, CenterFigure,
    testing::Values(FigureCase {"hebrewPercent", L::Language::He, u"97.5%"_s, u"\u2066\u200E97.5%\u2069"_s},
        FigureCase {"hebrewMinus", L::Language::He, u"-3%"_s, u"\u2066\u200E-3%\u2069"_s},
        FigureCase {"hebrewEmpty", L::Language::He, QString(), QString()},
        FigureCase {"english", L::Language::En, u"-3%"_s, u"-3%"_s},
        FigureCase {"russian", L::Language::Ru, u"97.5%"_s, u"97.5%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CenterFigures, HebrewDeltaIsTheIsolatedFigure)
{
    L::setCurrent(L::Language::He);
    EXPECT_EQ(CenterText::delta(-3.7), u"\u2066\u200E-3%\u2069"_s);
    // Zero stays absent in Hebrew as well, instead of becoming an isolate with nothing in it.
    EXPECT_EQ(CenterText::delta(0.0), std::nullopt);
    L::setCurrent(L::Language::En);
}

// Where the text engine draws the characters of `text` in a right-to-left paragraph, by index.
double xOf(const QString &text, int index)
{
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough to keep the whole sentence on one line; a wrapped character would have no place
    // in this line to compare.
    line.setLineWidth(2000);
    layout.endLayout();
    return line.cursorToX(index);
}

// Inside a Hebrew sentence the minus stays left of the digits and the "%" right of them.
TEST(CenterFigures, SignAndPercentKeepTheirSidesInAHebrewSentence)
{
    L::setCurrent(L::Language::He);
    const QString text = u"השינוי "_s + CenterText::figure(u"-3%"_s) + u" השבוע"_s;
    const QString ratio = u"הצלחה "_s + CenterText::figure(u"97.5%"_s) + u" כיסוי"_s;
    // Both texts are built by now, and the layout depends on their characters alone, so English
    // can come back before the checks.
    L::setCurrent(L::Language::En);
    // The index is looked up because the Hebrew words and the invisible marks come before the
    // minus. From there the next two characters are "3" and "%", and x must grow from each to the
    // next.
    const int minus = int(text.indexOf(u'-'));
    EXPECT_LT(xOf(text, minus), xOf(text, minus + 1));
    EXPECT_LT(xOf(text, minus + 1), xOf(text, minus + 2));
    const int nine = int(ratio.indexOf(u'9'));
    const int percent = int(ratio.indexOf(u'%'));
    // In "97.5%" the character before the percent sign is the 5, so this compares both ends of the
    // number and then the last digit with the sign.
    EXPECT_LT(xOf(ratio, nine), xOf(ratio, percent - 1));
    EXPECT_LT(xOf(ratio, percent - 1), xOf(ratio, percent));
}

struct ScoreCase
{
    const char *name;
    std::optional<qint64> score;
    const char *tone;
};
class ScoreTone : public testing::TestWithParam<ScoreCase>
{
};

TEST_P(ScoreTone, ColoursByTheThresholds)
{
    const QString tone = QString::fromLatin1(GetParam().tone);
    // Any other word in the table, such as "faint", means the current skin's faint tone. The tones
    // are compared by the colours they resolve to.
    const Tone expected = tone == u"green" ? Ink::green()
        : tone == u"amber"                 ? Ink::amber()
        : tone == u"pink"                  ? Ink::pink()
                                           : Skins::current().faint;
    EXPECT_EQ(CenterScore::tone(GetParam().score).resolve(), expected.resolve());
}

// Green starts at 75 and amber at 45; whatever is lower is pink, negative scores included. The
// rows 75 and 74, and 45 and 44, sit on either side of each limit. A missing score is faint and
// not pink, since it was not measured.
INSTANTIATE_TEST_SUITE_P(Values, ScoreTone,
    testing::Values(ScoreCase {"s120", 120, "green"}, ScoreCase {"s75", 75, "green"},
        ScoreCase {"s74", 74, "amber"}, ScoreCase {"s45", 45, "amber"}, ScoreCase {"s44", 44, "pink"},
        ScoreCase {"minus1", -1, "pink"}, ScoreCase {"absent", std::nullopt, "faint"}),
    [](const auto &row) { return std::string(row.param.name); });

// Only the arc is limited to 0 through 1: a score of 120 fills the ring and -5 leaves it empty,
// yet both numbers are kept and written as they came.
TEST(CenterRing, ClampsTheArcAndKeepsTheNumberAsSent)
{
    EXPECT_EQ(CenterScore::fraction(120), 1.0);
    EXPECT_EQ(CenterScore::fraction(-5), 0.0);
    EXPECT_EQ(CenterScore::fraction(72), 0.72);
    EXPECT_EQ(PulseRing(120).score(), 120);
    EXPECT_EQ(CenterScore::text(-5), u"-5"_s);
    EXPECT_EQ(CenterScore::text(std::nullopt), u"Not measured"_s);
}

struct SparkCase
{
    const char *name;
    QList<double> points;
    QSizeF size;
    QList<QPointF> expected;
};
class SparklineGeometry : public testing::TestWithParam<SparkCase>
{
};

TEST_P(SparklineGeometry, PlacesEachPoint)
{
    EXPECT_EQ(Sparkline::geometry(GetParam().points, GetParam().size), GetParam().expected);
}

// The x values divide the width evenly from 0 to the right edge. With a peak above zero, y is
// height * (1 - value / peak): in a height of 100, the 5 of {0, 5, 10} lands at 50. For {-2, 2} in
// a height of 10, the -2 lands at 10 * (1 + 1) = 20. A single point is its own peak and so sits at
// the top. When all values are zero there is no peak to divide by, and the points lie on the
// bottom edge.
INSTANTIATE_TEST_SUITE_P(Values, SparklineGeometry,
    testing::Values(SparkCase {"none", {}, {100, 54}, {}}, SparkCase {"one", {3}, {100, 54}, {QPointF(0, 0)}},
        SparkCase {"allZero", {0, 0, 0}, {100, 54}, {QPointF(0, 54), QPointF(50, 54), QPointF(100, 54)}},
        SparkCase {
            "zeroFiveTen", {0, 5, 10}, {100, 100}, {QPointF(0, 100), QPointF(50, 50), QPointF(100, 0)}},
        // Below the bottom edge: the scale starts at 0, never at the series' minimum.
        SparkCase {"negative", {-2, 2}, {10, 10}, {QPointF(0, 20), QPointF(10, 0)}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SparklineGeometry, FiveThousandPointsSpanTheWidth)
{
    QList<double> points;
    for (int i = 0; i < 5000; ++i)
        points.append(i % 7);
    const QList<QPointF> at = Sparkline::geometry(points, {300, 54});
    ASSERT_EQ(at.size(), 5000);
    EXPECT_DOUBLE_EQ(at.last().x(), 300);
    // One move and 4999 lines: the path keeps all the points it is given, so thinning a long
    // series is left to drawnPoints.
    EXPECT_EQ(Sparkline::path(points, {300, 54}).elementCount(), 5000);
}

struct DrawnCase
{
    const char *name;
    QList<double> points;
    // The largest number of points the result may have.
    qsizetype most;
    QList<double> expected;
};
class DrawnPoints : public testing::TestWithParam<DrawnCase>
{
};

// A series of thousands of points took seconds to stroke on every paint of the page.
TEST_P(DrawnPoints, KeepEachBucketsLowAndHighInOrder)
{
    EXPECT_EQ(CenterText::drawnPoints(GetParam().points, GetParam().most), GetParam().expected);
}

// A series no longer than the limit comes back unchanged. Otherwise each bucket gives two points,
// so a limit of 4 makes two buckets: {5, 9, 1} gives 9, 1 and {2, 8, 3} gives 2, 8. In a flat
// bucket the same value is both lowest and highest and is given twice. In {7, 0, 7} the earlier 7
// counts as the highest, so 7 comes before 0.
INSTANTIATE_TEST_SUITE_P(Values, DrawnPoints,
    testing::Values(DrawnCase {"shortStaysAsSent", {3, 1, 2}, 4, {3, 1, 2}},
        DrawnCase {"exactlyTheMost", {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
        // Two buckets of three: each gives its lowest and highest, the earlier one first.
        DrawnCase {"highBeforeLow", {5, 9, 1, 2, 8, 3}, 4, {9, 1, 2, 8}},
        DrawnCase {"flatBucket", {4, 4, 4, 7, 0, 7}, 4, {4, 4, 7, 0}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(DrawnPoints, ALongSeriesKeepsItsPeakWithinTheMost)
{
    QList<double> points;
    for (int i = 0; i < 50000; ++i)
        points.append(i % 97);
    // The other values go no higher than 96, so this one point is the whole peak. Taking points at
    // even steps could miss it; keeping each bucket's highest cannot.
    points[31337] = 1000;
    const QList<double> drawn = CenterText::drawnPoints(points);
    EXPECT_LE(drawn.size(), 120);
    EXPECT_EQ(Sparkline::peak(drawn), 1000);
}

// A missing count is expected as 0 in used but as no value in allowance. The class names are
// listed in the order expected, and cycle tells only whether there is one.
struct UsageCase
{
    const char *name;
    const char *json;
    qint64 used;
    std::optional<qint64> allowance;
    std::optional<QString> state;
    QStringList classes;
    bool cycle;
};
class UsageKeys : public testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageKeys, UsesAKeyOnlyOfItsType)
{
    const UsageFigures figures
        = UsageFigures::of(QJsonDocument::fromJson(QByteArray(GetParam().json)).object());
    EXPECT_EQ(figures.used, GetParam().used);
    EXPECT_EQ(figures.allowance, GetParam().allowance);
    EXPECT_EQ(figures.state, GetParam().state);
    QStringList classes;
    for (const auto &entry : figures.byClass)
        classes.append(entry.first);
    EXPECT_EQ(classes, GetParam().classes);
    EXPECT_EQ(figures.cycle.has_value(), GetParam().cycle);
}

// A count must be a whole JSON number that fits: 12.5, "12" and 1e300 are treated as if the key
// were missing. by_class is taken whole or not at all, so one fraction or text among its values
// drops the good entries too. A cycle needs both its start and its end, and these may be any text,
// as "a" and "b" show. An empty state counts as none.
INSTANTIATE_TEST_SUITE_P(Values, UsageKeys,
    testing::Values(UsageCase {"usedOnly", R"({"used":12})", 12, std::nullopt, std::nullopt, {}, false},
        UsageCase {"allowanceOnly", R"({"allowance":500})", 0, 500, std::nullopt, {}, false},
        UsageCase {"fractionUsed", R"({"used":12.5})", 0, std::nullopt, std::nullopt, {}, false},
        UsageCase {"textUsed", R"({"used":"12","allowance":"9"})", 0, std::nullopt, std::nullopt, {}, false},
        UsageCase {"emptyState", R"({"state":""})", 0, std::nullopt, std::nullopt, {}, false},
        UsageCase {"state", R"({"state":"warning"})", 0, std::nullopt, u"warning"_s, {}, false},
        UsageCase {"largestFirst", R"({"by_class":{"a":3,"b":10,"c":1}})", 0, std::nullopt, std::nullopt,
            {u"b"_s, u"a"_s, u"c"_s}, false},
        UsageCase {
            "oneFraction", R"({"by_class":{"a":3,"b":1.5}})", 0, std::nullopt, std::nullopt, {}, false},
        UsageCase {"oneText", R"({"by_class":{"a":3,"b":"many"}})", 0, std::nullopt, std::nullopt, {}, false},
        UsageCase {"startOnly", R"({"cycle_start":"2026-12-01"})", 0, std::nullopt, std::nullopt, {}, false},
        UsageCase {
            "cycle", R"({"cycle_start":"a","cycle_end":"b"})", 0, std::nullopt, std::nullopt, {}, true},
        UsageCase {"beyond53Bits", R"({"used":1e300})", 0, std::nullopt, std::nullopt, {}, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(UsageKeys, FiveHundredClassesAreAllListed)
{
    QJsonObject classes;
    // The count equals the number in the name, so the order by count is known: 499 first, 0 last.
    // Sorting by name would put others there, and the class with a count of 0 must still be
    // listed.
    for (int i = 0; i < 500; ++i)
        classes.insert(u"class-%1"_s.arg(i), i);
    const UsageFigures figures = UsageFigures::of({{u"by_class"_s, classes}});
    ASSERT_EQ(figures.byClass.size(), 500);
    EXPECT_EQ(figures.byClass.first().second, 499);
    EXPECT_EQ(figures.byClass.last().second, 0);
}

// The used count and the allowance read "18250 / 50000" from left to right in both directions,
// the slash between them; in Hebrew the pair sits at the card's right, its leading edge.
class UsageAmount : public testing::TestWithParam<Qt::LayoutDirection>
{
};

TEST_P(UsageAmount, ReadsUsedSlashAllowanceFromTheLeft)
{
    QWidget window;
    window.setLayoutDirection(GetParam());
    // The window owns the card. It has no layout of its own, so the card gets its size by hand
    // below.
    auto *card = new UsageCard(
        QJsonDocument::fromJson(R"({"used":18250,"allowance":50000,"state":"ok"})").object(), &window);
    window.resize(480, 200);
    card->resize(480, 200);
    window.show();
    // Places the labels now, so their positions can be read without waiting for events.
    card->layout()->activate();
    const auto *used = card->findChild<QLabel *>(u"center.usage.used"_s);
    const auto *allowance = card->findChild<QLabel *>(u"center.usage.allowance"_s);
    ASSERT_TRUE(used && allowance);
    EXPECT_EQ(allowance->text(), u"/ 50000"_s);
    // Both positions are taken in the window's coordinates, so they compare even if the labels
    // have different parents.
    const int usedLeft = used->mapTo(&window, QPoint(0, 0)).x();
    const int allowanceLeft = allowance->mapTo(&window, QPoint(0, 0)).x();
    // The used count must end where the allowance begins or before it; touching is allowed.
    EXPECT_LT(usedLeft + used->width(), allowanceLeft + 1);
    // The order of the two is the same in both directions, but the pair changes sides. Right to
    // left, even its left-hand part after the slash starts beyond the middle.
    if (GetParam() == Qt::RightToLeft)
        EXPECT_GT(allowanceLeft, window.width() / 2);
    else
        EXPECT_LT(usedLeft, window.width() / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, UsageAmount, testing::Values(Qt::LeftToRight, Qt::RightToLeft), [](const auto &row) {
        return std::string(row.param == Qt::RightToLeft ? "rightToLeft" : "leftToRight");
    });

struct StatusCase
{
    const char *name;
    QString status;
    QString line;
    const char *tone;
};
class RepairStatus : public testing::TestWithParam<StatusCase>
{
};

TEST_P(RepairStatus, ReadsTheWordExactly)
{
    EXPECT_EQ(RepairSheet::statusLine(GetParam().status), GetParam().line);
    const QString tone = QString::fromLatin1(GetParam().tone);
    const Tone expected = tone == u"green" ? Ink::green()
        : tone == u"pink"                  ? Ink::pink()
                                           : Skins::current().dim;
    EXPECT_EQ(RepairSheet::statusTone(GetParam().status).resolve(), expected.resolve());
}

// Shared by two rows whose line is the same while their tones differ.
const QString handedOver = u"Handed over to the agent lane, it keeps working in chat"_s;

// The words are matched exactly, capitals included: "Running" gets no line, just like an unknown
// or empty status. "escalated" and "escalate" share their line, but only the first is green.
INSTANTIATE_TEST_SUITE_P(Values, RepairStatus,
    testing::Values(StatusCase {"running", u"running"_s, u"Repairing now…"_s, "dim"},
        StatusCase {"resolved", u"resolved"_s, u"The layer is healthy again"_s, "green"},
        StatusCase {"healthy", u"healthy"_s, u"No active fault found in this layer"_s, "green"},
        StatusCase {"escalated", u"escalated"_s, handedOver, "green"},
        StatusCase {"escalate", u"escalate"_s, handedOver, "dim"},
        StatusCase {
            "failed", u"failed"_s, u"The repair did not finish. Try again, or ask in chat."_s, "pink"},
        StatusCase {"capitalRunning", u"Running"_s, QString(), "dim"},
        StatusCase {"idle", u"idle"_s, QString(), "dim"}, StatusCase {"empty", QString(), QString(), "dim"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RepairStatus, SpeaksRussianAndHebrew)
{
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(RepairSheet::statusLine(u"resolved"_s), u"Слой снова исправен"_s);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(RepairSheet::statusLine(u"running"_s), u"מתקן עכשיו…"_s);
    L::setCurrent(L::Language::En);
}

TEST(RepairTargets, OfferOnlyWhatCanBeRepaired)
{
    InsightsFeed::Evolution::Track track;
    track.fixable = true;
    EXPECT_FALSE(RepairTarget::of(track)); // fixable without a repair: no chip
    track.repair = QString();
    EXPECT_TRUE(RepairTarget::of(track)); // an empty repair still counts as present
    Insight insight;
    // For an insight an empty first text means there is nothing to repair, although the label is
    // there. A track, in contrast, accepts an empty repair.
    insight.fix = Insight::Fix {QString(), u"Fix it"_s};
    EXPECT_FALSE(RepairTarget::of(insight));
}

TEST(RepairLog, AppendsWhatAPollAddsAndResetsOtherwise)
{
    RepairLogModel model;
    QList<RepairJob::Line> lines {{u"1"_s, u"a"_s}, {u"2"_s, u"b"_s}};
    model.setLines(lines);
    int inserted = 0;
    int resets = 0;
    // Connected after the first setLines, so filling the empty model is not counted.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    // The new list begins with the lines already held, so only the third row is inserted. A reset
    // here would make an attached view drop its selection at each poll.
    lines.append({u"3"_s, u"c"_s});
    model.setLines(lines);
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(resets, 0);
    // This list does not continue the old one, so the model starts over and keeps none of the
    // three earlier rows.
    model.setLines({{u"9"_s, u"z"_s}});
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 1);
    // A megabyte line is shown cut, and kept whole.
    const QString huge(1 << 20, u'x');
    // The shown text is exactly shownChars long, so a sign for the cut, if there is one, counts
    // within that length. TextRole still gives all 1048576 characters.
    model.setLines({{u"1"_s, huge}});
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString().size(), RepairLogModel::shownChars);
    EXPECT_EQ(model.data(model.index(0), RepairLogModel::TextRole).toString().size(), huge.size());
}

} // namespace

} // namespace center_parts_test
