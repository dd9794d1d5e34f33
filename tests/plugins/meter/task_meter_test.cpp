/*
 * These tests feed JSON records to the decoders of the task meter and check what the page makes of
 * them: wording, numbers, order, tones, geometry and finished widgets. Small helpers turn JSON
 * into decoded records; most tests hand those to the static functions of MeterSections or
 * MeterShareBar, and the later ones build a whole TaskMeterView and look its parts up by object
 * name. Language, layout direction and reduced motion are state of the whole process, so tests
 * that change them need a fixture that puts them back. Renaming an object in the views breaks the
 * lookups here.
 */
#include "plugins/meter/task_meter_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "core/qv_date.h"
#include "kit/appearance.h"
#include "kit/bar_chart.h"
#include "kit/card.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/tone_dot.h"
#include "net/screen.h"
#include "plugins/meter/efficiency_row.h"
#include "plugins/meter/meter_sections.h"
#include "plugins/meter/meter_share_bar.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

namespace task_meter_test {

namespace {

using Plugin = PluginsPayload::Plugin;
using Shade = EfficiencyRow::Shade;

// Text that does not parse becomes an empty object, so a slip in a test's JSON shows up as a
// record with its fields missing, not as a parse error.
Plugin record(const QByteArray &json)
{
    return Plugin::decode(Json(QJsonDocument::fromJson(json).object()));
}

// For records assembled in code, where a loop fills lists too long to write as text.
Plugin record(const QJsonObject &object)
{
    return Plugin::decode(Json(object));
}

// An empty object is still handed to the decoder, so "{}" tests an efficiency part with nothing in
// it, while std::nullopt in a test stands for no such part at all.
std::optional<MeterEfficiency> efficiencyOf(const char *json)
{
    return MeterEfficiency::decode(Json(QJsonDocument::fromJson(QByteArray(json)).object()));
}

// Keeps the array's order, which the tests of the bar depend on. Text that is not an array gives
// an empty list.
QList<MeterSummary::Agent> agentsOf(const char *json)
{
    QList<MeterSummary::Agent> out;
    for (const QJsonValue &agent : QJsonDocument::fromJson(QByteArray(json)).array())
        out.append(MeterSummary::Agent::decode(Json(agent)));
    return out;
}

// The first agent is the lead and tokens fall from there: a count of 3 gives 3000, 2000 and 1000.
// Each share is 0.1 whatever the count, so beyond ten agents the shares add up to more than one.
QJsonArray manyAgents(int count)
{
    QJsonArray out;
    for (int k = 0; k < count; ++k)
        out.append(QJsonObject {{u"agent"_s, k == 0 ? u"lead"_s : u"agent-"_s + QString::number(k)},
            {u"tokens"_s, 1000 * (count - k)}, {u"share"_s, 0.1}});
    return out;
}

// Base for tests that change the language, the layout direction or the motion setting. A test may
// leave them changed even when an ASSERT ends it early, because TearDown still runs.
class Language : public testing::Test
{
protected:
    void TearDown() override
    {
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Motion::setReduced(false);
    }
};

// ---- the share bar

struct SpokenCase
{
    // Goes through the lambda at the end of the table into the test's name, so it has to be unique
    // within the table and made of letters, digits and underscores. The other case structs here
    // use their name in the same way.
    const char *name;
    L::Language language;
    // JSON text and not decoded agents, so that a row can leave a share out as well as set it to
    // zero.
    const char *agents;
    QString spoken;
};

// Language already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ShareBarSpoken : public Language, public testing::WithParamInterface<SpokenCase>
{
};

// The same text is checked twice, from the static function and as the accessible name of a built
// bar, so a screen reader gets what spoken() returns.
TEST_P(ShareBarSpoken, NamesTheFirstFiveWithTheirShares)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(MeterShareBar::spoken(agentsOf(GetParam().agents)), GetParam().spoken);
    const MeterShareBar bar(agentsOf(GetParam().agents));
    EXPECT_EQ(bar.accessibleName(), GetParam().spoken);
}

// A share is rounded to whole percent, 0.626 to 63%, but 0.004 reads <1% so that a small part does
// not look like none; a missing share reads 0%. The name is translated for the exact word "lead":
// "Lead" stays as it is even in Russian. The seven agents of the last row end after the fifth.
INSTANTIATE_TEST_SUITE_P(Rows, ShareBarSpoken,
    testing::Values(SpokenCase {"empty", L::Language::En, "[]", QString()},
        SpokenCase {"shares", L::Language::En,
            R"([{"agent":"lead","share":0.626},{"agent":"qa","share":0.004},{"agent":"x"},{"agent":"y","share":1}])",
            u"Lead 63%, qa <1%, x 0%, y 100%"_s},
        SpokenCase {
            "capital_lead_unchanged", L::Language::Ru, R"([{"agent":"Lead","share":0.5}])", u"Lead 50%"_s},
        SpokenCase {
            "lead_in_russian", L::Language::Ru, R"([{"agent":"lead","share":0.5}])", u"Ведущий 50%"_s},
        SpokenCase {
            "lead_in_hebrew", L::Language::He, R"([{"agent":"lead","share":0}])", u"הסוכן הראשי 0%"_s},
        SpokenCase {"negative", L::Language::En, R"([{"agent":"a","share":-0.5}])", u"a -50%"_s},
        SpokenCase {"seven_say_five", L::Language::En,
            R"([{"agent":"a","share":0.1},{"agent":"b","share":0.1},{"agent":"c","share":0.1},
            {"agent":"d","share":0.1},{"agent":"e","share":0.1},{"agent":"f","share":0.1},{"agent":"g","share":0.1}])",
            u"a 10%, b 10%, c 10%, d 10%, e 10%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The list has seven agents and five segments come back. It mixes a zero, a missing and a tiny
// share, which all have to stay visible.
TEST(ShareBarGeometry, FiveSegmentsAtMostEachAtLeastASliver)
{
    const QList<MeterSummary::Agent> seven = agentsOf(
        R"([{"agent":"a","share":0.5},{"agent":"b","share":0},{"agent":"c"},{"agent":"d","share":0.001},
        {"agent":"e","share":0.2},{"agent":"f","share":0.1},{"agent":"g","share":0.1}])");
    const QRectF track(0, 0, 400, 8);
    const QList<QRectF> grown = MeterShareBar::segments(seven, track, 1);
    // With a track of 400, a takes 0.5 of it, 200. The next three come to 0, 0 and 0.4 and are
    // raised to the sliver of 3. A gap of 2 follows each part, so they start at 202, 207 and 212,
    // and e starts at 217 with 0.2 of 400, which is 80.
    EXPECT_EQ(grown,
        (QList<QRectF> {QRectF(0, 0, 200, 8), QRectF(202, 0, 3, 8), QRectF(207, 0, 3, 8),
            QRectF(212, 0, 3, 8), QRectF(217, 0, 80, 8)}));
    // Before it grows each part is 2 % of its width, never under the sliver.
    const QList<QRectF> seed = MeterShareBar::segments(seven, track, MeterShareBar::seed);
    // The first part is 200 wide when grown, and 2 % of that is 4, just above the sliver.
    EXPECT_EQ(seed.first(), QRectF(0, 0, 4, 8));
    // QRectF::right() is the left edge plus the width, so adding 2 gives exactly the gap. The
    // fifth part would be 80 times 0.02, or 1.6, and is raised to 3.
    EXPECT_EQ(seed.at(4), QRectF(seed.at(3).right() + 2, 0, 3, 8));
}

// Not-a-number and infinity have no place in a width, and one huge share would push the later
// parts out, so each part is checked for a finite width and for both edges of the track.
TEST(ShareBarGeometry, WildSharesStayInTheTrack)
{
    const QList<MeterSummary::Agent> wild
        = {{u"a"_s, std::nullopt, std::numeric_limits<double>::quiet_NaN()}, {u"b"_s, std::nullopt, 1e300},
            {u"c"_s, std::nullopt, -1e300}, {u"d"_s, std::nullopt, std::numeric_limits<double>::infinity()}};
    const QRectF track(0, 0, 300, 8);
    for (const QRectF &part : MeterShareBar::segments(wild, track, 1)) {
        EXPECT_GE(part.left(), track.left());
        EXPECT_LE(part.right(), track.right());
        EXPECT_TRUE(std::isfinite(part.width()));
    }
    // Values that are not finite read as 0%. Finite ones are cut before they are printed: 1e300
    // becomes 200% and -1e300 becomes -100%, so the text stays short.
    EXPECT_EQ(MeterShareBar::spoken(wild), u"a 0%, b 200%, c -100%, d 0%"_s);
}

// Follows one bar from its seed through the animation to full width, then hides and shows it
// again. Both the application and the window run right to left, so the bar has to keep its own
// direction against its parent's.
TEST_F(Language, ShareBarGrowsOnceAndRunsLeftToRightInHebrew)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto *bar = new MeterShareBar(
        agentsOf(R"([{"agent":"lead","share":0.5},{"agent":"qa","share":0.3}])"), &window);
    bar->resize(300, 8);
    // Before the first show the bar stands at its seed; showing the window is what starts the
    // growth.
    EXPECT_EQ(bar->growth(), MeterShareBar::seed);
    window.show();
    ASSERT_TRUE(bar->growing());
    EXPECT_EQ(bar->growing()->duration(), 900);
    // Moves the animation by hand, so the test does not wait on the real clock. Half way in time
    // the bar has to be past half and short of full, which leaves the exact easing curve open.
    bar->growing()->setCurrentTime(450);
    EXPECT_GT(bar->growth(), 0.5);
    EXPECT_LT(bar->growth(), 1);
    // Setting the time to the full 900 ends the animation, and growing() is null from then on. Ask
    // for it anew each time; a pointer kept from before the end may no longer be good.
    bar->growing()->setCurrentTime(900);
    EXPECT_EQ(bar->growth(), 1);
    EXPECT_EQ(bar->growing(), nullptr);
    window.hide();
    window.show();
    EXPECT_EQ(bar->growing(), nullptr); // once for the life of the bar
    EXPECT_EQ(bar->growth(), 1);
    // The lead's segment is at the left end, not the leading (right) one.
    EXPECT_EQ(bar->layoutDirection(), Qt::LeftToRight);
    // The lead has half of 300, so from the left it covers 0 to 150 and the pixel at 20 is well
    // inside. Mirrored, it would cover 150 to 300 and that pixel would have another colour.
    const QImage image = bar->grab().toImage();
    const QColor left = image.pixelColor(20, 4);
    const QColor accent = Skins::current().accent.resolve();
    // A few steps of slack per channel allow for rounding while the bar is painted.
    EXPECT_NEAR(left.red(), accent.red(), 3);
    EXPECT_NEAR(left.green(), accent.green(), 3);
    EXPECT_NEAR(left.blue(), accent.blue(), 3);
}

