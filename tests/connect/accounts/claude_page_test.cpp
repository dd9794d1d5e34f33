#include "connect/accounts/claude_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "core/dates.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/ink.h"
#include "net/api.h"
#include "net/screen.h"
#include "app/segmented_picker.h"
#include "connect/accounts/claude_sheet.h"
#include "connect/accounts/account_page_fixture.h"
#include "support/replies_received.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace claude_page_test {

namespace {

using account_pages::claudePool;
using account_pages::claudeSlot;
using account_pages::rowName;
using account_pages::TextRows;

// The stand-in compares paths without their query: the pool page of every scope, with and
// without usage=1.
const QString poolPath = u"webapi/claude-accounts"_s;
// Each write has a path of its own, so it does not disturb the counts of pool reads that the tests
// compare.
const QString modePath = u"webapi/claude-accounts/mode"_s;
const QString routingPath = u"webapi/claude-accounts/routing"_s;
const QString disconnectPath = u"webapi/claude-accounts/disconnect"_s;
const QString opsScope = u"seat-ops & sales=1+2 #east"_s;

// Shares that no percentage can be made from; the rows using them expect the subtitle to leave the
// share out.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A missing share and a share of 0 are different inputs here, hence the optional. A row sets only
// what its case is about; the slot number and the time are the same for all.
ClaudeSlot slotOf(const QString &status, bool connected, const QString &plan = {},
    std::optional<double> share = std::nullopt, bool system = false, bool runsSystem = false)
{
    ClaudeSlot slot;
    slot.slot = 4;
    slot.status = status;
    slot.connected = connected;
    slot.plan = plan;
    slot.teamShare = share;
    slot.system = system;
    slot.runsSystem = runsSystem;
    // Set whatever the status, so the rows for active slots also show that a stored time alone
    // does not make a slot read as out of quota. It is built in local time, like the `now` of the
    // test, so the result does not hang on the machine's time zone.
    slot.walledUntil = QDateTime(QDate(2026, 3, 6), QTime(14, 7)).toSecsSinceEpoch();
    return slot;
}

// The line under a slot's name; "{time}" stands for when a walled slot is back.
struct SubtitleCase
{
    const char *name;
    // Built when the table is, before the fixture sets the language, so it must hold nothing that
    // depends on the language.
    ClaudeSlot slot;
    L::Language language;
    QString expected;
};

using ClaudeSubtitle = TextRows<SubtitleCase>;

// Checks the whole line at a fixed moment, 9:00 on the day the walled slots come back at 14:07.
TEST_P(ClaudeSubtitle, ReadsStateThenShare)
{
    const SubtitleCase &row = GetParam();
    const QDateTime now(QDate(2026, 3, 6), QTime(9, 0));
    QString expected = row.expected;
    // The time comes from backAt itself, so these rows fix the sentence around it and leave its
    // format to the ClaudeBackAt rows. It has to be asked for here, once SetUp has set the row's
    // language: in English {time} becomes "2:07 PM".
    expected.replace(u"{time}"_s, ClaudeAccountsView::backAt(row.slot.walledUntil, now));
    EXPECT_EQ(ClaudeAccountsView::subtitle(row.slot, now), expected);
}

// The state is chosen in order: walled comes before not connected, then the plan, then plain
// "Connected". An unconnected slot that is not walled drops its share. A positive share is rounded
// to whole percents but never to zero: 0.004 is 0.4% and shows 1%, 0.016 is 1.6% and shows 2%,
// 0.125 is 12.5% and shows 13%. "Runs every seat" needs a share that is absent: the system slot
// with a share of 0 gets no suffix at all.
const SubtitleCase subtitleCases[] = {
    {"WalledBeforeNotConnected", slotOf(u"walled"_s, false, u"pro"_s, 0.4), L::Language::En,
        u"Out of quota. Back at {time} · takes 40% of the team's runs"_s},
    {"NotConnectedDropsTheShare", slotOf(u"empty"_s, false, {}, 0.4), L::Language::En, u"Not connected"_s},
    {"PlanInCapitals", slotOf(u"active"_s, true, u"pro"_s), L::Language::En, u"Claude PRO"_s},
    {"NoPlanReadsConnected", slotOf(u"active"_s, true), L::Language::En, u"Connected"_s},
    {"SmallShareShowsOnePercent", slotOf(u"active"_s, true, u"pro"_s, 0.004), L::Language::En,
        u"Claude PRO · takes 1% of the team's runs"_s},
    {"ShareRoundsToTwo", slotOf(u"active"_s, true, u"pro"_s, 0.016), L::Language::En,
        u"Claude PRO · takes 2% of the team's runs"_s},
    {"HalfRoundsAway", slotOf(u"active"_s, true, u"pro"_s, 0.125), L::Language::En,
        u"Claude PRO · takes 13% of the team's runs"_s},
    {"ZeroShareNoSuffix", slotOf(u"active"_s, true, u"pro"_s, 0.0, true), L::Language::En, u"Claude PRO"_s},
    {"NegativeShareNoSuffix", slotOf(u"active"_s, true, u"pro"_s, -0.2), L::Language::En, u"Claude PRO"_s},
    {"NotANumberNoSuffix", slotOf(u"active"_s, true, u"pro"_s, nan), L::Language::En, u"Claude PRO"_s},
    {"InfiniteNoSuffix", slotOf(u"active"_s, true, u"pro"_s, infinity), L::Language::En, u"Claude PRO"_s},
    {"SystemWithoutShareRunsEverySeat", slotOf(u"active"_s, true, u"max"_s, std::nullopt, true),
        L::Language::En, u"Claude MAX · runs every seat"_s},
    {"RunsSystemWithoutShare", slotOf(u"active"_s, true, {}, std::nullopt, false, true), L::Language::En,
        u"Connected · runs every seat"_s},
    {"ShareWinsOverRunsEverySeat", slotOf(u"active"_s, true, u"max"_s, 0.4, true, true), L::Language::En,
        u"Claude MAX · takes 40% of the team's runs"_s},
    {"OrdinaryWithoutShare", slotOf(u"active"_s, true, u"pro"_s), L::Language::He, u"Claude PRO"_s},
    {"HebrewShare", slotOf(u"active"_s, true, {}, 0.4), L::Language::He,
        u"מחובר · מקבל 40% מהעבודה של הצוות"_s},
    {"HebrewWalled", slotOf(u"walled"_s, true), L::Language::He, u"נגמרה המכסה. חוזר ב-{time}"_s},
    {"HebrewNotConnected", slotOf(u"reconnect"_s, false), L::Language::He, u"לא מחובר"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeSubtitle, testing::ValuesIn(subtitleCases), rowName<SubtitleCase>);

// When a walled slot is back: the time alone on the same day, else the day too, in the
// interface language's words.
struct BackAtCase
{
    const char *name;
    L::Language language;
    QDateTime now;
    // Handed to backAt as whole seconds since the epoch, the form in which a slot stores it.
    QDateTime back;
    QString expected;
};

using ClaudeBackAt = TextRows<BackAtCase>;

TEST_P(ClaudeBackAt, TimeAloneOnlyToday)
{
    const BackAtCase &row = GetParam();
    EXPECT_EQ(ClaudeAccountsView::backAt(row.back.toSecsSinceEpoch(), row.now), row.expected);
}

const QDateTime morning(QDate(2026, 3, 6), QTime(9, 0));
// The calendar day decides, not the distance: five past midnight is only about fifteen hours after
// `morning`, yet it gets a date, and so does yesterday. The same 14:07 reads "2:07 PM" in English
// and "14:07" in Hebrew. The rows for other days take their text from Dates, so they prove which
// formatter and locale are used but not its wording.
const BackAtCase backAtCases[] = {
    {"TodayEnglish", L::Language::En, morning, QDateTime(QDate(2026, 3, 6), QTime(14, 7)), u"2:07 PM"_s},
    {"TodayHebrew", L::Language::He, morning, QDateTime(QDate(2026, 3, 6), QTime(14, 7)), u"14:07"_s},
    {"LateTonight", L::Language::He, morning, QDateTime(QDate(2026, 3, 6), QTime(23, 59)), u"23:59"_s},
    {"TomorrowEnglish", L::Language::En, morning, QDateTime(QDate(2026, 3, 7), QTime(0, 5)),
        Dates::abbreviatedMoment(QDateTime(QDate(2026, 3, 7), QTime(0, 5)), QLocale(u"en"_s))},
    {"YesterdayRussian", L::Language::Ru, morning, QDateTime(QDate(2026, 3, 5), QTime(14, 7)),
        Dates::abbreviatedMoment(QDateTime(QDate(2026, 3, 5), QTime(14, 7)), QLocale(u"ru"_s))},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeBackAt, testing::ValuesIn(backAtCases), rowName<BackAtCase>);

// Checks the wording that the table takes from Dates on trust. It sets no language itself, so
// "Mar" needs English to be current, which TextRows restores after its rows.
TEST(ClaudeBackAtOtherDay, CarriesTheDate)
{
    const QString text
        = ClaudeAccountsView::backAt(QDateTime(QDate(2026, 3, 7), QTime(0, 5)).toSecsSinceEpoch(), morning);
    EXPECT_TRUE(text.contains(u"Mar"_s)) << text.toStdString();
    // Neither the year 2026 nor a time of five past midnight contains a 7, so a match means the
    // day is there.
    EXPECT_TRUE(text.contains(u"7"_s)) << text.toStdString();
}

// Whether the add button shows: own slots below the limit, the limit at least one; system slots
// never count.
struct LimitCase
{
    const char *name;
    int maxSlots;
    // Slots that count towards the limit; `system` gives those that do not.
    int own;
    int system;
    bool adds;
};

class ClaudeAddLimit : public testing::TestWithParam<LimitCase>
{
};

TEST_P(ClaudeAddLimit, OwnSlotsBelowTheLimit)
{
    const LimitCase &row = GetParam();
    ClaudePool pool;
    pool.maxSlots = row.maxSlots;
    // Own slots come first and system slots after them: with own 2 and system 4, slots 1 and 2 are
    // own and 3 to 6 are system.
    for (int i = 0; i < row.own + row.system; ++i) {
        ClaudeSlot slot;
        slot.slot = i + 1;
        slot.system = i >= row.own;
        pool.slots.append(slot);
    }
    const std::optional<ClaudePool> shown = pool;
    // Makes the comparison itself and builds no page; whether the button really appears is checked
    // by the page tests that look for claude-add.
    EXPECT_EQ(ClaudeAccountsView::ownSlots(shown) < ClaudeAccountsView::addLimit(shown), row.adds);
}

// A limit of 0 or -5 is raised to 1, so an empty pool can still take an account, but one own slot
// fills it. With a limit of 3, two own and four system slots make six in all and still leave room
// for one.
const LimitCase limitCases[] = {
    {"ZeroAllowsOne", 0, 0, 0, true},
    {"ZeroWithOneOwnIsFull", 0, 1, 0, false},
    {"OneAllowsOne", 1, 0, 1, true},
    {"OneWithOneOwnIsFull", 1, 1, 0, false},
    {"ThreeWithTwoOwn", 3, 2, 0, true},
    {"ThreeWithThreeOwn", 3, 3, 0, false},
    {"SystemSlotsNeverCount", 3, 2, 4, true},
    {"NegativeAllowsOne", -5, 0, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeAddLimit, testing::ValuesIn(limitCases), rowName<LimitCase>);

// With no pool the count is 0 and the limit 1, so adding stays possible. The signed-out page
// relies on this to offer its button.
TEST(ClaudeAddLimitWithoutPool, AllowsOne)
{
    EXPECT_EQ(ClaudeAccountsView::ownSlots(std::nullopt), 0);
    EXPECT_EQ(ClaudeAccountsView::addLimit(std::nullopt), 1);
}

// Adds readers for the pickers to the shared page fixture. They look the widget up on each call,
// because a load may rebuild the cards, and a pointer kept from before could be stale.
class ClaudePageTest : public account_pages::AccountPageTest<ClaudeAccountsView>
{
protected:
    std::unique_ptr<ClaudeAccountsView> make() const override
    {
        return std::make_unique<ClaudeAccountsView>();
    }

    // Empty when there is no seat picker, so a comparison with a list fails plainly instead of
    // crashing.
    QStringList seatEntries() const
    {
        QStringList entries;
        if (auto *box = find<QComboBox>(u"claude-seat-pick"_s)) {
            for (int i = 0; i < box->count(); ++i)
                entries << box->itemText(i);
        }
        return entries;
    }
    QString seatShown() const
    {
        auto *box = find<QComboBox>(u"claude-seat-pick"_s);
        return box ? box->currentText() : u"<none>"_s;
    }
    // Picks a seat as a user would. The start of the entry is compared because a seat with its own
    // accounts reads "member · own accounts"; the first entry that fits wins.
    void pickSeat(const QString &username)
    {
        auto *box = find<QComboBox>(u"claude-seat-pick"_s);
        // A failed ASSERT leaves this helper only, and the calling test runs on.
        ASSERT_TRUE(box);
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i).startsWith(username)) {
                box->setCurrentIndex(i);
                // QComboBox emits activated for a user's choice but not for setCurrentIndex, so
                // the signal has to be sent by hand.
                Q_EMIT box->activated(i);
                return;
            }
        }
        FAIL() << "no seat " << username.toStdString();
    }
    QString routingShown(int slot) const
    {
        auto *picker = find<SegmentedPicker>(u"claude-routing-"_s + QString::number(slot));
        return picker ? picker->value() : u"<none>"_s;
    }
};

