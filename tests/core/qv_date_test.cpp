#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

#include "core/qv_date.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace qv_date_test {

namespace {

struct DateCase
{
    const char *name;
    QString text;
    // Milliseconds since 1970 of the instant read; none when the text must be refused.
    std::optional<qint64> instant;
};

class QVDateParse : public testing::TestWithParam<DateCase>
{
};

TEST_P(QVDateParse, ReadsOnlyTheInternetForm)
{
    const std::optional<QDateTime> read = QVDate::parse(GetParam().text);
    ASSERT_EQ(read.has_value(), GetParam().instant.has_value());
    if (read) {
        EXPECT_EQ(read->toMSecsSinceEpoch(), *GetParam().instant);
        EXPECT_EQ(read->timeSpec(), Qt::UTC);
    }
}

// 2026-03-01T09:30:00Z
constexpr qint64 nineThirty = 1772357400000;

INSTANTIATE_TEST_SUITE_P(Rows, QVDateParse,
    testing::Values(DateCase {"utc", u"2026-03-01T09:30:00Z"_s, nineThirty},
        DateCase {"positiveOffset", u"2026-03-01T11:30:00+02:00"_s, nineThirty},
        DateCase {"negativeOffset", u"2026-03-01T04:00:00-05:30"_s, nineThirty},
        DateCase {"zeroOffset", u"2026-03-01T09:30:00+00:00"_s, nineThirty},
        DateCase {"millis", u"2026-03-01T09:30:00.250Z"_s, nineThirty + 250},
        DateCase {"oneDigitFraction", u"2026-03-01T09:30:00.5Z"_s, nineThirty + 500},
        DateCase {"microsCut", u"2026-03-01T09:30:00.999999Z"_s, nineThirty + 999},
        DateCase {"fractionAndOffset", u"2026-03-01T12:30:00.125+03:00"_s, nineThirty + 125},
        DateCase {"dayAcrossMidnight", u"2026-03-01T00:30:00+01:00"_s, nineThirty - 10 * 3600000},
        DateCase {"leapDay", u"2028-02-29T00:00:00Z"_s, 1835395200000},
        DateCase {"noZone", u"2026-03-01T09:30:00"_s, std::nullopt},
        DateCase {"noZoneWithFraction", u"2026-03-01T09:30:00.250"_s, std::nullopt},
        DateCase {"noSeconds", u"2026-03-01T09:30Z"_s, std::nullopt},
        DateCase {"dateOnly", u"2026-03-01"_s, std::nullopt},
        DateCase {"spaceForT", u"2026-03-01 09:30:00Z"_s, std::nullopt},
        DateCase {"lowerCaseZ", u"2026-03-01T09:30:00z"_s, std::nullopt},
        DateCase {"basicForm", u"20260301T093000Z"_s, std::nullopt},
        DateCase {"offsetWithoutColon", u"2026-03-01T11:30:00+0200"_s, std::nullopt},
        DateCase {"hourOnlyOffset", u"2026-03-01T11:30:00+02"_s, std::nullopt},
        DateCase {"commaFraction", u"2026-03-01T09:30:00,250Z"_s, std::nullopt},
        DateCase {"emptyFraction", u"2026-03-01T09:30:00.Z"_s, std::nullopt},
        DateCase {"hour24", u"2026-03-01T24:00:00Z"_s, std::nullopt},
        DateCase {"minute60", u"2026-03-01T09:60:00Z"_s, std::nullopt},
        DateCase {"second60", u"2026-03-01T09:30:60Z"_s, std::nullopt},
        DateCase {"february30", u"2026-02-30T09:30:00Z"_s, std::nullopt},
        DateCase {"notLeapYear", u"2026-02-29T09:30:00Z"_s, std::nullopt},
        DateCase {"month13", u"2026-13-01T09:30:00Z"_s, std::nullopt},
        DateCase {"offset24", u"2026-03-01T09:30:00+24:00"_s, std::nullopt},
        DateCase {"shortYear", u"26-03-01T09:30:00Z"_s, std::nullopt},
        DateCase {"leadingSpace", u" 2026-03-01T09:30:00Z"_s, std::nullopt},
        DateCase {"trailingText", u"2026-03-01T09:30:00Zjunk"_s, std::nullopt},
        DateCase {"arabicIndicDigits", u"٢٠٢٦-03-01T09:30:00Z"_s, std::nullopt},
        DateCase {"empty", QString(), std::nullopt}, DateCase {"word", u"tomorrow"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

class QVDateWholeSeconds : public testing::TestWithParam<DateCase>
{
};

TEST_P(QVDateWholeSeconds, RefusesFractionsAndReadsTheRestAsTheFullForm)
{
    const std::optional<QDateTime> read = QVDate::parseWholeSeconds(GetParam().text);
    ASSERT_EQ(read.has_value(), GetParam().instant.has_value());
    if (read) {
        EXPECT_EQ(read->toMSecsSinceEpoch(), *GetParam().instant);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, QVDateWholeSeconds,
    testing::Values(DateCase {"utc", u"2026-03-01T09:30:00Z"_s, nineThirty},
        DateCase {"offset", u"2026-03-01T11:30:00+02:00"_s, nineThirty},
        DateCase {"millis", u"2026-03-01T09:30:00.250Z"_s, std::nullopt},
        DateCase {"fractionAndOffset", u"2026-03-01T12:30:00.125+03:00"_s, std::nullopt},
        DateCase {"emptyFraction", u"2026-03-01T09:30:00.Z"_s, std::nullopt},
        DateCase {"blankForT", u"2026-03-01 09:30:00Z"_s, std::nullopt},
        DateCase {"noZone", u"2026-03-01T09:30:00"_s, std::nullopt},
        DateCase {"dateOnly", u"2026-03-01"_s, std::nullopt}, DateCase {"empty", QString(), std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace qv_date_test