TEST_F(Language, ShareBarIsFullAtOnceWhenMotionIsReduced)
{
    // Set before the bar is shown, since showing is the moment at which the bar would begin to
    // grow. The fixture turns it off again.
    Motion::setReduced(true);
    MeterShareBar bar(agentsOf(R"([{"agent":"lead","share":0.5}])"));
    bar.show();
    EXPECT_EQ(bar.growing(), nullptr);
    EXPECT_EQ(bar.growth(), 1);
}

// ---- one row of the comparison

struct RowCase
{
    const char *name;
    // Absent on either side means there is nothing to compare, which is not the same as zero: a
    // change in points can start from zero.
    std::optional<double> before;
    std::optional<double> now;
    // Turns the verdict round: a fall is good for a cost and bad for a completion rate.
    bool lowerIsBetter;
    // Picks how the change is measured: in percentage points, now minus before, or relative to the
    // value before.
    bool points;
    // When false the change is still written, but without a verdict, as for a figure that is
    // neither good nor bad in itself.
    bool judged;
    // No value means no verdict: the row is not judged, the change is too small, or a side cannot
    // be used.
    std::optional<bool> good;
    QString change;
    Shade shade;
};

class EfficiencyRows : public testing::TestWithParam<RowCase>
{
};

// Verdict, text and shade are checked together because they have to agree. The formatter passed in
// writes the two values and plays no part in these three results.
TEST_P(EfficiencyRows, JudgeTheChange)
{
    const RowCase &row = GetParam();
    const EfficiencyRow shown {
        u"x"_s, row.before, row.now, MeterSections::percentText, row.lowerIsBetter, row.points, row.judged};
    EXPECT_EQ(shown.good(), row.good);
    EXPECT_EQ(shown.changeText(), row.change);
    EXPECT_EQ(shown.shade(), row.shade);
}

