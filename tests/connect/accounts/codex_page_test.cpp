#include "connect/accounts/codex_page.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "net/api.h"
#include "net/screen.h"
#include "platform/app_phase.h"
#include "connect/accounts/codex_sheet.h"
#include "connect/accounts/weekly_allowance.h"
#include "connect/accounts/account_page_fixture.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace codex_page_test {

namespace {

using account_pages::codexPool;
using account_pages::rowName;
using account_pages::TextRows;

// The stand-in compares paths without their query: this is the pool page with and without usage=1.
const QString poolPath = u"webapi/codex-accounts"_s;
const QString disconnectPath = u"webapi/codex-accounts/disconnect"_s;
const QString linkPath = u"webapi/codex-accounts/link"_s;

// Fields not passed here, such as the address and the system flag, keep their defaults. The plan
// defaults to an empty string, and a connected slot then reads " · Connected", with the separator
// still in front.
ClaudeSlot slotOf(int number, const QString &status, bool connected, const QString &plan = {})
{
    ClaudeSlot slot;
    slot.slot = number;
    slot.status = status;
    slot.connected = connected;
    slot.plan = plan;
    return slot;
}

// The status is pending throughout, so only the slot and the position in the list can decide which
// sign-in is taken. The id just tells the sign-ins apart.
CodexLogin loginFor(int slot, const QString &id)
{
    CodexLogin login;
    login.id = id;
    login.slot = slot;
    login.status = u"pending"_s;
    return login;
}

// The status line: the first rule that holds, in the order reconnect, sign-in in progress, usage
// limit, not connected, connected.
struct StatusCase
{
    const char *name;
    ClaudeSlot slot;
    QList<CodexLogin> pending;
    // The test body does not apply this. The Hebrew and Russian rows rely on the fixture having
    // set the language before the body runs.
    L::Language language;
    QString expected; // for "walled" rows: the start of the line
};

using CodexStatusLine = TextRows<StatusCase>;

TEST_P(CodexStatusLine, TakesTheFirstRuleThatHolds)
{
    const StatusCase &row = GetParam();
    const QString line = CodexAccountsView::accountStatus(row.slot, row.pending);
    // A walled slot gives two kinds of line. With a pending sign-in the line is fixed and compared
    // whole; otherwise a moment follows the label and only the start can be compared. The expected
    // text tells them apart: "Sign-in in progress..." contains "progress" and is matched exactly,
    // "Usage limit reached..." does not and is matched as a prefix. Only the English and Hebrew
    // words are known here, so a walled, in-progress row in a third language needs its word added.
    if (row.slot.status == u"walled"_s && !row.expected.contains(u"progress"_s)
        && !row.expected.contains(u"בתהליך"_s)) {
        EXPECT_TRUE(line.startsWith(row.expected)) << line.toStdString();
        // Strictly longer, because a line that stopped right after the label would also pass the
        // prefix check.
        EXPECT_GT(line.size(), row.expected.size()) << "the moment it is free again follows";
    } else {
        EXPECT_EQ(line, row.expected);
    }
}

// The "Before" rows meet two neighbouring rules at once, so swapping those rules in the view fails
// a row. Slot 2, walled and with a pending sign-in for slot 2, reads as in progress; the same slot
// with a sign-in for slot 5 falls through to the usage limit. "Reconnect" with a capital matches
// no status word, so that slot is judged by its connected flag alone.
const StatusCase statusCases[] = {
    {"ReconnectBeforeSignInInProgress", slotOf(3, u"reconnect"_s, true, u"plus"_s), {loginFor(3, u"a"_s)},
        L::Language::En, u"OpenAI sign-in needs reconnecting"_s},
    {"SignInInProgressBeforeUsageLimit", slotOf(2, u"walled"_s, true, u"plus"_s), {loginFor(2, u"a"_s)},
        L::Language::En, u"Sign-in in progress. Open to continue."_s},
    {"LoginOfAnotherSlotDoesNotCount", slotOf(2, u"walled"_s, true, u"plus"_s), {loginFor(5, u"a"_s)},
        L::Language::En, u"Usage limit reached. Available again: "_s},
    {"UsageLimitBeforeNotConnected", slotOf(2, u"walled"_s, false), {}, L::Language::En,
        u"Usage limit reached. Available again: "_s},
    {"PendingBeforeNotConnected", slotOf(4, u"empty"_s, false), {loginFor(4, u"a"_s)}, L::Language::En,
        u"Sign-in in progress. Open to continue."_s},
    {"NotConnected", slotOf(4, u"empty"_s, false), {}, L::Language::En, u"Ready to connect"_s},
    {"Connected", slotOf(1, u"active"_s, true, u"plus"_s), {}, L::Language::En, u"plus · Connected"_s},
    {"ConnectedWithoutPlan", slotOf(1, u"active"_s, true), {}, L::Language::En, u" · Connected"_s},
    {"StatusWordsAreCaseSensitive", slotOf(1, u"Reconnect"_s, true, u"pro"_s), {}, L::Language::En,
        u"pro · Connected"_s},
    {"HebrewReconnect", slotOf(3, u"reconnect"_s, false), {}, L::Language::He, u"נדרש חיבור מחדש ל-OpenAI"_s},
    {"HebrewUsageLimit", slotOf(2, u"walled"_s, true), {}, L::Language::He, u"מכסה נוצלה. זמין שוב: "_s},
    {"RussianConnected", slotOf(1, u"active"_s, true, u"plus"_s), {}, L::Language::Ru,
        u"plus · Подключено"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexStatusLine, testing::ValuesIn(statusCases), rowName<StatusCase>);

// The name line: the address, else the system account, else "Account" and the number.
struct NameCase
{
    const char *name;
    QString email;
    bool system;
    L::Language language;
    QString expected;
};

using CodexNameLine = TextRows<NameCase>;

TEST_P(CodexNameLine, NamesTheAccount)
{
    const NameCase &row = GetParam();
    // The number is fixed at 3, which is where the 3 in "Account 3" and its Hebrew form comes
    // from.
    ClaudeSlot slot = slotOf(3, u"active"_s, true);
    slot.email = row.email;
    slot.system = row.system;
    EXPECT_EQ(CodexAccountsView::accountName(slot), row.expected);
}

// EmailOfSystemSlot has both an address and the system flag, and so shows that the address wins.
// The Email row runs in Hebrew to show that an address is the same in every language.
const NameCase nameCases[] = {
    {"Email", u"dana@example.com"_s, false, L::Language::He, u"dana@example.com"_s},
    {"EmailOfSystemSlot", u"ops@example.com"_s, true, L::Language::En, u"ops@example.com"_s},
    {"System", QString(), true, L::Language::En, u"System account"_s},
    {"Numbered", QString(), false, L::Language::En, u"Account 3"_s},
    {"NumberedHebrew", QString(), false, L::Language::He, u"חשבון 3"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexNameLine, testing::ValuesIn(nameCases), rowName<NameCase>);

// The pending sign-in the sheet resumes: the add button (slot 0) takes the first of any slot.
struct PendingCase
{
    const char *name;
    int slot;
    // No value means that nothing may be chosen, which is not the same as a sign-in with an empty
    // id.
    std::optional<QString> expected;
};

class CodexPendingChoice : public testing::TestWithParam<PendingCase>
{
};

TEST_P(CodexPendingChoice, TakesTheFirstThatMatches)
{
    // Slot 3 appears at both ends with slot 2 between them. Taking the last match would give
    // "third", and taking the head of the list whatever the slot would give "first" for slot 2;
    // both would fail a row.
    const QList<CodexLogin> pending {
        loginFor(3, u"first"_s), loginFor(2, u"second"_s), loginFor(3, u"third"_s)};
    const std::optional<CodexLogin> chosen = CodexAccountsView::pendingFor(GetParam().slot, pending);
    // Only the ids are compared, still wrapped in an optional, so "none chosen" and "none
    // expected" are equal without CodexLogin needing a comparison of its own.
    EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, GetParam().expected);
}

const PendingCase pendingCases[] = {
    {"AddButtonTakesTheFirstOfAnySlot", 0, u"first"_s},
    {"SlotTakesItsOwnFirst", 3, u"first"_s},
    {"SlotSkipsOthers", 2, u"second"_s},
    {"NoneForASlotWithout", 4, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexPendingChoice, testing::ValuesIn(pendingCases), rowName<PendingCase>);

class CodexPageTest : public account_pages::AccountPageTest<CodexAccountsView>
{
protected:
    std::unique_ptr<CodexAccountsView> make() const override { return std::make_unique<CodexAccountsView>(); }
};

TEST_F(CodexPageTest, ShowsThePoolSlotBySlot)
{
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(standin().count(poolPath), 1) << "one load when the page first shows";
    ASSERT_TRUE(page->pool());
    EXPECT_TRUE(shown(u"codex-header"_s));
    for (const int slot : {100, 1, 2, 3, 4})
        EXPECT_TRUE(shown(u"codex-slot-"_s + QString::number(slot))) << slot;
    EXPECT_TRUE(shown(u"codex-add"_s));

    // The system slot is the service's: no buttons while it needs nothing.
    EXPECT_EQ(text(u"codex-name-100"_s), u"System account"_s);
    // A missing button comes back as null, so this checks that it was never made, not just that it
    // is hidden.
    EXPECT_FALSE(button(u"codex-connect-100"_s));
    EXPECT_FALSE(button(u"codex-remove-100"_s));
    // A connected slot: its allowance, "Reconnect" and "Remove".
    EXPECT_EQ(text(u"codex-name-1"_s), u"dana@example.com"_s);
    EXPECT_EQ(text(u"codex-status-1"_s), u"plus · Connected"_s);
    EXPECT_TRUE(shown(u"codex-usage-1"_s));
    EXPECT_EQ(button(u"codex-connect-1"_s)->text(), u"Reconnect"_s);
    EXPECT_TRUE(button(u"codex-remove-1"_s));
    // Walled, reconnect and empty.
    EXPECT_TRUE(text(u"codex-status-2"_s).startsWith(u"Usage limit reached. Available again: "_s));
    EXPECT_EQ(text(u"codex-status-3"_s), u"OpenAI sign-in needs reconnecting"_s);
    EXPECT_FALSE(find(u"codex-usage-3"_s)) << "the allowance shows for connected slots only";
    EXPECT_EQ(button(u"codex-connect-3"_s)->text(), u"Connect account"_s);
    EXPECT_EQ(text(u"codex-name-4"_s), u"Account 4"_s);
    EXPECT_EQ(text(u"codex-status-4"_s), u"Ready to connect"_s);
}

TEST_F(CodexPageTest, SystemSlotThatNeedsReconnectingOffersOnlyConnect)
{
    // The two slots differ only in the connected flag, which slot 100 leaves out and which then
    // counts as false. The button's label follows that flag and not the status: both need
    // reconnecting, yet 100 reads "Connect account" and 101 reads "Reconnect". Being system slots,
    // neither offers removal.
    QJsonArray slots;
    slots.append(QJsonObject {{u"slot"_s, 100}, {u"system"_s, true}, {u"status"_s, u"reconnect"_s}});
    slots.append(QJsonObject {
        {u"slot"_s, 101}, {u"system"_s, true}, {u"connected"_s, true}, {u"status"_s, u"reconnect"_s}});
    // Set before show(), because the page loads the pool when it first shows.
    standin().answer(poolPath, 200, codexPool(slots));
    show();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(button(u"codex-connect-100"_s));
    EXPECT_EQ(button(u"codex-connect-100"_s)->text(), u"Connect account"_s);
    EXPECT_EQ(button(u"codex-connect-101"_s)->text(), u"Reconnect"_s);
    EXPECT_FALSE(button(u"codex-remove-100"_s));
    EXPECT_FALSE(button(u"codex-remove-101"_s));
}

TEST_F(CodexPageTest, WalledSlotWithPendingSignInReadsInProgressWithAnAmberDot)
{
    QJsonArray slots;
    slots.append(QJsonObject {
        {u"slot"_s, 2}, {u"connected"_s, true}, {u"status"_s, u"walled"_s}, {u"walled_until"_s, 1900000000}});
    QJsonArray pending;
    pending.append(QJsonObject {{u"id"_s, u"x"_s}, {u"slot"_s, 2}, {u"status"_s, u"pending"_s}});
    standin().answer(poolPath, 200, codexPool(slots, pending));
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(text(u"codex-status-2"_s), u"Sign-in in progress. Open to continue."_s);
    // rgb() leaves the alpha out, so only the hue of the dot is compared. Walled and in progress
    // hold at once here, and text and dot have to follow the same rule.
    EXPECT_EQ(dotColour(u"codex-dot-2"_s), Ink::amber().resolve().rgb());
}

// A pool that is not offered, or none at all, leaves only the frame.
struct FrameCase
{
    const char *name;
    const char *user;
    QByteArray reply; // empty: the stand-in's own pool of that user
};

// CodexPageTest is already a gtest fixture, so only the parameter interface is added. Deriving
// from TestWithParam as well would bring in testing::Test a second time.
class CodexFrameOnly : public CodexPageTest, public testing::WithParamInterface<FrameCase>
{
};

TEST_P(CodexFrameOnly, ShowsNoHeaderCardsOrAddButton)
{
    // The user is chosen before show(), since the first load asks for the pool of whoever is
    // signed in.
    signIn(QString::fromLatin1(GetParam().user));
    if (!GetParam().reply.isEmpty())
        standin().answer(poolPath, 200, GetParam().reply);
    show();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(find(u"codex-header"_s));
    EXPECT_FALSE(find(u"codex-add"_s));
    // These two tell a finished load with nothing to offer from a failed or unfinished one, which
    // would also have no header and no add button.
    EXPECT_TRUE(page->failure().isEmpty());
    EXPECT_FALSE(page->screen()->loading());
}

const FrameCase frameCases[] = {
    {"NullReply", "demo", "null"},
    {"NotOffered", "member", {}},
    {"NotOfferedButHoldingSlots", "demo", codexPool({QJsonObject {{u"slot"_s, 1}}}, {}, false)},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexFrameOnly, testing::ValuesIn(frameCases), rowName<FrameCase>);

TEST_F(CodexPageTest, EmptyPoolShowsHeaderAndAddButton)
{
    // Offered but without slots, the reverse of NotOfferedButHoldingSlots: the header and the add
    // button need no slot.
    standin().answer(poolPath, 200, codexPool({}));
    show();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(shown(u"codex-header"_s));
    EXPECT_TRUE(shown(u"codex-add"_s));
}

// A removal the service refuses: its text in place of the cards, and no reload.
struct RefusalCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};

class CodexRefusedRemoval : public CodexPageTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(CodexRefusedRemoval, ShowsTheReasonAndDoesNotReload)
{
    show();
    ASSERT_TRUE(settle());
    standin().answer(disconnectPath, GetParam().status, GetParam().body);
    ASSERT_TRUE(button(u"codex-remove-1"_s));
    button(u"codex-remove-1"_s)->click();
    // The test itself presses the dialog's buttons next, so the click has to return with the
    // dialog still open. A page that ran it with exec() would block the test at the click.
    QMessageBox *dialog = page->confirmation();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->text(), u"Remove this Codex account?"_s);
    auto *confirm = dialog->findChild<QPushButton *>(u"codex-remove-confirm"_s);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), u"Remove account"_s);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return !page->failure().isEmpty(); }));
    EXPECT_EQ(page->failure(), GetParam().shown);
    auto *failure = page->screen()->findChild<QLabel *>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), GetParam().shown);
    EXPECT_FALSE(shown(u"codex-slot-1"_s)) << "the failure stands in place of the cards";
    // Compared byte for byte, so the request has to be compact JSON with the slot and no other
    // key.
    EXPECT_EQ(standin().last(disconnectPath).body, QByteArray(R"({"slot":1})"));
    // A read of the test's own, sent after the refusal, reaches the service after a reload of it.
    run(API::raw(poolPath, "GET", 10));
    // One for the first load and one for the read just above. A reload after the refusal would
    // make it 3.
    EXPECT_EQ(standin().count(poolPath), 2) << "a refused removal does not reload: the test's read only";

    // The next load brings the cards back.
    run(page->load());
    EXPECT_TRUE(page->failure().isEmpty());
    // Cards added to a shown page appear on the next turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return shown(u"codex-slot-1"_s); }));
}

