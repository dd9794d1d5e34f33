#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/defaults.h"
#include "app/session.h"
#include "work/automations/project_automations_view.h"
#include "bench/bench_service.h"

using namespace Qt::StringLiterals;

namespace project_automations_bench {

namespace {

constexpr qint64 benchProject = 7;
constexpr int availableCount = 300;

// Titles cycle through ten words, so number 10 is "Weekly 10 report for the team". Ignoring case,
// "weekly 1" occurs in 11 of the 300 titles: number 10 and the tens from 100 to 190. Changing the
// words or the count changes how much the typed text narrows.
QByteArray automationsPage()
{
    static const QStringList words {u"Weekly"_s, u"Morning"_s, u"Invoice"_s, u"Backup"_s, u"סיכום"_s,
        u"Сводка"_s, u"Rain"_s, u"Permit"_s, u"Supplier"_s, u"Digest"_s};
    QJsonArray available;
    for (int at = 0; at < availableCount; ++at)
        available.append(QJsonObject {{u"key"_s, u"auto-%1"_s.arg(at)},
            {u"title"_s, u"%1 %2 report for the team"_s.arg(words.at(at % words.size())).arg(at)},
            {u"description"_s, QString()}, {u"kind"_s, u"recurring"_s}, {u"schedule_spec"_s, u"every 3h"_s},
            {u"schedule"_s, u"כל 3 שעות"_s}, {u"timezone"_s, u"Europe/London"_s}, {u"enabled"_s, true},
            {u"next_run_at"_s, u"2026-03-01T09:30:00Z"_s}});
    return QJsonDocument(QJsonObject {{u"linked"_s, QJsonArray()}, {u"available"_s, available}})
        .toJson(QJsonDocument::Compact);
}

// The chooser open over 300 available automations; each keystroke of "weekly 1", then each
// deletion back to empty: until its rows are chosen and laid out, and until the window is painted.
void BM_ProjectAutomationsFilterAsTyped(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    BenchService service;
    const QString path = ProjectAutomationsView::path(benchProject);
    const QByteArray page = automationsPage();
    service.with([&](Standin &standin) { standin.setPage(path, page); });
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    ProjectAutomationsView view(benchProject);
    view.resize(480, 900);
    view.show();
    if (!waitFor([&] { return view.data().has_value(); })) {
        state.SkipWithError("the automations never loaded");
        return;
    }
    view.findChild<QAbstractButton *>(u"project.auto.choose"_s)->click();
    auto *search = view.findChild<QLineEdit *>(u"project.auto.search"_s);
    // Handles what opening the chooser left pending, so that the first keystroke is not charged
    // for it.
    QApplication::processEvents();

    const QString typed = u"weekly 1"_s;
    std::vector<double> filtering; // the rows chosen and laid out
    std::vector<double> frames; // and then painted
    // Both samples count from the same start, so the frame figure includes the filtering figure.
    const auto keystroke = [&](const QString &text, QElapsedTimer &clock) {
        const qint64 before = clock.nsecsElapsed();
        search->setText(text);
        // Delivers just the pending layout requests, which keeps painting out of the first sample.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        filtering.push_back(double(clock.nsecsElapsed() - before) / 1e6);
        QApplication::processEvents();
        frames.push_back(double(clock.nsecsElapsed() - before) / 1e6);
    };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (qsizetype length = 1; length <= typed.size(); ++length)
            keystroke(typed.left(length), clock);
        // Starts one short of the full text, because setting the same text again would change
        // nothing. Eight insertions and eight deletions make 16 samples an iteration.
        for (qsizetype length = typed.size() - 1; length >= 0; --length)
            keystroke(typed.left(length), clock);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(filtering.begin(), filtering.end());
    std::sort(frames.begin(), frames.end());
    // With an even number of samples the median printed is the upper of the middle two: index 8 of
    // 16.
    if (!frames.empty())
        std::cout << "automations chooser, 300 available, per keystroke: filtered and laid out in "
                  << filtering.at(filtering.size() / 2) << " ms (median), " << filtering.back()
                  << " ms (slowest); with the repaint " << frames.at(frames.size() / 2) << " ms (median), "
                  << frames.back() << " ms (slowest)\n";
    Session::resetForTesting();
    AppPaths::setDataForTesting({});
}
BENCHMARK(BM_ProjectAutomationsFilterAsTyped)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

} // namespace

} // namespace project_automations_bench
