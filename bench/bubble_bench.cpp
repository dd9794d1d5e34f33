/*
 * Measures how long the chat's bubble delegate takes to size one message, with the text size memo
 * either emptied or already filled. Bench first points the process-wide paths, session and chat
 * store at a temporary directory and a demo user, and puts the session and store back at the end.
 * Each round then sends the same thousand rows through a new model, view and delegate, timing
 * every sizeHint call alone. The memo outlives those objects, and that is what sets the warm case
 * apart from the cold one.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_median.h"
#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/text_size_memo.h"
#include "net/session_link.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/reading_hold.h"

using namespace Qt::StringLiterals;

namespace bubble_bench {

namespace {

// A thousand messages of every kind a chat holds: plain and long texts, Hebrew and Russian,
// quotes, task answers, tables, links to videos, files and errors.
QList<ChatRow> mixedRows()
{
    const QStringList texts {
        u"Short answer."_s,
        u"A longer answer that wraps over several lines in a bubble of ordinary width, with **bold** words, "
        "`code` and a link to https://example.com/docs/start so that the layout has runs of every style."_s,
        u"שלום! הפגישה נקבעה ליום שלישי בשעה 10:00, והזמנתי את כולם."_s,
        u"Готово: отчёт отправлен, копия лежит в папке проекта."_s,
        u"Intro line\n\n| Name | Count | Note |\n|---|---|---|\n| alpha | 1 | `x` |\n| beta | 22 | fine |\n\nOutro line"_s,
        u"Watch https://youtu.be/dQw4w9WgXcQ and https://www.youtube.com/watch?v=9bZkp7q19f0"_s,
        u"Here is the file [attachment: bench-file-1]"_s,
    };
    QList<ChatRow> rows;
    for (int i = 0; i < 1000; ++i) {
        ChatMessage message;
        message.seq = i + 1;
        message.role = i % 3 == 0 ? u"user"_s : u"assistant"_s;
        // The number at the end makes every text different, so no two of the thousand rows share
        // one, though only seven texts are used.
        message.text = texts[i % texts.size()] + u" #"_s + QString::number(i);
        message.createdAt = 1700000000 + i * 60;
        if (i % 5 == 0)
            message.replyToText = u"The message this one answers, quoted in two lines at most."_s;
        // The texts are also picked by i % 7, so a task number always lands on the long answer in
        // several styles: row 1 gets task 101, row 8 task 108.
        if (i % 7 == 1)
            message.taskNo = QString::number(100 + i);
        if (i % 11 == 2)
            message.kind = u"error"_s;
        rows.append(ChatRow {message});
    }
    return rows;
}

// Holds the test surroundings for as long as it lives, so it has to be created before
// ChatStore::shared() is asked for. The directory is a member and goes only after the destructor's
// body, so it is still there when the store is reset.
struct Bench
{
    QTemporaryDir data;
    Bench()
    {
        // Set before the store is reset, so that a store made afterwards finds the temporary
        // directory as its data path.
        AppPaths::setDataForTesting(data.path());
        SessionLink::shared().user = [] { return u"demo"_s; };
        SessionLink::shared().cookie = [] { return QString(); };
        ChatStore::resetForTesting();
    }
    ~Bench()
    {
        ChatStore::resetForTesting();
        SessionLink::shared() = SessionLink();
    }
};

// Lays out every row through a fresh delegate (so each row's content is built again) and gives
// the time of each, in milliseconds.
std::vector<double> layOutAll(ChatStore &store, const QList<ChatRow> &rows)
{
    ChatListModel model(store);
    ChatRows shown;
    // Rows and ids are parallel lists: entry n of one belongs to entry n of the other.
    for (const ChatRow &row : rows) {
        shown.rows.append(row);
        shown.ids.append(row.id());
    }
    model.setShown(shown, false, false);
    QListView view;
    view.resize(760, 560);
    view.setModel(&model);
    ReadingHold hold;
    // The view is the delegate's parent and deletes it; setItemDelegate alone takes no ownership.
    auto *delegate = new BubbleDelegate(&view, model, store, hold);
    view.setItemDelegate(delegate);
    std::vector<double> times;
    times.reserve(size_t(rows.size()));
    const QStyleOptionViewItem option;
    for (int at = 0; at < model.rowCount(); ++at) {
        const QModelIndex index = model.index(at);
        // The model can hold rows of other kinds, which are left out so that the figures are for
        // messages only.
        if (model.kind(at) != ChatListModel::Kind::Message)
            continue;
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(delegate->sizeHint(option, index));
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return times;
}

void BM_BubbleLayout(benchmark::State &state)
{
    Bench bench;
    ChatStore &store = ChatStore::shared();
    const QList<ChatRow> rows = mixedRows();
    const bool warm = state.range(0) == 1;
    std::vector<double> all;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied in both cases, so a warm round starts with just what the untimed pass below puts
        // in and not with leftovers of earlier rounds.
        TextSizeMemo::forgetAll();
        if (warm)
            layOutAll(store, rows);
        // Works off events left by the setup while the timing is paused, so they do not fall into
        // the measured part.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // The library's own time covers this whole call, model and view included; the per-bubble
        // counters come from the returned times alone.
        const std::vector<double> times = layOutAll(store, rows);
        all.insert(all.end(), times.begin(), times.end());
    }
    state.counters["median_ms_per_bubble"] = median(all);
    std::sort(all.begin(), all.end());
    // The index needs the sorted list: five rounds of 1,000 messages give 5,000 times, and 5000 *
    // 95 / 100 picks entry 4750. An empty list gives 0.
    state.counters["p95_ms_per_bubble"] = all.empty() ? 0 : all[all.size() * 95 / 100];
    state.SetLabel(warm ? "warm memo" : "cold");
}
BENCHMARK(BM_BubbleLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(runs(5));

} // namespace

} // namespace bubble_bench
