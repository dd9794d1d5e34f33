#include "connect/accounts/claude_sheet.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/address_catcher.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace claude_sheet_test {

namespace {

const QString linkPath = u"webapi/claude-accounts/link"_s;
constexpr double settleWait = 1.2; // app seconds "Connected" stays before the sheet goes
const QString connectPath = u"webapi/claude-accounts/connect"_s;
const QString opening = u"Opening the Anthropic authorization…"_s;
const QString signInText
    = u"Sign in with the Claude account you want to use, approve, then paste the code you get back."_s;

// The default address is an https one, so the open button and the code field show; the address
// tests pass their own.
QByteArray linkJson(int slot, const QString &url = u"https://auth.example/oauth/authorize?state=s1"_s)
{
    QJsonObject link;
    link.insert(u"ok"_s, true);
    link.insert(u"slot"_s, slot);
    link.insert(u"url"_s, url);
    return QJsonDocument(link).toJson(QJsonDocument::Compact);
}

const QByteArray linkedJson
    = R"({"ok":true,"account":{"slot":7,"connected":true,"email":"linked@example.com","plan":"max"}})";

// Reads the latest request made to `path`. A body that is not a JSON object comes out as an empty
// object, so a comparison fails with a readable difference.
QJsonObject sent(const QString &path, Standin &standin)
{
    return QJsonDocument::fromJson(standin.last(path).body).object();
}

// What `done` saw. Shared with the sheet's tasks, which may outlive the test that started them.
struct Record
{
    // Counts starts, not ends: it is already 1 while `done` is still waiting.
    int done = 0;
    QStringList events;
    // Turns null when the sheet is destroyed, so `done` can run later and note "shown 0" without
    // touching a dead widget.
    QPointer<ClaudeConnect> sheet;
};

// `done` as the page gives it: it counts, and tells whether the sheet was still up meanwhile.
QCoro::Task<> recorded(std::shared_ptr<Record> record, double wait)
{
    // The coroutine holds the record by value, which keeps it alive across the sleep even when the
    // test is over. Visibility is noted before and after the wait, to show whether the sheet stays
    // up until `done` has finished.
    ++record->done;
    record->events << u"done starts, shown %1"_s.arg(record->sheet && record->sheet->isVisible());
    if (wait > 0)
        co_await Clock::shared().sleep(wait);
    record->events << u"done ends, shown %1"_s.arg(record->sheet && record->sheet->isVisible());
}

// Base of all the tests here. A test either calls ready() for a sheet that already has its link,
// or scripts the reply itself and calls open() to look at the opening state.
class ClaudeSheetTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The sheet goes before the base class tears down what it talks to. The clock is shared by
        // all tests and some slow it down, so the scale returns to 0.01, where the 1.2 s pause
        // takes 12 ms.
        sheet.reset();
        Clock::shared().setScale(0.01);
        SignedInTest::TearDown();
    }

    ClaudeConnect &open(int slot, const QString &scope = u"team-a"_s, double doneWait = 0)
    {
        // The callback captures a copy of the shared pointer and not `this`, because it may run
        // after the fixture is gone.
        sheet = std::make_unique<ClaudeConnect>(
            scope, slot, [record = record, doneWait] { return recorded(record, doneWait); });
        // Set before the sheet is shown, so that `done` can tell its visibility from the start.
        record->sheet = sheet.get();
        sheet->show();
        return *sheet;
    }
    // Opens on a link reply naming `linkSlot`.
    void ready(int linkSlot = 7, int slot = 0)
    {
        // `linkSlot` is what the server names and `slot` what the sheet was opened for; keeping
        // them different shows which one the connect request carries.
        standin().answer(linkPath, 200, linkJson(linkSlot), "application/json", 1);
        open(slot);
        // ASSERT_TRUE returns from the function it stands in, which is why this helper has to be
        // void.
        ASSERT_TRUE(waitUntil([&] { return sheet->link().has_value(); }));
    }
    // Searches by object name and finds hidden children too, so a test can click a button that is
    // not on screen. A name that is not found gives null.
    QAbstractButton *button(const QString &name) const { return sheet->findChild<QAbstractButton *>(name); }
    QLineEdit *codeField() const { return sheet->findChild<QLineEdit *>(u"claude-code"_s); }
    bool shown(const QString &name) const
    {
        // False both for a missing widget and for one that is hidden, itself or through a parent;
        // once the sheet has gone, everything in it counts as not shown.
        auto *widget = sheet->findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }
    QString text(const QString &name) const
    {
        auto *label = sheet->findChild<QLabel *>(name);
        return label ? label->text() : u"<none>"_s;
    }
    QString statusShown() const
    {
        // Gives what the user can read, where sheet->status() gives what the sheet holds: a hidden
        // status row yields an empty string here.
        return shown(u"claude-status"_s) ? text(u"claude-status-text"_s) : QString();
    }
    // setText replaces the whole code and emits textChanged but not textEdited, so the state of
    // the submit button has to follow the former.
    void type(const QString &code) { codeField()->setText(code); }

    std::unique_ptr<ClaudeConnect> sheet;
    std::shared_ptr<Record> record = std::make_shared<Record>();
    // These two references point into the record, so `record` must be declared above them and must
    // not be pointed at another one later.
    int &done = record->done;
    QStringList &events = record->events;
};

