#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/lang.h"
#include "kit/clamped_text.h"
#include "net/api.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"
#include "watcher/cyber_watcher_view.h"

using namespace Qt::StringLiterals;

namespace large_watcher_texts_test {

namespace {

const QString feedPath = u"webapi/cyber-watcher"_s;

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

class LargeWatcherTexts : public SignedInTest, public testing::WithParamInterface<GrownCase>
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        L::setCurrent(L::Language::En);
    }
    void TearDown() override
    {
        page.reset();
        SignedInTest::TearDown();
    }

    std::unique_ptr<CyberWatcherView> page;
};

// A machine's check summary, a finding's evidence and the other texts of the page were laid out
// whole in labels that wrap over as many lines as they need: with every text of the reply grown to
// tens of kilobytes, each card shaped thousands of characters at several widths and the page held
// the main thread for the better part of a second. Texts are cut to what their widgets show before
// they are shaped, within a processor budget of the main thread far below what the freeze took.
TEST_P(LargeWatcherTexts, AMegabyteOfTextsDrawsWithoutAFreeze)
{
    const QByteArray demo = run(API::fetch(feedPath));
    ASSERT_FALSE(demo.isEmpty());
    standin().setPage(feedPath, large_reply::grown(demo, 1024 * 1024, GetParam().shape));
    const ThreadClock clock;
    page = std::make_unique<CyberWatcherView>();
    page->resize(520, 900);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->feed().value() != nullptr; }, 4 * patientMs));
    page->feed().stopWatching();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(page->grab().isNull());
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    EXPECT_LT(spent, 250);
    // What a label holds is what it may show: none keeps tens of kilobytes to wrap again.
    for (const QLabel *label : page->findChildren<QLabel *>())
        EXPECT_LE(label->text().size(), 4200) << label->objectName().toStdString();
}

// A finding's closed evidence is laid out at every width a layout tries and at its hint's width;
// with every text of the reply long, each card shaped 1,200 characters of it at each to show
// three lines. It holds what those lines show of a card's line each.
TEST_F(LargeWatcherTexts, ClosedEvidenceHoldsWhatItsLinesShow)
{
    const QByteArray demo = run(API::fetch(feedPath));
    ASSERT_FALSE(demo.isEmpty());
    standin().setPage(feedPath, large_reply::grown(demo, 1024 * 1024, large_reply::Shape::AllStrings));
    page = std::make_unique<CyberWatcherView>();
    page->resize(520, 900);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->feed().value() != nullptr; }, 4 * patientMs));
    page->feed().stopWatching();
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    int cards = 0;
    for (const ClampedText *text : page->findChildren<const ClampedText *>(u"cyber.finding.evidence"_s)) {
        ++cards;
        // Three lines of a card's line, an ellipsis and the isolates a cut closes.
        EXPECT_LE(text->text().size(), 3 * 200 + 4);
    }
    EXPECT_GT(cards, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeWatcherTexts,
    testing::Values(GrownCase {"OneLongText", large_reply::Shape::OneString},
        GrownCase {"EveryTextLong", large_reply::Shape::AllStrings}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace large_watcher_texts_test
