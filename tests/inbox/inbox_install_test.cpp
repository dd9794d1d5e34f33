#include "inbox/inbox.h"

#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "inbox/updates_view.h"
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
        inbox::install();
    }
    void TearDown() override
    {
        page.reset();
        Surface::uninstall(Surface::Updates);
        ShellHooks::resetForTesting();
        InboxTest::TearDown();
    }
    std::unique_ptr<QWidget> page;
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
    QObject context;
    QCoro::connect(
        ShellHooks::shared().foreground(u"demo"_s, true, stop.get_token()), &context, [&] { ended = true; });
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/updates"_s) >= 2; }));
    stop.request_stop();
    EXPECT_TRUE(waitUntil([&] { return ended; }, 1500));
}

TEST_F(Installed, StartUpReadsTheUpdatesPageFromDisk)
{
    const QString path = UpdatesView::path(u"automations"_s, {}, 0);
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

} // namespace

} // namespace inbox_install_test
