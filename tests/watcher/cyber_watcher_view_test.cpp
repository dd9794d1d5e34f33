#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/bidi.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "app/mac_commands.h"
#include "app/session.h"
#include "standin/watcher/watcher_routes.h"
#include "standin/standin.h"
#include "support/clock_watch.h"
#include "support/none_in_flight.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/thread_clock.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/worlds/cyber_server_world.h"
#include "watcher/cyber_watcher_view.h"
#include "watcher/watcher.h"
#include "watcher/machines_in_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_watcher_view_test {

namespace {

template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

CyberFeed feedWith(const char *json)
{
    return CyberFeed::decode(Json::parse(QByteArray(json)));
}

QList<CyberServerRun> runsWith(const char *json)
{
    return feedWith(json).server.value_or(QList<CyberServerRun> {});
}

std::string named(const QList<CyberWorld> &worlds)
{
    QStringList names;
    for (CyberWorld world : worlds)
        names << CyberWorlds::rawValue(world);
    return names.join(u' ').toStdString();
}

struct SectionRow
{
    const char *name;
    const char *feed; // null: no value yet
    const char *worlds;
};
class Sections : public testing::TestWithParam<SectionRow>
{
};
TEST_P(Sections, FollowTheFeed)
{
    if (!GetParam().feed) {
        EXPECT_EQ(named(CyberWatcherView::worlds(nullptr)), GetParam().worlds);
        return;
    }
    const CyberFeed feed = feedWith(GetParam().feed);
    EXPECT_EQ(named(CyberWatcherView::worlds(&feed)), GetParam().worlds);
}
INSTANTIATE_TEST_SUITE_P(Rows, Sections,
    testing::Values(SectionRow {"NoValue", nullptr, "tower"}, SectionRow {"Empty", "{}", "tower"},
        SectionRow {"ServerAbsent", R"({"machines":[]})", "tower"},
        SectionRow {"ServerEmpty", R"({"server":[]})", "tower server"},
        SectionRow {
            "MachinesWithoutAutomations", R"({"machines":[{"device_id":"a"}]})", "tower machines autonomy"},
        SectionRow {"OpenFinding",
            R"({"machines":[{"device_id":"a","last_check":{"findings":[{"id":"f"}]}}]})",
            "tower machines threats autonomy"},
        SectionRow {"OnlyFixedFindings",
            R"({"machines":[{"device_id":"a","last_check":{"findings":[{"id":"f","fix":{"ok":true}}]}}]})",
            "tower machines autonomy"},
        SectionRow {"GuardWithoutMachines", R"({"guard":{}})", "tower guardian"},
        SectionRow {"Everything",
            R"({"server":[],"guard":{},"machines":[{"device_id":"a","last_check":{"findings":[{"id":"f"}]}}]})",
            "tower server machines threats guardian autonomy"}),
    rowName<SectionRow>);

struct BlendRow
{
    const char *name;
    QList<CyberWorld> worlds;
    QMap<QString, double> tops;
    double viewport;
    CyberWatcherView::Blend blend;
};
class SkyInputs : public testing::TestWithParam<BlendRow>
{
};
TEST_P(SkyInputs, TurnFromTheMiddleLineToTheReadingLine)
{
    const CyberWatcherView::Blend got
        = CyberWatcherView::blend(GetParam().worlds, GetParam().tops, GetParam().viewport);
    EXPECT_EQ(got.from, GetParam().blend.from);
    EXPECT_EQ(got.to, GetParam().blend.to);
    EXPECT_NEAR(got.t, GetParam().blend.t, 1e-9);
}
using W = CyberWorld;
INSTANTIATE_TEST_SUITE_P(Rows, SkyInputs,
    testing::Values(BlendRow {"OnlyTheTower", {W::Tower}, {{u"tower"_s, -500}}, 800, {W::Tower, W::Tower, 0}},
        // Reading line 176, middle line 400.
        BlendRow {"NextAtTheMiddle", {W::Tower, W::Server}, {{u"tower"_s, 0}, {u"server"_s, 400}}, 800,
            {W::Tower, W::Server, 0}},
        BlendRow {"NextHalfway", {W::Tower, W::Server}, {{u"tower"_s, 0}, {u"server"_s, 288}}, 800,
            {W::Tower, W::Server, 0.5}},
        BlendRow {"NextBelowTheMiddle", {W::Tower, W::Server}, {{u"tower"_s, 0}, {u"server"_s, 700}}, 800,
            {W::Tower, W::Server, 0}},
        BlendRow {"NextAtTheReadingLine", {W::Tower, W::Server, W::Machines},
            {{u"tower"_s, -300}, {u"server"_s, 176}, {u"machines"_s, 900}}, 800, {W::Server, W::Machines, 0}},
        BlendRow {"WithoutATopNeverCurrent", {W::Tower, W::Server}, {{u"tower"_s, -900}}, 800,
            {W::Tower, W::Server, 0}},
        BlendRow {"NextWithoutATop", {W::Tower, W::Server, W::Machines},
            {{u"tower"_s, -900}, {u"server"_s, -100}}, 800, {W::Server, W::Machines, 0}},
        BlendRow {"LastWorld", {W::Tower, W::Server}, {{u"tower"_s, -900}, {u"server"_s, -100}}, 800,
            {W::Server, W::Server, 0}}),
    rowName<BlendRow>);

struct AtRow
{
    const char *name;
    QString at;
    bool read;
};
class CheckedAt : public testing::TestWithParam<AtRow>
{
};
TEST_P(CheckedAt, ReadsEveryInternetFormWithAZone)
{
    EXPECT_EQ(CyberServerWorld::checkedAt(GetParam().at).has_value(), GetParam().read);
}
INSTANTIATE_TEST_SUITE_P(Rows, CheckedAt,
    testing::Values(AtRow {"Zulu", u"2026-03-01T09:30:00Z"_s, true},
        AtRow {"Offset", u"2026-03-01T11:30:00+02:00"_s, true},
        AtRow {"Fraction", u"2026-03-01T09:30:00.250Z"_s, true},
        AtRow {"OffsetWithoutColon", u"2026-03-01T11:30:00+0200"_s, true},
        AtRow {"BlankForT", u"2026-03-01 09:30:00Z"_s, false},
        AtRow {"NoZone", u"2026-03-01T09:30:00"_s, false}, AtRow {"Empty", QString(), false},
        AtRow {"Garbage", u"yesterday, roughly"_s, false}, AtRow {"Long", QString(500, u'9'), false}),
    rowName<AtRow>);

class ServerWorld : public testing::Test
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
    void TearDown() override { L::setCurrent(L::Language::En); }
    QWidget root;
};

