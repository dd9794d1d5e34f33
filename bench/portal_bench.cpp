/*
 * Measures the site portal and the grouping of account skills. sitesPayload builds thirty sites in
 * two variants that differ in one site, and the portal benchmarks swap between them so that each
 * pass has exactly one changed site to handle. One benchmark gives decoded payloads straight to
 * SiteCard widgets; the other sends the JSON through the Standin and lets an APIPortalView reload,
 * which needs a signed-in session first. The last one sorts made-up skills and needs neither a
 * page nor a service.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "core/lang.h"
#include "knowledge/skills/account_skills.h"
#include "knowledge/portal/api_portal_view.h"
#include "knowledge/portal/site_card.h"

using namespace Qt::StringLiterals;

namespace {

// Thirty sites of twenty actions make 600 actions on the page.
constexpr int siteCount = 30;
constexpr int actionCount = 20;
const QString portalPath = u"webapi/site-apis"_s;

// The same text under each of the three language keys, so the content does not depend on the
// language that is set.
QJsonObject tri(const QString &text)
{
    return {{u"en"_s, text}, {u"he"_s, text}, {u"ru"_s, text}};
}

// Thirty browser sites of twenty actions each, every action with result lines; `changed` moves
// one site's state and one action's last run.
QJsonObject sitesPayload(bool changed)
{
    QJsonArray sites;
    for (int s = 0; s < siteCount; ++s) {
        QJsonArray actions;
        for (int a = 0; a < actionCount; ++a) {
            QJsonArray lines;
            for (int l = 0; l < 6; ++l)
                lines.append(u"row %1 of action %2 · value %3"_s.arg(l).arg(a).arg(s * 100 + l));
            QJsonObject action {{u"name"_s, u"action_%1"_s.arg(a)}, {u"title"_s, u"Action %1"_s.arg(a)},
                {u"titles"_s, tri(u"Action %1"_s.arg(a))}, {u"verified"_s, a % 3 != 0},
                {u"result_lines"_s, lines}, {u"writes"_s, a == actionCount - 1}};
            // The optional parts fall on different actions: parameters on 1, 5, 9, 13 and 17, a
            // failed last run on 2, 7, 12 and 17. Action 17 therefore has both, and action 0
            // neither.
            if (a % 4 == 1)
                action.insert(u"params"_s, QJsonArray {u"from"_s, u"to"_s});
            if (a % 5 == 2)
                action.insert(u"last"_s, QJsonObject {{u"ok"_s, false}, {u"error"_s, u"Timed **out**."_s}});
            actions.append(action);
        }
        QJsonArray workflow;
        for (int w = 0; w < 5; ++w)
            workflow.append(tri(u"Step %1 of site %2"_s.arg(w).arg(s)));
        QJsonObject site {{u"id"_s, u"site-%1"_s.arg(s)}, {u"name"_s, u"Site %1"_s.arg(s)},
            {u"rail"_s, u"browser"_s}, {u"auth"_s, QJsonArray {u"password"_s, u"cookies"_s}},
            {u"state"_s, u"ready"_s}, {u"note"_s, u"Site %1 with **many** actions."_s.arg(s)},
            {u"category_title"_s, tri(u"Category"_s)}, {u"workflow"_s, workflow}, {u"actions"_s, actions},
            {u"connection"_s, QJsonObject {{u"user"_s, u"dana"_s}, {u"password"_s, true}}}};
        // With thirty sites this is site 15. Its first action had no `last`, so the change adds
        // one. The site already holds its own copy of the actions, so the altered array has to be
        // inserted again to take effect.
        if (changed && s == siteCount / 2) {
            site.insert(u"state"_s, u"partial"_s);
            QJsonObject first = actions.at(0).toObject();
            first.insert(u"last"_s, QJsonObject {{u"ok"_s, false}, {u"error"_s, u"Changed."_s}});
            actions.replace(0, first);
            site.insert(u"actions"_s, actions);
        }
        sites.append(site);
    }
    return {{u"sites"_s, sites}};
}

QByteArray bodyOf(bool changed)
{
    return QJsonDocument(sitesPayload(changed)).toJson(QJsonDocument::Compact);
}

// The rebuild alone: thirty shown cards given the page with one site changed, as the page hands
// a poll's payload to its cards, until the relayout is done and the visible part repainted.
void BM_PortalRebuildOneChanged(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    // Both variants are decoded here, ahead of the clocks, so the rebuild time holds no decoding.
    const SiteApis payloads[] = {SiteApis::decode(Json(QJsonValue(sitesPayload(false)))),
        SiteApis::decode(Json(QJsonValue(sitesPayload(true))))};
    // The layout makes the cards children of `column`, and the scroll area takes over `column`, so
    // all of them go with `window`. The `cards` list owns nothing.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    QList<SiteCard *> cards;
    for (int i = 0; i < siteCount; ++i) {
        cards.append(new SiteCard);
        layout->addWidget(cards.last());
    }
    QScrollArea window;
    window.setWidget(column);
    window.setWidgetResizable(true);
    window.resize(560, 900);
    // Every card gets a new Look, also the twenty-nine whose site did not change, so the time
    // includes what a card does with the same data. The payload must hold at least `siteCount`
    // sites, because they are taken by index.
    const auto give = [&cards](const SiteApis &payload) {
        for (int i = 0; i < siteCount; ++i) {
            SiteCard::Look look;
            look.site = payload.sites.at(i);
            look.owner = true;
            look.language = L::code();
            cards.at(i)->setLook(std::move(look));
        }
    };
    // The first build is timed once, outside the loop, and covers filling the cards, showing the
    // window and handling its events.
    QElapsedTimer first;
    first.start();
    give(payloads[0]);
    window.show();
    QCoreApplication::processEvents();
    const double firstBuild = double(first.nsecsElapsed()) / 1e6;
    int turn = 0;
    double rebuild = 0;
    double worst = 0;
    double cardsMs = 0;
    double layoutMs = 0;
    for (auto _ : state) {
        turn = 1 - turn;
        QElapsedTimer clock;
        clock.start();
        give(payloads[turn]);
        // One clock runs through the pass and is read three times. The relayout is the second
        // reading less the first, and the rebuild time is the third, with the repaint in it.
        const qint64 set = clock.nsecsElapsed();
        QCoreApplication::processEvents();
        const qint64 laidOut = clock.nsecsElapsed();
        window.viewport()->repaint();
        rebuild = double(clock.nsecsElapsed()) / 1e6;
        cardsMs = double(set) / 1e6;
        layoutMs = double(laidOut - set) / 1e6;
        worst = std::max(worst, rebuild);
        state.SetIterationTime(rebuild / 1000);
        // Widgets that the cards left to deleteLater are destroyed after the time is taken, so
        // they neither count in this pass nor pile up over the passes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["first_build_ms"] = firstBuild;
    state.counters["rebuild_ms"] = rebuild;
    state.counters["worst_rebuild_ms"] = worst;
    std::cout << siteCount << " sites x " << actionCount << " actions: first build and show " << firstBuild
              << " ms; one site changed: rebuild, relayout and repaint " << rebuild << " ms (cards "
              << cardsMs << " ms, relayout " << layoutMs << " ms; worst " << worst
              << " ms, target under 16 ms)\n";
}
BENCHMARK(BM_PortalRebuildOneChanged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

// The 8 s poll of the shown page through the stand-in, one site changed each time: the wall time
// and the longest main-thread turn meanwhile (fetch, decode and the card's rebuild).
void BM_PortalPoll(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray bodies[] = {bodyOf(false), bodyOf(true)};
    bench.service->with([&](Standin &standin) { standin.answer(portalPath, 200, bodies[0]); });
    auto *page = new APIPortalView;
    QScrollArea window;
    window.setWidget(page);
    window.setWidgetResizable(true);
    window.resize(560, 900);
    window.show();
    // Waits for all thirty sites rather than for just any value, so the timed polls start from the
    // full page.
    if (!waitFor([page] { return page->feed().value() && page->feed().value()->sites.size() == siteCount; },
            20000)) {
        state.SkipWithError("the portal did not load");
        return;
    }
    QCoreApplication::processEvents();
    int turn = 0;
    double wall = 0;
    double worstStall = 0;
    for (auto _ : state) {
        turn = 1 - turn;
        const QByteArray next = bodies[turn];
        bench.service->with([&next](Standin &standin) {
            standin.clearScripts();
            standin.answer(portalPath, 200, next);
        });
        QElapsedTimer clock;
        clock.start();
        const StallWatch stalls;
        bool done = false;
        // The callback is tied to this object's life. If the wait runs out first, `context` is
        // destroyed before `done`, since it was declared later, and a late reply cannot write to a
        // variable that is gone.
        QObject context;
        QCoro::connect(page->reload(), &context, [&done] { done = true; });
        waitFor([&done] { return done; }, 10000);
        QCoreApplication::processEvents();
        wall = double(clock.nsecsElapsed()) / 1e6;
        worstStall = std::max(worstStall, double(stalls.longest()));
        // The reported time is the wall time of the poll. The longest turn is only a counter, and
        // it is the worst over all passes.
        state.SetIterationTime(wall / 1000);
    }
    state.counters["poll_ms"] = wall;
    state.counters["longest_turn_ms"] = worstStall;
    std::cout << siteCount << "-site portal poll, one site changed: " << wall
              << " ms to the end of the poll, longest main-thread turn " << worstStall << " ms\n";
}
BENCHMARK(BM_PortalPoll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// Sorting a shelf of 5,000 system skills into its groups: known groups, extra groups by code
// point, rows in a stable sort.
void BM_ShelfGroups(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    // Twelve keys, among them one with a capital, one that starts with an accented letter and an
    // empty one, so that the ordering meets unusual names too. Dealt out in turn over 5000 rows,
    // they fill groups of 416 or 417.
    const QStringList keys {u"design"_s, u"writing"_s, u"research"_s, u"engineering"_s, u"games"_s,
        u"skills"_s, u"productivity"_s, u"finance"_s, u"Legal"_s, u"élan"_s, QString(), u"ops"_s};
    QList<AccountSkillsView::Skill> rows;
    // The multiplier 7919 shares no factor with 5000, so the ids are a shuffle without duplicates:
    // i = 1 gives skill-2919 and i = 2 skill-838. Names are shuffled the same way with 104729, and
    // each ninth row, from row 0 on, has an empty name. The largest product is about 524 million,
    // which fits in a 32-bit int.
    for (int i = 0; i < 5000; ++i) {
        AccountSkillsView::Skill skill;
        skill.id = u"skill-%1"_s.arg((i * 7919) % 5000);
        skill.name = i % 9 == 0 ? QString() : u"Skill %1 é"_s.arg((i * 104729) % 5000);
        skill.group = keys.at(i % keys.size());
        rows.append(skill);
    }
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const auto sections = AccountSkillsView::sections(rows);
        benchmark::DoNotOptimize(sections);
        // Read while `sections` is still alive, so freeing the result is not part of the time.
        ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
    }
    state.counters["sort_ms"] = ms;
    std::cout << "5,000 system skills into groups: " << ms << " ms\n";
}
BENCHMARK(BM_ShelfGroups)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(20));

} // namespace
