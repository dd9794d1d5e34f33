/*
 * Checks how numbers are written in two forms: US text that ignores the app's locale, and text
 * with the separators of a locale passed in. Each form has a table of rows and a parameterized
 * suite that hands the row's value to a writer and compares the text. Values that are not finite
 * give no text in either form. Separate tests cover 64-bit integers and shortened counts.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/numbers.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace numbers_region_test_cases {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
// Spelled by its code point because it looks like a plain space. German has it before the percent
// sign, and Russian between groups of digits as well.
const QString nbsp = QString(QChar(0x00A0));

// ---- US digits

struct UsCase
{
    const char *name;
    std::optional<QString> (*write)(double, int);
    double value;
    // Decimals for usFixed, significant digits for usSignificant; both have the same signature, so
    // one table serves them.
    int digits;
    std::optional<QString> shown;
};

class NumbersUs : public testing::TestWithParam<UsCase>
{
};

TEST_P(NumbersUs, WritesUsDigits)
{
    EXPECT_EQ(GetParam().write(GetParam().value, GetParam().digits), GetParam().shown);
}

// The US forms ignore every locale of the app.
TEST_P(NumbersUs, WhateverTheDefaultLocale)
{
    const QLocale saved;
    // German swaps point and comma, so a writer that used the default would give 1.234.567,89 in
    // the first row. The default is shared by the whole process and must be put back, or later
    // tests would run in German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::optional<QString> shown = GetParam().write(GetParam().value, GetParam().digits);
    QLocale::setDefault(saved);
    EXPECT_EQ(shown, GetParam().shown);
}

// Exact halves go to the even digit: 0.125 gives 0.12 and 0.375 gives 0.38. 2.675 is stored
// slightly below the half, so it gives 2.67. A carry keeps the number of significant digits:
// 0.0000999 becomes 0.00010, not 0.0001. The smallest double is about 4.94e-324, hence 323 zeros
// and then 49.
INSTANTIATE_TEST_SUITE_P(Rows, NumbersUs,
    testing::Values(UsCase {"grouped", &Numbers::usFixed, 1234567.891, 2, u"1,234,567.89"_s},
        UsCase {"threeDigitsUngrouped", &Numbers::usFixed, 999.5, 1, u"999.5"_s},
        UsCase {"fourDigitsGrouped", &Numbers::usFixed, 1000, 0, u"1,000"_s},
        UsCase {"negative", &Numbers::usFixed, -1234.567, 2, u"-1,234.57"_s},
        UsCase {"negativeZero", &Numbers::usFixed, -0.0, 2, u"0.00"_s},
        UsCase {"exactHalfToEvenDown", &Numbers::usFixed, 0.125, 2, u"0.12"_s},
        UsCase {"exactHalfToEvenUp", &Numbers::usFixed, 0.375, 2, u"0.38"_s},
        UsCase {"halfOfTwo", &Numbers::usFixed, 2.5, 0, u"2"_s},
        UsCase {"belowItsDecimal", &Numbers::usFixed, 2.675, 2, u"2.67"_s},
        UsCase {"noFraction", &Numbers::usFixed, 12.6, 0, u"13"_s},
        UsCase {"notANumber", &Numbers::usFixed, nan, 2, std::nullopt},
        UsCase {"infinite", &Numbers::usFixed, -infinity, 2, std::nullopt},
        UsCase {"twoSignificantTiny", &Numbers::usSignificant, 0.0000123, 2, u"0.000012"_s},
        UsCase {"twoSignificantKeepsZero", &Numbers::usSignificant, 0.00001, 2, u"0.000010"_s},
        UsCase {"significantWhole", &Numbers::usSignificant, 1234, 2, u"1,200"_s},
        UsCase {"significantSplit", &Numbers::usSignificant, 12.345, 3, u"12.3"_s},
        UsCase {"significantCarry", &Numbers::usSignificant, 0.0000999, 2, u"0.00010"_s},
        UsCase {"significantNegative", &Numbers::usSignificant, -0.0042, 1, u"-0.004"_s},
        UsCase {"significantZero", &Numbers::usSignificant, 0.0, 2, u"0.0"_s},
        UsCase {"significantSmallest", &Numbers::usSignificant, 5e-324, 2,
            u"0."_s + QString(323, u'0') + u"49"_s},
        UsCase {"significantNotANumber", &Numbers::usSignificant, nan, 2, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the region's digits

struct RegionCase
{
    const char *name;
    QLocale region;
    double value;
    int digits;
    QString decimal;
    // The value is already a percentage and is not multiplied: 0.125 gives 0.12%, not 12.5%.
    QString percent;
};

class NumbersRegion : public testing::TestWithParam<RegionCase>
{
};

TEST_P(NumbersRegion, WritesTheRegionsSeparators)
{
    const RegionCase &row = GetParam();
    EXPECT_EQ(Numbers::regionFixed(row.value, row.digits, row.region), row.decimal);
    EXPECT_EQ(Numbers::regionPercent(row.value, row.digits, row.region), row.percent);
}

// 12345.25 is an exact half at one decimal, so each region's text ends in the even 2; only the
// separators differ.
INSTANTIATE_TEST_SUITE_P(Rows, NumbersRegion,
    testing::Values(RegionCase {"enUS", QLocale(QLocale::English, QLocale::UnitedStates), 12345.25, 1,
                        u"12,345.2"_s, u"12,345.2%"_s},
        RegionCase {"deDE", QLocale(QLocale::German, QLocale::Germany), 12345.25, 1, u"12.345,2"_s,
            u"12.345,2"_s + nbsp + u"%"_s},
        RegionCase {"ruRU", QLocale(QLocale::Russian, QLocale::Russia), 12345.25, 1,
            u"12"_s + nbsp + u"345,2"_s, u"12"_s + nbsp + u"345,2"_s + nbsp + u"%"_s},
        RegionCase {
            "enUSTie", QLocale(QLocale::English, QLocale::UnitedStates), 0.125, 2, u"0.12"_s, u"0.12%"_s},
        RegionCase {"deDEWhole", QLocale(QLocale::German, QLocale::Germany), 1500, 0, u"1.500"_s,
            u"1.500"_s + nbsp + u"%"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(NumbersRegionEdges, NotFiniteIsNone)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const double value : {nan, infinity, -infinity}) {
        EXPECT_EQ(Numbers::regionFixed(value, 1, german), std::nullopt);
        EXPECT_EQ(Numbers::regionPercent(value, 1, german), std::nullopt);
    }
}

TEST(NumbersRegionEdges, IntegersAtTheEndsOfSixtyFourBits)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // A detour through double would round this to a number ending in 808. The smallest value below
    // has no positive counterpart in 64 bits, so negating it first would overflow.
    EXPECT_EQ(Numbers::regionInteger(std::numeric_limits<qint64>::max(), us), u"9,223,372,036,854,775,807"_s);
    EXPECT_EQ(
        Numbers::regionInteger(std::numeric_limits<qint64>::min(), us), u"-9,223,372,036,854,775,808"_s);
    EXPECT_EQ(Numbers::regionInteger(-12345, QLocale(QLocale::German, QLocale::Germany)), u"-12.345"_s);
}

TEST(NumbersRegionEdges, CompactFollowsTheRegion)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(Numbers::compact(950, us), u"950"_s);
    EXPECT_EQ(Numbers::compact(1234, us), u"1.2K"_s);
    // Rounding can change the unit: 999999 would round to 1000K, so it is shown as 1M, without an
    // empty decimal.
    EXPECT_EQ(Numbers::compact(999999, us), u"1M"_s);
    EXPECT_EQ(
        Numbers::compact(5600000, QLocale(QLocale::Russian, QLocale::Russia)), u"5,6"_s + nbsp + u"млн"_s);
}

} // namespace numbers_region_test_cases
