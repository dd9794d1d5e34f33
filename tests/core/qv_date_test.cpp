/*
 * Checks which date texts QVDate::parse accepts and which instant it reads from them. A
 * parameterized test parses the text of a row twice, once with the default rule and once with
 * Zoneless::Utc, and compares the results with the two expected values of that row. The two
 * columns differ just for texts without a zone, which the default refuses and Zoneless::Utc reads
 * as UTC. Rows do not depend on one another, so their order carries no meaning.
 */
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
    // Becomes the last part of the test's name, so it must be unique in the table and consist of
    // ASCII letters, digits or underscores, as GoogleTest requires.
    const char *name;
    QString text;
    // Milliseconds since 1970 of the instant read; none when the text must be refused.
    std::optional<qint64> instant;
    // The same where a time without a zone is the service's UTC.
    std::optional<qint64> zonelessUtc;
};

class QVDateParse : public testing::TestWithParam<DateCase>
{
};

TEST_P(QVDateParse, ReadsEveryInternetFormAndNothingElse)
{
    // ASSERT_EQ returns from the function it stands in, here the lambda, so a failed first check
    // still lets the second parse be checked. It also requires that the lambda return void.
    const auto check = [](const std::optional<QDateTime> &read, std::optional<qint64> expected) {
        // Presence is compared before the value: once both sides agree, a filled `read` guarantees
        // that `*expected` holds something.
        ASSERT_EQ(read.has_value(), expected.has_value());
        if (read) {
            EXPECT_EQ(read->toMSecsSinceEpoch(), *expected);
            // An equal instant does not prove this: 11:30 at +02:00 and 09:30 UTC have the same
            // milliseconds, yet the result must be expressed in UTC.
            EXPECT_EQ(read->timeSpec(), Qt::UTC);
        }
    };
    check(QVDate::parse(GetParam().text), GetParam().instant);
    check(QVDate::parse(GetParam().text, QVDate::Zoneless::Utc), GetParam().zonelessUtc);
}

// 2026-03-01T09:30:00Z
constexpr qint64 nineThirty = 1772357400000;
constexpr std::nullopt_t none = std::nullopt;

// Offsets are subtracted: 11:30 at +02:00 and 04:00 at -05:30 are both 09:30 UTC, and 00:30 at
// +01:00 is 23:30 UTC on 28 February, ten hours before nineThirty. Extra fraction digits are cut,
// not rounded, so .999999 adds 999 ms, while a single 5 adds 500; a run of 200 digits is refused.
// The day must exist: 29 February passes in 2028 and fails in 2026.
INSTANTIATE_TEST_SUITE_P(Rows, QVDateParse,
    testing::Values(DateCase {"utc", u"2026-03-01T09:30:00Z"_s, nineThirty, nineThirty},
        DateCase {"positiveOffset", u"2026-03-01T11:30:00+02:00"_s, nineThirty, nineThirty},
        DateCase {"negativeOffset", u"2026-03-01T04:00:00-05:30"_s, nineThirty, nineThirty},
        DateCase {"zeroOffset", u"2026-03-01T09:30:00+00:00"_s, nineThirty, nineThirty},
        DateCase {"offsetWithoutColon", u"2026-03-01T11:30:00+0200"_s, nineThirty, nineThirty},
        DateCase {"negativeOffsetWithoutColon", u"2026-03-01T04:00:00-0530"_s, nineThirty, nineThirty},
        DateCase {
            "millisAndOffsetWithoutColon", u"2026-12-17T16:05:33.250+0200"_s, 1797516333250, 1797516333250},
        DateCase {"millis", u"2026-03-01T09:30:00.250Z"_s, nineThirty + 250, nineThirty + 250},
        DateCase {"oneDigitFraction", u"2026-03-01T09:30:00.5Z"_s, nineThirty + 500, nineThirty + 500},
        DateCase {"microsCut", u"2026-03-01T09:30:00.999999Z"_s, nineThirty + 999, nineThirty + 999},
        DateCase {
            "fractionAndOffset", u"2026-03-01T12:30:00.125+03:00"_s, nineThirty + 125, nineThirty + 125},
        DateCase {"dayAcrossMidnight", u"2026-03-01T00:30:00+01:00"_s, nineThirty - 10 * 3600000,
            nineThirty - 10 * 3600000},
        DateCase {"leapDay", u"2028-02-29T00:00:00Z"_s, 1835395200000, 1835395200000},
        DateCase {"noZone", u"2026-03-01T09:30:00"_s, none, nineThirty},
        DateCase {"noZoneWithFraction", u"2026-03-01T09:30:00.250"_s, none, nineThirty + 250},
        DateCase {"noSeconds", u"2026-03-01T09:30Z"_s, none, none},
        DateCase {"dateOnly", u"2026-03-01"_s, none, none},
        DateCase {"spaceForT", u"2026-03-01 09:30:00Z"_s, none, none},
        DateCase {"lowerCaseZ", u"2026-03-01T09:30:00z"_s, none, none},
        DateCase {"basicForm", u"20260301T093000Z"_s, none, none},
        DateCase {"hourOnlyOffset", u"2026-03-01T11:30:00+02"_s, none, none},
        DateCase {"threeDigitOffset", u"2026-03-01T11:30:00+020"_s, none, none},
        DateCase {"halfColonOffset", u"2026-03-01T11:30:00+02:0"_s, none, none},
        DateCase {"commaFraction", u"2026-03-01T09:30:00,250Z"_s, none, none},
        DateCase {"emptyFraction", u"2026-03-01T09:30:00.Z"_s, none, none},
        DateCase {"hour24", u"2026-03-01T24:00:00Z"_s, none, none},
        DateCase {"minute60", u"2026-03-01T09:60:00Z"_s, none, none},
        DateCase {"second60", u"2026-03-01T09:30:60Z"_s, none, none},
        DateCase {"february30", u"2026-02-30T09:30:00Z"_s, none, none},
        DateCase {"notLeapYear", u"2026-02-29T09:30:00Z"_s, none, none},
        DateCase {"month13", u"2026-13-01T09:30:00Z"_s, none, none},
        DateCase {"offset24", u"2026-03-01T09:30:00+24:00"_s, none, none},
        DateCase {"offset24WithoutColon", u"2026-03-01T09:30:00+2400"_s, none, none},
        DateCase {"shortYear", u"26-03-01T09:30:00Z"_s, none, none},
        DateCase {"leadingSpace", u" 2026-03-01T09:30:00Z"_s, none, none},
        DateCase {"trailingText", u"2026-03-01T09:30:00Zjunk"_s, none, none},
        DateCase {"trailingLineFeed", u"2026-03-01T09:30:00Z\n"_s, none, none},
        DateCase {"arabicIndicDigits", u"٢٠٢٦-03-01T09:30:00Z"_s, none, none},
        DateCase {"empty", QString(), none, none}, DateCase {"yesterday", u"yesterday"_s, none, none},
        DateCase {"longGarbage", QString(200, u'x'), none, none},
        DateCase {"longDigits", u"2026-03-01T09:30:00."_s + QString(200, u'1') + u'Z', none, none}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace qv_date_test
