#include <QCoreApplication>
#include <QPixmap>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "knowledge/portal/api_portal_view.h"
#include "knowledge/portal/site_card.h"
#include "standin/knowledge/portal_routes.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace large_portal_test {

namespace {

const QString portalPath = u"webapi/site-apis"_s;

struct GrownCase
{
    const char *name;
    large_reply::Shape shape;
    qsizetype sitesAtLeast; // in the grown reply
};

// A failing row names its shape, not its bytes.
void PrintTo(const GrownCase &row, std::ostream *out)
{
    *out << row.name;
}

class LargePortal : public SignedInTest, public testing::WithParamInterface<GrownCase>
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        standin::portalRoutes(standin(), Standin::Demo());
    }
    void TearDown() override
    {
        window.reset();
        SignedInTest::TearDown();
    }

    std::unique_ptr<QScrollArea> window;
};

// The portal once made a card for every site at once and measured their whole texts at every
// layout: a megabyte of sites froze the app for most of a second, and a cached copy replayed it at
// the next start. It makes the cards in sight, each measured once, within a processor budget of
// the main thread far below what the freeze took.
TEST_P(LargePortal, AMegabyteShowsOnlyTheCardsInSight)
{
    const GrownCase &row = GetParam();
    const QByteArray demo = run(API::fetch(portalPath));
    ASSERT_FALSE(demo.isEmpty());
    standin().setPage(portalPath, large_reply::grown(demo, 1024 * 1024, row.shape));
    const ThreadClock clock;
    window = std::make_unique<QScrollArea>();
    auto *page = new APIPortalView;
    window->setWidget(page);
    window->setWidgetResizable(true);
    window->resize(560, 900);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return page->feed().value() && !page->feed().loading(); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(window->grab().isNull());
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    EXPECT_LT(spent, 500);
    EXPECT_GE(page->feed().value()->sites.size(), row.sitesAtLeast);
    EXPECT_FALSE(page->cards().isEmpty()) << "the first cards are on screen";
    EXPECT_LT(page->cards().size(), 20) << "only the cards in or near sight exist";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargePortal,
    testing::Values(GrownCase {"ManySites", large_reply::Shape::Items, 200},
        GrownCase {"OneLongText", large_reply::Shape::OneString, 1}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace large_portal_test
