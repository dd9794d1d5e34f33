/*
 * Measures drawing app logos and the catalogue once the logos are in memory: first a plain grid of
 * 600 icons, then the All apps page with 600 apps and 60 more appended. The slugs of slugOf tie
 * the parts together, since the scripted logos, the cache entries and the catalogue's apps are all
 * named by them. Each benchmark calls fillCache before its timed loop, so fetching those 600 logos
 * is not in the figures.
 */
#include <QBuffer>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "net/app_icon.h"
#include "net/logo_cache.h"
#include "kit/centred_column.h"
#include "connect/apps/all_apps_view.h"
#include "connect/apps/app_catalogue.h"

using namespace Qt::StringLiterals;

namespace {

// Shared by the filling of the cache, the counting of requests and the grid, so the icons drawn
// are exactly those cached. With 20 columns they make 30 rows.
constexpr int iconCount = 600;
constexpr int columns = 20;

// A coloured disc on a transparent ground. The hue steps by 37 degrees, so neighbours differ
// clearly: seeds 0, 1 and 10 give hues 0, 37 and 10. Colours repeat only after 360 seeds.
QByteArray logo(int seed)
{
    QImage image(128, 128, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((seed * 37) % 360, 180, 200));
    painter.drawEllipse(QRectF(8, 8, 112, 112));
    // Ends the drawing before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString slugOf(int i)
{
    return u"bench-app-"_s + QString::number(i);
}

// Requests for the logos so far.
int logoRequests(BenchService &service)
{
    // Counts by path alone: the part from the question mark on is cut off, just as when the
    // answers were scripted. A path without one stays whole.
    int requests = 0;
    service.with([&requests](Standin &standin) {
        for (int i = 0; i < iconCount; ++i)
            requests += standin.count(AppIcon::logoPath(slugOf(i)).section(u'?', 0, 0));
    });
    return requests;
}

// 600 catalogue logos fetched once into the cache's memory, as after a first visit of the page.
void fillCache(BenchService &service)
{
    service.with([](Standin &standin) {
        for (int i = 0; i < iconCount; ++i)
            standin.answer(AppIcon::logoPath(slugOf(i)).section(u'?', 0, 0), 200, logo(i), "image/png");
    });
    static QObject context;
    int settled = 0;
    // Each request counts as settled whether or not it brought an image, so a logo that fails does
    // not hold up the wait.
    for (int i = 0; i < iconCount; ++i)
        QCoro::connect(LogoCache::shared().image(AppIcon::logoPath(slugOf(i))), &context,
            [&settled](const std::optional<QImage> &) { ++settled; });
    waitFor([&settled] { return settled == iconCount; }, 30000);
}

// Splits the cost in two: creating the widgets, and then laying out, showing and painting them.
// The counters and the printed line carry the last pass, while the library gets the time of each.
void BM_AppIconsFromMemory(benchmark::State &state)
{
    BenchService service;
    fillCache(service);
    int requestsAfter = -1;
    double build = 0;
    double paint = 0;
    for (auto _ : state) {
        // The service has already counted the requests that filled the cache, so only the
        // difference from here on belongs to this pass.
        const int before = logoRequests(service);
        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<QWidget>();
        auto *grid = new QGridLayout(page.get());
        grid->setSpacing(10);
        // The layout gives the icons to the page as children, so they are freed with it.
        for (int i = 0; i < iconCount; ++i)
            grid->addWidget(new AppIcon(slugOf(i), 44), i / columns, i % columns);
        const qint64 built = clock.nsecsElapsed();
        // Each cell is 44 for the icon plus 10 of spacing. That gives 20 × 54 + 20 = 1100 across
        // and 30 × 54 + 20 = 1640 down, so no icon is left outside the painted area.
        page->resize(columns * 54 + 20, (iconCount / columns) * 54 + 20);
        page->show();
        const QPixmap painted = page->grab(); // every icon painted once
        const qint64 total = clock.nsecsElapsed();
        benchmark::DoNotOptimize(painted);
        state.SetIterationTime(double(total) / 1e9);
        build = double(built) / 1e6;
        paint = double(total - built) / 1e6;
        requestsAfter = logoRequests(service) - before;
    }
    state.counters["build_ms"] = build;
    state.counters["paint_ms"] = paint;
    std::cout << iconCount << " AppIcons from the logo cache's memory: built in " << build
              << " ms, shown and painted in " << paint << " ms, " << requestsAfter << " new requests\n";
}
BENCHMARK(BM_AppIconsFromMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

// Every ninth app is connected, starting with the first, so 600 apps hold 67 connected ones. The
// field is set on each app because pageOf reads its value without a check.
QList<CatalogApp> catalogueOf(int count)
{
    QList<CatalogApp> apps;
    for (int i = 0; i < count; ++i) {
        CatalogApp app;
        app.slug = slugOf(i);
        app.name = u"Bench app "_s + QString::number(i);
        app.connected = i % 9 == 0;
        apps.append(app);
    }
    return apps;
}

// An empty cursor leaves next_cursor out of the page altogether instead of sending an empty
// string.
QByteArray pageOf(const QList<CatalogApp> &apps, const QString &cursor)
{
    QJsonArray items;
    for (const CatalogApp &app : apps)
        items.append(
            QJsonObject {{u"slug"_s, app.slug}, {u"name"_s, app.name}, {u"connected"_s, *app.connected}});
    QJsonObject page {{u"items"_s, items}};
    if (!cursor.isEmpty())
        page.insert(u"next_cursor"_s, cursor);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// All apps with 600 catalogue apps loaded (logos in memory) in a 640 × 900 page: the first
// layout and paint, then a further page of 60 appended, to the next paint.
void BM_CatalogueLayoutAndAppend(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    fillCache(*bench.service);
    // The first 600 are the opening page and the last 60 the appended one.
    const QList<CatalogApp> apps = catalogueOf(660);
    double first = 0;
    double append = 0;
    double firstStall = 0;
    double appendStall = 0;
    for (auto _ : state) {
        bench.service->with([&](Standin &standin) {
            // Drops what an earlier pass left behind. Both pages are then scripted under one path,
            // in the order in which the two loadPage calls below ask for them.
            standin.clearScripts();
            standin.answer(
                u"webapi/composio/apps"_s, 200, pageOf(apps.mid(0, 600), u"more"_s), "application/json", 1);
            standin.answer(
                u"webapi/composio/apps"_s, 200, pageOf(apps.mid(600), QString()), "application/json", 1);
        });
        // Declared before the page, so that the view, which holds a pointer to it, is destroyed
        // first.
        AppCatalogue catalogue;
        std::unique_ptr<QScrollArea> page(verticalScroller(new AllAppsView(&catalogue)));
        auto *all = static_cast<AllAppsView *>(page->widget());
        page->resize(640, 900);
        page->show();
        bool loaded = false;
        QCoro::connect(catalogue.loadPage(true), &catalogue, [&] { loaded = true; });
        waitFor([&] { return loaded; }, 10000);
        // The rows count as laid out when the model holds the last one and the list has given it a
        // place: for 600 rows that is row 599.
        const auto laidOut = [&](int rows) {
            const QModelIndex last = all->list()->model()->index(rows - 1, 0);
            return last.isValid() && all->list()->visualRect(last).isValid();
        };
        // Starts only after the page of apps has loaded, so the request and its decoding are not
        // in the layout figure.
        QElapsedTimer clock;
        clock.start();
        {
            // The block limits the watch to this one layout and paint, so the load that follows
            // cannot add to its longest turn.
            const StallWatch stalls;
            all->setApps(catalogue.apps());
            waitFor([&] { return laidOut(600); }, 10000);
            // Paints at once instead of queuing an update, which puts the paint before the clock
            // is read.
            page->viewport()->repaint();
            first = double(clock.nsecsElapsed()) / 1e6;
            firstStall = double(stalls.longest());
        }
        // Scrolled to the end first, so that the new rows are added next to what is in view.
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        loaded = false;
        QCoro::connect(catalogue.loadPage(false), &catalogue, [&] { loaded = true; });
        waitFor([&] { return loaded; }, 10000);
        clock.restart();
        {
            const StallWatch stalls;
            // Hands over the whole list of 660 again, so the figure includes whatever the view
            // does with the 600 it already shows.
            all->setApps(catalogue.apps());
            waitFor([&] { return laidOut(660); }, 10000);
            page->viewport()->repaint();
            append = double(clock.nsecsElapsed()) / 1e6;
            appendStall = double(stalls.longest());
        }
        // A page that failed to load leaves fewer than 660 apps; the pass then ends in an error
        // and gives no time.
        if (catalogue.apps().size() != 660) {
            state.SkipWithError("the pages did not load");
            break;
        }
        state.SetIterationTime((first + append) / 1000);
    }
    state.counters["first_ms"] = first;
    state.counters["append_ms"] = append;
    state.counters["append_stall_ms"] = appendStall;
    std::cout << "All apps: 600 apps laid out and painted in " << first << " ms (longest main-thread turn "
              << firstStall << " ms); 60 more appended, laid out and painted in " << append
              << " ms (longest turn " << appendStall << " ms)\n";
}
BENCHMARK(BM_CatalogueLayoutAndAppend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(5));

} // namespace
