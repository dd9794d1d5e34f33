#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QListView>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/pill.h"
#include "net/api.h"
#include "net/screen.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "center/center_pulse.h"
#include "center/center_repair.h"
#include "center/center_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace center_view_test {

namespace {

const QString insightsPath = u"webapi/insights"_s;
const QString usagePath = u"webapi/usage"_s;
const QString repairPath = u"webapi/system/repair"_s;

QByteArray jobJson(const QString &component, const QString &status, int lines = 1)
{
    QJsonArray log;
    for (int i = 0; i < lines; ++i)
        log.append(QJsonObject {{u"ts"_s, QString::number(i)}, {u"text"_s, u"line %1"_s.arg(i)}});
    return QJsonDocument(QJsonObject {{u"component"_s, component}, {u"status"_s, status},
                             {u"problem"_s, u"Stuck"_s}, {u"command"_s, u"fix --now"_s}, {u"log"_s, log}})
        .toJson(QJsonDocument::Compact);
}

class CenterTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        // Real time unless a test needs polls: the usage call's 25 s limit runs on this clock too.
        Clock::shared().setScale(1);
    }
    void TearDown() override
    {
        Clock::shared().setScale(1);
        // A sheet left open would go on polling, at the next test's clock, into its stand-in.
        delete sheet.data();
        view.reset();
        SignedInTest::TearDown();
    }
    OverviewView &open()
    {
        view = std::make_unique<OverviewView>();
        view->resize(720, 1600);
        view->show();
        return *view;
    }
    bool pageLoaded()
    {
        const bool came = waitUntil([&] { return view->feed().value() != nullptr; });
        settle();
        return came;
    }
    bool loaded()
    {
        const bool came
            = waitUntil([&] { return view->feed().value() != nullptr && !view->usage().isEmpty(); });
        settle();
        return came;
    }
    // The lazy lists place their rows from the event loop.
    static void settle()
    {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    template <typename T> T *find(const QString &id) const { return view->findChild<T *>(id); }
    int gets(const QString &path)
    {
        int n = 0;
        for (const Standin::Seen &seen : standin().seen(path))
            n += seen.method == "GET";
        return n;
    }
    RepairSheet *present(const QString &id, const QString &name = u"Memory"_s)
    {
        sheet = new RepairSheet(RepairTarget {id, name, u"Detail from the page"_s});
        sheet->open();
        return sheet;
    }

    std::unique_ptr<OverviewView> view;
    QPointer<RepairSheet> sheet;
};

// Every section of the demo page has its place, in order.
TEST_F(CenterTest, ShowsEverySectionOfTheDemoPage)
{
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"center.usage"_s) != nullptr; }));
    for (const QString &id : {u"center.pulse"_s, u"center.kpis"_s, u"center.activity"_s,
             u"center.insight.stale-memory"_s, u"center.growth"_s, u"center.usage"_s,
             u"center.fix.stale-memory"_s, u"center.track.fix.recall"_s, u"center.pulse.fix.memory"_s})
        EXPECT_TRUE(find<QWidget>(id)) << id.toStdString();
    EXPECT_FALSE(find<QWidget>(u"center.fix.quiet-hours"_s));
    EXPECT_FALSE(find<QWidget>(u"center.pulse.fix.gateway"_s));
    EXPECT_EQ(find<QLabel>(u"center.kpi.deltaText.success"_s)->text(), u"-3%"_s);
    EXPECT_TRUE(find<QWidget>(u"center.kpi.delta.success"_s)->findChild<QWidget *>(u"center.kpi.down"_s));
    EXPECT_EQ(find<QLabel>(u"center.kpi.deltaText.turns"_s)->text(), u"12%"_s);
    EXPECT_FALSE(find<QWidget>(u"center.kpi.delta.latency"_s));
    EXPECT_EQ(find<QLabel>(u"center.kpi.value.latency"_s)->text(), u"Not measured"_s);
    EXPECT_EQ(find<Pill>(u"center.activity.trend"_s)->text(), u"up 12%"_s);
    EXPECT_EQ(find<QLabel>(u"center.activity.summary"_s)->text(), u"1000 turns · 14 days"_s);
    EXPECT_EQ(find<QLabel>(u"center.usage.used"_s)->text(), u"18250"_s);
    EXPECT_EQ(find<QLabel>(u"center.track.score.recall"_s)->text(), u"42"_s);
}

