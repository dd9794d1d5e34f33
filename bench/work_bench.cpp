#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/defaults.h"
#include "work/task_steps.h"

using namespace Qt::StringLiterals;

namespace {

// A batch of 350 new keys merged into a table already holding 300 lines, the stored table
// written as the table changes.
void BM_MergeBatchIntoFullTable(benchmark::State &state)
{
    QTemporaryDir data;
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    TaskSteps::Table full;
    for (int i = 0; i < 300; ++i)
        full.insert(u"p-%1"_s.arg(i), {i % 7, 7, u"Comparing the quotes of round %1"_s.arg(i)});
    TaskSteps::Table batch;
    for (int i = 0; i < 350; ++i)
        batch.insert(u"w-run_%1"_s.arg(i), {i % 5, 5, u"Reading the bank's export, part %1"_s.arg(i)});
    for (auto _ : state) {
        state.PauseTiming();
        TaskSteps::resetForTesting();
        Defaults::remove(u"qv.tasksteps.lines"_s);
        TaskSteps::shared().merge(full);
        state.ResumeTiming();
        TaskSteps::shared().merge(batch);
    }
    state.counters["lines"] = double(TaskSteps::shared().lines().size());
    Defaults::remove(u"qv.tasksteps.lines"_s);
    TaskSteps::resetForTesting();
    Defaults::useFileForTesting({});
}
BENCHMARK(BM_MergeBatchIntoFullTable)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
