#include <QString>

#include <benchmark/benchmark.h>

#include "bench/app_home.h"

using namespace Qt::StringLiterals;

namespace {

void measure(
    benchmark::State &state, AppHome &home, const QString &page, void (AppHome::*prepare)() = nullptr)
{
    for (auto _ : state) {
        // A service that refuses the cookie ends the session: each launch starts as the first.
        if (prepare)
            (home.*prepare)();
        const double seconds = home.launch(page);
        if (seconds < 0) {
            state.SkipWithError("the app did not paint the page and quit");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

// A restored offline profile shows the signed-in shell before the service has answered.
void BM_StartToShellFromOfflineProfile(benchmark::State &state)
{
    AppHome home;
    measure(state, home, u"shell"_s, &AppHome::signedInEarlier);
}
BENCHMARK(BM_StartToShellFromOfflineProfile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToSignInPageWithoutSession(benchmark::State &state)
{
    AppHome home;
    home.setting("qv.onboarded=true");
    measure(state, home, u"login"_s);
}
BENCHMARK(BM_StartToSignInPageWithoutSession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
