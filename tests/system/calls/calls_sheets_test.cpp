#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "kit/spinner.h"
#include "kit/symbol_button.h"
#include "kit/symbol_view.h"
#include "kit/tone_button.h"
#include "platform/secret_clipboard.h"
#include "net/api.h"
#include "support/clock_watch.h"
#include "support/json_text.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/request_mark.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/calls/contact_pick.h"
#include "system/calls/dial_sheet.h"
#include "system/calls/fake_contacts.h"
#include "system/calls/gated_contacts.h"
#include "system/calls/sip_login_sheet.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace calls_sheets_test {

namespace {

const QString callsPath = u"webapi/calls"_s;

const QString from = u"+97237630500"_s;
// The number as it appears inside a sentence: U+2066 opens a left-to-right isolate, U+200E is a
// left-to-right mark and U+2069 closes the isolate. The characters are invisible but count in
// QString equality, so expected texts must carry them.
const QString fromInSentence = u"\u2066\u200E+97237630500\u2069"_s;

// Holds an environment variable for the length of a scope. Declared at the top of a test, it is
// destroyed after the locals that follow it. Leaving the scope unsets the variable; it does not
// put back an earlier value.
class EnvGuard
{
public:
    EnvGuard(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~EnvGuard() { qunsetenv(m_name); }

private:
    // Kept as a bare pointer, so the name must outlive the guard; the callers pass string
    // literals.
    const char *m_name;
};

// A clipboard that another application may take over.
class FakeBoard : public SecretClipboard::Board
{
public:
    void put(QMimeData *data) override
    {
        // Takes ownership of data and deletes whatever was held before.
        held.reset(data);
        mine = true;
    }
    bool owns() const override { return mine; }
    QString text() const override { return held ? held->text() : QString(); }
    void clear() override { held.reset(); }
    void takeOver(const QString &text)
    {
        held = std::make_unique<QMimeData>();
        held->setText(text);
        // From here owns() answers false although text() still returns something, which is how a
        // copy made by another application looks to the code under test.
        mine = false;
    }
    std::unique_ptr<QMimeData> held;
    bool mine = false;
};

QList<QJsonObject> posts(Standin &standin, const QString &op)
{
    return postedBodies(standin, callsPath, op);
}

class CallsSheetsTest : public SignedInTest
{
protected:
    // The base fixture goes first; the fakes are installed before any sheet exists, so no sheet
    // can start with the real clipboard or contacts.
    void SetUp() override
    {
        SignedInTest::SetUp();
        SecretClipboard::setBoardForTesting(&board);
        ContactsSource::setSharedForTesting(book);
        host = std::make_unique<QWidget>();
        host->resize(800, 700);
        host->show();
        QApplication::setActiveWindow(host.get());
    }
    void TearDown() override
    {
        // The picker is reached through the shared ContactPick, which outlasts a single test, so
        // one left open is deleted here and not met by the next test.
        if (ContactPick::shared().picker())
            delete ContactPick::shared().picker();
        // Clearing a QPointer deletes nothing. A sheet that is still open goes when host, handed
        // to it as its parent, is destroyed two lines on.
        dial.clear();
        login.clear();
        host.reset();
        ContactsSource::setSharedForTesting(nullptr);
        // The board is a member of the fixture, so its pointer has to be withdrawn before the
        // fixture itself is destroyed.
        SecretClipboard::setBoardForTesting(nullptr);
        SignedInTest::TearDown();
    }
    DialSheet &openDial(const QString &number = {})
    {
        dial = new DialSheet(
            {QUuid::createUuid(), number}, from, [this] { ++placed; }, host.get());
        // Closing the sheet also deletes it, so the returned reference is good only until then. A
        // test that looks at the sheet after it may have closed holds a QPointer.
        dial->setAttribute(Qt::WA_DeleteOnClose);
        dial->open();
        return *dial;
    }
    SipLoginSheet &openLogin()
    {
        login = new SipLoginSheet(host.get());
        login->setAttribute(Qt::WA_DeleteOnClose);
        login->open();
        return *login;
    }
    // Gives nullptr when no descendant has both this type and this object name. A null QString
    // sets no condition on the name, so the first widget of the type is returned.
    template <typename T> T *find(QWidget *in, const QString &id) const { return in->findChild<T *>(id); }

