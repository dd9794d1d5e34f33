#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/mac_commands.h"
#include "app/mac_shell.h"
#include "app/session.h"
#include "app/sidebar_row.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/lang.h"
#include "core/work_under_way.h"
#include "feature_list.h"
#include "kit/page_stack.h"
#include "kit/spinner.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "platform/app_phase.h"
#include "standin/standin.h"
#include "support/run_task.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

// A walk through every page of the shell against the stand-in's demo data, as the owner and as a
// member, in each look: pictures for people to look at, with the app's real clock, so the demo's
// times read as a user sees them. Nothing here runs without QV_SHOTS_DIR; it sets up its own world
// (the features installed against a stand-in of its own), so run it alone:
//   QV_SHOTS_DIR=shots pages_tests --gtest_filter='Looks/Walk.*'
namespace {

struct Account
{
    const char *name;
    QString user;
    QString password;
};

const Account accounts[] {{"owner", u"demo"_s, u"demo-pass"_s}, {"member", u"member"_s, u"member-pass"_s}};

const std::vector<ShotCase> &walkLooks()
{
    static const std::vector<ShotCase> looks {{"en_day", L::Language::En, false},
        {"en_night", L::Language::En, true}, {"he_day", L::Language::He, false},
        {"he_night", L::Language::He, true}, {"ru_day", L::Language::Ru, false}};
    return looks;
}

class Walk : public testing::TestWithParam<ShotCase>
{
protected:
    static void SetUpTestSuite()
    {
        if (!shotsWanted())
            return;
        s_data = new QTemporaryDir;
        AppPaths::setDataForTesting(s_data->path());
        Clock::shared().setScale(1.0);
        Clock::shared().setDeadlineScale(1.0);
        s_standin = new Standin;
        s_standin->start(0);
        API::setBaseForTesting(s_standin->base());
        ProjectCache::clear();
        Session::resetForTesting();
        installFeatures();
    }

    // Lets the page load: no work under way and no spinner in view, for a few seconds at most.
    static void settle(QWidget &window)
    {
        QTest::qWait(400);
        (void)QTest::qWaitFor(
            [&] {
                if (WorkUnderWay::shared().busy())
                    return false;
                for (const Spinner *spinner : window.findChildren<Spinner *>()) {
                    if (spinner->isVisible())
                        return false;
                }
                return true;
            },
            6000);
        QTest::qWait(300);
    }

    // Opens the sidebar page `row`, then each of the pages its entries named `entries` lead to, one
    // after the other, with a picture of each and a step back between them; the pages of `scrolled`
    // also a screen further down at a time, to their end.
    static void walkInto(QMainWindow &window, const Shots &shots, const QString &row,
        const QStringList &entries, const QStringList &scrolled = {})
    {
        auto *pick = window.findChild<SidebarRow *>(u"sidebar."_s + row);
        if (!pick || !pick->isVisible())
            return;
        for (const QString &entry : entries) {
            QTest::mouseClick(pick, Qt::LeftButton);
            settle(window);
            QWidget *target = nullptr;
            for (QWidget *widget : window.findChildren<QWidget *>(entry)) {
                if (widget->isVisible())
                    target = widget;
            }
            if (!target)
                continue;
            PageStack *stack = PageStack::of(target);
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, 12));
            settle(window);
            const QString what = row + u"-"_s + entry.section(u'.', -1);
            shots.save(window, what);
            if (scrolled.contains(entry) && stack)
                scrollThrough(window, *stack, shots, what);
            if (stack)
                stack->popToRoot();
        }
    }

    // Pictures of the tallest scrolling area on `page`'s top, a screen lower each time, to its end.
    static void scrollThrough(QMainWindow &window, PageStack &stack, const Shots &shots, const QString &what)
    {
        QScrollBar *bar = nullptr;
        for (QScrollArea *area : stack.findChildren<QScrollArea *>()) {
            if (area->isVisible() && (!bar || area->verticalScrollBar()->maximum() > bar->maximum()))
                bar = area->verticalScrollBar();
        }
        if (!bar)
            return;
        for (int step = 1; step <= 4 && bar->value() < bar->maximum(); ++step) {
            bar->setValue(bar->value() + bar->pageStep());
            settle(window);
            shots.save(window, what + u"-"_s + QString::number(step + 1));
        }
    }

    static inline QTemporaryDir *s_data = nullptr;
    static inline Standin *s_standin = nullptr;
};