TEST_F(ServerWorld, TheLastRunIsTheLatest)
{
    const QList<CyberServerRun> runs = runsWith(
        R"({"server":[{"at":"A","status":"urgent"},{"at":"B","status":"degraded"},{"at":"C","status":"fixed"}]})");
    auto *world = new CyberServerWorld(runs, &root);
    auto *pill = world->findChild<Pill *>(u"cyber.server.word"_s);
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->text(), u"Fixed"_s);
    EXPECT_EQ(CyberServerWorld::tall(runs), (QList<bool> {false, false, true}));
    EXPECT_EQ(world->findChild<QWidget *>(u"cyber.server.strip"_s)->accessibleName(), u"Last 3 checks"_s);
}

TEST_F(ServerWorld, RunsSharingTheLatestTimeBothStandTall)
{
    EXPECT_EQ(CyberServerWorld::tall(runsWith(R"({"server":[{"at":"C"},{"at":"B"},{"at":"C"}]})")),
        (QList<bool> {true, false, true}));
}

TEST_F(ServerWorld, AnEmptyListIsAFaintCardWithoutAPill)
{
    auto *world = new CyberServerWorld({}, &root);
    EXPECT_EQ(world->findChild<Pill *>(u"cyber.server.word"_s), nullptr);
    EXPECT_EQ(world->findChild<QWidget *>(u"cyber.server.summary"_s), nullptr);
    EXPECT_EQ(world->findChild<QWidget *>(u"cyber.server.strip"_s)->accessibleName(), u"Last 0 checks"_s);
}

