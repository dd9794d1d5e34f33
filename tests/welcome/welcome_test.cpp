/*
 * Checks that RootView shows a signed-out user the sign-in page until welcome::install() puts the
 * welcome pages before it, and that the account button there leads on to sign-in and sets
 * qv.onboarded.
 */
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "app/root_view.h"
#include "app/session.h"
#include "welcome/welcome.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;
using Shown = RootView::Shown;

namespace {

class WelcomeTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Defaults::remove(u"qv.onboarded"_s);
        Session::resetForTesting();
    }
    void TearDown() override
    {
        // The installed pages belong to RootView as a whole, not to one instance, so an empty
        // value takes them out before the next test.
        RootView::installWelcome({});
        Session::resetForTesting();
        Defaults::remove(u"qv.onboarded"_s);
        StandinTest::TearDown();
    }
    static bool waitFor(const RootView &root, Shown wanted)
    {
        // Keeps events running while it polls, since the view changes page some time after show()
        // or a click.
        return QTest::qWaitFor([&] { return root.shown() == wanted; }, patientMs);
    }
};

TEST_F(WelcomeTest, StandsBeforeTheSignInPageOnceInstalled)
{
    {
        // Without the welcome pages nobody signed out is held before the sign-in page.
        RootView root(Session::shared());
        root.show();
        ASSERT_TRUE(waitFor(root, Shown::Login));
    }
    welcome::install();
    Session::resetForTesting();
    RootView root(Session::shared());
    root.show();
    ASSERT_TRUE(waitFor(root, Shown::Welcome));
    auto *account = root.findChild<QPushButton *>(u"welcome.account"_s);
    ASSERT_TRUE(account);
    account->click();
    ASSERT_TRUE(waitFor(root, Shown::Login));
    EXPECT_TRUE(Defaults::flag(u"qv.onboarded"_s));
}

} // namespace
