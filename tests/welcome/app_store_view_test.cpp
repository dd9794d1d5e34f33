#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "app/mac_commands.h"
#include "app/root_view.h"
#include "app/settings_stack.h"
#include "app/session.h"
#include "app/surface.h"
#include "coach/coach.h"
#include "coach/live_coach_view.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "system/system.h"
#include "watcher/watcher.h"
#include "welcome/app_store_view.h"
#include "welcome/palivondra_apps_card.h"
#include "welcome/welcome.h"

using namespace Qt::StringLiterals;

namespace app_store_view_test {

class Catalogue : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Session::resetForTesting();
    }
    void TearDown() override
    {
        // The hooks are static and outlive a test, so empty ones replace whatever a test
        // installed; otherwise it would still be in place for the next test in the process. The
        // base tear-down comes last, after the session has been reset.
        RootView::installWelcome({});
        SettingsStack::installTour({});
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    // The account's pages are its grants, and they are set before signIn so the session starts
    // with them. A failed ASSERT returns from this helper alone, so the calling test runs on with
    // a session that is not inside.
    void signInAs(const QString &role, const QStringList &pages)
    {
        standin().addUser(u"pat"_s, u"pass"_s, role);
        standin().setAccount(u"pat"_s, pages, u"pat@example.com"_s);
        run(Session::shared().signIn(u"pat"_s, u"pass"_s));
        ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
    }
    // Ids come out in the order of StoreApp::apps(), so expected lists must be written in that
    // order. A row that cannot be found counts as not open, and so does one without the "open"
    // property, since an invalid QVariant converts to false. Tests that care whether a locked row
    // is there must look for it separately.
    static QStringList openIds(QWidget &page)
    {
        QStringList ids;
        for (const StoreApp &app : StoreApp::apps()) {
            auto *row = page.findChild<QWidget *>(u"store.app."_s + app.id);
            if (row && row->property("open").toBool())
                ids.append(app.id);
        }
        return ids;
    }
};