TEST_F(ClaudeSheetTest, LinksThenConnectsWithTheLinkSlotAndClosesAfterTheWait)
{
    standin().answer(linkPath, 200, linkJson(7), "application/json", 1);
    // Holds the link reply back while the opening look is checked.
    standin().delay(linkPath, 100, 1);
    open(0);
    EXPECT_EQ(text(u"claude-instruction"_s), opening);
    EXPECT_TRUE(shown(u"claude-opening"_s));
    EXPECT_FALSE(shown(u"claude-open-auth"_s));
    EXPECT_FALSE(shown(u"claude-submit"_s));
    ASSERT_TRUE(waitUntil([&] { return sheet->link().has_value(); }));
    EXPECT_EQ(sent(linkPath, standin()), QJsonObject({{u"scope"_s, u"team-a"_s}, {u"slot"_s, 0}}));
    EXPECT_EQ(text(u"claude-instruction"_s), signInText);
    EXPECT_FALSE(shown(u"claude-opening"_s));
    EXPECT_TRUE(shown(u"claude-open-auth"_s));
    EXPECT_TRUE(shown(u"claude-code"_s));
    ASSERT_TRUE(shown(u"claude-submit"_s));
    EXPECT_FALSE(button(u"claude-submit"_s)->isEnabled()) << "nothing typed yet";

    // The spaces and the line break are there to be trimmed: the request checked below carries the
    // bare code.
    type(u"  QUAY-CODE-1234\n"_s);
    ASSERT_TRUE(button(u"claude-submit"_s)->isEnabled());
    standin().delay(connectPath, 100, 1);
    standin().answer(connectPath, 200, linkedJson, "application/json", 1);
    // Writes each wait asked of the app clock into the same list `done` writes to, which makes
    // their order comparable. It starts after linking, so only waits from the connect step on are
    // listed.
    const ClockWatch clockWatch([this](double seconds) {
        events << u"wait %1, %2"_s.arg(seconds).arg(sheet ? sheet->status() : QString());
    });
    button(u"claude-submit"_s)->click();
    // The click handler runs before click() returns, so the sheet is busy at once and the checks
    // up to the next waitUntil see the state before the reply.
    EXPECT_TRUE(sheet->busy());
    EXPECT_EQ(statusShown(), u"Checking the account…"_s);
    EXPECT_EQ(sheet->statusTone(), Skins::current().dim);
    EXPECT_TRUE(shown(u"claude-status-text"_s));
    EXPECT_FALSE(button(u"claude-submit"_s)->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return sheet->settled(); }));
    // The sheet was opened with slot 0, yet 7 is sent: the slot comes from the link reply.
    EXPECT_EQ(sent(connectPath, standin()),
        QJsonObject({{u"scope"_s, u"team-a"_s}, {u"slot"_s, 7}, {u"code"_s, u"QUAY-CODE-1234"_s}}));
    EXPECT_EQ(statusShown(), u"Connected: linked@example.com"_s);
    EXPECT_EQ(sheet->statusTone(), Ink::green());
    EXPECT_FALSE(shown(u"claude-submit"_s));
    // A success does not end the busy state; it lasts through the pause and `done` until the sheet
    // hides. Tests that wait for a success therefore watch settled(), not busy().
    EXPECT_TRUE(sheet->busy());
    EXPECT_TRUE(sheet->isVisible());

    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    // `done` has no wait of its own here, so the only wait in the list is the sheet's.
    EXPECT_EQ(events,
        QStringList({u"wait 1.2, Connected: linked@example.com"_s, u"done starts, shown 1"_s,
            u"done ends, shown 1"_s}))
        << "the sheet waits 1.2 s, then awaits done, then goes";
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(sheet->busy());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(standin().count(connectPath), 1);
}

