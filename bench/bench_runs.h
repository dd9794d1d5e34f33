#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

// The iterations of a benchmark registered to run `n` times: `n`, or one in the smoke pass
// (QV_BENCH_SMOKE set, bench/smoke.py), which checks that every benchmark still runs and loads what
// it times, not its figures.
inline bool smokePass()
{
    static const bool smoke = qEnvironmentVariableIsSet("QV_BENCH_SMOKE");
    return smoke;
}

inline benchmark::IterationCount runs(benchmark::IterationCount n)
{
    return smokePass() ? 1 : n;
}

// A size a benchmark sets itself (items made, updates streamed, a span watched idle): `full`, or
// `small` in the smoke pass, where each path has to run once and no figure is read.
template <typename T> T smokeOr(T full, T small)
{
    return smokePass() ? small : full;
}