    FakeBoard board;
    std::shared_ptr<FakeContacts> book = std::make_shared<FakeContacts>();
    // Refers into book, so it must be declared after it: members are initialised in the order of
    // their declaration.
    FakeContacts &contacts = *book;
    std::unique_ptr<QWidget> host;
    QPointer<DialSheet> dial;
    QPointer<SipLoginSheet> login;
    // Raised by the callback that openDial hands to the sheet. It lives in the fixture, so it can
    // be counted even after the sheet is gone.
    int placed = 0;
};

// ---- the dial sheet

struct NumeralsCase
{
    const char *name;
    QString number;
    int numerals;
};

class DialNumerals : public testing::TestWithParam<NumeralsCase>
{
};

TEST_P(DialNumerals, CountsCharactersWithTheNumericProperty)
{
    EXPECT_EQ(DialSheet::numerals(GetParam().number), GetParam().numerals);
}

// The rows sit around the limit of nine that enables the call button. For example "050-123-45" has
// 3 + 3 + 2 = 8 numerals and "+972 50 1234" has 3 + 2 + 4 = 9; signs, spaces, brackets and
// direction marks add nothing, while Arabic-Indic digits count like Latin ones.
INSTANTIATE_TEST_SUITE_P(Rows, DialNumerals,
    testing::Values(NumeralsCase {"plain", u"0501234567"_s, 10}, NumeralsCase {"eight", u"050-123-45"_s, 8},
        NumeralsCase {"nine", u"+972 50 1234"_s, 9}, NumeralsCase {"arabicIndic", u"٠٥٠١٢٣٤٥٦"_s, 9},
        NumeralsCase {"marksDoNotCount", u"\u200F050\u200E-123-4567\u2066"_s, 10},
        NumeralsCase {"brackets", u"(03) 609.12.34"_s, 9}, NumeralsCase {"empty", QString(), 0}),
    [](const testing::TestParamInfo<NumeralsCase> &info) { return std::string(info.param.name); });

TEST_F(CallsSheetsTest, CallIsEnabledFromNineNumerals)
{
    DialSheet &sheet = openDial();
    auto *field = find<QLineEdit>(&sheet, u"calls.dial.number"_s);
    auto *go = find<ToneButton>(&sheet, u"calls.dial.go"_s);
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(field->inputMethodHints(), Qt::ImhDialableCharactersOnly);
    // 3 + 2 + 3 = 8 numerals, one short. The next text adds a single digit and reaches nine.
    field->setText(u"+972 50-123"_s);
    EXPECT_FALSE(go->isEnabled());
    field->setText(u"+972 50-1234"_s);
    EXPECT_TRUE(go->isEnabled());
    EXPECT_EQ(sheet.windowTitle(), u"Call from "_s + fromInSentence);
    EXPECT_TRUE(find<QLabel>(&sheet, u"calls.dial.explain"_s)->text().contains(DialSheet::recordingLine()));
}

TEST_F(CallsSheetsTest, AnAcceptedCallRingsCallsPlacedAndClosesAfterTwoAndAHalfSeconds)
{
    DialSheet &sheet = openDial(u" 050-123 4567 "_s);
    // Becomes null by itself once the sheet is deleted, so the checks after the wait can tell a
    // closed sheet from a deleted one.
    QPointer<DialSheet> shown(&sheet);
    find<ToneButton>(&sheet, u"calls.dial.go"_s)->click();
    EXPECT_TRUE(sheet.busy());
    EXPECT_TRUE(find<Spinner>(&sheet, QString())->isVisible());
    // The callback runs when the call is accepted, while the sheet is still up, which is why
    // ringing and busy can be checked after this wait.
    ASSERT_TRUE(waitUntil([&] { return placed == 1; }));
    // The number went as typed, spaces and all.
    ASSERT_EQ(posts(standin(), u"dial"_s).size(), 1);
    EXPECT_EQ(posts(standin(), u"dial"_s).first().value(u"to"_s).toString(), u" 050-123 4567 "_s);
    EXPECT_TRUE(shown && shown->ringing() && shown->busy());
    EXPECT_TRUE(shown->isVisible());
    // 2.5 s of the test clock, then the sheet goes.
    ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
    // Hiding and deleting are separate steps, so a sheet that is already hidden may still exist
    // here. If it does, it must have dropped busy but kept its last button text.
    if (shown) {
        EXPECT_FALSE(shown->busy());
        EXPECT_EQ(find<ToneButton>(shown, u"calls.dial.go"_s)->text(), u"Your phone is ringing…"_s);
    }
}

TEST_F(CallsSheetsTest, ClosedDuringTheRequestAnAcceptedCallStillCallsPlaced)
{
    // Holds the reply back so that the click on close lands while the request is still under way.
    // After that click the sheet may be deleted at any turn of the event loop, so the rest of the
    // test looks at placed alone.
    standin().delay(callsPath, 200, 1);
    DialSheet &sheet = openDial(u"0501234567"_s);
    sheet.place();
    find<QPushButton>(&sheet, u"calls.dial.close"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return placed == 1; }));
}

