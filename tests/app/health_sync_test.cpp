/*
 * Checks that the shared HealthSync follows the user name kept in Defaults, announces a change
 * once however often arm() is called, and hands out whichever page was installed last. Both tests
 * act on state that outlives them, so the fixture removes the stored user and the installed page
 * afterwards.
 */
#include "app/health_sync.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/defaults.h"
#include "platform/health_store_fake.h"

using namespace Qt::StringLiterals;

namespace {

class HealthSyncTest : public testing::Test
{
protected:
    void TearDown() override
    {
        Defaults::remove(QString::fromLatin1(HealthSync::userKey));
        HealthSync::installPage({});
    }
};

TEST_F(HealthSyncTest, FollowsTheLinkedUserAndSaysWhenItChanges)
{
    health::FakeStore store;
    // The global pointer refers to a local. Only EXPECTs follow, which never return early, so the
    // reset on the last line is reached even after a failed check.
    health::setStoreForTesting(&store);
    EXPECT_FALSE(HealthSync::shared().linked());
    QSignalSpy changes(&HealthSync::shared(), &HealthSync::changed);
    Defaults::set(QString::fromLatin1(HealthSync::userKey), u"demo"_s);
    HealthSync::shared().arm();
    EXPECT_TRUE(HealthSync::shared().linked());
    HealthSync::shared().arm(); // nothing new
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(store.observers, 1);
    health::setStoreForTesting(nullptr);
}

TEST_F(HealthSyncTest, ThePageIsAPlaceholderUntilOneIsInstalled)
{
    std::unique_ptr<QWidget> placeholder(HealthSync::page(nullptr));
    EXPECT_EQ(placeholder->objectName(), u"page.health"_s);
    HealthSync::installPage([](QWidget *parent) {
        auto *page = new QWidget(parent);
        page->setObjectName(u"health.real"_s);
        return page;
    });
    std::unique_ptr<QWidget> installed(HealthSync::page(nullptr));
    EXPECT_EQ(installed->objectName(), u"health.real"_s);
}

} // namespace
