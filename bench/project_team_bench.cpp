/*
 * Times the team card from its making to its first paint when the owner can add people from a long
 * roster. teamProject writes the project as JSON and decodes it into a ProjectRow once, before the
 * rounds start; blockRoundsToPaint then takes that row and returns one time per round. The slowest
 * round is printed beside the benchmark's own figure, since a mean would hide a single slow
 * opening.
 */
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bench_runs.h"
#include "core/decode.h"
#include "work/records/project_records.h"
#include "work/team/project_team_card.h"
#include "bench/project_block_paint.h"

using namespace Qt::StringLiterals;

namespace {

// A project whose owner may add any of `mates` teammates spread over `workspaces` workspaces,
// with a dozen members and a few open invitations.
ProjectRow teamProject(int mates, int workspaces)
{
    QJsonArray members {QJsonObject {{u"id"_s, u"u-owner"_s}, {u"name"_s, u"Dana Mizrahi"_s},
        {u"username"_s, u"dana"_s}, {u"role"_s, u"owner"_s}, {u"you"_s, true}}};
    // Member ids begin with u-m while the roster's are u- and a number, so nobody on the roster is
    // already a member.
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
        // Deals the teammates out in turn, so workspaces must not be zero: 500 over 40 puts 13 in
        // each of the first 20 and 12 in each of the rest.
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
    const std::vector<double> rounds = blockRoundsToPaint<ProjectTeamCard>(
        state, teamProject(500, 40), u"project.team"_s, u"Launch"_s, u"team"_s, "team card");
    // With no rounds max_element would return the end, which must not be read. The times are in
    // seconds: 0.0129 prints as 12 ms, as int drops the fraction.
    const double slowest = rounds.empty() ? 0 : *std::max_element(rounds.begin(), rounds.end());
    std::cout << "team card (500 teammates over 40 workspaces): slowest first paint " << int(slowest * 1000)
              << " ms\n";
}
BENCHMARK(BM_ProjectTeamCardToPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

} // namespace
