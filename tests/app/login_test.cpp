#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "app/keys.h"
#include "app/login_view.h"
#include "app/session.h"
#include "app/sign_in_link_field.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

using Gate = Session::Gate;

class LoginTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
        // The boot is finished here, so the gate is already out when the page is built and a
        // test's own requests to webapi/auth/login start from a count of zero.
        run(Session::shared().boot()); // no key file: out, fresh
    }
    void TearDown() override
    {
        // The page was built on Session::shared(), so it has to go before that session is reset.
        m_page.reset();
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    // Built on the first call, which any of the finders below makes too. Language, layout
    // direction and anything else the page reads while it is built must therefore be set before
    // the first widget is asked for.
    LoginView &page()
    {
        if (!m_page) {
            m_page = std::make_unique<LoginView>(Session::shared(), Session::words(Session::Exit::Fresh));
            m_page->resize(700, 800);
            m_page->show();
        }
        return *m_page;
    }
    template <typename T> T *find(const QString &name)
    {
        // A missing widget is reported by its object name. ASSERT_TRUE can't be used in a function
        // that returns a value, so the null pointer still goes back to the caller.
        T *found = page().findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QLineEdit *user() { return find<QLineEdit>(u"login.user"_s); }
    QLineEdit *password() { return find<QLineEdit>(u"login.password"_s); }
    QPushButton *submit() { return find<QPushButton>(u"login.submit"_s); }
    QLabel *message() { return find<QLabel>(u"login.message"_s); }
    QLineEdit *link() { return find<QLineEdit>(u"login.link"_s); }
    QToolButton *go() { return find<QToolButton>(u"login.link.go"_s); }
    QLabel *linkCaption() { return find<QLabel>(u"login.link.caption"_s); }
    QColor colourOf(QLabel *label) { return label->palette().color(QPalette::WindowText); }

    // Returns as soon as the click has been handled, with the request at most under way; callers
    // wait before they look at the result.
    void signInWith(const QString &name, const QString &secret)
    {
        user()->setText(name);
        password()->setText(secret);
        submit()->click();
    }
    // Also true at once when nothing was sent, which is why the rows with a disabled button can
    // share it with those that sign in.
    bool waitIdle()
    {
        return QTest::qWaitFor([&] { return !page().busy(); }, patientMs);
    }

private:
    std::unique_ptr<LoginView> m_page;
};

TEST_F(LoginTest, UserNameGoesOutInLowerCaseWithItsSpacesKept)
{
    signInWith(u"  DeMo "_s, u"Demo-Pass"_s);
    ASSERT_TRUE(waitIdle());
    // Reads the body the service received, not what the field shows. The name has two spaces in
    // front and one behind, and only its letters change: "  DeMo " goes out as "  demo ".
    const QJsonObject sent = QJsonDocument::fromJson(standin().last(u"webapi/auth/login"_s).body).object();
    EXPECT_EQ(sent.value(u"username"_s).toString(), u"  demo "_s);
    EXPECT_EQ(sent.value(u"password"_s).toString(), u"Demo-Pass"_s); // the password exactly as typed
}

TEST_F(LoginTest, CapitalisedNameSignsIn)
{
    signInWith(u"DEMO"_s, u"demo-pass"_s);
    ASSERT_TRUE(QTest::qWaitFor([] { return Session::shared().gate() == Gate::inside(); }, patientMs));
    EXPECT_EQ(Session::shared().user(), u"demo"_s);
}

struct FieldsCase
{
    const char *name;
    QString user;
    QString password;
    bool enabled;
};

class LoginButton : public LoginTest, public testing::WithParamInterface<FieldsCase>
{
};

TEST_P(LoginButton, NeedsBothFields)
{
    user()->setText(GetParam().user);
    password()->setText(GetParam().password);
    // Read with no wait after setText(), so the button has to follow the text within the same
    // call.
    EXPECT_EQ(submit()->isEnabled(), GetParam().enabled);
    // click() does nothing on a disabled button, so the count below stays 0 for those rows and
    // would show a request sent some other way.
    submit()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(standin().count(u"webapi/auth/login"_s), GetParam().enabled ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, LoginButton,
    testing::Values(FieldsCase {"both_empty", {}, {}, false}, FieldsCase {"name_only", u"demo"_s, {}, false},
        FieldsCase {"password_only", {}, u"demo-pass"_s, false},
        FieldsCase {"blank_name_counts", u" "_s, u"x"_s, true}, FieldsCase {"both", u"demo"_s, u"x"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

// An empty path means that nothing is scripted: the service itself then refuses the password
// "wrong", and status and body are unused.
struct FailureCase
{
    const char *name;
    L::Language language;
    QString path;
    int status;
    QByteArray body;
    QString shown;
};

class LoginFailure : public LoginTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(LoginFailure, ShowsInPinkInPlaceOfTheReason)
{
    L::setCurrent(GetParam().language);
    if (!GetParam().path.isEmpty())
        standin().answer(GetParam().path, GetParam().status, GetParam().body);
    const QString reason = message()->text();
    // With a scripted answer the password is the right one, so that answer alone can make the
    // attempt fail.
    signInWith(u"demo"_s, GetParam().path.isEmpty() ? u"wrong"_s : u"demo-pass"_s);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(message()->text(), GetParam().shown);
    EXPECT_NE(message()->text(), reason);
    EXPECT_EQ(colourOf(message()), Ink::pink().resolve());
    EXPECT_TRUE(submit()->isEnabled()); // the user can try again at once
    EXPECT_NE(Session::shared().gate(), Gate::inside());
}

// In the two webapi/me rows the login request is left to succeed and the answer to the question of
// who is signed in turns it down. That answer gives no reason, so the page falls back on its own
// sentence in the interface language.
INSTANTIATE_TEST_SUITE_P(Failures, LoginFailure,
    testing::Values(
        FailureCase {"service_reason", L::Language::En, {}, 0, {}, u"Wrong user name or password"_s},
        FailureCase {
            "status_without_reason", L::Language::En, u"webapi/auth/login"_s, 503, "", u"HTTP 503"_s},
        FailureCase {"no_description", L::Language::En, u"webapi/me"_s, 200, R"({"authenticated":false})",
            u"Sign-in failed."_s},
        FailureCase {"no_description_hebrew", L::Language::He, u"webapi/me"_s, 200,
            R"({"authenticated":false})", u"הכניסה נכשלה."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LoginTest, NewAttemptShowsTheReasonAgainUntilItsOutcome)
{
    signInWith(u"demo"_s, u"wrong"_s);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(message()->text(), u"Wrong user name or password"_s);

    // Keeps the second attempt under way long enough for the checks between the press and its
    // outcome; without it they would race the reply.
    standin().delay(u"webapi/auth/login"_s, 300, 1);
    password()->setText(u"demo-pass"_s);
    submit()->click();
    EXPECT_TRUE(page().busy());
    EXPECT_FALSE(submit()->isEnabled()); // pressed once is enough
    EXPECT_TRUE(user()->isEnabled()); // the fields stay editable
    // The first failure is gone in both text and colour, so it can't be taken for the outcome of
    // the attempt now running.
    EXPECT_EQ(message()->text(), Session::words(Session::Exit::Fresh));
    EXPECT_EQ(colourOf(message()), Skins::current().dim.resolve());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(Session::shared().gate(), Gate::inside());
}

// Return in either field signs in once; in the name with the password still empty it moves to
// the password and sends nothing.
struct ReturnCase
{
    const char *name;
    QString password;
    bool inPassword; // the key goes to the password field, else to the user name
    Qt::Key key;
    int sent;
};

class LoginReturn : public LoginTest, public testing::WithParamInterface<ReturnCase>
{
};

TEST_P(LoginReturn, SignsInFromEitherField)
{
    const ReturnCase &row = GetParam();
    user()->setText(u"demo"_s);
    password()->setText(row.password);
    QLineEdit *field = row.inPassword ? password() : user();
    field->setFocus();
    QTest::keyClick(field, row.key);
    // Rows that send nothing skip this wait, as their gate never opens; for them waitIdle()
    // returns at once and the count is read as 0.
    if (row.sent > 0) {
        ASSERT_TRUE(QTest::qWaitFor([] { return Session::shared().gate() == Gate::inside(); }, patientMs));
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(standin().count(u"webapi/auth/login"_s), row.sent);
    if (row.sent == 0 && !row.inPassword) {
        // focusWidget() gives the child that last took the focus inside the page, so the check
        // doesn't depend on the test window being the active one.
        EXPECT_EQ(page().focusWidget(), password());
    }
}

// Qt reports the main Return key and the keypad's Enter as two different keys, so each has a row.
// The last row has nowhere further to move, so only the absence of a request is checked.
INSTANTIATE_TEST_SUITE_P(Keys, LoginReturn,
    testing::Values(ReturnCase {"returnInThePassword", u"demo-pass"_s, true, Qt::Key_Return, 1},
        ReturnCase {"enterInThePassword", u"demo-pass"_s, true, Qt::Key_Enter, 1},
        ReturnCase {"returnInTheName", u"demo-pass"_s, false, Qt::Key_Return, 1},
        ReturnCase {"returnInTheNameMovesToAnEmptyPassword", QString(), false, Qt::Key_Return, 0},
        ReturnCase {"returnInAnEmptyPassword", QString(), true, Qt::Key_Return, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LoginTest, HebrewReadsRightToLeftWhileTheFieldsStayLeftToRight)
{
    L::setCurrent(L::Language::He);
    // Set before page() is first called, so the page is built under the right-to-left direction,
    // while the two fields must hold on to their own.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(page().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(user()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(link()->layoutDirection(), Qt::LeftToRight);
    user()->setText(u"demo"_s);
    // Trailing in a left-to-right group: the name sits on the right.
    EXPECT_EQ(QStyle::visualAlignment(user()->layoutDirection(), user()->alignment())
            & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter),
        Qt::AlignRight);
    user()->clear(); // the placeholder too, though it is Hebrew
    // Under RightToLeft a plain AlignRight comes out as AlignLeft. This passes only if the
    // alignment is absolute or has switched now that the field is empty.
    EXPECT_EQ(QStyle::visualAlignment(Qt::RightToLeft, user()->alignment())
            & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter),
        Qt::AlignRight);
    EXPECT_EQ(submit()->text(), u"כניסה"_s);
    // TearDown() restores the language but not the application's direction, which would otherwise
    // carry over into later tests.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// ---- the sign-in link field

struct LinkTextCase
{
    const char *name;
    QString text;
    bool enabled;
};

class LinkGo : public LoginTest, public testing::WithParamInterface<LinkTextCase>
{
};

// Looks only at the form of the text, with nothing sent: a link carrying "#t=abc" or a bare
// "pv_abc" enables the button, while "hello" and blanks do not.
TEST_P(LinkGo, IsOfferedOnlyForATextWithAToken)
{
    link()->setText(GetParam().text);
    EXPECT_EQ(go()->isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Texts, LinkGo,
    testing::Values(LinkTextCase {"empty", {}, false}, LinkTextCase {"blank", u"   "_s, false},
        LinkTextCase {"word", u"hello"_s, false},
        LinkTextCase {"link", u"https://palivondra.com/in#t=abc"_s, true},
        LinkTextCase {"bare_token", u"pv_abc"_s, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LoginTest, PastedLinkSignsIn)
{
    auto *field = page().findChild<SignInLinkField *>();
    ASSERT_TRUE(field);
    QSignalSpy left(field, &SignInLinkField::signedIn);
    // Spaces in front and a line break behind, as a paste may bring along; the token has to be
    // found in spite of them.
    link()->setText(u"  https://palivondra.com/in#t="_s + standin().mintToken(u"member"_s) + u"\n"_s);
    go()->click();
    // Checked before the event loop runs again, so the field must turn busy within the click
    // itself and a second press finds the button disabled.
    EXPECT_TRUE(field->busy());
    EXPECT_FALSE(go()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->busy(); }, patientMs));
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(Session::shared().gate(), Gate::inside());
    EXPECT_EQ(Session::shared().user(), u"member"_s);
    EXPECT_EQ(Keys::read(u"session"_s), Session::shared().cookie());
}

struct LinkFailureCase
{
    const char *name;
    QString path;
    int status;
    QByteArray body;
    QString shown;
};

class LinkFailure : public LoginTest, public testing::WithParamInterface<LinkFailureCase>
{
};

TEST_P(LinkFailure, ShowsUnderTheFieldAndLeavesTheTextAndTheGate)
{
    auto *field = page().findChild<SignInLinkField *>();
    ASSERT_TRUE(field);
    QString token = u"pv_unknown"_s;
    // A scripted row uses a token the service would accept, so only the scripted answer can refuse
    // it. The row without a path relies on the service not knowing the token.
    if (!GetParam().path.isEmpty()) {
        standin().answer(GetParam().path, GetParam().status, GetParam().body);
        token = standin().mintToken(u"member"_s);
    }
    // The token follows "?t=" here and "#t=" in the test above; both forms have to be understood.
    const QString text = u"https://palivondra.com/in?t="_s + token;
    link()->setText(text);
    go()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->busy(); }, patientMs));
    EXPECT_EQ(linkCaption()->text(), GetParam().shown);
    EXPECT_EQ(colourOf(linkCaption()), Ink::pink().resolve());
    EXPECT_EQ(link()->text(), text);
    EXPECT_EQ(Session::shared().gate(), Gate::out(Session::Exit::Fresh));
    // A cookie is stored only after webapi/me has confirmed it, so a link that fails at that later
    // step leaves no key behind either.
    EXPECT_FALSE(Keys::read(u"session"_s).has_value());
}

// In the last row "authenticated" is the string "yes", not the boolean true, and it counts as a
// refusal just as false does.
INSTANTIATE_TEST_SUITE_P(Failures, LinkFailure,
    testing::Values(
        LinkFailureCase {"refused_with_reason", {}, 0, {}, u"This sign-in link is no longer valid"_s},
        LinkFailureCase {"refused_without_body", u"webapi/auth/session"_s, 502, "", u"HTTP 502"_s},
        LinkFailureCase {"no_description", u"webapi/me"_s, 200, R"({"authenticated":false})",
            u"That link is no longer valid. Ask for a new one."_s},
        LinkFailureCase {"me_in_the_wrong_shape", u"webapi/me"_s, 200, R"({"authenticated":"yes"})",
            u"That link is no longer valid. Ask for a new one."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LoginTest, LinkFailureStaysUntilTheNextPress)
{
    auto *field = page().findChild<SignInLinkField *>();
    link()->setText(u"pv_unknown"_s);
    go()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->busy(); }, patientMs));
    const QString failure = linkCaption()->text();
    link()->setText(u"pv_other"_s); // editing keeps it
    EXPECT_EQ(linkCaption()->text(), failure);
    standin().delay(u"webapi/auth/session"_s, 300, 1);
    go()->click(); // pressing again clears it until the outcome
    EXPECT_EQ(linkCaption()->text(),
        u"The mailed link opens the browser. Pasted here it signs you in to the app."_s);
    // Lets the delayed attempt end before TearDown() drops the page and the session it works on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->busy(); }, patientMs));
}

} // namespace
