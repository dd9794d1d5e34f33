/*
 * Shows the learning loops view inside a page stack, waits for its feed to load, and checks that
 * the model cards appear in order and that a click on one pushes that model's detail page. The
 * fixture owns the window and takes it down before the signed-in base is torn down.
 */
#include "decisions/learning_loops_view.h"

#include <QAbstractButton>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

#include "core/defaults.h"
#include "decisions/models/local_model_card.h"
#include "decisions/models/local_model_detail.h"
#include "kit/page_stack.h"
#include "net/screen.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace local_model_list_test {

namespace {

class LocalModelList : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Follows the base set-up, because the path is built from dataFolder().
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
    }
    void TearDown() override
    {
        window.reset();
        // Runs deletions queued with deleteLater() now, while the test settings and the base are
        // still in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Defaults::useFileForTesting(QString());
        SignedInTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    // These do not own their widgets and turn null once the widget is destroyed.
    QPointer<LearningLoopsView> page;
    QPointer<PageStack> stack;
};

TEST_F(LocalModelList, EachModelCardOpensItsPage)
{
    window = std::make_unique<QWidget>();
    page = new LearningLoopsView;
    stack = new PageStack(page, LearningLoopsView::title(), u"learning-loops"_s, window.get());
    // The great height keeps both card rows in sight, which the wait for two cards depends on.
    window->resize(560, 3000);
    stack->resize(560, 3000);
    window->show();
    ASSERT_TRUE(waitUntil([this] { return page->feed().value() && !page->refreshing(); }));
    // The cards are made as their rows come in sight.
    ASSERT_TRUE(waitUntil([this] { return page->findChildren<LocalModelCard *>().size() == 2; }));
    QStringList names;
    for (const LocalModelCard *card : page->findChildren<LocalModelCard *>())
        names << card->objectName();
    EXPECT_EQ(names,
        (QStringList {
            u"learning-loops.local-model.nessa-phone"_s, u"learning-loops.local-model.nessa-mini"_s}));
    auto *card = page->findChild<LocalModelCard *>(u"learning-loops.local-model.nessa-mini"_s);
    ASSERT_NE(card, nullptr);
    card->click();
    ASSERT_EQ(stack->depth(), 1);
    auto *detail = qobject_cast<LocalModelDetail *>(stack->current());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(stack->title(), u"nessa-mini"_s);
    EXPECT_NE(detail->findChild<QWidget *>(u"local-model.bench.tuned4"_s), nullptr);
}

} // namespace

} // namespace local_model_list_test
