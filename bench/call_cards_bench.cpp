#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_runs.h"
#include "call/call.h"
#include "call/call_audio.h"
#include "call/call_card_sections.h"
#include "call/call_card_source.h"
#include "call/call_console.h"
#include "call/call_view.h"
#include "call/lightning_search_card.h"
#include "call/voice_card.h"
#include "call/voice_trace_card.h"
#include "call/voice_tuning.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "platform/audio_session.h"
#include "platform/microphone.h"
#include "platform/pcm_player.h"
#include "standin/call_routes.h"
#include "bench/bench_service.h"

using namespace Qt::StringLiterals;

namespace callCardsBench {

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop, sleeping while it has nothing to do, until `done` or `ms` pass.
bool idleUntil(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5));
    return values.at(at);
}

// The audio layers of a machine without sound devices, for as long as a benchmark runs.
class QuietAudio
{
public:
    QuietAudio()
    {
        VoiceTuning::shared().resetForTesting();
        AudioSession::shared().resetForTesting();
        AudioSession::shared().setDevicesForTesting(
            {{AudioSession::InputPort::BuiltInMic, u"Built-in Audio"_s, "alsa_input.builtin"}},
            {{AudioSession::Port::Speaker, u"Built-in Audio"_s, "alsa_output.builtin"}});
        Capture::setFakeForTesting(&m_microphone);
        PcmPlayer::setFakeForTesting(&m_speaker);
    }
    ~QuietAudio()
    {
        PcmPlayer::setFakeForTesting(nullptr);
        Capture::setFakeForTesting(nullptr);
        AudioSession::shared().resetForTesting();
        VoiceTuning::shared().resetForTesting();
    }

private:
    Capture::Fake m_microphone;
    PcmPlayer::Fake m_speaker;
};

// A busy call's script: five tasks of 60 tool events each (which also fill the trace to its
// 200), a fast answer left running, then, a second later, the agent's answer streamed in
// `updates` pieces, twenty a second.
QList<CallLine::Cue> busyScript(int updates)
{
    QList<CallLine::Cue> cues;
    for (int task = 0; task < 5; ++task) {
        const QString job = u"job-"_s + QString::number(task);
        cues.append({0,
            {{u"type"_s, u"agent_call"_s}, {u"call_id"_s, job}, {u"job_id"_s, job},
                {u"title"_s, u"Task number "_s + QString::number(task)}}});
        for (int i = 0; i < 60; ++i)
            cues.append({0,
                {{u"type"_s, u"agent_progress"_s}, {u"job_id"_s, job},
                    {u"event_type"_s, i % 2 ? u"tool_completed"_s : u"tool_started"_s},
                    {u"text"_s, u"Tool step **"_s + QString::number(i) + u"** of a long-running task"_s},
                    {u"event_id"_s, job + u'-' + QString::number(i)}}});
    }
    cues.append({0,
        {{u"type"_s, u"fast_response_started"_s}, {u"call_id"_s, u"fast-1"_s},
            {u"query"_s, u"Weather in Lisbon"_s}}});
    cues.append({0,
        {{u"type"_s, u"fast_response_progress"_s}, {u"call_id"_s, u"fast-1"_s},
            {u"stage"_s, u"searching"_s}}});
    // A second for the busy cards to be drawn, so that the frames measured are the stream's.
    cues.append({1000, {{u"type"_s, u"turn_started"_s}}});
    for (int i = 0; i < updates; ++i)
        cues.append({50, {{u"type"_s, u"bot_text"_s}, {u"text"_s, u"and then some more words "_s}}});
    return cues;
}

// The pieces of the answer that reached the transcript.
int streamed(const Call &call)
{
    const auto &lines = call.state().lines;
    return lines.isEmpty() ? 0
                           : int(lines.last().text.size() / QStringView(u"and then some more words ").size());
}

// The main thread's CPU time, summed per window of `windowMs`, as a timer samples it.
class CpuWindows
{
public:
    explicit CpuWindows(int windowMs)
    {
        m_last = threadCpuMs();
        QObject::connect(&m_tick, &QTimer::timeout, &m_tick, [this] {
            const double now = threadCpuMs();
            m_cpu.push_back(now - m_last);
            m_last = now;
        });
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.start(windowMs);
    }
    const std::vector<double> &windows() const { return m_cpu; }

private:
    QTimer m_tick;
    double m_last = 0;
    std::vector<double> m_cpu;
};

// The call page's cards in one tall column, every card on screen at once.
struct CardPage
{
    explicit CardPage(Call &call)
        : source(&call)
    {
        auto *inside = new QWidget;
        auto *column = new QVBoxLayout(inside);
        column->setSpacing(20);
        column->addWidget(new LightningSection(&source));
        column->addWidget(new VoiceCard(&source));
        column->addWidget(new VoiceTraceCard(&source));
        column->addWidget(new FastResponsesSection(&source));
        column->addWidget(new VoiceTasksSection(&source));
        column->addWidget(new CallConsole(&source));
        column->addStretch(1);
        area.setWidget(inside);
        area.setWidgetResizable(true);
        area.resize(460, 3200);
        area.show();
        QCoreApplication::processEvents();
    }
    CallCardSource source;
    QScrollArea area;
};

