/*
 * Drives the welcome pages as a user would, through buttons, keys and drags found by object name,
 * and checks where each leads: the next chapter, the plans cover, the sign-in page or back to the
 * settings. The parameterised tests run tables of rows over one Welcome page, while the others
 * place it in a RootView, a main window or a settings stack. Language, reduced motion, session,
 * installed pages and the onboarded flag are process-wide, so the Chapters fixture resets them
 * before and after a test.
 */
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "app/root_view.h"
#include "app/session.h"
#include "app/settings_stack.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "welcome/operator_sphere.h"
#include "welcome/plans_carousel.h"
#include "welcome/plans_catalogue.h"
#include "welcome/plans_cover.h"
#include "welcome/plans_view.h"
#include "welcome/welcome.h"
#include "welcome/welcome_view.h"

using namespace Qt::StringLiterals;

namespace welcome_view_test {

class Chapters : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Motion::setReduced(false);
        Defaults::remove(u"qv.onboarded"_s);
        Session::resetForTesting();
    }
    void TearDown() override
    {
        // A cover left as a window of its own has no parent to delete it, so it is removed here.
        // topLevelWidgets() returns a list of its own, which deleting a widget does not disturb.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"welcome.plans")
                delete widget;
        Motion::setReduced(false);
        // Undoes welcome::install(), which some of the tests call; both hooks are static and would
        // outlast the test.
        RootView::installWelcome({});
        SettingsStack::installTour({});
        Session::resetForTesting();
        Defaults::remove(u"qv.onboarded"_s);
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    static QPushButton *button(QWidget &page, const QString &name)
    {
        return page.findChild<QPushButton *>(name);
    }
    // The flag as a later start reads it: through a freshly opened settings file.
    static bool storedFlag()
    {
        QSettings fresh(Defaults::file(), QSettings::IniFormat);
        // The flag is compared as text; a missing key gives an empty string and so counts as not
        // set.
        return fresh.value(u"qv.onboarded"_s).toString() == u"true";
    }
    // Looks among the descendants of the given window and returns null when no cover is open
    // there, which the tests use to tell that it has closed.
    static QWidget *cover(QWidget &window) { return window.findChild<QWidget *>(u"welcome.plans"_s); }
};