// In Russian the page reads the shared table's words as the page's own texts give them.
TEST_F(CenterTest, RussianReadsTheWordsThePageGives)
{
    L::setCurrent(L::Language::Ru);
    const auto english = qScopeGuard([] { L::setCurrent(L::Language::En); });
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"center.usage"_s) != nullptr; }));
    EXPECT_EQ(find<QLabel>(u"center.activity.summary"_s)->text(), u"1000 обращений · 14 дней"_s);
    if (auto *coverage = find<QLabel>(u"center.pulse.coverage"_s)) {
        EXPECT_TRUE(coverage->text().endsWith(u" покрытия"_s)) << coverage->text().toStdString();
    }
    bool cycle = false;
    for (QLabel *label : find<QWidget>(u"center.usage"_s)->findChildren<QLabel *>())
        cycle = cycle || label->text() == u"Текущий цикл"_s;
    EXPECT_TRUE(cycle);
}

// Polling reloads the insights every minute while shown, never the usage.
TEST_F(CenterTest, PollsTheInsightsOnly)
{
    Clock::shared().setScale(0.002);
    open();
    ASSERT_TRUE(pageLoaded());
    ASSERT_TRUE(waitUntil([&] { return gets(usagePath) == 1; }));
    const int usage = gets(usagePath);
    const int first = gets(insightsPath);
    ASSERT_TRUE(waitUntil([&] { return gets(insightsPath) >= first + 3; }));
    EXPECT_EQ(gets(usagePath), usage);
    view->hide();
    QCoreApplication::processEvents();
    const int hidden = gets(insightsPath);
    quietAfter(standin(), 2 * OverviewView::pollEvery);
    EXPECT_LE(gets(insightsPath), hidden + 1); // one in flight at most
}

TEST_F(CenterTest, RefreshLoadsTheInsightsThenTheUsage)
{
    open();
    ASSERT_TRUE(loaded());
    standin().clearSeen();
    run(view->refresh());
    EXPECT_EQ(gets(insightsPath), 1);
    EXPECT_EQ(gets(usagePath), 1);
}

// A poll that cannot reach the service keeps the page and says so above it, until a poll gets
// through again.
TEST_F(CenterTest, UnreachablePollKeepsThePageAndSaysSo)
{
    Clock::shared().setScale(0.002);
    open();
    ASSERT_TRUE(pageLoaded());
    standin().drop(insightsPath, 2);
    auto *screen = view->findChild<Screen *>();
    ASSERT_TRUE(waitUntil([&] { return screen->failure() == u"Cannot reach the server."_s; }));
    EXPECT_TRUE(find<QWidget>(u"center.kpis"_s)->isVisible());
    auto *line = find<QLabel>(u"screen.failure"_s);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), u"Cannot reach the server."_s);
    ASSERT_TRUE(waitUntil([&] { return screen->failure().isEmpty(); }));
    EXPECT_TRUE(find<QWidget>(u"center.kpis"_s)->isVisible());
}

// The service out of reach, as a connection dropped mid-reply or as nothing listening at all.
struct OutOfReach
{
    const char *name;
    bool stopped;
};

class CenterOffline : public CenterTest, public testing::WithParamInterface<OutOfReach>
{
protected:
    void TearDown() override
    {
        API::setBaseForTesting(standin().base());
        CenterTest::TearDown();
    }
    void goOffline()
    {
        if (!GetParam().stopped) {
            standin().drop(insightsPath);
            return;
        }
        API::setBaseForTesting(nothingAnswers());
    }
    QLabel *failureText() const
    {
        auto *label = find<QLabel>(u"screen.failure"_s);
        return label && label->isVisible() ? label : nullptr;
    }
};

