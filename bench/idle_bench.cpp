#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

#include "bench/bench_service.h"
#include "bench/demo_page.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/page_reads.h"
#include "net/project_cache.h"
#include "platform/app_phase.h"
#include "platform/owner_auth.h"
#include "app/surface.h"
#include "coach/coach_session_detail.h"
#include "connect/apps/terminal_page.h"
#include "connect/apps/whatsapp_link_page.h"
#include "connect/machines/machine_view.h"
#include "decisions/system/learning_loop_detail.h"
#include "feature_list.h"
#include "system/admin/workspace_member_view.h"
#include "system/board/forum_topic_page.h"
#include "system/calls/call_detail_view.h"
#include "system/calls/calls_record.h"
#include "system/marketing/platform_view.h"
#include "system/vault/vault_detail.h"
#include "system/vault/vault_store.h"
#include "welcome/plans_catalogue.h"
#include "welcome/plans_view.h"

using namespace Qt::StringLiterals;

// Every kind of page opened on the demo stand-in and left alone once it has settled: what its
// main thread spends meanwhile (polls, clocks, animations, anything that places or paints again)
// is processor time a user's idle machine spends on it. The seconds a page is left are the
// benchmark's argument: the smoke pass runs the shortest.
namespace idle_bench {

namespace {

// Main-thread processor time a page may take while left alone for ten seconds.
constexpr double idleBudgetMs = 200;
constexpr int budgetSeconds = 10;

// Runs the event loop until nothing has been in flight for `quietMs`, for at most `ms`, then hands
// out whatever is posted.
void settleDown(int quietMs, int ms)
{
    QElapsedTimer whole;
    whole.start();
    QElapsedTimer calm;
    calm.start();
    while (whole.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (serviceInFlight())
            calm.restart();
        else if (calm.elapsed() >= quietMs)
            break;
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Main-thread processor milliseconds while the event loop runs alone for `ms`.
double idleCpuMs(int ms)
{
    const double from = threadCpuMs();
    QEventLoop idle;
    QTimer::singleShot(ms, &idle, &QEventLoop::quit);
    idle.exec();
    return threadCpuMs() - from;
}

class Granting final : public OwnerAuth
{
public:
    Availability available() override { return {true, {}}; }
    QCoro::Task<Answer> authenticate(QString, QWidget *) override { co_return Answer {Outcome::Success, {}}; }
};

QJsonObject demoObject(const QString &path)
{
    return QJsonDocument::fromJson(demoReply(path)).object();
}

// What the detail pages open on: the first of each kind the demo's service lists.
struct DemoIds
{
    QString machine;
    QString coachSession;
    QString member;
    CallsPayload::Row call;
    std::optional<VaultItem> vaultItem;
};

DemoIds demoIds(VaultStore &vault)
{
    DemoIds ids;
    const auto first = [](const QJsonObject &reply, const QString &list) {
        return reply.value(list).toArray().at(0).toObject().value(u"id"_s).toString();
    };
    ids.machine = first(demoObject(u"webapi/lodestar/fleet"_s), u"devices"_s);
    ids.coachSession = first(demoObject(u"webapi/coach/sessions"_s), u"sessions"_s);
    const QJsonArray members = demoObject(u"webapi/admin/workspaces"_s)
                                   .value(u"workspaces"_s)
                                   .toArray()
                                   .at(0)
                                   .toObject()
                                   .value(u"members"_s)
                                   .toArray();
    for (const QJsonValue &one : members) {
        if (const QString scope = one.toObject().value(u"account_scope"_s).toString(); !scope.isEmpty()) {
            ids.member = scope;
            break;
        }
    }
    for (const QJsonValue &one : demoObject(u"webapi/calls"_s).value(u"calls"_s).toArray()) {
        const CallsPayload::Row row = Json(one).as<CallsPayload::Row>();
        if (!row.recording.isEmpty()) {
            ids.call = row;
            break;
        }
    }
    bool unlocked = false;
    QObject anchor;
    QCoro::connect(vault.unlock(), &anchor, [&] { unlocked = true; });
    waitFor([&] { return unlocked; }, 10000);
    if (!vault.items().isEmpty())
        ids.vaultItem = vault.items().first();
    return ids;
}

struct IdlePage
{
    QString name;
    std::function<QWidget *(const DemoIds &ids, VaultStore &vault)> make;
};

// The sidebar's and the catalogue's pages (the Connections page and the account pages it opens
// among them), then the pages those open that are no surface: the details that load on their own
// from a name, the Connections page's terminal and WhatsApp pages, the plans.
const QList<IdlePage> &idlePages()
{
    static const QList<IdlePage> all = [] {
        QList<IdlePage> pages;
        for (const Surface &surface : Surface::allCases())
            pages.append(
                {surface.rawValue(), [surface](const DemoIds &, VaultStore &) { return surface.view(); }});
        pages.append({u"decision-system"_s,
            [](const DemoIds &, VaultStore &) { return new LearningLoopDetail(u"kpi-edges"_s); }});
        pages.append({u"forum-topic"_s, [](const DemoIds &, VaultStore &) {
                          return new TopicPage(2, []() -> QCoro::Task<> { co_return; });
                      }});
        pages.append({u"marketing-platform"_s,
            [](const DemoIds &, VaultStore &) { return new PlatformView(u"linkedin"_s); }});
        pages.append({u"machine"_s,
            [](const DemoIds &ids, VaultStore &) { return new MachineView(ids.machine, u"Machine"_s); }});
        pages.append({u"coach-session"_s,
            [](const DemoIds &ids, VaultStore &) { return new CoachSessionDetail(ids.coachSession); }});
        pages.append({u"admin-workspace"_s,
            [](const DemoIds &ids, VaultStore &) { return new WorkspaceMemberView(ids.member, {}); }});
        pages.append(
            {u"call"_s, [](const DemoIds &ids, VaultStore &) { return new CallDetailView(ids.call, {}); }});
        pages.append({u"vault-item"_s, [](const DemoIds &ids, VaultStore &vault) -> QWidget * {
                          return ids.vaultItem ? new VaultDetail(vault, *ids.vaultItem, [] {}) : nullptr;
                      }});
        pages.append({u"terminal"_s, [](const DemoIds &, VaultStore &) { return new TerminalPage; }});
        pages.append(
            {u"whatsapp-link"_s, [](const DemoIds &, VaultStore &) { return new WhatsAppLinkPage(1); }});
        pages.append({u"plans"_s, [](const DemoIds &, VaultStore &) {
                          Catalogue::shared().resetForTesting();
                          return new PlansView;
                      }});
        return pages;
    }();
    return all;
}

// Opens the page, lets it settle and leaves it alone for the benchmark's seconds; fails when its
// main thread spent more than its share of the budget meanwhile.
void idlePage(benchmark::State &state, const IdlePage &kind)
{
    installFeaturesOnce();
    const int seconds = int(state.range(0));
    const double budget = idleBudgetMs * seconds / budgetSeconds;
    L::setCurrent(L::Language::En);
    for (auto _ : state) {
        BenchData bench;
        if (!signInDemo()) {
            state.SkipWithError("not signed in");
            return;
        }
        Granting granting;
        OwnerAuth::setForTesting(&granting);
        AppPhase::shared().setActiveForTesting(true); // the vault stays open while the app is
        double spent = -1;
        {
            VaultStore vault;
            const DemoIds ids = demoIds(vault);
            settleDown(300, 5000);
            ProjectCache::clear();
            std::unique_ptr<QWidget> page(kind.make(ids, vault));
            if (page) {
                page->resize(1000, 900);
                page->show();
                // Its first reads go out, come back and are drawn; then it is left alone.
                waitFor([] { return serviceInFlight(); }, 1000);
                settleDown(500, 15000);
                spent = idleCpuMs(seconds * 1000);
                page.reset();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                settleDown(100, 5000);
            }
        }
        AppPhase::shared().setActiveForTesting(std::nullopt);
        OwnerAuth::setForTesting(nullptr);
        if (spent < 0) {
            state.SkipWithError(("the demo has nothing to open " + kind.name.toStdString() + " on").c_str());
            return;
        }
        std::cout << "idle " << kind.name.toStdString() << ": " << qRound(spent)
                  << " ms of main-thread CPU in " << seconds << " s" << std::endl;
        state.counters["idle_cpu_ms"] = spent;
        if (spent > budget) {
            const std::string said
                = u"%1 idle for %2 s took %3 ms of main-thread CPU (budget %4 ms)"_s.arg(kind.name)
                      .arg(seconds)
                      .arg(spent, 0, 'f', 0)
                      .arg(budget, 0, 'f', 0)
                      .toStdString();
            state.SkipWithError(said.c_str());
            return;
        }
    }
}

// One family per page, so that the smoke pass spreads them over its processes: BM_Idle_<page>/2
// there, /10 for the figure.
const bool registered = [] {
    for (const IdlePage &kind : idlePages()) {
        // Letters, digits and underscores only: the smoke pass escapes a name for its filter, and
        // the benchmark library's expressions take no escaped hyphen.
        QString name = kind.name;
        name.replace(u'-', u'_');
        benchmark::RegisterBenchmark(("BM_Idle_" + name.toStdString()).c_str(),
            [&kind](benchmark::State &state) { idlePage(state, kind); })
            ->Arg(2)
            ->Arg(10)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return true;
}();

} // namespace

} // namespace idle_bench