TEST_F(ServerWorld, ShowsFourActionsThreeFollowUpsAndTheCheckedLineOnlyForATimeItReads)
{
    auto *world = new CyberServerWorld(
        runsWith(
            R"({"server":[{"at":"2026-03-01T09:30:00Z","summary":"ok","actions":["1","2","3","4","5","6"],"followups":["a","b","c","d","e"]}]})"),
        &root);
    EXPECT_EQ(world->findChildren<QWidget *>(u"cyber.server.action"_s).size(), 4);
    EXPECT_EQ(world->findChildren<QWidget *>(u"cyber.server.followup"_s).size(), 3);
    auto *checked = world->findChild<QLabel *>(u"cyber.server.checked"_s);
    ASSERT_TRUE(checked);
    EXPECT_TRUE(checked->text().startsWith(u"Checked "_s));
    world->refresh(runsWith(R"({"server":[{"at":"yesterday","summary":"ok"}]})"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(world->findChild<QLabel *>(u"cyber.server.checked"_s), nullptr);
    EXPECT_EQ(world->findChildren<QWidget *>(u"cyber.server.action"_s).size(), 0);
    EXPECT_TRUE(world->findChild<QWidget *>(u"cyber.server.summary"_s));
}

TEST(ServerStrip, PutsTheNumberFirstInHebrewAndLastInRussian)
{
    L::setCurrent(L::Language::He);
    const QString he = CyberServerWorld::stripLabel(5);
    L::setCurrent(L::Language::Ru);
    const QString ru = CyberServerWorld::stripLabel(5);
    L::setCurrent(L::Language::En);
    EXPECT_TRUE(he.startsWith(u"5 "_s));
    EXPECT_TRUE(ru.endsWith(u" 5"_s));
}

struct ConfirmRow
{
    const char *name;
    const char *machine;
    QString button;
    QString text;
};
class FixConfirmation : public testing::TestWithParam<ConfirmRow>
{
};
TEST_P(FixConfirmation, NamesTheMachineAndIsolatesTheCommand)
{
    L::setCurrent(L::Language::En);
    CyberWatcherView::Pending pending {CyberMachine::decode(Json::parse(QByteArray(GetParam().machine))),
        CyberFinding::decode(
            Json::parse(R"({"id":"f","fix_command":"launchctl unload x","fix_risk":"high"})"))};
    EXPECT_EQ(CyberWatcherView::confirmButton(pending), GetParam().button);
    EXPECT_EQ(CyberWatcherView::confirmText(pending), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Rows, FixConfirmation,
    testing::Values(ConfirmRow {"Label", R"({"device_id":"mac","label":"Studio"})", u"Run on Studio"_s,
                        u"This command runs now on Studio (high risk):\n\n\u2066launchctl unload x\u2069"_s},
        ConfirmRow {"NoLabel", R"({"device_id":"mac"})", u"Run on mac"_s,
            u"This command runs now on mac (high risk):\n\n\u2066launchctl unload x\u2069"_s}),
    rowName<ConfirmRow>);

const QString watcherPath = u"webapi/cyber-watcher"_s;

// The page against the stand-in's demo world, on a clock where a second lasts 10 ms.
class WatcherPage : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Clock::shared().setScale(0.01);
    }
    void TearDown() override
    {
        page.reset();
        m_clockWatch.reset();
        standin::setWatcherBusy(standin(), u"mac-studio"_s, QString(), QString());
        Clock::shared().setScale(1);
        SignedInTest::TearDown();
    }
    CyberWatcherView &show()
    {
        page = std::make_unique<CyberWatcherView>();
        page->resize(480, 800);
        page->show();
        return *page;
    }
    // From now on, the poll's ten-second waits asked of the clock and the loads the stand-in sees.
    // A follow-up loop loads every three seconds on top of the poll's one load per wait; counted
    // against the poll's own waits, the proportion holds whatever pace the machine keeps (a slow
    // machine stretches both loops alike, and never brings it below two loads a wait).
    void countLoads()
    {
        m_polls = 0;
        m_loads = 0;
        m_clockWatch.emplace([this](double seconds) { m_polls += seconds == 10; });
        m_counting = std::make_unique<QObject>();
        QObject::connect(&standin(), &Standin::requestSeen, m_counting.get(),
            [this](const QString &path) { m_loads += path == watcherPath; });
    }
    int m_polls = 0;
    int m_loads = 0;
    std::unique_ptr<QObject> m_counting;
    // Returns once what was sent has landed: every reply the client waited for has come and been
    // handed on.
    void settle() { EXPECT_TRUE(noneUnderWay()); }
    std::unique_ptr<CyberWatcherView> page;
    std::optional<ClockWatch> m_clockWatch;
};

TEST_F(WatcherPage, LoadsOnShowAndShowsTheDemoSections)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    EXPECT_GE(standin().count(watcherPath), 1);
    EXPECT_TRUE(view.findChild<QWidget *>(u"cyber.world.server"_s));
    EXPECT_TRUE(view.findChild<QWidget *>(u"cyber.world.machines"_s));
    EXPECT_TRUE(view.findChild<QWidget *>(u"cyber.world.guardian"_s));
    EXPECT_TRUE(view.findChild<QWidget *>(u"cyber.world.add"_s));
    EXPECT_FALSE(view.findChild<QWidget *>(u"cyber.loading"_s)->isVisible());
    ASSERT_TRUE(waitUntil([&] { return view.tops().contains(u"server"_s); }));
}

