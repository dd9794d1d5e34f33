#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

#include "decisions/system/learning_loop_detail.h"
#include "net/api.h"
#include "support/large_reply.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace long_loop_texts_test {

namespace {

const QString loopName = u"kpi-edges"_s;
// More than a wrapped label of the page lays out: a few lines of a card, not pages.
constexpr qsizetype wrappedMost = 1000;

class LongLoopTexts : public SignedInTest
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

// Every text of the reply grown to tens of kilobytes: a figure's name, note and insight were
// handed whole to word-wrapped labels, which the page's layouts wrapped at several widths in each
// pass, holding the app a turn of over 100 ms. Each now lays out what a few lines show.
TEST_F(LongLoopTexts, TheFiguresWrapOnlyWhatAFewLinesShow)
{
    const QString path = *LearningLoopDetail::path(loopName, u"en"_s);
    const QByteArray demo = run(API::fetch(path));
    ASSERT_FALSE(demo.isEmpty());
    standin().setPage(path, large_reply::grown(demo, 1024 * 1024, large_reply::Shape::AllStrings));
    page = std::make_unique<LearningLoopDetail>(loopName);
    page->resize(1000, 900);
    LongestStall stall;
    page->show();
    ASSERT_TRUE(
        waitUntil([&] { return !page->refreshing() && page->section(u"performance"_s); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(page->grab().isNull());
    stall.stop();
    RecordProperty("longest_turn_ms", int(stall.longest()));

    QWidget *performance = page->section(u"performance"_s);
    ASSERT_NE(performance, nullptr);
    int wrapped = 0;
    for (const QLabel *label : performance->findChildren<QLabel *>()) {
        if (!label->wordWrap() || !label->isVisible())
            continue;
        ++wrapped;
        EXPECT_LE(label->text().size(), wrappedMost) << label->parentWidget()->objectName().toStdString();
    }
    EXPECT_GT(wrapped, 3) << "the figures are on the page";
}

} // namespace

} // namespace long_loop_texts_test
