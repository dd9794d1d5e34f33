/*
 * Measures the time from a notification click to the first paint of the destination sheet, for
 * four kinds of route. Clicks go through a fake notification layer, and an application-wide event
 * filter notices the paint. Each route is opened once untimed to warm the page cache, then all
 * four are timed in every iteration, with the sheets closed in between. The benchmark works on
 * process-wide singletons, so the setup and the teardown order at the end matter.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <vector>

#include "app/session.h"
#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/app_paths.h"
#include "core/defaults.h"
#include "inbox/push_center.h"
#include "inbox/push_destination.h"
#include "inbox/push_route.h"
#include "inbox/push_routing.h"
#include "net/project_cache.h"
#include "platform/notifications.h"

using namespace Qt::StringLiterals;

namespace push_bench {

namespace {

// Signals the first paint of the destination sheet.
class SheetPaint : public QObject
{
public:
    // Stays true once set; whoever waits for a paint must clear it first.
    bool painted = false;

protected:
    // Installed on the application object, so it sees events before their receivers do. The flag
    // is therefore raised when the paint event is delivered, just before the sheet draws.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == u"push.destination"_s)
            painted = true;
        // Returning true would swallow the event, and the sheet would never draw.
        return false;
    }
};

// Brings the application back to a state with no sheet and no pending route, so that the next
// click starts afresh.
void closeSheets()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<PushDestination *>(top); sheet && sheet->isVisible())
            sheet->accept();
    }
    waitFor([] { return !PendingRoute::shared().route(); }, 2000);
    // Runs outstanding deleteLater calls now, so that closed sheets don't linger into the next
    // timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From a click on a notification (through the desktop layer's fake) to the first paint of its
// destination sheet, the pages it shows already in the page cache from an earlier opening.
void BM_NotificationClickToDestinationSheet(benchmark::State &state)
{
    // Declared first and so destroyed last, after everything that may keep files in it.
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    ProjectCache::clear();
    // Optional so that the service can be shut down at a chosen point of the teardown instead of
    // at the end of the scope.
    std::optional<BenchService> service;
    service.emplace();
    if (!signInDemo()) {
        state.SkipWithError("no sign-in");
        return;
    }
    Notifications::Fake notifications;
    Notifications::setFakeForTesting(&notifications);
    PushCenter::shared().arm();
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Context object of the connection: when it goes at the end of the function, the connection
    // goes too, and another run doesn't apply each route twice.
    QObject anchor;
    QObject::connect(&PendingRoute::shared(), &PendingRoute::changed, &anchor, &PushRouting::apply);
    PushRouting::follow(&window);

    const std::vector<std::pair<const char *, QJsonObject>> routes {
        {"task", {{u"task_id"_s, u"p-12"_s}}},
        {"project", {{u"project_id"_s, u"1"_s}}},
        {"project chat", {{u"kind"_s, u"message"_s}, {u"seq"_s, u"3"_s}, {u"project_id"_s, u"1"_s}}},
        {"updates", {{u"update_id"_s, u"5"_s}}},
    };
    SheetPaint watch;
    qApp->installEventFilter(&watch);
    // Parallel to `routes`: times[i] holds the milliseconds of routes[i].
    std::vector<std::vector<double>> times(routes.size());
    // Each place once first, so that its pages are cached.
    for (const auto &[name, fields] : routes) {
        Notifications::shared().show(u"Hollowquay"_s, QString::fromLatin1(name), {{u"qv"_s, fields}});
        notifications.click(int(notifications.shown.size()) - 1);
        waitFor([&] { return watch.painted; }, 3000);
        // The condition is never true, so this waits out its full limit and gives the sheet's
        // pages time to arrive in the cache.
        waitFor([] { return false; }, 300);
        watch.painted = false;
        closeSheets();
    }
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < routes.size(); ++i) {
            // A sheet may have repainted after the last wait ended; a flag left true would end the
            // next wait at once.
            watch.painted = false;
            // Shown before the clock starts, so only the click and what follows it count.
            Notifications::shared().show(u"Hollowquay"_s, u"x"_s, {{u"qv"_s, routes[i].second}});
            QElapsedTimer clock;
            clock.start();
            notifications.click(int(notifications.shown.size()) - 1);
            if (!waitFor([&] { return watch.painted; }, 3000)) {
                state.SkipWithError("no sheet painted");
                break;
            }
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            times[i].push_back(ms);
            total += ms;
            closeSheets();
        }
        // One iteration is the sum over the four routes, converted to seconds: 20 + 30 + 25 + 25
        // ms is reported as 0.1.
        state.SetIterationTime(total / 1000.0);
    }
    qApp->removeEventFilter(&watch);
    for (size_t i = 0; i < routes.size(); ++i) {
        std::vector<double> &runs = times[i];
        // A route without a single paint has no last element for back() to read.
        if (runs.empty())
            continue;
        std::sort(runs.begin(), runs.end());
        std::cout << "Notification click to the " << routes[i].first << " sheet painted: median "
                  << median(runs) << " ms, worst " << runs.back() << " ms over " << runs.size() << " runs\n";
    }
    // Everything global is released before the locals it points to: routing while the window still
    // exists, the fake before `notifications` is destroyed, and the settings file before its
    // directory is removed.
    PushRouting::resetForTesting();
    Notifications::setFakeForTesting(nullptr);
    service.reset();
    ProjectCache::clear();
    Defaults::useFileForTesting({});
}
// Manual time leaves out showing the notifications and closing the sheets, which happen inside the
// loop.
BENCHMARK(BM_NotificationClickToDestinationSheet)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

} // namespace

} // namespace push_bench
