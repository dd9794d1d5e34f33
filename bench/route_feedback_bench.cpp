#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "net/session_link.h"
#include "app/recorder.h"
#include "chat/store/chat_store.h"
#include "decisions/router/route_case.h"
#include "decisions/router/route_note_sheet.h"
#include "decisions/router/route_vote.h"

using namespace Qt::StringLiterals;

namespace route_feedback_bench {

namespace {

// A route card of a megabyte: a real header, then lines full of "#", digits, Hebrew and Latin
// words, ending in CR LF, and a split phrase and a task number far down.
QString megabyteCard()
{
    QString text = u"🧭 מקבילי · high\r\n"_s;
    const QString line = u"#### #1 ## שלום world #12a ### مرحبا # 5 ####\r\n"_s;
    while (text.size() < 1024 * 1024 / 2) // two bytes a character
        text += line;
    text += u"פוצל ל-4 משימות\r\nממשיך את #12 ואז #48213"_s;
    return text;
}

void BM_RouteCaseOfAMegabyteCard(benchmark::State &state)
{
    const QString card = megabyteCard();
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const RouteCase read(card);
        benchmark::DoNotOptimize(read.summary());
        benchmark::DoNotOptimize(read.aspects());
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 20;
}
BENCHMARK(BM_RouteCaseOfAMegabyteCard)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// From the tap on a thumb until the sheet is on screen with its first frame drawn.
void BM_ThumbTapUntilTheSheetIsShown(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    SessionLink::shared().user = [] { return u"demo"_s; };
    SessionLink::shared().cookie = [] { return QString(); };
    ChatStore::resetForTesting();
    ChatStore &store = ChatStore::shared();
    QWidget window;
    window.resize(760, 900);
    window.show();
    ChatMessage card;
    card.seq = 12;
    card.role = u"assistant"_s;
    card.text = u"🧭 מקבילי · medium\nפוצל ל-3 משימות"_s;
    std::vector<double> all;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        RouteNoteSheet *sheet = RouteVote::tap(card, u"down"_s, store, &window);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(sheet->grab());
        all.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        delete sheet;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(all);
    state.counters["target_ms"] = 100;
    ChatStore::resetForTesting();
    SessionLink::shared() = SessionLink();
}
BENCHMARK(BM_ThumbTapUntilTheSheetIsShown)->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace

} // namespace route_feedback_bench