struct TextCase
{
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters and digits.
    const char *name;
    bool replay;
    int page;
    QString top, main, account;
};
// Chapters already derives from the gtest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring that base in a second time.
class ChapterTexts : public Chapters, public testing::WithParamInterface<TextCase>
{
};
TEST_P(ChapterTexts, ButtonsReadByPageAndReplay)
{
    const TextCase &row = GetParam();
    Welcome page(row.replay);
    page.setPage(row.page);
    // setPage holds the page within the four chapters: 9 ends on 3 and -3 on 0, and the button
    // texts then follow the clamped page.
    EXPECT_EQ(page.page(), std::clamp(row.page, 0, 3));
    EXPECT_EQ(button(page, u"welcome.top"_s)->text(), row.top);
    EXPECT_EQ(button(page, u"welcome.main"_s)->text(), row.main);
    EXPECT_EQ(button(page, u"welcome.account"_s)->text(), row.account);
}
INSTANTIATE_TEST_SUITE_P(Rows, ChapterTexts,
    testing::Values(TextCase {"first", false, 0, u"Skip"_s, u"Next"_s, u"I already have an account"_s},
        TextCase {"third", false, 2, u"Skip"_s, u"Next"_s, u"I already have an account"_s},
        TextCase {"last", false, 3, u"Skip"_s, u"See the plans"_s, u"I already have an account"_s},
        TextCase {"pastTheLast", false, 9, u"Skip"_s, u"See the plans"_s, u"I already have an account"_s},
        TextCase {"beforeTheFirst", false, -3, u"Skip"_s, u"Next"_s, u"I already have an account"_s},
        TextCase {"replayFirst", true, 0, u"Close"_s, u"Next"_s, u"Close"_s},
        TextCase {"replayLast", true, 3, u"Close"_s, u"See the plans"_s, u"Close"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The one effect a press should have. The test checks the other effects as well, so a button that
// both opens the cover and sets the flag fails.
enum class Outcome { Flag, Cover, Leave, NextPage };
struct ActionCase
{
    const char *name;
    const char *button;
    bool replay;
    int page;
    Outcome outcome;
};
class ChapterActions : public Chapters, public testing::WithParamInterface<ActionCase>
{
};
TEST_P(ChapterActions, LeadWhereTheyShould)
{
    const ActionCase &row = GetParam();
    // The plain widget is the stack's root and does not count towards depth(). With the tour
    // pushed the depth is 1, and leaving brings it back to 0.
    PageStack stack(new QWidget, u"Settings"_s, u"settings"_s);
    auto *page = new Welcome(row.replay);
    stack.push(page, {}, u"tour"_s, PageStack::Bar::None);
    stack.resize(420, 760);
    stack.show();
    page->setPage(row.page);
    bool onboarded = false;
    bool left = false;
    // Connected before the click, because the signals are checked straight after it with no wait.
    QObject::connect(page, &Welcome::onboarded, [&] { onboarded = true; });
    QObject::connect(page, &Welcome::left, [&] { left = true; });
    button(*page, QString::fromLatin1(row.button))->click();

    EXPECT_EQ(onboarded, row.outcome == Outcome::Flag);
    // The stored flag has to agree with the signal: opening the plans or leaving a replay must not
    // mark the user as onboarded.
    EXPECT_EQ(storedFlag(), row.outcome == Outcome::Flag);
    EXPECT_EQ(left, row.outcome == Outcome::Leave);
    EXPECT_EQ(stack.depth(), row.outcome == Outcome::Leave ? 0 : 1);
    EXPECT_EQ(cover(stack) != nullptr, row.outcome == Outcome::Cover);
    // The page is touched here only when it should still be in the stack; after Leave it has been
    // taken off, so its pointer is not used.
    if (row.outcome == Outcome::NextPage) {
        EXPECT_EQ(page->page(), row.page + 1);
    }
}
INSTANTIATE_TEST_SUITE_P(Rows, ChapterActions,
    testing::Values(ActionCase {"skip", "welcome.top", false, 0, Outcome::Cover},
        ActionCase {"next", "welcome.main", false, 0, Outcome::NextPage},
        ActionCase {"seeThePlans", "welcome.main", false, 3, Outcome::Cover},
        ActionCase {"account", "welcome.account", false, 1, Outcome::Flag},
        ActionCase {"replayTop", "welcome.top", true, 0, Outcome::Leave},
        ActionCase {"replayNext", "welcome.main", true, 1, Outcome::NextPage},
        ActionCase {"replayPlans", "welcome.main", true, 3, Outcome::Cover},
        ActionCase {"replayAccount", "welcome.account", true, 2, Outcome::Leave}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Chapters, TheCoverLeadsSignedOutUsersToTheSignInPage)
{
    welcome::install();
    RootView root(Session::shared());
    root.resize(420, 760);
    root.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.shown() == RootView::Shown::Welcome; }, patientMs));
    root.findChild<QPushButton *>(u"welcome.top"_s)->click();
    QWidget *plans = cover(root);
    ASSERT_TRUE(plans);
    // Skip opens the cover but does not yet count as onboarded; the flag is stored once the button
    // on the cover is pressed.
    EXPECT_FALSE(storedFlag());
    auto *go = plans->findChild<QPushButton *>(u"plans.signin"_s);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->text(), u"I already have an account"_s);
    go->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return root.shown() == RootView::Shown::Login; }, patientMs));
    EXPECT_TRUE(storedFlag());
    EXPECT_TRUE(root.findChild<QWidget *>(u"login.link"_s));
}

TEST_F(Chapters, TheCoverOnlyClosesForASignedInUser)
{
    // Signed in before the page is built, so that the cover offers Close in place of the way to
    // the sign-in page.
    run(Session::shared().signIn(Standin::defaultOwner.toString(), Standin::defaultPassword.toString()));
    QWidget window;
    auto *page = new Welcome(true, &window);
    window.resize(420, 760);
    page->resize(420, 760);
    window.show();
    page->setPage(3);
    button(*page, u"welcome.main"_s)->click();
    QWidget *plans = cover(window);
    ASSERT_TRUE(plans);
    auto *go = plans->findChild<QPushButton *>(u"welcome.plans.close"_s);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->text(), u"Close"_s);
    // The sign-in button is still part of the plans page for a signed-in user, just hidden, so it
    // is found and asked whether it shows.
    EXPECT_FALSE(plans->findChild<QPushButton *>(u"plans.signin"_s)->isVisible());
    go->click();
    // The cover may take a moment to go after the click, so its absence is polled for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cover(window); }, patientMs));
    EXPECT_FALSE(storedFlag());
}