// Opened again, refreshed by its button or by the refresh key: the page kept from before stays,
// and every way says the server cannot be reached.
TEST_P(CenterOffline, OpeningAndRefreshingSayTheServerIsOutOfReach)
{
    open();
    ASSERT_TRUE(pageLoaded());
    view.reset();
    goOffline();
    open();
    ASSERT_TRUE(view->feed().value());
    auto *screen = view->findChild<Screen *>();
    ASSERT_TRUE(waitUntil([&] { return screen->failure() == u"Cannot reach the server."_s; }));
    ASSERT_TRUE(failureText());
    EXPECT_EQ(failureText()->text(), u"Cannot reach the server."_s);
    EXPECT_TRUE(find<QWidget>(u"center.kpis"_s)->isVisible());

    const auto refreshedBy = [&](const std::function<void()> &ask) {
        ask();
        // The reload has begun (the bar's spinner) and ends still out of reach.
        return screen->refreshing() && waitUntil([&] { return !screen->refreshing(); }) && failureText()
            && failureText()->text() == u"Cannot reach the server."_s;
    };
    EXPECT_TRUE(refreshedBy([&] { find<QAbstractButton>(u"screen.refresh"_s)->click(); }));
    // The key reaches the page only in the active window, with the focus inside the page.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    screen->setFocus();
    ASSERT_TRUE(waitUntil([&] { return screen->hasFocus(); }));
    EXPECT_TRUE(
        refreshedBy([&] { QTest::keySequence(view->window()->windowHandle(), QKeySequence::Refresh); }));
    EXPECT_TRUE(find<QWidget>(u"center.kpis"_s)->isVisible());
}

// With nothing kept, the failure takes the page's place.
TEST_P(CenterOffline, FirstOpeningSaysTheServerIsOutOfReach)
{
    goOffline();
    open();
    auto *screen = view->findChild<Screen *>();
    ASSERT_TRUE(waitUntil([&] { return !screen->loading(); }));
    ASSERT_TRUE(failureText());
    EXPECT_EQ(failureText()->text(), u"Cannot reach the server."_s);
    EXPECT_FALSE(find<QWidget>(u"center.kpis"_s));
}

// The page's labels are the service's, written in the account's language: after a switch of the
// interface's language the page shows the service's labels in the new one, and where it cannot
// reach the service it says so in the new language rather than draw the old one's labels.
TEST_P(CenterOffline, AfterALanguageSwitchShowsNoLabelsOfTheOldLanguage)
{
    L::setCurrent(L::Language::Ru);
    standin().setLang(u"demo"_s, u"ru"_s);
    open();
    ASSERT_TRUE(pageLoaded());
    ASSERT_TRUE(find<QLabel>(u"center.kpi.value.success"_s));
    const QString russian = u"Успешные ходы"_s;
    const auto shows = [&](const QString &text) {
        for (const QLabel *label : view->findChildren<QLabel *>())
            if (label->isVisibleTo(view.get()) && label->text() == text)
                return true;
        return false;
    };
    ASSERT_TRUE(shows(russian));
    view.reset();

    L::setCurrent(L::Language::En);
    standin().setLang(u"demo"_s, u"en"_s);
    goOffline();
    open();
    auto *screen = view->findChild<Screen *>();
    // Read once the page has given up: the device's copy in the old language may be looked at first.
    ASSERT_TRUE(waitUntil([&] { return !screen->loading() && failureText(); }));
    EXPECT_EQ(failureText()->text(), u"Cannot reach the server."_s);
    EXPECT_FALSE(shows(russian));

    // Back in reach, the page comes in English.
    API::setBaseForTesting(standin().base());
    standin().clearScripts();
    find<QAbstractButton>(u"screen.refresh"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return shows(u"Turns that succeeded"_s); }));
    EXPECT_FALSE(shows(russian));
    EXPECT_FALSE(failureText());
}

INSTANTIATE_TEST_SUITE_P(Ways, CenterOffline,
    testing::Values(OutOfReach {"DroppedConnection", false}, OutOfReach {"Stopped", true}),
    [](const testing::TestParamInfo<OutOfReach> &info) { return std::string(info.param.name); });

// A 500 takes the place of the page until a later poll succeeds.
TEST_F(CenterTest, ServerFailureShowsUntilALaterSuccess)
{
    Clock::shared().setScale(0.002);
    open();
    ASSERT_TRUE(pageLoaded());
    auto *screen = view->findChild<Screen *>();
    standin().answer(insightsPath, 500, "{}", "application/json", 1);
    ASSERT_TRUE(waitUntil([&] { return screen->failure() == u"HTTP 500"_s; }));
    ASSERT_TRUE(waitUntil([&] { return screen->failure().isEmpty(); }));
    EXPECT_TRUE(find<QWidget>(u"center.kpis"_s));
}

