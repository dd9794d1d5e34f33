/*
 * Saves pictures of the push sheets in each look: the status sheet before and after a test
 * notification, then the destination sheet with a project chat and with the updates. The data is
 * prepared first and the sheets are shown one after another, each closed before the next opens.
 * Unless the environment variable is set, the test is skipped before it does any of this.
 */
#include <QDir>

#include <gtest/gtest.h>

#include "inbox/push_destination.h"
#include "inbox/push_fixture.h"
#include "inbox/push_status_sheet.h"
#include "net/api.h"
#include "support/shell_styled.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace push_shots_test {

namespace {

class PushShots : public PushTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(PushShots, StatusAndDestinationSheets)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    enter();
    server().state<standin::PushDevices>().devices[u"demo"_s]
        = QJsonArray {QJsonObject {{u"token"_s, u"aa119f3c"_s}},
            QJsonObject {{u"token"_s, u"0aff00"_s}, {u"env"_s, u"production"_s},
                {u"device_name"_s, u"test-desk"_s}, {u"app_build"_s, u"1"_s}}};
    // Registration fails here, which keeps the app from changing the device list written above.
    registry.registerError
        = u"This desktop cannot receive remote notifications: the service cannot deliver here."_s;
    registry.remote = false; // as on every desktop without a test token
    server().setPage(u"webapi/projects/7"_s, R"({"project":{"title":"Roof repair","id":7}})");
    // Puts the project into the page cache, where the chat sheet finds its title.
    run(API::fetch(u"webapi/projects/7"_s));
    const ShellStyled styled;
    const Shots shots(GetParam(), u"push"_s);
    showWindow();

    auto *sheet = new PushStatusSheet(window.get());
    sheet->open();
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading() && !PushCenter::shared().failure().isEmpty(); }));
    // The condition stays false, so this is a pause of the full limit with events still handled,
    // giving the sheet time to finish drawing.
    waitUntil([] { return false; }, 200);
    shots.save(*sheet, u"status"_s);
    sheet->findChild<QAbstractButton *>(u"push.test"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet->testing() && !sheet->testResult().isEmpty(); }));
    waitUntil([] { return false; }, 200);
    shots.save(*sheet, u"status-tested"_s);
    sheet->accept();

    PendingRoute::shared().setRoute(PushRoute::toMessage(3, 7));
    ASSERT_TRUE(waitUntil([&] { return openSheet<PushDestination>() != nullptr; }));
    waitUntil([] { return false; }, 400);
    shots.save(*openSheet<PushDestination>(), u"destination-chat"_s);
    openSheet<PushDestination>()->accept();
    // Closing the sheet clears the route. The next route is set only after that, so the clearing
    // cannot take it away.
    ASSERT_TRUE(waitUntil([&] { return !PendingRoute::shared().route(); }));

    PendingRoute::shared().setRoute(PushRoute::toUpdates());
    ASSERT_TRUE(waitUntil([&] { return openSheet<PushDestination>() != nullptr; }));
    waitUntil([] { return false; }, 600);
    shots.save(*openSheet<PushDestination>(), u"destination-updates"_s);
}

// The shared looks are extended with Russian by day and by night.
INSTANTIATE_TEST_SUITE_P(Looks, PushShots, testing::ValuesIn([] {
    std::vector<ShotCase> looks = everyLook();
    looks.push_back({"ru_day", L::Language::Ru, false});
    looks.push_back({"ru_night", L::Language::Ru, true});
    return looks;
}()),
    shotName);

} // namespace

} // namespace push_shots_test