// In a main window the cover takes the content's place and leaves the menu bar above it; its
// cards sit in the middle of a wide window, one column a plan and no empty one after them.
TEST_F(Chapters, TheCoverSitsUnderTheMenuBarWithAColumnAPlan)
{
    // The catalogue is loaded up front so that the number of cards to wait for is known. It must
    // not be empty, since the test goes on to read the first and the last card.
    Catalogue::shared().resetForTesting();
    run(Catalogue::shared().load());
    ASSERT_FALSE(Catalogue::shared().plans().isEmpty());
    QMainWindow window;
    window.setMenuBar(new QMenuBar);
    window.menuBar()->addMenu(u"File"_s);
    auto *page = new Welcome(false);
    window.setCentralWidget(page);
    window.resize(1600, 900);
    window.show();
    page->setPage(3);
    button(*page, u"welcome.main"_s)->click();
    auto *plans = window.findChild<PlansCover *>(u"welcome.plans"_s);
    ASSERT_TRUE(plans);
    // The cover is a child of the central page, not of the window, and that is what keeps it from
    // lying over the menu bar.
    EXPECT_EQ(plans->parentWidget(), page);
    EXPECT_TRUE(window.menuBar()->isVisible());
    // mapTo gives the cover's top edge in window coordinates. bottom() is the bar's last row of
    // pixels: a bar 22 high at the top has bottom 21, and a cover directly under it starts at 22.
    EXPECT_GE(plans->mapTo(&window, QPoint(0, 0)).y(), window.menuBar()->geometry().bottom());
    PlansCarousel *strip = plans->page()->carousel();
    ASSERT_TRUE(waitUntil([&] { return strip->cards().size() == Catalogue::shared().plans().size(); }));
    // Positions are taken within the viewport, so the margins and any scroll offset of the strip
    // are counted in.
    QWidget *viewport = strip->viewport();
    const QRect first(strip->cards().first()->mapTo(viewport, QPoint(0, 0)), strip->cards().first()->size());
    const QRect last(strip->cards().last()->mapTo(viewport, QPoint(0, 0)), strip->cards().last()->size());
    // The cards must fit with room to spare, or there would be nothing to centre. QRect::right()
    // is the last pixel inside, hence the 1 taken off below: in a viewport 1600 wide, cards from
    // 300 to 1299 leave 300 before and 1600 - 1 - 1299 = 300 after.
    ASSERT_LT(last.right() - first.left(), viewport->width());
    // As much room before the first card as after the last.
    EXPECT_NEAR(first.left(), viewport->width() - 1 - last.right(), 2);
    // Deleted before the reset, so no open cover is showing the plans while the catalogue is
    // cleared.
    delete plans;
    Catalogue::shared().resetForTesting();
}

TEST_F(Chapters, TheSettingsReplayHasNoBarAndClosesBackToTheSettings)
{
    // Called before pushTour(), which needs an installed tour to push.
    welcome::install();
    SettingsStack settings({});
    settings.resize(420, 760);
    settings.show();
    settings.pushTour();
    ASSERT_EQ(settings.depth(), 1);
    auto *replay = settings.findChild<Welcome *>();
    ASSERT_TRUE(replay && replay->replay());
    auto *back = settings.findChild<QWidget *>(u"settings.back"_s);
    // Either there is no back button at all or it is hidden; both mean the replay shows no bar.
    EXPECT_TRUE(!back || !back->isVisible());
    button(*replay, u"welcome.account"_s)->click();
    EXPECT_EQ(settings.depth(), 0);
    EXPECT_FALSE(storedFlag());
}

TEST_F(Chapters, ArrowsAndDragsMoveThePagerLeftToRightInHebrewToo)
{
    L::setCurrent(L::Language::He);
    Welcome page(false);
    page.resize(420, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto *chapter0 = page.findChild<QWidget *>(u"welcome.chapter.0"_s);
    auto *chapter1 = page.findChild<QWidget *>(u"welcome.chapter.1"_s);
    ASSERT_TRUE(chapter0 && chapter1);
    // The chapter's own content runs right to left, while the order of the chapters does not: in
    // Hebrew too the Right key goes forward.
    EXPECT_EQ(chapter0->layoutDirection(), Qt::RightToLeft);
    QTest::keyClick(&page, Qt::Key_Right);
    // page() changes with the key press itself, while the chapter is still sliding; x() reaches 0
    // only when the slide ends.
    EXPECT_EQ(page.page(), 1);
    // Chapter 1 stands to the right of chapter 0 and slides in from there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chapter1->x() == 0; }, patientMs));
    QTest::keyClick(&page, Qt::Key_Left);
    // The first press goes from 1 to 0 and the second finds no earlier chapter and stays at 0.
    QTest::keyClick(&page, Qt::Key_Left);
    EXPECT_EQ(page.page(), 0);

    auto *pager = page.findChild<QWidget *>(u"welcome.pager"_s);
    ASSERT_TRUE(pager);
    // A drag right to left, below the sphere, turns to the next page.
    const QPoint from(pager->width() - 20, pager->height() - 10);
    QTest::mousePress(pager, Qt::LeftButton, {}, from);
    // A move has no button that caused it, so the left button is given as the one held down, which
    // is how a drag is told from a plain move.
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(200, 0)),
        pager->mapToGlobal(QPointF(from - QPoint(200, 0))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pager, &move);
    QTest::mouseRelease(pager, Qt::LeftButton, {}, from - QPoint(200, 0));
    // The drag covers 200 points to the left and turns one page, not several.
    EXPECT_EQ(page.page(), 1);
}