struct RefusalCase
{
    const char *name;
    int status;
    QByteArray body;
    // The sentence expected in the sheet; empty when the reply refuses the call without a usable
    // reason, in which case the label must stay hidden.
    QString failure;
};

class DialRefusal : public CallsSheetsTest, public testing::WithParamInterface<RefusalCase>
{
};

// Plays one canned reply per row and checks that a refusal leaves the sheet open, the typed number
// untouched and the button ready for another try.
TEST_P(DialRefusal, StaysOpenWithTheRefusalInPink)
{
    standin().answer(callsPath, GetParam().status, GetParam().body, "application/json", 1);
    DialSheet &sheet = openDial(u"0501234567"_s);
    sheet.place();
    // Relies on place() raising busy before it returns. If busy rose later, this wait would end at
    // once and the checks would run before the reply.
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    EXPECT_EQ(placed, 0);
    EXPECT_FALSE(sheet.ringing());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.failure(), GetParam().failure);
    EXPECT_EQ(find<QLabel>(&sheet, u"calls.dial.failure"_s)->isVisible(), !GetParam().failure.isEmpty());
    EXPECT_EQ(sheet.number(), u"0501234567"_s);
    EXPECT_TRUE(find<ToneButton>(&sheet, u"calls.dial.go"_s)->isEnabled());
}

