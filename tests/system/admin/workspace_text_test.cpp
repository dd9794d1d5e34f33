/*
 * Checks the workspace texts of the admin pages: money, percentages, counts, dates and whole lines
 * in English, Russian and Hebrew. Tables pair a call with the text it must give, and parameterized
 * tests run through them. They run under a Russian region, whose decimal comma must not reach the
 * figures. The region and the interface language are separate settings: the fixture sets the
 * first, a row may choose the second, and both are put back after each test.
 */
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <limits>

#include "core/lang.h"
#include "support/printers.h"
#include "system/admin/admin_records.h"
#include "system/admin/workspace_text.h"

using namespace Qt::StringLiterals;

namespace workspace_text_test {

namespace {

// The figures are written with a point also where the region writes a comma.
class RussianRegion : public testing::Test
{
protected:
    // Sets the region twice, for Qt's formatting and for the C library's. If the system lacks the
    // named C locale, setlocale returns null and changes nothing, leaving Qt's half in force.
    void SetUp() override
    {
        m_before = QLocale();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_numeric = std::setlocale(LC_NUMERIC, nullptr);
        std::setlocale(LC_NUMERIC, "ru_RU.UTF-8");
    }
    // The language is reset here too, because the text rows change it and it would otherwise carry
    // over into later tests.
    void TearDown() override
    {
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
        QLocale::setDefault(m_before);
        L::setCurrent(L::Language::En);
    }

private:
    QLocale m_before;
    // A copy, since the string setlocale returns may be overwritten by the next call to it.
    std::string m_numeric;
};

struct FormatRow
{
    const char *name;
    // A plain function pointer is enough here, as these formatters take one number and need no
    // language set.
    QString (*format)(double);
    double value;
    const char *shown;
};

class Formats : public RussianRegion, public testing::WithParamInterface<FormatRow>
{
};

TEST_P(Formats, RoundHalvesAwayFromZeroAndWriteAPoint)
{
    EXPECT_EQ(GetParam().format(GetParam().value), QString::fromUtf8(GetParam().shown));
}

// Savings show cents below ten and whole dollars from ten on: 9.5 gives "$9.50", 12.5 gives "$13";
// member money keeps its cents throughout. 0.125, 12.5 and 32.5 are exact in binary and so true
// ties, and 32.5 giving "33" rules out rounding to the even neighbour. -0.4 must come out as "0"
// without a sign, and values that are not finite or are far too large become a dash.
const FormatRow formatRows[] = {
    {"savingsBelowTen", &WorkspaceText::savingsMoney, 9.5, "$9.50"},
    {"savingsCutToCents", &WorkspaceText::savingsMoney, 9.994, "$9.99"},
    {"savingsTen", &WorkspaceText::savingsMoney, 10, "$10"},
    {"savingsWhole", &WorkspaceText::savingsMoney, 12.4, "$12"},
    {"savingsWholeHalfUp", &WorkspaceText::savingsMoney, 12.5, "$13"},
    {"savingsZero", &WorkspaceText::savingsMoney, 0, "$0.00"},
    {"savingsCentTie", &WorkspaceText::savingsMoney, 0.125, "$0.13"},
    {"savingsNotFinite", &WorkspaceText::savingsMoney, std::numeric_limits<double>::quiet_NaN(), "—"},
    {"memberTwoDecimals", &WorkspaceText::memberMoney, 12.5, "$12.50"},
    {"memberLarge", &WorkspaceText::memberMoney, 1234.5, "$1234.50"},
    {"percentHalfUp", &WorkspaceText::percent, 33.5, "34"},
    {"percentEvenHalfUp", &WorkspaceText::percent, 32.5, "33"},
    {"percentNegativeHalf", &WorkspaceText::percent, -0.5, "-1"},
    {"percentNegativeBelowHalf", &WorkspaceText::percent, -0.4, "0"},
    {"percentHuge", &WorkspaceText::percent, 1e300, "—"},
    {"percentInfinite", &WorkspaceText::percent, std::numeric_limits<double>::infinity(), "—"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Formats, testing::ValuesIn(formatRows),
    [](const testing::TestParamInfo<FormatRow> &info) { return std::string(info.param.name); });

// The three counts share a type, so their order matters: focus(10, 3, 1) means ten judged, three
// of them other, and one pending.
WorkspacesFeed::Focus focus(qint64 judged, qint64 other, qint64 pending)
{
    WorkspacesFeed::Focus out;
    out.judged = judged;
    out.other = other;
    out.pending = pending;
    return out;
}

WorkspacesFeed::Space space(const QString &model, const QString &sub)
{
    WorkspacesFeed::Space out;
    out.id = u"w"_s;
    out.model = model;
    out.subagentModel = sub;
    return out;
}

WorkspacesFeed::Member member(const QString &name, const QString &scope)
{
    WorkspacesFeed::Member out;
    out.username = name;
    out.accountScope = scope;
    return out;
}

// The figures are fixed so that just the date varies between rows. They also show the rounding
// inside a sentence: 8.3 is written "$8.30", 11.5 becomes "$12" and 72.2 becomes "72%".
WorkspacesFeed::Subagents switchedAt(double since)
{
    WorkspacesFeed::Subagents out;
    out.since = since;
    out.all.savedUsd = 8.3;
    out.all.leadCostUsd = 11.5;
    out.all.savedPercent = 72.2;
    out.all.calls = 120;
    return out;
}

struct TextRow
{
    const char *name;
    L::Language language;
    // A function rather than a finished text: the table is built at program start, before the
    // fixture sets the region or the test sets the language.
    std::function<QString()> text;
    const char *shown;
};

class Texts : public RussianRegion, public testing::WithParamInterface<TextRow>
{
};

TEST_P(Texts, ReadAsWritten)
{
    // The language must be set before text() is called, as the words are chosen during that call.
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().text(), QString::fromUtf8(GetParam().shown));
}

// A time of zero or below counts as not set: activity says so in words, and the switch line keeps
// its brackets empty. Lines that can be absent are optional values, and value_or turns their
// absence into "none", so it can be told from an empty text. A member's row id uses the scope and
// falls back to the name when the scope is empty.
const TextRow textRows[] = {
    {"oneMessage", L::Language::En, [] { return WorkspaceText::messages(1); }, "1 message"},
    {"manyMessages", L::Language::En, [] { return WorkspaceText::messages(12); }, "12 messages"},
    {"noMessages", L::Language::En, [] { return WorkspaceText::messages(0); }, "0 messages"},
    {"oneMessageRussian", L::Language::Ru, [] { return WorkspaceText::messages(1); }, "Сообщений: 1"},
    {"oneMessageHebrew", L::Language::He, [] { return WorkspaceText::messages(1); }, "הודעה אחת"},
    {"notActive", L::Language::En, [] { return WorkspaceText::activity(0); }, "Not active yet"},
    {"notActiveRussian", L::Language::Ru, [] { return WorkspaceText::activity(-5); }, "Ещё не писал"},
    {"focusNothing", L::Language::En,
        [] { return WorkspaceText::focusLine(focus(0, 0, 0)).value_or(u"none"_s); }, "none"},
    // Nothing judged yet: no claim about zero requests, only what is being checked.
    {"focusPendingOnly", L::Language::En,
        [] { return WorkspaceText::focusLine(focus(0, 0, 2)).value_or(u"none"_s); }, "2 being checked"},
    {"focusOther", L::Language::En,
        [] { return WorkspaceText::focusLine(focus(10, 3, 0)).value_or(u"none"_s); },
        "3 of 10 requests not company work"},
    {"focusOtherRussian", L::Language::Ru,
        [] { return WorkspaceText::focusLine(focus(10, 3, 1)).value_or(u"none"_s); },
        "3 из 10 запросов не по работе · 1 на проверке"},
    {"sinceWithoutDate", L::Language::En, [] { return WorkspaceText::sinceLine(switchedAt(0)); },
        "Since the switch (): saved $8.30 of $12 (72%), 120 calls"},
    {"sinceWithoutDateRussian", L::Language::Ru, [] { return WorkspaceText::sinceLine(switchedAt(-1)); },
        "С перехода (): сэкономлено $8.30 из $12 (72%), вызовов: 120"},
    // The switch date's month in the interface's language (midday UTC: the same day in any zone).
    {"sinceWithDateHebrew", L::Language::He, [] { return WorkspaceText::switchDate(1798459200); }, "28 דצמ׳"},
    // In the Hebrew line the Hebrew date keeps its own direction: the day first, read from the right.
    {"sinceWithDateHebrewLine", L::Language::He,
        [] { return WorkspaceText::sinceLine(switchedAt(1798459200)).section(u"): "_s, 0, 0); },
        "מאז המעבר (\u2067"
        "28 דצמ׳\u2069"},
    {"sinceWithDateRussian", L::Language::Ru, [] { return WorkspaceText::sinceLine(switchedAt(1798459200)); },
        "С перехода (28 дек.): сэкономлено $8.30 из $12 (72%), вызовов: 120"},
    {"sinceWithDateEnglish", L::Language::En, [] { return WorkspaceText::sinceLine(switchedAt(1798459200)); },
        "Since the switch (28 Dec): saved $8.30 of $12 (72%), 120 calls"},
    {"pillWithSubagents", L::Language::En,
        [] { return WorkspaceText::pill(space(u"claude-opus-4-5-20251101"_s, u"x"_s)).value_or(u"none"_s); },
        "Opus 4.5 + Sonnet 5.5"},
    {"pillAlone", L::Language::En,
        [] { return WorkspaceText::pill(space(u"claude-opus-4-5-20251101"_s, u""_s)).value_or(u"none"_s); },
        "Opus 4.5"},
    {"pillWithoutModel", L::Language::En,
        [] { return WorkspaceText::pill(space(u""_s, u"claude-sonnet"_s)).value_or(u"none"_s); }, "none"},
    {"rowByScope", L::Language::En, [] { return WorkspaceText::memberId(member(u"noa"_s, u"u_noa"_s)); },
        "admin.workspace.member.u_noa"},
    {"rowByName", L::Language::En, [] { return WorkspaceText::memberId(member(u"guest"_s, u""_s)); },
        "admin.workspace.member.guest"},
    {"usageLine", L::Language::En,
        [] {
            // Input and output are added before shortening: 9000 + 1200 = 10200, shown as 10K. The
            // cost of 0.125 rounds up to $0.13.
            WorkspacesFeed::Usage usage;
            usage.inputTokens = 9000;
            usage.outputTokens = 1200;
            usage.costUsd = 0.125;
            return WorkspaceText::usageLine(usage);
        },
        "7 days: 10K tokens · $0.13"},
    // Counts at the ends of the range add without overflowing.
    {"usageLineAtTheLargestCounts", L::Language::En,
        [] {
            // Twice the largest qint64 does not fit in one. The expected 9223372036.85B is that
            // largest value itself, so the sum stops at the limit instead of wrapping to a
            // negative number.
            WorkspacesFeed::Usage usage;
            usage.inputTokens = std::numeric_limits<qint64>::max();
            usage.outputTokens = std::numeric_limits<qint64>::max();
            usage.costUsd = 1;
            return WorkspaceText::usageLine(usage);
        },
        "7 days: 9223372036.85B tokens · $1.00"},
    {"focusAtTheEndsOfTheRange", L::Language::En,
        [] {
            // Counts below zero are treated like zero, even the lowest possible one, so no line is
            // made.
            return WorkspaceText::focusLine(
                focus(std::numeric_limits<qint64>::min(), 0, std::numeric_limits<qint64>::min()))
                .value_or(u"none"_s);
        },
        "none"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Texts, testing::ValuesIn(textRows),
    [](const testing::TestParamInfo<TextRow> &info) { return std::string(info.param.name); });

// The time used here lies less than an hour before midnight UTC, so its day depends on the
// machine's time zone. The test therefore looks for the function's own result within the line
// instead of a fixed date.
TEST_F(RussianRegion, SwitchDateIsDayAndShortMonthOnlyWhenSet)
{
    EXPECT_TRUE(WorkspaceText::switchDate(0).isEmpty());
    EXPECT_TRUE(WorkspaceText::switchDate(-100).isEmpty());
    EXPECT_FALSE(WorkspaceText::switchDate(1766100000).isEmpty());
    EXPECT_TRUE(
        WorkspaceText::sinceLine(switchedAt(1766100000)).contains(WorkspaceText::switchDate(1766100000)));
}

} // namespace

} // namespace workspace_text_test
