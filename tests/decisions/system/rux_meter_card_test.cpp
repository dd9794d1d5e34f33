/*
 * Checks how a reply's meter and system fields decide the form of the meter card, and which lines,
 * tiles and daily bars follow from them. Each case adds its fields to a minimal valid reply and
 * decodes it, then calls the static helpers or builds the card and looks up its parts by object
 * name. Only the cases that compare formatted text need the region and language fixture.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <string>

#include "core/decode.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/rux_day.h"
#include "core/rux_kind.h"
#include "decisions/system/rux_meter_card.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace rux_meter_card_test {

namespace {

// The left-to-right isolate and its closing mark, expected around the date in the "Measured since"
// line.
const QChar ltr(0x2066);
const QChar pop(0x2069);

LearningLoopPayload replyOf(const QJsonObject &extra)
{
    QJsonObject json {{u"loop"_s, QJsonObject {{u"name"_s, u"x"_s}}}, {u"versions"_s, QJsonArray {}},
        {u"events"_s, QJsonArray {}}};
    // Cases add meter or system this way, and a key already in the base reply would be replaced.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return decodeReply<LearningLoopPayload>(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

// The smallest meter that the form cases need: what counts for them is that a meter is present,
// not its figures.
const QJsonObject anyMeter {{u"d30"_s, QJsonObject {{u"calls"_s, 10}}}};

struct FormCase
{
    const char *name;
    QJsonObject extra;
    RuxMeterCard::Form form;
};

// Needs no region or language setup, because the compared value is an enum and not a text.
class MeterForm : public testing::TestWithParam<FormCase>
{
};

TEST_P(MeterForm, System2OnlyForTheExactWordAndRuxUnlessTheSystemSaysNo)
{
    EXPECT_EQ(RuxMeterCard::form(replyOf(GetParam().extra)), GetParam().form);
}

// Without a meter the form is None. With one, the exact kind "system2" is decided first and wins
// even over uses_rux false. Otherwise only an explicit false gives None; a missing system or a
// missing uses_rux still means Rux, which is also where the capitalised "System2" ends up.
INSTANTIATE_TEST_SUITE_P(Replies, MeterForm,
    testing::Values(FormCase {"no_meter", {}, RuxMeterCard::Form::None},
        FormCase {"loop_with_meter", {{u"meter"_s, anyMeter}}, RuxMeterCard::Form::Rux},
        FormCase {"system_without_uses_rux", {{u"meter"_s, anyMeter}, {u"system"_s, QJsonObject {}}},
            RuxMeterCard::Form::Rux},
        FormCase {"uses_rux_false",
            {{u"meter"_s, anyMeter}, {u"system"_s, QJsonObject {{u"uses_rux"_s, false}}}},
            RuxMeterCard::Form::None},
        FormCase {"system2_without_rux",
            {{u"meter"_s, anyMeter},
                {u"system"_s, QJsonObject {{u"kind"_s, u"system2"_s}, {u"uses_rux"_s, false}}}},
            RuxMeterCard::Form::System2},
        FormCase {"system2_capital",
            {{u"meter"_s, anyMeter}, {u"system"_s, QJsonObject {{u"kind"_s, u"System2"_s}}}},
            RuxMeterCard::Form::Rux}),
    [](const auto &row) { return std::string(row.param.name); });

class MeterLines : public testing::Test
{
protected:
    void SetUp() override
    {
        DeviceRegion::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
        L::setCurrent(L::Language::En);
    }
    void TearDown() override { DeviceRegion::setLocaleForTesting(std::nullopt); }
};

TEST_F(MeterLines, TheAverageDayNeedsSevenDaysAndSplitsOnlyWithASystem2Cost)
{
    // A per_day object without a d7 entry does not count as an average day.
    EXPECT_FALSE(
        RuxMeterCard::hasAverageDay(replyOf({{u"meter"_s, QJsonObject {{u"per_day"_s, QJsonObject {}}}}})));
    // The entry covers only 5 days and is still accepted, so it is the presence of d7 that
    // matters, not a full week of data.
    const QJsonObject d7 {{u"days"_s, 5}, {u"rux_cost_usd"_s, 0.3}, {u"system2_cost_usd"_s, 0.1}};
    const LearningLoopPayload split
        = replyOf({{u"meter"_s, QJsonObject {{u"per_day"_s, QJsonObject {{u"d7"_s, d7}}}}}});
    EXPECT_TRUE(RuxMeterCard::hasAverageDay(split));
    EXPECT_EQ(RuxMeterCard::ofTheAverageDay(split),
        u"Of the average day: Rux "_s + RuxKind::dollars(0.3) + u" · System 2 "_s + RuxKind::dollars(0.1));
    // Works on a copy, so the reply decoded above keeps its System 2 cost for the card built
    // below. With that cost at 0 there is nothing to split and the line is left out.
    QJsonObject zero = d7;
    zero.insert(u"system2_cost_usd"_s, 0);
    EXPECT_EQ(RuxMeterCard::ofTheAverageDay(
                  replyOf({{u"meter"_s, QJsonObject {{u"per_day"_s, QJsonObject {{u"d7"_s, zero}}}}}})),
        std::nullopt);
    // A missing 30-day average and a missing call average still draw their tiles.
    RuxMeterCard card(split);
    const QWidget *tiles = card.findChild<QWidget *>(u"learning-loop.day-cost"_s);
    ASSERT_NE(tiles, nullptr);
    QStringList values;
    for (const QLabel *value : tiles->findChildren<QLabel *>(u"loop-metric.value"_s))
        values << value->text();
    // All three tiles are drawn although d7 has costs only. One missing average reads as the
    // unknown text, another as zero decisions; contains() leaves the order of the tiles open.
    EXPECT_EQ(values.size(), 3);
    EXPECT_TRUE(values.contains(LoopText::unknown()));
    EXPECT_TRUE(values.contains(RuxDay::decisions(0)));
}

TEST_F(MeterLines, System2ApartAndIncompleteCostAndTheSinceLine)
{
    // Dereferencing meter is valid only because the reply carries one; every use of this pattern
    // here passes a meter object.
    const RuxMeter apart = *replyOf({{u"meter"_s,
                                        QJsonObject {{u"all"_s, QJsonObject {{u"system2_cost_usd"_s, 2.0}}},
                                            {u"d30"_s, QJsonObject {{u"system2_cost_usd"_s, 0.5}}}}}})
                                .meter;
    EXPECT_EQ(RuxMeterCard::system2Apart(apart),
        u"System 2 (Opus) apart: "_s + RuxKind::dollars(0.5) + u" in 30 days · "_s + RuxKind::dollars(2.0)
            + u" since measured"_s);
    // The 30-day cost alone is not enough: without a System 2 cost under "all" there is no line,
    // even though 0.5 is known.
    const RuxMeter none
        = *replyOf({{u"meter"_s, QJsonObject {{u"d30"_s, QJsonObject {{u"system2_cost_usd"_s, 0.5}}}}}})
               .meter;
    EXPECT_EQ(RuxMeterCard::system2Apart(none), std::nullopt);
    // With no since field the wording depends on the form: calls for Rux, decisions for System 2.
    EXPECT_EQ(RuxMeterCard::sinceLine(none, RuxMeterCard::Form::Rux), u"No measured calls yet."_s);
    EXPECT_EQ(RuxMeterCard::sinceLine(none, RuxMeterCard::Form::System2), u"No measured decisions yet."_s);
    // An empty since is still present, so the "Measured since" line is built, with whatever
    // LoopText::date gives for an empty string.
    const RuxMeter since = *replyOf({{u"meter"_s, QJsonObject {{u"since"_s, u""_s}}}}).meter;
    EXPECT_EQ(RuxMeterCard::sinceLine(since, RuxMeterCard::Form::Rux),
        u"Measured since "_s + ltr + LoopText::date(u""_s) + pop);
    // The note about incomplete cost belongs to an explicit false; with true it is not created at
    // all, not just hidden.
    RuxMeterCard incomplete(replyOf({{u"meter"_s, QJsonObject {{u"cost_complete"_s, false}}}}));
    EXPECT_NE(incomplete.findChild<QWidget *>(u"learning-loop.meter.incomplete"_s), nullptr);
    RuxMeterCard complete(replyOf({{u"meter"_s, QJsonObject {{u"cost_complete"_s, true}}}}));
    EXPECT_EQ(complete.findChild<QWidget *>(u"learning-loop.meter.incomplete"_s), nullptr);
}

TEST_F(MeterLines, DailyCallsKeepEverySlotAndLabelSparsely)
{
    QJsonArray days;
    // The third day gets 0 calls and the others their own number. The fixed 0 in the day text only
    // works for single digits, so the loop must stay below 10.
    for (int i = 1; i <= 5; ++i)
        days.append(QJsonObject {{u"day"_s, u"2026-12-0%1"_s.arg(i)}, {u"calls"_s, i == 3 ? 0 : i}});
    const RuxMeter meter = *replyOf({{u"meter"_s, QJsonObject {{u"days"_s, days}}}}).meter;
    EXPECT_TRUE(RuxMeterCard::hasDailyChart(meter));
    const BarChart::Data data = RuxMeterCard::dailyCalls(*meter.days);
    // Every day keeps a label slot, but only 02 and 05 carry text, three apart and ending at the
    // newest day. The idle third day stays as a 0 value, so later bars do not move left.
    EXPECT_EQ(data.labels, (QStringList {QString(), u"02"_s, QString(), QString(), u"05"_s}));
    EXPECT_EQ(data.stacks.at(0).values, (QList<double> {1, 2, 0, 4, 5}));
    const RuxMeter idle = *replyOf(
        {{u"meter"_s,
            QJsonObject {{u"days"_s, QJsonArray {QJsonObject {{u"day"_s, u"d"_s}, {u"calls"_s, 0}}}}}}})
                               .meter;
    // A day list whose only entry has 0 calls gives no chart, so having entries is not enough.
    EXPECT_FALSE(RuxMeterCard::hasDailyChart(idle));
}

// A reply without a meter still gives a card, which holds the "none" text and leaves out the since
// line.
TEST_F(MeterLines, NoMeterSaysItMakesNoRuxCalls)
{
    RuxMeterCard card(replyOf({}));
    EXPECT_NE(card.findChild<QWidget *>(u"learning-loop.meter.none"_s), nullptr);
    EXPECT_EQ(card.findChild<QWidget *>(u"learning-loop.meter.since"_s), nullptr);
}

} // namespace

} // namespace rux_meter_card_test
