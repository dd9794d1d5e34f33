/*
 * Measures the plugins hub page on large replies: its first layout from a reply in memory, and the
 * turning of one switch, for a plugin and for a learned procedure. The body builders make JSON
 * that depends on their flag alone, and the service's Standin is told to answer the hub's path
 * with it. The two switch benchmarks swap between a pair of bodies that differ in one `enabled`
 * value, flip that switch on a shown PluginsView and wait until its action is no longer busy.
 * Sign-in and the scripted answers must be in place before a page is made. The switch benchmarks
 * report the longest main-thread turn as their time, not the wall time.
 */
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "bench/bench_runs.h"
#include "bench/bench_service.h"
#include "bench/page_paints.h"
#include "core/lang.h"
#include "plugins/models/model_systems_card.h"
#include "plugins/plugins_view.h"

using namespace Qt::StringLiterals;

namespace plugins_hub_bench {

namespace {

// The size of the reply comes from here: 700 rows of at least 2600 characters are over 1.8 million
// characters before the rest is added.
constexpr int fixRows = 700;
constexpr int procedureCount = 40;
constexpr int fullProcedureCount = 50;
constexpr int procedureRows = 8;
constexpr int familyCount = 50;
// Fifty families of forty make 2000 systems in one reply.
constexpr int systemsPerFamily = 40;
const QString hubPath = u"webapi/plugins"_s;

// Built from the row number alone, so that the two bodies of a switch benchmark carry the same
// rows. The text grows by whole sentences to at least 2600 characters, and `message` repeats its
// first 120. Row 1, for example, is a force_ack with `ok` true, seq 1001 and task 801.
QJsonObject fixRow(int i)
{
    const double at = 1.7e9 + 37.25 * i;
    QString full = u"Please look at the invoice export again; row %1 of the ledger is missing. "_s.arg(i);
    while (full.size() < 2600)
        full += u"The totals of the week do not match what the bank shows, and the CSV stops early. "_s;
    return {{u"at"_s, at}, {u"act"_s, i % 3 == 0 ? u"redispatch"_s : u"force_ack"_s}, {u"ok"_s, i % 7 != 0},
        {u"detail"_s, u"no ack after 94s; dispatched again to lane 2"_s}, {u"seq"_s, 1000 + i},
        {u"task_id"_s, 800 + i}, {u"age"_s, 90 + i % 40}, {u"deadline"_s, 90}, {u"message"_s, full.left(120)},
        {u"reason"_s, u"not_received"_s}, {u"status"_s, u"running"_s}, {u"message_full"_s, full},
        {u"sent_at"_s, at - 94}};
}

// The common core of a plugin entry. Callers insert further keys into the returned object where a
// plugin needs them.
QJsonObject plugin(const QString &id, bool on)
{
    return {{u"id"_s, id}, {u"enabled"_s, on},
        {u"stats"_s, QJsonObject {{u"runs"_s, 48}, {u"passed"_s, 41}, {u"fixes_24h"_s, 5}}}};
}

// Fifty model families of forty systems, each with a full week's numbers and its files.
QJsonArray modelFamilies()
{
    // Three ids serve fifty families in turn, so they repeat: family 3 has the id of family 0
    // again. The titles, numbered by `f`, tell the families apart.
    const QString ids[] = {u"haiku"_s, u"sonnet"_s, u"opus"_s};
    QJsonArray families;
    for (int f = 0; f < familyCount; ++f) {
        QJsonArray systems;
        for (int s = 0; s < systemsPerFamily; ++s) {
            // A running number over all families, so the system ids are unique: family 2, system 5
            // gives 2 * 40 + 5 = 85. That system then has 185 runs in the week, 180 of them ok, a
            // median of 85.5 and a cost of 0.85.
            const int n = f * systemsPerFamily + s;
            QJsonObject stats {{u"runs_today"_s, n % 90}, {u"runs_7d"_s, 100 + n}, {u"ok_7d"_s, 95 + n},
                {u"failed_7d"_s, n % 4}, {u"median_s"_s, 0.5 + n % 300}, {u"cost_7d"_s, 0.01 * n},
                {u"last_at"_s, 1.7e9 + n}};
            systems.append(QJsonObject {{u"id"_s, u"system-%1"_s.arg(n)}, {u"family"_s, ids[f % 3]},
                {u"name"_s, u"System %1"_s.arg(n)},
                {u"what"_s, u"Reads the messages of kind %1 and decides where they go next."_s.arg(n)},
                {u"model"_s, u"claude-model"_s}, {u"model_label"_s, u"Claude Haiku 5"_s},
                {u"task"_s, 600 + n}, {u"files"_s, QJsonArray {u"server/systems/system_%1.py"_s.arg(n)}},
                {u"stats"_s, stats}});
        }
        families.append(QJsonObject {{u"id"_s, ids[f % 3]}, {u"title"_s, u"Family %1"_s.arg(f)},
            {u"line"_s, u"The systems of family %1, with this week's numbers."_s.arg(f)},
            {u"systems"_s, systems}});
    }
    return families;
}

// A plugins reply of about 2 MB: the watcher's message repairs with their full messages, every
// plugin of the hub, the seats, forty procedures and fifty model families of forty systems. `aliveOn` is the
// one switch that a turn changes.
QByteArray hubBody(bool aliveOn)
{
    QJsonArray fixes;
    for (int i = 0; i < fixRows; ++i)
        fixes.append(fixRow(i));
    QJsonObject watcher = plugin(u"system-health-watcher"_s, true);
    watcher.insert(u"live"_s, true);
    watcher.insert(u"usual_s"_s, 4.2);
    watcher.insert(u"deadline_s"_s, 90);
    watcher.insert(u"fixes"_s, fixes);
    // The one place where `aliveOn` is used, so the two bodies are the same apart from this
    // plugin's `enabled` value.
    QJsonObject alive = plugin(u"alive-design-prompt"_s, aliveOn);
    alive.insert(
        u"prompt"_s, u"Make it feel alive: motion with purpose and colour that follows the content."_s);
    const QJsonObject week {{u"tasks"_s, 37}, {u"cost_usd"_s, 412.37}, {u"median_task_usd"_s, 6.8},
        {u"subagent_share"_s, 0.27}, {u"max_share"_s, 0.18}, {u"max_usd"_s, 74.23},
        {u"agents"_s,
            QJsonArray {QJsonObject {{u"agent"_s, u"lead"_s}, {u"tokens"_s, 35186000}, {u"share"_s, 0.73}},
                QJsonObject {{u"agent"_s, u"builder"_s}, {u"tokens"_s, 9640000}, {u"share"_s, 0.27}}}}};
    // The meter's full record rides along: the hub keeps it for the meter's page.
    QJsonArray meterTasks;
    QJsonArray meterDays;
    // The first task is an edge case of its own: it has a cost of 2.5 and zero tokens.
    for (int i = 0; i < 12; ++i)
        meterTasks.append(QJsonObject {{u"task_id"_s, 900 + i}, {u"title"_s, u"Task %1"_s.arg(i)},
            {u"cost_usd"_s, 2.5 + i}, {u"claude_tokens"_s, 100000 * i}});
    // The day is padded with a zero to two digits: i = 0 ends in 01 and i = 13 in 14.
    for (int i = 0; i < 14; ++i)
        meterDays.append(QJsonObject {
            {u"day"_s, u"2025-03-%1"_s.arg(i + 1, 2, 10, QChar(u'0'))}, {u"cost_usd"_s, 30.0 + i}});
    QJsonObject meter = plugin(u"task-token-meter"_s, true);
    meter.insert(u"week"_s, week);
    meter.insert(u"rux"_s, QJsonObject {{u"calls"_s, 1290}, {u"cost_usd"_s, 0.84}});
    meter.insert(u"tasks"_s, meterTasks);
    meter.insert(u"efficiency"_s,
        QJsonObject {{u"cutover"_s, 1741359600}, {u"daily"_s, meterDays},
            {u"after"_s, QJsonObject {{u"tasks"_s, 16}, {u"cost_per_task"_s, 6.1}}}});
    // Six plugins here and five seats from the loop below make eleven entries. The watcher,
    // `alive` and `meter` are copied in, so their extra keys must have been inserted before this
    // point.
    QJsonArray plugins {plugin(u"request-reliability"_s, true), plugin(u"motion-design-qa"_s, true), watcher,
        plugin(u"rux-code-context"_s, true), alive, meter};
    for (const QString &seat :
        {u"reliability"_s, u"health"_s, u"token-meter"_s, u"restart-after-fix"_s, u"alive-design"_s})
        plugins.append(plugin(seat, true));
    QJsonArray procedures;
    // Every second procedure is on, beginning with number 0, so twenty of the forty are enabled.
    for (int i = 0; i < procedureCount; ++i)
        procedures.append(QJsonObject {{u"id"_s, u"procedure-%1"_s.arg(i)},
            {u"title"_s, u"Procedure %1"_s.arg(i)},
            {u"what"_s, u"When a task of kind %1 ends and its check passes, the system closes it."_s.arg(i)},
            {u"enabled"_s, i % 2 == 0}});
    const QJsonObject systems {
        {u"families"_s, modelFamilies()}, {u"unplaced"_s, QJsonArray {u"tools/one_off.py"_s}}};
    const QJsonObject root {
        {u"plugins"_s, plugins}, {u"procedures"_s, procedures}, {u"model_systems"_s, systems}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The hub's first layout from a reply already in memory (as when the page is opened again): the
// page built, shown, laid out and painted.
void BM_PluginsHubFirstLayout(benchmark::State &state)
{
    // A fixed language keeps the page's texts, and with them the layout work, the same whatever
    // was set before.
    L::setCurrent(L::Language::En);
    BenchData bench;
    // Without a session there is nothing to measure, so the benchmark is marked as skipped.
    // SkipWithError does not leave the function, which is why a return follows it here and in the
    // checks below.
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray body = hubBody(false);
    bench.service->with([&body](Standin &standin) { standin.answer(hubPath, 200, body); });
    {
        // A first showing fetches the reply and leaves it in memory for the pages after it.
        PluginsView warm;
        warm.resize(560, 900);
        warm.show();
        // Both conditions count: a value alone could be there while a load is still running.
        if (!waitFor([&warm] { return warm.feed().value() && !warm.feed().loading(); }, 20000)) {
            state.SkipWithError("the hub did not load");
            return;
        }
    }
    // Whatever the warm page left to deleteLater is destroyed now, so that this work does not fall
    // into the first timed layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Its own load answers "unchanged"; let it end before the page goes.
    const auto [first, worst] = timeFirstPaints<PluginsView>(
        state, [] { return std::make_unique<PluginsView>(); },
        [](PluginsView &page) { waitFor([&page] { return !page.feed().loading(); }, 5000); });
    state.counters["first_layout_ms"] = first;
    state.counters["worst_first_layout_ms"] = worst;
    std::cout << "plugins hub from a " << body.size() / 1024 << " KB reply (" << fixRows << " fix rows, "
              << procedureCount << " procedures, " << familyCount << " model families of " << systemsPerFamily
              << " systems): first layout and paint " << first << " ms (worst " << worst << " ms)\n";
}
// The function sets no iteration time itself. It hands `state` to timeFirstPaints, which has to
// report the manual time for each pass.
BENCHMARK(BM_PluginsHubFirstLayout)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs(10));

// A switch turned on the shown hub: the write, the reload of the 2 MB reply (decoded off the main
// thread) and the redraw, where only the changed card is made anew. The longest main-thread turn
// meanwhile is the rebuild the user can feel.
void BM_PluginsHubSwitchRebuild(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    // The index is the state of the switch, 0 for off and 1 for on, so `turn` below picks the body
    // that fits the flip.
    const QByteArray bodies[] = {hubBody(false), hubBody(true)};
    bench.service->with([&bodies](Standin &standin) {
        standin.answer(hubPath, 200, bodies[0]);
        // The path that the switch writes to. It needs an answer of its own beside the hub's, or
        // the write would have no scripted reply.
        standin.answer(hubPath + u"/alive-design-prompt"_s, 200, "{\"ok\":true}");
    });
    PluginsView page;
    page.resize(560, 900);
    page.show();
    if (!waitFor([&page] { return page.feed().value() && !page.feed().loading(); }, 20000)) {
        state.SkipWithError("the hub did not load");
        return;
    }
    // The benchmark's argument: 0 leaves the page at its top, 1 scrolls to the model systems
    // first.
    const bool systemsInSight = state.range(0) != 0;
    if (systemsInSight) {
        // The model systems scrolled into view, so their cards exist while the switch turns.
        auto *area = page.findChild<QScrollArea *>();
        QWidget *section = page.shown(u"model-systems"_s);
        if (!area || !section) {
            state.SkipWithError("no model systems");
            return;
        }
        // The scroll position is worked out again on each call, because the section can move while
        // the page above it is still being laid out. The section's top, measured in the scrolled
        // widget, becomes the scroll bar's value, which brings it to the top of the window as far
        // as the bar's range allows. The wait ends when a first ModelFamilyCard exists.
        const auto cardsMade = [&] {
            area->verticalScrollBar()->setValue(section->mapTo(area->widget(), QPoint(0, 0)).y());
            return section->findChild<ModelFamilyCard *>() != nullptr;
        };
        if (!waitFor(cardsMade, 5000)) {
            state.SkipWithError("the model systems did not come into view");
            return;
        }
    }
    // Work still queued from loading and scrolling is done here, outside the first timed pass.
    QCoreApplication::processEvents();
    int turn = 0;
    double wall = 0;
    double longest = 0;
    double worst = 0;
    for (auto _ : state) {
        // Runs 1, 0, 1 and so on. The page was loaded with the switch off, so the first pass turns
        // it on and each later one is a real change too.
        turn = 1 - turn;
        const QByteArray &next = bodies[turn];
        // The new answers are in place before the clock starts, so the reload that follows the
        // write already finds the new state. Both paths are scripted again after clearScripts, the
        // write's path too.
        bench.service->with([&next](Standin &standin) {
            standin.clearScripts();
            standin.answer(hubPath, 200, next);
            standin.answer(hubPath + u"/alive-design-prompt"_s, 200, "{\"ok\":true}");
        });
        QElapsedTimer clock;
        clock.start();
        // Made anew in each pass, before the flip, so that the longest turn it holds belongs to
        // this pass alone.
        const StallWatch stalls;
        page.flipAlive(turn == 1);
        // The end of the turn is read from the action's busy mark under the key "alive". The wait
        // runs on the main thread, so the page can go on working meanwhile.
        waitFor([&page] { return !page.act().isBusy(u"alive"_s); }, 10000);
        QCoreApplication::processEvents();
        // repaint draws at once instead of queueing a paint, so the drawing is inside the measured
        // wall time.
        page.repaint();
        wall = double(clock.nsecsElapsed()) / 1e6;
        longest = double(stalls.longest());
        worst = std::max(worst, longest);
        // What the library reports for this benchmark is the longest main-thread turn, given in
        // seconds. The wall time goes out as a counter only.
        state.SetIterationTime(longest / 1000);
    }
    // The wall time and the longest turn are those of the last pass; the worst turn is taken over
    // all passes.
    state.counters["switch_wall_ms"] = wall;
    state.counters["longest_turn_ms"] = longest;
    state.counters["worst_turn_ms"] = worst;
    std::cout << "plugins hub switch with a " << bodies[0].size() / 1024 << " KB reload (" << familyCount
              << " model families of " << systemsPerFamily << " systems, "
              << (systemsInSight ? "in sight" : "below the fold") << "), one card changed: " << wall
              << " ms to the end of the reload; longest main-thread turn " << longest << " ms (worst "
              << worst << " ms, target under 16 ms)\n";
}
// Registered with two arguments, so the whole function, setup included, runs once for the page at
// its top and once with the model systems scrolled into view.
BENCHMARK(BM_PluginsHubSwitchRebuild)
    ->ArgName("systems_in_sight")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

// A reply of fifty learned procedures drawn in full (a decision system, counters, six places and
// eight rows each) beside the hub's plugins; `firstOn` is the one switch that a turn changes.
QByteArray procedureBody(bool firstOn)
{
    // The replies differ in procedure 0 alone, since `firstOn` is used nowhere else.
    QJsonArray procedures;
    for (int i = 0; i < fullProcedureCount; ++i) {
        // Task ids step by ten per procedure, which leaves room for the eight rows: procedure 2,
        // row 3 gives 800 + 20 + 3 = 823, and no id comes twice. Rows 0, 3 and 6 are blocked with
        // `ok` false; the other five are restarts that went well.
        QJsonArray rows;
        for (int r = 0; r < procedureRows; ++r)
            rows.append(QJsonObject {{u"at"_s, 1.7e9 + 60.5 * r}, {u"task_id"_s, 800 + i * 10 + r},
                {u"title"_s, u"Fix the **router** of lane %1"_s.arg(r)},
                {u"type"_s, r % 2 ? u"system_fix"_s : u"feature_build"_s},
                {u"act"_s, r % 3 ? u"restarted"_s : u"blocked"_s}, {u"ok"_s, r % 3 != 0},
                {u"where"_s, QJsonArray {u"gateway"_s, u"bot"_s}},
                {u"detail"_s, u"error: cannot find value `lane` in this scope"_s}});
        // The six places of one procedure share the same count, i + 3, so procedure 2 shows 5 at
        // each.
        QJsonObject where;
        for (const QString &place : {u"gateway"_s, u"bot"_s, u"cron"_s, u"web"_s, u"queue"_s, u"mail"_s})
            where.insert(place, i + 3);
        // Procedure 0 takes its state from `firstOn`; the others are on when their number is even.
        procedures.append(QJsonObject {{u"id"_s, u"procedure-%1"_s.arg(i)},
            {u"title"_s, u"Procedure %1"_s.arg(i)},
            {u"what"_s, u"When a task of kind %1 ends and its check passes, the system closes it."_s.arg(i)},
            {u"enabled"_s, i == 0 ? firstOn : i % 2 == 0},
            {u"rux"_s,
                QJsonObject {
                    {u"name"_s, u"task-type"_s}, {u"title"_s, u"Task type"_s}, {u"holdout"_s, 0.873}}},
            {u"metrics"_s,
                QJsonObject {{u"activations"_s, 52 + i}, {u"activations_7d"_s, 9}, {u"checked_7d"_s, 71},
                    {u"blocked_7d"_s, i % 3}, {u"last_activation_at"_s, 1.7e9}, {u"where"_s, where}}},
            {u"recent"_s, rows}});
    }
    // These plugins carry no fix rows, so most of this body is procedures, and the reload is far
    // smaller than that of hubBody.
    QJsonArray plugins {plugin(u"request-reliability"_s, true), plugin(u"system-health-watcher"_s, true),
        plugin(u"rux-code-context"_s, true), plugin(u"alive-design-prompt"_s, false)};
    const QJsonObject root {{u"plugins"_s, plugins}, {u"procedures"_s, procedures}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A procedure's switch turned on a hub of fifty full procedure cards: the write, the reload and the
// redraw, where only the turned card is made anew. The longest main-thread turn is what the user
// feels.
void BM_PluginsHubProcedureSwitch(benchmark::State &state)
{
    L::setCurrent(L::Language::En);
    BenchData bench;
    if (!signInDemo()) {
        state.SkipWithError("not signed in");
        return;
    }
    const QByteArray bodies[] = {procedureBody(false), procedureBody(true)};
    // The id procedure-0 has to match the one procedureBody gives its first entry, as the same id
    // is used below for the flip, the busy key and the card's name.
    const QString switchPath = hubPath + u"/procedure-0"_s;
    bench.service->with([&](Standin &standin) {
        standin.answer(hubPath, 200, bodies[0]);
        standin.answer(switchPath, 200, "{\"ok\":true}");
    });
    PluginsView page;
    page.resize(560, 900);
    page.show();
    if (!waitFor([&page] { return page.feed().value() && !page.feed().loading(); }, 20000)) {
        state.SkipWithError("the hub did not load");
        return;
    }
    const bool cardsInSight = state.range(0) != 0;
    if (cardsInSight) {
        // The procedures scrolled into view, so the turned card and its neighbours exist.
        auto *area = page.findChild<QScrollArea *>();
        QWidget *section = page.shown(u"procedures"_s);
        if (!area || !section) {
            state.SkipWithError("no procedures");
            return;
        }
        // Scrolls on every call, as the section may still move, and is content once the card of
        // procedure-0 itself exists, since that is the card the flip changes. A null from `shown`
        // means that it is not there yet.
        const auto cardMade = [&] {
            area->verticalScrollBar()->setValue(section->mapTo(area->widget(), QPoint(0, 0)).y());
            return page.shown(u"procedure.procedure-0"_s) != nullptr;
        };
        if (!waitFor(cardMade, 5000)) {
            state.SkipWithError("the procedures did not come into view");
            return;
        }
    }
    QCoreApplication::processEvents();
    int turn = 0;
    double wall = 0;
    double longest = 0;
    double worst = 0;
    for (auto _ : state) {
        // Starts with 1 because the page was loaded from the body where procedure 0 is off.
        turn = 1 - turn;
        const QByteArray &next = bodies[turn];
        // Scripted before the clock starts: the write's answer and the hub reply with the switch
        // already in its new state.
        bench.service->with([&](Standin &standin) {
            standin.clearScripts();
            standin.answer(hubPath, 200, next);
            standin.answer(switchPath, 200, "{\"ok\":true}");
        });
        QElapsedTimer clock;
        clock.start();
        const StallWatch stalls;
        page.flipProcedure(u"procedure-0"_s, turn == 1);
        // The busy key is "procedure." followed by the id, so the wait follows this one
        // procedure's action.
        waitFor([&page] { return !page.act().isBusy(u"procedure.procedure-0"_s); }, 10000);
        QCoreApplication::processEvents();
        page.repaint();
        wall = double(clock.nsecsElapsed()) / 1e6;
        longest = double(stalls.longest());
        worst = std::max(worst, longest);
        // As with the plugin switch, the reported time is the longest turn in seconds, while the
        // wall time is a counter.
        state.SetIterationTime(longest / 1000);
    }
    state.counters["switch_wall_ms"] = wall;
    state.counters["longest_turn_ms"] = longest;
    state.counters["worst_turn_ms"] = worst;
    std::cout << "plugins hub procedure switch with " << fullProcedureCount << " procedures of "
              << procedureRows << " rows (" << bodies[0].size() / 1024 << " KB reload, "
              << (cardsInSight ? "in sight" : "below the fold") << "), one card changed: " << wall
              << " ms to the end of the reload; longest main-thread turn " << longest << " ms (worst "
              << worst << " ms, target under 16 ms)\n";
}
BENCHMARK(BM_PluginsHubProcedureSwitch)
    ->ArgName("cards_in_sight")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs(10));

} // namespace

} // namespace plugins_hub_bench
