/*
 * Checks the texts, icon and switch that LoopRow derives from a learning loop. One table changes a
 * loop that starts with just a name and compares five static results; a second fills an impact
 * record and compares one sentence. Both tables run under a fixture that fixes language and
 * region, because the expected phrases and the digit grouping depend on them. The last test builds
 * a real row widget and hands it a second record to show that the row updates in place.
 */
#include "decisions/loop_row.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "core/device_region.h"
#include "core/lang.h"
#include "decisions/cards/rux_switch_card.h"
#include "decisions/records/rux_flip.h"
#include "kit/on_off_switch.h"
#include "kit/pill.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace loop_row_test {

namespace {

// Unicode isolates: U+2066 opens left-to-right text, U+2067 opens right-to-left text and U+2069
// closes either. They are invisible on screen but count in a string comparison, so the expected
// values must carry them.
const QChar lri(0x2066);
const QChar rli(0x2067);
const QChar pdi(0x2069);

// One change to a named loop and the five results expected after it. In the optional fields
// nullopt means the row has no such line, which is not the same as an empty line.
struct RowCase
{
    const char *name;
    // May be null, as in the "bare" row. The test checks it first, since calling an empty
    // std::function throws.
    std::function<void(LearningLoop &)> change;
    QString title;
    QString icon;
    std::optional<QString> phase;
    std::optional<QStringList> system2;
    std::optional<QString> activity;
};

class InEnglish : public testing::Test
{
protected:
    void SetUp() override
    {
        L::setCurrent(L::Language::En);
        DeviceRegion::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Only the region is put back; the language stays English.
    void TearDown() override { DeviceRegion::setLocaleForTesting(std::nullopt); }
};

class LoopRowLines : public InEnglish, public testing::WithParamInterface<RowCase>
{
};

TEST_P(LoopRowLines, FollowTheRecord)
{
    LearningLoop loop;
    loop.name = u"lead-score"_s;
    if (GetParam().change)
        GetParam().change(loop);
    EXPECT_EQ(LoopRow::title(loop), GetParam().title);
    EXPECT_EQ(LoopRow::stateIcon(loop), GetParam().icon);
    EXPECT_EQ(LoopRow::phaseLine(loop), GetParam().phase);
    EXPECT_EQ(LoopRow::system2Line(loop), GetParam().system2);
    EXPECT_EQ(LoopRow::activity(loop), GetParam().activity);
}

const QString cycle = u"arrow.triangle.2.circlepath"_s;
const QString eye = u"eye"_s;

INSTANTIATE_TEST_SUITE_P(Loops, LoopRowLines,
    testing::Values(
        RowCase {"bare", nullptr, u"lead-score"_s, cycle, std::nullopt, std::nullopt, std::nullopt},
        RowCase {"empty_title_takes_the_name", [](auto &l) { l.title = QString(); }, u"lead-score"_s, cycle,
            std::nullopt, std::nullopt, std::nullopt},
        RowCase {"title", [](auto &l) { l.title = u"Lead score"_s; }, u"Lead score"_s, cycle, std::nullopt,
            std::nullopt, std::nullopt},
        RowCase {"monitoring_status",
            [](auto &l) {
                // Status or phase alone is enough for the eye icon. The phase line follows the
                // phase, so "running" still reads as improving here.
                l.status = u"monitoring"_s;
                l.phase = u"running"_s;
            },
            u"lead-score"_s, eye, u"Improving now"_s, std::nullopt, std::nullopt},
        RowCase {"monitoring_phase",
            [](auto &l) {
                l.status = u"running"_s;
                l.phase = u"monitoring"_s;
            },
            u"lead-score"_s, eye, u"Stable, RUX is watching"_s, std::nullopt, std::nullopt},
        RowCase {"Monitoring_is_not_monitoring", [](auto &l) { l.status = u"Monitoring"_s; }, u"lead-score"_s,
            cycle, u"Not measured"_s, std::nullopt, std::nullopt},
        RowCase {"status_without_phase", [](auto &l) { l.status = u"running"_s; }, u"lead-score"_s, cycle,
            u"Not measured"_s, std::nullopt, std::nullopt},
        RowCase {"same_phrase_no_phase_line",
            [](auto &l) {
                // "running" and "active" come out as the same phrase, so a phase line would repeat
                // the status and is left out. With "running" and no phase the line does appear, as
                // "Not measured" in the row above.
                l.status = u"running"_s;
                l.phase = u"active"_s;
            },
            u"lead-score"_s, cycle, std::nullopt, std::nullopt, std::nullopt},
        RowCase {"resting_without_model", [](auto &l) { l.system2Active = false; }, u"lead-score"_s, cycle,
            std::nullopt, QStringList {u"System 2"_s, u"Resting"_s}, std::nullopt},
        RowCase {"empty_model_no_flag", [](auto &l) { l.system2Model = QString(); }, u"lead-score"_s, cycle,
            std::nullopt, std::nullopt, std::nullopt},
        RowCase {"model_improving",
            [](auto &l) {
                // The parts keep a fixed order: heading, isolated model name, then state. Without
                // the flag the state is dropped, and without a model the name is, as the
                // neighbouring rows show.
                l.system2Model = u"opus"_s;
                l.system2Active = true;
            },
            u"lead-score"_s, cycle, std::nullopt,
            QStringList {u"System 2"_s, lri + u"opus"_s + pdi, u"Improving now"_s}, std::nullopt},
        RowCase {"model_only", [](auto &l) { l.system2Model = u"opus"_s; }, u"lead-score"_s, cycle,
            std::nullopt, QStringList {u"System 2"_s, lri + u"opus"_s + pdi}, std::nullopt},
        RowCase {"one_hebrew_letter", [](auto &l) { l.activity = u"Picks a tone ש for replies"_s; },
            u"lead-score"_s, cycle, std::nullopt, std::nullopt, rli + u"Picks a tone ש for replies"_s + pdi},
        RowCase {"latin_activity", [](auto &l) { l.activity = u"Picks 3 tones (v2)"_s; }, u"lead-score"_s,
            cycle, std::nullopt, std::nullopt, lri + u"Picks 3 tones (v2)"_s + pdi},
        RowCase {"empty_activity", [](auto &l) { l.activity = QString(); }, u"lead-score"_s, cycle,
            std::nullopt, std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// Inputs for the decisions sentence, where nullopt leaves that input unset. A nullopt in
// `expected` means no sentence at all.
struct DecisionsCase
{
    const char *name;
    std::optional<bool> live;
    std::optional<qint64> last7d;
    std::optional<qint64> calls7d;
    std::optional<qint64> automations;
    std::optional<QString> expected;
};

class DecisionsLine : public InEnglish, public testing::WithParamInterface<DecisionsCase>
{
};

// The two weekly counts are compared, not added: 1200 and 1500 give 1,500, while 1800 and 1500
// give 1,800. Missing counts read as 0.
TEST_P(DecisionsLine, CountsTheLargerOfTheTwoWeeks)
{
    const DecisionsCase &row = GetParam();
    RuxImpactBrief impact;
    impact.live = row.live;
    impact.last7d = row.last7d;
    impact.automationsOn = row.automations;
    // The connection is set only when the row has a call count, so "nothing_counted" also covers
    // an impact without a connection.
    if (row.calls7d) {
        RuxConnection connection;
        connection.calls7d = row.calls7d;
        impact.connection = connection;
    }
    EXPECT_EQ(LoopRow::decisionsLine(impact), row.expected);
}

// The first two rows carry the same counts as "calls_win", so their missing sentence can come only
// from `live` being false or unset.
INSTANTIATE_TEST_SUITE_P(Impacts, DecisionsLine,
    testing::Values(DecisionsCase {"not_live", false, 1200, 1500, 2, std::nullopt},
        DecisionsCase {"live_missing", std::nullopt, 1200, 1500, 2, std::nullopt},
        DecisionsCase {"calls_win", true, 1200, 1500, 2, u"1,500 decisions in 7 days · 2 automations on"_s},
        DecisionsCase {"last_week_wins", true, 1800, 1500, std::nullopt,
            u"1,800 decisions in 7 days · 0 automations on"_s},
        DecisionsCase {"nothing_counted", true, std::nullopt, std::nullopt, std::nullopt,
            u"0 decisions in 7 days · 0 automations on"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A loop without `enabled` shows no pill, yet its switch stands on.
TEST(LoopRowCard, WithoutEnabledNoPillButTheSwitchOn)
{
    // This test has no InEnglish fixture, so it sets the language itself before the "Off" text is
    // compared.
    L::setCurrent(L::Language::En);
    LearningLoop loop;
    loop.name = u"reply tone"_s;
    // Declared before the row, so it is destroyed after the row that was built with it.
    QObject list;
    LoopRow row(loop,
        RuxFlip::list(
            loop.name, RuxSystemAction::switchWrite, [] {}, &list));
    EXPECT_EQ(row.findChild<Pill *>(u"rux.on-off"_s), nullptr);
    OnOffSwitch *control = row.findChild<OnOffSwitch *>(u"learning-loops.switch.reply tone"_s);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isOn());

    // An explicit false differs from an unset value: the pill now appears and the switch turns
    // off. `control` was found before give() and is used after it, which holds because the row
    // keeps the same switch object.
    loop.enabled = false;
    row.give(loop);
    const Pill *pill = row.findChild<Pill *>(u"rux.on-off"_s);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), u"Off"_s);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(row.findChild<OnOffSwitch *>(u"learning-loops.switch.reply tone"_s), control); // kept
    EXPECT_EQ(row.findChild<QWidget *>(u"learning-loop.reply tone"_s)->accessibleName(), u"reply tone"_s);
}

} // namespace

} // namespace loop_row_test
