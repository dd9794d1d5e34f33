/*
 * Gathers the slug of each icon from three server reads and three built-in lists, then asks the
 * shared logo cache for a picture of each one. The coroutines at the top each turn one endpoint's
 * reply into a plain list of slugs, and the test runs them in turn and joins the results. Repeats
 * are dropped before the logos are fetched, so a slug named by several sources is asked for once.
 */
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "connect/apps/app_catalogue.h"
#include "connect/apps/connect_records.h"
#include "connect/apps/connected_section.h"
#include "net/api.h"
#include "net/app_icon.h"
#include "net/logo_cache.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace demo_logos_test {

namespace {

QCoro::Task<QStringList> connectionSlugs()
{
    const auto page = co_await API::page<ConnectionsWire>(u"webapi/composio/connections"_s);
    QStringList out;
    for (const Connection &connection : page.value->list())
        out << ConnectedSection::iconSlug(connection);
    co_return out;
}

QCoro::Task<QStringList> catalogueSlugs()
{
    QStringList out;
    QString cursor;
    // The first request goes out without a cursor. Each reply's nextCursor then joins the next
    // path, and a reply without one leaves the cursor empty, which ends the loop after that page.
    do {
        QString path = u"webapi/composio/apps?limit=60"_s;
        if (!cursor.isEmpty())
            path += u"&cursor="_s + cursor;
        const auto page = co_await API::page<CatalogPage>(path);
        for (const CatalogApp &app : page.value->items)
            out << app.slug;
        cursor = page.value->nextCursor.value_or(QString());
    } while (!cursor.isEmpty());
    co_return out;
}

QCoro::Task<QStringList> platformSlugs()
{
    const QByteArray body = co_await API::fetch(u"webapi/marketing/platforms"_s);
    QStringList out;
    for (const QJsonValue platform : QJsonDocument::fromJson(body).object().value(u"platforms"_s).toArray()) {
        if (const QString logo = platform[u"logo"_s].toString(); !logo.isEmpty())
            out << logo;
    }
    co_return out;
}

} // namespace

class DemoLogos : public SignedInTest
{
};

// Every icon the demo's connection tiles draw has a real logo: the connected apps (a toolkit
// written in capitals included), the client's own recommended lists, the whole catalogue and the
// marketing platforms, each asked for as the icon asks for it.
TEST_F(DemoLogos, EveryTileOfTheDemoGetsAPictureForItsSlug)
{
    QStringList slugs = run(connectionSlugs());
    ASSERT_TRUE(slugs.contains(u"GITHUB"_s)) << "the demo's older connection in capitals went";
    slugs << run(catalogueSlugs()) << run(platformSlugs());
    // A floor on the joined list: if a source came back nearly empty, the check at the end would
    // pass over too few slugs to mean anything.
    ASSERT_GE(slugs.size(), 150);
    for (const auto *list :
        {&AppCatalogue::marketing(), &AppCatalogue::popular(), &AppCatalogue::business()}) {
        for (const AppCatalogue::Entry &entry : *list)
            slugs << entry.slug;
    }
    slugs.removeDuplicates();
    // Slugs without a picture are collected instead of failing one by one, so a single run names
    // them all.
    QStringList without;
    for (const QString &slug : std::as_const(slugs)) {
        const std::optional<QImage> logo = run(LogoCache::shared().image(AppIcon::logoPath(slug)));
        if (!logo || logo->isNull())
            without << slug;
    }
    EXPECT_EQ(without, QStringList());
}

} // namespace demo_logos_test