TEST_F(CenterTest, FailedUsageHidesTheCardShownBefore)
{
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"center.usage"_s) != nullptr; }));
    standin().answer(usagePath, 500, R"({"detail":"down"})", "application/json", 1);
    run(view->refresh());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view->usage().isEmpty());
    EXPECT_FALSE(find<QWidget>(u"center.usage"_s));
}

TEST_F(CenterTest, UsageThatIsNoObjectHidesTheCard)
{
    const RepliesReceived replies;
    standin().answer(usagePath, 200, "{}", "application/json", 1);
    open();
    ASSERT_TRUE(waitUntil([&] { return view->feed().value() != nullptr; }));
    ASSERT_TRUE(replies.waitFor(usagePath)); // the usage has been read
    EXPECT_FALSE(find<QWidget>(u"center.usage"_s));
}

// Closing a sheet opened by the page reloads the insights once; the pulse card's reloads nothing.
TEST_F(CenterTest, ClosingThePageSheetReloadsOnce)
{
    open();
    ASSERT_TRUE(loaded());
    find<QAbstractButton>(u"center.fix.stale-memory"_s)->click();
    ASSERT_TRUE(view->sheet());
    EXPECT_EQ(view->sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(view->sheet()->target().id, u"memory"_s);
    EXPECT_EQ(view->sheet()->target().name, u"Memory answers are going stale"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(repairPath) >= 1; }));
    const int before = gets(insightsPath);
    view->sheet()->findChild<QAbstractButton *>(u"repair.close"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return gets(insightsPath) == before + 1; }));
    quietAfter(standin(), 0); // a request sent after the reload reaches the service after any other
    EXPECT_EQ(gets(insightsPath), before + 1);
    EXPECT_EQ(gets(usagePath), 1);

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    auto *chip = find<QAbstractButton>(u"center.pulse.fix.memory"_s);
    ASSERT_TRUE(chip);
    chip->click();
    PulseCard *card = view->pulseCard();
    ASSERT_TRUE(card && card->sheet());
    EXPECT_EQ(card->sheet()->target().name, u"Memory index"_s);
    const int pulseBefore = gets(insightsPath);
    card->sheet()->findChild<QAbstractButton *>(u"repair.close"_s)->click();
    quietAfter(standin(), 0); // a request sent after the close reaches the service after any it led to
    EXPECT_EQ(gets(insightsPath), pulseBefore);
}

// The run against the stand-in: a few running polls, then resolved, each poll a plain GET.
TEST_F(CenterTest, RunFollowsTheJobToItsEnd)
{
    Clock::shared().setScale(0.001);
    RepairSheet *shown = present(u"memory"_s);
    ASSERT_TRUE(waitUntil([&] { return shown->finishedRun(); }));
    EXPECT_EQ(shown->job().status, u"resolved"_s);
    EXPECT_EQ(shown->job().log.size(), 4);
    EXPECT_EQ(standin().count(repairPath), 4); // the start and three polls
    EXPECT_EQ(shown->findChild<QLabel *>(u"repair.status"_s)->text(), u"The layer is healthy again"_s);
    EXPECT_FALSE(shown->findChild<QWidget *>(u"repair.spinner"_s)->isVisible());
}

// An id holding "&", "#", "+" and a space reaches the stand-in as one whole value.
TEST_F(CenterTest, ComponentIdReachesTheServiceWhole)
{
    Clock::shared().setScale(0.001);
    const QString id = u"a&b #c+d e"_s;
    RepairSheet *shown = present(id);
    ASSERT_TRUE(waitUntil([&] { return shown->finishedRun(); }));
    EXPECT_EQ(shown->job().status, u"resolved"_s);
    const Standin::Seen poll = standin().last(repairPath);
    EXPECT_EQ(QUrlQuery(poll.query).queryItemValue(u"component"_s, QUrl::FullyDecoded), id);
    EXPECT_EQ(QUrlQuery(poll.query).queryItems().size(), 1);
}

struct StartCase
{
    const char *name;
    int status;
    QByteArray body;
    QString shown;
};
class RepairStart : public CenterTest, public testing::WithParamInterface<StartCase>
{
};