TEST_P(Walk, EveryPage)
{
    SKIP_UNLESS_SHOTS();
    for (const Account &account : accounts) {
        Shots shots(GetParam(), u"walk-"_s + QString::fromLatin1(account.name));
        if (Session::shared().gate() == Session::Gate::inside())
            run(Session::shared().signOut());
        run(Session::shared().signIn(account.user, account.password));
        ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
        // As the language picker in Settings does: the service answers in the account's language.
        L::setCurrent(GetParam().language);
        run(Session::shared().setPref(u"lang"_s, L::code()));
        QGuiApplication::setLayoutDirection(
            GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
        QMainWindow window;
        window.setCentralWidget(new MacShell(&window));
        MacCommands::install(&window);
        window.resize(1400, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QStringList names;
        for (const SidebarRow *row : window.findChildren<SidebarRow *>())
            names.append(row->objectName());
        for (const QString &name : names) {
            auto *row = window.findChild<SidebarRow *>(name);
            if (!row || !row->isVisible())
                continue;
            QTest::mouseClick(row, Qt::LeftButton);
            settle(window);
            shots.save(window, name.mid(8));
        }
        walkInto(window, shots, u"store"_s,
            {u"store.app.cyber-ai-watcher"_s, u"store.app.live-coach"_s,
                u"store.app.mobile-transcription-agent"_s, u"store.app.mobile-voice-agent"_s},
            {u"store.app.cyber-ai-watcher"_s});
        walkInto(window, shots, u"apps"_s, {u"apps.health"_s}, {u"apps.health"_s});
        walkInto(window, shots, u"learning-loops"_s,
            {u"learning-loops.finetunes"_s, u"learning-loops.manual"_s, u"learning-loops.store"_s});
    }
}

// The app's questions and notes over the window, and its menus: each saved as it stands alone.
TEST_P(Walk, QuestionsAndMenus)
{
    SKIP_UNLESS_SHOTS();
    Shots shots(GetParam(), u"walk-owner-over"_s);
    if (Session::shared().gate() == Session::Gate::inside())
        run(Session::shared().signOut());
    run(Session::shared().signIn(accounts[0].user, accounts[0].password));
    ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
    L::setCurrent(GetParam().language);
    run(Session::shared().setPref(u"lang"_s, L::code()));
    QGuiApplication::setLayoutDirection(
        GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    QMainWindow window;
    window.setCentralWidget(new MacShell(&window));
    MacCommands::install(&window);
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle(window);
    // Whatever dialog the step left open, saved and then closed.
    const auto saveDialog = [&](const QString &name, const QString &what) {
        QDialog *dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dialog = window.findChild<QDialog *>(name);
                // A prompt opened over no active window (offscreen, none is) stands alone.
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (!dialog && top->objectName() == name)
                        dialog = qobject_cast<QDialog *>(top);
                }
                return dialog && dialog->isVisible();
            },
            3000);
        if (!dialog || !dialog->isVisible())
            return;
        settle(window);
        shots.save(window, what + u"-window"_s);
        shots.save(*dialog, what);
        dialog->reject();
        QCoreApplication::processEvents();
    };
    for (QMenu *menu : window.menuBar()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
        menu->popup(window.mapToGlobal(QPoint(20, 20)));
        (void)QTest::qWaitForWindowExposed(menu);
        shots.save(*menu, u"menu-"_s + menu->objectName().section(u'.', -1));
        menu->hide();
    }
    if (auto *about = window.findChild<QAction *>(u"menu.help.about"_s)) {
        about->trigger();
        saveDialog(u"menu.help.about.dialog"_s, u"about"_s);
    }
    const auto click = [&](const QString &row, const QString &control) {
        if (auto *pick = window.findChild<SidebarRow *>(u"sidebar."_s + row)) {
            QTest::mouseClick(pick, Qt::LeftButton);
            settle(window);
        }
        auto *button = window.findChild<QAbstractButton *>(control);
        if (button && button->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
    };
    click(u"alerts"_s, u"alerts.test"_s);
    saveDialog(u"alerts.confirm"_s, u"test-call"_s);
    // The unlock asks only while the app is the active one, which an offscreen window never is.
    AppPhase::shared().setActiveForTesting(true);
    click(u"vault"_s, u"vault.unlock"_s);
    saveDialog(u"owner-auth.dialog"_s, u"unlock"_s);
    AppPhase::shared().setActiveForTesting(std::nullopt);
    settle(window);
    shots.save(window, u"vault-after-unlock"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, Walk, testing::ValuesIn(walkLooks()), shotName);

} // namespace