TEST_F(Chapters, UnderReduceMotionThePagerMovesAtOnceAndTheSphereStandsStill)
{
    Motion::setReduced(true);
    Welcome page(false);
    page.resize(420, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto *sphere = page.findChild<OperatorSphere *>(u"welcome.sphere"_s);
    ASSERT_TRUE(sphere);
    EXPECT_FALSE(sphere->ticking());
    button(page, u"welcome.main"_s)->click();
    // Read straight after the click, with no wait: under reduced motion the chapter must already
    // be in place.
    EXPECT_EQ(page.findChild<QWidget *>(u"welcome.chapter.1"_s)->x(), 0);
    // Nothing else is done to the page, so the sphere in view has to notice the change of setting
    // by itself and start.
    Motion::setReduced(false);
    auto *shown = page.findChild<QWidget *>(u"welcome.chapter.1"_s)->findChild<OperatorSphere *>();
    EXPECT_TRUE(shown->ticking());
    // A hidden sphere must stop its ticking, or it would go on working with nobody to see it.
    page.hide();
    EXPECT_FALSE(shown->ticking());
}

TEST_F(Chapters, DraggingTheSphereTurnsItAboutBothAxes)
{
    // With reduced motion the sphere does not turn on its own, so what changes here comes from the
    // mouse.
    Motion::setReduced(true);
    OperatorSphere sphere(Facet::Tools, 268);
    sphere.resize(360, 268);
    sphere.show();
    QTest::mousePress(&sphere, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&sphere, QPoint(104, 103)); // under the 10-point threshold: no drag yet
    EXPECT_EQ(sphere.drag(), QPointF());
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 150), sphere.mapToGlobal(QPointF(200, 150)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sphere, &move);
    QTest::mouseRelease(&sphere, Qt::LeftButton, {}, QPoint(200, 150));
    // The drag is measured from the press, not from where the threshold was passed: (200, 150)
    // less (100, 100) is (100, 50). It stays after the release.
    EXPECT_EQ(sphere.drag(), QPointF(100, 50));
    EXPECT_FALSE(sphere.ticking());
}

struct LanguageCase
{
    const char *name;
    L::Language language;
    // The expected title of chapter 0 and proof line of chapter 3, so both ends of the pager are
    // checked.
    QString title0, proof3;
};
class ChapterLanguages : public Chapters, public testing::WithParamInterface<LanguageCase>
{
};
TEST_P(ChapterLanguages, TextsFollowTheLanguage)
{
    // Set before the page is built, since the texts are read right after construction.
    L::setCurrent(GetParam().language);
    Welcome page(false);
    auto *chapter0 = page.findChild<QWidget *>(u"welcome.chapter.0"_s);
    auto *chapter3 = page.findChild<QWidget *>(u"welcome.chapter.3"_s);
    // The text is looked up inside its own chapter, so that another chapter's label cannot be
    // taken for it.
    EXPECT_EQ(chapter0->findChild<QLabel *>(u"welcome.title"_s)->text(), GetParam().title0);
    EXPECT_EQ(chapter3->findChild<Pill *>(u"welcome.proof"_s)->text(), GetParam().proof3);
}
INSTANTIATE_TEST_SUITE_P(Rows, ChapterLanguages,
    testing::Values(LanguageCase {"en", L::Language::En, u"Send the task. Get the result."_s,
                        u"You can trust the word finished"_s},
        LanguageCase {"he", L::Language::He, u"שולח משימה. מקבל תוצאה."_s, u"אפשר לסמוך על המילה הושלם"_s},
        LanguageCase {"ru", L::Language::Ru, u"Отправьте задачу. Получите результат."_s,
            u"Слову «готово» можно верить"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace welcome_view_test
