#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "net/feed.h"
#include "net/shown_load.h"
#include "support/run_task.h"
#include "support/sample_page.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace shown_load_test {

namespace {

const QString path = u"webapi/board"_s;

class ShownLoadTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        signIn();
        standin().setPage(path, R"({"n":1})");
    }
};

// A page asks for its page of the service each time it comes on screen, and nothing while it is
// away; leaving mid-load drops that load, so its late reply draws nothing.
TEST_F(ShownLoadTest, LoadsOnEachShowAndDropsTheLoadOnHide)
{
    QWidget page;
    // Made after the page, so it goes first, as a page's member does: the page is still on screen.
    Feed<Board> feed(path);
    loadWhileShown(&page, feed);
    EXPECT_EQ(standin().count(path), 0);

    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.value() != nullptr; }, patientMs));
    EXPECT_EQ(standin().count(path), 1);

    page.hide();
    standin().setPage(path, R"({"n":2})");
    standin().delay(path, 150, 1);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return standin().count(path) == 2; }, patientMs));
    page.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feed.loading(); }, patientMs));
    EXPECT_EQ(feed.value()->n, 1);

    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed.value()->n == 2; }, patientMs));
    EXPECT_EQ(standin().count(path), 3);
}

} // namespace

} // namespace shown_load_test
