/*
 * Measures the processor time of the coach's two frequent dictation calls: taking in one audio
 * buffer on an audio thread, and one tick on the main thread. A fake recogniser stands in for the
 * real one and must be registered before the dictation is made, and the dictation is destroyed
 * before the fake is removed. Each benchmark runs 2,000 calls per iteration, times them one by one
 * and reports the median with the worst.
 */
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "coach/coach_dictation.h"
#include "core/clock.h"
#include "platform/speech_recognizer.h"

using namespace Qt::StringLiterals;

namespace coach_dictation_bench {

namespace {

// Reads the clock of the thread that calls it, so both readings around a call must be made on the
// thread that does the work.
double dictationThreadMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Takes a copy, so sorting leaves the caller's samples in the order they were measured.
double dictationMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return median(values);
}

// 100 ms of speech-like 16 kHz mono s16le.
QByteArray dictationTenth()
{
    QByteArray bytes(1600 * 2, '\0');
    for (int i = 0; i < 1600; ++i) {
        // The peak of 9,000 fits well within 16 bits. 220 Hz makes 22 whole waves in a tenth of a
        // second, so the same buffer can be fed over and over without a jump at the seam.
        const auto sample = qint16(9000 * std::sin(2.0 * M_PI * 220.0 * i / 16000.0));
        std::memcpy(bytes.data() + i * 2, &sample, sizeof sample);
    }
    return bytes;
}

// The fake answers at once, so the task has finished when this returns.
QCoro::Task<> dictationInto(std::unique_ptr<CoachDictation> &made)
{
    std::unique_ptr<CoachDictation> dictation = co_await CoachDictation::make(u"en"_s);
    made = std::move(dictation);
}

std::unique_ptr<CoachDictation> dictationMade()
{
    std::unique_ptr<CoachDictation> made;
    // The returned task is not awaited. That works only because the fake lets it finish within
    // this call: the task writes through a reference to the local pointer, which is gone after the
    // return. Null means that no dictation could be made, and both callers check for it.
    dictationInto(made);
    return made;
}

// hear() on an audio thread of its own for one 100 ms buffer, while dictation runs and its
// request takes the audio.
void BM_CoachDictationHear(benchmark::State &state)
{
    SpeechRecognizer::Fake fake;
    SpeechRecognizer::setFakeForTesting(&fake);
    std::unique_ptr<CoachDictation> dictation = dictationMade();
    if (!dictation) {
        state.SkipWithError("no recogniser");
        SpeechRecognizer::setFakeForTesting(nullptr);
        return;
    }
    dictation->start();
    const QByteArray tenth = dictationTenth();
    CoachDictation::Ears ears = dictation->ears();
    std::vector<double> us;
    for (auto _ : state) {
        // The readings are taken inside the thread, so starting and joining it costs nothing in
        // the figures. Only this thread touches the list until the join, after which the main
        // thread may read it.
        std::thread audio([&] {
            for (int i = 0; i < 2000; ++i) {
                const double from = dictationThreadMs();
                ears(tenth);
                us.push_back((dictationThreadMs() - from) * 1000.0);
            }
        });
        audio.join();
        // Microseconds to seconds: a median of 50 is reported as 0.00005.
        state.SetIterationTime(dictationMedian(us) / 1e6);
    }
    state.counters["hear_us"] = dictationMedian(us);
    std::cout << "Coach dictation: hear() of one 100 ms buffer on the audio thread: median "
              << dictationMedian(us) / 1000.0 << " ms, worst "
              << *std::max_element(us.begin(), us.end()) / 1000.0
              << " ms of processor time (target under 0.1 ms)\n";
    dictation.reset();
    SpeechRecognizer::setFakeForTesting(nullptr);
}
BENCHMARK(BM_CoachDictationHear)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(runs(1));

// One tick on the main thread with a sentence being heard and three cut runs waiting for their
// final texts: nothing to cut or hand on, which is most ticks.
void BM_CoachDictationTick(benchmark::State &state)
{
    SpeechRecognizer::Fake fake;
    SpeechRecognizer::setFakeForTesting(&fake);
    Clock::shared().setScale(1000); // its own clock stays out of the way
    std::unique_ptr<CoachDictation> dictation = dictationMade();
    if (!dictation) {
        state.SkipWithError("no recogniser");
        // The clock is shared by the process, so its scale is put back on this early way out as
        // well as at the end.
        Clock::shared().setScale(1.0);
        SpeechRecognizer::setFakeForTesting(nullptr);
        return;
    }
    dictation->start();
    // Each round gives the newest request a text of 200 characters and then finishes it, leaving
    // one more run waiting. The final texts are never sent, so the runs stay open.
    for (int i = 0; i < 3; ++i) {
        fake.answer(fake.requests() - 1, QString(200, u'w'));
        // No event loop runs between these calls, so whatever the answer has posted is delivered
        // by hand before the run is finished.
        QCoreApplication::sendPostedEvents();
        dictation->finish();
    }
    // A fourth text, left unfinished, is the sentence being heard during the ticks.
    fake.answer(fake.requests() - 1, u"so what about the price of"_s);
    QCoreApplication::sendPostedEvents();
    std::vector<double> us;
    for (auto _ : state) {
        // No posted events are handled inside this loop, so no new text arrives between ticks and
        // they all meet the same standing load.
        for (int i = 0; i < 2000; ++i) {
            const double from = dictationThreadMs();
            dictation->tick();
            us.push_back((dictationThreadMs() - from) * 1000.0);
        }
        state.SetIterationTime(dictationMedian(us) / 1e6);
    }
    state.counters["tick_us"] = dictationMedian(us);
    // The number of waiting runs is printed as a check on the set-up: it is 3 if the ticks have
    // closed none of them.
    std::cout << "Coach dictation: one tick on the main thread: median " << dictationMedian(us) / 1000.0
              << " ms, worst " << *std::max_element(us.begin(), us.end()) / 1000.0
              << " ms of processor time (target under 0.5 ms); runs waiting " << dictation->closing().size()
              << "\n";
    dictation.reset();
    Clock::shared().setScale(1.0);
    SpeechRecognizer::setFakeForTesting(nullptr);
}
BENCHMARK(BM_CoachDictationTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(runs(1));

} // namespace

} // namespace coach_dictation_bench
