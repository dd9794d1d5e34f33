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
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.absorb(next, false));
    }
}

void absorbFiveHundredIntoTenThousand(benchmark::State &state)
{
    timeAbsorbing(state, pageOf(demoChat(1, 10000)), pageOf(demoChat(10001, 10500)));
}
BENCHMARK(absorbFiveHundredIntoTenThousand)->Unit(benchmark::kMillisecond);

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
BENCHMARK(persistMainThreadTenThousand)->Unit(benchmark::kMillisecond);

} // namespace