TEST_F(ClaudePageTest, ShowsTheAdministratorsPool)
{
    show();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(page->pool());
    EXPECT_EQ(standin().count(poolPath), 1) << "one load when the page shows";
    // The full query is compared, so an empty scope parameter would fail as well.
    EXPECT_EQ(standin().last(poolPath).query, u"usage=1"_s) << "the own pool without a scope";

    EXPECT_EQ(text(u"claude-title"_s), u"Claude accounts"_s);
    EXPECT_EQ(text(u"claude-explanation"_s),
        u"The account every seat's work runs on. Spares here cover everyone when it runs out."_s);
    // Seats with their own accounts are marked in the list; ops shares the system account and
    // stands bare.
    EXPECT_EQ(seatEntries(), QStringList({u"System account"_s, u"member · own accounts"_s, u"ops"_s}))
        << "the owner's own seat is not listed";
    EXPECT_EQ(seatShown(), u"System account"_s);
    EXPECT_FALSE(find(u"claude-mode-pick"_s)) << "the system pool has no mode";

    // Slot 100 is the system slot, the other three are the pool's own.
    for (const int slot : {100, 1, 2, 3})
        EXPECT_TRUE(shown(u"claude-slot-"_s + QString::number(slot))) << slot;
    EXPECT_EQ(text(u"claude-name-100"_s), u"System account"_s);
    EXPECT_EQ(text(u"claude-subtitle-100"_s), u"Claude MAX · takes 40% of the team's runs"_s);
    EXPECT_FALSE(button(u"claude-connect-100"_s)) << "a system slot has no buttons";
    EXPECT_EQ(text(u"claude-subtitle-1"_s), u"Claude PRO · takes 2% of the team's runs"_s);
    EXPECT_EQ(routingShown(1), u"all"_s);
    EXPECT_TRUE(shown(u"claude-usage-1"_s));
    // A connected slot offers "Reconnect", while slot 3, not connected, offers "Connect account".
    EXPECT_EQ(button(u"claude-connect-1"_s)->text(), u"Reconnect"_s);
    // Only the start is compared, as the rest depends on the current day and the local time.
    EXPECT_TRUE(text(u"claude-subtitle-2"_s).startsWith(u"Out of quota. Back at "_s));
    EXPECT_EQ(routingShown(2), u"morrow_only"_s);
    EXPECT_EQ(text(u"claude-subtitle-3"_s), u"Not connected"_s);
    EXPECT_FALSE(find(u"claude-routing-3"_s)) << "routing is for connected slots";
    auto *error = find<ClampedText>(u"claude-error-3"_s);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), u"Token expired"_s);
    EXPECT_EQ(button(u"claude-connect-3"_s)->text(), u"Connect account"_s);
    // Slot 100 is on the page too but does not count, so the three own slots meet the limit of
    // exactly 3.
    EXPECT_FALSE(find(u"claude-add"_s)) << "three own slots fill max_slots 3";

    // "walled" reads as "warn".
    EXPECT_EQ(dotColour(u"claude-dot-2"_s), Ink::amber().resolve().rgb());
}

