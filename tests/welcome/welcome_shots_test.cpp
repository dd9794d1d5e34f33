/*
 * Saves pictures of the welcome chapters, the replay, the store page and the plans pages for every
 * look that everyLook() yields, and asserts only the waits a picture depends on. Both tests skip
 * unless QV_SHOTS_DIR is set. Session, the catalogue and the stored yearly choice are shared by
 * the whole process, so the fixture and the tests clear them between scenes to keep one scene's
 * state out of the next picture.
 */
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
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
#include "welcome/plans_carousel.h"
#include "welcome/plans_catalogue.h"
#include "welcome/plans_cover.h"
#include "welcome/plans_rules.h"
#include "welcome/plans_view.h"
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
        // Runs before the base class tears down, the reverse of SetUp, so the sign-in of the last
        // scene is gone before the next test begins.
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
        // The page is already on screen, so the turn to chapter 3 slides; the wait lets it come to
        // rest before the picture is taken.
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
        // Signs the owner out before the second pass, so the member's pictures start from a fresh
        // session.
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

// The plans page over a window, monthly and yearly, signed out and as the member; its failed
// state; the usage rules sheet.
TEST_P(WelcomeShots, PlansPageAndRules)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"plans"_s, QString());
    // Without a stored choice the page opens on its default period, which the first picture shows
    // as monthly. The click on yearly further down is why the key is removed again after this
    // scene.
    Defaults::remove(u"qv.plan.yearly"_s);
    Catalogue::shared().resetForTesting();
    {
        QWidget window;
        window.resize(430, 900);
        window.show();
        auto *cover = new PlansCover(&window, [] {});
        cover->show();
        // The cards arrive only once the catalogue has loaded, so the picture waits for all three.
        ASSERT_TRUE(waitUntil([&] { return cover->page()->carousel()->cards().size() == 3; }));
        QTest::qWait(500);
        shots.save(window, u"monthly"_s);
        cover->page()->findChild<QAbstractButton *>(u"plans.period.yearly"_s)->click();
        QTest::qWait(100);
        shots.save(window, u"yearly"_s);
        auto *scroll = cover->page()->findChild<QScrollArea *>(u"plans.scroll"_s);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shots.save(window, u"footnote"_s);
    }
    Defaults::remove(u"qv.plan.yearly"_s);
    {
        run(Session::shared().signIn(Standin::memberName.toString(), Standin::memberPassword.toString()));
        // Set again after the sign-in, as in the test above, so that the account's preference does
        // not pick the language of the picture.
        L::setCurrent(GetParam().language);
        QWidget window;
        window.resize(900, 900);
        window.show();
        auto *cover = new PlansCover(&window, [] {});
        cover->show();
        QTest::qWait(500);
        shots.save(window, u"member-wide"_s);
        Session::resetForTesting();
    }
    // Drops the plans loaded by the scenes above, so the next cover has to ask again and meets the
    // failure. The answer must be in place before that cover is built.
    Catalogue::shared().resetForTesting();
    standin().answer(
        u"webapi/plans"_s, 500, R"({"error": "The plans are being updated"})", "application/json", 1);
    {
        QWidget window;
        window.resize(430, 900);
        window.show();
        auto *cover = new PlansCover(&window, [] {});
        cover->show();
        // Both conditions are needed: a catalogue that has not begun to load is not loading
        // either, and would end the wait before there is a failure to show.
        ASSERT_TRUE(waitUntil(
            [&] { return !Catalogue::shared().loading() && !Catalogue::shared().failure().isEmpty(); }));
        shots.save(window, u"failed"_s);
    }
    {
        TaskRules rules;
        rules.show();
        shots.save(rules, u"rules"_s);
        auto *scroll = rules.findChild<QScrollArea *>(u"plans.rules.scroll"_s);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        shots.save(rules, u"rules-end"_s);
    }
    // The failure lives in the shared catalogue and would otherwise greet the next test.
    Catalogue::shared().resetForTesting();
}

INSTANTIATE_TEST_SUITE_P(Looks, WelcomeShots, testing::ValuesIn(everyLook()), shotName);

} // namespace welcome_shots_test
