/*
 * Checks how the analytics reply is decoded into TaskAnalytics: which keys may be absent, which
 * types are accepted and which error text a bad reply gives. Rows pair a JSON text with either an
 * expected error or a function that inspects the decoded page, and checkDecodeRow handles both
 * kinds. One bad field fails the whole reply, even deep inside a list. A separate test builds a
 * long reply in code and decodes it directly.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/task_analytics.h"
#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace task_analytics_test {

namespace {

using Window = TaskAnalytics::Window;
using Group = TaskAnalytics::Group;

using AnalyticsCase = DecodeCase<TaskAnalytics>;
class AnalyticsRows : public testing::TestWithParam<AnalyticsCase>
{
};

TEST_P(AnalyticsRows, DecodeStrictlyOrFailWhole)
{
    checkDecodeRow(GetParam());
}

// Has each top-level key, yet leaves some inner ones out, such as "completed" in "previous_week",
// so one row checks both filled and absent fields.
const char *fullPage = R"({
  "today":{"total":4,"completed":3,"attention":0,"running":1,"success_pct":75,"median_sec":120},
  "week":{"total":12,"completed":10,"attention":1,"running":1,"success_pct":83,"median_sec":300},
  "previous_week":{"total":10,"success_pct":80,"median_sec":360},
  "month":{"total":40,"success_pct":81},
  "all_time":311,
  "days":[{"day":"2025-11-01","total":3,"completed":2,"attention":1},{"day":"2025-11-02"}],
  "engines":[{"name":"claude","total":7,"completed":6,"attention":1,"success_pct":86,"median_sec":240}],
  "efforts":[{"name":"high","total":5}],
  "sources":[],
  "busiest_hour":9,"busiest_hour_tasks":14,
  "verified":{"verified":3,"total":5},
  "longest":{"number":42,"elapsed_sec":3700},
  "cost":{"usd":12.5,"tasks":12,"median_usd":0.8}})";

// A row holds its name, the JSON, the error text and the check; rows with an error have no check.
// The error gives the path with list positions counted from 0, so days.1.day is in the second day.
// A missing key, a null and a wrong type each have their own wording. With several bad fields the
// first in decoding order is reported, not the first in the JSON: "week" is named although "cost"
// and "all_time" come before it.
INSTANTIATE_TEST_SUITE_P(Rows, AnalyticsRows,
    testing::Values(AnalyticsCase {"emptyObjectIsAllAbsent", "{}", {},
                        [](const TaskAnalytics &a) { EXPECT_EQ(a, TaskAnalytics {}); }},
        AnalyticsCase {"everyField", fullPage, {},
            [](const TaskAnalytics &a) {
                // The order is total, completed, attention, running, success percentage and median
                // seconds; the values differ, so swapped fields would show.
                EXPECT_EQ(a.today, (Window {4, 3, 0, 1, 75, 120}));
                // Keys that were not sent stay absent and do not turn into 0, which would read as
                // a real count.
                EXPECT_EQ(a.previousWeek, (Window {10, {}, {}, {}, 80, 360}));
                EXPECT_EQ(a.month, (Window {40, {}, {}, {}, 81, {}}));
                EXPECT_EQ(a.allTime, 311);
                // Must stop here when the list is absent, as the next check dereferences it.
                ASSERT_TRUE(a.days);
                EXPECT_EQ(*a.days,
                    (QList<TaskAnalytics::Day> {{u"2025-11-01"_s, 3, 2, 1}, {u"2025-11-02"_s, {}, {}, {}}}));
                EXPECT_EQ(a.engines, (QList<Group> {{u"claude"_s, 7, 6, 1, 86, 240}}));
                EXPECT_EQ(a.efforts, (QList<Group> {{u"high"_s, 5, {}, {}, {}, {}}}));
                EXPECT_EQ(a.sources, QList<Group> {});
                EXPECT_EQ(a.busiestHour, 9);
                EXPECT_EQ(a.busiestHourTasks, 14);
                EXPECT_EQ(a.verified, (TaskAnalytics::Verified {3, 5}));
                EXPECT_EQ(a.longest, (TaskAnalytics::Longest {42, 3700}));
                EXPECT_EQ(a.cost, (TaskAnalytics::Cost {12.5, 12, 0.8}));
            }},
        AnalyticsCase {"nullIsAbsent",
            R"({"week":null,"all_time":null,"days":null,"cost":{"usd":null},"today":{"total":null}})", {},
            [](const TaskAnalytics &a) {
                // A null under a top-level key counts the same as a key that was not sent.
                EXPECT_FALSE(a.week || a.allTime || a.days);
                // Here the null is one level down: the cost itself is present and only its field
                // is absent, so it equals an empty Cost and not an absent one.
                EXPECT_EQ(a.cost, TaskAnalytics::Cost {});
                EXPECT_EQ(a.today, Window {});
            }},
        AnalyticsCase {"windowWithoutKeys", R"({"week":{}})", {},
            [](const TaskAnalytics &a) { EXPECT_EQ(a.week, Window {}); }},
        AnalyticsCase {"groupWithOnlyName", R"({"engines":[{"name":"codex"}]})", {},
            [](const TaskAnalytics &a) {
                // The name alone makes a valid group; its numbers stay absent.
                EXPECT_EQ(a.engines, (QList<Group> {{u"codex"_s, {}, {}, {}, {}, {}}}));
            }},
        AnalyticsCase {"usdSentWholeIsReal", R"({"cost":{"usd":12,"median_usd":0}})", {},
            [](const TaskAnalytics &a) {
                // Each layer is tested before the lines below reach through it, as both the cost
                // and its fields may be absent.
                ASSERT_TRUE(a.cost && a.cost->usd && a.cost->medianUsd);
                EXPECT_EQ(*a.cost->usd, 12.0);
                // A sent 0 is a value of its own and must not be taken for absent.
                EXPECT_EQ(*a.cost->medianUsd, 0.0);
            }},
        AnalyticsCase {"unknownKeysAtEveryLevel",
            R"({"extra":{"x":[1]},"week":{"total":1,"p90":"x"},"days":[{"day":"01","weekday":"Mon"}],
                "engines":[{"name":"a","colour":"red"}],"cost":{"usd":1.5,"eur":"x"},"longest":{"title":5}})",
            {},
            [](const TaskAnalytics &a) {
                // Unknown keys are skipped whatever their type, so "p90" holding a text does not
                // spoil the window around it.
                EXPECT_EQ(a.week->total, 1);
                EXPECT_EQ(a.days->size(), 1);
                EXPECT_EQ(a.cost->usd, 1.5);
                // Its one key is unknown, so the object is present but has no field set.
                EXPECT_EQ(a.longest, TaskAnalytics::Longest {});
            }},
        AnalyticsCase {"wholeRealCountIsAnInteger", R"({"all_time":12.0})", {},
            [](const TaskAnalytics &a) { EXPECT_EQ(a.allTime, 12); }},
        // Past 2^53 a double would round; the count keeps every digit.
        AnalyticsCase {"countBeyond2To53", R"({"all_time":9007199254740993,"week":{"total":-3}})", {},
            [](const TaskAnalytics &a) {
                // This is 2^53 + 1; a detour through double would give 9007199254740992.
                EXPECT_EQ(a.allTime, Q_INT64_C(9007199254740993));
                // The decoder checks the type and not the range, so a negative total passes, as
                // does the hour 99 in the next row.
                EXPECT_EQ(a.week->total, -3);
            }},
        AnalyticsCase {"hourOutsideTheDayStillDecodes", R"({"busiest_hour":99})", {},
            [](const TaskAnalytics &a) { EXPECT_EQ(a.busiestHour, 99); }},
        AnalyticsCase {
            "countBeyond64Bits", R"({"week":{"total":9223372036854775808}})", u"week.total is not Int"_s, {}},
        AnalyticsCase {
            "countWithFraction", R"({"today":{"running":1.5}})", u"today.running is not Int"_s, {}},
        AnalyticsCase {"allTimeAsText", R"({"all_time":"311"})", u"all_time is not Int"_s, {}},
        AnalyticsCase {"usdAsText", R"({"cost":{"usd":"12.50"}})", u"cost.usd is not Double"_s, {}},
        AnalyticsCase {"oneDayWithoutItsDay",
            R"({"days":[{"day":"2025-11-01","total":1},{"total":2},{"day":"2025-11-03"}]})",
            u"missing days.1.day"_s, {}},
        AnalyticsCase {"oneDayWithNullDay", R"({"days":[{"day":"01"},{"day":null}]})",
            u"days.1.day is null, expected String"_s, {}},
        AnalyticsCase {
            "nullElementInDays", R"({"days":[null]})", u"days.0 is null, expected TaskAnalytics.Day"_s, {}},
        AnalyticsCase {
            "groupNameAsNumber", R"({"sources":[{"name":7}]})", u"sources.0.name is not String"_s, {}},
        AnalyticsCase {"windowAsList", R"({"week":[]})", u"week is not TaskAnalytics.Window"_s, {}},
        AnalyticsCase {"daysAsObject", R"({"days":{}})", u"days is not Array<TaskAnalytics.Day>"_s, {}},
        AnalyticsCase {
            "verifiedAsNumber", R"({"verified":3})", u"verified is not TaskAnalytics.Verified"_s, {}},
        AnalyticsCase {"firstBadFieldInOrder", R"({"cost":"x","all_time":"x","week":5})",
            u"week is not TaskAnalytics.Window"_s, {}},
        AnalyticsCase {"notAnObject", "[]", u"the reply is not an object"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// A year and more of days decodes whole, in the server's order.
TEST(AnalyticsLongPage, FourHundredDays)
{
    QJsonArray days;
    // The labels repeat every 28 entries, so they cannot tell the days apart; the total carries
    // the position instead. Repeated labels must not be merged, or the size check below would
    // fail.
    for (int i = 0; i < 400; ++i)
        days.append(QJsonObject {{u"day"_s, u"d-%1"_s.arg(i % 28 + 1, 2, 10, QChar(u'0'))}, {u"total"_s, i}});
    const QByteArray json = QJsonDocument(QJsonObject {{u"days"_s, days}}).toJson(QJsonDocument::Compact);
    const auto page = decodeReply<TaskAnalytics>(json);
    ASSERT_TRUE(page.days);
    // Must stop on a shorter list, since at(399) needs 400 entries.
    ASSERT_EQ(page.days->size(), 400);
    EXPECT_EQ(page.days->at(399).total, 399);
    // 399 % 28 is 7, plus 1 is 8, padded to two digits.
    EXPECT_EQ(page.days->at(399).day, u"d-08"_s);
}

} // namespace

} // namespace task_analytics_test
