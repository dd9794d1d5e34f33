#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>

#include "bench/bench_runs.h"
#include "core/graphemes.h"
#include "work/files/project_notes_view.h"

using namespace Qt::StringLiterals;

namespace {

// A note of 30,000 emoji: 60,000 code units, every one of them past the no-count shortcut.
QString emojiNote()
{
    QString note;
    note.reserve(60002);
    for (int i = 0; i < 30000; ++i)
        note += u"😀"_s;
    return note;
}

// What the edit sheet does on each keystroke: the editor's text, then whether it is within the limit.
void BM_NotesLimitOnEachKeystroke(benchmark::State &state)
{
    QPlainTextEdit editor;
    editor.setPlainText(emojiNote());
    editor.moveCursor(QTextCursor::End);
    double slowest = 0;
    bool fits = false;
    for (auto _ : state) {
        editor.insertPlainText(u"😀"_s); // the keystroke itself is not timed
        QElapsedTimer timer;
        timer.start();
        fits = ProjectNotesView::fits(editor.toPlainText());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        editor.textCursor().deletePreviousChar();
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    benchmark::DoNotOptimize(fits);
    std::cout << "notes limit of a 30,000-emoji note per keystroke: slowest " << slowest * 1000
              << " ms (target under 2 ms)\n";
}
BENCHMARK(BM_NotesLimitOnEachKeystroke)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(runs(200));

// The count alone, over the same note.
void BM_NotesGraphemeCount(benchmark::State &state)
{
    const QString note = emojiNote();
    qsizetype counted = 0;
    for (auto _ : state)
        counted = Graphemes::count(note);
    benchmark::DoNotOptimize(counted);
}
BENCHMARK(BM_NotesGraphemeCount)->Unit(benchmark::kMicrosecond);

} // namespace