TEST_F(ClaudeSheetTest, TheWaitBeforeClosingRunsOnTheAppClock)
{
    ready();
    // At a scale of 0.01 the pause would be over in 12 ms, and `done` might run before the checks
    // below. Set after ready(), so linking is not slowed.
    Clock::shared().setScale(0.5); // 1.2 s of app time: 600 ms
    const ClockWatch waits;
    standin().answer(connectPath, 200, R"({"ok":true})", "application/json", 1);
    type(u"QUAY-CODE-1234"_s);
    button(u"claude-submit"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->settled(); }));
    EXPECT_EQ(statusShown(), u"Connected: "_s) << "no account in the reply: nothing after it";
    // Settled, the sheet stays while the wait asked of the app clock runs.
    EXPECT_TRUE(waits.seconds().contains(1.2)) << "the wait before closing is not the app clock's";
    EXPECT_EQ(done, 0) << "closed without the wait";
    EXPECT_TRUE(sheet->isVisible());
    // Both conditions are needed, since `done` is counted at its start, while the sheet is still
    // up.
    ASSERT_TRUE(waitUntil([&] { return done == 1 && !sheet->isVisible(); }));
}

// The code as sent: trimmed at both ends only; nothing left means Connect stays off.
struct CodeCase
{
    const char *name;
    QString typed;
    QString sent; // empty: Connect stays disabled
};

class ClaudeSheetCode : public ClaudeSheetTest, public testing::WithParamInterface<CodeCase>
{
};

TEST_P(ClaudeSheetCode, SendsTheTrimmedCode)
{
    ready();
    standin().answer(connectPath, 200, linkedJson, "application/json", 1);
    type(GetParam().typed);
    // The static helper is checked against the same table as the request, so the two cannot drift
    // apart.
    EXPECT_EQ(ClaudeConnect::trimmed(GetParam().typed), GetParam().sent);
    EXPECT_EQ(button(u"claude-submit"_s)->isEnabled(), !GetParam().sent.isEmpty());
    // click() does nothing on a disabled button, so the rows with an empty `sent` make no request
    // here.
    button(u"claude-submit"_s)->click();
    if (GetParam().sent.isEmpty()) {
        EXPECT_FALSE(sheet->busy());
        // A code typed and sent after is the first the service sees.
        type(u"QUAY-CODE-1234"_s);
        button(u"claude-submit"_s)->click();
        ASSERT_TRUE(waitUntil([&] { return sheet->settled(); }));
        // A request that was not made cannot be waited for. A good code sent afterwards settles
        // the question: had the first click sent something, the count would be 2.
        EXPECT_EQ(standin().count(connectPath), 1);
        EXPECT_EQ(sent(connectPath, standin()).value(u"code"_s).toString(), u"QUAY-CODE-1234"_s);
        return;
    }
    ASSERT_TRUE(waitUntil([&] { return sheet->settled(); }));
    EXPECT_EQ(sent(connectPath, standin()).value(u"code"_s).toString(), GetParam().sent);
}

// Only the ends are trimmed: " aB c#D e " loses its two outer spaces and keeps the inner ones, the
// letter case and the "#".
const CodeCase codeCases[] = {
    {"AsPasted", u"QUAY-CODE-1234"_s, u"QUAY-CODE-1234"_s},
    {"SpacesAround", u"   QUAY-CODE-1234  "_s, u"QUAY-CODE-1234"_s},
    {"LineBreaksAround", u"\r\n\tQUAY-CODE-1234#st\n"_s, u"QUAY-CODE-1234#st"_s},
    {"InnerSpacesAndCaseKept", u" aB c#D e "_s, u"aB c#D e"_s},
    {"OnlyWhiteSpace", u" \t  "_s, QString()},
    {"Nothing", QString(), QString()},
};
// The row's name becomes part of the test's name, so it must be unique in its table and use only
// letters, digits and underscores. The same holds for the tables below.
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeSheetCode, testing::ValuesIn(codeCases),
    [](const testing::TestParamInfo<CodeCase> &row) { return std::string(row.param.name); });

