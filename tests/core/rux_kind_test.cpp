/*
 * Checks how dollar amounts, token counts and decision averages are written under each look, a
 * pairing of interface language and region. Dollars keep US digits inside left-to-right isolates
 * whatever the look, while tokens and decisions take their separators from the region. The tables
 * are crossed with decisionLooks(), so a row added once runs under each look. Each test puts its
 * look in force through InLook before it formats anything, because the formatters are not passed a
 * language or region.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <tuple>

#include "core/rux_day.h"
#include "core/rux_kind.h"
#include "decision_looks.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace rux_kind_test_cases {

// The no-break space German puts before "Mio."; an ordinary space looks the same but would fail
// the comparison.
const QString nbsp = QString(QChar(0x00A0));

// ---- dollars: US digits in every language and region

struct DollarsCase
{
    const char *name;
    double amount;
    QString shown; // without the isolates
};

using rows::PrintTo; // a failing row prints as its name

class RuxKindDollars : public testing::TestWithParam<std::tuple<DollarsCase, DecisionLook>>
{
};

TEST_P(RuxKindDollars, WritesUsDigitsInAnIsolate)
{
    const auto &[row, look] = GetParam();
    InLook in(look);
    EXPECT_EQ(RuxKind::dollars(row.amount), ltrIsolated(row.shown));
}

INSTANTIATE_TEST_SUITE_P(Rows, RuxKindDollars,
    testing::Combine(
        testing::Values(DollarsCase {"thousands", 1234.5, u"$1,234.50"_s},
            DollarsCase {"quarter", 0.25, u"$0.25"_s}, DollarsCase {"belowACent", 0.0042, u"$0.0042"_s},
            DollarsCase {"trailingZeroKept", 0.009, u"$0.0090"_s},
            DollarsCase {"tinyTwoSignificant", 0.0000123, u"$0.000012"_s},
            DollarsCase {"tinyRoundsUp", 0.0000499, u"$0.000050"_s},
            DollarsCase {"edgeOfTinyTakesFourDigits", 0.00005, u"$0.0001"_s},
            DollarsCase {"zero", 0.0, u"$0.00"_s}, DollarsCase {"negativeZero", -0.0, u"$0.00"_s},
            DollarsCase {"negative", -3.0, u"-$3.00"_s},
            DollarsCase {"negativeTinyIsNotTiny", -0.00003, u"-$0.0000"_s},
            DollarsCase {"negativeThousandsRounded", -1234.567, u"-$1,234.57"_s},
            DollarsCase {"exactHalfCentToEven", 0.125, u"$0.12"_s},
            DollarsCase {"millions", 1234567.891, u"$1,234,567.89"_s}),
        testing::ValuesIn(decisionLooks())),
    [](const auto &row) {
        // The row's name alone would repeat for each look, and googletest needs unique names.
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

class RuxKindNotMeasured : public testing::TestWithParam<DecisionLook>
{
};

// Absent, and every amount that has no digits to show, reads as not measured in the language.
TEST_P(RuxKindNotMeasured, InTheInterfaceLanguage)
{
    const DecisionLook &look = GetParam();
    InLook in(look);
    const QString phrase = notMeasured(look.language);
    for (const std::optional<double> amount :
        {std::optional<double>(), std::optional(std::numeric_limits<double>::quiet_NaN()),
            std::optional(std::numeric_limits<double>::infinity()),
            std::optional(-std::numeric_limits<double>::infinity())}) {
        EXPECT_EQ(RuxKind::dollars(amount), phrase);
        EXPECT_EQ(RuxDay::decisions(amount), phrase);
    }
    // A token count is an integer, which has no NaN or infinity, so absence is the one case to
    // check.
    EXPECT_EQ(RuxKind::tokens(std::nullopt), phrase);
}

INSTANTIATE_TEST_SUITE_P(Looks, RuxKindNotMeasured, testing::ValuesIn(decisionLooks()),
    [](const auto &row) { return lookName(row.param); });

// A huge amount is still a number: written out in full, never an exponent or a crash.
TEST(RuxKindDollarsHuge, IsWrittenInFull)
{
    InLook in(decisionLooks().front());
    const QString shown = RuxKind::dollars(1e300);
    // 1e300 is stored as the nearest double, not as a round power of ten, so its exact digits turn
    // uneven after the first seventeen.
    EXPECT_TRUE(shown.startsWith(QChar(0x2066) + u"$1,000,000,000,000,000,052,504,760,255,204,420,248,704"_s))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u".00"_s + QChar(0x2069)));
    // Three characters: the opening isolate, then the minus, which stands before the dollar sign.
    EXPECT_EQ(RuxKind::dollars(-1e300).left(3), QChar(0x2066) + u"-$"_s);
}

// ---- tokens and decisions follow the region, not the language

struct RegionCase
{
    const char *name;
    // A double so that tokens and decisions can share this type; the token rows hold whole
    // numbers, as their test casts to qint64.
    double value;
    QString enUS;
    QString deDE;
};

class RuxKindTokens : public testing::TestWithParam<std::tuple<RegionCase, DecisionLook>>
{
};

TEST_P(RuxKindTokens, CompactInTheRegion)
{
    const auto &[row, look] = GetParam();
    InLook in(look);
    EXPECT_EQ(RuxKind::tokens(qint64(row.value)), look.german() ? row.deDE : row.enUS);
}

// German leaves 1234 in full and without a separator where English shortens it to 1.2K; its short
// form appears only in the millions row.
INSTANTIATE_TEST_SUITE_P(Rows, RuxKindTokens,
    testing::Combine(testing::Values(RegionCase {"zero", 0, u"0"_s, u"0"_s},
                         RegionCase {"belowAThousand", 950, u"950"_s, u"950"_s},
                         RegionCase {"thousands", 1234, u"1.2K"_s, u"1234"_s},
                         RegionCase {"millions", 5600000, u"5.6M"_s, u"5,6"_s + nbsp + u"Mio."_s},
                         RegionCase {"negative", -1234, u"-1.2K"_s, u"-1234"_s}),
        testing::ValuesIn(decisionLooks())),
    [](const auto &row) {
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

TEST(RuxKindTokensRange, EndsOfSixtyFourBitsAreCounts)
{
    // The expected text has comma groups and a T, so the first look must have an English region;
    // the order of decisionLooks() matters here.
    InLook in(decisionLooks().front());
    // T is the largest unit used, so 9,223,372,036,854,775,807 leaves 9,223,372 in front of it,
    // and that part is grouped.
    EXPECT_EQ(RuxKind::tokens(std::numeric_limits<qint64>::max()), u"9,223,372T"_s);
    // The lowest value has no positive counterpart in 64 bits, so code that negates it first would
    // overflow.
    EXPECT_EQ(RuxKind::tokens(std::numeric_limits<qint64>::min()), u"-9,223,372T"_s);
}

class RuxDayDecisions : public testing::TestWithParam<std::tuple<RegionCase, DecisionLook>>
{
};

TEST_P(RuxDayDecisions, OneDigitBelowTenWhenNotWhole)
{
    const auto &[row, look] = GetParam();
    InLook in(look);
    EXPECT_EQ(RuxDay::decisions(row.value), look.german() ? row.deDE : row.enUS);
}

// The digit is decided on the value before rounding: 9.96 is below ten, keeps one decimal and
// becomes 10.0, while 10.4 becomes 10. Whole values drop the decimal, so 3 stays 3. An exact half
// goes to the even neighbour, so 12.5 gives 12.
INSTANTIATE_TEST_SUITE_P(Rows, RuxDayDecisions,
    testing::Combine(
        testing::Values(RegionCase {"rounded", 2.46, u"2.5"_s, u"2,5"_s},
            RegionCase {"whole", 3, u"3"_s, u"3"_s}, RegionCase {"nearZero", 0.04, u"0.0"_s, u"0,0"_s},
            RegionCase {"roundsToTenKeepsADigit", 9.96, u"10.0"_s, u"10,0"_s},
            RegionCase {"tenAndMore", 10.4, u"10"_s, u"10"_s},
            RegionCase {"roundsUp", 12.6, u"13"_s, u"13"_s},
            RegionCase {"grouped", 1500, u"1,500"_s, u"1.500"_s},
            RegionCase {"negativeKeepsADigit", -2.5, u"-2.5"_s, u"-2,5"_s},
            RegionCase {"half", 2.5, u"2.5"_s, u"2,5"_s},
            RegionCase {"exactHalfToEven", 12.5, u"12"_s, u"12"_s},
            RegionCase {"largeGrouped", 123456789, u"123,456,789"_s, u"123.456.789"_s}),
        testing::ValuesIn(decisionLooks())),
    [](const auto &row) {
        return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
    });

// Money never takes the region's decimal comma, while the count beside it does.
TEST(RuxKindRegion, MoneyKeepsUsDigitsUnderADecimalComma)
{
    // An English interface with a German region, which shows that the separators come from the
    // region alone.
    InLook in(L::Language::En, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(RuxDay::decisions(2.5), u"2,5"_s);
    EXPECT_EQ(RuxKind::dollars(2.5), ltrIsolated(u"$2.50"_s));
}

TEST(RuxDayDecisionsHuge, IsWrittenInFull)
{
    InLook in(decisionLooks().front());
    const QString shown = RuxDay::decisions(1e300);
    EXPECT_EQ(shown.size(), 301 + 100); // 301 digits, a comma between each group of three
    EXPECT_TRUE(shown.startsWith(u"1,000,000,000,000,000,052,504"_s)) << shown.toStdString();
}

} // namespace rux_kind_test_cases
