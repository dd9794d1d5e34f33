#include <QCoreApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

#include "app/session.h"
#include "kit/page_stack.h"
#include "knowledge/skills_view.h"
#include "net/api.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace large_skills_test {

namespace {

const QString overviewPath = u"webapi/skills/overview"_s;
const QString shelfPath = u"webapi/skills/list"_s;

class LargeSkills : public SignedInTest
{
protected:
    void TearDown() override
    {
        stack.reset();
        SignedInTest::TearDown();
    }

    std::unique_ptr<PageStack> stack;
};

// The dashboard's every list repeated into a megabyte: the longest turn of the main thread while
// the page takes the reply in and paints stays far below what building all its sections costs.
TEST_F(LargeSkills, AMegabyteOfListsHoldsNoTurnLong)
{
    const QByteArray overview = run(API::fetch(overviewPath));
    const QByteArray shelf = run(API::fetch(shelfPath + u"?limit=50&offset=0"_s));
    ASSERT_FALSE(overview.isEmpty());
    standin().setPage(overviewPath, large_reply::grown(overview, 1024 * 1024, large_reply::Shape::Lists));
    if (!shelf.isEmpty())
        standin().setPage(shelfPath, large_reply::grown(shelf, 1024 * 1024, large_reply::Shape::Lists));
    auto *page = new SkillsView;
    stack = std::make_unique<PageStack>(page, SkillsView::title(), u"skills"_s);
    stack->resize(900, 1200);
    LongestStall stall;
    stack->show();
    ASSERT_TRUE(waitUntil([&] { return page->feed().value() && !page->feed().loading(); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(stack->grab().isNull());
    stall.stop();
    // Every row measured at once took about 130 ms here; the stand-in answers on this thread too.
    EXPECT_LT(stall.longest(), 105);
}

} // namespace

} // namespace large_skills_test
