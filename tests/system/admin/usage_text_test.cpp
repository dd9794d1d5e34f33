/*
 * Checks the texts, colours and bar shapes of the admin usage pages through static functions,
 * without making a widget or asking a server. Nearly all of it is table-driven: a row holds an
 * input or a small callable and the exact result, and one test body runs for each row. Suites
 * whose texts depend on the language extend English, which restores the language after each test.
 * Page data is built by small helpers or decoded from JSON, so the decoding of missing fields is
 * exercised too.
 */
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>

#include "core/defaults.h"
#include "core/lang.h"
#include "core/plugin_text.h"
#include "support/printers.h"
#include "system/admin/admin_records.h"
#include "system/admin/plan_usage_section.h"
#include "system/admin/usage_account_card.h"
#include "system/admin/usage_meter.h"
#include "system/admin/usage_text.h"
#include "system/admin/usage_user_view.h"

using namespace Qt::StringLiterals;

namespace usage_text_test {

namespace {

const std::optional<double> none = std::nullopt;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Puts English back after each test instead of setting it up before. Both the stored choice and
// the current language are reset, since a test may change either.
class English : public testing::Test
{
protected:
    void TearDown() override
    {
        Defaults::remove(u"qv.lang"_s);
        L::setCurrent(L::Language::En);
    }
};

// One input for one formatting function, with the text it must give. A plain function pointer lets
// percent and count share the table.
struct NumberRow
{
    const char *name;
    QString (*format)(std::optional<double>);
    std::optional<double> value;
    const char *shown;
};

class Numbers : public English, public testing::WithParamInterface<NumberRow>
{
};

TEST_P(Numbers, WriteAsTheTableSays)
{
    EXPECT_EQ(GetParam().format(GetParam().value), QString::fromUtf8(GetParam().shown));
}

// Percent shows one decimal below 10 and none from 10 up, and the choice is made before rounding:
// 9.99 gives "10.0%" but 10 gives "10%". Above zero and below 0.05 it says "<0.1%". Negative
// values keep their decimal, even as "-0.0%". Count rounds halves away from zero, so 2.5 gives 3
// and -2.5 gives -3. Two to the 63rd is one more than a signed 64-bit integer can hold, so it gets
// the dash, as do missing and non-finite values.
const NumberRow numberRows[] = {
    {"percentTiny", &UsageText::percent, 0.04, "<0.1%"},
    {"percentZero", &UsageText::percent, 0.0, "0%"},
    {"percentFiveHundredths", &UsageText::percent, 0.05, "0.1%"},
    {"percentOneDecimal", &UsageText::percent, 3.5, "3.5%"},
    {"percentRoundsUpToTen", &UsageText::percent, 9.99, "10.0%"},
    {"percentTen", &UsageText::percent, 10.0, "10%"},
    {"percentWhole", &UsageText::percent, 12.6, "13%"},
    {"percentOverAll", &UsageText::percent, 150.0, "150%"},
    {"percentNegative", &UsageText::percent, -2.0, "-2.0%"},
    {"percentNegativeZero", &UsageText::percent, -0.01, "-0.0%"},
    {"percentNone", &UsageText::percent, none, "—"},
    {"percentNotFinite", &UsageText::percent, nan, "—"},
    {"countHalfUp", &UsageText::count, 2.5, "3"},
    {"countHalfDown", &UsageText::count, -2.5, "-3"},
    {"countBelowHalf", &UsageText::count, 0.49, "0"},
    {"countNone", &UsageText::count, none, "—"},
    {"countHuge", &UsageText::count, 1e300, "—"},
    {"countTwoToThe63", &UsageText::count, 9223372036854775808.0, "—"},
    {"countNaN", &UsageText::count, nan, "—"},
    {"countLarge", &UsageText::count, 12345678.0, "12345678"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Numbers, testing::ValuesIn(numberRows),
    [](const testing::TestParamInfo<NumberRow> &info) { return std::string(info.param.name); });

// The text is made by a callable so that it runs inside the test, under the language set then, and
// not while the table is being built. An empty shown means that no text at all is expected.
struct WordRow
{
    const char *name;
    std::function<std::optional<QString>()> text;
    std::optional<QString> shown;
};

class Words : public English, public testing::WithParamInterface<WordRow>
{
};

TEST_P(Words, MatchExactly)
{
    EXPECT_EQ(GetParam().text(), GetParam().shown);
}

// Engine always answers: an unknown name comes back as it was given, an empty one stays empty and
// a missing one becomes a dash. Capital "Claude" passes by that fallback, not by a match. Kind and
// status match with case and give nothing for words they do not know, so the caller can leave the
// label out.
const WordRow wordRows[] = {
    {"claude", [] { return UsageText::engine(u"claude"_s); }, u"Claude"_s},
    {"codex", [] { return UsageText::engine(u"codex"_s); }, u"Codex"_s},
    {"capitalClaude", [] { return UsageText::engine(u"Claude"_s); }, u"Claude"_s},
    {"otherEngine", [] { return UsageText::engine(u"gemini"_s); }, u"gemini"_s},
    {"emptyEngine", [] { return UsageText::engine(u""_s); }, u""_s},
    {"noEngine", [] { return UsageText::engine(std::nullopt); }, u"—"_s},
    {"owner", [] { return UsageText::kind(u"owner"_s); }, u"Owner"_s},
    {"capitalOwner", [] { return UsageText::kind(u"Owner"_s); }, std::nullopt},
    {"test", [] { return UsageText::kind(u"test"_s); }, u"Test"_s},
    {"capitalTest", [] { return UsageText::kind(u"Test"_s); }, std::nullopt},
    {"swe", [] { return UsageText::kind(u"swe"_s); }, u"SWE"_s},
    {"noKind", [] { return UsageText::kind(std::nullopt); }, std::nullopt},
    {"reconnect", [] { return UsageText::status(u"reconnect"_s); }, u"Needs reconnecting"_s},
    {"unavailable", [] { return UsageText::status(u"unavailable"_s); }, u"Quota not readable right now"_s},
    {"otherStatus", [] { return UsageText::status(u"Reconnect"_s); }, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Rows, Words, testing::ValuesIn(wordRows),
    [](const testing::TestParamInfo<WordRow> &info) { return std::string(info.param.name); });

// Changes only the stored choice and never calls L::setCurrent(), so each text can follow only if
// the setting is read again on every call.
TEST_F(English, LanguageIsReadOnEveryCall)
{
    Defaults::set(u"qv.lang"_s, u"en"_s);
    EXPECT_EQ(UsageText::kind(u"design"_s), u"Design"_s);
    Defaults::set(u"qv.lang"_s, u"ru"_s);
    EXPECT_EQ(UsageText::kind(u"design"_s), u"Дизайн"_s);
    Defaults::set(u"qv.lang"_s, u"he"_s);
    EXPECT_EQ(UsageText::kind(u"design"_s), u"עיצוב"_s);
    EXPECT_EQ(UsageText::status(u"reconnect"_s), u"צריך לחבר מחדש"_s);
}

struct InstantRow
{
    const char *name;
    const char *text;
    bool reads;
};

class Instants : public English, public testing::WithParamInterface<InstantRow>
{
};

// Both readers must agree on which texts are instants, so a page cannot show a time for a value
// whose date it refuses.
TEST_P(Instants, ReadOnlyWithAZone)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(UsageText::when(text).has_value(), GetParam().reads);
    EXPECT_EQ(UsageText::date(text).has_value(), GetParam().reads);
    EXPECT_FALSE(UsageText::when(std::nullopt).has_value());
}

// A time without a zone names no single instant, so it is refused instead of being taken as local
// or UTC. Fractions of a second and numeric offsets are accepted.
const InstantRow instantRows[] = {
    {"fractionWithZ", "2026-12-19T12:00:00.250Z", true},
    {"offset", "2026-12-19T12:00:00+02:00", true},
    {"word", "soon", false},
    {"noZone", "2026-12-19T12:00:00", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, Instants, testing::ValuesIn(instantRows),
    [](const testing::TestParamInfo<InstantRow> &info) { return std::string(info.param.name); });

// Runs a test under another time zone by changing the process environment, and puts the earlier
// zone back afterwards.
class Zones : public English, public testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        const char *before = std::getenv("TZ");
        // Copied into a string because setenv() may invalidate the pointer getenv() gave. An unset
        // variable is kept apart from an empty one, as TearDown() restores the two differently.
        m_before = before ? std::optional<std::string>(before) : std::nullopt;
        setenv("TZ", GetParam(), 1);
        // Makes the C library read the new TZ. Without it, local time could stay in the zone used
        // before.
        tzset();
    }
    void TearDown() override
    {
        if (m_before)
            setenv("TZ", m_before->c_str(), 1);
        else
            unsetenv("TZ");
        // Needed after restoring too, or later tests could still run in this row's zone.
        tzset();
        English::TearDown();
    }

private:
    std::optional<std::string> m_before;
};

// A calendar day is not an instant and must not move with the zone. 3 March 2025 is a Monday; read
// as midnight UTC and shown in Honolulu, it would become Sunday 2. Text not in the exact
// year-month-day form, such as a one-digit month, comes back unchanged.
TEST_P(Zones, CalendarDayKeepsItsWeekday)
{
    EXPECT_EQ(UsageText::day(u"2025-03-03"_s), u"Mon 3"_s);
    EXPECT_EQ(UsageText::day(u"someday"_s), u"someday"_s);
    EXPECT_EQ(UsageText::day(u"2025-3-03"_s), u"2025-3-03"_s);
    EXPECT_EQ(UsageText::day(std::nullopt), u"—"_s);
    // The instant of a reset is shown on the device's clock, on a 24-hour clock.
    EXPECT_FALSE(UsageText::when(u"2026-12-22T00:00:00Z"_s).value_or(QString()).contains(u"AM"_s));
}

// POSIX signs run the other way round: "UTC+10" is ten hours behind UTC and "UTC-14" is fourteen
// ahead. The rows so reach both ends of the day. They are named by index because test names cannot
// contain "+" or "/".
INSTANTIATE_TEST_SUITE_P(Rows, Zones,
    testing::Values("UTC+10", "UTC-14", "Pacific/Honolulu", "Pacific/Kiritimati"),
    [](const testing::TestParamInfo<const char *> &info) { return std::to_string(info.index); });

// What is left of a quota in percent, with the colour, the text and the filled width in a gauge
// 200 wide.
struct LeftRow
{
    const char *name;
    std::optional<double> left;
    UsageAccountCard::Left colour;
    const char *shown;
    double fill;
};

class LeftColours : public English, public testing::WithParamInterface<LeftRow>
{
};

TEST_P(LeftColours, ColourTextAndGauge)
{
    EXPECT_EQ(UsageAccountCard::leftColour(GetParam().left), GetParam().colour);
    EXPECT_EQ(UsageText::percent(GetParam().left), QString::fromUtf8(GetParam().shown));
    // The gauge takes a fraction, not a percent: 40.5 becomes 0.405 and fills 81 of 200. A missing
    // value stays missing instead of turning into zero.
    const std::optional<double> fraction
        = GetParam().left ? std::optional<double>(*GetParam().left / 100) : none;
    EXPECT_DOUBLE_EQ(UsageMeter::fill(QRectF(0, 0, 200, 6), fraction, 1).width(), GetParam().fill);
    // Before the grow-in nothing is filled.
    EXPECT_DOUBLE_EQ(UsageMeter::fill(QRectF(0, 0, 200, 6), fraction, 0).width(), 0);
}

using Left = UsageAccountCard::Left;
// Green starts above 40, amber above 15, and 15 or less is pink; each limit belongs to the lower
// colour. The colour follows the unrounded value, so 15.1 is amber although its text reads "15%".
// The fill is kept inside the gauge: -5 fills nothing and 120 fills all 200, while the text still
// shows the real number.
const LeftRow leftRows[] = {
    {"aboveForty", 40.5, Left::Green, "41%", 81},
    {"forty", 40.0, Left::Amber, "40%", 80},
    {"aboveFifteen", 15.1, Left::Amber, "15%", 30.2},
    {"fifteen", 15.0, Left::Pink, "15%", 30},
    {"negative", -5.0, Left::Pink, "-5.0%", 0},
    {"moreThanAll", 120.0, Left::Green, "120%", 200},
    {"missing", none, Left::Faint, "—", 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, LeftColours, testing::ValuesIn(leftRows),
    [](const testing::TestParamInfo<LeftRow> &info) { return std::string(info.param.name); });

// Sets only what the week line reads, plus an id. Passing none leaves that figure absent, which is
// not the same as zero.
PlanUsageFeed::Account account(std::optional<double> cost, std::optional<double> tokens)
{
    PlanUsageFeed::Account out;
    out.id = u"a"_s;
    out.weekCostUsd = cost;
    out.weekTokens = tokens;
    return out;
}

// Builds a share whose scope, name and unmetered flag can each be absent, to try the order in
// which shareName() falls back.
PlanUsageFeed::Share share(
    std::optional<QString> scope, std::optional<QString> name, std::optional<bool> unmetered = std::nullopt)
{
    PlanUsageFeed::Share out;
    out.scope = std::move(scope);
    out.username = std::move(name);
    out.unmetered = unmetered;
    return out;
}

struct CardRow
{
    const char *name;
    std::function<std::optional<QString>()> text;
    std::optional<QString> shown;
};

class CardTexts : public English, public testing::WithParamInterface<CardRow>
{
};

TEST_P(CardTexts, ReadAsTheCardShowsThem)
{
    EXPECT_EQ(GetParam().text(), GetParam().shown);
}

// The week line joins the figures it has: a cost of 0 is still shown, and only when both are
// absent is there no line. Tokens are cut, so 4200000.9 reads as 4200000, and a number too large
// for 64 bits becomes a dash. A share's name is tried in order: the unmetered label, even when a
// name is present, then the name, the scope and a dash.
const CardRow cardRows[] = {
    {"weekCostAlone", [] { return UsageAccountCard::weekLine(account(0.0, none)); }, u"7 days: $0.00"_s},
    {"weekBoth", [] { return UsageAccountCard::weekLine(account(84.2, 4200000.9)); },
        u"7 days: $84.20 · "_s + PluginText::tokens(4200000) + u" tokens"_s},
    {"weekNone", [] { return UsageAccountCard::weekLine(account(none, none)); }, std::nullopt},
    {"weekTokensBeyond64Bits", [] { return UsageAccountCard::weekLine(account(none, 1e300)); },
        u"7 days: — tokens"_s},
    {"planLower", [] { return UsageAccountCard::plan(u"pro max"_s); }, u"Pro Max"_s},
    {"planUpper", [] { return UsageAccountCard::plan(u"PRO MAX"_s); }, u"Pro Max"_s},
    {"planEmpty", [] { return UsageAccountCard::plan(u""_s); }, u""_s},
    {"unmeteredWithName", [] { return UsageAccountCard::shareName(share(u"u1"_s, u"noa"_s, true)); },
        u"Outside the app (not metered)"_s},
    {"unmeteredFalse", [] { return UsageAccountCard::shareName(share(u"u1"_s, u"noa"_s, false)); }, u"noa"_s},
    {"shareByScope", [] { return UsageAccountCard::shareName(share(u"u1"_s, std::nullopt)); }, u"u1"_s},
    {"shareNoName", [] { return UsageAccountCard::shareName(share(std::nullopt, std::nullopt)); }, u"—"_s},
};

INSTANTIATE_TEST_SUITE_P(Rows, CardTexts, testing::ValuesIn(cardRows),
    [](const testing::TestParamInfo<CardRow> &info) { return std::string(info.param.name); });

PlanUsageFeed::Tally tally(std::optional<double> quota, std::optional<double> cost)
{
    PlanUsageFeed::Tally out;
    out.quotaPercent = quota;
    out.costUsd = cost;
    return out;
}

// The days to draw, whether they count as having quota, and the expected bar heights in a box 20
// high.
struct BarsRow
{
    const char *name;
    QList<PlanUsageFeed::Tally> days;
    bool quota;
    QList<double> heights;
};

class Bars : public testing::TestWithParam<BarsRow>
{
};

// A last argument of 1 means fully grown and 0 the start of the animation. Bars stand on the
// bottom edge, do not touch, and only the rightmost is marked as last.
TEST_P(Bars, SevenAtMostLeftToRight)
{
    EXPECT_EQ(UsageBars::hasQuota(GetParam().days), GetParam().quota);
    const QList<UsageBars::Bar> bars = UsageBars::geometry(GetParam().days, QSizeF(64, 20), 1);
    QList<double> heights;
    for (const UsageBars::Bar &bar : bars)
        heights.append(bar.rect.height());
    EXPECT_EQ(heights, GetParam().heights);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(bars[i].last, i == bars.size() - 1);
        EXPECT_DOUBLE_EQ(bars[i].rect.bottom(), 20);
        if (i > 0) {
            EXPECT_GT(bars[i].rect.left(), bars[i - 1].rect.right());
        }
    }
    // At the start of the grow-in a bar stands at a twentieth of its height, never below 2.
    for (const UsageBars::Bar &bar : UsageBars::geometry(GetParam().days, QSizeF(64, 20), 0))
        EXPECT_DOUBLE_EQ(bar.rect.height(), 2);
}

// Days with costs 1, 2, 3 and so on and no quota, so a bar's height tells which day it came from.
QList<PlanUsageFeed::Tally> costs(int count)
{
    QList<PlanUsageFeed::Tally> out;
    for (int i = 0; i < count; ++i)
        out.append(tally(none, double(i + 1)));
    return out;
}

// The tallest day fills the box. Of ten costs the last seven are drawn, 4 to 10, and 4 / 10 * 20
// gives the first height, 8. One day with quota switches all bars to quota, so the costs 5 and 9
// are ignored and those days get the minimum of 2. A quota of 0 still counts as quota, and with
// nothing above zero each bar is 2 high.
const BarsRow barsRows[] = {
    {"tenDaysDrawSeven", costs(10), false, {8, 10, 12, 14, 16, 18, 20}},
    {"oneQuotaDaySwitches", {tally(none, 5), tally(4, 1), tally(none, 9)}, true, {2, 20, 2}},
    {"allZero", {tally(0, 0), tally(0, 0), tally(0, 0)}, true, {2, 2, 2}},
    {"tenTwentyForty", {tally(10, none), tally(20, none), tally(40, none)}, true, {5, 10, 20}},
    {"noDays", {}, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, Bars, testing::ValuesIn(barsRows),
    [](const testing::TestParamInfo<BarsRow> &info) { return std::string(info.param.name); });

struct MeteredRow
{
    const char *name;
    const char *json;
    bool shown;
    const char *contains;
};

class Metered : public English, public testing::WithParamInterface<MeteredRow>
{
};

TEST_P(Metered, LineOnlyWithAReadableDate)
{
    const PlanUsageFeed page = decodeReply<PlanUsageFeed>(GetParam().json);
    const std::optional<QString> line = PlanUsageSection::metered(page.meteredSince);
    // Stops here on a mismatch, so the checks below run only when a line was expected. The
    // contains field goes unused for rows without one.
    ASSERT_EQ(line.has_value(), GetParam().shown);
    if (line) {
        EXPECT_TRUE(line->startsWith(u"Per-person attribution counts from "_s)) << line->toStdString();
        EXPECT_TRUE(line->contains(QString::fromUtf8(GetParam().contains)));
    }
}

// One readable date is enough for a line, and the separator appears only between two. "2026-11-15"
// has neither time nor zone, so it is as unreadable here as "soon", and no line is left.
const MeteredRow meteredRows[] = {
    {"codexOnly", R"({"metered_since":{"codex_scope":"2026-11-15T00:00:00Z"}})", true, "from Codex "},
    {"both",
        R"({"metered_since":{"claude_seats":"2026-11-01T00:00:00Z","codex_scope":"2026-11-15T00:00:00Z"}})",
        true, " · Codex "},
    {"neitherReadable", R"({"metered_since":{"claude_seats":"soon","codex_scope":"2026-11-15"}})", false, ""},
    {"absent", R"({})", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, Metered, testing::ValuesIn(meteredRows),
    [](const testing::TestParamInfo<MeteredRow> &info) { return std::string(info.param.name); });

// ---- one person, picked from the page

const char *personPage = R"({
  "accounts":[
    {"id":"a1","weekly":{"used_percent":70},"users":[{"scope":"u1","share_percent":12.5},{"scope":"u2"}]},
    {"id":"a2","weekly":{"used_percent":70,"remaining_percent":55}},
    {"id":"a3"}],
  "users":[
    {"scope":"u1","username":"first","accounts":[{"id":"a1"},{"id":"gone"}],
     "quota_by_account":[{"id":"a1","percent":99},{"id":"gone","percent":7.5}]},
    {"scope":"","username":"lone"},
    {"scope":"","username":"twice","kind":"one"},
    {"scope":"","username":"twice","kind":"two"},
    {"scope":"u2","username":"u1"},
    {"scope":"u2b","username":"second","accounts":[{"id":"a1"}],"quota_by_account":[{"id":"a1","percent":3}]}]})";

// The key to look up and who should be found, written as the user name followed by the kind when
// there is one.
struct PersonRow
{
    const char *name;
    const char *key;
    const char *found; // user name, empty for none
};

class People : public testing::TestWithParam<PersonRow>
{
};

TEST_P(People, FoundByScopeOrKey)
{
    const PlanUsageFeed page = decodeReply<PlanUsageFeed>(personPage);
    const PlanUsageFeed::User *user = UsageUserView::find(page, QString::fromUtf8(GetParam().key));
    // The kind is appended to tell apart the two people called "twice", who share one key. The
    // first in page order wins.
    EXPECT_EQ(user ? user->username + user->kind.value_or(QString()) : QString(),
        QString::fromUtf8(GetParam().found));
}

// A person's key is the scope, or the user name when the scope is empty. "second" has scope u2b,
// so that name finds nobody. "u1" is one person's scope and another's user name, and the scope
// decides.
const PersonRow personRows[] = {
    {"byScope", "u1", "first"},
    {"byNameWithoutScope", "lone", "lone"},
    {"nameOfAScopedUserIsNoKey", "second", ""},
    {"firstOfTwoWithOneKey", "twice", "twiceone"},
    {"unknown", "nobody", ""},
    // An empty key is the scope of the first person without one.
    {"empty", "", "lone"},
};

INSTANTIATE_TEST_SUITE_P(Rows, People, testing::ValuesIn(personRows),
    [](const testing::TestParamInfo<PersonRow> &info) { return std::string(info.param.name); });

TEST(UsagePerson, LeftAndShareFallBack)
{
    const PlanUsageFeed page = decodeReply<PlanUsageFeed>(personPage);
    // A reference carries only an id, so the functions below have to look everything else up in
    // the page.
    const auto ref = [](const char *id) {
        PlanUsageFeed::Ref out;
        out.id = QString::fromUtf8(id);
        return out;
    };
    // Account a1 gives only 70 used, so 100 - 70 = 30 is left. Account a2 also gives 55 remaining,
    // which wins over the 30 its used figure would yield. With no weekly part, or no such account,
    // there is no answer.
    EXPECT_EQ(UsageUserView::left(page, ref("a1")), 30);
    EXPECT_EQ(UsageUserView::left(page, ref("a2")), 55);
    EXPECT_EQ(UsageUserView::left(page, ref("a3")), none);
    EXPECT_EQ(UsageUserView::left(page, ref("gone")), none);
    const PlanUsageFeed::User &first = page.users[0];
    // The account's own list of users comes first: its 12.5 is taken although the person's quota
    // part says 99.
    EXPECT_EQ(UsageUserView::share(page, first, ref("a1")), 12.5);
    // Missing from the accounts: the quota part.
    EXPECT_EQ(UsageUserView::share(page, first, ref("gone")), 7.5);
    // A share without a percent falls back too.
    EXPECT_EQ(UsageUserView::share(page, page.users[4], ref("a1")), none);
    // Scope u2b is not among the users of a1, so the person's own quota part of 3 is used. The
    // person checked just before has scope u2 and the user name "u1", and does not get the 12.5 of
    // scope u1: shares are matched by scope, not by name.
    EXPECT_EQ(UsageUserView::share(page, page.users[5], ref("a1")), 3);
}

struct CellRow
{
    const char *name;
    QString (*cell)(std::optional<double>);
    std::optional<double> value;
    const char *shown;
};

class Cells : public testing::TestWithParam<CellRow>
{
};

TEST_P(Cells, DayTableCells)
{
    EXPECT_EQ(GetParam().cell(GetParam().value), QString::fromUtf8(GetParam().shown));
}

// Absent, non-finite and out-of-range figures all show the same dash, on the negative side too.
// Costs have two decimals, so 1.234 gives "$1.23".
const CellRow cellRows[] = {
    {"tokensAbsent", &UsageUserView::tokensCell, none, "—"},
    {"tokensNaN", &UsageUserView::tokensCell, nan, "—"},
    {"tokensBeyond64Bits", &UsageUserView::tokensCell, -1e300, "—"},
    {"cost", &UsageUserView::costCell, 1.234, "$1.23"},
    {"costAbsent", &UsageUserView::costCell, none, "—"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Cells, testing::ValuesIn(cellRows),
    [](const testing::TestParamInfo<CellRow> &info) { return std::string(info.param.name); });

// Tokens are cut where UsageText::count() would round: 999.99 is written as 999, while rounding
// would make it 1000.
TEST(UsageCells, TokensCutTowardZeroAsThePluginTextWritesThem)
{
    EXPECT_EQ(UsageUserView::tokensCell(1234.9), PluginText::tokens(1234));
    EXPECT_EQ(UsageUserView::tokensCell(999.99), PluginText::tokens(999));
}

} // namespace

} // namespace usage_text_test