// A refused connect keeps the sheet and the link; the user corrects the code and tries again.
struct RefusalCase
{
    // Rows of this type serve both steps: `status` and `body` are scripted as the reply to either
    // the link or the connect request, and `shown` is the exact status text expected.
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};

class ClaudeSheetConnectRefused : public ClaudeSheetTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ClaudeSheetConnectRefused, ShowsWhyInPinkAndStaysOpen)
{
    // Opened for slot 3 while the link names 7, so the request checked at the end shows that the
    // link's slot survives a refusal.
    ready(7, 3);
    standin().answer(connectPath, GetParam().status, GetParam().body, "application/json", 1);
    type(u"REFUSE-OK-FALSE"_s);
    // Optional so that the watch can end before the second attempt, whose success asks for a 1.2 s
    // wait of its own.
    std::optional<ClockWatch> waits;
    waits.emplace();
    button(u"claude-submit"_s)->click();
    // A refusal clears busy as soon as it is handled, so this is the state to wait for when no
    // success is expected.
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    EXPECT_EQ(statusShown(), GetParam().shown);
    EXPECT_EQ(sheet->statusTone(), Ink::pink());
    EXPECT_FALSE(sheet->settled());
    // The sheet goes only after its pause on "Connected": none was asked for, and one as long,
    // begun after the refusal, has ended.
    run(Clock::shared().sleep(settleWait));
    EXPECT_EQ(waits->of(settleWait), 1) << "the test's own pause only";
    waits.reset();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(shown(u"claude-submit"_s));
    EXPECT_TRUE(button(u"claude-submit"_s)->isEnabled());
    EXPECT_EQ(codeField()->text(), u"REFUSE-OK-FALSE"_s) << "the code stays for correcting";

    standin().answer(connectPath, 200, linkedJson, "application/json", 1);
    type(u"QUAY-CODE-1234"_s);
    button(u"claude-submit"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->settled(); }));
    EXPECT_EQ(sent(connectPath, standin()),
        QJsonObject({{u"scope"_s, u"team-a"_s}, {u"slot"_s, 7}, {u"code"_s, u"QUAY-CODE-1234"_s}}));
    EXPECT_EQ(standin().count(linkPath), 1) << "no new link is made";
}

