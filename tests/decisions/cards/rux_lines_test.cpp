/*
 * Checks the texts of three small parts of a Rux card: the usage line, the on/off pill and the
 * connection line. Each table row describes the records a card may hold, with optionals separating
 * a missing value from a zero or empty one. For the two lines, the static functions that derive
 * the texts are compared first, and then a widget is built from the same input to see that it
 * shows the matching parts. The shared fixture pins an American region, because number and money
 * formats follow the region and not the language.
 */
#include "decisions/cards/rux_connection_line.h"
#include "decisions/cards/rux_meter_line.h"
#include "decisions/cards/rux_on_off.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/device_region.h"
#include "core/lang.h"
#include "kit/pill.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace rux_lines_test {

namespace {

// Unicode direction isolates: the first two open a left-to-right or right-to-left run and the
// third closes it. They keep an embedded amount, title or note from reordering the sentence around
// it, and being invisible they must be spelled out in expected texts.
const QChar lri(0x2066);
const QChar rli(0x2067);
const QChar pdi(0x2069);

// Expected form of an amount: usd("3.50") is $3.50 inside a left-to-right isolate. The same
// wrapping is expected in Hebrew lines, so the sign stays before the digits there.
QString usd(const char *digits)
{
    return lri + u"$"_s + QString::fromLatin1(digits) + pdi;
}

// Region and language are both global, so both are put back after each test. The connection tests
// set no language yet expect English, and would fail after a Hebrew pill row without the reset.
class InRegion : public testing::Test
{
protected:
    void SetUp() override
    {
        // Gives the "1,234" grouping and the point in "$3.50", in the Russian rows as well.
        DeviceRegion::setLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        DeviceRegion::setLocaleForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

// ---- the usage line

struct MeterCase
{
    const char *name;
    L::Language language;
    // Fills fresh records before the texts are derived. It may be null when a row needs none, and
    // is tested first because calling an empty std::function throws.
    std::function<void(RuxMeterBrief &, RuxSavingsBrief &)> make;
    // Whether the record is passed at all. A row can thus tell "no record" from "a record with
    // nothing in it", such as per-day figures without the seven-day entry.
    bool hasMeter;
    bool hasSavings;
    // Selects the System 2 figures and label. With 5 calls and 12 System 2 calls, the row shows 12
    // decisions.
    bool system2;
    // Empty means that the row is left out, not that it is blank.
    std::optional<QString> day;
    // Not optional: without a 30-day window this row says that no calls are made.
    QString thirty;
    std::optional<QString> saved;
};

class MeterLine : public InRegion, public testing::WithParamInterface<MeterCase>
{
};

TEST_P(MeterLine, ShowsTheRowsItsRecordsHold)
{
    L::setCurrent(GetParam().language);
    RuxMeterBrief meter;
    RuxSavingsBrief savings;
    if (GetParam().make)
        GetParam().make(meter, savings);
    const std::optional<RuxMeterBrief> m = GetParam().hasMeter ? std::optional(meter) : std::nullopt;
    const std::optional<RuxSavingsBrief> s = GetParam().hasSavings ? std::optional(savings) : std::nullopt;
    EXPECT_EQ(RuxMeterLine::dayRow(m, GetParam().system2), GetParam().day);
    EXPECT_EQ(RuxMeterLine::thirtyRow(m, GetParam().system2), GetParam().thirty);
    EXPECT_EQ(RuxMeterLine::savedRow(s), GetParam().saved);
    // The block draws whatever it holds.
    const RuxMeterLine line(m, s, GetParam().system2);
    // The row's widget must exist exactly when dayRow gave a text, which ties the drawn block to
    // the static function checked above.
    EXPECT_EQ(line.findChild<QWidget *>(u"learning-loops.day-cost"_s) != nullptr, GetParam().day.has_value());
}

// Replaces the whole per-day record with one holding only seven-day averages. When system2Calls is
// left out it stays missing, and the System 2 form then shows 0 decisions; it does not borrow the
// 2.5 from calls.
void d7(RuxMeterBrief &meter, std::optional<double> cost, std::optional<double> calls,
    std::optional<double> system2Calls = std::nullopt)
{
    RuxPerDay day;
    day.costUsd = cost;
    day.calls = calls;
    day.system2Calls = system2Calls;
    RuxPerDays perDay;
    perDay.d7 = day;
    meter.perDay = perDay;
}

// Sets a 30-day window in which each figure may be missing. A missing cost reads "Not measured"
// while 0.0 reads "$0.00", and a missing System 2 cost is not filled in from the ordinary one.
void d30(RuxMeterBrief &meter, std::optional<qint64> calls, std::optional<double> cost,
    std::optional<qint64> system2Calls = std::nullopt, std::optional<double> system2Cost = std::nullopt)
{
    RuxWindow window;
    window.calls = calls;
    window.costUsd = cost;
    window.system2Calls = system2Calls;
    window.system2CostUsd = system2Cost;
    meter.d30 = window;
}

// English fallback of the 30-day row when there is no window. A window with 0 calls does not use
// it and shows "0 calls" with its cost.
const QString noCalls = u"Makes no Rux calls"_s;
using Lang = L::Language;

// Daily figures are rounded for display: 2.5 keeps its decimal, while 12.6 appears as 13. The
// Russian 30-day form puts the count last, after a fixed noun, so it needs no plural forms.
INSTANTIATE_TEST_SUITE_P(Rows, MeterLine,
    testing::Values(
        MeterCase {"nothing", Lang::En, nullptr, false, false, false, std::nullopt, noCalls, std::nullopt},
        MeterCase {"thirty_days_only", Lang::En, [](auto &m, auto &) { d30(m, 1234, 3.5); }, true, false,
            false, std::nullopt, u"Rux, 30 days: "_s + usd("3.50") + u" · 1,234 calls"_s, std::nullopt},
        MeterCase {"per_day_without_d7", Lang::En, [](auto &m, auto &) { m.perDay = RuxPerDays(); }, true,
            false, false, std::nullopt, noCalls, std::nullopt},
        MeterCase {"day_row", Lang::En, [](auto &m, auto &) { d7(m, 0.0123, 2.5); }, true, false, false,
            u"Average a day: "_s + usd("0.01") + u" · 2.5 decisions"_s, noCalls, std::nullopt},
        MeterCase {"day_row_system2_missing_count", Lang::En, [](auto &m, auto &) { d7(m, 0.0123, 2.5); },
            true, false, true, u"Average a day: "_s + usd("0.01") + u" · 0 decisions"_s, noCalls,
            std::nullopt},
        MeterCase {"system2_thirty_days", Lang::En, [](auto &m, auto &) { d30(m, 5, 1.0, 12, std::nullopt); },
            true, false, true, std::nullopt, u"System 2, 30 days: Not measured · 12 decisions"_s,
            std::nullopt},
        MeterCase {"zero_calls_keep_the_rux_form", Lang::En, [](auto &m, auto &) { d30(m, 0, 0.0); }, true,
            false, false, std::nullopt, u"Rux, 30 days: "_s + usd("0.00") + u" · 0 calls"_s, std::nullopt},
        MeterCase {"saved", Lang::En,
            [](auto &, auto &s) {
                // 1500000 tokens shorten to "1.5M" and 4.2 becomes "$4.20". The next row passes an
                // empty window instead: the saved row still appears, with "Not measured" in both
                // places.
                RuxSavingsWindow window;
                window.savedTokens = 1500000;
                window.savedUsd = 4.2;
                s.d30 = window;
            },
            false, true, false, std::nullopt, noCalls, u"Saved, 30 days: 1.5M tokens · "_s + usd("4.20")},
        MeterCase {"saved_empty", Lang::En, [](auto &, auto &s) { s.d30 = RuxSavingsWindow(); }, false, true,
            false, std::nullopt, noCalls, u"Saved, 30 days: Not measured tokens · Not measured"_s},
        MeterCase {"russian_count_last", Lang::Ru, [](auto &m, auto &) { d30(m, 1234, 3.5); }, true, false,
            false, std::nullopt, u"Rux за 30 дней: "_s + usd("3.50") + u" · вызовов: 1,234"_s, std::nullopt},
        MeterCase {"russian_day", Lang::Ru, [](auto &m, auto &) { d7(m, 0.5, 12.6); }, true, false, false,
            u"В среднем в день: "_s + usd("0.50") + u" · решений: 13"_s, u"Не вызывает Rux"_s, std::nullopt},
        MeterCase {"hebrew", Lang::He, [](auto &m, auto &) { d30(m, 7, 0.5); }, true, false, false,
            std::nullopt, u"Rux ב-30 יום: "_s + usd("0.50") + u" · 7 קריאות"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the on/off pill

struct OnOffCase
{
    const char *name;
    L::Language language;
    // Missing counts as on, so only an explicit false gives the "Off" text. Treating a missing
    // value as false would break the first and the "russian_on" rows.
    std::optional<bool> enabled;
    QString text;
};

class OnOff : public InRegion, public testing::WithParamInterface<OnOffCase>
{
};

TEST_P(OnOff, SaysOnUnlessSwitchedOff)
{
    L::setCurrent(GetParam().language);
    // The pill is created without a parent, so the test has to own and delete it.
    const std::unique_ptr<Pill> pill(RuxKind::onOff(GetParam().enabled));
    EXPECT_EQ(pill->text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, OnOff,
    testing::Values(OnOffCase {"missing", Lang::En, std::nullopt, u"On"_s},
        OnOffCase {"on", Lang::En, true, u"On"_s}, OnOffCase {"off", Lang::En, false, u"Off"_s},
        OnOffCase {"hebrew_on", Lang::He, true, u"פועלת"_s},
        OnOffCase {"hebrew_off", Lang::He, false, u"כבויה"_s},
        OnOffCase {"russian_on", Lang::Ru, std::nullopt, u"Вкл."_s},
        OnOffCase {"russian_off", Lang::Ru, false, u"Выкл."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the connection line

RuxConnection::Link link(
    std::optional<QString> kind, std::optional<QString> title, std::optional<bool> connected)
{
    // A link without a kind or a connected flag still counts as a live one, so the rows need to
    // leave these out and not just set them to empty or false.
    RuxConnection::Link out;
    out.kind = std::move(kind);
    out.title = std::move(title);
    out.connected = connected;
    return out;
}

struct ConnectionCase
{
    const char *name;
    std::optional<RuxConnection> connection;
    // Used only when the connection carries no status: "off" wins over a live flag of true, and
    // with neither known the word is "not_connected". An empty status is still a status and is
    // kept.
    std::optional<bool> live;
    // Dropped when the status word is "connected", otherwise wrapped in an isolate that follows
    // the note's own script: right-to-left for Hebrew, left-to-right for English.
    std::optional<QString> note;
    QString word;
    QString status;
    std::optional<QString> connectedTo;
    std::optional<QString> noteLine;
    int files; // file rows of the full form
    bool lastCall; // the full form's last call
};

class ConnectionLine : public InRegion, public testing::WithParamInterface<ConnectionCase>
{
};

// The status word is derived first and then passed to statusText and noteLine, so a wrong word
// would show up in several checks. The two widgets differ only in the last argument, which chooses
// the compact or the full form.
TEST_P(ConnectionLine, DerivesItsStatusAndRows)
{
    const ConnectionCase &row = GetParam();
    const QString word = RuxConnectionLine::statusWord(row.connection, row.live);
    EXPECT_EQ(word, row.word);
    EXPECT_EQ(RuxConnectionLine::statusText(word), row.status);
    EXPECT_EQ(RuxConnectionLine::connectedTo(row.connection), row.connectedTo);
    EXPECT_EQ(RuxConnectionLine::noteLine(word, row.note), row.noteLine);
    EXPECT_EQ(RuxConnectionLine::files(row.connection).size(), row.files);
    EXPECT_EQ(RuxConnectionLine::lastCall(row.connection).has_value(), row.lastCall);

    const RuxConnectionLine compact(row.connection, row.live, row.note, false);
    // The object name ends in the raw status word, even an unknown one such as "paused"; with an
    // empty word it ends in the dot.
    EXPECT_EQ(compact.objectName(), u"learning-loop.connection."_s + row.word);
    // The compact form names no file and no last call; the full form never the live titles.
    EXPECT_EQ(compact.accessibleName().contains(u"Last Rux call"_s), false);
    const RuxConnectionLine full(row.connection, row.live, row.note, true);
    EXPECT_FALSE(full.accessibleName().contains(u"Connected to: "_s));
    EXPECT_EQ(full.accessibleName().contains(u"Last Rux call"_s), row.lastCall);
    if (row.connectedTo) {
        EXPECT_TRUE(compact.accessibleName().contains(*row.connectedTo));
    }
}

RuxConnection with(std::optional<QString> status, QList<RuxConnection::Link> to = {},
    std::optional<QString> lastCall = std::nullopt)
{
    RuxConnection out;
    out.status = std::move(status);
    // An empty list leaves the field missing instead of present and empty, so rows that name no
    // links describe a connection that sent none.
    if (!to.isEmpty())
        out.to = to;
    out.lastCallAt = std::move(lastCall);
    return out;
}

// Only "connected" and "off" have texts of their own. The other words in these rows, "paused" and
// the empty one included, read as not connected.
const QString connectedText = u"Connected to a live process"_s;
const QString offText = u"Off: makes no decisions"_s;
const QString notText = u"Not connected to a live process"_s;

// In "first_three_live_titles", "Off" is not connected, one link has no title and "a.py" is a
// file, so all three are skipped. "One", "Two" and "Three" fill the limit, and "Four" and "Five"
// are cut. Files are counted apart, whether or not they are connected or titled, which gives 2 in
// "files_and_last_call".
INSTANTIATE_TEST_SUITE_P(Connections, ConnectionLine,
    testing::Values(ConnectionCase {"live_without_connection", std::nullopt, true, u"Runs everywhere"_s,
                        u"connected"_s, connectedText, std::nullopt, std::nullopt, 0, false},
        ConnectionCase {"nothing_known", std::nullopt, std::nullopt, u"Waiting"_s, u"not_connected"_s,
            notText, std::nullopt, lri + u"Waiting"_s + pdi, 0, false},
        ConnectionCase {"status_wins_over_live", with(u"off"_s), true, u"Off since Monday"_s, u"off"_s,
            offText, std::nullopt, lri + u"Off since Monday"_s + pdi, 0, false},
        ConnectionCase {"status_missing_takes_live", with(std::nullopt), true, std::nullopt, u"connected"_s,
            connectedText, std::nullopt, std::nullopt, 0, false},
        ConnectionCase {"unknown_word", with(u"paused"_s), std::nullopt, std::nullopt, u"paused"_s, notText,
            std::nullopt, std::nullopt, 0, false},
        ConnectionCase {"empty_word_kept", with(QString()), true, u"הערה"_s, QString(), notText, std::nullopt,
            rli + u"הערה"_s + pdi, 0, false},
        ConnectionCase {"first_three_live_titles",
            with(u"off"_s,
                {link(u"process"_s, u"One"_s, true), link(std::nullopt, u"Two"_s, std::nullopt),
                    link(u"process"_s, u"Off"_s, false), link(u"process"_s, std::nullopt, true),
                    link(u"file"_s, u"a.py"_s, true), link(u"app"_s, u"Three"_s, true),
                    link(u"app"_s, u"Four"_s, true), link(u"app"_s, u"Five"_s, true)}),
            std::nullopt, std::nullopt, u"off"_s, offText,
            u"Connected to: "_s + lri + u"One · Two · Three"_s + pdi, std::nullopt, 1, false},
        ConnectionCase {"hebrew_title_turns_the_list",
            with(u"connected"_s, {link(u"app"_s, u"צ'אט"_s, true)}), std::nullopt, u"not shown"_s,
            u"connected"_s, connectedText, u"Connected to: "_s + rli + u"צ'אט"_s + pdi, std::nullopt, 0,
            false},
        ConnectionCase {"files_and_last_call",
            with(u"connected"_s,
                {link(u"file"_s, u"a.py"_s, std::nullopt), link(u"file"_s, std::nullopt, false)},
                u"2026-12-18T09:41:07"_s),
            std::nullopt, std::nullopt, u"connected"_s, connectedText, std::nullopt, std::nullopt, 2, true},
        ConnectionCase {"empty_last_call", with(u"connected"_s, {}, QString()), std::nullopt, std::nullopt,
            u"connected"_s, connectedText, std::nullopt, std::nullopt, 0, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(InRegion, TheLastCallOfNineteenCharactersIsReadAsUniversalTime)
{
    RuxConnection connection = with(u"connected"_s, {}, u"2026-12-18T09:41:07"_s);
    const std::optional<QString> line = RuxConnectionLine::lastCall(connection);
    // Ends the test here if there is no line, since the checks below dereference it.
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->startsWith(u"Last Rux call: "_s + lri));
    EXPECT_TRUE(line->endsWith(pdi));
    EXPECT_FALSE(line->contains(u"2026-12-18T09:41:07"_s)); // read, not shown as sent
    // Present but empty, which still gives a line, with "No timestamp" in the isolate. A missing
    // value gives no line at all.
    connection.lastCallAt = QString();
    EXPECT_EQ(RuxConnectionLine::lastCall(connection), u"Last Rux call: "_s + lri + u"No timestamp"_s + pdi);
}

} // namespace

} // namespace rux_lines_test
