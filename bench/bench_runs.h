#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

// The iterations of a benchmark registered to run `n` times: `n`, or one in the smoke pass
// (QV_BENCH_SMOKE set, bench/smoke.py), which checks that every benchmark still runs and loads what
// it times, not its figures.
inline benchmark::IterationCount runs(benchmark::IterationCount n)
{
    static const bool smoke = qEnvironmentVariableIsSet("QV_BENCH_SMOKE");
    return smoke ? 1 : n;
}
