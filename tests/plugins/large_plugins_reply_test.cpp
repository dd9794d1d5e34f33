#include <QCoreApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/lazy_rows.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "plugins/plugins_view.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace large_plugins_reply_test {

namespace {

class LargePluginsReply : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::pluginsPayloadRoutes(standin(), Standin::Demo());
    }
    void TearDown() override
    {
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }

    std::unique_ptr<PageStack> stack;
};

// Every list of the hub's reply repeated to a megabyte: the unplaced files run to thousands, and
// the hub once made and measured a line for each of them, holding the app for over a second. It
// costs now the lines near the visible part, and still counts every file.
TEST_F(LargePluginsReply, AMegabyteOfListsMakesTheLinesInSightWithinACpuBudget)
{
    const QByteArray demo = run(API::fetch(PluginsView::path(L::code())));
    ASSERT_FALSE(demo.isEmpty());
    const QByteArray body = large_reply::grown(demo, 1024 * 1024, large_reply::Shape::Lists);
    standin().answer(u"webapi/plugins"_s, 200, body);
    const ThreadClock clock;
    stack = std::make_unique<PageStack>(new PluginsView, PluginsView::title(), u"plugins"_s);
    auto *hub = qobject_cast<PluginsView *>(stack->root());
    ASSERT_NE(hub, nullptr);
    stack->resize(900, 1200);
    stack->show();
    ASSERT_TRUE(waitUntil([&] { return hub->feed().value() && !hub->feed().loading(); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(stack->grab().isNull());
    QWidget *section = hub->shown(u"model-systems"_s);
    ASSERT_NE(section, nullptr);
    auto *files = section->findChild<LazyRows *>(u"model-systems.unplaced.files"_s);
    ASSERT_NE(files, nullptr);
    EXPECT_GT(files->rows().size(), 1000) << "the reply names thousands of unplaced files";
    EXPECT_LT(section->findChildren<ClampedText *>(u"model-systems.unplaced.file"_s).size(), 200);
    EXPECT_LT(clock.elapsed(), 500) << body.size() << " bytes";
}

} // namespace

} // namespace large_plugins_reply_test
