/*
 * Opens the catalogue's apps inside one PageStack and checks that they share its single back bar
 * instead of stacking their own. The fixture installs the watcher, coach and systems pages and
 * signs in as the owner, so the entries are open; open() then clicks a row and the helpers count
 * what is visible. A separate parameterized test walks the same pages to save screenshots.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/session.h"
#include "app/surface.h"
#include "coach/coach.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "system/system.h"
#include "watcher/watcher.h"
#include "welcome/app_store_view.h"
#include "welcome/welcome.h"

using namespace Qt::StringLiterals;

namespace catalogue_pages_test {

class CataloguePages : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
        watcher::install();
        coach::install();
        systems::install();
        // The owner role unlocks the rows without grants, so the list of pages below can stay
        // empty.
        standin().addUser(u"pat"_s, u"pass"_s, u"owner"_s);
        standin().setAccount(u"pat"_s, {}, u"pat@example.com"_s);
        run(Session::shared().signIn(u"pat"_s, u"pass"_s));
    }
    void TearDown() override
    {
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    // The bars over the top page that lead back, as shown.
    static int backBars(PageStack &stack)
    {
        int shown = 0;
        for (auto *back : stack.findChildren<QToolButton *>()) {
            // Covered pages can keep their bars as hidden children, so a match on the name alone
            // would count too many.
            if (back->objectName().endsWith(u".back"_s) && back->isVisible())
                ++shown;
        }
        return shown;
    }
    // The labels showing `text`, as shown.
    static int shownTitles(PageStack &stack, const QString &text)
    {
        int shown = 0;
        for (auto *label : stack.findChildren<QLabel *>()) {
            if (label->isVisible() && label->text() == text)
                ++shown;
        }
        return shown;
    }
    // Expects the stack at its root: the depth must be exactly 1 afterwards, so a caller has to
    // pop back to 0 before opening the next app. A failed ASSERT leaves this helper but not the
    // calling test.
    void open(PageStack &stack, const QString &app)
    {
        auto *entry = stack.findChild<QWidget *>(u"store.app."_s + app);
        ASSERT_TRUE(entry);
        QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(20, 20));
        ASSERT_EQ(stack.depth(), 1);
    }
};

// Each app of the catalogue showed its title in the stack's bar and again as its page's header.
TEST_F(CataloguePages, EachAppIsTitledOnceUnderOneBackBar)
{
    PageStack stack(new AppStoreView(Session::shared()), AppStoreView::title(), u"store"_s);
    stack.resize(900, 900);
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    for (const StoreApp &app : StoreApp::apps()) {
        if (app.id == u"cyber-ai-watcher"_s)
            continue; // the watcher draws its title itself (its own tests)
        open(stack, app.id);
        // Waits for at least one bar, as it may appear a little after the click, and then demands
        // exactly one. A second bar thus fails on the count instead of ending in a timeout.
        ASSERT_TRUE(waitUntil([&] { return backBars(stack) >= 1; })) << app.id.toStdString();
        EXPECT_EQ(backBars(stack), 1) << app.id.toStdString();
        // Zero is fine, because the title may be shown by something other than a QLabel, such as
        // the back button; a second label is what fails.
        EXPECT_LE(shownTitles(stack, app.title), 1) << app.id.toStdString();
        stack.pop();
    }
}

// The voice agent's call history stacked a second back bar under the first.
TEST_F(CataloguePages, APageOfAnAppGoesOnTheCataloguesStack)
{
    PageStack stack(new AppStoreView(Session::shared()), AppStoreView::title(), u"store"_s);
    stack.resize(900, 900);
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    open(stack, u"mobile-voice-agent"_s);
    QAbstractButton *history = nullptr;
    // The button may turn up after the page does, so the search is repeated on every try. The
    // lambda stores what it found in the outer pointer, which is then known to be set and visible
    // when clicked.
    ASSERT_TRUE(waitUntil([&] {
        history = stack.findChild<QAbstractButton *>(u"agent.calls"_s);
        return history && history->isVisible();
    }));
    history->click();
    // Root, agent and calls page make a depth of 2 on this very stack. A page opened on a nested
    // stack would leave the depth at 1.
    EXPECT_EQ(stack.depth(), 2);
    EXPECT_EQ(backBars(stack), 1);
    stack.pop();
    EXPECT_EQ(stack.depth(), 1);
}

// The catalogue's pages as the app shows them, for people to look at.
class CataloguePagesShots : public CataloguePages, public testing::WithParamInterface<ShotCase>
{
};
TEST_P(CataloguePagesShots, EveryApp)
{
    // Skipped in ordinary runs, since it writes pictures and waits a good while on each page.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled;
    const Shots shots(GetParam(), u"catalogue"_s, dataFolder() + u"/shots"_s);
    PageStack stack(new AppStoreView(Session::shared()), AppStoreView::title(), u"store"_s);
    stack.resize(1000, 800);
    stack.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    for (const StoreApp &app : StoreApp::apps()) {
        open(stack, app.id);
        // Keeps the event loop running for 300 ms so that late content and transitions can settle
        // before the picture is taken.
        QTest::qWait(300);
        shots.save(stack, app.id);
        if (app.id == u"live-coach"_s) {
            for (auto *link : stack.findChildren<QAbstractButton *>()) {
                // Takes the first visible session entry and passes over controls with ".end." in
                // their names, which share the prefix.
                if (link->objectName().startsWith(u"live-coach.session."_s) && link->isVisible()
                    && !link->objectName().contains(u".end."_s)) {
                    link->click();
                    QTest::qWait(300);
                    shots.save(stack, app.id + u"-session"_s);
                    stack.pop();
                    // One session is enough, and the list was collected before the click, so its
                    // pointers should not be relied on after the page has changed.
                    break;
                }
            }
        }
        if (app.id == u"mobile-voice-agent"_s) {
            // Unlike the test above, a missing button just means no history picture.
            if (auto *history = stack.findChild<QAbstractButton *>(u"agent.calls"_s)) {
                history->click();
                QTest::qWait(300);
                shots.save(stack, app.id + u"-history"_s);
                stack.pop();
            }
        }
        // Back to the root, as open() needs for the next app. The session and history pages have
        // already popped themselves off by here.
        stack.pop();
    }
}
INSTANTIATE_TEST_SUITE_P(Looks, CataloguePagesShots, testing::ValuesIn(everyLook()), shotName);

} // namespace catalogue_pages_test