TEST_F(WatcherPage, PollsEveryTenSecondsAndFollowsABusyMachineEveryThree)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().watching(); }));
    // Nothing busy: one load a wait, no follow-up.
    countLoads();
    ASSERT_TRUE(waitUntil([&] { return m_polls >= 3; })) << "the page stopped polling";
    EXPECT_LE(m_loads, m_polls + 1) << "a follow-up loads while nothing is busy";
    standin::setWatcherBusy(standin(), u"mac-studio"_s, u"fix"_s, QString());
    ASSERT_TRUE(waitUntil([&] {
        const CyberFeed *value = view.feed().value();
        return value && value->machines.value(0).busy.has_value();
    }));
    // A follow-up every three seconds besides the poll: more than three loads a wait when quick,
    // never under two.
    countLoads();
    ASSERT_TRUE(waitUntil([&] { return m_polls >= 3; }));
    EXPECT_GT(m_loads * 2, m_polls * 3) << m_loads << " loads in " << m_polls << " waits";
}

// Timing alone let a follow-up every 6 s pass: the wait the page asks of the clock is pinned.
TEST_F(WatcherPage, ChecksABusyMachineAgainAfterThreeSeconds)
{
    std::vector<double> waits;
    ClockWatch clockWatch([&waits](double seconds) { waits.push_back(seconds); });
    standin::setWatcherBusy(standin(), u"mac-studio"_s, u"fix"_s, QString());
    show();
    const int first = standin().count(watcherPath);
    // Two follow-up waits of 3 s, and a load between them that the first one ended in.
    const bool followed
        = waitUntil([&] { return std::count(waits.cbegin(), waits.cend(), 3.0) >= 2; }, patientMs);
    clockWatch.stop();
    EXPECT_TRUE(followed);
    EXPECT_GE(standin().count(watcherPath), first + 1);
}

TEST_F(WatcherPage, StopsWhenItLeavesAndRunsOneLoopOfEachWhenItReturns)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().watching(); }));
    standin::setWatcherBusy(standin(), u"mac-studio"_s, u"fix"_s, QString());
    ASSERT_TRUE(waitUntil([&] {
        const CyberFeed *value = view.feed().value();
        return value && value->machines.value(0).busy.has_value();
    }));
    view.hide();
    EXPECT_FALSE(view.feed().watching());
    // A load sent before the page left still lands; nothing starts after.
    settle();
    const int left = standin().count(watcherPath);
    quietAfter(standin(), 2 * 10.0);
    EXPECT_EQ(standin().count(watcherPath), left);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().watching(); }));
    // Both loops again (the poll alone makes one load a wait), neither twice: one follow-up loop
    // makes at most about four and a third loads a wait, two would make up to seven and two thirds.
    countLoads();
    ASSERT_TRUE(waitUntil([&] { return m_polls >= 3; })) << "the poll did not come back";
    EXPECT_GT(m_loads * 2, m_polls * 3) << m_loads << " loads in " << m_polls << " waits";
    EXPECT_LE(m_loads, 5 * m_polls + 2) << m_loads << " loads in " << m_polls << " waits";
}

