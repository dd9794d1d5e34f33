/*
 * Times two costs of the vault editor: turning a drawn signature into its stored Base64 PNG at
 * three stroke counts, and saving a new note until its sheet is gone. The first is plain
 * computation on a generated drawing. The second needs the bench data and a signed-in demo account
 * before the store and editor are made, and lets waitFor run the event loop while the save
 * completes.
 */
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "platform/app_phase.h"
#include "system/vault/vault_editor.h"
#include "system/vault/vault_signature_pad.h"
#include "system/vault/vault_store.h"

using namespace Qt::StringLiterals;

namespace vault_editor_bench {

namespace {

// A signature of `count` strokes of 12 points each across a pad of 420 × 210 points.
SignatureDrawing signature(int count)
{
    // The fixed seed gives the same strokes on every call, so all passes and runs compare like
    // with like. The 50-stroke drawing is also the start of the 500-stroke one.
    QRandomGenerator random(7);
    SignatureDrawing drawing;
    for (int i = 0; i < count; ++i) {
        QPolygonF stroke;
        // Strokes start at x from 10 to 410 and y from 10 to 200, then wander by at most 4 points
        // per step on each axis.
        QPointF at(random.bounded(400.0) + 10, random.bounded(190.0) + 10);
        for (int p = 0; p < 12; ++p) {
            at += QPointF(random.bounded(8.0) - 4, random.bounded(8.0) - 4);
            stroke.append(at);
        }
        drawing.strokes.append(stroke);
    }
    return drawing;
}

void BM_SignaturePng(benchmark::State &state)
{
    const int strokes = int(state.range(0));
    const SignatureDrawing drawing = signature(strokes);
    std::vector<double> times;
    qsizetype bytes = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> stored = SignaturePad::png(drawing);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        // Base64 is plain ASCII, so the string's length equals its byte count. A drawing that
        // yields no PNG is reported as 0 bytes.
        bytes = stored ? stored->size() : 0;
        state.SetIterationTime(times.back() / 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Signature of " << strokes << " strokes to its stored PNG: median " << median(times)
              << " ms, " << bytes << " bytes of Base64" << (strokes == 500 ? " (target under 100 ms)" : "")
              << "\n";
}
BENCHMARK(BM_SignaturePng)
    ->Arg(50)
    ->Arg(500)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(5));

// Save pressed on a new note until the sheet has closed, against the stand-in on loopback (the
// store is locked, so no list reload follows).
void BM_VaultEditorSave(benchmark::State &state)
{
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // Set only after the sign-in check, so the early return above has no override to undo.
    AppPhase::shared().setActiveForTesting(true);
    VaultStore store;
    std::vector<double> times;
    int round = 0;
    for (auto _ : state) {
        // QPointer turns null if the editor is deleted, which lets the wait below accept either a
        // deleted or a hidden sheet without touching freed memory.
        QPointer<VaultEditor> editor = new VaultEditor(store, VaultKind::Note, std::nullopt, {});
        editor->show();
        editor->setValue(u"title"_s, u"Note %1"_s.arg(++round));
        QElapsedTimer clock;
        clock.start();
        editor->save();
        waitFor([&editor] { return editor.isNull() || !editor->isVisible(); }, 10000);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(times.back() / 1000);
        // Objects released with deleteLater() would otherwise linger between passes. Running those
        // deletions here, after the clock was read, keeps them out of the sample.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    AppPhase::shared().setActiveForTesting(std::nullopt);
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = median(times);
    std::cout << "Vault editor Save to the sheet closed (one post): median " << median(times) << " ms (best "
              << times.front() << ", worst " << times.back() << ")\n";
}
BENCHMARK(BM_VaultEditorSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace

} // namespace vault_editor_bench
