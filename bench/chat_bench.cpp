#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/app_paths.h"
#include "core/decode.h"
#include "net/session_link.h"
#include "chat/chat_store.h"
#include "chat/transcript.h"
#include "standin/chat_demo.h"

using namespace Qt::StringLiterals;

namespace {

// The demo's 10,000-message chat, as the service would send it.
QList<ChatMessage> demoChat(qint64 from, qint64 to)
{
    QList<ChatMessage> messages;
    messages.reserve(qsizetype(to - from + 1));
    for (qint64 seq = from; seq <= to; ++seq)
        messages.append(ChatMessage::decode(Json(standin::demoMessage(standin::ChatMix::Main, seq))));
    return messages;
}

MessagesFeed pageOf(QList<ChatMessage> messages)
{
    MessagesFeed page;
    page.ok = true;
    page.cursor = messages.isEmpty() ? 0 : messages.last().seq;
    page.messages = std::move(messages);
    return page;
}

// A signed-in user and an app data folder of the benchmark's own.
struct Signed
{
    QTemporaryDir data;
    Signed()
    {
        AppPaths::setDataForTesting(data.path());
        SessionLink::shared().user = [] { return u"demo"_s; };
        SessionLink::shared().cookie = [] { return u"bench"_s; };
        ChatStore::resetForTesting();
    }
    ~Signed()
    {
        ChatStore::resetForTesting();
        SessionLink::shared() = SessionLink();
    }
};

// Times taking `next` into a store that holds `base`, made anew outside the timing each round.
void timeAbsorbing(benchmark::State &state, const MessagesFeed &base, const MessagesFeed &next)
{
    Signed signedIn;
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore::resetForTesting();
        ChatStore &store = ChatStore::shared();
        store.activate();
        store.absorb(base, true);
        // The writer's encoding of this round's file would share the caches with what is timed.
        Transcript::settleForTesting();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.absorb(next, false));
    }
}

void absorbFiveHundredIntoTenThousand(benchmark::State &state)
{
    timeAbsorbing(state, pageOf(demoChat(1, 10000)), pageOf(demoChat(10001, 10500)));
}
BENCHMARK(absorbFiveHundredIntoTenThousand)->Unit(benchmark::kMillisecond)->Iterations(30);

void orderTenThousand(benchmark::State &state)
{
    QList<ChatMessage> messages = demoChat(1, 10000);
    // Arrived out of order, as pages of several sources do.
    std::reverse(messages.begin(), messages.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatStore::ordered(messages, {}));
}
BENCHMARK(orderTenThousand)->Unit(benchmark::kMillisecond);

void hydrateTenThousand(benchmark::State &state)
{
    Signed signedIn;
    const QString file = Transcript::file(u"demo"_s, 5);
    const QByteArray bytes = Transcript::encode(demoChat(1, 10000));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.close();
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore::resetForTesting();
        state.ResumeTiming();
        ChatStore::shared().activate(); // reads the outbox and the transcript
    }
}
BENCHMARK(hydrateTenThousand)->Unit(benchmark::kMillisecond);

// What the store does on the main thread before the transcript write leaves it: an empty page
// that moves the cursor past the last cached message makes the store file all 10,000 again.
void persistMainThreadTenThousand(benchmark::State &state)
{
    MessagesFeed base = pageOf(demoChat(1, 10000));
    base.cursor = 9999;
    MessagesFeed nudge = pageOf({});
    nudge.cursor = 10000;
    timeAbsorbing(state, base, nudge);
}
BENCHMARK(persistMainThreadTenThousand)->Unit(benchmark::kMillisecond)->Iterations(30);

// Lanes of finished runs, each with a few summaries and steps, half of them of one task twice.
QList<ChatLane> historyOf(int count)
{
    QList<ChatLane> lanes;
    for (int i = 0; i < count; ++i) {
        ChatLane lane;
        lane.id = u"run_%1"_s.arg(i);
        lane.label = u"#%1"_s.arg(i / 2 + 1);
        lane.after = i + 1;
        lane.finished = true;
        lane.record(u"Reading the report %1\n🔧 search ← quarterly report\nWriting the summary"_s.arg(i));
        lane.eventCursor = i;
        lanes.append(lane);
    }
    return lanes;
}

void coalesceFiveThousand(benchmark::State &state)
{
    const QList<ChatLane> lanes = historyOf(5000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatLane::coalesced(lanes));
}
BENCHMARK(coalesceFiveThousand)->Unit(benchmark::kMillisecond);

QList<ActivityUpdate> recordsOf(int count, int runs)
{
    QList<ActivityUpdate> records;
    for (int i = 0; i < count; ++i) {
        ActivityUpdate update;
        update.seq = 10000 + i;
        update.id = u"run_live_%1"_s.arg(i % runs);
        update.label = u"#%1"_s.arg(900 + i % runs);
        update.text = u"Step %1 of the job\n⏳ 00:%2"_s.arg(i).arg(i % 60);
        update.after = 10000;
        records.append(update);
    }
    return records;
}

void replayTwoThousandOntoHundredTwenty(benchmark::State &state)
{
    const QList<ChatLane> lanes = historyOf(120);
    const QList<ActivityUpdate> records = recordsOf(2000, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChatLane::replayed(records, lanes));
}
BENCHMARK(replayTwoThousandOntoHundredTwenty)->Unit(benchmark::kMillisecond);

void buildRowsTenThousandWithHundredTwentyLanes(benchmark::State &state)
{
    Signed signedIn;
    ChatStore &store = ChatStore::shared();
    store.activate();
    store.absorb(pageOf(demoChat(1, 10000)), true);
    for (const ChatLane &lane : historyOf(120))
        store.archive(lane);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.buildRows());
}
BENCHMARK(buildRowsTenThousandWithHundredTwentyLanes)->Unit(benchmark::kMillisecond);

// The main thread's share of an activity page of 200 records: everything but the replay, which
// runs on a worker (the event loop turns until the page is applied).
void applyActivityPageOfTwoHundred(benchmark::State &state)
{
    Signed signedIn;
    const MessagesFeed base = pageOf(demoChat(1, 300));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ChatStore::resetForTesting();
        ChatStore &store = ChatStore::shared();
        store.activate();
        store.absorb(base, true);
        for (const ChatLane &lane : historyOf(120))
            store.archive(lane);
        auto page = std::make_shared<MessagesFeed>(pageOf({}));
        page->activity = recordsOf(200, 4);
        page->activityCursor = 10200 + round++;
        state.ResumeTiming();
        bool done = false;
        QCoro::connect(store.absorbActivity(page), &store, [&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(applyActivityPageOfTwoHundred)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
