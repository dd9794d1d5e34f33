#include "connect/machines/machine_detail.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/decode_rows.h"

using namespace Qt::StringLiterals;

namespace {

using DetailCase = DecodeCase<MachineDetail>;
class MachineDetailRows : public testing::TestWithParam<DetailCase>
{
};

TEST_P(MachineDetailRows, DecodeOrNameTheFirstBadField)
{
    checkDecodeRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineDetailRows,
    testing::Values(
        // A device with nothing but its id: texts empty, numbers 0, the rest absent.
        DetailCase {"onlyTheId", R"({"device":{"id":"m-1"}})", {},
            [](const MachineDetail &detail) {
                MachineDetail bare;
                bare.device.id = u"m-1"_s;
                EXPECT_EQ(detail, bare);
            }},
        DetailCase {"coresNull", R"({"device":{"id":"m-1","cores":null,"ram_gb":16,"online":true}})", {},
            [](const MachineDetail &detail) {
                EXPECT_EQ(detail.device.cores, 0);
                EXPECT_EQ(detail.device.ramGb, 16);
                EXPECT_TRUE(detail.device.online);
            }},
        DetailCase {
            "coresAsText", R"({"device":{"id":"m-1","cores":"8"}})", u"device.cores is not Int"_s, {}},
        DetailCase {"noDevice", R"({"memories":3})", u"missing .device"_s, {}},
        DetailCase {"idNotText", R"({"device":{"id":7}})", u"device.id is not String"_s, {}},
        DetailCase {"workLifetimeFactsNull",
            R"({"device":{"id":"m","facts":null},"work":null,"lifetime":null,"history":null})", {},
            [](const MachineDetail &detail) {
                EXPECT_FALSE(detail.work);
                EXPECT_FALSE(detail.lifetime);
                EXPECT_FALSE(detail.device.facts);
                EXPECT_FALSE(detail.history);
            }},
        // The reading time goes by "_ts" only.
        DetailCase {"readingTime", R"({"device":{"id":"m","facts":{"_ts":1700000000,"battery":"80"}}})", {},
            [](const MachineDetail &detail) {
                ASSERT_TRUE(detail.device.facts);
                EXPECT_EQ(detail.device.facts->readAt, 1700000000);
                EXPECT_EQ(detail.device.facts->battery, u"80"_s);
            }},
        DetailCase {"readAtKeyIgnored", R"({"device":{"id":"m","facts":{"readAt":1700000000}}})", {},
            [](const MachineDetail &detail) {
                ASSERT_TRUE(detail.device.facts);
                EXPECT_FALSE(detail.device.facts->readAt);
            }},
        DetailCase {"diskAsNumber", R"({"device":{"id":"m","facts":{"disk_free_gb":25}}})",
            u"device.facts.disk_free_gb is not String"_s, {}},
        DetailCase {"exitCodeOptional",
            R"({"device":{"id":"m"},"failures":[{"ts":12.9,"title":"make","ms":15,"exit_code":2},{"title":"ls"}]})",
            {},
            [](const MachineDetail &detail) {
                ASSERT_TRUE(detail.failures);
                ASSERT_EQ(detail.failures->size(), 2);
                EXPECT_EQ(detail.failures->at(0).exitCode, 2);
                EXPECT_FALSE(detail.failures->at(1).exitCode);
                EXPECT_EQ(detail.failures->at(1).ok, 0);
            }},
        DetailCase {"listElementNotObject", R"({"device":{"id":"m"},"recent":[1]})",
            u"recent.0 is not MachineDetail.Action"_s, {}}),
    [](const testing::TestParamInfo<DetailCase> &info) { return std::string(info.param.name); });

TEST(MachineFacts, UsedPercentage)
{
    const struct
    {
        std::optional<QString> free;
        std::optional<QString> total;
        std::optional<qint64> used;
    } cases[] = {
        {u"25"_s, u"100"_s, 75},
        {u"25.5"_s, u"100"_s, 75}, // 74.5 goes away from zero
        {u"24.5"_s, u"100"_s, 76},
        {u" 25"_s, u"100"_s, std::nullopt},
        {u"25 "_s, u"100"_s, std::nullopt},
        {u"25"_s, u"0"_s, std::nullopt},
        {u"25"_s, u"-10"_s, std::nullopt},
        {u"120"_s, u"100"_s, -20},
        {u"-10"_s, u"100"_s, 110},
        {u"+25"_s, u"100"_s, 75},
        {u"1e1"_s, u"1e2"_s, 90},
        {u"25,5"_s, u"100"_s, std::nullopt},
        {u""_s, u"100"_s, std::nullopt},
        {std::nullopt, u"100"_s, std::nullopt},
        {u"25"_s, std::nullopt, std::nullopt},
        {u"nan"_s, u"100"_s, std::nullopt},
        {u"1e308"_s, u"1e-308"_s, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.free.value_or(u"(absent)"_s).toStdString() + " / "
            + row.total.value_or(u"(absent)"_s).toStdString());
        MachineDetail::Facts facts;
        facts.diskFreeGb = row.free;
        facts.diskTotalGb = row.total;
        facts.diskUsedPct = u"3"_s; // never used
        EXPECT_EQ(facts.usedPct(), row.used);
    }
}

TEST(MachineRows, Identities)
{
    MachineDetail::Action action;
    action.ts = 12.9;
    action.ms = 15;
    action.title = u"Restart"_s;
    EXPECT_EQ(action.id(), u"12-15-Restart"_s);

    action.title = QString(50, u'x');
    EXPECT_EQ(action.id(), u"12-15-"_s + QString(40, u'x'));

    // Forty user-perceived characters, each a letter with two combining marks.
    QString marked;
    for (int i = 0; i < 45; ++i)
        marked += u"\u05E9\u05C1\u05B8"_s;
    MachineDetail::Note note {-3.7, marked};
    EXPECT_EQ(note.id(), u"-3-"_s + marked.left(40 * 3));

    const MachineDetail::Turn turn {1700000000.5, u"user"_s, u"Hi"_s};
    EXPECT_EQ(turn.id(), u"1700000000-user-Hi"_s);

    MachineDetail::Action huge;
    huge.ts = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(huge.id().isEmpty());
}

// Rows sharing an identity keep keys of their own, in order.
TEST(MachineRows, DistinctKeys)
{
    MachineDetail::Action first;
    first.ts = 5;
    first.ms = 10;
    first.title = u"ls"_s;
    const MachineDetail::Action second = first;
    EXPECT_EQ(first.id(), second.id());
    EXPECT_EQ(distinctKeys({first.id(), second.id(), u"b"_s, first.id()}),
        (QStringList {u"5-10-ls"_s, u"5-10-ls#2"_s, u"b"_s, u"5-10-ls#3"_s}));
}

} // namespace
