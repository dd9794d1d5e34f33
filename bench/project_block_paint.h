#pragma once

#include <QScrollArea>
#include <QString>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/app_paths.h"
#include "core/defaults.h"
#include "kit/page_stack.h"
#include "work/records/project_page.h"
#include "work/records/project_records.h"
#include "bench/paint_watch.h"

// Times one block of the project page (`Block`, made as the page makes it) round after round, on a
// data folder of its own: from its making over `project` in a scrolling page column, pushed as
// `title` with `symbol`, to the first paint of its widget named `name`. Each round's seconds are
// its time; a round that never paints fails the benchmark as "the <what> never painted" and ends
// the rounds. Returns the seconds of the rounds that painted.
template <class Block>
std::vector<double> blockRoundsToPaint(benchmark::State &state, const ProjectRow &project,
    const QString &name, const QString &title, const QString &symbol, const std::string &what)
{
    using namespace Qt::StringLiterals;
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    std::vector<double> rounds;
    for (auto _ : state) {
        const auto seconds = secondsToPaint({900, 1100}, name, [&](QWidget *root) {
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            ProjectPageContext context;
            context.id = project.id;
            auto *block = new Block(context, column);
            layout->addWidget(block);
            layout->addStretch(1);
            block->setProject(project);
            scroll->setWidget(column);
            PageStack::of(root)->push(scroll, title, symbol);
        });
        if (!seconds) {
            state.SkipWithError(("the " + what + " never painted").c_str());
            break;
        }
        rounds.push_back(*seconds);
        state.SetIterationTime(*seconds);
    }
    AppPaths::setDataForTesting({});
    return rounds;
}
