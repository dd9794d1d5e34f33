/*
 * Checks the page's rules without loading anything: the order of priced systems, the sections
 * shown, the summary tiles and the count in a heading. Each group is a table of cases fed to one
 * parameterised test, which builds its records in memory, calls a static function of
 * LearningLoopsView and compares the result with the row. Rows that change a record do so through
 * a function applied to a fresh default, so cases do not affect one another. A new rule is usually
 * covered by adding a row; its name becomes part of the test's name.
 */
#include "decisions/learning_loops_view.h"

#include <QApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "core/lang.h"
#include "core/rux_kind.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace learning_loops_rules_test {

namespace {

// Builds the nested meter from the inside out, because each assignment copies: a cost set on `d7`
// after it was put into `perDay` would not reach the loop. Without a cost the loop gets no meter
// at all, so the code under test meets the outermost missing level, not just an empty cost.
LearningLoop costing(const QString &name, std::optional<double> cost)
{
    LearningLoop loop;
    loop.name = name;
    if (cost) {
        RuxPerDay d7;
        d7.costUsd = cost;
        RuxPerDays perDay;
        perDay.d7 = d7;
        RuxMeterBrief meter;
        meter.perDay = perDay;
        loop.meter = meter;
    }
    return loop;
}

QStringList names(const QList<LearningLoop> &loops)
{
    QStringList out;
    for (const LearningLoop &loop : loops)
        out << loop.name;
    return out;
}

// ---- the order of the lists

struct PricedCase
{
    // Becomes the suffix of the test's name, so it must be unique within its table and made of
    // ASCII letters, digits and underscores, as GoogleTest requires.
    const char *name;
    QString sort;
    QList<std::optional<double>> costs; // of loops "a", "b", "c" … in the service's order
    QStringList expected;
};

class Priced : public testing::TestWithParam<PricedCase>
{
};

TEST_P(Priced, OrdersByCostADayStablyOrKeepsTheServiceOrder)
{
    QList<LearningLoop> loops;
    // Names follow the position in the service's order: four costs give "a", "b", "c" and "d". The
    // expected list therefore shows directly where each system moved.
    for (qsizetype i = 0; i < GetParam().costs.size(); ++i)
        loops << costing(QString(QChar(char16_t(u'a' + i))), GetParam().costs.at(i));
    EXPECT_EQ(names(LearningLoopsView::priced(loops, GetParam().sort)), GetParam().expected);
}

// NaN compares false with every number, itself included, so a sort on raw values would have no
// consistent order. The table expects it to be treated as 0.
const double nan = std::numeric_limits<double>::quiet_NaN();

// With 0.5, none and 2.0, "high" gives c, a, b and "low" gives b, a, c, the missing cost counting
// as 0. Equal costs keep the service's order: 1, 0, 1 and none sorted low puts b and d first, both
// 0, then a and c, both 1. The sort value is matched exactly, so "HIGH", an empty value and a very
// long one leave the order alone.
INSTANTIATE_TEST_SUITE_P(Sorts, Priced,
    testing::Values(PricedCase {"high", u"high"_s, {0.5, std::nullopt, 2.0}, {u"c"_s, u"a"_s, u"b"_s}},
        PricedCase {"low_missing_counts_zero", u"low"_s, {0.5, std::nullopt, 2.0}, {u"b"_s, u"a"_s, u"c"_s}},
        PricedCase {"default", QString(), {0.5, std::nullopt, 2.0}, {u"a"_s, u"b"_s, u"c"_s}},
        PricedCase {"other_value", u"HIGH"_s, {0.5, std::nullopt, 2.0}, {u"a"_s, u"b"_s, u"c"_s}},
        PricedCase {"long_value", QString(10240, u'x'), {0.5, 2.0}, {u"a"_s, u"b"_s}},
        PricedCase {
            "equal_high_keeps_order", u"high"_s, {1.0, 3.0, 1.0, 1.0}, {u"b"_s, u"a"_s, u"c"_s, u"d"_s}},
        PricedCase {"equal_low_keeps_order", u"low"_s, {1.0, 0.0, 1.0, std::nullopt},
            {u"b"_s, u"d"_s, u"a"_s, u"c"_s}},
        PricedCase {
            "missing_after_positive", u"high"_s, {std::nullopt, 0.2, std::nullopt}, {u"b"_s, u"a"_s, u"c"_s}},
        PricedCase {
            "not_a_number_counts_zero", u"high"_s, {nan, 1e300, 0.5, nan}, {u"b"_s, u"c"_s, u"a"_s, u"d"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- which sections show

struct SectionCase
{
    const char *name;
    bool owner;
    // May be null, which leaves the page as a default payload.
    std::function<void(LearningLoopsPayload &)> change;
    QStringList expected;
};

class Sections : public testing::TestWithParam<SectionCase>
{
};

TEST_P(Sections, ShowByWhoAsksAndWhatThePageHolds)
{
    LearningLoopsPayload page;
    // Calling an empty std::function throws, so the rows given as nullptr must skip this step.
    if (GetParam().change)
        GetParam().change(page);
    EXPECT_EQ(LearningLoopsView::sections(page, GetParam().owner), GetParam().expected);
}

// `serving` is set in every case, so a hidden row can be put down to the number of models alone.
LearningLoopsPayload::FineTunes fineTunes(std::optional<qint64> models)
{
    LearningLoopsPayload::FineTunes out;
    out.models = models;
    out.serving = 1;
    return out;
}

// The keys of a page that holds nothing, top to bottom. The router's row stands even with no
// systems, and "empty" goes once a loop is listed, as the one_loop case shows.
const QStringList bare {u"hero"_s, u"sort"_s, u"systems"_s, u"system.rux-router"_s, u"empty"_s};

// The fine-tunes row needs both an owner and at least one model: 2 shows it, while 0, a missing
// count or a member asking does not. System 2 and the summary show as soon as their block is
// present, even with nothing in it, but an empty list of local models adds no section.
INSTANTIATE_TEST_SUITE_P(Pages, Sections,
    testing::Values(SectionCase {"bare_owner", true, nullptr, bare},
        SectionCase {"bare_member", false, nullptr, bare},
        SectionCase {"finetunes_owner", true, [](auto &p) { p.finetunes = fineTunes(2); },
            {u"hero"_s, u"finetunes"_s, u"sort"_s, u"systems"_s, u"system.rux-router"_s, u"empty"_s}},
        SectionCase {"finetunes_member", false, [](auto &p) { p.finetunes = fineTunes(2); }, bare},
        SectionCase {"finetunes_none_owner", true, [](auto &p) { p.finetunes = fineTunes(0); }, bare},
        SectionCase {"finetunes_missing_count_owner", true,
            [](auto &p) { p.finetunes = fineTunes(std::nullopt); }, bare},
        SectionCase {"system2_empty_block", false,
            [](auto &p) { p.system2 = LearningLoopsPayload::System2(); },
            {u"hero"_s, u"system2"_s, u"sort"_s, u"systems"_s, u"system.rux-router"_s, u"empty"_s}},
        SectionCase {"summary", false, [](auto &p) { p.summary = LearningLoopsPayload::Summary(); },
            {u"hero"_s, u"summary"_s, u"sort"_s, u"systems"_s, u"system.rux-router"_s, u"empty"_s}},
        SectionCase {"local_models", false,
            [](auto &p) {
                LocalModel model;
                model.name = u"nessa"_s;
                p.localModels = QList<LocalModel> {model};
            },
            {u"hero"_s, u"local-models"_s, u"sort"_s, u"systems"_s, u"system.rux-router"_s, u"empty"_s}},
        SectionCase {"local_models_empty", false, [](auto &p) { p.localModels = QList<LocalModel>(); }, bare},
        SectionCase {"one_loop", true, [](auto &p) { p.loops << costing(u"a"_s, std::nullopt); },
            {u"hero"_s, u"sort"_s, u"systems"_s, u"system.rux-router"_s}},
        SectionCase {"everything_owner", true,
            [](auto &p) {
                // All the optional sections at once, which fixes their order against one another;
                // with a loop listed there is no "empty" at the end.
                p.finetunes = fineTunes(1);
                p.system2 = LearningLoopsPayload::System2();
                p.summary = LearningLoopsPayload::Summary();
                LocalModel model;
                model.name = u"nessa"_s;
                p.localModels = QList<LocalModel> {model};
                p.manual = LearningLoopsPayload::Manual();
                p.loops << costing(u"a"_s, 1.0);
            },
            {u"hero"_s, u"finetunes"_s, u"manual"_s, u"system2"_s, u"summary"_s, u"local-models"_s, u"sort"_s,
                u"systems"_s, u"system.rux-router"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the totals

struct TileCase
{
    const char *name;
    std::function<void(LearningLoopsPayload::Summary &)> change;
    QStringList values; // the tiles' values in order
    // Left unset where colour is not the point of the case; the test then skips that check.
    std::optional<LearningLoopsView::Tile::Shade> lastShade = std::nullopt; // the last tile's colour
};

class Tiles : public testing::TestWithParam<TileCase>
{
protected:
    // The expected values contain English words, so the language is set before each case, whatever
    // an earlier test left behind.
    void SetUp() override { L::setCurrent(L::Language::En); }
};

TEST_P(Tiles, ShowTheTotalsByTheirRules)
{
    LearningLoopsPayload::Summary summary;
    // The starting point of the cases: three counts and no cost, which gives four tiles, the last
    // reading "Not measured".
    summary.active = 2;
    summary.monitoring = 1;
    summary.totalDecisions = 5200;
    if (GetParam().change)
        GetParam().change(summary);
    const QList<LearningLoopsView::Tile> tiles = LearningLoopsView::tiles(summary);
    QStringList values;
    for (const LearningLoopsView::Tile &tile : tiles)
        values << tile.value;
    EXPECT_EQ(values, GetParam().values);
    if (GetParam().lastShade) {
        // Taking the last of an empty list is invalid, so an empty result has to end the test
        // first.
        ASSERT_FALSE(tiles.isEmpty());
        EXPECT_EQ(tiles.last().shade, *GetParam().lastShade);
    }
}

// Wraps the amount in a left-to-right isolate (U+2066 to U+2069), so that "$12.50" keeps its order
// inside right-to-left text. The marks are part of the tile's value and have to be part of the
// expected one.
QString usd(const char *digits)
{
    return QChar(0x2066) + u"$"_s + QString::fromLatin1(digits) + QChar(0x2069);
}

using Shade = LearningLoopsView::Tile::Shade;

INSTANTIATE_TEST_SUITE_P(Summaries, Tiles,
    testing::Values(TileCase {"nothing_measured", nullptr, {u"2"_s, u"1"_s, u"5200"_s, u"Not measured"_s}},
        TileCase {"missing_counts", [](auto &s) { s.active.reset(); },
            {u"Not measured"_s, u"1"_s, u"5200"_s, u"Not measured"_s}},
        TileCase {"lower_bound",
            [](auto &s) {
                // Known to be incomplete, the total is a lower bound and gets a "≥" before it.
                // When completeness is missing, as in the next case, the amount stands plain.
                s.allCostUsd = 12.5;
                s.allCostComplete = false;
            },
            {u"2"_s, u"1"_s, u"5200"_s, u"\u2265 "_s + usd("12.50")}},
        TileCase {"complete_missing", [](auto &s) { s.allCostUsd = 12.5; },
            {u"2"_s, u"1"_s, u"5200"_s, usd("12.50")}},
        TileCase {"complete_true",
            [](auto &s) {
                // Both totals are present here, and the 12.50 wins over the 3.00.
                s.allCostUsd = 12.5;
                s.allCostComplete = true;
                s.totalCostUsd = 3.0;
            },
            {u"2"_s, u"1"_s, u"5200"_s, usd("12.50")}},
        TileCase {"total_fallback",
            [](auto &s) {
                // With no overall cost the tile falls back to the other total. It shows 3.00
                // without the "≥", although the completeness flag is false.
                s.totalCostUsd = 3.0;
                s.allCostComplete = false;
            },
            {u"2"_s, u"1"_s, u"5200"_s, usd("3.00")}},
        TileCase {"cost_a_day", [](auto &s) { s.costDayUsd = 0.5; },
            {u"2"_s, u"1"_s, u"5200"_s, u"Not measured"_s, usd("0.50")}},
        TileCase {"thirty_days_hide_without_rux_cost",
            [](auto &s) {
                // Savings and the number switched off do not bring up the 30-day tiles by
                // themselves; a Rux cost is what adds them.
                s.savedUsd30d = 4.0;
                s.off = 2;
            },
            {u"2"_s, u"1"_s, u"5200"_s, u"Not measured"_s}},
        TileCase {"thirty_days_none_off",
            [](auto &s) {
                // The 30-day cost adds three tiles after the first four: cost, savings and number
                // off. Savings were not given, so that tile says so, while a known 0 off is shown
                // as "0" in the ordinary colour.
                s.ruxCost30d = 1.0;
                s.off = 0;
            },
            {u"2"_s, u"1"_s, u"5200"_s, u"Not measured"_s, usd("1.00"), u"Not measured"_s, u"0"_s},
            Shade::Text},
        TileCase {"thirty_days_one_off",
            [](auto &s) {
                // One system off is enough to turn the last tile amber; with 0 or an unknown
                // number it stays in the text colour.
                s.ruxCost30d = 1.0;
                s.savedUsd30d = 4.0;
                s.off = 1;
            },
            {u"2"_s, u"1"_s, u"5200"_s, u"Not measured"_s, usd("1.00"), usd("4.00"), u"1"_s}, Shade::Amber},
        TileCase {"thirty_days_off_missing", [](auto &s) { s.ruxCost30d = 1.0; },
            {u"2"_s, u"1"_s, u"5200"_s, u"Not measured"_s, usd("1.00"), u"Not measured"_s, u"Not measured"_s},
            Shade::Text},
        TileCase {"huge_and_not_a_number",
            [](auto &s) {
                // A huge amount goes through the ordinary dollar format, while NaN counts as not
                // measured instead of being printed.
                s.allCostUsd = 1e300;
                s.costDayUsd = std::numeric_limits<double>::quiet_NaN();
            },
            {u"2"_s, u"1"_s, u"5200"_s, RuxKind::dollars(1e300), u"Not measured"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- section headings

struct HeaderCase
{
    const char *name;
    qint64 count;
    bool pill;
};

class Header : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(Header, CarriesItsCountInAPillFromOne)
{
    // The pointer owns the heading and deletes it, pill included, at the end of the test.
    std::unique_ptr<QWidget> header(
        LearningLoopsView::header(u"Rux systems"_s, GetParam().count, Skins::current().accent));
    const Pill *pill = header->findChild<Pill *>();
    // Ends the test when pill and expectation disagree, so the text is read just for headings that
    // should have a pill.
    ASSERT_EQ(pill != nullptr, GetParam().pill);
    if (pill) {
        EXPECT_EQ(pill->text(), QString::number(GetParam().count));
    }
}

// The edge lies between 0 and 1, and a negative count gets no pill either. The 2000 is expected as
// plain digits, without a thousands separator.
INSTANTIATE_TEST_SUITE_P(Counts, Header,
    testing::Values(HeaderCase {"zero", 0, false}, HeaderCase {"one", 1, true},
        HeaderCase {"many", 2000, true}, HeaderCase {"negative", -1, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace learning_loops_rules_test
