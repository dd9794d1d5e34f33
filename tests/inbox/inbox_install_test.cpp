#include "inbox/inbox.h"

#include "app/root_view.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "inbox/push_center.h"
#include "inbox/push_routing.h"
#include "inbox/updates_view.h"
#include "platform/push_registry.h"
#include "inbox_fixture.h"

using namespace Qt::StringLiterals;

namespace inbox_install_test {

namespace {

class Installed : public InboxTest
{
protected:
    void SetUp() override
    {
        InboxTest::SetUp();
        ShellHooks::resetForTesting();
        // The fake stands before install() and before any foreground run, so permission requests
        // are counted in `registry` instead of reaching the desktop.
        PushRegistry::setFakeForTesting(&registry);
        PushCenter::shared().resetForTesting();
        inbox::install();
    }
    void TearDown() override
    {
        page.reset();
        Surface::uninstall(Surface::Updates);
        ShellHooks::resetForTesting();
        RootView::installGateFollower({});
        PushRouting::resetForTesting();
        PushCenter::shared().resetForTesting();
        // `registry` is a member of this fixture, so the shared pointer to it is cleared before
        // the fixture is destroyed.
        PushRegistry::setFakeForTesting(nullptr);
        InboxTest::TearDown();
    }
    std::unique_ptr<QWidget> page;
    PushRegistry::Fake registry;
};

TEST_F(Installed, TheShellShowsThePageCountsAndAcknowledges)
{
    page.reset(Surface(Surface::Updates).view());
    auto *stack = qobject_cast<PageStack *>(page.get());
    ASSERT_TRUE(stack);
    EXPECT_TRUE(qobject_cast<UpdatesView *>(stack->root()));

    int told = 0;
    QObject listener;
    QObject::connect(&ShellHooks::shared(), &ShellHooks::badgesChanged, &listener, [&] { ++told; });
    ASSERT_TRUE(run(inbox().refresh()));
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Updates), 70);
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Projects), 0);
    EXPECT_GE(told, 1);

    // The inbox has not fetched this report when Updates is picked. The badge must drop from 70 to
    // 0 without waiting for the server, and must stay 0 once the refresh has brought the 71st
    // report.
    standin::addInboxReport(standin(), report(0));
    ASSERT_TRUE(ShellHooks::shared().updatesPicked);
    ShellHooks::shared().updatesPicked();
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Updates), 0) << "marked read at once";
    ASSERT_TRUE(waitUntil([&] { return inbox().known().size() == 71 && !inbox().refreshing(); }));
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Updates), 0)
        << "what the refresh after it brought is read";
}

TEST_F(Installed, TheForegroundWatchesWhileActive)
{
    std::stop_source stop;
    bool ended = false;
    // Declared after `ended`, so it is destroyed first and the callback cannot write to a variable
    // that is gone.
    QObject context;
    QCoro::connect(
        ShellHooks::shared().foreground(u"demo"_s, true, stop.get_token()), &context, [&] { ended = true; });
    // Waits for a second request, so that the stop reaches a watcher that is past its first one.
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/updates"_s) >= 2; }));
    stop.request_stop();
    EXPECT_TRUE(waitUntil([&] { return ended; }));
}

TEST_F(Installed, StartUpReadsTheUpdatesPageFromDisk)
{
    const QString path = UpdatesView::path(u"automations"_s, {}, 0);
    // Start-up entries are found by comparing the whole path, so the empty category and the zero
    // cursor have to stay in the query.
    EXPECT_EQ(path, u"webapi/updates?section=automations&category=&before=0"_s);
    bool found = false;
    for (const Session::TabPage &tab : Session::tabPages()) {
        if (tab.path == path) {
            found = true;
            ASSERT_TRUE(tab.decoder);
            EXPECT_EQ(tab.decoder->type, std::type_index(typeid(UpdatesResponse)));
        }
    }
    EXPECT_TRUE(found);
}

struct ForegroundCase
{
    const char *name;
    QString user;
    bool active;
    int requests;
};

class InstalledForeground : public Installed, public testing::WithParamInterface<ForegroundCase>
{
};

TEST_P(InstalledForeground, AsksForNotificationsOnlyWhileSignedInAndActive)
{
    // Stopped from the start: the inbox's watcher ends at once, the permission is still asked.
    std::stop_source stop;
    stop.request_stop();
    run(ShellHooks::shared().foreground(GetParam().user, GetParam().active, stop.get_token()));
    QCoreApplication::processEvents();
    EXPECT_EQ(registry.requests, GetParam().requests);
}

// Setup is the same for each row; only the arguments of the hook differ. The empty user therefore
// means signed out by itself, even though the fixture has signed the demo user in.
INSTANTIATE_TEST_SUITE_P(Values, InstalledForeground,
    testing::Values(ForegroundCase {"signedInActive", u"demo"_s, true, 1},
        ForegroundCase {"signedInInactive", u"demo"_s, false, 0},
        ForegroundCase {"signedOutActive", QString(), true, 0}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace inbox_install_test