// From a streamed piece of the agent's answer reaching the engine to the page painted with it,
// while the trace holds 200 events, five terminals 60 each and the Lightning card runs.
void BM_CallCardsChangeToPaint(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    QuietAudio audio;
    BenchService service;
    const int updates = smokeOr(200, 20);
    service.with([&](Standin &standin) { standin.state<CallLine>().setScript({}, busyScript(updates)); });
    for (auto _ : state) {
        Call call(ChatScope {});
        std::vector<double> frames;
        QElapsedTimer clock;
        bool pending = false;
        QString shown;
        // Connected before the cards, so the time starts before they hear of the change.
        QObject::connect(&call, &Call::changed, &call, [&] {
            const auto &lines = call.state().lines;
            if (lines.isEmpty() || lines.last().text == shown || pending)
                return;
            shown = lines.last().text;
            pending = true;
            clock.start();
            QTimer::singleShot(0, &call, [&] {
                QCoreApplication::sendPostedEvents(); // layouts, then the window's paint
                frames.push_back(double(clock.nsecsElapsed()) / 1e6);
                pending = false;
            });
        });
        CardPage page(call);
        call.setPhaseForTesting({Call::Phase::Kind::Connecting, {}});
        call.applyRoute(true);
        call.audio().start([](QByteArray) {});
        call.connectWire();
        const double cpuBefore = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        idleUntil([&] { return call.state().lines.size() == 1 && streamed(call) >= updates; }, 30000);
        state.counters["updates"] = streamed(call);
        state.counters["cpu_share"] = (threadCpuMs() - cpuBefore) / double(wall.elapsed());
        state.counters["frames"] = double(frames.size());
        state.counters["trace"] = double(call.state().trace.size());
        state.counters["terminals"] = double(call.state().steps.size());
        state.counters["median_ms"] = percentile(frames, 0.5);
        state.counters["p95_ms"] = percentile(frames, 0.95);
        state.counters["worst_ms"] = percentile(frames, 1.0);
        call.hangUp();
    }
}
BENCHMARK(BM_CallCardsChangeToPaint)->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// The main thread's CPU time per 50 ms (one streamed piece of the agent's answer every 50 ms) on
// the call page itself, every card on screen at once, while the trace holds 200 events, five
// terminals 60 each and the Lightning card runs its clock.
void BM_CallPageStreamingWork(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    QuietAudio audio;
    BenchService service;
    const int updates = smokeOr(200, 20);
    service.with([&](Standin &standin) { standin.state<CallLine>().setScript({}, busyScript(updates)); });
    for (auto _ : state) {
        auto *view = new CallView(ChatScope {});
        PageStack stack(view, CallView::pageTitle(), u"voice"_s);
        stack.resize(460, 3600);
        stack.show();
        idleUntil([&] { return view->call() && view->call()->state().available; }, 10000);
        auto *start = view->findChild<QAbstractButton *>(u"voice.start"_s);
        if (!start || !view->call()) {
            state.SkipWithError("the call page did not become available");
            return;
        }
        Call &call = *view->call();
        start->click();
        // The busy cards first: five terminals and the full trace, then the stream.
        idleUntil([&] { return streamed(call) >= 1; }, 10000);
        CpuWindows busy(50);
        const double cpuBefore = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        idleUntil([&] { return streamed(call) >= updates; }, 30000);
        const std::vector<double> &frames = busy.windows();
        state.counters["updates"] = streamed(call);
        state.counters["cpu_share"] = (threadCpuMs() - cpuBefore) / double(wall.elapsed());
        state.counters["windows"] = double(frames.size());
        state.counters["trace"] = double(call.state().trace.size());
        state.counters["terminals"] = double(call.state().steps.size());
        state.counters["median_ms"] = percentile(frames, 0.5);
        state.counters["p95_ms"] = percentile(frames, 0.95);
        state.counters["worst_ms"] = percentile(frames, 1.0);
        call.hangUp();
    }
}
BENCHMARK(BM_CallPageStreamingWork)->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// Main-thread CPU time per second of the Lightning card's 0.1 s timer: the card on screen with
// a running answer, against the same card hidden (its timer stopped).
void BM_LightningTimerCpu(benchmark::State &state)
{
    Call::FastAnswer answer;
    answer.id = u"fast-1"_s;
    answer.query = u"Weather in Lisbon"_s;
    answer.model = u"gpt-6-luna"_s;
    answer.state = u"running"_s;
    answer.stage = u"searching"_s;
    answer.startedAt = QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *card = new LightningSearchCard;
    column->addWidget(card);
    window.resize(460, 420);
    window.show();
    card->setAnswer(answer);
    QCoreApplication::processEvents();
    const auto cpuPerSecond = [](int ms) {
        const double before = threadCpuMs();
        QElapsedTimer wall;
        wall.start();
        idleUntil([] { return false; }, ms);
        return (threadCpuMs() - before) / (double(wall.elapsed()) / 1000.0);
    };
    // 0: the timer alone (reduced motion); 1: with the icon's pulse as well.
    const bool pulse = state.range(0) == 1;
    Motion::setReduced(!pulse);
    for (auto _ : state) {
        card->show();
        const double shown = cpuPerSecond(smokeOr(3000, 300));
        const bool ticking = card->ticking();
        card->hide();
        const double hidden = cpuPerSecond(smokeOr(3000, 300));
        state.counters["cpu_ms_per_s_shown"] = shown;
        state.counters["cpu_ms_per_s_hidden"] = hidden;
        state.counters["timer_ms_per_s"] = shown - hidden;
        state.counters["ticking_while_shown"] = ticking ? 1 : 0;
        state.counters["ticking_while_hidden"] = card->ticking() ? 1 : 0;
    }
    Motion::setReduced(false);
}
BENCHMARK(BM_LightningTimerCpu)->Unit(benchmark::kMillisecond)->Iterations(runs(1))->Arg(0)->Arg(1);

} // namespace callCardsBench
