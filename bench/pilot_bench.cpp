/*
 * Two benchmarks of the chat page: how long a full read of the screen takes, and how much
 * main-thread time a listening voice pilot uses. Both point the app's data at a temporary folder,
 * reset the shared ChatStore, activate it and fill it from demoPage before a ChatView is built on
 * it. The store, the session link, the pilot and the fake devices are process-wide, so the order
 * of setup and teardown matters to whatever runs next in the same process.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/decode.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/microphone.h"
#include "platform/speech.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "chat/pilot/screen_reader.h"
#include "chat/pilot/voice_pilot.h"
#include "standin/chat/chat_demo.h"
#include "standin/chat/pilot_line.h"
#include "standin/standin.h"
#include "bench/bench_service.h"

using namespace Qt::StringLiterals;

namespace {

// Both ends are included: demoPage(1, 400) gives 400 messages and a cursor of 400. With `from`
// above `to` the page is empty, yet still ok and with its cursor at `to`.
MessagesFeed demoPage(qint64 from, qint64 to)
{
    MessagesFeed page;
    page.ok = true;
    for (qint64 seq = from; seq <= to; ++seq)
        page.messages.append(ChatMessage::decode(Json(standin::demoMessage(standin::ChatMix::Main, seq))));
    page.cursor = to;
    return page;
}

// The chat page, tall enough to draw 80 rows with the composer under them, read whole.
void BM_ReadChatScreen(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    // These functions are set on the one shared link, and the assignment of a new SessionLink at
    // the end takes them away again.
    SessionLink::shared().user = [] { return u"demo"_s; };
    SessionLink::shared().cookie = [] { return QString(); };
    ChatStore::resetForTesting();
    ChatStore &store = ChatStore::shared();
    store.activate();
    store.absorb(demoPage(1, 400), true);
    {
        // The view works on the store by reference, so this inner scope ends its life before the
        // store is reset below.
        ChatView view(store);
        view.resize(760, 12000);
        view.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Older rows paged in until 80 of them are drawn.
        for (int paged = 0; paged < 6 && view.list()->model()->rowCount() < 84; ++paged) {
            // One click per pass, on the first visible button, then a round of events so that the
            // list can grow before its rows are counted again. Six passes are the limit, so the
            // loop ends even if the count never reaches 84.
            for (QPushButton *button : view.findChildren<QPushButton *>(u"chat.earlier"_s)) {
                if (button->isVisible()) {
                    button->click();
                    break;
                }
            }
            QCoreApplication::processEvents();
        }
        view.list()->scrollToBottom();
        QCoreApplication::processEvents();
        view.list()->viewport()->repaint();
        // Both counts are overwritten in each pass, so the counters report the last read.
        int items = 0;
        int rows = 0;
        for (auto _ : state) {
            const ScreenShot shot = ScreenReader::read(&view);
            items = int(shot.items.size());
            rows = int(std::count_if(shot.items.begin(), shot.items.end(),
                [](const ScreenItem &item) { return item.ident.startsWith(u"chat.message."_s); }));
            benchmark::DoNotOptimize(shot);
        }
        state.counters["items"] = items;
        state.counters["rows"] = rows;
    }
    ChatStore::resetForTesting();
    SessionLink::shared() = SessionLink();
}
BENCHMARK(BM_ReadChatScreen)->Unit(benchmark::kMillisecond)->Iterations(runs(50));

// Main-thread time per second of a pilot that listens: ten microphone chunks a second go out as
// audio frames, and once a second the screen is read to see whether it changed. The stand-in runs
// on a thread of its own so that only the app's work is counted.
void BM_PilotListeningMainThread(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Speaker::Fake voice;
    Speaker::setFakeForTesting(&voice);
    Capture::Fake mic;
    Capture::setFakeForTesting(&mic);

    BenchService service;
    // A greeting would leave the pilot speaking.
    service.with([](Standin &standin) { standin.state<PilotLine>().greeting.clear(); });

    ChatStore::resetForTesting();
    ChatStore &store = ChatStore::shared();
    store.activate();
    store.absorb(demoPage(1, 200), true);
    ChatView view(store);
    view.resize(760, 900);
    view.show();
    view.activateWindow();
    QCoreApplication::processEvents();

    VoicePilot &pilot = VoicePilot::shared();
    pilot.start();
    waitFor([&] { return pilot.phase().kind == VoicePilot::Phase::Kind::Listening; });

    const QByteArray chunk(4800, '\x11');
    double perSecond = 0;
    for (auto _ : state) {
        // The device thread reads this flag while the main thread writes it, hence the atomic.
        // Thirty chunks 100 ms apart last about the 3000 ms that are measured. The join must come
        // before the pass ends, because the thread uses `done` by reference; after the flag is set
        // it waits out one sleep at most.
        std::atomic<bool> done = false;
        std::thread device([&] {
            for (int i = 0; i < 30 && !done; ++i) {
                mic.feed(chunk);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        perSecond = mainThreadMsPerSecond(3000);
        done = true;
        device.join();
    }
    state.counters["main_ms_per_s"] = perSecond;
    // A 0 here tells that the pilot had left the listening phase by the end, so the time is not
    // that of a listening pilot.
    state.counters["listening"] = pilot.phase().kind == VoicePilot::Phase::Kind::Listening ? 1 : 0;

    // The pilot is shared and outlives this function, so it is stopped while the view, the service
    // and the fake microphone still exist.
    pilot.stop();
    ChatStore::resetForTesting();
    Capture::setFakeForTesting(nullptr);
}
BENCHMARK(BM_PilotListeningMainThread)->Unit(benchmark::kSecond)->Iterations(runs(1));

} // namespace
