#include <QCoreApplication>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "connect/apps/app_catalogue.h"
#include "connect/apps/apps_view.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace large_apps_test {

namespace {

const QString connectionsPath = u"webapi/composio/connections"_s;
const QString appsPath = u"webapi/composio/apps?limit=60"_s;

struct GrownCase
{
    const char *name;
    large_reply::Shape shape;
};

// A failing row names its shape, not its bytes.
void PrintTo(const GrownCase &row, std::ostream *out)
{
    *out << row.name;
}

class LargeApps : public SignedInTest, public testing::WithParamInterface<GrownCase>
{
protected:
    void TearDown() override
    {
        stack.reset();
        SignedInTest::TearDown();
    }

    void grow(const QString &path)
    {
        const QByteArray demo = run(API::fetch(path));
        ASSERT_FALSE(demo.isEmpty()) << path.toStdString();
        standin().setPage(path, large_reply::grown(demo, 1024 * 1024, GetParam().shape));
    }

    std::unique_ptr<PageStack> stack;
};

// A connection's name and an app's name were laid out whole, on one line as wide as the text: a
// name of a megabyte froze the page for a second and more and made it as wide as the name. Names
// are cut to what their lines show before they are measured, within a processor budget of the
// main thread far below what the freeze took.
TEST_P(LargeApps, AMegabyteOfNamesDrawsWithoutAFreeze)
{
    grow(connectionsPath);
    grow(appsPath);
    const ThreadClock clock;
    auto *view = new AppsView;
    stack = std::make_unique<PageStack>(view, AppsView::title(), u"apps"_s);
    stack->resize(720, 900);
    stack->show();
    ASSERT_TRUE(waitUntil(
        [&] {
            return !view->catalogue()->loading() && !view->catalogue()->apps().isEmpty()
                && !view->connections().isEmpty();
        },
        4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(stack->grab().isNull());
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    EXPECT_LT(spent, 500);
    EXPECT_LT(stack->minimumSizeHint().width(), 1000) << "no name widens the page";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeApps,
    testing::Values(GrownCase {"OneLongText", large_reply::Shape::OneString},
        GrownCase {"EveryTextLong", large_reply::Shape::AllStrings}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace large_apps_test