// A call counts as accepted only when ok is the JSON value true: the text "true", a missing ok and
// a list are all refusals. Known codes turn into sentences, an unknown code such as line_busy is
// shown as it came, and in the 500 reply detail is preferred to error.
INSTANTIATE_TEST_SUITE_P(Rows, DialRefusal,
    testing::Values(RefusalCase {"badNumber", 200, R"({"ok":false,"error":"bad_number"})",
                        u"Only an Israeli number other than "_s + fromInSentence + u"."_s},
        RefusalCase {"noRingNumber", 200, R"({"ok":false,"error":"no_ring_number"})",
            u"No second line is set to ring."_s},
        RefusalCase {"otherCode", 200, R"({"error":"line_busy"})", u"line_busy"_s},
        RefusalCase {"okAsText", 200, R"({"ok":"true"})", QString()},
        RefusalCase {"neither", 200, "{}", QString()}, RefusalCase {"aList", 200, "[1,2]", QString()},
        RefusalCase {"errorNotText", 200, R"({"ok":false,"error":7})", QString()},
        RefusalCase {
            "serverFailure", 500, R"({"error":"boom","detail":"Dialler is down"})", u"Dialler is down"_s}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST_F(CallsSheetsTest, TheStandinRefusesTheCallersOwnLine)
{
    DialSheet &sheet = openDial(from);
    sheet.place();
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    EXPECT_EQ(sheet.failure(), u"Only an Israeli number other than "_s + fromInSentence + u"."_s);
}

TEST_F(CallsSheetsTest, TheGoPresetSendsOnceEvenWithFewNumerals)
{
    const EnvGuard go("QV_CALLS_DIAL_GO", "1");
    // Created before the sheet, so that the dial's reply cannot arrive uncounted.
    const RepliesReceived replies;
    // Three numerals would leave the call button disabled, so a request from this sheet shows that
    // the preset does not depend on the button's limit.
    openDial(u"050"_s);
    ASSERT_TRUE(waitUntil([&] { return posts(standin(), u"dial"_s).size() == 1; }));
    // The dial's reply has been handed on, and a request sent after reached the service.
    ASSERT_TRUE(waitUntil([&] { return replies.count(callsPath) >= standin().count(callsPath); }));
    sendAMark(standin());
    EXPECT_EQ(posts(standin(), u"dial"_s).size(), 1);
}

TEST_F(CallsSheetsTest, AGoPresetOtherThanOneSendsNothing)
{
    const EnvGuard go("QV_CALLS_DIAL_GO", "yes");
    // The number has ten numerals and could be dialled, which leaves the value of the preset as
    // the one reason for nothing being sent.
    openDial(u"0501234567"_s);
    // An absence cannot be waited for directly. A later request is sent instead, and the posts are
    // looked at once it has gone through.
    sendAMark(standin());
    EXPECT_TRUE(posts(standin(), u"dial"_s).isEmpty());
}

// ---- the contact picker

TEST_F(CallsSheetsTest, APickedNumberReplacesTheFieldAsStored)
{
    contacts.reading.cards = {{u"Dana"_s, u"Levi"_s, {}, {u"+972 (50) 123-4567"_s}},
        {u"No"_s, u"Number"_s, {}, {}}, {u"Tal"_s, u"Mor"_s, {}, {u"052-111-2233"_s, u"03-609-1234"_s}}};
    DialSheet &sheet = openDial(u"0541234567"_s);
    find<SymbolButton>(&sheet, u"calls.dial.contacts"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return ContactPick::shared().picker() != nullptr; }));
    auto *list = find<QListWidget>(ContactPick::shared().picker(), u"calls.contacts.list"_s);
    ASSERT_TRUE(waitUntil([&] { return list->count() == 2; })); // the one without numbers is left out
    EXPECT_EQ(list->item(0)->text(), u"Dana Levi"_s);
    // Emits the list's signal directly in place of a mouse click, so the test does not depend on
    // where the row is drawn.
    Q_EMIT list->itemClicked(list->item(0));
    // The old number is gone and the new one keeps its spaces, brackets and hyphen, as the contact
    // card has them.
    EXPECT_EQ(sheet.number(), u"+972 (50) 123-4567"_s);
}

TEST_F(CallsSheetsTest, AContactWithSeveralNumbersOpensThemAndTheLatestOpenWins)
{
    contacts.reading.cards = {{u"Tal"_s, u"Mor"_s, {}, {u"052-111-2233"_s, u"03-609-1234"_s}}};
    QString first;
    QString second;
    ContactPick::shared().open([&](const QString &n) { first = n; });
    // The second open takes over the picker: its callback replaces the first, which must then stay
    // silent whatever is chosen.
    ContactPick::shared().open([&](const QString &n) { second = n; });
    ASSERT_TRUE(ContactPick::shared().picker());
    auto *list = find<QListWidget>(ContactPick::shared().picker(), u"calls.contacts.list"_s);
    ASSERT_TRUE(waitUntil([&] { return list->count() == 1; }));
    Q_EMIT list->itemClicked(list->item(0));
    // The same list now holds the contact's two numbers in place of the one contact. That first
    // click is a step inside the picker, so neither callback may have run yet.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(first.isEmpty() && second.isEmpty());
    Q_EMIT list->itemClicked(list->item(1));
    EXPECT_EQ(second, u"03-609-1234"_s);
    EXPECT_TRUE(first.isEmpty());
}

