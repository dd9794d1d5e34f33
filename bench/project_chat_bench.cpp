#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "kit/page_stack.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_demo.h"
#include "standin/chat/chat_state.h"
#include "work/projects/project_chat_view.h"
#include "work/records/project_chat_link.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 benchProject = 9;
constexpr int cachedMessages = 2000;
constexpr int transcriptVersion = 5; // the chat store's transcript format

// A project-messages row tapped: from the push of the project's chat to the first paint of its
// rows, with 2,000 messages in the chat's copy on disk and the service answering as usual.
void BM_ProjectChatTapToPaint(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    BenchService service;
    // What work::install() sets at start-up: the row opens the chat through the same link.
    ProjectChatLink::setOpener(&ProjectChatView::openOver);
    QList<ChatMessage> messages;
    for (qint64 seq = 1; seq <= cachedMessages; ++seq)
        messages.append(ChatMessage::decode(Json(standin::demoMessage(standin::ChatMix::Garden, seq))));
    const QString file = Transcript::file(ChatScope {benchProject}.storageKey(u"demo"_s), transcriptVersion);
    if (file.isEmpty() || !AppPaths::writeWhole(file, Transcript::encode(messages))) {
        state.SkipWithError("the transcript could not be written");
        return;
    }
    for (auto _ : state) {
        ChatStore::resetForTesting();
        const auto seconds = secondsToPaint({560, 900}, u"chat.rows"_s,
            [](QWidget *root) { ProjectChatLink::open(root, benchProject, u"Garden"_s, std::nullopt); });
        if (!seconds) {
            state.SkipWithError("the project chat never painted its rows");
            break;
        }
        state.SetIterationTime(*seconds);
        state.counters["shown_messages"] = double(ChatStore::project(benchProject).messages().size());
    }
    ChatStore::resetForTesting();
    Transcript::settleForTesting();
    AppPaths::setDataForTesting({});
}
BENCHMARK(BM_ProjectChatTapToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace
