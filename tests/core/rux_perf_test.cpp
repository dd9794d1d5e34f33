/*
 * Checks the texts and colours of performance figures: the model's name, a value written by its
 * unit, the change since last week and the day taken from a date. Figures are built by small
 * helpers, and a test then sets the fields its case needs. The unit and id steer RuxPerf::value,
 * while delta, good and prev steer RuxPerf::tone and RuxPerf::change, which must agree on whether
 * a delta counts. Many tests loop over three languages with a fixed region, so a difference
 * between passes comes from the language alone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/rux_perf.h"
#include "decision_looks.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// Without a unit the value is written as a plain count. The default id has no special form, unlike
// "automations", which can show a total.
RuxPerf::Figure figure(std::optional<QString> unit, QString id = u"time"_s)
{
    RuxPerf::Figure out;
    out.id = std::move(id);
    out.unit = std::move(unit);
    return out;
}

// ---- model

struct ModelCase
{
    const char *name;
    // Absent and empty differ: absent gives the default model's name, while an empty text comes
    // back empty.
    std::optional<QString> id;
    QString shown;
};

class RuxPerfModel : public testing::TestWithParam<ModelCase>
{
};

TEST_P(RuxPerfModel, NamesTheModel)
{
    EXPECT_EQ(RuxPerf::model(GetParam().id), GetParam().shown);
}

// The text after "claude-" is split at dashes and empty pieces are dropped; the first piece is
// capitalized and the rest are joined with points. So "claude--sonnet--4--1-" gives sonnet, 4 and
// 1, and then "Claude Sonnet 4.1". With one piece the blank after the name stays. With no pieces,
// or without the exact lower-case prefix, the id is returned unchanged.
INSTANTIATE_TEST_SUITE_P(Rows, RuxPerfModel,
    testing::Values(ModelCase {"haiku", u"claude-haiku-4-5"_s, u"Claude Haiku 4.5"_s},
        ModelCase {"singlePieceKeepsTheBlank", u"claude-opus"_s, u"Claude Opus "_s},
        ModelCase {"prefixAlone", u"claude-"_s, u"claude-"_s},
        ModelCase {"onlyDashes", u"claude---"_s, u"claude---"_s},
        ModelCase {"otherMaker", u"gpt-5"_s, u"gpt-5"_s},
        ModelCase {"absent", std::nullopt, u"Claude Haiku 5.5"_s},
        ModelCase {"emptyPiecesDropped", u"claude--sonnet--4--1-"_s, u"Claude Sonnet 4.1"_s},
        ModelCase {"capitalizedLowersTheRest", u"claude-HAIKU-4"_s, u"Claude Haiku 4"_s},
        ModelCase {"prefixIsCaseSensitive", u"Claude-haiku-4"_s, u"Claude-haiku-4"_s},
        ModelCase {"empty", u""_s, u""_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- value by unit

struct ValueCase
{
    const char *name;
    RuxPerf::Figure figure;
    // Absent, NaN, infinite and out-of-range values read as not measured. A count must fit in 64
    // bits: -9223372036854775808 is the lowest that does, while 9223372036854775808 is one past
    // the highest.
    std::optional<double> value;
    QString en;
    QString he;
    QString ru;
};

// For rows whose text has no words in it, so that the three languages share one expectation.
ValueCase same(const char *name, RuxPerf::Figure figure, std::optional<double> value, const QString &shown)
{
    return {name, std::move(figure), value, shown, shown, shown};
}

// With a total the value reads "3/7" in an isolate and without group separators, as in
// "11000/12000"; without one it falls back to a plain count.
RuxPerf::Figure automations(std::optional<qint64> of)
{
    RuxPerf::Figure out = figure(std::nullopt, u"automations"_s);
    out.of = of;
    return out;
}

class RuxPerfValue : public testing::TestWithParam<ValueCase>
{
};

TEST_P(RuxPerfValue, WritesTheFigureByItsUnit)
{
    const ValueCase &row = GetParam();
    for (const auto &[language, expected] : {std::pair {L::Language::En, row.en},
             std::pair {L::Language::He, row.he}, std::pair {L::Language::Ru, row.ru}}) {
        // The region stays American in each pass, so only the words may change.
        InLook in(language, QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(RuxPerf::value(row.figure, row.value), expected) << int(language);
    }
}

// A percent is a fraction times 100 with one decimal: 0.873 is 87.3%. That product must be finite
// too, so 1e307 reads as not measured although it is itself finite. Seconds get two decimals, with
// the word outside the isolate so that it follows the direction of its own language. Points carry
// a sign, and both zeros take a plus. Counts are cut toward zero, not rounded: 12.9 is 12 and
// -12.9 is -12. An unknown unit is written as a count.
INSTANTIATE_TEST_SUITE_P(Rows, RuxPerfValue,
    testing::Values(same("percent", figure(u"percent"_s), 0.873, ltrIsolated(u"87.3%"_s)),
        same("percentAboveOne", figure(u"percent"_s), 1.5, ltrIsolated(u"150.0%"_s)),
        ValueCase {"secondsWordOutsideTheIsolate", figure(u"seconds"_s), 1.234,
            ltrIsolated(u"1.23"_s) + u" s"_s, ltrIsolated(u"1.23"_s) + u" שנ׳"_s,
            ltrIsolated(u"1.23"_s) + u" с"_s},
        same("pointsZeroHasPlus", figure(u"points"_s), 0.0, ltrIsolated(u"+0.0"_s)),
        same("pointsNegativeZeroHasPlus", figure(u"points"_s), -0.0, ltrIsolated(u"+0.0"_s)),
        same("pointsNegative", figure(u"points"_s), -2.4, ltrIsolated(u"-2.4"_s)),
        same("countCutTowardZero", figure(std::nullopt), 12.9, u"12"_s),
        same("countNegativeCutTowardZero", figure(std::nullopt), -12.9, u"-12"_s),
        same("countUnknownUnit", figure(u"widgets"_s), 12345, u"12,345"_s),
        same("automationsOutOf", automations(7), 3, ltrIsolated(u"3/7"_s)),
        same("automationsOutOfNotGrouped", automations(12000), 11000, ltrIsolated(u"11000/12000"_s)),
        same("automationsWithoutTotal", automations(std::nullopt), 3, u"3"_s),
        same("usd", figure(u"usd"_s), 2.5, ltrIsolated(u"$2.50"_s)),
        same("lowestCount", figure(std::nullopt), -9223372036854775808.0, u"-9,223,372,036,854,775,808"_s),
        ValueCase {
            "absent", figure(u"percent"_s), std::nullopt, u"Not measured"_s, u"טרם נמדד"_s, u"Нет данных"_s},
        ValueCase {"countPastSixtyFourBits", figure(std::nullopt), 9223372036854775808.0, u"Not measured"_s,
            u"טרם נמדד"_s, u"Нет данных"_s},
        ValueCase {
            "countHuge", figure(std::nullopt), 1e300, u"Not measured"_s, u"טרם נמדד"_s, u"Нет данных"_s},
        ValueCase {
            "countNotANumber", figure(std::nullopt), nan, u"Not measured"_s, u"טרם נמדד"_s, u"Нет данных"_s},
        ValueCase {"percentInfinite", figure(u"percent"_s), infinity, u"Not measured"_s, u"טרם נמדד"_s,
            u"Нет данных"_s},
        ValueCase {"percentPastTheLargestReal", figure(u"percent"_s), 1e307, u"Not measured"_s, u"טרם נמדד"_s,
            u"Нет данных"_s},
        ValueCase {"secondsNotANumber", figure(u"seconds"_s), -nan, u"Not measured"_s, u"טרם נמדד"_s,
            u"Нет данных"_s},
        ValueCase {
            "usdNotANumber", figure(u"usd"_s), nan, u"Not measured"_s, u"טרם נמדד"_s, u"Нет данных"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RuxPerfValueRegion, OnlyCountsFollowTheRegion)
{
    InLook in(L::Language::En, QLocale(QLocale::German, QLocale::Germany));
    // Cut to 12345 and then grouped the German way, so the point here separates thousands and is
    // no decimal point.
    EXPECT_EQ(RuxPerf::value(figure(std::nullopt), 12345.6), u"12.345"_s);
    EXPECT_EQ(RuxPerf::value(figure(u"percent"_s), 0.873), ltrIsolated(u"87.3%"_s));
    // The seconds keep the comma for thousands and the point for decimals, although the region
    // would swap them.
    EXPECT_EQ(RuxPerf::value(figure(u"seconds"_s), 1234.5), ltrIsolated(u"1,234.50"_s) + u" s"_s);
    EXPECT_EQ(RuxPerf::value(automations(7), 3), ltrIsolated(u"3/7"_s));
}

// ---- tone and change

struct ChangeCase
{
    const char *name;
    // A fraction, not a percentage: 0.2 stands for 20%.
    std::optional<double> delta;
    // Only the exact text "down" makes a fall good; absent, "up" and "Down" leave a rise good.
    std::optional<QString> good;
    RuxPerf::Shade shade;
    QString words; // between the marks
};

class RuxPerfChange : public testing::TestWithParam<ChangeCase>
{
};

TEST_P(RuxPerfChange, ShadeAndLineFollowTheDelta)
{
    const ChangeCase &row = GetParam();
    RuxPerf::Figure kpi = figure(u"percent"_s);
    kpi.delta = row.delta;
    kpi.good = row.good;
    kpi.prev = 0.5; // the delta wins over the previous week
    const QString shown = ltrIsolated(row.words);
    // Hebrew puts the comparison before the number, English and Russian after it, so the expected
    // line is built per language.
    for (const auto &[language, expected] : {std::pair {L::Language::En, shown + u" on last week"_s},
             std::pair {L::Language::He, u"לעומת שבוע שעבר: "_s + shown},
             std::pair {L::Language::Ru, shown + u" к прошлой неделе"_s}}) {
        // A German region on purpose: the row with 12,346% would show a point if the percentage
        // followed the region.
        InLook in(language, QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(RuxPerf::tone(kpi), row.shade);
        EXPECT_EQ(RuxPerf::change(kpi), expected) << int(language);
    }
}

// A delta smaller than 0.005 either way is flat: a level arrow, 0% and the dim shade. Otherwise
// the arrow carries the direction and the number has no minus, so -0.126 becomes 12.6 and is shown
// as "↓ 13%". The shade is green when the direction is the good one and amber when it is not.
INSTANTIATE_TEST_SUITE_P(Rows, RuxPerfChange,
    testing::Values(
        ChangeCase {"belowHalfAPercentIsFlat", 0.004, std::nullopt, RuxPerf::Shade::Dim, u"→ 0%"_s},
        ChangeCase {"negativeBelowHalfAPercentIsFlat", -0.004, u"down"_s, RuxPerf::Shade::Dim, u"→ 0%"_s},
        // Exactly half a per cent moves; its percentage is an exact half, which goes to the even 0.
        ChangeCase {"halfAPercentMoves", 0.005, std::nullopt, RuxPerf::Shade::Green, u"↑ 0%"_s},
        ChangeCase {
            "halfAPercentUpIsWorseWhenLowerIsBetter", 0.005, u"down"_s, RuxPerf::Shade::Amber, u"↑ 0%"_s},
        ChangeCase {"downIsGoodWhenLowerIsBetter", -0.126, u"down"_s, RuxPerf::Shade::Green, u"↓ 13%"_s},
        ChangeCase {"downIsBadOtherwise", -0.126, std::nullopt, RuxPerf::Shade::Amber, u"↓ 13%"_s},
        ChangeCase {"upIsGood", 0.2, u"up"_s, RuxPerf::Shade::Green, u"↑ 20%"_s},
        ChangeCase {"goodIsCaseSensitive", -0.2, u"Down"_s, RuxPerf::Shade::Amber, u"↓ 20%"_s},
        ChangeCase {"largeGrouped", 123.456, std::nullopt, RuxPerf::Shade::Green, u"↑ 12,346%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(RuxPerfChangeFallback, LastWeekFromPrevAlone)
{
    RuxPerf::Figure kpi = figure(u"percent"_s);
    kpi.prev = 0.5;
    const QString before = ltrIsolated(u"50.0%"_s);
    for (const auto &[language, expected] : {std::pair {L::Language::En, u"Last week: "_s + before},
             std::pair {L::Language::He, u"שבוע שעבר: "_s + before},
             std::pair {L::Language::Ru, u"Прошлая неделя: "_s + before}}) {
        InLook in(language, QLocale(QLocale::English, QLocale::UnitedStates));
        // Last week's value alone gives no direction, so the shade stays dim although there is a
        // line to show.
        EXPECT_EQ(RuxPerf::tone(kpi), RuxPerf::Shade::Dim);
        EXPECT_EQ(RuxPerf::change(kpi), expected);
    }
}

TEST(RuxPerfChangeFallback, NoLineWithoutDeltaOrPrev)
{
    InLook in(L::Language::En, QLocale(QLocale::English, QLocale::UnitedStates));
    const RuxPerf::Figure kpi = figure(u"percent"_s);
    // No text at all rather than an empty one, so a caller can tell that there is no line.
    EXPECT_EQ(RuxPerf::change(kpi), std::nullopt);
    EXPECT_EQ(RuxPerf::tone(kpi), RuxPerf::Shade::Dim);
}

// A delta with no percentage to write moves nothing: the line falls back to the week before.
TEST(RuxPerfChangeFallback, UnwritableDeltaCountsAsAbsent)
{
    InLook in(L::Language::En, QLocale(QLocale::English, QLocale::UnitedStates));
    // 1e307 is finite, but times 100 it overflows to infinity, so it belongs with the unwritable
    // ones.
    for (const double delta : {nan, infinity, -infinity, 1e307}) {
        // Built anew for each delta; a prev left from the pass before would turn the absent line
        // below into a fallback line.
        RuxPerf::Figure kpi = figure(std::nullopt);
        kpi.delta = delta;
        EXPECT_EQ(RuxPerf::tone(kpi), RuxPerf::Shade::Dim) << delta;
        EXPECT_EQ(RuxPerf::change(kpi), std::nullopt) << delta;
        // A prev that is set but is NaN still brings the line, with "Not measured" in place of the
        // number.
        kpi.prev = nan;
        EXPECT_EQ(RuxPerf::change(kpi), u"Last week: Not measured"_s) << delta;
    }
}

// ---- dayOf

struct DayCase
{
    const char *name;
    QString date;
    QString day;
};

class RuxPerfDayOf : public testing::TestWithParam<DayCase>
{
};

TEST_P(RuxPerfDayOf, TakesTheLastPiece)
{
    EXPECT_EQ(RuxPerf::dayOf(GetParam().date), GetParam().day);
}

// Empty pieces between dashes are skipped, so "2025-" gives "2025" and not an empty day. When no
// piece is left, as in "--", the whole input comes back.
INSTANTIATE_TEST_SUITE_P(Rows, RuxPerfDayOf,
    testing::Values(DayCase {"date", u"2025-06-14"_s, u"14"_s},
        DayCase {"trailingDash", u"2025-"_s, u"2025"_s}, DayCase {"noDash", u"x"_s, u"x"_s},
        DayCase {"empty", u""_s, u""_s}, DayCase {"onlyDashes", u"--"_s, u"--"_s},
        DayCase {"hebrew", u"יום-ב"_s, u"ב"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