// From 2.0 to 1.5 is -0.5 / 2.0, or -25%; from 0.80 to 0.86 in points is +6 pt. For a judged row
// 1000 to 1003, 0.3%, is too small and gives the dot, while 1005, exactly 0.5%, counts and rounds
// to +1%. An unjudged row skips that threshold and keeps its sign, so 998 reads -0%. A relative
// change from zero cannot be divided and gives the dot, but in points 0 to 0.2 is +20 pt.
INSTANTIATE_TEST_SUITE_P(Rows, EfficiencyRows,
    testing::Values(RowCase {"relative_fall", 2.0, 1.5, true, false, true, true, u"-25%"_s, Shade::Good},
        RowCase {"points_up", 0.80, 0.86, false, true, true, true, u"+6 pt"_s, Shade::Good},
        RowCase {"points_down", 0.80, 0.75, false, true, true, false, u"-5 pt"_s, Shade::Bad},
        RowCase {"cost_rises", 2.0, 2.5, true, false, true, false, u"+25%"_s, Shade::Bad},
        RowCase {"under_threshold", 1000, 1003, false, false, true, std::nullopt, u"\u00B7"_s, Shade::Faint},
        RowCase {"at_threshold", 1000, 1005, false, false, true, true, u"+1%"_s, Shade::Good},
        RowCase {"unjudged", 1000, 1300, true, false, false, std::nullopt, u"+30%"_s, Shade::Dim},
        RowCase {"unjudged_plus_zero", 1000, 1002, true, false, false, std::nullopt, u"+0%"_s, Shade::Dim},
        RowCase {"unjudged_minus_zero", 1000, 998, true, false, false, std::nullopt, u"-0%"_s, Shade::Dim},
        RowCase {"before_zero", 0, 5, true, false, true, std::nullopt, u"\u00B7"_s, Shade::Faint},
        RowCase {"before_zero_unjudged", 0, 5, true, false, false, std::nullopt, u"\u00B7"_s, Shade::Faint},
        RowCase {"before_zero_points", 0, 0.2, false, true, true, true, u"+20 pt"_s, Shade::Good},
        RowCase {
            "before_absent", std::nullopt, 0.2, false, true, true, std::nullopt, u"\u00B7"_s, Shade::Faint},
        RowCase {
            "now_absent", 0.5, std::nullopt, false, false, false, std::nullopt, u"\u00B7"_s, Shade::Faint},
        RowCase {"not_a_number", std::numeric_limits<double>::quiet_NaN(), 1, false, true, true, std::nullopt,
            u"\u00B7"_s, Shade::Faint}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(EfficiencyRowView, AbsentValuesStillShowTheirText)
{
    const EfficiencyRow row {
        u"Minutes"_s, std::nullopt, 12.345, MeterSections::minutesText, true, false, true};
    // The widget comes back without a parent, so the caller owns it.
    std::unique_ptr<QWidget> view(row.view());
    // The missing side shows a dash, the present one its number cut to one decimal, 12.345 to
    // 12.3, and the change shows the dot because there is nothing to compare with.
    EXPECT_EQ(view->findChild<QLabel *>(u"meter.efficiency.row.before"_s)->text(), u"\u2014"_s);
    EXPECT_EQ(view->findChild<QLabel *>(u"meter.efficiency.row.now"_s)->text(), u"12.3"_s);
    EXPECT_EQ(view->findChild<QLabel *>(u"meter.efficiency.row.change"_s)->text(), u"\u00B7"_s);
}

// ---- the week, agents and thinking levels

TEST_F(Language, WeekMissingShowsEveryCellWithItsFallback)
{
    // Without a week the cells are still made, so the card keeps its layout when the record has no
    // data.
    const QList<MeterSections::Figure> figures = MeterSections::weekFigures(std::nullopt);
    QStringList values;
    for (const MeterSections::Figure &figure : figures)
        values.append(figure.value);
    // Counts fall back to 0 and amounts to a dash: no tasks is a sensible reading of a missing
    // count, but a cost of zero would be a claim. The quota falls back to 0.0%.
    EXPECT_EQ(values,
        (QStringList {
            u"\u2014"_s, u"0"_s, u"0"_s, u"\u2014"_s, u"\u2014"_s, u"\u2014"_s, u"0.0%"_s, u"0"_s}));
    // The quota sits at index 6, and the CodexQuota tests read it by that index, so a cell put in
    // before it has to move both.
    EXPECT_EQ(figures.at(6).label, u"of the Codex weekly quota"_s);
    EXPECT_EQ(MeterSections::todayLine(std::nullopt), u"Today: \u2014 \u00B7 0 tasks"_s);
    const Plugin plugin = record(QByteArray(R"({"id":"task-token-meter"})"));
    std::unique_ptr<Card> agents(MeterSections::agents(plugin));
    // The bar is made even with no agents to show, while the rows and their dots are not.
    EXPECT_TRUE(agents->findChild<MeterShareBar *>());
    EXPECT_TRUE(agents->findChildren<ToneDot *>().isEmpty());
    std::unique_ptr<Card> efforts(MeterSections::efforts(plugin));
    EXPECT_EQ(efforts->findChildren<QLabel *>().size(), 1); // the title alone
}

struct QuotaCase
{
    const char *name;
    // Already in percent, unlike the shares elsewhere in the record, which run from 0 to 1.
    double quota;
    QString shown;
};

class CodexQuota : public Language, public testing::WithParamInterface<QuotaCase>
{
};

TEST_P(CodexQuota, IsPrintedAsGiven)
{
    MeterSummary week;
    week.codexQuotaPct = GetParam().quota;
    L::setCurrent(L::Language::Ru); // fixed digits in every language
    // Sets a single field of the week, so the other cells take their fallbacks and have no bearing
    // on this one.
    EXPECT_EQ(MeterSections::weekFigures(week).at(6).value, GetParam().shown);
}

// One decimal in each case, even for a whole 100. A tiny 0.04 reads 0.0% and not <1%: this figure
// does not follow the rule of percentText.
INSTANTIATE_TEST_SUITE_P(Rows, CodexQuota,
    testing::Values(QuotaCase {"one_decimal", 41.26, u"41.3%"_s}, QuotaCase {"tiny", 0.04, u"0.0%"_s},
        QuotaCase {"whole", 100, u"100.0%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Two limits meet here. Of twelve agents the bar takes five and the list eight, so rows six to
// eight have no segment and their dots are faint instead of borrowing a tone from the bar.
TEST_F(Language, AgentsBeyondEightGetNoRowAndLaterDotsAreFaint)
{
    QJsonObject week {{u"agents"_s, manyAgents(12)}};
    const Plugin plugin = record(QJsonObject {{u"id"_s, u"task-token-meter"_s}, {u"week"_s, week}});
    std::unique_ptr<Card> card(MeterSections::agents(plugin));
    EXPECT_EQ(card->findChild<MeterShareBar *>()->agents().size(), 5);
    const QList<ToneDot *> dots = card->findChildren<ToneDot *>(u"meter.agent.dot"_s);
    // An ASSERT, because the loop below indexes eight dots.
    ASSERT_EQ(dots.size(), 8);
    const QList<Tone> tones = MeterSections::tones();
    // Dots 0 to 4 take the tones in the order of the bar's segments, which ties each row to its
    // part of the bar; 5 to 7 take the faint tone.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(dots[k]->tone().resolve(), (k < 5 ? tones[k] : Skins::current().faint).resolve()) << k;
    // The object name keeps the raw "lead" while the label shows the translated word, so lookups
    // by name do not depend on the language.
    EXPECT_TRUE(card->findChild<QWidget *>(u"meter.agent.lead"_s));
    EXPECT_EQ(card->findChild<QWidget *>(u"meter.agent.lead"_s)->findChildren<QLabel *>().first()->text(),
        u"Lead"_s);
}

struct EffortCase
{
    const char *name;
    // The order written here does not reach the function: the levels go through a QMap, which
    // sorts its keys.
    QStringList levels;
    QStringList order;
};

class EffortOrder : public testing::TestWithParam<EffortCase>
{
};

// Known levels come first in their fixed order and the rest follow by name. The values in the map
// are left at their defaults, as the order rests on the keys.
TEST_P(EffortOrder, FixedOrderThenTheRestByName)
{
    QMap<QString, MeterSummary::Effort> levels;
    for (const QString &level : GetParam().levels)
        levels.insert(level, {});
    EXPECT_EQ(MeterSections::effortOrder(levels), GetParam().order);
}

// "Max" with a capital is not the known "max", so it goes with the rest, and it comes before
// "alpha" because capitals sort ahead of small letters. "auto" stands last among the known levels,
// after "max".
INSTANTIATE_TEST_SUITE_P(Rows, EffortOrder,
    testing::Values(EffortCase {"known", {u"auto"_s, u"low"_s, u"high"_s, u"turbo"_s},
                        {u"low"_s, u"high"_s, u"auto"_s, u"turbo"_s}},
        EffortCase {"every", {u"max"_s, u"xhigh"_s, u"medium"_s, u"low"_s, u"high"_s, u"auto"_s},
            {u"low"_s, u"medium"_s, u"high"_s, u"xhigh"_s, u"max"_s, u"auto"_s}},
        EffortCase {"unknown_by_name", {u"zeta"_s, u"alpha"_s, u"low"_s, u"Max"_s},
            {u"low"_s, u"Max"_s, u"alpha"_s, u"zeta"_s}},
        EffortCase {"none", {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The figure is the amount times the week's factor, 8.0 * 0.25 = $2.00. Take away the week, the
// factor or the amount and there is no figure at all, rather than a zero.
TEST(MaxFigure, OnlyWithTheWeekTheAmountAndTheFactor)
{
    MeterSummary week;
    EXPECT_EQ(MeterSections::maxFigure(week, 8.0), std::nullopt);
    week.maxShare = 0.25;
    EXPECT_EQ(MeterSections::maxFigure(week, 8.0), u"$2.00 Max"_s);
    EXPECT_EQ(MeterSections::maxFigure(week, std::nullopt), std::nullopt);
    EXPECT_EQ(MeterSections::maxFigure(std::nullopt, 8.0), std::nullopt);
}

struct EpochCase
{
    const char *name;
    QString day;
    // Seconds since 1970 at midnight UTC. Zero also stands for a day that cannot be read, so a
    // caller cannot tell that from 1970-01-01.
    double seconds;
};

class Epoch : public testing::TestWithParam<EpochCase>
{
};

// The whole text has to be a real day written as yyyy-MM-dd, with nothing before or after it.
TEST_P(Epoch, ReadsAStrictUtcDay)
{
    EXPECT_EQ(MeterSections::epoch(GetParam().day), GetParam().seconds);
}

// 2025-02-30 has the right form but is no day. The line break is worth its own row because a
// pattern ending in $ also matches before a final newline, and the Arabic digits because \d or a
// Unicode digit test may accept them. A day before 1970 is negative, so zero is not the lowest
// result.
INSTANTIATE_TEST_SUITE_P(Rows, Epoch,
    testing::Values(EpochCase {"day", u"2025-03-09"_s, 1741478400}, EpochCase {"empty", QString(), 0},
        EpochCase {"junk", u"unknown"_s, 0}, EpochCase {"date_time", u"2025-03-09T00:00:00Z"_s, 0},
        EpochCase {"no_such_day", u"2025-02-30"_s, 0}, EpochCase {"short_month", u"2025-3-09"_s, 0},
        EpochCase {"line_break", u"2025-03-09\n"_s, 0}, EpochCase {"arabic_digits", u"٢٠٢٥-03-09"_s, 0},
        EpochCase {"before_1970", u"1969-12-31"_s, -86400}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Rux and tasks

TEST_F(Language, PicksLineWithEverythingMissing)
{
    // The sentence is complete even without a week, with each count at zero.
    EXPECT_EQ(
        MeterSections::picksLine(std::nullopt), u"0 picks, 0 changed the lead's choice, 0 fell back to it"_s);
    MeterSummary week;
    // The second count is left out on purpose: one missing count reads 0 in the sentence while the
    // others keep their values, 12 and 1.
    week.workerPicks = MeterSummary::Picks {12, std::nullopt, 1, 0.5};
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(
        MeterSections::picksLine(week), u"12 выборов, 0 изменили выбор ведущего, 1 откатились к нему"_s);
    const Plugin plugin = record(QByteArray(R"({"id":"task-token-meter"})"));
    std::unique_ptr<Card> rux(MeterSections::rux(plugin));
    QStringList values;
    for (ClampedText *value : rux->findChildren<ClampedText *>(u"meter.stat.value"_s))
        values.append(value->text());
    // The count falls back to 0 and the two amounts to a dash, the same split as in the week's
    // cells.
    EXPECT_EQ(values, (QStringList {u"0"_s, u"\u2014"_s, u"\u2014"_s}));
}

// The total is written even at zero, so a task has a line in any case. The other parts appear once
// they are above zero.
TEST(TokenLine, LeavesOutWhatIsZeroOrMissing)
{
    MeterTask task;
    EXPECT_EQ(MeterSections::tokenLine(task), QStringList {u"0 tokens"_s});
    // Zero has to give the same line as a missing value; testing for presence alone would add
    // "sub-agents 0".
    task.subagentTokens = 0;
    task.codexTokens = 0;
    task.ruxPicks = 0;
    EXPECT_EQ(MeterSections::tokenLine(task), QStringList {u"0 tokens"_s});
    task.claudeTokens = 15320;
    task.subagentTokens = 4000;
    task.codexTokens = 2400000;
    task.ruxPicks = 3;
    // Amounts are shortened, 15320 to 15K and 2400000 to 2.4M, and the Rux picks are a plain count
    // with a multiplication sign.
    EXPECT_EQ(MeterSections::tokenLine(task),
        (QStringList {u"15K tokens"_s, u"sub-agents 4K"_s, u"Codex 2.4M"_s, u"Rux \u00D73"_s}));
}

// Goes from the record to the page: three tasks with fewer and fewer fields, then a click that has
// to lead to the right task.
TEST_F(Language, TaskRowPillsAndItsLinkOpenTheTask)
{
    // Task 512 has a cost of 8 and the week a factor of 0.25, which gives $2.00 Max. Its engine is
    // there but empty, 513 has an engine and no cost, and 514 has nothing but its id.
    const Plugin plugin = record(QByteArray(R"({"id":"task-token-meter","week":{"max_share":0.25},"tasks":[
        {"task_id":512,"engine":"","effort":"high","cost_usd":8,"title":"Fix **it**"},
        {"task_id":513,"engine":"codex"},{"task_id":514}]})"));
    auto *stack = new PageStack(new TaskMeterView(plugin), u"Meter"_s, u"meter"_s);
    // Takes ownership of the stack, which in turn holds the page; the bare pointer is kept for its
    // own methods.
    std::unique_ptr<QWidget> window(stack);
    // Tall enough for all three rows, since the list makes the rows near the visible part and no
    // others.
    stack->resize(520, 3000);
    stack->show();
    auto *page = qobject_cast<TaskMeterView *>(stack->root());
    // Waits for the last row, as rows may be made after the show, in a later turn of the event
    // loop.
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QAbstractButton *>(u"meter.task.514"_s); }));
    QWidget *first = page->findChild<QAbstractButton *>(u"meter.task.512"_s);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->findChild<QWidget *>(u"meter.task.engine"_s)); // an empty engine gets no pill
    EXPECT_TRUE(first->findChild<QWidget *>(u"meter.task.effort"_s));
    EXPECT_EQ(first->findChild<QLabel *>(u"meter.task.cost"_s)->text(), u"$8.00"_s);
    EXPECT_EQ(first->findChild<QLabel *>(u"meter.task.max"_s)->text(), u"$2.00 Max"_s);
    QWidget *second = page->findChild<QAbstractButton *>(u"meter.task.513"_s);
    EXPECT_TRUE(second->findChild<QWidget *>(u"meter.task.engine"_s));
    EXPECT_FALSE(second->findChild<QLabel *>(u"meter.task.max"_s)); // no cost, no Max figure
    // A divider after every entry but the last.
    const qsizetype dividers = page->findChildren<QWidget *>(u"meter.tasks.divider"_s).size();
    EXPECT_EQ(dividers, 2);
    EXPECT_FALSE(page->findChild<QWidget *>(u"meter.tasks.empty"_s));
    qobject_cast<QAbstractButton *>(first)->click();
    // The depth counts pages above the root, so one click gives 1.
    ASSERT_EQ(stack->depth(), 1);
    auto *detail = qobject_cast<TaskDetail *>(stack->current());
    ASSERT_TRUE(detail);
    // The detail page knows tasks by an id with the prefix "p-", so the number 512 of the record
    // has to be turned into that form.
    EXPECT_EQ(detail->id(), u"p-512"_s);
}

// A missing list and an empty one have to look the same.
TEST_F(Language, NoTasksShowsThePlaceholder)
{
    for (const char *json : {R"({"id":"task-token-meter"})", R"({"id":"task-token-meter","tasks":[]})"}) {
        std::unique_ptr<Card> card(MeterSections::tasks(record(QByteArray(json))));
        EXPECT_TRUE(card->findChild<QWidget *>(u"meter.tasks.empty"_s)) << json;
    }
}

// ---- the money block

struct UsdCase
{
    const char *name;
    std::optional<double> value;
    QString shown;
};

class MoneyUsd : public testing::TestWithParam<UsdCase>
{
};

// These are the rules of the money block. A missing amount gives a dash here, though the block
// itself may show $0 in its place.
TEST_P(MoneyUsd, WritesTheBlocksAmounts)
{
    EXPECT_EQ(MeterSections::usd(GetParam().value), GetParam().shown);
}

// Exactly zero is the bare $0, small amounts get two decimals, 0.456 to $0.46, and 150 loses them.
// The minus sign stands after the dollar sign.
INSTANTIATE_TEST_SUITE_P(Rows, MoneyUsd,
    testing::Values(UsdCase {"zero", 0.0, u"$0"_s}, UsdCase {"cents", 0.456, u"$0.46"_s},
        UsdCase {"negative", -0.2, u"$-0.20"_s}, UsdCase {"dollars", 12.5, u"$12.50"_s},
        UsdCase {"hundreds", 150.0, u"$150"_s}, UsdCase {"missing", std::nullopt, u"\u2014"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A price keeps the decimals it needs and no more: 3.0 is $3 and 0.075 stays whole, where two
// decimals would spoil it. A missing price or half of one reads $0.
TEST(MoneyPer, WritesInputAndOutputShortest)
{
    using Price = MeterEfficiency::Price;
    EXPECT_EQ(MeterSections::per(Price {3.0, 15.0, std::nullopt}), u"$3 / $15"_s);
    EXPECT_EQ(MeterSections::per(Price {0.3, 1.5, std::nullopt}), u"$0.3 / $1.5"_s);
    EXPECT_EQ(MeterSections::per(Price {0.075, std::nullopt, std::nullopt}), u"$0.075 / $0"_s);
    EXPECT_EQ(MeterSections::per(std::nullopt), u"$0 / $0"_s);
}

// The saving decides whether there is a line. A missing first amount is just a dash in it.
TEST(MoneyReprice, OnlyWithTheSaving)
{
    using Reprice = MeterEfficiency::Reprice;
    // The percentage is the record's own saving and is not worked out from the amounts: the next
    // check keeps 120 and 24, which would make 80%, and prints <1% for a saving of 0.004.
    EXPECT_EQ(MeterSections::repricing(Reprice {120.0, 24.0, 0.8}), u"$120 \u2192 $24.00  \u221280%"_s);
    EXPECT_EQ(MeterSections::repricing(Reprice {120.0, 24.0, 0.004}), u"$120 \u2192 $24.00  \u2212<1%"_s);
    EXPECT_EQ(
        MeterSections::repricing(Reprice {std::nullopt, 24.0, 0.0}), u"\u2014 \u2192 $24.00  \u22120%"_s);
    EXPECT_EQ(MeterSections::repricing(Reprice {120.0, 24.0, std::nullopt}), std::nullopt);
    EXPECT_EQ(MeterSections::repricing(std::nullopt), std::nullopt);
}

TEST_F(Language, MoneyBlockWithoutEfficiency)
{
    std::unique_ptr<QWidget> block(MeterSections::money(std::nullopt));
    QStringList values;
    for (ClampedText *value : block->findChildren<ClampedText *>(u"meter.stat.value"_s))
        values.append(value->text());
    // Missing amounts read $0 in these three cells, where usd() alone would give a dash.
    EXPECT_EQ(values, (QStringList {u"$0"_s, u"$0"_s, u"$0"_s}));
    QStringList prices;
    for (QLabel *price : block->findChildren<QLabel *>(u"meter.price.value"_s))
        prices.append(price->text());
    // Two of the prices fall back to $0 / $0 and the third to a dash.
    EXPECT_EQ(prices, (QStringList {u"$0 / $0"_s, u"$0 / $0"_s, u"\u2014"_s}));
    EXPECT_FALSE(block->findChild<QWidget *>(u"meter.reprice"_s));
    // The side after the switch has zero tasks here, and the amounts still show: this block does
    // not wait for afterOpen() as the comparison does. The middle amount is absent from the JSON
    // and reads $0.
    std::unique_ptr<QWidget> since(MeterSections::money(
        efficiencyOf(R"({"sonnet55_since_switch":{"usd":21.4,"saved_usd":0.5},"after":{"tasks":0}})")));
    // The list is used a second time, so the three values from the first block have to go.
    values.clear();
    for (ClampedText *value : since->findChildren<ClampedText *>(u"meter.stat.value"_s))
        values.append(value->text());
    EXPECT_EQ(values, (QStringList {u"$21.40"_s, u"$0"_s, u"$0.50"_s}));
}

// ---- the efficiency comparison

TEST(AfterSide, OpensOnlyWithTasksAboveZero)
{
    // A missing part, a missing side, a missing count and a count of zero all keep the side
    // closed, even when the side has other figures.
    EXPECT_FALSE(MeterSections::afterOpen(std::nullopt));
    EXPECT_FALSE(MeterSections::afterOpen(efficiencyOf(R"({})")));
    EXPECT_FALSE(MeterSections::afterOpen(efficiencyOf(R"({"after":{"cost_per_task":3}})")));
    EXPECT_FALSE(MeterSections::afterOpen(efficiencyOf(R"({"after":{"tasks":0,"cost_per_task":3}})")));
    EXPECT_TRUE(MeterSections::afterOpen(efficiencyOf(R"({"after":{"tasks":3}})")));
    // The cost of 3 after the switch is in the record but has to stay hidden, as a mean over zero
    // tasks says nothing. The side before the switch is not affected.
    const QList<EfficiencyRow> closed = MeterSections::rows(
        efficiencyOf(R"({"before":{"cost_per_task":4},"after":{"tasks":0,"cost_per_task":3}})"));
    ASSERT_EQ(closed.size(), 6);
    EXPECT_EQ(closed[0].before, 4.0);
    for (const EfficiencyRow &row : closed)
        EXPECT_EQ(row.now, std::nullopt) << row.title.toStdString();
    // Once open, each row takes its own field: row 0 stays empty because this record has no cost,
    // while row 2 shows the tokens.
    const QList<EfficiencyRow> open = MeterSections::rows(
        efficiencyOf(R"({"before":{"tokens_per_task":15320},"after":{"tasks":3,"tokens_per_task":9000}})"));
    EXPECT_EQ(open[0].now, std::nullopt);
    EXPECT_EQ(open[2].now, 9000.0);
    // Tokens per task are compared but not judged, so a fall gets no green.
    EXPECT_FALSE(open[2].judged);
    EXPECT_EQ(open[2].text(open[2].before), u"15K"_s);
}

// Takes a share from 0 to 1. The form <1% is for small values above zero, so it stays apart from a
// true 0%; a missing share is a dash.
TEST(PercentText, Examples)
{
    EXPECT_EQ(MeterSections::percentText(0.004), u"<1%"_s);
    EXPECT_EQ(MeterSections::percentText(0.0), u"0%"_s);
    EXPECT_EQ(MeterSections::percentText(0.456), u"46%"_s);
    EXPECT_EQ(MeterSections::percentText(1.0), u"100%"_s);
    EXPECT_EQ(MeterSections::percentText(-0.2), u"-20%"_s);
    EXPECT_EQ(MeterSections::percentText(std::nullopt), u"\u2014"_s);
}

struct DayCase
{
    const char *name;
    QString day;
    // The moment of the switch in seconds since 1970, which may fall in the middle of a day.
    std::optional<double> cutover;
    bool green;
};

class SwitchDay : public testing::TestWithParam<DayCase>
{
};

// A day counts from the switch on when its end, midnight UTC after it, lies later than the switch.
// The day of the switch itself is therefore green even though part of it came before.
TEST_P(SwitchDay, GreenFromTheDayThatEndsAfterTheSwitch)
{
    EXPECT_EQ(MeterSections::fromSwitch(GetParam().day, GetParam().cutover), GetParam().green);
}

// 2025-03-07 00:00 UTC is 1741305600.
constexpr double march7 = 1741305600;

// With the switch at midnight, 2025-03-06 ends at 1741305600, exactly the switch and not after it,
// so it is not green. The early switch guards another trap: an unreadable day reads as 0, whose
// end, 86400, lies after 3600, so comparing alone would make it green. It has to be turned away
// first. Not-a-number gives no green day either.
INSTANTIATE_TEST_SUITE_P(Rows, SwitchDay,
    testing::Values(DayCase {"afternoon_own_day", u"2025-03-07"_s, march7 + 15 * 3600, true},
        DayCase {"afternoon_day_before", u"2025-03-06"_s, march7 + 15 * 3600, false},
        DayCase {"afternoon_day_after", u"2025-03-08"_s, march7 + 15 * 3600, true},
        // At midnight the switch day is green, the day before it is not.
        DayCase {"midnight_own_day", u"2025-03-07"_s, march7, true},
        DayCase {"midnight_day_before", u"2025-03-06"_s, march7, false},
        DayCase {"unreadable_day", u"unknown"_s, march7, false},
        DayCase {"unreadable_day_early_switch", u"unknown"_s, 3600.0, false},
        DayCase {"no_cutover", u"2025-03-08"_s, std::nullopt, false},
        DayCase {"cutover_not_a_number", u"2025-03-08"_s, std::numeric_limits<double>::quiet_NaN(), false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Language, ChartBarsAndLegend)
{
    // The switch, 1741359600, is 15:00 UTC on 2025-03-07. The days include one without a cost, one
    // that cannot be read and one with an absurd cost.
    const std::optional<MeterEfficiency> eff = efficiencyOf(R"({"cutover":1741359600,"after":{"tasks":16},
        "daily":[{"day":"2025-03-06","cost_usd":5},{"day":"2025-03-07"},{"day":"unknown","cost_usd":-3},
        {"day":"2025-03-08","cost_usd":1e300}]})");
    const BarChart::Data data = MeterSections::chartData(eff);
    // A label is the last two characters of the day, whatever they are: "unknown" gives "wn".
    EXPECT_EQ(data.labels, (QStringList {u"06"_s, u"07"_s, u"wn"_s, u"08"_s}));
    ASSERT_EQ(data.stacks.size(), 1);
    // A missing cost is 0, so each bar keeps its place under its label. The 1e300 is cut to 1e6,
    // which keeps the chart's scale usable, and -3 passes through unchanged.
    EXPECT_EQ(data.stacks[0].values, (QList<double> {5, 0, -3, 1e6}));
    const QColor accent = Skins::current().accent.resolve();
    const QColor green = Ink::green().resolve();
    EXPECT_EQ(data.stacks[0].toneAt(0).resolve(), accent);
    // The switch day itself is green, and the unreadable day after it goes back to the accent
    // although its neighbours are green.
    EXPECT_EQ(data.stacks[0].toneAt(1).resolve(), green);
    EXPECT_EQ(data.stacks[0].toneAt(2).resolve(), accent);
    EXPECT_EQ(data.stacks[0].toneAt(3).resolve(), green);
    EXPECT_EQ(data.height, 150);
    EXPECT_EQ(data.spoken, u"Cost per day"_s);
    // The record has no side before the switch, so that count reads 0.
    EXPECT_EQ(
        MeterSections::legend(eff), u"Green: the switch day on. 16 tasks since, 0 in the week before"_s);
    EXPECT_EQ(MeterSections::legend(std::nullopt),
        u"Green: the switch day on. 0 tasks since, 0 in the week before"_s);
    // Compares just the beginning of the sentence, up to where the number of days is settled.
    // Without a baseline the number is 7.
    EXPECT_EQ(
        MeterSections::subtitle(efficiencyOf(R"({"baseline_days":14})")).left(20), u"The 14 days before t"_s);
    EXPECT_EQ(MeterSections::subtitle(std::nullopt).left(11), u"The 7 days "_s);
    // Without a cutover every bar is the accent.
    const BarChart::Data plain
        = MeterSections::chartData(efficiencyOf(R"({"daily":[{"day":"2025-03-08"}]})"));
    EXPECT_EQ(plain.stacks[0].toneAt(0).resolve(), accent);
}

// ---- the page

const Plugin &demo()
{
    // Decoded once and shared by reference, so tests have to treat it as read-only. Some gaps are
    // deliberate: "ultra" has no median, one day is unreadable and one has no cost, and seven
    // agents are more than the bar holds. The Hebrew title tries text that runs the other way.
    static const Plugin plugin = record(QByteArray(R"({"id":"task-token-meter",
        "week":{"tasks":37,"claude_tokens":48200000,"codex_tokens":3100000,"cost_usd":412.37,"median_task_usd":6.8,
          "max_share":0.18,"max_usd":74.23,"median_task_max_usd":1.22,"codex_quota_pct":41.26,
          "agents":[{"agent":"lead","tokens":30366000,"share":0.63},{"agent":"builder","tokens":9640000,"share":0.2},
            {"agent":"reviewer","tokens":3374000,"share":0.07},{"agent":"qa","tokens":2410000,"share":0.05},
            {"agent":"designer","tokens":1446000,"share":0.03},{"agent":"scribe","tokens":771000,"share":0.016},
            {"agent":"scout","tokens":193000,"share":0.004}],
          "by_effort":{"auto":{"tasks":5,"median_usd":4.2},"low":{"tasks":9,"median_usd":0.95},
            "high":{"tasks":14,"median_usd":8.4},"ultra":{"tasks":1}},
          "worker_picks":{"picks":12,"changed":3,"fallbacks":1}},
        "today":{"tasks":4,"cost_usd":38.9},
        "rux":{"calls":1290,"cost_usd":0.84,"saved_usd":12.5},
        "tasks":[{"task_id":815,"title":"Invoice export as **CSV**","engine":"claude","effort":"high","cost_usd":9.4,
            "claude_tokens":1100000,"subagent_tokens":420000,"rux_picks":3},
          {"task_id":814,"title":"תיקון **דף התשלום** בעברית","engine":"claude","effort":"medium","cost_usd":4.75,
            "claude_tokens":610000},
          {"task_id":813,"title":"Port the importer","engine":"codex","effort":"xhigh","cost_usd":0,
            "codex_tokens":2400000}],
        "efficiency":{"cutover":1741359600,"baseline_days":7,
          "before":{"tasks":41,"tokens_per_task":1270000,"cost_per_task":10.95,"minutes_per_task":18.4,
            "completion_rate":0.8,"first_pass_rate":0.62,"sonnet_subagent_share":0.04},
          "after":{"tasks":16,"tokens_per_task":1275000,"cost_per_task":6.1,"minutes_per_task":15.2,
            "completion_rate":0.86,"first_pass_rate":0.58,"sonnet_subagent_share":0.91,
            "usd_by_model":{"opus":74.9}},
          "daily":[{"day":"2025-02-26","cost_usd":61.2},{"day":"2025-02-27","cost_usd":58.4},
            {"day":"2025-02-28","cost_usd":72.9},{"day":"2025-03-01","cost_usd":66.1},{"day":"2025-03-02","cost_usd":49.8},
            {"day":"2025-03-03","cost_usd":70.3},{"day":"unknown","cost_usd":64.7},{"day":"2025-03-05"},
            {"day":"2025-03-06","cost_usd":55.2},{"day":"2025-03-07","cost_usd":31.4},{"day":"2025-03-08","cost_usd":28.8},
            {"day":"2025-03-09","cost_usd":26.5},{"day":"2025-03-10","cost_usd":22.1},{"day":"2025-03-11","cost_usd":12.1}],
          "prices":{"sonnet":{"input":3,"output":15,"cache_read":0.3},"opus":{"input":15,"output":75,"cache_read":1.5}},
          "baseline_subagents_at_sonnet":{"opus_usd":120,"at_sonnet_usd":24,"saving":0.8},
          "sonnet55_since_switch":{"usd":21.4,"at_opus_usd":107,"saved_usd":85.6}}})"));
    return plugin;
}

TEST_F(Language, PageHoldsSixCardsInOrder)
{
    TaskMeterView page(demo());
    page.resize(520, 4000);
    page.show();
    // Checked right after the show with no waiting, so the page has to be complete from the record
    // it was given.
    EXPECT_EQ(page.screen()->failure(), QString());
    EXPECT_FALSE(page.screen()->loading());
    QStringList order;
    // Children come in the order they were added to the tree, which stands here for the order on
    // the page. Cards without the prefix are passed over.
    for (Card *card : page.findChildren<Card *>())
        if (card->objectName().startsWith(u"meter."_s))
            order.append(card->objectName());
    EXPECT_EQ(order,
        (QStringList {u"meter.efficiency"_s, u"meter.week"_s, u"meter.agents"_s, u"meter.efforts"_s,
            u"meter.rux"_s, u"meter.tasks"_s}));
    EXPECT_EQ(page.findChildren<QWidget *>(u"meter.efficiency.row"_s).size(), 6);
    EXPECT_FALSE(page.findChild<QWidget *>(u"meter.efficiency.collecting"_s));
    EXPECT_TRUE(page.findChild<QWidget *>(u"meter.reprice"_s));
    auto *chart = page.findChild<BarChart *>(u"meter.efficiency.chart"_s);
    ASSERT_TRUE(chart);
    // One bar for each of the record's 14 days, the unreadable one and the one without a cost
    // included.
    EXPECT_EQ(chart->data().count(), 14);
    EXPECT_EQ(page.findChild<QLabel *>(u"meter.week.today"_s)->text(), u"Today: $38.90 \u00B7 4 tasks"_s);
    QStringList efforts;
    // The prefix "meter.effort." has 13 characters, so mid(13) leaves the level. The label
    // "meter.effort.max" inside a row carries the same prefix and has to be left out; a level
    // called "max" in the demo record would be dropped with it.
    for (QWidget *row : page.findChild<QWidget *>(u"meter.efforts"_s)->findChildren<QWidget *>())
        if (row->objectName().startsWith(u"meter.effort."_s) && row->objectName() != u"meter.effort.max"_s)
            efforts.append(row->objectName().mid(13));
    EXPECT_EQ(efforts, (QStringList {u"low"_s, u"high"_s, u"auto"_s, u"ultra"_s}));
    // The week has a factor, but "ultra" has no median to multiply, so its row has no Max figure.
    EXPECT_EQ(page.findChild<QWidget *>(u"meter.effort.ultra"_s)->findChild<QLabel *>(u"meter.effort.max"_s),
        nullptr);
}

// Covers a record without efficiency and one whose later side has figures but zero tasks; the two
// have to look alike.
TEST_F(Language, CollectingNoteWhileTheAfterSideIsClosed)
{
    for (const char *json : {R"({"id":"task-token-meter"})",
             R"({"id":"task-token-meter","efficiency":{"after":{"tasks":0,"cost_per_task":2}}})"}) {
        std::unique_ptr<Card> card(MeterSections::efficiency(record(QByteArray(json))));
        EXPECT_TRUE(card->findChild<QWidget *>(u"meter.efficiency.collecting"_s)) << json;
        const QList<QLabel *> nows = card->findChildren<QLabel *>(u"meter.efficiency.row.now"_s);
        // Without this the loop below would pass on a card that has no such labels.
        EXPECT_FALSE(nows.isEmpty()) << json;
        for (QLabel *now : nows)
            EXPECT_EQ(now->text(), u"\u2014"_s) << json;
        // The chart is in the card even with nothing to draw.
        EXPECT_EQ(card->findChild<BarChart *>()->data().count(), 0);
    }
    std::unique_ptr<Card> open(MeterSections::efficiency(
        record(QByteArray(R"({"id":"task-token-meter","efficiency":{"after":{"tasks":3}}})"))));
    EXPECT_FALSE(open->findChild<QWidget *>(u"meter.efficiency.collecting"_s));
}

TEST_F(Language, HebrewPageKeepsTheChartAndTheBarLeftToRight)
{
    // Language and direction are set before the page is built, so its texts and layouts are made
    // for Hebrew from the start.
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    TaskMeterView page(demo());
    page.resize(520, 4000);
    page.show();
    EXPECT_EQ(page.layoutDirection(), Qt::RightToLeft);
    // The page is mirrored, but time in the chart and shares in the bar still run from the left,
    // so both have to set their own direction.
    EXPECT_EQ(page.findChild<BarChart *>()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page.findChild<MeterShareBar *>()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page.findChild<QLabel *>(u"meter.week.today"_s)->text(), u"היום: $38.90 \u00B7 4 משימות"_s);
}

// A record far past anything the service sends draws without stalling, and its bars stay inside.
TEST_F(Language, HugeAndWildRecordStaysReadable)
{
    // Costs go round in threes, -5, 1e300 and 2.5, so ordinary rows stand between wild ones.
    QJsonArray tasks;
    for (int k = 0; k < 500; ++k)
        tasks.append(QJsonObject {{u"task_id"_s, k}, {u"title"_s, u"Task "_s + QString::number(k)},
            {u"cost_usd"_s, k % 3 == 0 ? -5.0 : (k % 3 == 1 ? 1e300 : 2.5)}, {u"claude_tokens"_s, k * 1000}});
    // Of each five days one costs 1e300 and one -40. The rest cost their own index, so the chart
    // has to fit sound values next to wild ones.
    QJsonArray daily;
    for (int k = 0; k < 400; ++k)
        daily.append(QJsonObject {{u"day"_s, QDate(2024, 1, 1).addDays(k).toString(u"yyyy-MM-dd"_s)},
            {u"cost_usd"_s, k % 5 == 0 ? 1e300 : (k % 5 == 1 ? -40.0 : double(k))}});
    QJsonObject levels;
    for (int k = 0; k < 1000; ++k)
        levels.insert(
            u"level-"_s + QString::number(k), QJsonObject {{u"tasks"_s, k}, {u"median_usd"_s, 1e300}});
    QJsonArray agents = manyAgents(200);
    // A share of 7.5 at index 1 falls among the first five, the ones the bar draws; further down
    // the list it would test nothing in the bar.
    agents[1] = QJsonObject {{u"agent"_s, u"big"_s}, {u"share"_s, 7.5}};
    QJsonObject week {{u"agents"_s, agents}, {u"by_effort"_s, levels}, {u"max_share"_s, 1e300},
        {u"cost_usd"_s, -1e300}, {u"codex_quota_pct"_s, 1e300}};
    const Plugin plugin = record(QJsonObject {{u"id"_s, u"task-token-meter"_s}, {u"week"_s, week},
        {u"tasks"_s, tasks}, {u"efficiency"_s, QJsonObject {{u"cutover"_s, 1.72e9}, {u"daily"_s, daily}}}});
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    // The record is decoded before the clock starts, so the budget covers building, showing and
    // painting.
    TaskMeterView page(plugin);
    page.resize(520, 900);
    page.show();
    auto *chart = page.findChild<BarChart *>();
    ASSERT_TRUE(chart);
    // Painting is part of the cost, and grab() makes it happen now instead of in some later turn.
    chart->grab();
    EXPECT_LT(clock.elapsed(), 5000);
    // Only the rows near the screen exist.
    EXPECT_LT(page.findChildren<QAbstractButton *>().size(), 100);
    // Works the geometry out again from the chart's own data, size and font, so the bars checked
    // are those of the chart on the page.
    const BarChart::Geometry g = BarChart::geometry(
        chart->data(), chart->size(), chart->font(), [](double v) { return QString::number(v); });
    ASSERT_FALSE(g.bars.isEmpty());
    int drawn = 0;
    for (const QRectF &bar : g.bars.at(0)) {
        // An empty bar has no extent to check. The count after the loop makes sure that not all of
        // them were skipped.
        if (bar.isEmpty())
            continue;
        ++drawn;
        // Half a pixel of slack at either end takes up rounding.
        EXPECT_GE(bar.top(), g.plot.top() - 0.5);
        EXPECT_LE(bar.bottom(), g.plot.bottom() + 0.5);
    }
    EXPECT_GT(drawn, 0) << "no bar of the hostile week is drawn";
    auto *bar = page.findChild<MeterShareBar *>();
    ASSERT_TRUE(bar);
    // Asks for the full growth of 1, because the page was just shown and the bar itself may still
    // be near its seed.
    const QList<QRectF> parts = MeterShareBar::segments(bar->agents(), QRectF(0, 0, bar->width(), 8), 1);
    EXPECT_FALSE(parts.isEmpty());
    for (const QRectF &part : parts)
        EXPECT_LE(part.right(), bar->width());
    // The page keeps its width: no figure pushes it wider than the window.
    EXPECT_LE(page.findChild<QWidget *>(u"meter.week"_s)->width(), 520);
}

// ---- how it looks

class MeterShots : public testing::TestWithParam<ShotCase>
{
protected:
    // Clears what a look may have changed: the stored appearance and language, the running
    // language and direction, and the palette. It runs after a skipped test too.
    void TearDown() override
    {
        Defaults::remove(u"qv.appearance"_s);
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Appearance::resetForTesting();
        QApplication::setPalette(QPalette());
    }
};

TEST_P(MeterShots, ThePage)
{
    // Comes before Shots is made and motion is reduced, so a skipped run leaves the motion setting
    // as it was.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"meter"_s);
    // Without it each bar would be caught near its seed, just after the show.
    Motion::setReduced(true);
    for (const auto &[name, plugin] : {std::pair {"page", demo()},
             std::pair {"empty", record(QByteArray(R"({"id":"task-token-meter"})"))}}) {
        TaskMeterView page(plugin);
        page.resize(520, 4400);
        page.show();
        // The whole page at once, not a screenful of its scroll.
        auto *scroll = page.findChild<QScrollArea *>();
        // heightForWidth() gives -1 for a widget whose height does not depend on its width, the
        // same value used when there is no scroll area. The page then stays at 4400.
        const int tall = scroll && scroll->widget() ? scroll->widget()->heightForWidth(500) : -1;
        if (tall > 0)
            page.resize(520, tall + 80);
        shots.save(page, QString::fromLatin1(name));
    }
    // TearDown of this fixture does not touch the motion setting, so it has to be put back here.
    Motion::setReduced(false);
}

INSTANTIATE_TEST_SUITE_P(Looks, MeterShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace task_meter_test