// The header's title and explanation by who looks and the pool's mode.
struct HeaderCase
{
    const char *name;
    bool admin;
    QString mode;
    QString title;
    QString explanation;
};

class ClaudeHeader : public ClaudePageTest, public testing::WithParamInterface<HeaderCase>
{
};

TEST_P(ClaudeHeader, FollowsAdminAndMode)
{
    // Must come before show(), which starts the load that takes this answer. Each row gets the
    // scope seat-x, though only an administrator looking at a seat with its own accounts sees it
    // in the title.
    standin().answer(poolPath, 200, claudePool(GetParam().admin, GetParam().mode, u"seat-x"_s));
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(text(u"claude-title"_s), GetParam().title);
    EXPECT_EQ(text(u"claude-explanation"_s), GetParam().explanation);
}

// The mode "byo" is what sets the header apart, worded for the administrator or for the owner of
// the accounts. In the other modes both kinds of user read the same title and explanation.
const HeaderCase headerCases[] = {
    {"AdminOfOwnAccountsSeat", true, u"byo"_s, u"Claude accounts · seat-x"_s,
        u"This seat's work runs on its own accounts only, never on ours."_s},
    {"OwnAccounts", false, u"byo"_s, u"Your Claude accounts"_s,
        u"Your work runs on your own accounts. When one runs out, the next one takes over."_s},
    {"AdminOfSharedSeat", true, u"shared"_s, u"Claude accounts"_s,
        u"The account every seat's work runs on. Spares here cover everyone when it runs out."_s},
    {"System", false, u"system"_s, u"Claude accounts"_s,
        u"The account every seat's work runs on. Spares here cover everyone when it runs out."_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeHeader, testing::ValuesIn(headerCases), rowName<HeaderCase>);

// The pickers an administrator gets, by the pool's mode and scope.
struct PickerCase
{
    const char *name;
    bool admin;
    QString mode;
    // The scope the reply claims, which decides the entry selected in the seat picker.
    QString scope;
    bool seats;
    QString seatShown; // "<none>": no seat picker
    QString modeShown; // "<none>": no mode picker
};

class ClaudePickers : public ClaudePageTest, public testing::WithParamInterface<PickerCase>
{
};

TEST_P(ClaudePickers, ShowWhatTheModeAllows)
{
    const PickerCase &row = GetParam();
    // The owner is put among the seats on purpose: its scope has to select "System account" and
    // not an entry named demo.
    QJsonArray seats;
    if (row.seats) {
        seats.append(
            QJsonObject {{u"scope"_s, u"owner"_s}, {u"username"_s, u"demo"_s}, {u"mode"_s, u"byo"_s}});
        seats.append(
            QJsonObject {{u"scope"_s, u"s1"_s}, {u"username"_s, u"ana"_s}, {u"mode"_s, u"shared"_s}});
        seats.append(QJsonObject {{u"scope"_s, u"s2"_s}, {u"username"_s, u"ben"_s}, {u"mode"_s, u"byo"_s}});
    }
    standin().answer(poolPath, 200, claudePool(row.admin, row.mode, row.scope, {}, seats));
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(seatShown(), row.seatShown);
    auto *mode = find<SegmentedPicker>(u"claude-mode-pick"_s);
    EXPECT_EQ(mode ? mode->value() : u"<none>"_s, row.modeShown);
}

// The mode picker is for seats, so the system pool has none, and a mode it does not know,
// "pooled", shows as shared. An empty scope selects the same entry as "owner". The last row sends
// seats to a user who is no administrator and still expects no picker.
const PickerCase pickerCases[] = {
    {"OwnerScopeSelectsSystemAccount", true, u"system"_s, u"owner"_s, true, u"System account"_s, u"<none>"_s},
    {"EmptyScopeSelectsSystemAccount", true, u"system"_s, QString(), true, u"System account"_s, u"<none>"_s},
    {"SeatScopeSelectsTheSeat", true, u"byo"_s, u"s2"_s, true, u"ben · own accounts"_s, u"byo"_s},
    {"SharedSeat", true, u"shared"_s, u"s1"_s, true, u"ana"_s, u"shared"_s},
    {"OtherModeReadsShared", true, u"pooled"_s, u"s1"_s, true, u"ana"_s, u"shared"_s},
    {"NoSeatsNoSeatPicker", true, u"byo"_s, u"s2"_s, false, u"<none>"_s, u"byo"_s},
    {"NotAdminNoPickers", false, u"byo"_s, u"s2"_s, true, u"<none>"_s, u"<none>"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudePickers, testing::ValuesIn(pickerCases), rowName<PickerCase>);

TEST_F(ClaudePageTest, SeatPickLoadsThatSeatsPoolWithItsScopeAsOneValue)
{
    show();
    ASSERT_TRUE(settle());
    pickSeat(u"ops"_s);
    // scope() is what the page was asked for and changes before any reply; pool()->scope is what
    // the service last answered, which is why the next step waits for that one.
    EXPECT_EQ(page->scope(), opsScope) << "the pick shows at once";
    ASSERT_TRUE(waitUntil([&] { return page->pool() && page->pool()->scope == opsScope; }));
    const Standin::Seen seen = standin().last(poolPath);
    // Space, &, =, + and # are written as %20, %26, %3D, %2B and %23. The exact text is checked
    // here, and below that it decodes back to the scope.
    EXPECT_EQ(seen.query, u"usage=1&scope=seat-ops%20%26%20sales%3D1%2B2%20%23east"_s);
    EXPECT_EQ(seen.queryItem(u"scope"_s), opsScope);
    // Lets the event loop add the new cards before the widgets are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(seatShown(), u"ops"_s);
    auto *mode = find<SegmentedPicker>(u"claude-mode-pick"_s);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->value(), u"shared"_s);
    EXPECT_EQ(text(u"claude-name-1"_s), u"ops@example.com"_s);
}

TEST_F(ClaudePageTest, ScopeWithQuerySignsTravelsAsOneValue)
{
    EXPECT_EQ(ClaudeAccountsView::poolPath(QString()), u"webapi/claude-accounts?usage=1"_s);
    // The plus sign needs escaping as well, since form decoding reads a bare + as a space.
    EXPECT_EQ(ClaudeAccountsView::poolPath(u"a&b=c#d+e f"_s),
        u"webapi/claude-accounts?usage=1&scope=a%26b%3Dc%23d%2Be%20f"_s);
    show();
    ASSERT_TRUE(settle());
    // Answers with the same scope that is asked for, so the page is given a pool that belongs to
    // its request.
    standin().answer(poolPath, 200, claudePool(true, u"byo"_s, u"a&b=c#d+e f"_s));
    run(page->load(u"a&b=c#d+e f"_s));
    const Standin::Seen seen = standin().last(poolPath);
    EXPECT_EQ(seen.queryItem(u"scope"_s), u"a&b=c#d+e f"_s);
    EXPECT_EQ(seen.queryItem(u"usage"_s), u"1"_s);
    EXPECT_EQ(page->scope(), u"a&b=c#d+e f"_s);
}

TEST_F(ClaudePageTest, SlowReplyOfTheSeatLeftBehindDoesNotWin)
{
    show();
    ASSERT_TRUE(settle());
    // The member's pool answers late, after the administrator has moved on to ops.
    const RepliesReceived replies;
    // An hour in milliseconds, for one reply: it cannot arrive by itself during the test, only
    // through releaseHeld().
    standin().delay(poolPath, 3'600'000, 1);
    pickSeat(u"member"_s);
    // The first load was one read and the member's is the second. Waiting for it makes sure the
    // member's read takes the delay; otherwise the read for ops might be the one held.
    ASSERT_TRUE(waitUntil([&] { return standin().count(poolPath) == 2; }));
    pickSeat(u"ops"_s);
    // The page counts as loaded once the newest load is done, although the older one is still
    // held.
    ASSERT_TRUE(waitUntil([&] { return standin().count(poolPath) == 3 && !page->loading(); }));
    standin().releaseHeld();
    // Two replies since `replies` was made: that of ops, then the member's. Without this wait the
    // checks below could pass simply because the late reply had not arrived yet.
    ASSERT_TRUE(replies.waitFor(poolPath, 2)) << "the member's reply has come and gone";
    QCoreApplication::processEvents();
    ASSERT_TRUE(page->pool());
    EXPECT_EQ(page->pool()->scope, opsScope);
    EXPECT_EQ(page->scope(), opsScope);
    EXPECT_EQ(seatShown(), u"ops"_s) << "the picker does not jump back";
    EXPECT_EQ(text(u"claude-name-1"_s), u"ops@example.com"_s);
}

// Being signed out is treated apart from errors: a 401 leaves no failure text and no spinner, just
// the page as it looks without a pool.
TEST_F(ClaudePageTest, NotSignedInShowsTheBareFrameWithoutFailure)
{
    standin().answer(poolPath, 401, R"({"error":"unauthorized"})");
    show();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->failure().isEmpty());
    EXPECT_FALSE(page->screen()->loading());
    EXPECT_EQ(text(u"claude-title"_s), u"Claude accounts"_s);
    EXPECT_FALSE(find(u"claude-seat-pick"_s));
    EXPECT_FALSE(find(u"claude-mode-pick"_s));
    EXPECT_TRUE(shown(u"claude-add"_s)) << "no own slots, limit one";
}

