#include <QPixmap>

#include <gtest/gtest.h>

#include "center/center_view.h"
#include "support/large_reply.h"
#include "support/thread_clock.h"
#include "work/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace center_large_reply_test {

namespace {

using CenterLargeReply = SignedInTest;

// The Center laid itself out again for every card it showed: 214 KB froze the app for seconds,
// 713 KB for a minute and a half. Every list of its reply grown to a megabyte now shows for the
// cards near the visible part (the main thread's processor time; decoding runs on a worker).
TEST_F(CenterLargeReply, AMegabyteOfItemsShowsWithinACpuBudget)
{
    const QByteArray demo = run(API::fetch(OverviewView::insightsPath()));
    ASSERT_FALSE(demo.isEmpty());
    const QByteArray body = large_reply::grown(demo, 1024 * 1024, large_reply::Shape::Items);
    standin().setPage(OverviewView::insightsPath(), body);
    const ThreadClock clock;
    OverviewView page;
    page.resize(900, 1200);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.feed().value() && !page.feed().loading(); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(page.grab().isNull());
    EXPECT_LT(clock.elapsed(), 3000) << body.size() << " bytes";
}

} // namespace

} // namespace center_large_reply_test
