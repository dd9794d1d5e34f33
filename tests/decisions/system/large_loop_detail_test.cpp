#include <QCoreApplication>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "decisions/system/learning_loop_detail.h"
#include "net/api.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace large_loop_detail_test {

namespace {

const QString name = u"kpi-edges"_s;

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

class LargeLoopDetail : public SignedInTest, public testing::WithParamInterface<GrownCase>
{
protected:
    void TearDown() override
    {
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }

    std::unique_ptr<LearningLoopDetail> page;
};

// The page once made a row for every place the loop is connected to, every place in its
// figures, every figure and every choice of its mix, all at once: a megabyte of them froze the
// app for seconds. It makes the rows in sight, within a processor budget of the main thread far
// below what the freeze took.
TEST_P(LargeLoopDetail, AMegabyteMakesOnlyTheRowsInSight)
{
    const QString path = *LearningLoopDetail::path(name, u"en"_s);
    const QByteArray demo = run(API::fetch(path));
    ASSERT_FALSE(demo.isEmpty());
    standin().setPage(path, large_reply::grown(demo, 1024 * 1024, GetParam().shape));
    const ThreadClock clock;
    page = std::make_unique<LearningLoopDetail>(name);
    page->resize(560, 900);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !page->refreshing() && page->section(u"affects"_s); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(page->grab().isNull());
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    EXPECT_LT(spent, 800);
    const int rows
        = int(page->findChildren<QWidget *>(QRegularExpression(u"^learning-loop\\.(affect|analytics)\\."_s))
                  .size())
        + int(page->findChildren<QWidget *>(QRegularExpression(u"^learning-loop\\.(kpi\\.|mix-entry)"_s))
                  .size());
    EXPECT_GT(rows, 0) << "the first rows are on screen";
    EXPECT_LT(rows, 200) << "only the rows in or near sight exist";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeLoopDetail,
    testing::Values(GrownCase {"ManyRows", large_reply::Shape::Lists},
        GrownCase {"EveryTextLong", large_reply::Shape::AllStrings}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace large_loop_detail_test