// A write that fails: the note above the content; only a failed routing change leaves the pool
// unread.
struct WriteFailureCase
{
    const char *name;
    QString path;
    // Calls the page's own method instead of clicking, so the three kinds of write can share one
    // test.
    std::function<QCoro::Task<>(ClaudeAccountsView &)> write;
    // Whether the page reads the pool again even though the write failed.
    bool reloads;
};

class ClaudeWriteFailure : public ClaudePageTest, public testing::WithParamInterface<WriteFailureCase>
{
};

TEST_P(ClaudeWriteFailure, IsThePagesNote)
{
    const WriteFailureCase &row = GetParam();
    // A seat's pool with one connected slot, so that there is a routing picker to look at and a
    // scope that the write must carry.
    standin().answer(poolPath, 200,
        claudePool(true, u"byo"_s, u"seat-member"_s, QJsonArray {claudeSlot(1, u"member@example.com"_s)}));
    show();
    ASSERT_TRUE(settle());
    const int loads = standin().count(poolPath);
    // Fails a single request. The empty body gives no reason, so the note falls back to the
    // status, "HTTP 500".
    standin().answer(row.path, 500, "", "application/json", 1);
    run(row.write(*page));
    // Waits for the end of the write as well as for the note, because the pickers are enabled
    // again only when the page is no longer busy.
    ASSERT_TRUE(waitUntil([&] { return page->note() == u"HTTP 500"_s && !page->busy(); }));
    EXPECT_EQ(page->screen()->note(), u"HTTP 500"_s);
    EXPECT_TRUE(page->failure().isEmpty()) << "the content stays";
    // A read of the test's own, sent after the write, reaches the service after a reload of it.
    run(API::raw(poolPath, "GET", 10));
    // With one load before the write, a failed routing change ends at 1 + 0 + 1 = 2 reads and a
    // failed removal at 1 + 1 + 1 = 3.
    EXPECT_EQ(standin().count(poolPath), loads + (row.reloads ? 1 : 0) + 1) << "the test's read included";
    EXPECT_EQ(standin().last(row.path).body.contains(R"("scope":"seat-member")"), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(routingShown(1), u"all"_s) << "the picker shows the pool's routing again";
    auto *picker = find<SegmentedPicker>(u"claude-routing-1"_s);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isEnabled());
}

