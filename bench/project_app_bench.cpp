#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <optional>

#include "bench/bench_runs.h"
#include "core/app_paths.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "kit/exercise_card.h"
#include "kit/page_stack.h"
#include "net/project_cache.h"
#include "app/session.h"
#include "work/project_app/checklist_score.h"
#include "work/records/project_app_records.h"
#include "work/project_app/project_app_view.h"
#include "work/project_app/exercise_media.h"
#include "bench/bench_service.h"
#include "bench/paint_watch.h"

using namespace Qt::StringLiterals;

namespace project_app_bench {

namespace {

constexpr qint64 benchProject = 12;

// 50 tasks with video links first, so that their cards are on the first screen, then 5,000 lines
// of headings, paragraphs, lists, quotes, code and tables in English and Hebrew.
QString longChecklist()
{
    QString out = u"# Training plan\n\n"_s;
    for (int task = 0; task < 50; ++task)
        out += u"- [%1] **Exercise %2** — 3 sets of %3, slow https://youtu.be/abcdefghi%4%5\n"_s
                   .arg(task % 3 ? u" "_s : u"x"_s)
                   .arg(task + 1)
                   .arg(10 + task)
                   .arg(task % 10)
                   .arg(task / 10);
    out += u"\n"_s;
    int week = 0;
    while (out.count(u'\n') < 5050) {
        ++week;
        out += u"## Week %1\n\nThe plan for week %1 with **bold** words, *emphasis* and a "
               u"[link](https://a.example/week/%1).\nIt goes on over a second line.\n\n"
               u"- first point\n  - a nested point\n1. a numbered step\n\n"
               u"> ציטוט קצר על **התוכנית**\n\n```\nlet week = %1;\n```\n\n"
               u"| step | מצב | time |\n|---|---|---|\n| one | **עבר** | 3 s |\n| two | עבר | 4 s |\n\n"
               u"---\n\n"_s.arg(week);
    }
    return out;
}

QByteArray appPage(int pages)
{
    QJsonArray list;
    for (int page = 0; page < pages; ++page)
        list.append(QJsonObject {{u"slug"_s, u"page-%1"_s.arg(page)}, {u"title"_s, u"Page %1"_s.arg(page)},
            {u"icon"_s, u"🏃"_s}, {u"body_md"_s, page == 0 ? longChecklist() : u"Short page %1"_s.arg(page)}});
    return QJsonDocument(QJsonObject {{u"app"_s,
                             QJsonObject {{u"title"_s, u"Marathon training"_s},
                                 {u"subtitle"_s, u"Sixteen weeks to race day"_s}, {u"pages"_s, list}}}})
        .toJson(QJsonDocument::Compact);
}

// A data folder of its own and the service, with the app page remembered on demand.
struct Signed : BenchData
{
    // The app page in the memo, as after an earlier visit in this run.
    bool remember(const QByteArray &page)
    {
        const QString path = ProjectAppView::path(benchProject);
        service->with([&](Standin &standin) { standin.setPage(path, page); });
        if (!signInDemo())
            return false;
        ProjectCache::clear();
        ProjectCache::write(page, path, u"demo"_s);
        bool primed = false;
        QObject anchor;
        QCoro::connect(ProjectCache::prime(path, Decoder::of<ProjectAppResponse>(), u"demo"_s), &anchor,
            [&] { primed = true; });
        return waitFor([&] { return primed; })
            && ProjectCache::remembered(path, u"demo"_s, Decoder::of<ProjectAppResponse>());
    }
};

// The app screen pushed for a project the memo holds, whose first page is 5,000 lines with 50
// exercise cards: from the push to the first paint of that page's Markdown.
void BM_ProjectAppFromMemoToPaint(benchmark::State &state)
{
    Signed signedIn;
    if (!signedIn.remember(appPage(3))) {
        state.SkipWithError("the memo does not hold the app");
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        const auto seconds = secondsToPaint({900, 1100}, u"project.app.markdown"_s,
            [](QWidget *root) { ProjectAppView::push(root, benchProject, 0); });
        if (!seconds) {
            state.SkipWithError("the app screen never painted its page");
            break;
        }
        slowest = std::max(slowest, *seconds);
        state.SetIterationTime(*seconds);
    }
    std::cout << "project app from the memo (5,000 lines, 50 exercise cards): slowest first paint "
              << int(slowest * 1000) << " ms\n";
}
BENCHMARK(BM_ProjectAppFromMemoToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// Switching between the long page and a short one, to the first paint of the page shown.
void BM_ProjectAppSwitchTabs(benchmark::State &state)
{
    Signed signedIn;
    if (!signedIn.remember(appPage(3))) {
        state.SkipWithError("the memo does not hold the app");
        return;
    }
    PageStack stack(new QWidget, u"Projects"_s, u"projects"_s);
    ProjectAppView *screen = openScreen(stack, benchProject);
    if (!screen) {
        state.SkipWithError("no app on screen");
        return;
    }
    int turn = 0;
    double slowest = 0;
    for (auto _ : state) {
        const QString key = u"page-%1"_s.arg(++turn % 3);
        auto *page = stack.findChild<QWidget *>(u"project.app.page."_s + key);
        if (!page) {
            state.SkipWithError("no such page");
            break;
        }
        PaintsUnder watch(page);
        QElapsedTimer clock;
        clock.start();
        screen->select(key);
        if (!waitFor([&] { return watch.painted; }, 10000)) {
            state.SkipWithError("the page never painted");
            break;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    std::cout << "project app tab switch: slowest " << slowest * 1000 << " ms\n";
}
BENCHMARK(BM_ProjectAppSwitchTabs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(30));

// The memory the long page holds once every one of its 50 stills has loaded (scrolled through
// the whole page), over the same screen before any still loaded.
void BM_ProjectAppStillsMemory(benchmark::State &state)
{
    Signed signedIn;
    if (!signedIn.remember(appPage(1))) {
        state.SkipWithError("the memo does not hold the app");
        return;
    }
    // Stills from the stand-in, which draws one for any id.
    int asked = 0;
    int loaded = 0;
    const ExerciseCard::Media before = ExerciseCard::media();
    const ExerciseCard::Media real = exerciseMedia();
    ExerciseCard::setMedia(
        {[&](const QString &id) { return QUrl(API::baseText() + u"/vi/"_s + id + u"/hqdefault.jpg"_s); },
            [&](const QUrl &url, QSize area, QPointer<QObject> owner, std::function<void(QImage)> done) {
                ++asked;
                real.load(url, area, owner, [&loaded, done](QImage image) {
                    loaded += image.isNull() ? 0 : 1;
                    done(std::move(image));
                });
            }});
    for (auto _ : state) {
        PageStack stack(new QWidget, u"Projects"_s, u"projects"_s);
        stack.resize(900, 1100);
        stack.show();
        ProjectAppView::push(stack.root(), benchProject, 0);
        auto *screen = stack.findChild<ProjectAppView *>();
        waitFor([&] { return screen && screen->app().has_value(); });
        QCoreApplication::processEvents();
        const qint64 before = residentBytes();
        auto *scroll = stack.findChild<QScrollArea *>(u"project.app.page.page-0"_s);
        if (!scroll) {
            state.SkipWithError("no page scroll area");
            break;
        }
        // Down the task cards a screen at a time, letting each screen's stills arrive.
        for (int step = 0; step < 12 && loaded < 50; ++step) {
            scroll->verticalScrollBar()->setValue(step * 800);
            waitFor([&] { return loaded >= std::min(50, asked); }, 3000);
        }
        const qint64 after = residentBytes();
        std::cout << "project app with " << loaded << " stills loaded (" << asked
                  << " asked): resident memory grew by " << (after - before) / 1024 << " KB\n";
    }
    ExerciseCard::setMedia(before);
}
BENCHMARK(BM_ProjectAppStillsMemory)->Unit(benchmark::kMillisecond)->Iterations(runs(1));

// A checklist page of 60 tasks, a third of them done.
QByteArray checklistPage()
{
    QString body = u"# Today\n\n"_s;
    QJsonArray keys, done;
    for (int task = 0; task < 60; ++task) {
        body += u"- [ ] **Exercise %1** — 3 sets of %2\n"_s.arg(task + 1).arg(10 + task);
        keys.append(u"t%1"_s.arg(task));
        if (task % 3 == 0)
            done.append(u"t%1"_s.arg(task));
    }
    const QJsonObject checklist {{u"day"_s, u"2026-12-18"_s}, {u"keys"_s, keys}, {u"done"_s, done},
        {u"amounts"_s, QJsonArray {u"reps"_s, u"sets"_s}}};
    const QJsonObject page {
        {u"slug"_s, u"today"_s}, {u"title"_s, u"Today"_s}, {u"body_md"_s, body}, {u"checklist"_s, checklist}};
    return QJsonDocument(
        QJsonObject {{u"app"_s, QJsonObject {{u"title"_s, u"Training"_s}, {u"pages"_s, QJsonArray {page}}}}})
        .toJson(QJsonDocument::Compact);
}

// A tick on a page of 60 tasks: from the click on a task's mark to the first paint of its card.
void BM_ProjectAppTickToPaint(benchmark::State &state)
{
    Signed signedIn;
    if (!signedIn.remember(checklistPage())) {
        state.SkipWithError("the memo does not hold the app");
        return;
    }
    PageStack stack(new QWidget, u"Projects"_s, u"projects"_s);
    ProjectAppView *screen = openScreen(stack, benchProject);
    if (!screen) {
        state.SkipWithError("no app on screen");
        return;
    }
    double slowest = 0;
    int turn = 0;
    for (auto _ : state) {
        auto *mark
            = stack.findChild<QAbstractButton *>(u"project.app.check."_s + QString::number(1 + turn++ % 4));
        if (!mark) {
            state.SkipWithError("no mark control");
            break;
        }
        QWidget *card = mark->parentWidget();
        PaintsUnder watch(card);
        QElapsedTimer clock;
        clock.start();
        mark->click();
        if (!waitFor([&] { return watch.painted; }, 5000)) {
            state.SkipWithError("the card never repainted");
            break;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
        waitFor([] { return false; }, 30); // let the reply come back before the next tap
    }
    std::cout << "project app tick on a page of 60 tasks, tap to repaint: slowest " << slowest * 1000
              << " ms\n";
}
BENCHMARK(BM_ProjectAppTickToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(40));

// The score ring while it moves to a new score: the time each frame takes to paint the card.
void BM_ChecklistScoreRingFrame(benchmark::State &state)
{
    ProjectChecklist list;
    for (int task = 0; task < 10; ++task)
        list.keys.append(u"t%1"_s.arg(task));
    ChecklistScore score(list, [] {});
    score.resize(600, score.sizeHint().height());
    score.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        ProjectChecklist next = list;
        next.done = list.keys.mid(0, (++step % 10) + 1);
        score.setList(next);
        // Frames over the spring's time, each painted at once.
        QElapsedTimer spring;
        spring.start();
        int frames = 0;
        QElapsedTimer painting;
        qint64 paintedNs = 0;
        while (spring.elapsed() < 450) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 16);
            painting.start();
            score.repaint();
            paintedNs += painting.nsecsElapsed();
            ++frames;
        }
        state.SetIterationTime(double(paintedNs) / 1e9 / std::max(1, frames));
    }
}
BENCHMARK(BM_ChecklistScoreRingFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(runs(5));

} // namespace

} // namespace project_app_bench
