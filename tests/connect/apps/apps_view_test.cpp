#include "connect/apps/apps_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/defaults.h"
#include "platform/health_store_fake.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "net/screen.h"
#include "app/health_sync.h"
#include "connect/apps/all_apps_view.h"
#include "connect/apps/app_catalogue.h"
#include "connect/apps/app_grid.h"
#include "connect/apps/app_tile.h"
#include "connect/apps/terminal_card.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/address_catcher.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace apps_view_test {

namespace {

const QString connectionsPath = u"webapi/composio/connections"_s;
const QString appsPath = u"webapi/composio/apps"_s;
const QString whatsappPath = u"webapi/whatsapp/status"_s;
const QString mt4Path = u"webapi/mt4/status"_s;

class AppsViewTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        QObject::connect(&standin(), &Standin::requestSeen, &order, [this](const QString &path) {
            // Other requests, such as those for logos, come at no fixed moment and would spoil the
            // comparison of the order. Paths come without their query, so the reads of WhatsApp
            // slots 1 and 2 show up as two equal entries.
            if (path.startsWith(u"webapi/"_s))
                seen << path;
        });
    }
    void TearDown() override
    {
        // The page goes first, while the session and the opener it may still use are in place.
        stack.reset();
        // The tests' openers capture their own locals by reference, and those are gone by now.
        AppsView::setOpenerForTesting({});
        Clock::shared().setScale(1.0);
        Defaults::remove(QString::fromLatin1(HealthSync::userKey));
        // A link left on would show the card as connected at the start of the next test.
        if (HealthSync::shared().linked())
            run(HealthSync::shared().disconnect(false));
        SignedInTest::TearDown();
    }

    // The page as the shell shows it; its first reload starts as it appears.
    AppsView &show()
    {
        auto *view = new AppsView;
        // The fixture keeps the stack, so the returned view stays alive after this call.
        stack = std::make_unique<PageStack>(view, AppsView::title(), u"apps"_s);
        stack->resize(720, 900);
        stack->show();
        return *view;
    }
    static bool settled(AppsView &view)
    {
        // Both halves are needed: a load that failed also ends the loading, but leaves a first
        // list empty. A search that finds nothing therefore does not count as settled.
        return !view.catalogue()->loading() && !view.catalogue()->apps().isEmpty();
    }

    std::unique_ptr<PageStack> stack;
    QObject order;
    QStringList seen;
};

TEST_F(AppsViewTest, ReloadGoesStrictlyInOrderAndLoadsTheCatalogueOnce)
{
    // Holding back the first replies gives a read that does not wait for the one before it time to
    // show up out of order.
    standin().delay(connectionsPath, 150, 1);
    standin().delay(whatsappPath, 80, 1);
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    EXPECT_EQ(seen, (QStringList {connectionsPath, whatsappPath, whatsappPath, mt4Path, appsPath}));
    EXPECT_EQ(view.whatsapp().value(1).value(u"connected"_s).toBool(), true);
    EXPECT_EQ(view.whatsapp().value(2).value(u"status"_s).toString(), u"qr"_s);

    // Again: the catalogue is loaded, so the reload stops after the terminal.
    seen.clear();
    run(view.reload());
    EXPECT_EQ(seen, (QStringList {connectionsPath, whatsappPath, whatsappPath, mt4Path}));
}

TEST_F(AppsViewTest, AFailedStatusReadKeepsWhatTheSlotsShowed)
{
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    const QJsonObject first = view.whatsapp().value(1);
    const QJsonObject terminal = view.mt4();
    // With nothing read at first, the comparison of this slot below would pass without proving
    // anything.
    ASSERT_FALSE(first.isEmpty());
    standin().answer(whatsappPath, 500, "{}");
    standin().answer(mt4Path, 500, "{}");
    // The client retries a failed read by itself, so this reload is given three times the usual
    // patience.
    run(view.reload(), std::chrono::milliseconds(3 * patientMs));
    EXPECT_EQ(view.whatsapp().value(1), first);
    EXPECT_EQ(view.mt4(), terminal);
}

