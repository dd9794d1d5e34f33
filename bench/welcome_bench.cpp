#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <iostream>
#include <tuple>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "welcome/operator_sphere.h"
#include "welcome/palivondra_apps_card.h"
#include "welcome/plans_carousel.h"
#include "welcome/plans_catalogue.h"
#include "welcome/plans_view.h"
#include "welcome/welcome_view.h"

using namespace Qt::StringLiterals;

namespace welcome_bench {

namespace {

// One sphere frame of a chapter (260 points, six labels) painted offscreen at the chapter's size.
void BM_WelcomeSphereFrame(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    OperatorSphere sphere(Facet::Tools, 268);
    QImage canvas(360, 268, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        sphere.draw(painter, QSizeF(359.12, 268), t);
        t += 1.0 / 60;
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(BM_WelcomeSphereFrame)->Unit(benchmark::kMillisecond);

// One frame of the catalogue's title card at a page's width.
void BM_WelcomeTitleCardFrame(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    PalivondraAppsCard card(u"Apps built on Palivondra"_s, u"Useful far beyond Palivondra."_s, 96);
    card.resize(560, 96);
    QPixmap canvas(560, 96);
    for (auto _ : state) {
        card.render(&canvas);
        benchmark::DoNotOptimize(canvas.cacheKey());
    }
}
BENCHMARK(BM_WelcomeTitleCardFrame)->Unit(benchmark::kMillisecond);

// The main thread's processor time while the first chapter sits on screen: turning, and with
// reduced motion (when the sphere asks for no frames at all). The time reported is that processor
// time over both spans, not the spans themselves, which are only waits.
void BM_WelcomeIdle(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    for (auto _ : state) {
        Welcome page(false);
        page.resize(430, 820);
        page.show();
        const int span = int(state.range(0));
        Motion::setReduced(false);
        const double moving = mainThreadMsPerSecond(span);
        Motion::setReduced(true);
        const double still = mainThreadMsPerSecond(span);
        Motion::setReduced(false);
        state.SetIterationTime((moving + still) / 1000 * (span / 1000.0));
        state.counters["moving_pct"] = moving / 10;
        state.counters["still_pct"] = still / 10;
        std::cout << "welcome page idle for " << span / 1000.0 << " s: " << moving / 10
                  << " % of a core turning, " << still / 10 << " % with reduced motion\n";
    }
}
BENCHMARK(BM_WelcomeIdle)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(runs(1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

QList<Plan> threePlans()
{
    QList<Plan> plans;
    const QList<std::tuple<QString, QString, qint64, qint64, qint64, QString>> rows {
        {u"app_starter"_s, u"Starter"_s, 1, 40, 1, u"standard"_s},
        {u"app_pro"_s, u"Pro"_s, 10, 400, 3, u"advanced"_s},
        {u"app_max"_s, u"Max"_s, 20, 800, 5, u"frontier"_s}};
    for (const auto &[key, label, multiple, daily, lanes, intelligence] : rows) {
        Plan plan;
        plan.key = key;
        plan.label = label;
        plan.usage_multiple = multiple;
        plan.daily = daily;
        plan.lanes = lanes;
        plan.intelligence = intelligence;
        plans.append(plan);
    }
    return plans;
}

// One frame of the plans carousel while it scrolls: three cards, the outer two leaning.
void BM_PlansCarouselFrame(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    Catalogue::shared().setPlansForTesting(threePlans());
    PlansView page;
    page.resize(430, 900);
    page.show();
    PlansCarousel *carousel = page.carousel();
    QPixmap canvas(carousel->size());
    const int middle = carousel->centring(1);
    int step = 0;
    for (auto _ : state) {
        // Back and forth about the middle card, so both neighbours cross their edges.
        carousel->horizontalScrollBar()->setValue(middle - 40 + (step++ % 80));
        carousel->render(&canvas);
        benchmark::DoNotOptimize(canvas.cacheKey());
    }
    Catalogue::shared().resetForTesting();
}
BENCHMARK(BM_PlansCarouselFrame)->Unit(benchmark::kMillisecond);

// The plans page built and painted once with the catalogue already held.
void BM_PlansFirstFrame(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    Catalogue::shared().setPlansForTesting(threePlans());
    QPixmap canvas(430, 900);
    for (auto _ : state) {
        PlansView page;
        page.resize(430, 900);
        page.render(&canvas);
        benchmark::DoNotOptimize(canvas.cacheKey());
    }
    Catalogue::shared().resetForTesting();
}
BENCHMARK(BM_PlansFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace welcome_bench