// Removal and mode changes read the pool again even after a failure; routing keeps the pool it has
// and puts the picker back to that pool's value.
const WriteFailureCase writeFailureCases[] = {
    {"RoutingDoesNotReload", routingPath,
        [](ClaudeAccountsView &page) { return page.setRouting(1, u"morrow_only"_s); }, false},
    {"RemovalReloads", disconnectPath, [](ClaudeAccountsView &page) { return page.removeAccount(1); }, true},
    {"ModeReloads", modePath, [](ClaudeAccountsView &page) { return page.setMode(u"shared"_s); }, true},
};
INSTANTIATE_TEST_SUITE_P(
    Rows, ClaudeWriteFailure, testing::ValuesIn(writeFailureCases), rowName<WriteFailureCase>);

TEST_F(ClaudePageTest, RoutingPickDisablesThePickersUntilTheReloadShowsIt)
{
    show();
    ASSERT_TRUE(settle());
    // Holds the reply for 300 ms so that the state between the click and the answer can be
    // checked.
    standin().delay(routingPath, 300, 1);
    // A segment's object name is the picker's name, a dot and the segment's value; this one is the
    // morrow_only segment of slot 1.
    auto *all = find<QAbstractButton>(u"claude-routing-1.morrow_only"_s);
    ASSERT_TRUE(all);
    all->click();
    EXPECT_EQ(page->busy(), 1);
    EXPECT_EQ(routingShown(1), u"all"_s) << "nothing changes before the service answers";
    EXPECT_FALSE(find(u"claude-routing-2"_s)->isEnabled()) << "every routing picker waits";
    EXPECT_TRUE(shown(u"claude-busy-1"_s));
    EXPECT_FALSE(shown(u"claude-busy-2"_s));
    EXPECT_TRUE(button(u"claude-connect-1"_s)->isEnabled()) << "the buttons stay enabled";
    // The new routing is checked right after this, so the page must stay busy until the reload has
    // brought it, not just until the write is answered.
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    QCoreApplication::processEvents();
    // Compares exact bytes, which works because QJsonObject keeps its keys sorted. The scope is
    // sent empty for the user's own pool.
    EXPECT_EQ(
        standin().last(routingPath).body, QByteArray(R"({"routing":"morrow_only","scope":"","slot":1})"));
    EXPECT_EQ(routingShown(1), u"morrow_only"_s);
    EXPECT_TRUE(find(u"claude-routing-1"_s)->isEnabled());
    EXPECT_TRUE(page->note().isEmpty());
}