// Two reloads at once: the older one's terminal reply, landing last, must not overwrite the newer's.
TEST_F(AppsViewTest, AnOlderReloadLandingLastIsDropped)
{
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    const int reads = standin().count(mt4Path);
    // The delay and the two answers are used up in the order of the requests: the older reload
    // takes the delay and `linked: true`, the newer gets `linked: false` at once.
    standin().delay(mt4Path, 200, 1); // under the 25 s limit at the tests' clock scale
    standin().answer(mt4Path, 200, R"({"ok":true,"linked":true})", "application/json", 1);
    standin().answer(mt4Path, 200, R"({"ok":true,"linked":false})", "application/json", 1);
    bool olderDone = false;
    QCoro::connect(view.reload(), &view, [&] { olderDone = true; });
    // The newer reload may start only when the older one's terminal read has reached the server;
    // otherwise it could take the delayed answer itself.
    ASSERT_TRUE(waitUntil([&] { return standin().count(mt4Path) == reads + 1; }));
    run(view.reload());
    EXPECT_EQ(view.mt4().value(u"linked"_s), QJsonValue(false));
    // The older reload must have finished before the second look, or its late reply would not have
    // been tested.
    ASSERT_TRUE(waitUntil([&] { return olderDone; }));
    EXPECT_EQ(view.mt4().value(u"linked"_s), QJsonValue(false));
    EXPECT_EQ(view.findChild<TerminalCard *>()->status(), view.mt4());
}

// `loadedBefore` chooses when the service goes down: after a full load, or before the page is
// first shown.
struct UnreachableCase
{
    const char *name;
    bool loadedBefore;
};

class AppsUnreachable : public AppsViewTest, public testing::WithParamInterface<UnreachableCase>
{
};

// With the service stopped, a refresh ended silently on the copy kept on the device; and a page
// that had never loaded drew its links as dropped ("Not connected", "Not linked"), which the
// service never said.
TEST_P(AppsUnreachable, ARefreshThatCannotReachTheServiceSaysSo)
{
    const auto down = [this] {
        for (const QString &path : {connectionsPath, whatsappPath, mt4Path, appsPath})
            standin().drop(path);
    };
    AppsView *view = nullptr;
    if (GetParam().loadedBefore) {
        view = &show();
        ASSERT_TRUE(waitUntil([&] { return settled(*view) && !view->connections().isEmpty(); }));
        ASSERT_EQ(view->findChild<Pill *>(u"whatsapp.pill1"_s)->text(), u"Connected and ready"_s);
        down();
        QTest::mouseClick(view->screen()->findChild<QAbstractButton *>(u"screen.refresh"_s), Qt::LeftButton);
    } else {
        // Here the drops must be in place before the page appears, because showing it starts the
        // first reload.
        down();
        view = &show();
    }
    ASSERT_TRUE(waitUntil([&] { return view->screen()->failure() == u"Cannot reach the server."_s; }));
    auto *failure = view->findChild<QLabel *>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), u"Cannot reach the server."_s);
    auto *whatsapp = view->findChild<QWidget *>(u"whatsapp.section"_s);
    auto *terminal = view->findChild<TerminalCard *>();
    ASSERT_TRUE(whatsapp && terminal);
    if (GetParam().loadedBefore) {
        // What the service said before stays, under the failure.
        EXPECT_TRUE(whatsapp->isVisible());
        EXPECT_EQ(view->findChild<Pill *>(u"whatsapp.pill1"_s)->text(), u"Connected and ready"_s);
        EXPECT_FALSE(view->connections().isEmpty());
    } else {
        EXPECT_FALSE(whatsapp->isVisible());
        EXPECT_FALSE(terminal->isVisible());
    }
    standin().clearScripts();
}

INSTANTIATE_TEST_SUITE_P(Rows, AppsUnreachable,
    testing::Values(UnreachableCase {"loaded_before", true}, UnreachableCase {"never_loaded", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(AppsViewTest, TheSectionsShowWhatTheReloadRead)
{
    standin().answer(mt4Path, 200, R"({"ok":true,"linked":true,"connected":true})");
    bool forced = false;
    QString opened;
    // Takes the place of the connection sheet and records what it would have been opened with. It
    // captures locals, so it must not be called after the test body.
    AppsView::setOpenerForTesting([&](AppsView *, const CatalogApp &app, bool force) {
        opened = app.slug;
        forced = force;
    });
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view) && !view.connections().isEmpty(); }));
    EXPECT_EQ(view.findChild<Pill *>(u"whatsapp.pill1"_s)->text(), u"Connected and ready"_s);
    EXPECT_EQ(view.findChild<Pill *>(u"whatsapp.pill2"_s)->text(), u"Scan the QR code"_s);
    EXPECT_EQ(view.findChild<TerminalCard *>()->status(), view.mt4());
    const QList<QWidget *> rows = view.findChildren<QWidget *>(u"apps.connected.row"_s);
    ASSERT_FALSE(rows.isEmpty());

    // A row's open button is the forced sheet; its minus button disconnects and the list
    // is read again.
    rows.first()->findChild<QAbstractButton *>(u"apps.connected.open"_s)->click();
    EXPECT_FALSE(opened.isEmpty());
    EXPECT_TRUE(forced);
    // Size and read count are taken before the click: the list must lose exactly one entry through
    // exactly one more read.
    const qsizetype before = view.connections().size();
    const int reads = standin().count(connectionsPath);
    rows.first()->findChild<QAbstractButton *>(u"apps.connected.disconnect"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return view.connections().size() == before - 1; }));
    EXPECT_EQ(standin().count(connectionsPath), reads + 1);
    standin().clearScripts();
}

