/*
 * Checks which affected targets get an analytics card and what the card says about their runs,
 * failures, decisions and cost. Targets are decoded from JSON, passed through
 * RuxAnalyticsCard::targets, and then handed to the line functions one at a time; two cases build
 * the whole card. Texts depend on the process-wide region and language, which the fixture sets
 * before each case.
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
#include "decisions/system/rux_analytics_card.h"
#include "support/printers.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace rux_analytics_card_test {

namespace {

// The left-to-right isolate and its closing mark; run times and cron schedules are expected
// between them, even when the schedule is empty.
const QChar ltr(0x2066);
const QChar pop(0x2069);

template <typename T> T decoded(const QJsonObject &json)
{
    return decodeReply<T>(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

RuxImpact impactOf(const QJsonArray &affects)
{
    return decoded<RuxImpact>({{u"affects"_s, affects}, {u"log"_s, QJsonArray {}}});
}

QJsonObject affect(const QString &kind, const QString &id, const QJsonObject &extra = {})
{
    QJsonObject out {{u"kind"_s, kind}, {u"id"_s, id}};
    // Extra fields are added last and replace a default of the same key, so kind and id can be
    // overridden too.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

class Analytics : public testing::Test
{
protected:
    void SetUp() override
    {
        DeviceRegion::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
        L::setCurrent(L::Language::En);
    }
    // Only the region is reset here. A case that changes the language puts English back itself.
    void TearDown() override { DeviceRegion::setLocaleForTesting(std::nullopt); }
};

// Kinds are matched by exact word, so "script" and the capitalised "Machine" drop out. The rest
// keep their order, and the repeated "m" stays in the list twice because nothing is merged by id.
TEST_F(Analytics, OnlyTheFiveKindsInServerOrderAndNoCardWithoutThem)
{
    const RuxImpact impact = impactOf(
        {affect(u"script"_s, u"s"_s), affect(u"automation"_s, u"a"_s), affect(u"Machine"_s, u"M"_s),
            affect(u"machine"_s, u"m"_s), affect(u"procedure"_s, u"r"_s), affect(u"machine"_s, u"m"_s)});
    QStringList ids;
    for (const RuxImpact::Affect &one : RuxAnalyticsCard::targets(impact))
        ids << one.id;
    EXPECT_EQ(ids, (QStringList {u"a"_s, u"m"_s, u"r"_s, u"m"_s}));
    // The card can still be constructed when no target is left; it hides itself, so the caller
    // need not check first.
    RuxAnalyticsCard none(impactOf({affect(u"script"_s, u"s"_s)}), std::nullopt, false, 28);
    EXPECT_TRUE(none.isHidden());
}

struct RunCase
{
    const char *name;
    QJsonObject automation;
    QString text;
    // True when the line is to be shown as a warning, as for a run whose status is not "ok".
    bool amber;
};

class AutomationRun : public Analytics, public testing::WithParamInterface<RunCase>
{
};

TEST_P(AutomationRun, LastRunElseCronElseNotRunYet)
{
    // at(0) needs the row to survive the filter in targets, so each row has to use an accepted
    // kind.
    const RuxImpact::Affect automation = RuxAnalyticsCard::targets(impactOf({GetParam().automation})).at(0);
    EXPECT_EQ(RuxAnalyticsCard::runLine(automation),
        (RuxAnalyticsCard::RunLine {GetParam().text, GetParam().amber}));
}

// A last run takes precedence, then a cron source, then the "not yet" text. Only the status "ok"
// reads as succeeded without amber; a missing status shows the unknown text and an unfamiliar word
// such as "late" is shown as it came, both in amber. An empty last_run_at counts as no run, and a
// cron source without a schedule leaves the isolates with nothing between them.
INSTANTIATE_TEST_SUITE_P(Automations, AutomationRun,
    testing::Values(
        RunCase {"ok",
            affect(u"automation"_s, u"a"_s, {{u"last_run_at"_s, u"x"_s}, {u"last_status"_s, u"ok"_s}}),
            u"Last run: "_s + ltr + u"x"_s + pop + u" · succeeded"_s, false},
        RunCase {"no_status", affect(u"automation"_s, u"a"_s, {{u"last_run_at"_s, u"x"_s}}),
            u"Last run: "_s + ltr + u"x"_s + pop + u" · "_s + LoopText::unknown(), true},
        RunCase {"other_word",
            affect(u"automation"_s, u"a"_s, {{u"last_run_at"_s, u"x"_s}, {u"last_status"_s, u"late"_s}}),
            u"Last run: "_s + ltr + u"x"_s + pop + u" · late"_s, true},
        RunCase {"cron_without_schedule", affect(u"automation"_s, u"a"_s, {{u"source"_s, u"cron"_s}}),
            u"Runs from cron: "_s + ltr + pop, false},
        RunCase {"not_yet", affect(u"automation"_s, u"a"_s, {{u"last_run_at"_s, u""_s}}),
            u"Has not run through the scheduler yet"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Analytics, FailuresFromOneAndOutcomeWords)
{
    const auto one
        = RuxAnalyticsCard::targets(impactOf({affect(u"automation"_s, u"a"_s, {{u"failures"_s, 1}})})).at(0);
    EXPECT_EQ(RuxAnalyticsCard::failuresLine(one), u"1 failure in a row"_s); // English singular for one
    // A count of 0 gives no line at all, not a line saying zero.
    const auto zero
        = RuxAnalyticsCard::targets(impactOf({affect(u"automation"_s, u"a"_s, {{u"failures"_s, 0}})})).at(0);
    EXPECT_EQ(RuxAnalyticsCard::failuresLine(zero), std::nullopt);
    // "error" is translated into a word for the reader.
    EXPECT_EQ(RuxAnalyticsCard::outcome(u"error"_s), u"failed"_s);
    EXPECT_EQ(RuxAnalyticsCard::outcome(u"blocked"_s), u"blocked"_s);
    // The same decoded target now gives Russian text, so the wording is chosen at the call and not
    // while decoding.
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(RuxAnalyticsCard::failuresLine(one), u"Неудач подряд: 1"_s);
    L::setCurrent(L::Language::En);
}

TEST_F(Analytics, System2CountsItsOwnCallsButKeepsTheSystemsCost)
{
    // d7 at the top level holds totals for the window, while per_day.d7 holds daily averages,
    // which may be fractions. The calls and system2_calls values all differ, so a mix-up would
    // show in the text.
    const RuxMeter meter
        = decoded<RuxMeter>({{u"d7"_s, QJsonObject {{u"calls"_s, 1200}, {u"system2_calls"_s, 28}}},
            {u"per_day"_s,
                QJsonObject {{u"d7"_s,
                    QJsonObject {{u"calls"_s, 13.7}, {u"system2_calls"_s, 2.5}, {u"cost_usd"_s, 2.0},
                        {u"saved_usd"_s, 0.0}}}}}});
    // The flag picks the count: false reads calls, true reads system2_calls. Without a meter the
    // answer is the unknown text, not 0.
    EXPECT_EQ(RuxAnalyticsCard::decisions7d(meter, false), u"1,200"_s);
    EXPECT_EQ(RuxAnalyticsCard::decisions7d(meter, true), u"28"_s);
    EXPECT_EQ(RuxAnalyticsCard::decisions7d(std::nullopt, false), LoopText::unknown());
    RuxAnalyticsCard card(impactOf({affect(u"process"_s, u"p"_s)}), meter, true, 28);
    // Its rows are made once the card is shown and placed.
    card.resize(480, 600);
    card.show();
    // Waits for the label to appear; the assertion ends the case if it does not, so the pointer
    // used below is not null.
    ASSERT_TRUE(waitUntil([&] { return card.findChild<QLabel *>(u"learning-loop.analytics.figures"_s); }));
    const QLabel *figures = card.findChild<QLabel *>(u"learning-loop.analytics.figures"_s);
    // The decisions are the System 2 average of 2.5, not 13.7, but the cost is the shared cost_usd
    // of 2.0.
    EXPECT_EQ(figures->text(),
        RuxDay::decisions(2.5) + u" decisions a day · "_s + RuxKind::dollars(2.0) + u" a day"_s);
    // "Saved a day" only above 0: three tiles here.
    EXPECT_EQ(card.findChild<QWidget *>(u"learning-loop.analytics.tiles"_s)
                  ->findChildren<QLabel *>(u"loop-metric.value"_s)
                  .size(),
        3);
}

} // namespace

} // namespace rux_analytics_card_test