TEST_F(CallsSheetsTest, CancellingThePickerCallsNothing)
{
    contacts.reading.cards = {{u"Dana"_s, {}, {}, {u"050"_s}}};
    bool called = false;
    ContactPick::shared().open([&](const QString &) { called = true; });
    // A QPointer, because cancelling may delete the dialog while the test still holds it.
    QPointer<QDialog> picker = ContactPick::shared().picker();
    ASSERT_TRUE(picker);
    find<QPushButton>(picker, u"calls.contacts.cancel"_s)->click();
    // A call posted after the cancel runs after whatever the cancel posted.
    bool after = false;
    QMetaObject::invokeMethod(
        qApp, [&after] { after = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return after; }));
    EXPECT_FALSE(called);
}

// A picker cancelled mid-read while its owner let go of the book destroyed the book under the pass.
TEST_F(CallsSheetsTest, ABookLetGoMidReadLivesUntilThePassEnds)
{
    // Shared between the test and the fake book, so that its flags can still be read after the
    // book has been destroyed.
    auto seen = std::make_shared<GatedContacts::Seen>();
    GateOpener gate(seen);
    auto gated = std::make_shared<GatedContacts>(
        seen, ContactsSource::Reading {{{u"Dana"_s, {}, {}, {u"050"_s}}}, true});
    ContactsSource::setSharedForTesting(gated);
    bool called = false;
    ContactPick::shared().open([&](const QString &) { called = true; });
    QPointer<QDialog> picker = ContactPick::shared().picker();
    ASSERT_TRUE(picker);
    // Waits until the worker is inside the read. Without this the cancel could come before the
    // pass had begun, and the case would not be exercised. The five seconds are an upper limit, so
    // a read that does not start fails the test and does not hang it.
    ASSERT_TRUE(seen->entered.try_acquire_for(std::chrono::seconds(5)));
    find<QPushButton>(picker, u"calls.contacts.cancel"_s)->click();
    // Everything that installed or held the book lets go while the worker is inside the pass.
    ContactsSource::setSharedForTesting(nullptr);
    gated.reset();
    // The shared source and the test's own pointer are both released by now, so the reference held
    // for the running pass is what must keep the book alive.
    EXPECT_FALSE(seen->destroyed);
    gate.open();
    // Destruction follows once the gate lets the pass finish, at a moment the test does not
    // control, so it is waited for and not checked straight away.
    ASSERT_TRUE(waitUntil([&] { return seen->destroyed.load(); }));
    EXPECT_FALSE(seen->destroyedMidPass);
    EXPECT_FALSE(called);
}

// ---- the softphone sheet

