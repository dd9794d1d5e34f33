#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/mac_commands.h"
#include "app/mac_shell.h"
#include "app/session.h"
#include "app/sidebar_row.h"
#include "call/call.h"
#include "center/center.h"
#include "chat/chat.h"
#include "coach/coach.h"
#include "connect/connect.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/lang.h"
#include "core/work_under_way.h"
#include "decisions/decisions.h"
#include "health/health.h"
#include "inbox/inbox.h"
#include "kit/spinner.h"
#include "knowledge/knowledge.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "plugins/plugins.h"
#include "standin/standin.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/system.h"
#include "watcher/watcher.h"
#include "welcome/welcome.h"
#include "work/work.h"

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
        chat::install();
        work::install();
        inbox::install();
        call::install();
        connections::install();
        knowledge::install();
        plugins::install();
        decisions::install();
        watcher::install();
        coach::install();
        systems::install();
        center::install();
        health::install();
        welcome::install();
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
        L::setCurrent(GetParam().language);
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
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, Walk, testing::ValuesIn(walkLooks()), shotName);

} // namespace
