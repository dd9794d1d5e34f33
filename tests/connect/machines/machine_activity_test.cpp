#include "connect/machines/machine_activity.h"

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "kit/text_style.h"
#include "kit/thin_bar.h"
#include "support/printers.h"
#include "support/shots.h"
#include "support/shown_texts.h"

using namespace Qt::StringLiterals;

namespace {

// One painted part of the runs chart, in the tone it is drawn in.
enum class Fill { Done, Idle, Failed };
struct Segment
{
    QRectF rect;
    Fill fill;
};

MachineDetail::Day day(const QString &label, qint64 runs, qint64 failed = 0)
{
    MachineDetail::Day made;
    made.day = label;
    made.runs = runs;
    made.failed = failed;
    return made;
}

MachineDetail::Kind kind(const QString &word, qint64 n, qint64 avgMs = 0)
{
    MachineDetail::Kind made;
    made.kind = word;
    made.n = n;
    made.avgMs = avgMs;
    return made;
}

bool near(const QRectF &a, const QRectF &b)
{
    constexpr qreal e = 1e-9;
    return std::abs(a.x() - b.x()) < e && std::abs(a.y() - b.y()) < e && std::abs(a.width() - b.width()) < e
        && std::abs(a.height() - b.height()) < e;
}

std::string show(const QList<Segment> &segments)
{
    std::string out;
    for (const Segment &s : segments)
        out += QStringLiteral("[%1,%2 %3x%4 %5] ")
                   .arg(s.rect.x())
                   .arg(s.rect.y())
                   .arg(s.rect.width())
                   .arg(s.rect.height())
                   .arg(int(s.fill))
                   .toStdString();
    return out;
}

BarChart::Geometry drawn(const BarChart::Data &data, const QSizeF &size)
{
    return BarChart::geometry(data, size, TextStyle::caption2(), &BarChart::plainTick);
}

// What the runs chart of `days` paints in a box of `size`, in day order, each day's done (or
// idle) segment before its failed one.
QList<Segment> segments(const QList<MachineDetail::Day> &days, const QSizeF &size)
{
    const BarChart::Data data = MachineSections::runsChart(days);
    const BarChart::Geometry g = drawn(data, size);
    QList<Segment> out;
    for (qsizetype i = 0; i < data.count(); ++i) {
        for (const Fill fill : {Fill::Done, Fill::Idle, Fill::Failed}) {
            const QString name = fill == Fill::Done ? u"done"_s
                : fill == Fill::Idle                ? u"idle"_s
                                                    : u"failed"_s;
            for (qsizetype s = 0; s < data.stacks.size(); ++s) {
                if (data.stacks[s].name == name && !g.bars[s][i].isEmpty())
                    out.append({g.bars[s][i], fill});
            }
        }
    }
    return out;
}

class MachineActivityTest : public testing::Test
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

struct ChartCase
{
    const char *name;
    QList<MachineDetail::Day> days;
    QSizeF size;
    QList<Segment> expected;
};

class BarsGeometry : public testing::TestWithParam<ChartCase>
{
};

TEST_P(BarsGeometry, SegmentsAreWhereTheChartPutsThem)
{
    const QList<Segment> got = segments(GetParam().days, GetParam().size);
    ASSERT_EQ(got.size(), GetParam().expected.size()) << show(got);
    for (qsizetype i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(near(got[i].rect, GetParam().expected[i].rect)) << i << ": " << show(got);
        EXPECT_EQ(got[i].fill, GetParam().expected[i].fill) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BarsGeometry,
    testing::Values(
        // 66 × 3 ÷ 5 = 39.6 done over 66 × 2 ÷ 5 = 26.4 failed, one bar W − 3 wide and centred.
        ChartCase {"one_day_with_failures", {day(u"d1"_s, 5, 2)}, {100, 66},
            {{{1.5, 0, 97, 39.6}, Fill::Done}, {{1.5, 39.6, 97, 26.4}, Fill::Failed}}},
        ChartCase {"no_days", {}, {100, 66}, {}},
        // An idle day beside busy ones is a 2-point stub in the raised colour.
        ChartCase {"idle_stub", {day(u"a"_s, 4), day(u"b"_s, 0), day(u"c"_s, 2)}, {96, 66},
            {{{0, 0, 30, 66}, Fill::Done}, {{33, 64, 30, 2}, Fill::Idle}, {{66, 33, 30, 33}, Fill::Done}}},
        // All of ten failed: the done part keeps its 2 points above a full-height failed part.
        ChartCase {"all_failed", {day(u"a"_s, 10, 10)}, {43, 66},
            {{{1.5, -2, 40, 2}, Fill::Done}, {{1.5, 0, 40, 66}, Fill::Failed}}},
        // Two days share the one gap rule of a single day: (W − 3) ÷ 2 each.
        ChartCase {"two_days", {day(u"a"_s, 1), day(u"b"_s, 2)}, {103, 66},
            {{{0, 33, 50, 33}, Fill::Done}, {{53, 0, 50, 66}, Fill::Done}}},
        // A few runs against a tall top still show 2 points, never less.
        ChartCase {"tiny_share", {day(u"a"_s, 1000), day(u"b"_s, 1), day(u"c"_s, 1, 1)}, {96, 66},
            {{{0, 0, 30, 66}, Fill::Done}, {{33, 64, 30, 2}, Fill::Done}, {{66, 62, 30, 2}, Fill::Done},
                {{66, 64, 30, 2}, Fill::Failed}}},
        // Negative counts from a confused service: a stub, and no failed part.
        ChartCase {"negative_counts", {day(u"a"_s, -5, -3)}, {43, 66}, {{{1.5, 64, 40, 2}, Fill::Idle}}},
        // Every day idle: top is 1, every day a stub.
        ChartCase {"all_zero", {day(u"a"_s, 0, 4), day(u"b"_s, 0)}, {43, 66},
            {{{0, 64 - 66 * 4, 20, 2}, Fill::Idle}, {{0, 64 - 66 * 4 + 2, 20, 66 * 4}, Fill::Failed},
                {{23, 64, 20, 2}, Fill::Idle}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BarsWidth, NeverUnderTwoPoints)
{
    struct Row
    {
        qsizetype count;
        qreal width;
        qreal expected;
    };
    for (const Row &row : {Row {0, 100, 97}, Row {1, 100, 97}, Row {2, 100, 48.5}, Row {3, 100, 94.0 / 3},
             Row {14, 300, (300 - 39.0) / 14}, Row {50, 100, 2}, Row {400, 300, 2}, Row {1, 1, 2}}) {
        SCOPED_TRACE(row.count);
        EXPECT_DOUBLE_EQ(BarChart::barWidth(row.count, row.width, 3), row.expected);
    }
}

// Fourteen days fill the width exactly; fifty in a narrow card keep 2-point bars and today in
// sight at the right edge.
TEST(BarsWidth, ManyDaysRunPastTheOldEndNotToday)
{
    QList<MachineDetail::Day> fortnight;
    for (int i = 0; i < 14; ++i)
        fortnight.append(day(QString::number(i), i));
    const QList<Segment> fit = segments(fortnight, {300, 66});
    ASSERT_EQ(fit.size(), 14);
    EXPECT_NEAR(fit.first().rect.left(), 0, 1e-9);
    EXPECT_NEAR(fit.last().rect.right(), 300, 1e-9);

    QList<MachineDetail::Day> fifty;
    for (int i = 0; i < 50; ++i)
        fifty.append(day(QString::number(i), 3));
    const QList<Segment> packed = segments(fifty, {100, 66});
    ASSERT_EQ(packed.size(), 50);
    for (const Segment &segment : packed)
        EXPECT_DOUBLE_EQ(segment.rect.width(), 2);
    EXPECT_DOUBLE_EQ(packed.last().rect.right(), 100);
    EXPECT_DOUBLE_EQ(packed[1].rect.left() - packed[0].rect.left(), 5);
    EXPECT_LT(packed.first().rect.left(), 0);
}

TEST(BarsWidth, FourHundredDaysPaintWithoutFault)
{
    QList<MachineDetail::Day> days;
    for (int i = 0; i < 400; ++i)
        days.append(day(QString::number(i), i % 7, i % 3));
    BarChart bars;
    bars.setData(MachineSections::runsChart(days));
    bars.resize(320, 66);
    const QImage image = bars.grab().toImage();
    EXPECT_EQ(image.size(), QSize(320, 66) * image.devicePixelRatio());
    for (const Segment &segment : segments(days, {320, 66}))
        EXPECT_TRUE(std::isfinite(segment.rect.height()) && segment.rect.height() >= 2);
}

TEST(MixScale, TheFirstRowSetsIt)
{
    struct Row
    {
        const char *name;
        QList<MachineDetail::Kind> kinds;
        qint64 top;
    };
    const Row rows[] = {{"first_not_largest", {kind(u"a"_s, 3), kind(u"b"_s, 9), kind(u"c"_s, 1)}, 3},
        {"single_one", {kind(u"a"_s, 1)}, 1}, {"first_zero", {kind(u"a"_s, 0), kind(u"b"_s, 5)}, 1},
        {"first_negative", {kind(u"a"_s, -4)}, 1}, {"none", {}, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MachineSections::mixTop(row.kinds), row.top);
    }
}

TEST(MixScale, BarsAreHeldToTheirTrack)
{
    const QRectF track(10, 0, 90, 5);
    struct Row
    {
        qint64 n;
        qint64 top;
        qreal width;
    };
    // 9 against a first row of 3 would be three tracks long: held to one.
    for (const Row &row : {Row {3, 3, 90}, Row {1, 3, 30}, Row {9, 3, 90}, Row {1, 1, 90}, Row {0, 3, 0},
             Row {-2, 3, 0}, Row {5, 0, 0}}) {
        SCOPED_TRACE(row.n);
        const std::unique_ptr<ThinBar> bar(MachineSections::mixBar(row.n, row.top));
        const QRectF fill = ThinBar::fill(track, bar->fraction(), Qt::LeftToRight);
        EXPECT_DOUBLE_EQ(fill.width(), row.width);
        EXPECT_DOUBLE_EQ(fill.left(), 10);
    }
}

TEST_F(MachineActivityTest, NoRunsIsQuietWhateverFailedSays)
{
    for (const QList<MachineDetail::Day> &history : {QList<MachineDetail::Day> {},
             QList<MachineDetail::Day> {day(u"2025-03-07"_s, 0, 3), day(u"x"_s, 0)}}) {
        std::unique_ptr<QWidget> card(MachineSections::activity(history, 0));
        EXPECT_EQ(card->objectName(), u"activity"_s);
        EXPECT_EQ(textOfLabel(card.get(), u"activity.count"_s), u"0 actions in 14 days"_s);
        EXPECT_EQ(
            textOfLabel(card.get(), u"activity.quiet"_s), u"Quiet. Nothing has run here in two weeks."_s);
        EXPECT_EQ(card->findChild<BarChart *>(u"activity.bars"_s), nullptr);
        EXPECT_EQ(card->findChild<QLabel *>(u"activity.failed"_s), nullptr);
    }
}

TEST_F(MachineActivityTest, ChartWithItsDatesAndFailures)
{
    const QList<MachineDetail::Day> history {
        day(u"2025-03-07"_s, 4, 1), day(u"2025-03-08"_s, 0), day(u"2025-03-09"_s, 21, 1)};
    std::unique_ptr<QWidget> card(MachineSections::activity(history, 25));
    EXPECT_EQ(textOfLabel(card.get(), u"activity.count"_s), u"25 actions in 14 days"_s);
    auto *bars = card->findChild<BarChart *>(u"activity.bars"_s);
    ASSERT_NE(bars, nullptr);
    // The chart holds the history: it draws what the runs chart of those days draws.
    EXPECT_EQ(bars->data().count(), history.size());
    EXPECT_EQ(
        drawn(bars->data(), {300, 66}).bars, drawn(MachineSections::runsChart(history), {300, 66}).bars);
    EXPECT_EQ(textOfLabel(card.get(), u"activity.first"_s), u"03-07"_s);
    EXPECT_EQ(textOfLabel(card.get(), u"activity.today"_s), u"today"_s);
    EXPECT_EQ(textOfLabel(card.get(), u"activity.failed"_s), u"2 failed"_s);
    EXPECT_EQ(card->findChild<QLabel *>(u"activity.failed"_s)->palette().color(QPalette::WindowText),
        Ink::pink().resolve());
    EXPECT_EQ(card->findChild<QLabel *>(u"activity.quiet"_s), nullptr);

    card->resize(360, 300);
    card->show();
    ASSERT_TRUE(card->layout());
    card->layout()->activate();
    EXPECT_EQ(bars->height(), 66);
    EXPECT_GT(bars->width(), 300);

    std::unique_ptr<QWidget> clean(MachineSections::activity({day(u"d"_s, 3)}, 3));
    EXPECT_EQ(clean->findChild<QLabel *>(u"activity.failed"_s), nullptr);
    EXPECT_EQ(textOfLabel(clean.get(), u"activity.first"_s), u"d"_s) << "a short day is shown whole";
}

// The date row runs left to right like the chart, with today at the right, in Hebrew too.
TEST_F(MachineActivityTest, HebrewKeepsTheChartLeftToRight)
{
    L::setCurrent(L::Language::He);
    std::unique_ptr<QWidget> card(MachineSections::activity({day(u"2025-03-07"_s, 2)}, 2));
    card->setLayoutDirection(Qt::RightToLeft);
    card->resize(360, 300);
    card->show();
    card->layout()->activate();
    EXPECT_EQ(textOfLabel(card.get(), u"activity.count"_s), u"2 פעולות ב־14 יום"_s);
    auto *first = card->findChild<QLabel *>(u"activity.first"_s);
    auto *today = card->findChild<QLabel *>(u"activity.today"_s);
    ASSERT_TRUE(first && today);
    EXPECT_EQ(today->text(), u"היום"_s);
    EXPECT_LT(first->geometry().left(), today->geometry().left());
}

TEST_F(MachineActivityTest, RussianTextsComeFromTheTable)
{
    L::setCurrent(L::Language::Ru);
    std::unique_ptr<QWidget> card(MachineSections::activity({}, 0));
    EXPECT_EQ(textOfLabel(card.get(), u"activity.count"_s), u"0 действий за 14 дней"_s);
}

TEST_F(MachineActivityTest, MixRowsKeepTheReceivedOrder)
{
    std::unique_ptr<QWidget> card(
        MachineSections::mix({kind(u"shell"_s, 3, 850), kind(u"file"_s, 9, 12345), kind(u"probe"_s, 1)}));
    EXPECT_EQ(card->objectName(), u"mix"_s);
    QStringList counts;
    QStringList lasted;
    for (const QLabel *label : card->findChildren<QLabel *>(u"mix.count"_s))
        counts.append(label->text());
    for (const QLabel *label : card->findChildren<QLabel *>(u"mix.lasted"_s))
        lasted.append(label->text());
    EXPECT_EQ(counts, (QStringList {u"3"_s, u"9"_s, u"1"_s}));
    EXPECT_EQ(lasted, (QStringList {u"· 850ms"_s, u"· 12.3s"_s, u"· 0ms"_s}));
    EXPECT_EQ(card->findChildren<ThinBar *>(u"mix.bar"_s).size(), 3);
}

class ActivityShots : public MachineActivityTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ActivityShots, ChartQuietAndMix)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"machine"_s, QString());
    QList<MachineDetail::Day> history;
    const int runs[] = {3, 0, 5, 8, 2, 0, 0, 12, 7, 4, 9, 1, 6, 10};
    const int failed[] = {0, 0, 2, 1, 0, 0, 0, 0, 3, 0, 0, 1, 0, 10};
    qint64 total = 0;
    for (int i = 0; i < 14; ++i) {
        history.append(day(u"2025-03-%1"_s.arg(i + 1, 2, 10, QChar(u'0')), runs[i], failed[i]));
        total += runs[i];
    }
    auto page = std::make_unique<QWidget>();
    page->setLayoutDirection(L::current() == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(page.get());
    column->addWidget(MachineSections::activity(history, total));
    column->addWidget(MachineSections::activity({}, 0));
    column->addWidget(MachineSections::mix({kind(u"shell"_s, 30, 850), kind(u"file"_s, 12, 12345),
        kind(u"browser"_s, 45, 65000), kind(u"probe"_s, 2, 90)}));
    column->addStretch(1);
    page->resize(420, 560);
    page->show();
    shots.save(*page, u"activity"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ActivityShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
