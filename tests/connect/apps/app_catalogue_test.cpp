#include "connect/apps/app_catalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "support/clock_watch.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace app_catalogue_test {

namespace {

const QString appsPath = u"webapi/composio/apps"_s;

QByteArray pageOf(const QStringList &slugs, const QString &cursor = {})
{
    QJsonArray items;
    for (const QString &slug : slugs)
        items.append(QJsonObject {{u"slug"_s, slug}, {u"name"_s, slug.toUpper()}});
    QJsonObject page {{u"items"_s, items}};
    if (!cursor.isEmpty())
        page.insert(u"next_cursor"_s, cursor);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

QStringList slugs(const QList<CatalogApp> &apps)
{
    QStringList out;
    for (const CatalogApp &app : apps)
        out << app.slug;
    return out;
}

class AppCatalogueTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // 350 ms are 35 here; a request still has plenty of time before its own limits.
        Clock::shared().setScale(0.1);
    }
    void TearDown() override
    {
        Clock::shared().setScale(1.0);
        SignedInTest::TearDown();
    }
    AppCatalogue catalogue;
};

TEST_F(AppCatalogueTest, PagesAppendOnlyNewSlugsAndTheCursorGoesAsSent)
{
    standin().answer(appsPath, 200, pageOf({u"a"_s, u"b"_s}, u"c/2+x=="_s), "application/json", 1);
    run(catalogue.loadPage(true));
    EXPECT_EQ(slugs(catalogue.apps()), (QStringList {u"a"_s, u"b"_s}));
    EXPECT_EQ(catalogue.cursor(), u"c/2+x=="_s);
    EXPECT_FALSE(catalogue.loading());

    // "b" is held already; the page's own repeat of "d" stays.
    standin().answer(appsPath, 200, pageOf({u"b"_s, u"d"_s, u"d"_s, u"e"_s}), "application/json", 1);
    run(catalogue.loadPage(false));
    EXPECT_EQ(standin().last(appsPath).query, u"limit=60&cursor=c/2+x=="_s);
    EXPECT_EQ(slugs(catalogue.apps()), (QStringList {u"a"_s, u"b"_s, u"d"_s, u"d"_s, u"e"_s}));
    EXPECT_TRUE(catalogue.cursor().isEmpty());
}

TEST_F(AppCatalogueTest, TypingWithinThePauseSendsOneEncodedSearch)
{
    standin().answer(appsPath, 200, pageOf({u"a"_s}), "application/json", 1);
    run(catalogue.loadPage(true));
    standin().clearSeen();
    const ClockWatch waits;
    catalogue.setQuery(u"gm"_s);
    catalogue.setQuery(u"gmail דואר"_s); // within the pause, however slow the machine
    ASSERT_EQ(waits.of(AppCatalogue::searchPause), 2);
    // The first pause began before the second and ended before it: its turn came and went before
    // the second pause's search was answered.
    ASSERT_TRUE(waitUntil([&] { return standin().count(appsPath) == 1 && !catalogue.loading(); }));
    EXPECT_EQ(standin().count(appsPath), 1);
    EXPECT_EQ(standin().last(appsPath).query, u"limit=60&search=gmail%20%D7%93%D7%95%D7%90%D7%A8"_s);

    // Clearing the text reloads the first page without a search, also after a search that found
    // nothing.
    ASSERT_TRUE(catalogue.apps().isEmpty());
    catalogue.setQuery(QString());
    ASSERT_TRUE(waitUntil([&] { return standin().count(appsPath) == 2; }));
    EXPECT_EQ(standin().last(appsPath).query, u"limit=60"_s);
}

TEST_F(AppCatalogueTest, NothingEverLoadedAndNothingSearchedWaitsForTheReload)
{
    const ClockWatch waits;
    catalogue.search();
    EXPECT_EQ(waits.of(AppCatalogue::searchPause), 0) << "a search waits its pause first";
    EXPECT_EQ(standin().count(appsPath), 0);
    EXPECT_TRUE(catalogue.loading()); // the first load is still to come
}