TEST_F(AppsViewTest, LiveConnectionsAndTheTerminalMarkTheTiles)
{
    standin().answer(mt4Path, 200, R"({"ok":true,"linked":true})");
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view) && !view.liveCounts().isEmpty(); }));
    EXPECT_EQ(view.liveCounts().value(u"gmail"_s), 2);
    EXPECT_EQ(view.liveCounts().value(u"github"_s), 1); // sent as "GITHUB"
    EXPECT_TRUE(view.grid(u"popular"_s)->tile(u"gmail"_s)->app().connected.value_or(false));
    // The default is the opposite of what is expected, here and in the checks around it, so a tile
    // with no mark at all fails as well.
    EXPECT_FALSE(view.grid(u"popular"_s)->tile(u"calendly"_s)->app().connected.value_or(true));
    EXPECT_TRUE(view.grid(u"business"_s)->tile(u"metatrader4"_s)->app().connected.value_or(false));
    EXPECT_TRUE(view.grid(u"business"_s)->tile(u"github"_s)->app().connected.value_or(false));
    const QList<CatalogApp> all = view.catalogue()->tagged(view.liveCounts());
    const auto gmail = std::find_if(
        all.cbegin(), all.cend(), [](const CatalogApp &app) { return app.slug == u"gmail"_s; });
    ASSERT_NE(gmail, all.cend());
    EXPECT_TRUE(gmail->connected.value_or(false));
}

TEST_F(AppsViewTest, TheHealthCardFollowsTheLinkWithoutAReload)
{
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    auto *card = view.findChild<QAbstractButton *>(u"apps.health"_s);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->accessibleName(), u"Apple Health, Not connected"_s);
    // Cleared so that the check after arm() proves that the card changed without a request.
    seen.clear();
    // The link follows arm() where a health store is at hand.
    health::FakeStore store;
    health::setStoreForTesting(&store);
    Defaults::set(QString::fromLatin1(HealthSync::userKey), u"demo"_s);
    HealthSync::shared().arm();
    // The fake lives on this test's stack, so its pointer must not stay registered.
    health::setStoreForTesting(nullptr);
    // Checked with no wait: the card must change within the arm() call.
    EXPECT_EQ(card->accessibleName(), u"Apple Health, Connected"_s);
    EXPECT_TRUE(seen.isEmpty());
    card->click();
    EXPECT_EQ(stack->depth(), 1);
}

TEST_F(AppsViewTest, TilesOpenTheSheetUnforced)
{
    QList<std::pair<QString, bool>> opened;
    AppsView::setOpenerForTesting([&](AppsView *, const CatalogApp &app, bool force) {
        opened.append({app.slug, force});
    });
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    view.grid(u"business"_s)->tile(u"metatrader4"_s)->click();
    QListView *list = view.allApps()->list();
    const QModelIndex first = list->model()->index(0, 0);
    // The list shows its apps as items of a view, not as widgets, so the click goes to the
    // viewport at the middle of the first item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0), std::pair(u"metatrader4"_s, false));
    EXPECT_EQ(opened.at(1).first, view.catalogue()->apps().first().slug);
    EXPECT_FALSE(opened.at(1).second);
}

