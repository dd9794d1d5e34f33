#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>

#include "core/app_paths.h"
#include "core/decode.h"
#include "core/defaults.h"
#include "kit/page_stack.h"
#include "work/project_records.h"
#include "work/project_team_card.h"
#include "bench/paint_watch.h"

using namespace Qt::StringLiterals;

namespace {

// A project whose owner may add any of `mates` teammates spread over `workspaces` workspaces,
// with a dozen members and a few open invitations.
ProjectRow teamProject(int mates, int workspaces)
{
    QJsonArray members {QJsonObject {{u"id"_s, u"u-owner"_s}, {u"name"_s, u"Dana Mizrahi"_s},
        {u"username"_s, u"dana"_s}, {u"role"_s, u"owner"_s}, {u"you"_s, true}}};
    for (int i = 0; i < 12; ++i)
        members.append(QJsonObject {{u"id"_s, u"u-m"_s + QString::number(i)},
            {u"name"_s, u"Member "_s + QString::number(i)}, {u"username"_s, u"member"_s + QString::number(i)},
            {u"role"_s, u"member"_s}});
    QJsonArray invites;
    for (int i = 0; i < 4; ++i)
        invites.append(QJsonObject {
            {u"id"_s, 900 + i}, {u"name"_s, QString()}, {u"username"_s, u"guest"_s + QString::number(i)}});
    QJsonArray roster;
    for (int i = 0; i < mates; ++i) {
        const int workspace = i % workspaces;
        roster.append(QJsonObject {{u"id"_s, u"u-"_s + QString::number(i)},
            {u"name"_s, (i % 3 == 0 ? u"נועה "_s : u"mate "_s) + QString::number(i)},
            {u"username"_s, QString()}, {u"workspace"_s, u"ws-"_s + QString::number(workspace)},
            {u"workspace_name"_s, u"Corvane AI Group "_s + QString::number(workspace) + u" Workspace"_s}});
    }
    const QJsonObject team {{u"role"_s, u"owner"_s}, {u"member_count"_s, 12}, {u"members"_s, members},
        {u"invites"_s, invites}, {u"roster"_s, roster}, {u"can_invite"_s, true},
        {u"me"_s, QJsonObject {{u"username"_s, u"dana"_s}, {u"needs_username"_s, false}}}};
    return ProjectRow::decode(Json(QJsonObject {{u"id"_s, 7}, {u"title"_s, u"Launch"_s}, {u"team"_s, team}}));
}

// The team card built for a roster of 500 teammates over 40 workspaces: from the card's making
// to its first paint.
void BM_ProjectTeamCardToPaint(benchmark::State &state)
{
    QTemporaryDir data;
    AppPaths::setDataForTesting(data.path());
    Defaults::useFileForTesting(data.path() + u"/defaults.ini"_s);
    const ProjectRow project = teamProject(500, 40);
    double slowest = 0;
    for (auto _ : state) {
        const auto seconds = secondsToPaint({900, 1100}, u"project.team"_s, [&project](QWidget *root) {
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            ProjectPageContext context;
            context.id = project.id;
            auto *card = new ProjectTeamCard(context, column);
            layout->addWidget(card);
            layout->addStretch(1);
            card->setProject(project);
            scroll->setWidget(column);
            PageStack::of(root)->push(scroll, u"Launch"_s, u"team"_s);
        });
        if (!seconds) {
            state.SkipWithError("the team card never painted");
            break;
        }
        slowest = std::max(slowest, *seconds);
        state.SetIterationTime(*seconds);
    }
    std::cout << "team card (500 teammates over 40 workspaces): slowest first paint " << int(slowest * 1000)
              << " ms\n";
    AppPaths::setDataForTesting({});
}
BENCHMARK(BM_ProjectTeamCardToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