// One account and what it may open: a "user" granted "devices" is expected to open just
// cyber-ai-watcher.
struct AccessCase
{
    const char *name;
    QString role;
    QStringList pages;
    QStringList open;
};
class Access : public Catalogue, public testing::WithParamInterface<AccessCase>
{
};
TEST_P(Access, OpensWhatTheAccountMayUse)
{
    signInAs(GetParam().role, GetParam().pages);
    AppStoreView page(Session::shared());
    EXPECT_EQ(openIds(page), GetParam().open);
    // Locked apps stay listed. openIds cannot tell a locked row from an absent one, so the rows
    // are looked up again here.
    for (const StoreApp &app : StoreApp::apps())
        EXPECT_TRUE(page.findChild<QWidget *>(u"store.app."_s + app.id)) << app.id.toStdString();
}
// The owner opens four apps with no grants at all. A user holding devices, voice and apps still
// opens one, so none of those grants stands in for the owner role on the other three.
INSTANTIATE_TEST_SUITE_P(Rows, Access,
    testing::Values(AccessCase {"owner", u"owner"_s, {},
                        {u"cyber-ai-watcher"_s, u"live-coach"_s, u"mobile-transcription-agent"_s,
                            u"mobile-voice-agent"_s}},
        AccessCase {"devicesGranted", u"user"_s, {u"devices"_s}, {u"cyber-ai-watcher"_s}},
        AccessCase {
            "everythingButOwner", u"user"_s, {u"devices"_s, u"voice"_s, u"apps"_s}, {u"cyber-ai-watcher"_s}},
        AccessCase {"notGranted", u"user"_s, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Catalogue, AnEntryWithoutASurfaceIsLockedEvenForTheOwner)
{
    signInAs(u"owner"_s, {});
    // This is a copy, so taking its surface away leaves the catalogue's own entry as it was. The
    // first check shows the entry did open, which pins the later refusal on the missing surface.
    StoreApp app = StoreApp::apps().first();
    EXPECT_TRUE(app.opens(Session::shared()));
    app.surface.reset();
    EXPECT_FALSE(app.opens(Session::shared()));
}

TEST_F(Catalogue, OpenEntriesPushTheirPageAndLockedOnesDoNothing)
{
    signInAs(u"user"_s, {u"devices"_s});
    PageStack stack(new AppStoreView(Session::shared()), AppStoreView::title(), u"store"_s);
    stack.resize(480, 900);
    stack.show();
    // The clicks land at a point inside a row, so the rows need their final geometry first.
    // QPoint(20, 20) is measured from the row's own corner, not the window's.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stack));
    auto *locked = stack.findChild<QWidget *>(u"store.app.live-coach"_s);
    ASSERT_TRUE(locked);
    QTest::mouseClick(locked, Qt::LeftButton, {}, QPoint(20, 20));
    // Depth counts the pages pushed over the root: 0 is the bare catalogue, 1 an app on top of it.
    // The locked row goes first, while the stack is still untouched.
    EXPECT_EQ(stack.depth(), 0);
    auto *open = stack.findChild<QWidget *>(u"store.app.cyber-ai-watcher"_s);
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_TRUE(stack.findChild<QWidget *>(u"store.pushed.cyber-ai-watcher"_s));
}

TEST_F(Catalogue, AChangeOfGrantsWhileShownRendersThePageAgain)
{
    signInAs(u"user"_s, {});
    AppStoreView page(Session::shared());
    page.show();
    EXPECT_TRUE(openIds(page).isEmpty());
    standin().setAccount(u"pat"_s, {u"devices"_s}, u"pat@example.com"_s);
    run(Session::shared().refresh());
    EXPECT_EQ(openIds(page), QStringList {u"cyber-ai-watcher"_s});
    standin().setAccount(u"pat"_s, {}, u"pat@example.com"_s);
    run(Session::shared().refresh());
    EXPECT_TRUE(openIds(page).isEmpty());
}

TEST_F(Catalogue, TheStoreSurfaceIsTheCatalogueAndTheGoMenuNoLongerListsItsPages)
{
    watcher::install();
    coach::install();
    systems::install();
    welcome::install();
    signInAs(u"owner"_s, {});
    // The view has no parent to delete it, so the test owns it; the same goes for the menu bar
    // below.
    std::unique_ptr<QWidget> view(Surface(Surface::Store).view());
    EXPECT_TRUE(view->findChild<AppStoreView *>());
    std::unique_ptr<QMenuBar> bar(MacCommands::menuBar());
    auto *go = bar->findChild<QMenu *>(u"menu.go"_s);
    ASSERT_TRUE(go);
    // Qt emits this when a menu is about to open. Sending it by hand gives entries that are filled
    // in at that moment the chance to exist, so that their absence below means something.
    Q_EMIT go->aboutToShow();
    for (const QString &name :
        {u"menu.go.cyberwatcher"_s, u"menu.go.live-coach"_s, u"menu.go.calls"_s, u"menu.go.agent"_s})
        EXPECT_FALSE(bar->findChild<QAction *>(name)) << name.toStdString();
}

// A page opened over an app of the catalogue leads back to that app, not to the catalogue.
TEST_F(Catalogue, APageOverAnAppLeadsBackToTheApp)
{
    coach::install();
    welcome::install();
    signInAs(u"owner"_s, {});
    std::unique_ptr<QWidget> view(Surface(Surface::Store).view());
    view->resize(480, 900);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto *app = view->findChild<QWidget *>(u"store.app.live-coach"_s);
    ASSERT_TRUE(app);
    QTest::mouseClick(app, Qt::LeftButton, {}, QPoint(20, 20));
    auto *coachPage = view->findChild<LiveCoachView *>();
    ASSERT_TRUE(coachPage);
    // Pushing on the stack that holds the coach page, rather than on a new one, is what makes the
    // coach the page to go back to.
    PageStack *stack = PageStack::of(coachPage);
    ASSERT_TRUE(stack);
    stack->push(new QWidget, u"Session"_s, u"live-coach.detail"_s, PageStack::Bar::BackOnly);
    QStringList backs;
    for (auto *back : view->findChildren<QToolButton *>()) {
        // findChildren also returns hidden buttons, such as those of covered pages, so visibility
        // decides which bar counts.
        if (back->objectName().endsWith(u".back"_s) && back->isVisible())
            backs.append(back->text());
    }
    EXPECT_EQ(backs, QStringList {LiveCoachView::title()});
}

TEST_F(Catalogue, LongDescriptionsWrapInsideThePanel)
{
    signInAs(u"owner"_s, {});
    AppStoreView page(Session::shared());
    page.resize(320, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (auto *blurb : page.findChildren<QLabel *>(u"store.app.blurb"_s)) {
        EXPECT_TRUE(blurb->wordWrap());
        // heightForWidth is the height the wrapped text needs at the label's present width; a
        // lower label would cut off its last lines.
        EXPECT_GE(blurb->height(), blurb->heightForWidth(blurb->width()));
    }
}

struct LanguageCase
{
    const char *name;
    L::Language language;
    QString coach;
};
class CatalogueLanguages : public Catalogue, public testing::WithParamInterface<LanguageCase>
{
};
TEST_P(CatalogueLanguages, TitlesFollowTheLanguage)
{
    L::setCurrent(GetParam().language);
    // Fetched after the switch, because the titles are compared in the language current at this
    // call. The first title is the same in the three languages, the second is translated. The
    // fixture's tear-down returns to English.
    const auto apps = StoreApp::apps();
    EXPECT_EQ(apps.at(0).title, u"Dizuz-ER Udezaru"_s);
    EXPECT_EQ(apps.at(1).title, GetParam().coach);
}
INSTANTIATE_TEST_SUITE_P(Rows, CatalogueLanguages,
    testing::Values(LanguageCase {"en", L::Language::En, u"Earpiece Agent"_s},
        LanguageCase {"he", L::Language::He, u"סוכן אוזנייה"_s},
        LanguageCase {"ru", L::Language::Ru, u"Агент в наушнике"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace app_store_view_test