TEST_F(WatcherPage, TheFailurePlaceholderShowsOnlyWithNothingShown)
{
    standin().answer(watcherPath, 500, R"({"detail":"Watcher is resting"})", "application/json", 1);
    CyberWatcherView &view = show();
    auto *failure = view.findChild<Placeholder *>(u"cyber.failure"_s);
    ASSERT_TRUE(failure);
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->titleLabel()->text(), u"Watcher is resting"_s);
    run(view.feed().load());
    ASSERT_TRUE(view.feed().value());
    EXPECT_FALSE(failure->isVisible());
    QWidget *server = view.findChild<QWidget *>(u"cyber.world.server"_s);
    ASSERT_TRUE(server);
    // A refresh that fails with the page shown changes nothing.
    standin().answer(watcherPath, 500, R"({"detail":"Watcher is resting"})", "application/json", 1);
    run(view.feed().load());
    EXPECT_FALSE(failure->isVisible());
    EXPECT_EQ(view.findChild<QWidget *>(u"cyber.world.server"_s), server);
    EXPECT_TRUE(server->isVisible());
}

TEST_F(WatcherPage, TappingTheDoneLineClearsItAndTheNoteStays)
{
    CyberWatcherView &view = show();
    view.setNote(u"That computer is not connected now."_s);
    view.setDone(u"Started on Studio."_s);
    auto *doneLine = view.findChild<QWidget *>(u"cyber.done"_s);
    auto *noteLine = view.findChild<QWidget *>(u"cyber.note"_s);
    ASSERT_TRUE(doneLine && noteLine);
    ASSERT_TRUE(waitUntil([&] { return doneLine->isVisible() && noteLine->isVisible(); }));
    QTest::mouseClick(noteLine, Qt::LeftButton);
    QTest::mouseClick(doneLine, Qt::LeftButton);
    EXPECT_TRUE(view.done().isEmpty());
    EXPECT_FALSE(doneLine->isVisible());
    EXPECT_EQ(view.note(), u"That computer is not connected now."_s);
    EXPECT_TRUE(noteLine->isVisible());
}

// A reply in which all of 300 machines changed at once, from 0 to 3 findings each to 50 each,
// costs the cards in view rather than a layout of every card for every widget shown: the main
// thread's own time, which a busy machine does not add to, stays far under the seconds it took
// (about 6 s). What the reader sees is the new records: the count, the cards on screen, and the
// last machine's card when they scroll down to it.
TEST_F(WatcherPage, AReplyThatChangesEveryMachineCostsTheCardsInView)
{
    using machines_in_view::cardsInView;
    using machines_in_view::scrollTo;
    standin::setWatcherFleet(standin(), 300, 0, 3);
    CyberWatcherView &view = show();
    const bool loaded = waitUntil(
        [&] { return view.feed().value() && view.feed().value()->machines.size() == 300; }, 4 * patientMs);
    view.feed().stopWatching();
    ASSERT_TRUE(loaded);
    auto *count
        = view.findChild<QWidget *>(u"cyber.world.machines"_s)->findChild<QLabel *>(u"cyber.header.count"_s);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), u"300"_s);
    CyberMachineCard *seventh = scrollTo(view, u"machine-7"_s);
    ASSERT_TRUE(seventh);
    EXPECT_LT(view.cards().size(), 300) << "cards only for the machines in or near view";
    QWidget *focused = seventh->findChild<QWidget *>(u"cyber.check.machine-7"_s);
    ASSERT_TRUE(focused);
    focused->setFocus();
    standin::setWatcherFleet(standin(), 300, 50, 50);
    const ThreadClock clock;
    run(view.feed().load());
    const qint64 spent = clock.elapsed();
    standin::setWatcherFleet(standin(), 0, 0, 0);
    EXPECT_LT(spent, 2500);
    EXPECT_EQ(count->text(), u"300"_s);
    const QList<CyberMachineCard *> shown = cardsInView(view);
    ASSERT_FALSE(shown.isEmpty());
    for (const CyberMachineCard *card : shown) {
        ASSERT_TRUE(card->machine().lastCheck) << card->machine().deviceId.toStdString();
        EXPECT_EQ(card->machine().lastCheck->findings.size(), 50) << card->machine().deviceId.toStdString();
    }
    EXPECT_TRUE(view.findChild<QWidget *>(u"cyber.world.machines"_s)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), focused) << "the focus stays where it was";
    const QString last = view.feed().value()->machines.constLast().deviceId;
    CyberMachineCard *lastCard = scrollTo(view, last);
    ASSERT_TRUE(lastCard);
    ASSERT_TRUE(lastCard->machine().lastCheck);
    EXPECT_EQ(lastCard->machine().lastCheck->findings.size(), 50);
}

