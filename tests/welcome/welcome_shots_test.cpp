#include <QTest>

#include <gtest/gtest.h>

#include "app/session.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "welcome/app_store_view.h"
#include "welcome/welcome_view.h"

using namespace Qt::StringLiterals;

namespace welcome_shots_test {

// The chapters, the replay and the catalogue as the owner and as a member, for people to look at.
class WelcomeShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        Session::resetForTesting();
    }
    void TearDown() override
    {
        Session::resetForTesting();
        StandinTest::TearDown();
    }
};

TEST_P(WelcomeShots, ChaptersReplayAndCatalogue)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"welcome"_s, QString());
    {
        Welcome chapter(false);
        chapter.resize(430, 820);
        chapter.show();
        shots.save(chapter, u"chapter0"_s);
        chapter.setPage(3);
        QTest::qWait(450);
        shots.save(chapter, u"chapter3"_s);
    }
    {
        Welcome replay(true);
        replay.resize(430, 820);
        replay.setPage(2);
        replay.show();
        QTest::qWait(450);
        shots.save(replay, u"replay"_s);
    }
    for (const bool owner : {true, false}) {
        Session::resetForTesting();
        if (owner) {
            run(Session::shared().signIn(
                Standin::defaultOwner.toString(), Standin::defaultPassword.toString()));
        } else {
            standin().addUser(u"pat"_s, u"pass"_s, u"user"_s);
            standin().setAccount(u"pat"_s, {u"devices"_s}, u"pat@example.com"_s);
            run(Session::shared().signIn(u"pat"_s, u"pass"_s));
        }
        L::setCurrent(
            GetParam().language); // the account's own language preference is not what is looked at here
        PageStack stack(new AppStoreView(Session::shared()), AppStoreView::title(), u"store"_s);
        stack.resize(560, 900);
        stack.show();
        shots.save(stack, owner ? u"store-owner"_s : u"store-member"_s);
        stack.resize(340, 900);
        shots.save(stack, owner ? u"store-owner-narrow"_s : u"store-member-narrow"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, WelcomeShots, testing::ValuesIn(everyLook()), shotName);

} // namespace welcome_shots_test