// Which text wins: a 200 with "ok" false shows its "error", and a 400 shows its "detail" rather
// than the "bad_code" beside it. With neither, the general sentence appears. A missing "ok" counts
// as a refusal, and a reply that cannot be read as expected is named as such even when it says
// "ok" is true.
const RefusalCase connectRefusals[] = {
    {"OkFalseWithError", 200, R"({"ok":false,"error":"The code has expired."})", u"The code has expired."_s},
    {"OkFalseWithoutError", 200, R"({"ok":false})", u"The account could not be connected."_s},
    {"OkMissing", 200, R"({"account":{"email":"x@example.com"}})", u"The account could not be connected."_s},
    {"BadRequestWithDetail", 400, R"({"error":"bad_code","detail":"That code is not valid."})",
        u"That code is not valid."_s},
    {"RefusedWithoutReason", 500, "", u"The account could not be connected."_s},
    {"AListReply", 200, R"([{"ok":true}])",
        u"The server answered in an unexpected shape: the reply is not an object"_s},
    {"AccountOfTheWrongShape", 200, R"({"ok":true,"account":["linked@example.com"]})",
        u"The server answered in an unexpected shape: account is not ClaudeSlot"_s},
    {"NotJson", 200, "<html>", u"The server answered in an unexpected shape: the reply is not JSON"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeSheetConnectRefused, testing::ValuesIn(connectRefusals),
    [](const testing::TestParamInfo<RefusalCase> &row) { return std::string(row.param.name); });

// A refused link leaves the opening text and the pink line; only Close is left.
class ClaudeSheetLinkRefused : public ClaudeSheetTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ClaudeSheetLinkRefused, ShowsWhyAndOffersNoCodeField)
{
    standin().answer(linkPath, GetParam().status, GetParam().body, "application/json", 1);
    open(2);
    // The link stays empty in every row, so the status text is the sign that the reply has been
    // handled.
    ASSERT_TRUE(waitUntil([&] { return !sheet->status().isEmpty(); }));
    EXPECT_EQ(statusShown(), GetParam().shown);
    EXPECT_EQ(sheet->statusTone(), Ink::pink());
    EXPECT_FALSE(sheet->link().has_value());
    EXPECT_EQ(text(u"claude-instruction"_s), opening);
    EXPECT_FALSE(shown(u"claude-opening"_s));
    EXPECT_FALSE(shown(u"claude-open-auth"_s));
    EXPECT_FALSE(shown(u"claude-code"_s));
    EXPECT_FALSE(shown(u"claude-submit"_s));
    sendAMark(standin());
    EXPECT_EQ(standin().count(linkPath), 1) << "not repeated";
    // Closing runs `done` even though nothing was linked.
    button(u"claude-close"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(done, 1);
}

// "ok" decides, not the address: the second row carries a url and is still refused. A slot sent as
// the string "7" is not converted to a number, and the link is dropped. The general sentence
// differs from the one of the connect step.
const RefusalCase linkRefusals[] = {
    {"OkFalseWithError", 200, R"({"ok":false,"error":"The pool is full."})", u"The pool is full."_s},
    {"OkFalseWithoutError", 200, R"({"ok":false,"url":"https://auth.example/x"})",
        u"Could not start the authorization. Try again."_s},
    {"ForbiddenWithDetail", 403, R"({"error":"forbidden","detail":"Only an administrator may link."})",
        u"Only an administrator may link."_s},
    {"RefusedWithoutReason", 500, "", u"Could not start the authorization. Try again."_s},
    {"AListReply", 200, R"([1,2])",
        u"The server answered in an unexpected shape: the reply is not an object"_s},
    {"SlotOfTheWrongShape", 200, R"({"ok":true,"slot":"7"})",
        u"The server answered in an unexpected shape: slot is not Int"_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeSheetLinkRefused, testing::ValuesIn(linkRefusals),
    [](const testing::TestParamInfo<RefusalCase> &row) { return std::string(row.param.name); });

// The whole road against the stand-in's own routes, nothing scripted.
struct ServiceCase
{
    const char *name;
    QString code;
    // Picks the expected end: green and a sheet that closes after `done`, or pink with the submit
    // button still there.
    bool settles;
    QString shown;
};

class ClaudeSheetService : public ClaudeSheetTest, public testing::WithParamInterface<ServiceCase>
{
};

TEST_P(ClaudeSheetService, LinksAgainstTheService)
{
    // A relink of the demo account's first slot (its own pool has no room for a new one).
    open(1, QString());
    // Waiting for either outcome lets a refused link fail at once, with the sheet's own text in
    // the message, instead of running into the timeout.
    ASSERT_TRUE(waitUntil([&] { return sheet->link().has_value() || !sheet->status().isEmpty(); }));
    ASSERT_TRUE(sheet->link().has_value()) << sheet->status().toStdString();
    const int slot = sheet->link()->slot;
    EXPECT_EQ(slot, 1);
    EXPECT_TRUE(shown(u"claude-open-auth"_s));
    type(u" "_s + GetParam().code + u" "_s);
    button(u"claude-submit"_s)->click();
    // A success settles but stays busy, a refusal stops being busy but does not settle, so both
    // are needed. The wait cannot pass too early, as the click has already made the sheet busy.
    ASSERT_TRUE(waitUntil([&] { return sheet->settled() || !sheet->busy(); }));
    EXPECT_EQ(sent(connectPath, standin()),
        QJsonObject({{u"scope"_s, QString()}, {u"slot"_s, slot}, {u"code"_s, GetParam().code}}));
    EXPECT_EQ(statusShown(), GetParam().shown);
    EXPECT_EQ(sheet->statusTone(), GetParam().settles ? Ink::green() : Ink::pink());
    if (GetParam().settles)
        EXPECT_TRUE(waitUntil([&] { return done == 1 && !sheet->isVisible(); }));
    else
        EXPECT_TRUE(shown(u"claude-submit"_s));
}

const ServiceCase serviceCases[] = {
    {"GoodCode", u"QUAY-CODE-1234"_s, true, u"Connected: linked@example.com"_s},
    {"ExpiredCode", u"REFUSE-OK-FALSE"_s, false, u"The code has expired."_s},
    {"WrongCode", u"NOT-A-CODE"_s, false, u"That code is not valid."_s},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeSheetService, testing::ValuesIn(serviceCases),
    [](const testing::TestParamInfo<ServiceCase> &row) { return std::string(row.param.name); });

TEST_F(ClaudeSheetTest, WithoutASessionNeitherStepReachesTheServer)
{
    // Has to happen before open(), since the sheet asks for its link without any click.
    session().cookie.clear();
    open(1);
    ASSERT_TRUE(waitUntil([&] { return !sheet->status().isEmpty(); }));
    EXPECT_EQ(statusShown(), u"Cannot reach the server."_s);
    EXPECT_EQ(standin().count(linkPath), 0);
}

// The authorization page opens in the browser only as a web address.
struct AddressCase
{
    const char *name;
    QString url;
    bool offered; // the open button and code field show
    // Separate from `offered`: a file address shows the button, yet clicking it opens nothing.
    bool opens;
};

class ClaudeSheetAddress : public ClaudeSheetTest, public testing::WithParamInterface<AddressCase>
{
};

TEST_P(ClaudeSheetAddress, OpensOnlyAWebAddress)
{
    // Collects in `taken` the addresses the sheet opens, so it has to exist before the click.
    AddressCatcher addresses;
    standin().answer(linkPath, 200, linkJson(4, GetParam().url), "application/json", 1);
    open(4);
    ASSERT_TRUE(waitUntil([&] { return sheet->link().has_value(); }));
    EXPECT_EQ(text(u"claude-instruction"_s), signInText);
    EXPECT_EQ(shown(u"claude-open-auth"_s), GetParam().offered);
    EXPECT_EQ(shown(u"claude-code"_s), GetParam().offered);
    // The submit button shows even in the rows without a code field; it stays disabled because
    // nothing has been typed.
    EXPECT_TRUE(shown(u"claude-submit"_s));
    EXPECT_FALSE(button(u"claude-submit"_s)->isEnabled());
    // Clicked in the rows that hide the button as well, so the check does not rest on hiding
    // alone.
    button(u"claude-open-auth"_s)->click();
    // Lets queued events run, so that an address opened a little later is still caught.
    QCoreApplication::processEvents();
    if (GetParam().opens) {
        ASSERT_EQ(addresses.taken.size(), 1);
        EXPECT_EQ(addresses.taken.first(), QUrl(GetParam().url));
    } else {
        EXPECT_TRUE(addresses.taken.isEmpty()) << addresses.taken.value(0).toString().toStdString();
    }
}

// Only http and https open, with the port, the query and the escaped "%2F" intact. The other
// schemes are offered but not opened, while an empty or malformed address hides both the button
// and the field, though the link itself is held.
const AddressCase addressCases[] = {
    {"Https", u"https://auth.example/oauth/authorize?code=true&state=a%2Fb"_s, true, true},
    {"Http", u"http://auth.example:8080/oauth"_s, true, true},
    {"FileScheme", u"file:///etc/passwd"_s, true, false},
    {"ScriptScheme", u"javascript:alert(1)"_s, true, false},
    {"MailScheme", u"mailto:someone@example.com"_s, true, false},
    {"Empty", QString(), false, false},
    {"NotAnAddress", u"not an address"_s, false, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, ClaudeSheetAddress, testing::ValuesIn(addressCases),
    [](const testing::TestParamInfo<AddressCase> &row) { return std::string(row.param.name); });

TEST_F(ClaudeSheetTest, CloseAwaitsDoneThenGoesAndRunsItOnce)
{
    standin().answer(linkPath, 200, linkJson(7), "application/json", 1);
    // `done` takes one app second here, so the second click below comes before it has finished.
    open(0, u"team-a"_s, 1.0);
    ASSERT_TRUE(waitUntil([&] { return sheet->link().has_value(); }));
    button(u"claude-close"_s)->click();
    button(u"claude-close"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    // A single start and end pair shows that the second click did not run `done` again, and "shown
    // 1" at the end that the sheet waited for it.
    EXPECT_EQ(events, QStringList({u"done starts, shown 1"_s, u"done ends, shown 1"_s}))
        << "the sheet stays until done has finished";
    EXPECT_EQ(done, 1);
}

TEST_F(ClaudeSheetTest, EscapeDismissesWithoutDone)
{
    ready();
    // QDialog answers Escape with reject(), a way out that does not pass through the Close button.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(done, 0);
    // Done follows only a close or the pause on "Connected": a pause as long, begun after, has ended.
    run(Clock::shared().sleep(settleWait));
    EXPECT_EQ(done, 0);
}

TEST_F(ClaudeSheetTest, ALinkCompletedAfterTheSheetWentStillReachesThePage)
{
    ready();
    // Keeps the reply away until the sheet has been destroyed, so the request is still under way
    // at reset().
    standin().delay(connectPath, 80, 1);
    standin().answer(connectPath, 200, linkedJson, "application/json", 1);
    type(u"QUAY-CODE-1234"_s);
    button(u"claude-submit"_s)->click();
    sheet.reset();
    ASSERT_TRUE(waitUntil([&] { return done == 1; }));
    // "shown 0" because the record's pointer to the sheet is null by now. Without a wait, `done`
    // adds both events in one go, so both are there once the count is 1.
    EXPECT_EQ(events, QStringList({u"done starts, shown 0"_s, u"done ends, shown 0"_s}));
}

TEST_F(ClaudeSheetTest, CloseDuringTheWaitRunsDoneOnce)
{
    ready();
    standin().answer(connectPath, 200, linkedJson, "application/json", 1);
    // Stretches the pause to 120 ms, leaving room for the Close click to fall inside it.
    Clock::shared().setScale(0.1);
    type(u"QUAY-CODE-1234"_s);
    button(u"claude-submit"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return sheet->settled(); }));
    button(u"claude-close"_s)->click();
    // ">= 1" and not "== 1": a second run should fail the final check with its count, not end in a
    // timeout here.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible() && done >= 1; }));
    // Past a 1.2 s wait begun after, nothing tells the page a second time.
    run(Clock::shared().sleep(settleWait));
    EXPECT_EQ(done, 1);
}

TEST_F(ClaudeSheetTest, ATenKilobyteCodeIsSentOnceAndNeverShown)
{
    ready();
    standin().answer(connectPath, 400, R"({"error":"bad_code","detail":"That code is not valid."})",
        "application/json", 1);
    QString code;
    // Repeats the alphabet over 10240 letters, ending on "v". It holds no white space, so trimming
    // can remove only the line breaks added around it.
    for (int i = 0; i < 10 * 1024; ++i)
        code += QChar(u'a' + i % 26);
    // Taken before typing, to compare later: neither the long code nor the refusal may widen the
    // sheet.
    const int width = sheet->width();
    type(u"\n"_s + code + u"\n"_s);
    button(u"claude-submit"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    EXPECT_EQ(sent(connectPath, standin()).value(u"code"_s).toString(), code);
    EXPECT_EQ(statusShown(), u"That code is not valid."_s);
    EXPECT_EQ(sheet->width(), width);
    // Rendering the sheet makes it paint with the long code in its field.
    EXPECT_FALSE(sheet->grab().isNull());
    EXPECT_EQ(standin().count(connectPath), 1);
}

TEST_F(ClaudeSheetTest, OpenShowsAWindowModalSheetThatDeletesItself)
{
    standin().answer(linkPath, 200, linkJson(7), "application/json", 1);
    QWidget page;
    page.show();
    // This sheet is not the fixture's: `sheet` stays null, so button() and the other helpers
    // cannot be used here. The QPointer is what tells when the sheet has deleted itself.
    QPointer<ClaudeConnect> opened
        = ClaudeConnect::open(&page, u"team-a"_s, 0, [record = record] { return recorded(record, 0); });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(opened->isVisible());
    ASSERT_TRUE(waitUntil([&] { return opened->link().has_value(); }));
    opened->findChild<QAbstractButton *>(u"claude-close"_s)->click();
    ASSERT_TRUE(waitUntil([&] {
        // Deferred deletions are delivered only at certain points of the event loop, so they are
        // asked for by hand; otherwise the pointer might not turn null while the test waits.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return opened.isNull();
    }));
    EXPECT_EQ(done, 1);
}

class ClaudeSheetShots : public ClaudeSheetTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ClaudeSheetShots, WithACodeTyped)
{
    // True for an unset variable as well as an empty one. The test is skipped before a sheet is
    // opened.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"claude"_s, dataFolder() + u"/shots"_s);
    ready();
    type(u"QUAY-CODE-1234#state-5f2c"_s);
    shots.save(*sheet, u"sheet"_s);
    // Scripted after the first picture, so that the second shows the same code with the refusal
    // below it.
    standin().answer(connectPath, 400, R"({"error":"bad_code","detail":"That code is not valid."})",
        "application/json", 1);
    button(u"claude-submit"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->busy(); }));
    shots.save(*sheet, u"sheet-refused"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ClaudeSheetShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace claude_sheet_test