// A start that fails or is not "running" sends no poll.
TEST_P(RepairStart, EndsWithoutPolling)
{
    // The start's own 60 s without progress lasts 3 s here; at a thousandth it was 60 ms, which a
    // loaded machine misses before the stand-in reads the request. The quiet below spans two of
    // the 2 s polls on the app's clock.
    Clock::shared().setScale(0.05);
    standin().answer(repairPath, GetParam().status, GetParam().body, "application/json", 1);
    RepairSheet *shown = present(u"memory"_s);
    ASSERT_TRUE(waitUntil([&] { return shown->finishedRun(); }));
    quietAfter(standin(), 2 * RepairSheet::pollEvery);
    EXPECT_EQ(standin().count(repairPath), 1);
    EXPECT_EQ(shown->job().status, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Values, RepairStart,
    testing::Values(StartCase {"serverError", 500, R"({"detail":"no"})", u"failed"_s},
        StartCase {"wrongShape", 200, R"({"status":7})", u"failed"_s},
        StartCase {"healthy", 200, jobJson(u"memory"_s, u"healthy"_s), u"healthy"_s},
        StartCase {"capitalRunning", 200, jobJson(u"memory"_s, u"Running"_s), u"Running"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A null answer, a dropped poll and a 500 are skipped passes; the run goes on.
TEST_F(CenterTest, SkippedPollsKeepTheJob)
{
    Clock::shared().setScale(0.001);
    standin().answer(repairPath, 200, jobJson(u"memory"_s, u"running"_s), "application/json", 1);
    standin().answer(repairPath, 200, "null", "application/json", 1);
    standin().drop(repairPath, 1);
    standin().answer(repairPath, 502, "{}", "application/json", 1);
    standin().answer(repairPath, 200, jobJson(u"memory"_s, u"resolved"_s, 3), "application/json", 1);
    RepairSheet *shown = present(u"memory"_s);
    ASSERT_TRUE(waitUntil([&] { return shown->finishedRun(); }));
    EXPECT_EQ(standin().count(repairPath), 5);
    EXPECT_EQ(shown->job().status, u"resolved"_s);
    EXPECT_EQ(shown->job().log.size(), 3);
}

// A job that runs for ever is polled exactly 200 times, 2 s apart, and keeps its spinner.
TEST_F(CenterTest, RunningForEverStopsAfterTwoHundredPolls)
{
    Clock::shared().setScale(0.001);
    ClockWatch waits;
    standin().answer(repairPath, 200, jobJson(u"memory"_s, u"running"_s), "application/json", -1);
    RepairSheet *shown = present(u"memory"_s);
    const bool ended = waitUntil([&] { return shown->finishedRun(); }, 2 * patientMs);
    waits.stop();
    ASSERT_TRUE(ended);
    // The polls the sheet asked for are its waits; Qt's network may send one of them again by
    // itself (a connection lost before its answer), which the service then sees twice.
    EXPECT_EQ(waits.of(2.0), 200);
    EXPECT_GE(standin().count(repairPath), 201);
    EXPECT_LE(standin().count(repairPath), 203);
    EXPECT_TRUE(shown->findChild<QWidget *>(u"repair.spinner"_s)->isVisible());
    EXPECT_EQ(shown->findChild<QLabel *>(u"repair.status"_s)->text(), u"Repairing now…"_s);
}

// Closing the sheet ends the run after the wait it is in; the service is told nothing.
TEST_F(CenterTest, ClosingStopsTheRun)
{
    Clock::shared().setScale(0.01);
    standin().answer(repairPath, 200, jobJson(u"memory"_s, u"running"_s), "application/json", -1);
    RepairSheet *shown = present(u"memory"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(repairPath) >= 2; }));
    shown->findChild<QAbstractButton *>(u"repair.close"_s)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    const int after = standin().count(repairPath);
    quietAfter(standin(), 2 * RepairSheet::pollEvery);
    EXPECT_LE(standin().count(repairPath), after + 1);
}

TEST_F(CenterTest, ProblemFollowsEachJob)
{
    Clock::shared().setScale(1);
    RepairSheet *shown = present(u"memory"_s);
    auto *problem = shown->findChild<QLabel *>(u"repair.problem"_s);
    RepairJob job;
    job.status = u"running"_s;
    job.problem = u"From the service"_s;
    shown->setJob(job);
    EXPECT_EQ(problem->text(), u"From the service"_s);
    job.problem.clear();
    shown->setJob(job);
    EXPECT_EQ(problem->text(), u"Detail from the page"_s);
    EXPECT_FALSE(shown->findChild<QWidget *>(u"repair.commandBox"_s)->isVisible());
    EXPECT_TRUE(shown->findChild<QWidget *>(u"repair.waiting"_s)->isVisible());
    // Ten thousand lines and one of a megabyte: the list takes them.
    for (int i = 0; i < 10000; ++i)
        job.log.append({QString::number(i), u"line"_s});
    job.log.append({u"big"_s, QString(1 << 20, u'x')});
    shown->setJob(job);
    EXPECT_EQ(shown->findChild<QListView *>(u"repair.log"_s)->model()->rowCount(), 10001);
}

// Hebrew: every percentage and signed change reaches its label as a left-to-right isolate.
TEST_F(CenterTest, HebrewFiguresReachTheirLabelsIsolated)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    ASSERT_TRUE(pageLoaded());
    const auto isolated = [](const QString &figure) { return u"\u2066\u200E"_s + figure + u"\u2069"_s; };
    EXPECT_EQ(find<QLabel>(u"center.kpi.deltaText.success"_s)->text(), isolated(u"-3%"_s));
    EXPECT_EQ(find<QLabel>(u"center.kpi.value.success"_s)->text(), isolated(u"97.5%"_s));
    EXPECT_EQ(find<QLabel>(u"center.kpi.value.latency"_s)->text(), u"טרם נמדד"_s);
    EXPECT_TRUE(find<Pill>(u"center.activity.trend"_s)->text().endsWith(u" "_s + isolated(u"12%"_s)));
    EXPECT_EQ(find<QLabel>(u"center.pulse.coverage"_s)->text(), isolated(u"86%"_s) + u" כיסוי"_s);
}

// Hebrew: the command and the log still read left to right.
TEST_F(CenterTest, CommandAndLogReadLeftToRightInHebrew)
{
    Clock::shared().setScale(1);
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    RepairSheet *shown = present(u"memory"_s);
    RepairJob job;
    job.command = u"fix --now"_s;
    job.log = {{u"1"_s, u"step one"_s}};
    shown->setJob(job);
    EXPECT_EQ(shown->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(shown->findChild<QLabel *>(u"repair.command"_s)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(shown->findChild<QListView *>(u"repair.log"_s)->layoutDirection(), Qt::LeftToRight);
}

// Bad input: missing kpis fails the page; a pulse without a score too.
TEST_F(CenterTest, PageMissingARequiredKeyShowsTheShapeFailure)
{
    standin().answer(insightsPath, 200,
        R"({"pulse":{"label":"x","status":"ok","components":[]},"insights":[],"range_days":1})",
        "application/json", 1);
    open();
    auto *screen = view->findChild<Screen *>();
    ASSERT_TRUE(waitUntil([&] { return !screen->failure().isEmpty(); }));
    EXPECT_TRUE(screen->failure().startsWith(u"The server answered in an unexpected shape"_s))
        << screen->failure().toStdString();
}

class CenterShots : public CenterTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(CenterShots, PageAndSheets)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"center"_s, QString());
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"center.usage"_s) != nullptr; }));
    shots.save(*view, u"page"_s);
    standin().drop(insightsPath);
    run(view->refresh());
    ASSERT_TRUE(waitUntil([&] { return !view->findChild<Screen *>()->failure().isEmpty(); }));
    shots.save(*view, u"offline"_s);
    standin().clearScripts();
    RepairSheet *running = present(u"memory"_s, u"Memory index"_s);
    ASSERT_TRUE(waitUntil([&] { return running->job().log.size() == 1; }));
    shots.save(*running, u"running"_s);
    running->close();
    Clock::shared().setScale(0.001);
    RepairSheet *resolved = present(u"memory"_s, u"Memory index"_s);
    ASSERT_TRUE(waitUntil([&] { return resolved->finishedRun(); }));
    shots.save(*resolved, u"resolved"_s);
    resolved->close();
}

INSTANTIATE_TEST_SUITE_P(Looks, CenterShots, testing::ValuesIn(everyLook()), shotName);
INSTANTIATE_TEST_SUITE_P(Russian, CenterShots,
    testing::Values(
        ShotCase {"ru_day", L::Language::Ru, false}, ShotCase {"ru_night", L::Language::Ru, true}),
    shotName);

} // namespace

} // namespace center_view_test