TEST_F(AppCatalogueTest, AnOlderLoadsAnswerChangesNothing)
{
    const RepliesReceived replies;
    standin().delay(appsPath, 600000, 1);
    standin().answer(appsPath, 200, pageOf({u"old"_s}), "application/json", 1);
    standin().answer(appsPath, 200, pageOf({u"new"_s}), "application/json", 1);
    QCoro::connect(catalogue.loadPage(true), &catalogue, [] {});
    ASSERT_TRUE(waitUntil([&] { return standin().count(appsPath) == 1; })); // it takes the old page
    run(catalogue.loadPage(true));
    EXPECT_EQ(slugs(catalogue.apps()), QStringList {u"new"_s});
    standin().releaseHeld();
    ASSERT_TRUE(replies.waitFor(appsPath, 2));
    EXPECT_EQ(slugs(catalogue.apps()), QStringList {u"new"_s});
}

// The page closed while its load was on the way, and the session then ended: a failure that says
// nothing of its own keeps the catalogue's note, which is gone with it.
TEST_F(AppCatalogueTest, ALoadThatFailsAfterItsCatalogueWentTouchesNothing)
{
    standin().delay(appsPath, 600000, 1);
    standin().answer(appsPath, 401, R"({"detail":"Signed out"})", "application/json", 1);
    auto *gone = new AppCatalogue;
    QCoro::Task<> load = gone->loadPage(true);
    ASSERT_TRUE(waitUntil([&] { return standin().count(appsPath) == 1; }));
    delete gone;
    standin().releaseHeld();
    run(std::move(load));
}

struct FailureCase
{
    const char *name;
    int status; // 0: the connection drops
    QByteArray body;
    QString note;
};

class AppCatalogueFailures : public AppCatalogueTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(AppCatalogueFailures, KeepTheListAndSayWhy)
{
    standin().answer(appsPath, 200, pageOf({u"a"_s}, u"next"_s), "application/json", 1);
    run(catalogue.loadPage(true));
    // Until cleared: the client tries a dropped or unavailable answer again by itself.
    if (GetParam().status == 0)
        standin().drop(appsPath);
    else
        standin().answer(appsPath, GetParam().status, GetParam().body, "application/json");
    run(catalogue.loadPage(false), std::chrono::milliseconds(3 * patientMs));
    standin().clearScripts();
    if (GetParam().note.isEmpty())
        EXPECT_TRUE(catalogue.note().startsWith(u"The server answered in an unexpected shape: "_s))
            << catalogue.note().toStdString();
    else
        EXPECT_EQ(catalogue.note(), GetParam().note);
    EXPECT_EQ(slugs(catalogue.apps()), QStringList {u"a"_s});
    EXPECT_EQ(catalogue.cursor(), u"next"_s); // "More apps" retries the same page
    EXPECT_FALSE(catalogue.paging());
    standin().answer(appsPath, 200, pageOf({u"b"_s}), "application/json", 1);
    run(catalogue.loadPage(false));
    EXPECT_TRUE(catalogue.note().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rows, AppCatalogueFailures,
    testing::Values(
        FailureCase {"reason", 500, R"({"detail":"Catalogue is resting"})", u"Catalogue is resting"_s},
        FailureCase {"status", 502, "{}", u"HTTP 502"_s}, FailureCase {"shape", 200, R"({"items":7})", {}},
        FailureCase {"dropped", 0, {}, u"Cannot reach the server."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(AppCatalogueMarks, LiveConnectionsAndTheTerminalMarkTiles)
{
    const QMap<QString, int> live {{u"gmail"_s, 1}, {u"slack"_s, 0}};
    const QList<CatalogApp> business
        = AppCatalogue::curated(AppCatalogue::business(), live, QJsonObject {{u"linked"_s, true}});
    ASSERT_EQ(business.size(), 9);
    EXPECT_EQ(business.at(0).slug, u"metatrader4"_s);
    EXPECT_EQ(business.at(0).connected, true);
    EXPECT_EQ(business.at(3).connected, false); // slack: no live connection
    const QList<CatalogApp> popular = AppCatalogue::curated(AppCatalogue::popular(), live, {});
    EXPECT_EQ(popular.at(0).connected, true);
    EXPECT_EQ(popular.at(9).name, u"X"_s);
    // The terminal's link counts only as a boolean.
    EXPECT_EQ(AppCatalogue::curated(AppCatalogue::business(), {}, QJsonObject {{u"linked"_s, u"true"_s}})
                  .at(0)
                  .connected,
        false);
}

} // namespace

} // namespace app_catalogue_test