TEST_F(WatcherPage, AnyDismissalOfTheFixConfirmationClearsIt)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    CyberMachine machine;
    machine.deviceId = u"mac-studio"_s;
    CyberFinding finding;
    finding.id = u"f1"_s;
    view.setConfirm(CyberWatcherView::Pending {machine, finding});
    auto *box = view.findChild<QMessageBox *>(u"cyber.confirm"_s);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), u"Run this fix?"_s);
    box->reject();
    EXPECT_FALSE(view.confirm().has_value());
    view.setConfirm(CyberWatcherView::Pending {machine, finding});
    auto *run = view.findChild<QAbstractButton *>(u"cyber.confirm.run"_s);
    ASSERT_TRUE(run);
    run->click();
    ASSERT_TRUE(waitUntil([&] { return !view.confirm().has_value(); }));
}

struct OfferRow
{
    const char *name;
    const char *feed;
    const char *machine;
    const char *finding;
    bool offered;
};
class StillOffered : public testing::TestWithParam<OfferRow>
{
};
TEST_P(StillOffered, OnlyTheSameCommandOfTheSameFinding)
{
    const CyberFeed feed = feedWith(GetParam().feed);
    const CyberWatcherView::Pending pending {
        CyberMachine::decode(Json::parse(QByteArray(GetParam().machine))),
        CyberFinding::decode(Json::parse(QByteArray(GetParam().finding)))};
    EXPECT_EQ(CyberWatcherView::stillOffered(&feed, pending), GetParam().offered);
}
const char *const offeredFeed
    = R"({"machines":[{"device_id":"mac","last_check":{"findings":[{"id":"f","fix_command":"rm x"}]}}]})";
INSTANTIATE_TEST_SUITE_P(Rows, StillOffered,
    testing::Values(
        OfferRow {"Same", offeredFeed, R"({"device_id":"mac"})", R"({"id":"f","fix_command":"rm x"})", true},
        OfferRow {"CommandChanged", offeredFeed, R"({"device_id":"mac"})",
            R"({"id":"f","fix_command":"rm y"})", false},
        OfferRow {"FindingGone", offeredFeed, R"({"device_id":"mac"})", R"({"id":"g","fix_command":"rm x"})",
            false},
        OfferRow {
            "MachineGone", offeredFeed, R"({"device_id":"pc"})", R"({"id":"f","fix_command":"rm x"})", false},
        OfferRow {"NoCheck", R"({"machines":[{"device_id":"mac"}]})", R"({"device_id":"mac"})",
            R"({"id":"f","fix_command":"rm x"})", false}),
    rowName<OfferRow>);

// The question named one command; the feed moved on while it stood open, and the yes sent the other.
TEST_F(WatcherPage, AYesToACommandTheFeedNoLongerOffersSendsNothing)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    std::optional<CyberWatcherView::Pending> asked;
    for (const CyberMachine &machine : view.feed().value()->machines) {
        if (!asked && machine.lastCheck && !machine.lastCheck->findings.isEmpty())
            asked = CyberWatcherView::Pending {machine, machine.lastCheck->findings.first()};
    }
    ASSERT_TRUE(asked);
    asked->finding.fixCommand += u" --and-more"_s;
    const QString fixPath = u"webapi/cyber-watcher/machines/"_s + asked->machine.deviceId + u"/fix"_s;
    const int loads = standin().count(watcherPath);
    view.setConfirm(asked);
    auto *run = view.findChild<QAbstractButton *>(u"cyber.confirm.run"_s);
    ASSERT_TRUE(run);
    run->click();
    ASSERT_TRUE(waitUntil([&] { return standin().count(watcherPath) > loads; }));
    EXPECT_EQ(standin().count(fixPath), 0);
    EXPECT_EQ(view.note(), u"That fix is no longer current. Check again."_s);
    EXPECT_FALSE(view.confirm().has_value());
}

