#include <QCoreApplication>
#include <QString>

#include <vector>

#include <benchmark/benchmark.h>

#include "bench/app_home.h"
#include "bench/bench_runs.h"

using namespace Qt::StringLiterals;

namespace {

// The yardstick: the spawn to the first paint of a window with a label that quits after it,
// launched as the app is (offscreen, from the benchmark's folder); exit_median_ms is the spawn to
// its exit. Every start-up figure also launches it in turn with the app and reports the ratio of
// the two medians (times_bare, and exit_times_bare of the exits).
void BM_BareWindowStartToPaint(benchmark::State &state)
{
    std::vector<double> times;
    std::vector<double> exits;
    for (auto _ : state) {
        const LaunchTimes taken = bareWindowLaunch();
        if (taken.painted < 0) {
            state.SkipWithError("the bare window did not paint and quit");
            break;
        }
        state.SetIterationTime(taken.painted);
        times.push_back(taken.painted);
        exits.push_back(taken.exited);
    }
    state.counters["median_ms"] = medianMilliseconds(times);
    state.counters["exit_median_ms"] = medianMilliseconds(exits);
}
BENCHMARK(BM_BareWindowStartToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// The app with every feature; the ChatOnly twin of each benchmark below starts the app with the
// chat as its only feature (bench/chat_only), so the pair shows what the other features cost.
const QString everyFeature = u"hollowquay"_s;
const QString chatOnly = u"hollowquay-chat-only"_s;

// A restored offline profile shows the signed-in shell before the service has answered.
void startToShellFromOfflineProfile(benchmark::State &state, const QString &program)
{
    AppHome home;
    home.setProgram(program);
    measureLaunches(state, home, u"shell"_s, u"the page"_s, &AppHome::signedInEarlier);
}

void BM_StartToShellFromOfflineProfile(benchmark::State &state)
{
    startToShellFromOfflineProfile(state, everyFeature);
}
BENCHMARK(BM_StartToShellFromOfflineProfile)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

void BM_StartToShellFromOfflineProfileChatOnly(benchmark::State &state)
{
    startToShellFromOfflineProfile(state, chatOnly);
}
BENCHMARK(BM_StartToShellFromOfflineProfileChatOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

void startToSignInPageWithoutSession(benchmark::State &state, const QString &program)
{
    AppHome home;
    home.setProgram(program);
    home.setting("qv.onboarded=true");
    measureLaunches(state, home, u"login"_s, u"the page"_s);
}

void BM_StartToSignInPageWithoutSession(benchmark::State &state)
{
    startToSignInPageWithoutSession(state, everyFeature);
}
BENCHMARK(BM_StartToSignInPageWithoutSession)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

void BM_StartToSignInPageWithoutSessionChatOnly(benchmark::State &state)
{
    startToSignInPageWithoutSession(state, chatOnly);
}
BENCHMARK(BM_StartToSignInPageWithoutSessionChatOnly)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

} // namespace