TEST_F(CallsSheetsTest, RowsFromTheReplyMaskedUntilShownAndCopiedOnClick)
{
    SipLoginSheet &sheet = openLogin();
    ASSERT_TRUE(waitUntil([&] { return !sheet.login().isEmpty(); }));
    // The whole object is compared, so an extra key in the request would fail as well.
    EXPECT_EQ(posts(standin(), u"sip_login"_s).first(), (QJsonObject {{u"op"_s, u"sip_login"_s}}));
    const auto shown = [&](const QString &id) {
        return find<QLabel>(&sheet, u"calls.login."_s + id + u".value"_s)->text();
    };
    EXPECT_EQ(shown(u"server"_s), u"sip.standin.example"_s);
    EXPECT_EQ(shown(u"username"_s), u"demo-7001"_s);
    // U+2022 is the bullet. Twelve are shown although the password behind them has 17 characters,
    // so the mask does not give away the length.
    EXPECT_EQ(shown(u"password"_s), QString(12, QChar(0x2022)));
    EXPECT_EQ(shown(u"transport"_s), u"UDP 5060"_s);
    EXPECT_TRUE(sheet.failure().isEmpty());
    // The masked row copies the real password.
    find<QAbstractButton>(&sheet, u"calls.login.password"_s)->click();
    EXPECT_EQ(board.text(), u"Tern-ringing-4417"_s);
    // The row's symbol is looked up by type inside the row, and a checkmark there marks the value
    // as just copied.
    EXPECT_EQ(find<SymbolView>(find<QWidget>(&sheet, u"calls.login.password"_s), QString())->name(),
        u"checkmark"_s);
    find<QAbstractButton>(&sheet, u"calls.login.server"_s)->click();
    find<QAbstractButton>(&sheet, u"calls.login.username"_s)->click();
    EXPECT_EQ(board.text(), u"demo-7001"_s);
    // Copying the username has put the server row back to its ordinary symbol: one row at a time
    // carries the checkmark.
    EXPECT_EQ(
        find<SymbolView>(find<QWidget>(&sheet, u"calls.login.server"_s), QString())->name(), u"doc.on.doc"_s);
    EXPECT_EQ(find<SymbolView>(find<QWidget>(&sheet, u"calls.login.username"_s), QString())->name(),
        u"checkmark"_s);
    auto *reveal = find<QPushButton>(&sheet, u"calls.login.reveal"_s);
    EXPECT_EQ(reveal->text(), u"Show"_s);
    reveal->click();
    EXPECT_EQ(shown(u"password"_s), u"Tern-ringing-4417"_s);
    EXPECT_EQ(reveal->text(), u"Hide"_s);
}

TEST_F(CallsSheetsTest, ACopyIsGoneAfterTwoMinutesUnlessTheUserCopiedSomethingElse)
{
    SipLoginSheet &sheet = openLogin();
    ASSERT_TRUE(waitUntil([&] { return !sheet.login().isEmpty(); }));
    // Shortens the clock's waits so that the copy's two minutes pass quickly: 120 s × 0.001 is
    // 0.12 s.
    Clock::shared().setScale(0.001);
    sheet.copy(u"username"_s);
    EXPECT_EQ(board.text(), u"demo-7001"_s);
    ASSERT_TRUE(waitUntil([&] { return board.text().isEmpty(); }));
    // Declared before the watch that writes to it by reference, so that it is destroyed after the
    // watch.
    QList<double> asked;
    ClockWatch clockWatch([&asked](double seconds) { asked << seconds; });
    sheet.copy(u"server"_s);
    // The board now belongs to someone else. When the copy's time is up, the text must stay, since
    // it is no longer the sheet's to clear.
    board.takeOver(u"mine"_s);
    // Guards asked.first() below: had copy() not asked the clock for a wait, the list would be
    // empty.
    ASSERT_FALSE(asked.isEmpty()) << "the copy's wait";
    // A wait as long as the copy's, begun after it, has ended.
    run(Clock::shared().sleep(asked.first()));
    clockWatch.stop();
    EXPECT_EQ(board.text(), u"mine"_s);
    // The clock is shared by the whole process, so the tests that follow need the scale set back
    // from the shorter one used here.
    Clock::shared().setScale(0.01);
}

struct LoginReplyCase
{
    const char *name;
    int status;
    QByteArray body;
    QString failure;
    QString server;
    QString password;
};

class SipLoginReply : public CallsSheetsTest, public testing::WithParamInterface<LoginReplyCase>
{
};