// The first row carries both an error word and a detail, and the detail is what the user reads.
// With an empty body there is nothing to quote, so the HTTP status stands in for it.
const RefusalCase refusalCases[] = {
    {"ServiceReason", 409, R"({"error":"busy","detail":"The account is running a task."})",
        u"The account is running a task."_s},
    {"EmptyReasonSaysTheStatus", 500, "", u"HTTP 500"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, CodexRefusedRemoval, testing::ValuesIn(refusalCases), rowName<RefusalCase>);

TEST_F(CodexPageTest, RemovalEmptiesTheSlotAfterConfirmationOnly)
{
    show();
    ASSERT_TRUE(settle());
    button(u"codex-remove-2"_s)->click();
    ASSERT_TRUE(page->confirmation());
    page->confirmation()->findChild<QPushButton *>(u"codex-remove-cancel"_s)->click();
    // The removal confirmed below is then the only one the service sees.

    button(u"codex-remove-2"_s)->click();
    ASSERT_TRUE(page->confirmation());
    page->confirmation()->findChild<QPushButton *>(u"codex-remove-confirm"_s)->click();
    // The text can change only after two steps, the removal and then a fresh load of the pool, so
    // waiting for it covers both.
    ASSERT_TRUE(waitUntil([&] { return text(u"codex-status-2"_s) == u"Ready to connect"_s; }));
    // Two presses of "Remove" but one request: the cancelled dialog sent nothing. The pool count
    // of 2 is the first load and the one after the removal.
    EXPECT_EQ(standin().count(disconnectPath), 1);
    EXPECT_EQ(standin().count(poolPath), 2);
}

TEST_F(CodexPageTest, StoredNullIsNoPool)
{
    standin().answer(poolPath, 200, "null");
    {
        // The scope ends the first page before the second is made. The second is never loaded, so
        // a pool in it could only be something the first left behind. After a null reply there is
        // none, and the new page starts out loading.
        CodexAccountsView first;
        run(first.load());
        EXPECT_FALSE(first.pool());
    }
    CodexAccountsView again;
    EXPECT_FALSE(again.pool());
    EXPECT_TRUE(again.screen()->loading());
}

TEST_F(CodexPageTest, ReloadsWhenTheAppBecomesActiveAgain)
{
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(standin().count(poolPath), 1);
    AppPhase::shared().setActiveForTesting(false);
    AppPhase::shared().setActiveForTesting(true);
    // At least 2 and not exactly 2, so that a surplus load does not hang the wait but shows in the
    // exact count below: first load, reload and the test's own read make 3. A load on going
    // inactive would make it 4.
    ASSERT_TRUE(waitUntil([&] { return standin().count(poolPath) >= 2; }));
    // A read of the test's own, sent after, reaches the service after any the page sent.
    run(API::raw(poolPath, "GET", 10));
    EXPECT_EQ(standin().count(poolPath), 3) << "going inactive reads nothing; active again reads once";
}

TEST_F(CodexPageTest, AddButtonResumesTheFirstPendingSignInOfAnySlot)
{
    QJsonArray slots;
    slots.append(QJsonObject {{u"slot"_s, 2}});
    slots.append(QJsonObject {{u"slot"_s, 3}});
    QJsonArray pending;
    // The sign-in for slot 3 is listed first although slot 2 comes first among the slots, so the
    // add button has to go by the order of the sign-ins.
    pending.append(QJsonObject {{u"id"_s, u"for-three"_s}, {u"slot"_s, 3}, {u"status"_s, u"pending"_s}});
    pending.append(QJsonObject {{u"id"_s, u"for-two"_s}, {u"slot"_s, 2}, {u"status"_s, u"pending"_s}});
    standin().answer(poolPath, 200, codexPool(slots, pending));
    // Both sign-ins stay pending however often they are asked about. A connected reply would close
    // the sheet before the test does.
    standin().answer(
        u"webapi/codex-accounts/login/for-three"_s, 200, R"({"id":"for-three","slot":3,"status":"pending"})");
    standin().answer(
        u"webapi/codex-accounts/login/for-two"_s, 200, R"({"id":"for-two","slot":2,"status":"pending"})");
    show();
    ASSERT_TRUE(settle());

    struct Opening
    {
        const char *button;
        int slot;
        const char *login;
    };
    for (const Opening &opening : {Opening {"codex-add", 0, "for-three"},
             Opening {"codex-connect-2", 2, "for-two"}, Opening {"codex-connect-3", 3, "for-three"}}) {
        SCOPED_TRACE(opening.button);
        button(QString::fromLatin1(opening.button))->click();
        // The sheet is deleted some time after it closes. QPointer turns null at that moment, so
        // the waits on it below never touch a dead object.
        QPointer<CodexConnect> sheet = page->sheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(page->connecting(), opening.slot);
        ASSERT_TRUE(waitUntil([&] { return sheet->login().has_value(); }));
        EXPECT_EQ(sheet->login()->id, QString::fromLatin1(opening.login));
        // Read anew in each round, because every closing adds a load. The round ends only when its
        // own reload has been seen, so it cannot be counted towards the next opening.
        const int loads = standin().count(poolPath);
        sheet->reject();
        ASSERT_TRUE(waitUntil([&] { return !sheet; }));
        EXPECT_FALSE(page->connecting());
        ASSERT_TRUE(waitUntil([&] { return standin().count(poolPath) == loads + 1; }))
            << "a closed sheet reloads the pool";
    }
    EXPECT_EQ(standin().count(linkPath), 0) << "a pending sign-in is resumed, never started anew";
}

TEST_F(CodexPageTest, LinkingFillsTheSlotAndClosesTheSheet)
{
    show();
    ASSERT_TRUE(settle());
    button(u"codex-connect-4"_s)->click();
    QPointer<CodexConnect> sheet = page->sheet();
    ASSERT_TRUE(sheet);
    auto *start = sheet->findChild<QAbstractButton *>(u"codex-start-login"_s);
    ASSERT_TRUE(start);
    start->click();
    // Nothing here rejects the sheet: the press starts a sign-in, the sheet follows it to
    // connected, and the page then closes it. The new status line below comes from the load that
    // follows.
    ASSERT_TRUE(waitUntil([&] { return !sheet; })) << "done closes the sheet";
    EXPECT_EQ(standin().last(linkPath).body, QByteArray(R"({"slot":4})"));
    ASSERT_TRUE(waitUntil([&] { return text(u"codex-status-4"_s) == u"plus · Connected"_s; }));
    EXPECT_FALSE(page->connecting());
}

} // namespace

} // namespace codex_page_test
