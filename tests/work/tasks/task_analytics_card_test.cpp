#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/bar_chart.h"
#include "kit/skins.h"
#include "app/session.h"
#include "work/tasks/task_analytics_breakdown.h"
#include "work/tasks/task_analytics_card.h"
#include "work/tasks/task_text.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/shown_texts.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace task_analytics_card_test_file {

namespace {

using Day = TaskAnalytics::Day;
using Group = TaskAnalytics::Group;
using Fact = TaskAnalyticsBreakdown::Fact;

const QString analyticsPath = u"webapi/tasks/analytics"_s;

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    // Needs a named variable. An unnamed temporary would end with its own statement and put
    // English back before the check runs.
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Goes back to English whatever was set before, also when a failed ASSERT leaves the test
    // early.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// ---- the week-over-week phrase

struct ChangeCase
{
    const char *name;
    L::Language language;
    // No value means the service sent no count, which is not the same as a count of 0.
    std::optional<qint64> current;
    std::optional<qint64> previous;
    // Empty when there is nothing to compare with.
    QString phrase;
};
class AnalyticsChange : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(AnalyticsChange, ComparesWithTheWeekBefore)
{
    const Speaking speaking(GetParam().language);
    EXPECT_EQ(TaskAnalyticsCard::change(GetParam().current, GetParam().previous), GetParam().phrase);
}

// The percentage is the difference over the earlier week: (12 - 10) / 10 is 20% more, (10 - 12) /
// 12 is -16.7% and reads 17% fewer. The wording follows the rounded figure: 1000 against 1001 is
// -0.1%, rounds to 0 and reads "Same", while 201 against 200 is exactly 0.5% and rounds up to 1%.
// An earlier count of 0 would mean dividing by zero, so the phrase is empty, as it is when either
// count is missing.
INSTANTIATE_TEST_SUITE_P(Rows, AnalyticsChange,
    testing::Values(ChangeCase {"more", L::Language::En, 12, 10, u"20% more than the week before (10)"_s},
        ChangeCase {
            "fewerRoundsAwayFromZero", L::Language::En, 10, 12, u"17% fewer than the week before (12)"_s},
        ChangeCase {"tooSmallToShowIsSame", L::Language::En, 1000, 1001, u"Same as the week before (1001)"_s},
        ChangeCase {"equal", L::Language::En, 4, 4, u"Same as the week before (4)"_s},
        ChangeCase {"halfRoundsUp", L::Language::En, 201, 200, u"1% more than the week before (200)"_s},
        ChangeCase {"nothingBefore", L::Language::En, 5, 0, u""_s},
        ChangeCase {"missingBefore", L::Language::En, 5, std::nullopt, u""_s},
        ChangeCase {"missingNow", L::Language::En, std::nullopt, 5, u""_s},
        // The difference of two 64-bit counts is taken in doubles, never overflowing.
        ChangeCase {"extremeCounts", L::Language::En, std::numeric_limits<qint64>::min(),
            std::numeric_limits<qint64>::max(), u"200% fewer than the week before (9223372036854775807)"_s},
        ChangeCase {"hebrewMore", L::Language::He, 12, 10, u"20% יותר מהשבוע הקודם (10)"_s},
        ChangeCase {"hebrewSame", L::Language::He, 10, 10, u"כמו בשבוע הקודם (10)"_s},
        ChangeCase {"russianFewer", L::Language::Ru, 10, 12, u"На 17% меньше, чем неделей раньше (12)"_s},
        ChangeCase {"russianMore", L::Language::Ru, 12, 10, u"На 20% больше, чем неделей раньше (10)"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- dollars

struct UsdCase
{
    const char *name;
    std::optional<double> value;
    QString text;
};
class AnalyticsUsd : public testing::TestWithParam<UsdCase>
{
};

TEST_P(AnalyticsUsd, TwoDecimalsBelowAHundred)
{
    // Russian writes decimals with a comma in its locale; amounts here never do.
    const Speaking speaking(L::Language::Ru);
    EXPECT_EQ(TaskAnalyticsCard::usd(GetParam().value), GetParam().text);
}

// The number of decimals is chosen from the amount before rounding: 99.999 is below a hundred, so
// it keeps two decimals and reads $100.00, while 100.0 reads $100. Choosing after rounding would
// change the fourth row.
INSTANTIATE_TEST_SUITE_P(Rows, AnalyticsUsd,
    testing::Values(UsdCase {"none", std::nullopt, u"—"_s}, UsdCase {"zero", 0.0, u"$0.00"_s},
        UsdCase {"cents", 12.5, u"$12.50"_s}, UsdCase {"justBelowAHundred", 99.999, u"$100.00"_s},
        UsdCase {"aHundred", 100.0, u"$100"_s}, UsdCase {"large", 240.3, u"$240"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(AnalyticsCost, LineOnlyWithDollarsAndADashForAMissingMedian)
{
    TaskAnalytics page;
    EXPECT_EQ(TaskAnalyticsCard::costLine(page), u""_s);
    // The dollars are missing here while the task count and the median are there; without the main
    // amount the line stays empty.
    page.cost = TaskAnalytics::Cost {std::nullopt, 4, 1.0};
    EXPECT_EQ(TaskAnalyticsCard::costLine(page), u""_s);
    // The other way round, the line stays and a dash takes the place of the median.
    page.cost = TaskAnalytics::Cost {12.5, 4, std::nullopt};
    EXPECT_EQ(
        TaskAnalyticsCard::costLine(page), u"Usage this week at API prices: $12.50, median per task —"_s);
}

// ---- tiles

TEST(AnalyticsTiles, MissingWindowsShowZeroDashOrNothing)
{
    TaskAnalytics page;
    // A page without any window still gives four tiles in the same order. Counts fall back to 0,
    // while a rate or a time that cannot be known shows a dash, and the notes that compare weeks
    // are empty.
    EXPECT_EQ(TaskAnalyticsCard::tiles(page),
        (QList<TaskAnalyticsCard::Tile> {{u"Today"_s, u"0"_s, u"0 done, 0 open"_s},
            {u"This week"_s, u"0"_s, u""_s}, {u"Success rate"_s, u"—"_s, u""_s},
            {u"Median time"_s, u"—"_s, u""_s}}));

    page.today = TaskAnalytics::Window {4, 3, std::nullopt, 1, std::nullopt, std::nullopt};
    // The last two values are the success rate and the median in seconds: 83 reads 83% and 300
    // reads 5m. The week before, with 80 and 360, supplies the notes under the tiles.
    page.week = TaskAnalytics::Window {12, std::nullopt, std::nullopt, std::nullopt, 83, 300};
    page.previousWeek = TaskAnalytics::Window {10, std::nullopt, std::nullopt, std::nullopt, 80, 360};
    EXPECT_EQ(TaskAnalyticsCard::tiles(page),
        (QList<TaskAnalyticsCard::Tile> {{u"Today"_s, u"4"_s, u"3 done, 1 open"_s},
            {u"This week"_s, u"12"_s, u"20% more than the week before (10)"_s},
            {u"Success rate"_s, u"83%"_s, u"80% the week before"_s},
            {u"Median time"_s, u"5m"_s, u"6m the week before"_s}}));
}

// ---- the chart's values and labels

TEST(AnalyticsChart, OpenIsWhatIsNeitherDoneNorWaitingAndNeverBelowZero)
{
    // A day holds total, completed and waiting, and the bars hold completed, waiting and the rest.
    // The first day gives 5 - 1 - 1 = 3 open; the second gives 3 - 2 - 2 = -1, which is held at 0.
    // Missing counts are taken as 0. The last total is the smallest 64-bit number, from which
    // subtracting 1 directly would overflow; its open part has to come out as 0.
    const QList<Day> days {{u"2025-11-01"_s, 5, 1, 1}, {u"2025-11-02"_s, 3, 2, 2},
        {u"2025-11-03"_s, {}, {}, {}}, {u"2025-11-04"_s, 4, {}, std::nullopt},
        {u"2025-11-05"_s, std::numeric_limits<qint64>::min(), 1, 0}};
    EXPECT_EQ(TaskAnalyticsCard::chartValues(days),
        (QList<TaskAnalyticsCard::DayBars> {{u"2025-11-01"_s, 1, 1, 3}, {u"2025-11-02"_s, 2, 2, 0},
            {u"2025-11-03"_s, 0, 0, 0}, {u"2025-11-04"_s, 0, 0, 4}, {u"2025-11-05"_s, 1, 0, 0}}));
}

// Days run from 2025-11-01 with the number padded to two digits, so the count has to stay within
// the 30 days of that month for the dates to be real.
QList<Day> daysOf(int count)
{
    QList<Day> out;
    for (int i = 0; i < count; ++i)
        out.append({u"2025-11-%1"_s.arg(i + 1, 2, 10, QChar(u'0')), 1, 1, 0});
    return out;
}

struct LabelCase
{
    const char *name;
    QList<Day> days;
    // One entry per day, with an empty text where no label is drawn, so that positions match the
    // bars.
    QStringList labels;
};
class AnalyticsDayLabels : public testing::TestWithParam<LabelCase>
{
};

TEST_P(AnalyticsDayLabels, OnlyEverySecondDayFromTheSecond)
{
    EXPECT_EQ(TaskAnalyticsCard::dayLabels(GetParam().days), GetParam().labels);
}

// Labels sit at the second, fourth and later even places, without the leading zero: "2025-11-05"
// gives "5". In the last row the "x" entries stand where no label goes, so what they hold does not
// matter, while the odd texts stand where one does. A text that is not a full date gives "0"
// there, even "Nov 7".
INSTANTIATE_TEST_SUITE_P(Rows, AnalyticsDayLabels,
    testing::Values(LabelCase {"none", {}, {}}, LabelCase {"oneDay", daysOf(1), {u""_s}},
        LabelCase {"fourteenDays", daysOf(14),
            {u""_s, u"2"_s, u""_s, u"4"_s, u""_s, u"6"_s, u""_s, u"8"_s, u""_s, u"10"_s, u""_s, u"12"_s,
                u""_s, u"14"_s}},
        LabelCase {"fifteenDaysLeaveTheLastBare", daysOf(15),
            {u""_s, u"2"_s, u""_s, u"4"_s, u""_s, u"6"_s, u""_s, u"8"_s, u""_s, u"10"_s, u""_s, u"12"_s,
                u""_s, u"14"_s, u""_s}},
        LabelCase {"oddDayStrings",
            {{u"x"_s, {}, {}, {}}, {u"2025-11-05"_s, {}, {}, {}}, {u"x"_s, {}, {}, {}},
                {u"Nov 7"_s, {}, {}, {}}, {u"x"_s, {}, {}, {}}, {u"Tuesday"_s, {}, {}, {}},
                {u"x"_s, {}, {}, {}}, {u""_s, {}, {}, {}}},
            {u""_s, u"5"_s, u""_s, u"0"_s, u""_s, u"0"_s, u""_s, u"0"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- breakdown

struct FactCase
{
    const char *name;
    // Given as the service would send it, so the row also covers how missing fields are decoded.
    const char *json;
    QList<Fact> facts;
};
class BreakdownFacts : public testing::TestWithParam<FactCase>
{
};

TEST_P(BreakdownFacts, ShowsEachFactOnlyWithWhatItNeeds)
{
    const auto page = decodeReply<TaskAnalytics>(QByteArray(GetParam().json));
    EXPECT_EQ(TaskAnalyticsBreakdown::facts(page), GetParam().facts);
}

// These two facts appear even for an empty page, so the rows below add to them or replace them.
const Fact noAverage {u"Average per day"_s, u"0 tasks"_s};
const Fact noneAllTime {u"All time"_s, u"0 tasks"_s};

// The average is the week's total over seven days, rounded to the nearest: 10 / 7 = 1.43 gives 1,
// 11 / 7 = 1.57 gives 2, and -3 / 7 = -0.43 must read 0 rather than -0. 3700 seconds are 1h 1m
// 40s, and the seconds are dropped. The proof line appears while some tasks lack proof: 3/5 and
// 0/4 show, 5/5 and 0/0 do not. The longest task needs its number, but a missing time becomes a
// dash.
INSTANTIATE_TEST_SUITE_P(Rows, BreakdownFacts,
    testing::Values(FactCase {"emptyPage", "{}", {noAverage, noneAllTime}},
        FactCase {"everyFact",
            R"({"busiest_hour":9,"busiest_hour_tasks":14,"week":{"total":12},"longest":{"number":42,"elapsed_sec":3700},
                "verified":{"verified":3,"total":5},"month":{"total":40,"success_pct":81},"all_time":311})",
            {{u"Busiest hour"_s, u"09:00 · 14 tasks"_s}, {u"Average per day"_s, u"2 tasks"_s},
                {u"Longest task this week"_s, u"#42 · 1h 1m"_s}, {u"Completed with full proof"_s, u"3/5"_s},
                {u"30 days"_s, u"40 tasks, 81% success"_s}, {u"All time"_s, u"311 tasks"_s}}},
        FactCase {"busiestWithoutTasks", R"({"busiest_hour":9})",
            {{u"Busiest hour"_s, u"09:00 · 0 tasks"_s}, noAverage, noneAllTime}},
        // An hour outside the day is no hour: the fact is left out rather than read 99:00.
        FactCase {"busiestHourOutsideTheDay", R"({"busiest_hour":99,"busiest_hour_tasks":3})",
            {noAverage, noneAllTime}},
        FactCase {"busiestHourNegative", R"({"busiest_hour":-1})", {noAverage, noneAllTime}},
        FactCase {"averageRoundsDown", R"({"week":{"total":10}})",
            {{u"Average per day"_s, u"1 tasks"_s}, noneAllTime}},
        FactCase {"averageRoundsUp", R"({"week":{"total":11}})",
            {{u"Average per day"_s, u"2 tasks"_s}, noneAllTime}},
        FactCase {"averageNegativeIsNeverMinusZero", R"({"week":{"total":-3}})", {noAverage, noneAllTime}},
        FactCase {"averageHuge", R"({"week":{"total":9007199254740993}})",
            {{u"Average per day"_s, u"1286742750677285 tasks"_s}, noneAllTime}},
        FactCase {
            "allProvenHidesTheLine", R"({"verified":{"verified":5,"total":5}})", {noAverage, noneAllTime}},
        FactCase {"provenMissing", R"({"verified":{"total":4}})",
            {noAverage, {u"Completed with full proof"_s, u"0/4"_s}, noneAllTime}},
        FactCase {"provenOfNothing", R"({"verified":{"verified":0,"total":0}})", {noAverage, noneAllTime}},
        FactCase {"longestWithoutNumber", R"({"longest":{"elapsed_sec":60}})", {noAverage, noneAllTime}},
        FactCase {"longestWithoutTime", R"({"longest":{"number":42}})",
            {noAverage, {u"Longest task this week"_s, u"#42 · —"_s}, noneAllTime}},
        FactCase {"monthWithoutFigures", R"({"month":{}})",
            {noAverage, {u"30 days"_s, u"0 tasks, 0% success"_s}, noneAllTime}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BreakdownFactsInHebrew, UseTheHebrewUnit)
{
    const Speaking speaking(L::Language::He);
    const auto page = decodeReply<TaskAnalytics>(R"({"busiest_hour":7,"busiest_hour_tasks":2})");
    // The busiest hour comes first in the list when it is known. The hour keeps its two digits, 7
    // as 07:00, in Hebrew too.
    EXPECT_EQ(TaskAnalyticsBreakdown::facts(page).first(), (Fact {u"השעה העמוסה"_s, u"07:00 · 2 משימות"_s}));
}

// Builds one group per total, named engine0, engine1 and so on, each with a success rate of 90 and
// a median of 240 seconds, which read "90% · 4m".
QList<Group> engines(const QList<std::optional<qint64>> &totals)
{
    QList<Group> out;
    for (qsizetype i = 0; i < totals.size(); ++i)
        out.append({u"engine%1"_s.arg(i), totals.at(i), {}, {}, 90, 240});
    return out;
}

TEST(BreakdownLines, SixLinesScaledAgainstTheWholeList)
{
    // The largest total stands last on purpose: a scale taken from the six drawn lines would give
    // the first one 10 / 10 = 1 instead of 10 / 40 = 0.25.
    const auto lines = TaskAnalyticsBreakdown::lines(engines({10, 8, 6, 4, 2, 1, 40}), &TaskText::engine);
    ASSERT_EQ(lines.size(), 6); // the seventh is not drawn…
    EXPECT_DOUBLE_EQ(lines[0].share, 0.25); // …but its 40 sets the scale
    EXPECT_DOUBLE_EQ(lines[5].share, 1.0 / 40);
    // Comparing whole lines with == works because 0.25 has an exact binary value; the share of 1 /
    // 40 above does not and is checked with a tolerance.
    EXPECT_EQ(lines[0], (TaskAnalyticsBreakdown::Line {u"engine0"_s, u"10"_s, u"90% · 4m"_s, 0.25}));
    // The bar takes its share of the room given: 0.25 of 200 is 50.
    EXPECT_DOUBLE_EQ(TaskAnalyticsBreakdown::barWidth(lines[0].share, 200), 50);
}

TEST(BreakdownLines, EmptyGroupsGetTheThinnestBar)
{
    // No total here is above zero, so there is no useful maximum to divide by; the shares must
    // still give a width that can be drawn.
    QList<Group> groups = engines({0, std::nullopt, -3});
    // Clears the two figures that engines() fills in, so that both dashes can be seen on one line.
    groups[1].successPct.reset();
    groups[1].medianSec.reset();
    const auto lines = TaskAnalyticsBreakdown::lines(groups, &TaskText::engine);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], (TaskAnalyticsBreakdown::Line {u"engine1"_s, u"0"_s, u"— · —"_s, 0.0}));
    // Zero, missing and negative totals end at the same smallest width of 4, so a line keeps a
    // visible bar. The name goes into the message because the loop would not tell which line
    // failed.
    for (const auto &line : lines)
        EXPECT_DOUBLE_EQ(TaskAnalyticsBreakdown::barWidth(line.share, 200), 4) << line.name.toStdString();
    // The largest 64-bit total measured against itself must give exactly 1, with no loss on the
    // way through doubles.
    EXPECT_EQ(TaskAnalyticsBreakdown::lines(engines({std::numeric_limits<qint64>::max()}), &TaskText::engine)
                  .first()
                  .share,
        1.0);
}

TEST(BreakdownBlocks, AnEmptyListLeavesOutItsWholeBlock)
{
    // Two lists have an entry and the third is present but empty, which has to count as nothing to
    // show.
    const auto page = decodeReply<TaskAnalytics>(
        R"({"engines":[{"name":"claude","total":3}],"efforts":[{"name":"high","total":2}],"sources":[]})");
    TaskAnalyticsBreakdown breakdown(page);
    const QStringList texts = labelTexts(breakdown);
    EXPECT_TRUE(texts.contains(u"By engine"_s));
    EXPECT_TRUE(texts.contains(u"By effort"_s));
    EXPECT_TRUE(texts.contains(u"High effort"_s)); // efforts take their long names
    EXPECT_FALSE(texts.contains(u"How they started"_s));
    // The top and the facts' hairlines, and one per block shown: four, not five.
    int hairlines = 0;
    // A hairline is recognised by its maximum height of 1. Looking at direct children alone keeps
    // thin widgets inside the blocks out of the count.
    for (const QWidget *child : breakdown.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        hairlines += child->maximumHeight() == 1 ? 1 : 0;
    EXPECT_EQ(hairlines, 4);
}

// ---- the card against the stand-in

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The week's total can be chosen so that a test can tell from one tile which page the card is
// showing. The day count sets just the length of the chart.
QJsonObject samplePage(int dayCount = 14, qint64 weekTotal = 12)
{
    QJsonArray days;
    for (int i = 0; i < dayCount; ++i) {
        // The numbers vary by position but come out the same on each run. The first day gets a
        // total of 2, 1 completed and 1 waiting, so nothing is left open. The day of the month
        // wraps after 28, which keeps dates real for a longer list.
        days.append(QJsonObject {{u"day"_s, u"2025-11-%1"_s.arg(i % 28 + 1, 2, 10, QChar(u'0'))},
            {u"total"_s, 2 + (i * 5) % 7}, {u"completed"_s, 1 + (i * 3) % 4},
            {u"attention"_s, i % 3 == 0 ? 1 : 0}});
    }
    const auto group = [](const QString &name, int total, int pct, int median) {
        return QJsonObject {
            {u"name"_s, name}, {u"total"_s, total}, {u"success_pct"_s, pct}, {u"median_sec"_s, median}};
    };
    // The engines, the efforts and the sources each add up to 12, the default total of the week. A
    // test that passes another total changes the week's figure and leaves these as they are.
    return {{u"today"_s, QJsonObject {{u"total"_s, 4}, {u"completed"_s, 3}, {u"running"_s, 1}}},
        {u"week"_s, QJsonObject {{u"total"_s, weekTotal}, {u"success_pct"_s, 83}, {u"median_sec"_s, 300}}},
        {u"previous_week"_s, QJsonObject {{u"total"_s, 10}, {u"success_pct"_s, 80}, {u"median_sec"_s, 360}}},
        {u"month"_s, QJsonObject {{u"total"_s, 40}, {u"success_pct"_s, 81}}}, {u"all_time"_s, 311},
        {u"days"_s, days},
        {u"engines"_s,
            QJsonArray {group(u"claude"_s, 7, 86, 240), group(u"codex"_s, 3, 67, 600),
                group(u"morrow"_s, 2, 100, 95)}},
        {u"efforts"_s, QJsonArray {group(u"high"_s, 6, 83, 420), group(u"low"_s, 6, 100, 60)}},
        {u"sources"_s, QJsonArray {group(u"chat"_s, 9, 89, 300), group(u"auto"_s, 3, 67, 200)}},
        {u"busiest_hour"_s, 9}, {u"busiest_hour_tasks"_s, 5},
        {u"verified"_s, QJsonObject {{u"verified"_s, 3}, {u"total"_s, 5}}},
        {u"longest"_s, QJsonObject {{u"number"_s, 42}, {u"elapsed_sec"_s, 3700}}},
        {u"cost"_s, QJsonObject {{u"usd"_s, 12.5}, {u"tasks"_s, 12}, {u"median_usd"_s, 0.8}}}};
}

class AnalyticsCardTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // A value set in the shell that runs the tests would otherwise open the breakdown from the
        // start.
        qunsetenv("QV_TASKS_ANALYTICS_OPEN");
    }
    // Clears what a test may have set before the base class takes its own part down, the reverse
    // of the order in SetUp.
    void TearDown() override
    {
        qunsetenv("QV_TASKS_ANALYTICS_OPEN");
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        SignedInTest::TearDown();
    }

    void serve(const QJsonObject &page) { standin().answer(analyticsPath, 200, json(page)); }

    // Showing the card is what starts its first request, so an answer has to be scripted before
    // this is called. The caller owns the card, which goes away at the end of the test.
    std::unique_ptr<TaskAnalyticsCard> shown(ChatScope scope = {})
    {
        auto card = std::make_unique<TaskAnalyticsCard>(scope);
        card->resize(520, 700);
        card->show();
        return card;
    }

    static QString tileValue(QWidget &card, const QString &id)
    {
        auto *tile = card.findChild<QWidget *>(id);
        // A missing tile gives an empty text, so the comparison fails with a readable message
        // instead of a crash on a null pointer.
        return tile ? tile->accessibleName() : QString();
    }

    // The "today" tile serves as the sign that a page has arrived and been laid out; before that
    // the card holds its spinner.
    static bool filled(QWidget &card)
    {
        return card.findChild<QWidget *>(u"tasks.analytics.today"_s) != nullptr;
    }
};

TEST_F(AnalyticsCardTest, FillsFromThePageWithTilesChartCostAndToggle)
{
    serve(samplePage());
    auto card = shown();
    ASSERT_TRUE(waitUntil([&] { return filled(*card); }));
    EXPECT_EQ(card->objectName(), u"tasks.analytics"_s);
    EXPECT_EQ(tileValue(*card, u"tasks.analytics.today"_s), u"Today, 4, 3 done, 1 open"_s);
    EXPECT_EQ(
        tileValue(*card, u"tasks.analytics.week"_s), u"This week, 12, 20% more than the week before (10)"_s);
    EXPECT_EQ(tileValue(*card, u"tasks.analytics.success"_s), u"Success rate, 83%, 80% the week before"_s);
    EXPECT_EQ(tileValue(*card, u"tasks.analytics.median"_s), u"Median time, 5m, 6m the week before"_s);

    auto *chart = card->findChild<BarChart *>(u"tasks.analytics.chart"_s);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->height(), 140);
    EXPECT_EQ(chart->accessibleName(), u"Tasks per day"_s);
    EXPECT_EQ(chart->data().count(), 14);
    // Stops the test here if the number of stacks is wrong, because the next lines index into
    // them.
    ASSERT_EQ(chart->data().stacks.size(), 3); // completed, attention, open, from the axis up
    EXPECT_EQ(chart->data().stacks[0].values.first(), 1);
    EXPECT_EQ(chart->data().stacks[2].values.first(), 0); // 2 - 1 - 1
    // Position 1 is the second day, the first one to carry a label.
    EXPECT_EQ(chart->data().labels.at(1), u"2"_s);

    auto *cost = card->findChild<QLabel *>(u"tasks.analytics.cost"_s);
    ASSERT_NE(cost, nullptr);
    EXPECT_EQ(cost->text(), u"Usage this week at API prices: $12.50, median per task $0.80"_s);

    auto *more = card->findChild<QAbstractButton *>(u"tasks.analytics.more"_s);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->accessibleName(), u"Show more"_s);
    // The breakdown is built on opening, not kept hidden, so before the first click there is
    // nothing to find.
    EXPECT_EQ(card->findChild<QWidget *>(u"tasks.analytics.breakdown"_s), nullptr);
    more->click();
    EXPECT_TRUE(card->expanded());
    EXPECT_EQ(more->accessibleName(), u"Show less"_s);
    auto *breakdown = card->findChild<QWidget *>(u"tasks.analytics.breakdown"_s);
    ASSERT_NE(breakdown, nullptr);
    // 3 of 5 proven tasks is a figure from the breakdown, so finding it shows that the page's data
    // reached the new widget.
    EXPECT_TRUE(labelTexts(*breakdown).contains(u"3/5"_s));
    more->click();
    EXPECT_EQ(more->accessibleName(), u"Show more"_s);
    // The button changes its name at once, but the closed breakdown may stay for a moment before
    // it is removed, so this waits instead of checking straight away.
    EXPECT_TRUE(
        waitUntil([&] { return card->findChild<QWidget *>(u"tasks.analytics.breakdown"_s) == nullptr; }));
}

TEST_F(AnalyticsCardTest, NoCostLineWithoutDollars)
{
    QJsonObject page = samplePage();
    // Replaces the whole cost object with one that has a task count and no dollars, the case in
    // which the cost line is empty.
    page.insert(u"cost"_s, QJsonObject {{u"tasks"_s, 3}});
    serve(page);
    auto card = shown();
    ASSERT_TRUE(waitUntil([&] { return filled(*card); }));
    // The label must not be there at all; an empty one would still take up space in the column.
    EXPECT_EQ(card->findChild<QLabel *>(u"tasks.analytics.cost"_s), nullptr);
}

struct ScopeCase
{
    const char *name;
    ChatScope scope;
    // The part of the query expected after the zone, compared with the encoded text as it was
    // sent.
    QString afterZone;
};
class AnalyticsScope : public AnalyticsCardTest, public testing::WithParamInterface<ScopeCase>
{
};

TEST_P(AnalyticsScope, AsksForTheScopeWithTheDevicesZone)
{
    serve(samplePage());
    auto card = shown(GetParam().scope);
    ASSERT_TRUE(waitUntil([&] { return standin().count(analyticsPath) > 0; }));
    const Standin::Seen seen = standin().last(analyticsPath);
    // Read from Qt at run time rather than written out, so the test holds on a machine in any
    // zone.
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // queryItem() gives the decoded value, while the query on the next line is still in its
    // encoded form.
    EXPECT_EQ(seen.queryItem(u"tz"_s), zone);
    EXPECT_TRUE(seen.query.endsWith(GetParam().afterZone)) << seen.query.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, AnalyticsScope,
    testing::Values(ScopeCase {"main", {}, {}},
        ScopeCase {"project", ChatScope {7}, u"&conversation_id=project:7&project_id=7"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A zone such as Etc/GMT+3 goes as one encoded value: sent bare, its "+" reads as a space.
TEST(AnalyticsPath, TheZoneIsOneEncodedValue)
{
    // "/" becomes %2F and "+" becomes %2B, while the colon in "project:7" of the second check
    // stays as it is.
    EXPECT_EQ(TaskAnalyticsCard::path({}, u"Etc/GMT+3"_s), u"webapi/tasks/analytics?tz=Etc%2FGMT%2B3"_s);
    EXPECT_EQ(TaskAnalyticsCard::path(ChatScope {7}, u"Europe/Berlin"_s),
        u"webapi/tasks/analytics?tz=Europe%2FBerlin&conversation_id=project:7&project_id=7"_s);
}

// The device's zone reaches the service as itself, "+" and "/" included.
TEST_F(AnalyticsCardTest, TheDevicesZoneArrivesWhole)
{
    const QByteArray saved = qgetenv("TZ");
    // Asked separately because qgetenv() gives an empty array both for an unset variable and for
    // an empty one, and the two have to be restored differently.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Has to be set before the card is shown, since the zone goes out with the first request.
    qputenv("TZ", "Etc/GMT+3");
    serve(samplePage());
    auto card = shown(ChatScope {7});
    // Kept in a variable and asserted further down: an ASSERT here would leave the test at once,
    // and the changed zone would stay for the tests after it.
    const bool asked = waitUntil([&] { return standin().count(analyticsPath) > 0; });
    if (hadZone)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    ASSERT_TRUE(asked);
    const Standin::Seen seen = standin().last(analyticsPath);
    // The raw query shows how the zone was encoded, and the next check shows that decoding gives
    // it back unchanged.
    EXPECT_EQ(seen.query, u"tz=Etc%2FGMT%2B3&conversation_id=project:7&project_id=7"_s);
    EXPECT_EQ(seen.queryItem(u"tz"_s), u"Etc/GMT+3"_s);
}

TEST_F(AnalyticsCardTest, ShowsASpinnerWhileLoadingAndNothingAfterAFailure)
{
    // Holds the reply back long enough for the checks on the spinner to run while the request is
    // still open.
    standin().delay(analyticsPath, 300, 1);
    standin().answer(analyticsPath, 500, R"({"detail":"Statistics are resting"})");
    auto card = shown();
    EXPECT_TRUE(card->isVisible());
    EXPECT_GT(card->sizeHint().height(), 0); // the spinner's card
    ASSERT_TRUE(waitUntil([&] { return !card->feed().loading(); }));
    // The feed keeps the reason of the failure although the card does not show it; the loop below
    // looks for its text in the visible labels.
    EXPECT_FALSE(card->feed().failure().isEmpty());
    // A height of 0 lets the surrounding column close up as if the card were not there.
    EXPECT_EQ(card->sizeHint().height(), 0); // no card and no space
    for (QLabel *label : card->findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(u"resting"_s));
}

TEST_F(AnalyticsCardTest, ABrokenPageKeepsTheLastOneAndSaysNothing)
{
    Clock::shared().setScale(0.002); // a minute in 120 ms
    serve(samplePage());
    auto card = shown();
    ASSERT_TRUE(waitUntil([&] { return filled(*card); }));
    // The broken page has a week total of 20, so if any part of it were taken over, the tile would
    // read 20 instead of 12.
    QJsonObject broken = samplePage(14, 20);
    broken.insert(u"all_time"_s, u"311"_s); // a string where a count belongs
    // Drops the good answer scripted before, so that the next poll gets the broken page.
    standin().clearScripts();
    standin().answer(analyticsPath, 200, json(broken));
    const int before = standin().count(analyticsPath);
    // Waits for both: the count goes up when the request arrives, which is before the card has
    // read the reply and recorded a failure.
    ASSERT_TRUE(waitUntil(
        [&] { return standin().count(analyticsPath) > before && !card->feed().failure().isEmpty(); }));
    EXPECT_EQ(
        tileValue(*card, u"tasks.analytics.week"_s), u"This week, 12, 20% more than the week before (10)"_s);
    // The decoding error may name the field it stumbled on; that must not reach the reader.
    for (QLabel *label : card->findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(u"all_time"_s));

    // A good page again replaces it at the next poll.
    standin().clearScripts();
    serve(samplePage(14, 30));
    // Waits on the tile itself, because a counted request does not yet mean that the new page is
    // on the card.
    ASSERT_TRUE(waitUntil(
        [&] { return tileValue(*card, u"tasks.analytics.week"_s).startsWith(u"This week, 30,"_s); }));
}

TEST_F(AnalyticsCardTest, PollsEveryMinuteOnlyWhileShown)
{
    Clock::shared().setScale(0.002);
    // Declared before the watch, whose callback writes into it, so it is destroyed after the
    // watch.
    std::vector<double> waits;
    const ClockWatch clockWatch([&](double seconds) { waits.push_back(seconds); });
    serve(samplePage());
    auto card = shown();
    // Three requests are the first load and two polls, enough to show that polling goes on after
    // the first round.
    ASSERT_TRUE(waitUntil([&] { return standin().count(analyticsPath) >= 3; }));
    // The watch reports waits in unscaled seconds, so a minute appears as 60 although it passes in
    // 0.12 seconds here.
    EXPECT_NE(std::find(waits.begin(), waits.end(), 60.0), waits.end());
    EXPECT_TRUE(card->feed().watching());

    card->hide();
    EXPECT_FALSE(card->feed().watching());
    // Taken after hiding, so that requests made while the card was on screen are not held against
    // it.
    const int hidden = standin().count(analyticsPath);
    // Four poll intervals; a timer still running would have asked again several times by then.
    quietAfter(standin(), 4 * 60.0);
    EXPECT_EQ(standin().count(analyticsPath), hidden);

    card->show(); // back on screen: load, then poll again
    // Two more requests: the load on showing and at least one poll, which proves that the timer
    // started again as well.
    ASSERT_TRUE(waitUntil([&] { return standin().count(analyticsPath) >= hidden + 2; }));
    EXPECT_TRUE(card->feed().watching());
}

struct OpenCase
{
    const char *name;
    // No value leaves the variable unset, which is a different case from setting it to an empty
    // text.
    std::optional<QByteArray> value;
    bool open;
};
class AnalyticsOpenAtStart : public AnalyticsCardTest, public testing::WithParamInterface<OpenCase>
{
};

TEST_P(AnalyticsOpenAtStart, OnlyTheValueOneOpensTheBreakdown)
{
    // Set before the card is made, which takes its opening state from it. The fixture clears the
    // variable afterwards.
    if (GetParam().value)
        qputenv("QV_TASKS_ANALYTICS_OPEN", *GetParam().value);
    serve(samplePage());
    auto card = shown();
    ASSERT_TRUE(waitUntil([&] { return filled(*card); }));
    EXPECT_EQ(card->expanded(), GetParam().open);
    EXPECT_EQ(card->findChild<QWidget *>(u"tasks.analytics.breakdown"_s) != nullptr, GetParam().open);
    EXPECT_EQ(card->findChild<QAbstractButton *>(u"tasks.analytics.more"_s)->accessibleName(),
        GetParam().open ? u"Show less"_s : u"Show more"_s);
}

// The value must be exactly "1": "true" and " 1" with a space leave the breakdown closed, so the
// text is neither trimmed nor read as a yes.
INSTANTIATE_TEST_SUITE_P(Rows, AnalyticsOpenAtStart,
    testing::Values(OpenCase {"one", QByteArray("1"), true}, OpenCase {"unset", std::nullopt, false},
        OpenCase {"empty", QByteArray(""), false}, OpenCase {"zero", QByteArray("0"), false},
        OpenCase {"true", QByteArray("true"), false}, OpenCase {"oneWithSpace", QByteArray(" 1"), false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AnalyticsCardTest, HebrewLaysOutRightToLeftButTheDaysStillRunLeftToRight)
{
    L::setCurrent(L::Language::He);
    // The layout direction does not follow from the language, so both are set before the card is
    // built.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    serve(samplePage());
    auto card = shown();
    ASSERT_TRUE(waitUntil([&] { return filled(*card); }));
    auto *today = card->findChild<QWidget *>(u"tasks.analytics.today"_s);
    auto *week = card->findChild<QWidget *>(u"tasks.analytics.week"_s);
    // Both positions are mapped to the card, because x() alone counts from each tile's own parent.
    EXPECT_GT(today->mapTo(card.get(), QPoint()).x(),
        week->mapTo(card.get(), QPoint()).x()); // first tile on the right
    auto *chart = card->findChild<BarChart *>(u"tasks.analytics.chart"_s);
    // The chart sets its own direction; inheriting the card's would put the latest day on the
    // left.
    EXPECT_EQ(chart->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(chart->accessibleName(), u"משימות ביום"_s);
    // Works out the bars and labels from the chart's own data, size and font, so positions can be
    // compared without reading pixels.
    const auto g = BarChart::geometry(chart->data(), chart->size(), chart->font(), &BarChart::plainTick);
    EXPECT_LT(g.bars[0].first().left(), g.bars[0].last().left());
    // Positions 1 and 13 are compared because the first day has no label and the fourteenth is the
    // last that has one.
    EXPECT_LT(g.labels[1].left(), g.labels[13].left()); // the 2nd day's label left of the 14th
}

// ---- how it looks

class AnalyticsShots : public AnalyticsCardTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AnalyticsShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"analytics"_s, dataFolder() + u"/shots"_s);
    // Opens the breakdown from the start, so the picture includes it without a click.
    qputenv("QV_TASKS_ANALYTICS_OPEN", "1");
    QJsonObject page = samplePage();
    QJsonArray engines = page.value(u"engines"_s).toArray();
    // These four come on top of the three in the sample page and have no median, so a line of
    // theirs shows a dash for the time.
    for (const auto &name : {u"opus55"_s, u"zephyr"_s, u"nova"_s, u"quill"_s})
        engines.append(QJsonObject {{u"name"_s, name}, {u"total"_s, 1}, {u"success_pct"_s, 100}});
    page.insert(u"engines"_s, engines); // seven engines, six lines
    serve(page);
    QWidget window;
    // Takes over the application's direction explicitly, so the Hebrew pictures are laid out right
    // to left.
    window.setLayoutDirection(QApplication::layoutDirection());
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    auto *card = new TaskAnalyticsCard({}, &window);
    column->addWidget(card);
    column->addStretch(1);
    // Tall enough for the card with its breakdown open.
    window.resize(520, 1180);
    window.show();
    // Without this wait the picture could catch the spinner instead of the figures.
    ASSERT_TRUE(waitUntil([&] { return filled(*card); }));
    shots.save(window, u"card"_s);
    // In Hebrew the chart is also saved alone, as there its direction differs from the rest of the
    // card.
    if (GetParam().language == L::Language::He) {
        auto *chart = card->findChild<BarChart *>(u"tasks.analytics.chart"_s);
        shots.save(*chart, u"chart"_s);
    }
}

// Two languages, each by day and by night, to cover both layout directions in both appearances.
INSTANTIATE_TEST_SUITE_P(Looks, AnalyticsShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace task_analytics_card_test_file