TEST_P(SipLoginReply, ShowsWhatTheReplyCarriedAndSaysWhyNone)
{
    // With this preset the password is shown from the start, so the label can be compared with the
    // reply itself and not with the mask, and the button already reads "Hide".
    const EnvGuard reveal("QV_CALLS_REVEAL", "1");
    standin().answer(callsPath, GetParam().status, GetParam().body, "application/json", 1);
    SipLoginSheet &sheet = openLogin();
    // Either outcome ends the wait. In the wrongTypes row no failure is expected, so there it is
    // the login that must become non-empty, even though neither of its values can be shown.
    ASSERT_TRUE(waitUntil([&] { return !sheet.failure().isEmpty() || !sheet.login().isEmpty(); }));
    EXPECT_EQ(sheet.failure(), GetParam().failure);
    EXPECT_EQ(find<QLabel>(&sheet, u"calls.login.server.value"_s)->text(), GetParam().server);
    EXPECT_EQ(find<QLabel>(&sheet, u"calls.login.password.value"_s)->text(), GetParam().password);
    EXPECT_EQ(find<QPushButton>(&sheet, u"calls.login.reveal"_s)->text(), u"Hide"_s);
}

// A failure and a value can appear together: with ok false the server name is still shown beside
// the sentence. Values of the wrong JSON type show as empty text, and a password of 10240
// characters is shown uncut.
INSTANTIATE_TEST_SUITE_P(Rows, SipLoginReply,
    testing::Values(LoginReplyCase {"okFalseWithServer", 200, R"({"ok":false,"server":"sip.x"})",
                        u"No sign-in has been created yet."_s, u"sip.x"_s, QString()},
        LoginReplyCase {
            "wrongTypes", 200, R"({"ok":true,"server":5,"password":["a"]})", QString(), QString(), QString()},
        LoginReplyCase {"longPassword", 200,
            QByteArray(R"({"ok":true,"password":")") + QByteArray(10240, 'p') + "\"}", QString(), QString(),
            QString(10240, u'p')},
        LoginReplyCase {"serverFailure", 500, R"({"error":"boom","detail":"SIP is resting"})",
            u"SIP is resting"_s, QString(), QString()}),
    [](const testing::TestParamInfo<LoginReplyCase> &info) { return std::string(info.param.name); });

TEST_F(CallsSheetsTest, AShortAndALongPasswordBothShowTwelveBullets)
{
    // Lengths 1 and 300 lie on either side of the twelve bullets, so both padding and cutting
    // would be noticed.
    for (const QByteArray &password : {QByteArray("a"), QByteArray(300, 'x')}) {
        standin().answer(
            callsPath, 200, R"({"ok":true,"password":")" + password + "\"}", "application/json", 1);
        SipLoginSheet &sheet = openLogin();
        ASSERT_TRUE(waitUntil([&] { return !sheet.login().isEmpty(); }));
        EXPECT_EQ(find<QLabel>(&sheet, u"calls.login.password.value"_s)->text(), SipLoginSheet::mask());
        sheet.close();
        // Closing merely schedules the deletion. Delivering the deferred deletes here destroys
        // this round's sheet before the next one is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CallsSheetsTest, TheMemberHasNoSignIn)
{
    signIn(u"member"_s);
    SipLoginSheet &sheet = openLogin();
    ASSERT_TRUE(waitUntil([&] { return !sheet.failure().isEmpty(); }));
    EXPECT_EQ(sheet.failure(), u"No sign-in has been created yet."_s);
}

// ---- screenshots

class CallsSheetShots : public CallsSheetsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(CallsSheetShots, DialTypedRefusedAndTheSoftphoneSheet)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"calls-sheet"_s, QString());
    DialSheet &sheet = openDial(u"+972 50-123-4567"_s);
    shots.save(sheet, u"dial"_s);
    // Queued after the first picture, so that the same sheet is saved once as typed and once
    // refused.
    standin().answer(callsPath, 200, R"({"ok":false,"error":"bad_number"})", "application/json", 1);
    sheet.place();
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy(); }));
    shots.save(sheet, u"dial-refused"_s);
    sheet.close();
    SipLoginSheet &softphone = openLogin();
    ASSERT_TRUE(waitUntil([&] { return !softphone.login().isEmpty(); }));
    // Copying first puts the checkmark into the picture.
    softphone.copy(u"username"_s);
    shots.save(softphone, u"softphone"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, CallsSheetShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace calls_sheets_test
