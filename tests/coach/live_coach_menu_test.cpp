#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

#include "app/mac_commands.h"
#include "app/mac_nav.h"
#include "app/session.h"
#include "coach/coach.h"
#include "core/lang.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace live_coach_menu_test {

class LiveCoachMenu : public StandinTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
        MacNav::resetForTesting();
        coach::install();
    }
    void TearDown() override
    {
        MacNav::resetForTesting();
        Session::resetForTesting();
        StandinTest::TearDown();
    }
};

// The Go item opens the page for the owner and is not there for a member.
TEST_P(LiveCoachMenu, OffersTheGoItemToTheOwnerOnly)
{
    const bool owner = GetParam();
    const QString user = (owner ? Standin::defaultOwner : Standin::memberName).toString();
    const QString password = (owner ? Standin::defaultPassword : Standin::memberPassword).toString();
    run(Session::shared().signIn(user, password));
    ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
    std::unique_ptr<QMenuBar> bar(MacCommands::menuBar());
    auto *item = bar->findChild<QAction *>(u"menu.go.live-coach"_s);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), u"Earpiece Agent"_s);
    EXPECT_EQ(item->isVisible(), owner);
    item->trigger();
    ASSERT_TRUE(MacNav::shared().pick());
    EXPECT_TRUE(MacNav::shared().pick()->isSurface(Surface::LiveCoach));
}

INSTANTIATE_TEST_SUITE_P(Accounts, LiveCoachMenu, testing::Values(true, false),
    [](const auto &row) { return std::string(row.param ? "owner" : "member"); });

} // namespace live_coach_menu_test