// The page's four writes against the stand-in, each under its own key.
class WatcherActions : public WatcherPage
{
protected:
    CyberMachine machine(const QString &id)
    {
        CyberMachine m;
        m.deviceId = id;
        m.online = true;
        return m;
    }
    CyberFinding finding(const QString &id)
    {
        CyberFinding f;
        f.id = id;
        return f;
    }
    QJsonObject lastBody(const QString &path)
    {
        const QList<Standin::Seen> seen = standin().seen(path);
        return seen.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(seen.last().body).object();
    }
};

TEST_F(WatcherActions, EachSendsItsBodyUnderItsKeyAndReloadsAfter)
{
    // The stand-in moves a check on at every read of the feed: on the real clock no poll or
    // follow-up reads it between the check's own reload and the look at what it shows.
    Clock::shared().setScale(1);
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr && !view.feed().loading(); }));
    view.setNote(u"old"_s);
    const int loads = standin().count(watcherPath);
    view.watch(machine(u"mac-studio"_s), true);
    EXPECT_TRUE(view.act().isBusy(u"watch-mac-studio"_s));
    EXPECT_TRUE(view.note().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"watch-mac-studio"_s); }));
    EXPECT_EQ(lastBody(u"webapi/cyber-watcher/watch"_s).value(u"on"_s), QJsonValue(true));
    EXPECT_EQ(lastBody(u"webapi/cyber-watcher/watch"_s).value(u"device_id"_s), QJsonValue(u"mac-studio"_s));
    EXPECT_GT(standin().count(watcherPath), loads);

    view.check(machine(u"mac-studio"_s));
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"check-mac-studio"_s); }));
    const QList<Standin::Seen> checks = standin().seen(u"webapi/cyber-watcher/machines/mac-studio/check"_s);
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks.first().body, "{}");
    EXPECT_TRUE(view.note().isEmpty());
    // The stand-in now shows the check under way.
    EXPECT_TRUE(view.feed().value()->machines.value(0).busy.has_value());
}

TEST_F(WatcherActions, ARefusalReachesTheNoteAndTheFeedReloadsAnyway)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr && !view.feed().loading(); }));
    const QString path = u"webapi/cyber-watcher/machines/mac-studio/check"_s;
    standin().answer(path, 409, R"({"error":"offline"})", "application/json", 1);
    const int loads = standin().count(watcherPath);
    view.check(machine(u"mac-studio"_s));
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"check-mac-studio"_s); }));
    EXPECT_EQ(view.note(), u"That computer is not connected now."_s);
    EXPECT_TRUE(view.act().failure().isEmpty());
    EXPECT_GT(standin().count(watcherPath), loads);
}

TEST_F(WatcherActions, TheKeyStaysBusyUntilTheReloadHasReturnedAndASecondStartSendsNothing)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr && !view.feed().loading(); }));
    const QString path = u"webapi/cyber-watcher/machines/mac-studio/fix"_s;
    const int loads = standin().count(watcherPath);
    standin().delay(watcherPath, 300, 1);
    view.fix(machine(u"mac-studio"_s), finding(u"mac-f1"_s));
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1; }));
    view.setNote(u"kept"_s);
    view.fix(machine(u"mac-studio"_s), finding(u"mac-f1"_s));
    EXPECT_EQ(view.note(), u"kept"_s);
    ASSERT_TRUE(waitUntil([&] { return standin().count(watcherPath) > loads; }));
    EXPECT_TRUE(view.act().isBusy(u"fix-mac-f1"_s));
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"fix-mac-f1"_s); }));
    EXPECT_EQ(standin().count(path), 1);
}

TEST_F(WatcherActions, ATreatmentStartedShowsInTheDoneLineAndRunsBesideAFix)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr && !view.feed().loading(); }));
    CyberOption option;
    option.id = u"remove"_s;
    view.treat(finding(u"mac-f1"_s), option, machine(u"mac-studio"_s));
    view.fix(machine(u"mac-studio"_s), finding(u"mac-f1"_s));
    EXPECT_TRUE(view.act().isBusy(u"treat-mac-f1"_s));
    EXPECT_TRUE(view.act().isBusy(u"fix-mac-f1"_s));
    ASSERT_TRUE(waitUntil([&] { return view.act().busy().isEmpty(); }));
    EXPECT_EQ(view.done(), u"Started: "_s);
    EXPECT_EQ(lastBody(u"webapi/cyber-watcher/machines/mac-studio/treat"_s).value(u"option_id"_s),
        QJsonValue(u"remove"_s));
}

