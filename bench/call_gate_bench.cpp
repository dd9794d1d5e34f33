#include <QByteArray>
#include <QtEndian>

#include <cmath>

#include <benchmark/benchmark.h>

#include "call/call_barge_gate.h"

namespace {

// Synthetic wire audio at a level of `dB`: a square wave, whose RMS is its height.
QByteArray gateTone(double dB, double seconds)
{
    const auto height = qint16(std::lround(32768.0 * std::pow(10.0, dB / 20.0)));
    const auto frames = qsizetype(std::lround(seconds * 24000));
    QByteArray bytes(frames * 2, Qt::Uninitialized);
    for (qsizetype at = 0; at < frames; ++at)
        qToLittleEndian(qint16(at % 2 ? -height : height), bytes.data() + at * 2);
    return bytes;
}

// What the gate costs per 100 ms chunk on the main thread: range(0) 0 is echo sent as silence
// (the zero-filled buffer), 1 an open gate letting the user's voice through.
void BM_BargeGateChunk(benchmark::State &state)
{
    const bool open = state.range(0) == 1;
    CallBargeGate gate;
    gate.process(gateTone(-50, 0.1), true, 0);
    const QByteArray chunk = gateTone(open ? -25 : -45, 0.1);
    double now = 0.1;
    for (auto _ : state) {
        now += 0.1;
        benchmark::DoNotOptimize(gate.process(chunk, true, now));
    }
    state.counters["opened"] = gate.opened();
}
BENCHMARK(BM_BargeGateChunk)->Arg(0)->Arg(1);

// Barge-in reaction on synthetic chunks of range(0) ms: a second of the agent's echo at −50 dB,
// then the user at −25 dB. Reported in stream time: from the onset of the user's voice, and from
// the moment the first chunk of it is handed over, to the moment the first byte of it goes out.
void BM_BargeInReaction(benchmark::State &state)
{
    const double chunkSeconds = double(state.range(0)) / 1000.0;
    const QByteArray echo = gateTone(-50, chunkSeconds);
    const QByteArray voice = gateTone(-25, chunkSeconds);
    double fromOnset = 0;
    for (auto _ : state) {
        CallBargeGate gate;
        double now = 0;
        for (double played = 0; played < 1.0; played += chunkSeconds) {
            now += chunkSeconds;
            gate.process(echo, true, now);
        }
        const double onset = now;
        for (int chunks = 1; chunks < 100; ++chunks) {
            now += chunkSeconds; // a chunk is handed over once all of it is recorded
            if (!gate.process(voice, true, now).isEmpty()) {
                fromOnset = now - onset;
                break;
            }
        }
    }
    state.counters["reaction_ms"] = fromOnset * 1000.0;
    state.counters["after_first_chunk_ms"] = (fromOnset - chunkSeconds) * 1000.0;
}
BENCHMARK(BM_BargeInReaction)->Arg(100)->Arg(50)->Arg(20)->Arg(10);

} // namespace
