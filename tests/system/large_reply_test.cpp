#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "kit/lazy_rows.h"
#include "net/feed.h"
#include "support/large_reply.h"
#include "support/thread_clock.h"
#include "system/admin/admin_view.h"
#include "system/alerts/alerts_view.h"
#include "system/board/board_view.h"
#include "system/marketing/platform_view.h"
#include "system/marketing/platforms_view.h"
#include "work/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace system_large_reply_test {

namespace {

struct PageCase
{
    const char *name;
    QString path;
    std::function<QWidget *()> make;
    std::function<const FeedBase &(QWidget *page)> feed;
};

class LargeReply : public SignedInTest, public testing::WithParamInterface<PageCase>
{
};

// A page once laid itself out again for every card it showed: a reply of a megabyte froze the
// app for minutes. Shown now, it costs the cards near the visible part. The figure is the main
// thread's processor time (the decoding runs on a worker), far above what the page needs and far
// below what the freeze took.
TEST_P(LargeReply, AMegabyteOfItemsShowsWithinACpuBudget)
{
    const PageCase &row = GetParam();
    const QByteArray demo = run(API::fetch(row.path));
    ASSERT_FALSE(demo.isEmpty());
    const QByteArray body = large_reply::grown(demo, 1024 * 1024, large_reply::Shape::Items);
    standin().setPage(row.path, body);
    const ThreadClock clock;
    std::unique_ptr<QWidget> page(row.make());
    page->resize(900, 1200);
    const FeedBase &feed = row.feed(page.get());
    page->show();
    ASSERT_TRUE(waitUntil([&] { return feed.erased() && !feed.loading(); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    const QPixmap painted = page->grab();
    EXPECT_FALSE(painted.isNull());
    EXPECT_LT(clock.elapsed(), 3000) << body.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Pages, LargeReply,
    testing::Values(
        PageCase {"Admin", u"webapi/admin/overview"_s, [] { return new AdminView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AdminView *>(page)->feed(); }},
        PageCase {"AdminWorkspaces", u"webapi/admin/workspaces"_s, [] { return new AdminView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AdminView *>(page)->spaces(); }},
        PageCase {"Board", u"webapi/agents-board"_s, [] { return new AgentsBoardView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AgentsBoardView *>(page)->feed(); }},
        PageCase {"Marketing", u"webapi/marketing/platforms"_s, [] { return new PlatformsView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<PlatformsView *>(page)->feed(); }},
        PageCase {"Alerts", u"webapi/alerts"_s, [] { return new AlertsView; },
            [](QWidget *page) -> const FeedBase & { return static_cast<AlertsView *>(page)->feed(); }}),
    [](const auto &row) { return std::string(row.param.name); });

// A platform's page once built a card for every device and automation: a megabyte of them held
// the app for seconds. It makes now only the rows near the visible part, keeping the count and
// the room of all of them.
class LargePlatformReply : public SignedInTest
{
};

TEST_F(LargePlatformReply, AMegabyteOfListsMakesTheRowsInSightWithinACpuBudget)
{
    const QString path = PlatformView::pagePath(u"linkedin"_s);
    const QByteArray demo = run(API::fetch(path));
    ASSERT_FALSE(demo.isEmpty());
    const QByteArray body = large_reply::grown(demo, 1024 * 1024, large_reply::Shape::Lists);
    standin().setPage(path, body);
    const ThreadClock clock;
    {
        auto page = std::make_unique<PlatformView>(u"linkedin"_s);
        page->resize(900, 1200);
        page->show();
        ASSERT_TRUE(
            waitUntil([&] { return page->feed().erased() && !page->feed().loading(); }, 4 * patientMs));
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        EXPECT_FALSE(page->grab().isNull());
        const qsizetype devices = page->deviceList()->rows().size();
        EXPECT_GT(devices, 1000) << "the reply lists thousands of devices";
        EXPECT_GT(page->automationList()->rows().size(), 500);
        EXPECT_LT(page->deviceRows().size() + page->automationRows().size(), 100);
        EXPECT_GT(page->deviceList()->height(), 10 * page->height()) << "room for every row";
        EXPECT_LT(clock.elapsed(), 500) << body.size() << " bytes";
    }
}

} // namespace

} // namespace system_large_reply_test