TEST_F(ClaudePageTest, RemovalAndModeChangeGoStraightToTheService)
{
    show();
    ASSERT_TRUE(settle());
    pickSeat(u"member"_s);
    // The mode picker exists only for a seat's pool, so that pool has to arrive, and its widgets
    // have to be built, before the click.
    ASSERT_TRUE(waitUntil([&] { return page->pool() && page->pool()->scope == u"seat-member"_s; }));
    QCoreApplication::processEvents();
    // The mode picker sends the pick and shows it only after the reload.
    auto *shared = find<QAbstractButton>(u"claude-mode-pick.shared"_s);
    ASSERT_TRUE(shared);
    shared->click();
    // Read straight after the click, with no event loop turn in between, so the answer cannot have
    // come yet.
    EXPECT_EQ(find<SegmentedPicker>(u"claude-mode-pick"_s)->value(), u"byo"_s);
    ASSERT_TRUE(waitUntil([&] { return page->pool() && page->pool()->mode == u"shared"_s; }));
    EXPECT_EQ(standin().last(modePath).body, QByteArray(R"({"mode":"shared","scope":"seat-member"})"));

    // Remove asks nothing: the account goes at once.
    QCoreApplication::processEvents();
    ASSERT_TRUE(find(u"claude-slot-1"_s));
    QAbstractButton *remove = nullptr;
    // The button is found by its English text inside the card of slot 1, so the buttons of the
    // other slots are not touched.
    for (auto *candidate : find(u"claude-slot-1"_s)->findChildren<QAbstractButton *>()) {
        if (candidate->text() == u"Remove"_s)
            remove = candidate;
    }
    ASSERT_TRUE(remove);
    remove->click();
    // The count shows that the request reached the service, and the busy check that its answer
    // came back. The reload is waited for separately below.
    ASSERT_TRUE(waitUntil([&] { return standin().count(disconnectPath) == 1 && !page->busy(); }));
    EXPECT_EQ(standin().last(disconnectPath).body, QByteArray(R"({"scope":"seat-member","slot":1})"));
    ASSERT_TRUE(waitUntil([&] { return !page->loading(); }));
    EXPECT_TRUE(page->note().isEmpty());
}