TEST_F(AppsViewTest, AllAppsCountsSearchesAndPages)
{
    // Shortens the pause before a search is sent, from 350 ms to 35.
    Clock::shared().setScale(0.1);
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    AllAppsView *all = view.allApps();
    EXPECT_EQ(all->status()->text(), u"60 apps loaded"_s);
    ASSERT_TRUE(all->more()->isVisibleTo(all));
    all->more()->click();
    ASSERT_TRUE(
        waitUntil([&] { return view.catalogue()->apps().size() == 120 && !view.catalogue()->paging(); }));
    EXPECT_EQ(all->status()->text(), u"120 apps loaded"_s);
    EXPECT_EQ(all->list()->model()->rowCount(), 120);
    // The list stands at its full height: the page scrolls, not the list.
    EXPECT_GE(all->list()->height(), 120 / AppGrid::columns(all->list()->width()) * AppTile::tileHeight());

    QTest::keyClicks(all->searchField(), u"GMA"_s);
    // The query may change well before the result arrives, while the old 120 apps are still
    // listed; the check on the size rules that moment out.
    ASSERT_TRUE(waitUntil([&] {
        return view.catalogue()->query() == u"GMA"_s && !view.catalogue()->loading()
            && view.catalogue()->apps().size() < 120;
    }));
    EXPECT_EQ(all->status()->text(), QString::number(view.catalogue()->apps().size()) + u" found"_s);
    all->searchField()->setText(u"no such app at all"_s);
    ASSERT_TRUE(
        waitUntil([&] { return view.catalogue()->apps().isEmpty() && !view.catalogue()->loading(); }));
    EXPECT_TRUE(view.findChild<QWidget *>(u"apps.empty"_s)->isVisibleTo(all));
    // Clearing starts again at the first page: 60 apps, not the 120 loaded before the search.
    all->searchField()->clear();
    ASSERT_TRUE(
        waitUntil([&] { return view.catalogue()->apps().size() == 60 && !view.catalogue()->loading(); }));
}

// The whole way: a tile, the form, the keys, the provider's page, the polls, and the page's
// reload at the end.
TEST_F(AppsViewTest, ConnectingAKeyAppEndToEnd)
{
    // Waits on the shared clock shrink to a fiftieth: 5 s become 100 ms.
    Clock::shared().setScale(0.02);
    AddressCatcher addresses;
    AppsView &view = show();
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    CatalogApp stripe;
    stripe.slug = u"stripe"_s;
    stripe.name = u"Stripe"_s;
    view.open(stripe, false);
    QDialog *sheet = nullptr;
    // The sheet may be up without being the active modal widget, so visible windows are searched
    // by name too. Its fields are awaited as well, since the keys are typed into them next.
    ASSERT_TRUE(waitUntil([&] {
        sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!sheet) {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == u"connect.sheet"_s && top->isVisible())
                    sheet = qobject_cast<QDialog *>(top);
        }
        return sheet && !sheet->findChildren<QLineEdit *>().isEmpty();
    }));
    // Counted before the button is pressed, so that the reload at the end of the attempt shows as
    // a higher number.
    const int reloadsBefore = standin().count(connectionsPath);
    // Values differ by the last part of the field's object name: a name ending in `.api_key` gets
    // " value-api_key ", with a space at each end.
    for (QLineEdit *field : sheet->findChildren<QLineEdit *>())
        QTest::keyClicks(field, u" value-"_s + field->objectName().section(u'.', -1) + u' ');
    auto *button = sheet->findChild<QAbstractButton *>(u"connect.button"_s);
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    ASSERT_TRUE(waitUntil([&] { return !addresses.taken.isEmpty(); }));
    EXPECT_TRUE(addresses.taken.first().path().startsWith(u"/oauth/stripe"_s));
    // Closing the sheet mid-poll lets the attempt finish: it still reloads the page.
    sheet->close();
    ASSERT_TRUE(waitUntil([&] { return standin().count(connectionsPath) > reloadsBefore; }, 2 * patientMs));
    ASSERT_TRUE(waitUntil([&] { return view.liveCounts().value(u"stripe"_s) == 1; }));
}

class AppsViewShots : public AppsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AppsViewShots, ThePage)
{
    // Made before the page, so that its controls are created in the shell's style.
    const ShellStyled styled; // stock controls as the app draws them
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"connections"_s, dataFolder() + u"/shots"_s);
    AppsView &view = show();
    stack->resize(640, 2400);
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    // Being settled says nothing about the logos, so they get a moment to arrive.
    QTest::qWait(800);
    shots.save(*stack, u"page"_s);
    // The catalogue whole, down to its "More apps", which the page's height cuts off.
    if (auto *all = view.findChild<QWidget *>(u"apps.all"_s))
        shots.save(*all, u"all"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, AppsViewShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace apps_view_test