struct SegmentRow
{
    const char *name;
    QString id;
    std::optional<QString> path; // none: nothing is sent
};
class MachineIds : public WatcherActions, public testing::WithParamInterface<SegmentRow>
{
};
TEST_P(MachineIds, GoOutAsOnePathSegment)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr && !view.feed().loading(); }));
    const int loads = standin().count(watcherPath);
    view.check(machine(GetParam().id));
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"check-"_s + GetParam().id); }));
    if (GetParam().path) {
        EXPECT_EQ(standin().count(*GetParam().path), 1);
    }
    // Sent or not, the action ends with a reload.
    EXPECT_GT(standin().count(watcherPath), loads);
}
INSTANTIATE_TEST_SUITE_P(Rows, MachineIds,
    testing::Values(
        SegmentRow {"Space", u"mac studio"_s, u"webapi/cyber-watcher/machines/mac studio/check"_s},
        SegmentRow {"Slash", u"a/b"_s, u"webapi/cyber-watcher/machines/a%2Fb/check"_s},
        SegmentRow {"Climbing", u"a/../b"_s, u"webapi/cyber-watcher/machines/a%2F..%2Fb/check"_s},
        SegmentRow {"DotDot", u".."_s, std::nullopt}),
    rowName<SegmentRow>);

// The page as the app shows it, for people to look at: its top and the server world.
class WatcherShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};
TEST_P(WatcherShots, TopAndServerWorld)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watchpage"_s, dataFolder() + u"/shots"_s);
    CyberWatcherView view;
    view.resize(520, 900);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    view.setDone(L::t(u"התחיל על Studio Mac."_s, u"Started on Studio Mac."_s, u"Запущено на Studio Mac."_s));
    view.setNote(L::t(u"המחשב הזה לא מחובר עכשיו."_s, u"That computer is not connected now."_s,
        u"Этот компьютер сейчас не подключён."_s));
    QTest::qWait(50);
    shots.save(view, u"top"_s);

    CyberSkyView sky;
    sky.resize(520, 600);
    sky.setBlend(CyberWorld::Server, CyberWorld::Machines, 0.5);
    sky.show();
    shots.save(sky, u"sky-midway"_s);

    QWidget tower;
    tower.setAutoFillBackground(true);
    QPalette palette = tower.palette();
    palette.setColor(QPalette::Window, CyberWorlds::sky(CyberWorld::Tower).top);
    tower.setPalette(palette);
    auto *column = new QVBoxLayout(&tower);
    QList<CyberMachine> machines;
    for (int i = 0; i < 12; ++i) {
        CyberMachine machine = view.feed().value()->machines.value(i % view.feed().value()->machines.size());
        machine.online = i % 4 != 3;
        machine.watched = i % 3 == 0;
        machines << machine;
    }
    column->addWidget(
        new CyberRadar(machines, CyberWorlds::sky(CyberWorld::Tower).glow, &tower), 0, Qt::AlignHCenter);
    auto *gauges = new QHBoxLayout;
    gauges->addWidget(new CyberGauge(L::t(u"מעבד"_s, u"CPU"_s, u"ЦП"_s), 42.4, &tower));
    gauges->addWidget(new CyberGauge(L::t(u"זיכרון"_s, u"Memory"_s, u"Память"_s), 74.6, &tower));
    gauges->addWidget(new CyberGauge(L::t(u"דיסק"_s, u"Disk"_s, u"Диск"_s), 93, &tower));
    column->addLayout(gauges);
    tower.resize(360, 360);
    tower.show();
    shots.save(tower, u"radar-gauges"_s);
}
INSTANTIATE_TEST_SUITE_P(Looks, WatcherShots,
    testing::Values(
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    shotName);

} // namespace

} // namespace cyber_watcher_view_test
