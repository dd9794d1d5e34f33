#include "connect/machines/machine_counters.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "core/since.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 now = 1'800'000'000;
const QString dash = QString(QChar(0x2013));

MachineDetail record(const QByteArray &rest)
{
    QByteArray json = R"({"device":{"id":"m1"})";
    if (!rest.isEmpty())
        json += ',' + rest;
    return decodeReply<MachineDetail>(json + '}');
}

enum class Shade { Accent, Accent2, Amber, Green };

Tone toneOf(Shade shade)
{
    switch (shade) {
    case Shade::Accent:
        return Skins::current().accent;
    case Shade::Accent2:
        return Skins::current().accent2;
    case Shade::Amber:
        return Ink::amber();
    case Shade::Green:
        break;
    }
    return Ink::green();
}

struct TileCase
{
    const char *name;
    const char *work; // the "work" member, or nothing
    int tile; // which of the four
    QString value;
    Shade tone;
};

class CounterTiles : public testing::TestWithParam<TileCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(CounterTiles, ShowTheFigureInItsTone)
{
    L::setCurrent(L::Language::En);
    const TileCase &row = GetParam();
    const MachineDetail detail = record(row.work ? QByteArray(R"("work":)") + row.work : QByteArray());
    const QList<MachineSections::Tile> tiles = MachineSections::tiles(detail);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[row.tile].value, row.value);
    EXPECT_EQ(tiles[row.tile].tone, toneOf(row.tone));
}

INSTANTIATE_TEST_SUITE_P(Rows, CounterTiles,
    testing::Values(TileCase {"NoWorkToday", nullptr, 0, u"0"_s, Shade::Accent},
        TileCase {"NoWorkWeek", nullptr, 1, u"0"_s, Shade::Accent2},
        TileCase {"NoWorkRateIsADashInGreen", nullptr, 2, dash, Shade::Green},
        TileCase {"NoWorkAverageIsADash", nullptr, 3, dash, Shade::Amber},
        TileCase {"Counts", R"({"today":9,"week":71})", 1, u"71"_s, Shade::Accent2},
        TileCase {"NegativeCountAsSent", R"({"today":-3})", 0, u"-3"_s, Shade::Accent},
        TileCase {"Rate89IsAmber", R"({"success_rate":89})", 2, u"89%"_s, Shade::Amber},
        TileCase {"Rate90IsGreen", R"({"success_rate":90})", 2, u"90%"_s, Shade::Green},
        TileCase {"Rate100IsGreen", R"({"success_rate":100})", 2, u"100%"_s, Shade::Green},
        TileCase {"NullRateIsADash", R"({"success_rate":null})", 2, dash, Shade::Green},
        TileCase {"AverageZeroIsADash", R"({"avg_ms":0})", 3, dash, Shade::Amber},
        TileCase {"AverageInMilliseconds", R"({"avg_ms":850})", 3, u"850ms"_s, Shade::Amber},
        TileCase {"AverageInSeconds", R"({"avg_ms":12345})", 3, u"12.3s"_s, Shade::Amber},
        TileCase {"NegativeAverageIsADash", R"({"avg_ms":-40})", 3, dash, Shade::Amber}),
    [](const auto &row) { return std::string(row.param.name); });

struct FactCase
{
    const char *name;
    const char *json;
    QList<std::pair<QString, QString>> rows;
};

class CounterFacts : public testing::TestWithParam<FactCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(CounterFacts, ListTheRowsThatApply)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(MachineSections::facts(record(GetParam().json), now), GetParam().rows);
}

const QString all = u"Actions all time"_s;
const QString worked = u"Time worked"_s;
const QString busiest = u"Busiest hour"_s;
const QString connected = u"Connected for"_s;

INSTANTIATE_TEST_SUITE_P(Rows, CounterFacts,
    testing::Values(FactCase {"NoLifetime", "", {{all, u"0"_s}, {worked, u"0s"_s}}},
        FactCase {"BusyMsCutToWholeSeconds", R"("lifetime":{"events":1843,"busy_ms":1999})",
            {{all, u"1843"_s}, {worked, u"1s"_s}}},
        FactCase {"BusiestHourMidnight", R"("busiest_hour":0)",
            {{all, u"0"_s}, {worked, u"0s"_s}, {busiest, u"00:00"_s}}},
        FactCase {"BusiestHourPadded", R"("busiest_hour":7)",
            {{all, u"0"_s}, {worked, u"0s"_s}, {busiest, u"07:00"_s}}},
        FactCase {"BusiestHourOutOfRangeAsSent", R"("busiest_hour":25)",
            {{all, u"0"_s}, {worked, u"0s"_s}, {busiest, u"25:00"_s}}},
        FactCase {"EnrolmentCounts", R"("device":{"id":"m1","enrolled_at":1799913600.9})",
            {{all, u"0"_s}, {worked, u"0s"_s}, {connected, u"1d"_s}}},
        FactCase {"HalfASecondFallsBackToFirstActivity",
            R"("device":{"id":"m1","enrolled_at":0.5},"lifetime":{"first_ts":1799996400})",
            {{all, u"0"_s}, {worked, u"0s"_s}, {connected, u"1h"_s}}},
        FactCase {"AnEnrolmentBeyondAnyClockFallsBack",
            R"("device":{"id":"m1","enrolled_at":1e308},"lifetime":{"first_ts":1799999700})",
            {{all, u"0"_s}, {worked, u"0s"_s}, {connected, u"5m"_s}}},
        FactCase {
            "NeitherGivesNoConnectedRow", R"("lifetime":{"first_ts":0})", {{all, u"0"_s}, {worked, u"0s"_s}}},
        FactCase {"NegativeCountersAsSent", R"("lifetime":{"events":-5,"busy_ms":-2500,"first_ts":-9})",
            {{all, u"-5"_s}, {worked, u"-2s"_s}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(CounterTexts, FollowTheLanguage)
{
    L::setCurrent(L::Language::He);
    const MachineDetail detail = record(R"("busiest_hour":7,"lifetime":{"first_ts":1799996400})");
    const auto rows = MachineSections::facts(detail, now);
    const auto tiles = MachineSections::tiles(detail);
    L::setCurrent(L::Language::Ru);
    const auto russian = MachineSections::tiles(detail);
    L::setCurrent(L::Language::En);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2].first, u"השעה העמוסה"_s);
    EXPECT_EQ(rows[3], std::make_pair(u"מחוברת כבר"_s, u"שעה"_s)); // a count of one: the word alone
    EXPECT_EQ(tiles[2].label, u"הצליחו"_s);
    EXPECT_EQ(russian[0].label, u"Сегодня"_s);
}

TEST(CounterSection, HoldsFourTilesAndOneRowPerFact)
{
    L::setCurrent(L::Language::En);
    const std::unique_ptr<QWidget> section(
        MachineSections::counters(record(R"("busiest_hour":7,"work":{"success_rate":89})"), now));
    EXPECT_EQ(section->objectName(), u"counters"_s);
    EXPECT_EQ(section->findChildren<QWidget *>(u"counters.tile"_s).size(), 4);
    const QList<QLabel *> values = section->findChildren<QLabel *>(u"counters.fact.value"_s);
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values[2]->text(), u"07:00"_s);
}

} // namespace