TEST_F(ClaudePageTest, LinkSheetOpensForTheSlotAndReloadsOnlyWhenDone)
{
    show();
    ASSERT_TRUE(settle());
    button(u"claude-connect-3"_s)->click();
    // A QPointer turns null when the sheet is deleted, which the last wait of this test uses.
    QPointer<ClaudeConnect> sheet = page->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(page->connecting(), 3);
    const int loads = standin().count(poolPath);
    // Dismisses the sheet without its close button, the way that must not read the pool again.
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return !page->connecting(); }));
    // A read of the test's own, sent after the dismissal, reaches the service after a reload of it.
    run(API::raw(poolPath, "GET", 10));
    // The one extra read is the test's own; a reload by the page would make it two.
    EXPECT_EQ(standin().count(poolPath), loads + 1) << "dismissed otherwise: nothing is read again";

    // No slots and a limit of 0, which counts as 1, so the add button has to appear.
    standin().answer(poolPath, 200, claudePool(false, u"byo"_s, QString(), QJsonArray {}, QJsonArray {}, 0));
    run(page->load(QString()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(button(u"claude-add"_s));
    button(u"claude-add"_s)->click();
    sheet = page->sheet();
    ASSERT_TRUE(sheet);
    // Adding names no existing slot: the page reports 0, where the button of slot 3 reported 3.
    EXPECT_EQ(page->connecting(), 0);
    auto *close = sheet->findChild<QAbstractButton *>(u"claude-close"_s);
    ASSERT_TRUE(close);
    const int before = standin().count(poolPath);
    close->click();
    // Exactly one more read: the close button reports the linking as done, and that reloads the
    // pool once.
    ASSERT_TRUE(waitUntil([&] { return standin().count(poolPath) == before + 1 && !page->loading(); }))
        << "done reloads the pool";
    EXPECT_FALSE(page->connecting());
    // Waited for and not checked at once, as the sheet may be deleted on a later turn of the event
    // loop.
    ASSERT_TRUE(waitUntil([&] { return !sheet; }));
}

} // namespace

} // namespace claude_page_test
