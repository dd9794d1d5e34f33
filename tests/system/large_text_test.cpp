#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "net/api.h"
#include "net/feed.h"
#include "support/large_reply.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"
#include "support/thread_clock.h"
#include "system/alerts/alerts_view.h"
#include "system/board/forum_topic_page.h"
#include "system/marketing/platform_view.h"

using namespace Qt::StringLiterals;

namespace system_large_text_test {

namespace {

struct TextPageCase
{
    const char *name;
    QString path;
    std::function<QWidget *()> make;
    std::function<bool(QWidget *page)> loaded;
};

// A failing row names its page, not its functions.
void PrintTo(const TextPageCase &row, std::ostream *out)
{
    *out << row.name;
}

class LargeTexts : public SignedInTest, public testing::WithParamInterface<TextPageCase>
{
protected:
    void TearDown() override
    {
        m_page.reset();
        SignedInTest::TearDown();
    }

    std::unique_ptr<QWidget> m_page;
};

// Every text of the page's reply grown evenly to a megabyte between them: the page once shaped
// whole texts of tens of kilobytes in its labels, at every width a layout pass tried, and held
// the main thread for hundreds of milliseconds before its first paint. Each text is cut now to
// what its widget can show; no label is given more than a window of lines to lay out.
TEST_P(LargeTexts, EveryTextLongCostsTheMainThreadLittle)
{
    const TextPageCase &row = GetParam();
    const QByteArray demo = run(API::fetch(row.path));
    ASSERT_FALSE(demo.isEmpty());
    standin().setPage(row.path, large_reply::grown(demo, 1024 * 1024, large_reply::Shape::AllStrings));
    const ThreadClock clock;
    const LongestStall stall;
    m_page.reset(row.make());
    m_page->resize(1000, 900);
    m_page->show();
    ASSERT_TRUE(waitUntil([&] { return row.loaded(m_page.get()); }, 4 * patientMs));
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(m_page->grab().isNull());
    const qint64 spent = clock.elapsed();
    RecordProperty("main_thread_ms", int(spent));
    RecordProperty("longest_turn_ms", int(stall.longest()));
    EXPECT_LT(spent, 500);
    // What a list row's wrapping label is handed it lays out at every trial width: a few wide lines.
    for (const QLabel *label : m_page->findChildren<QLabel *>()) {
        const QString name = label->objectName();
        if (label->isVisible()
            && (name.startsWith(u"alerts.recent."_s) || name.startsWith(u"alerts.case."_s))) {
            EXPECT_LT(label->text().size(), 1000) << label->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LargeTexts,
    testing::Values(TextPageCase {"Platform", PlatformView::pagePath(u"linkedin"_s),
                        [] { return new PlatformView(u"linkedin"_s); },
                        [](QWidget *page) {
                            const FeedBase &feed = static_cast<PlatformView *>(page)->feed();
                            return feed.erased() && !feed.loading();
                        }},
        TextPageCase {"Alerts", u"webapi/alerts"_s, [] { return new AlertsView; },
            [](QWidget *page) {
                const FeedBase &feed = static_cast<AlertsView *>(page)->feed();
                return feed.erased() && !feed.loading();
            }},
        TextPageCase {"ForumTopic", TopicPage::path(2),
            [] { return new TopicPage(2, []() -> QCoro::Task<> { co_return; }); },
            [](QWidget *page) { return static_cast<TopicPage *>(page)->thread() != nullptr; }}),
    [](const auto &row) { return std::string(row.param.name); });

class LargeTopicText : public SignedInTest
{
protected:
    void TearDown() override
    {
        m_page.reset();
        SignedInTest::TearDown();
    }
    // The demo topic with every text of its reply grown evenly to `size` bytes between them,
    // opened and settled.
    bool openGrown(qint64 size)
    {
        standin().setPage(TopicPage::path(2),
            large_reply::grown(run(API::fetch(TopicPage::path(2))), size, large_reply::Shape::AllStrings));
        m_page = std::make_unique<TopicPage>(2, []() -> QCoro::Task<> { co_return; });
        m_page->resize(1000, 900);
        m_page->show();
        if (!waitUntil([&] { return m_page->thread() != nullptr; }, 4 * patientMs))
            return false;
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        return true;
    }
    std::unique_ptr<TopicPage> m_page;
};

// A post's text once learnt its size hints as a word-wrapped, selectable label does: by laying
// its whole text out as a document at several trial widths, each as dear as the one layout at the
// width it is given. Its hints cost now about that one layout, which its height needs anyway.
TEST_F(LargeTopicText, APostsSizeHintsCostAboutOneLayoutOfItsText)
{
    ASSERT_TRUE(openGrown(256 * 1024));
    QLabel *post = nullptr;
    for (QLabel *label : m_page->findChildren<QLabel *>(u"topic.post.text"_s)) {
        if (!post || label->width() > post->width())
            post = label;
    }
    ASSERT_TRUE(post);
    ASSERT_GT(post->width(), 100) << "a post placed in the page";
    QString words;
    while (words.size() < 3800)
        words += u" the agent read the post and answered the question it asked"_s;
    constexpr int rounds = 12;
    ThreadClock clock;
    for (int round = 0; round < rounds; ++round) {
        post->setText(words + QString::number(round));
        EXPECT_GT(post->heightForWidth(post->width() - 1 - round), 0);
    }
    const qint64 oneLayout = clock.restart();
    for (int round = 0; round < rounds; ++round) {
        post->setText(words + u'#' + QString::number(round));
        EXPECT_GT(post->sizeHint().height(), 0);
        EXPECT_GE(post->minimumSizeHint().width(), 0);
    }
    const qint64 hints = clock.elapsed();
    RecordProperty("one_layout_ms", int(oneLayout));
    RecordProperty("hints_ms", int(hints));
    EXPECT_LT(hints, oneLayout * 8 / 5 + 5) << "one layout " << oneLayout << " ms";
}

// A topic whose posts are each a hundred kilobytes long builds and lays out only the cards near
// the view: at a short first guess, every post was built to fill a view that one of them fills.
TEST_F(LargeTopicText, OnlyThePostsNearTheViewAreBuilt)
{
    ASSERT_TRUE(openGrown(1024 * 1024));
    const qsizetype posts = m_page->thread()->posts.size();
    ASSERT_GE(posts, 4);
    // One text label to a card, whether the card stands in the column or waits to be reused.
    const qsizetype built = m_page->findChildren<QLabel *>(u"topic.post.text"_s).size();
    EXPECT_GE(built, 1);
    EXPECT_LE(built, 2) << "of " << posts << " posts";
}

// The three pages as the demo reply draws them, in each look: long texts are cut, ordinary ones
// show as they always did.
class LargeTextPagesLook : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(LargeTextPagesLook, DemoPagesAsBefore)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"large-text"_s);
    const auto take = [&](QWidget *made, const std::function<bool()> &loaded, const QString &what) {
        std::unique_ptr<QWidget> page(made);
        page->resize(1000, 900);
        page->show();
        EXPECT_TRUE(waitUntil(loaded, 4 * patientMs)) << what.toStdString();
        shots.save(*page, what);
    };
    auto *platform = new PlatformView(u"linkedin"_s);
    take(
        platform, [&] { return platform->feed().erased() && !platform->feed().loading(); }, u"platform"_s);
    auto *alerts = new AlertsView;
    take(
        alerts, [&] { return alerts->feed().erased() && !alerts->feed().loading(); }, u"alerts"_s);
    auto *topic = new TopicPage(2, []() -> QCoro::Task<> { co_return; });
    take(
        topic, [&] { return topic->thread() != nullptr; }, u"topic"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, LargeTextPagesLook, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace system_large_text_test
