#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/decode.h"
#include "core/lang.h"
#include "kit/pill.h"
#include "kit/spinner.h"
#include "standin/standin.h"
#include "standin/watcher/watcher_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "watcher/cards/cyber_details.h"
#include "watcher/cards/cyber_drawing.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cyber_watcher_view.h"
#include "watcher/machines_in_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_machine_card_test {

namespace {

template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

CyberMachine machineWith(const char *json)
{
    return CyberMachine::decode(Json::parse(QByteArray(json)));
}

class InEnglish : public testing::Test
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
};

struct StatusRow
{
    const char *name;
    const char *machine;
    CyberMachineCard::Status form;
};

class MachineStatusForms : public InEnglish, public testing::WithParamInterface<StatusRow>
{
};

TEST_P(MachineStatusForms, TakeTheFirstThatApplies)
{
    EXPECT_EQ(CyberMachineCard::status(machineWith(GetParam().machine)), GetParam().form);
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineStatusForms,
    testing::Values(StatusRow {"Busy", R"({"device_id":"a","busy":{"what":"check","stage":"queued"}})",
                        CyberMachineCard::Status::Busy},
        StatusRow {"BusyWithACheck",
            R"({"device_id":"a","busy":{"what":"fix","stage":""},"last_check":{"at":1,"status":"healthy"}})",
            CyberMachineCard::Status::Busy},
        StatusRow {"NeverChecked", R"({"device_id":"a"})", CyberMachineCard::Status::NeverChecked},
        StatusRow {"Checked", R"({"device_id":"a","last_check":{"at":1,"status":"attention"}})",
            CyberMachineCard::Status::Checked}),
    rowName<StatusRow>);

struct QuietRow
{
    const char *name;
    const char *status;
    const char *summary;
    bool quiet;
};

class MachineQuietLine : public InEnglish, public testing::WithParamInterface<QuietRow>
{
};

TEST_P(MachineQuietLine, OnlyForAHealthyCheckThatSaidNothing)
{
    CyberCheck check;
    check.status = QString::fromUtf8(GetParam().status);
    check.summary = QString::fromUtf8(GetParam().summary);
    const std::optional<QString> line = CyberMachineCard::quietLine(check);
    EXPECT_EQ(line.has_value(), GetParam().quiet);
    if (line) {
        EXPECT_EQ(*line, u"Nothing unusual found."_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineQuietLine,
    testing::Values(QuietRow {"HealthyEmpty", "healthy", "", true},
        QuietRow {"HealthyWithSummary", "healthy", "Fine.", false},
        QuietRow {"AttentionEmpty", "attention", "", false}, QuietRow {"UnknownEmpty", "odd", "", false}),
    rowName<QuietRow>);

struct GaugeRow
{
    const char *name;
    const char *machine;
    QList<CyberMachineCard::Gauge> gauges;
};

class MachineGauges : public InEnglish, public testing::WithParamInterface<GaugeRow>
{
};

TEST_P(MachineGauges, ShowOnlyTheValuesPresentWithMemoryInUse)
{
    EXPECT_EQ(CyberMachineCard::gauges(machineWith(GetParam().machine)), GetParam().gauges);
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineGauges,
    testing::Values(GaugeRow {"NoCheck", R"({"device_id":"a"})", {}},
        GaugeRow {"NoVitals", R"({"device_id":"a","last_check":{"at":1,"status":"healthy"}})", {}},
        GaugeRow {"VitalsWithoutLoads",
            R"({"device_id":"a","last_check":{"at":1,"status":"healthy","vitals":{"cores":8}}})", {}},
        GaugeRow {"Computer",
            R"({"device_id":"a","last_check":{"at":1,"status":"healthy","vitals":{"cpu_pct":12,"mem_free_pct":25,"disk_used_pct":61}}})",
            {{u"CPU"_s, 12}, {u"Memory"_s, 75}, {u"Disk"_s, 61}}},
        GaugeRow {"Phone",
            R"({"device_id":"a","kind":"phone","last_check":{"at":1,"status":"healthy","vitals":{"disk_used_pct":40}}})",
            {{u"Storage"_s, 40}}},
        GaugeRow {"OutOfRange",
            R"({"device_id":"a","last_check":{"at":1,"status":"healthy","vitals":{"cpu_pct":1e12,"mem_free_pct":-5}}})",
            {{u"CPU"_s, 1e12}, {u"Memory"_s, 105}}}),
    rowName<GaugeRow>);

struct CommandRow
{
    const char *name;
    const char *machine;
    bool present;
    bool trouble;
};

class MachineCommandButton : public InEnglish, public testing::WithParamInterface<CommandRow>
{
};

TEST_P(MachineCommandButton, IsRedAndTallerFromNinetyAndOnlyForWatchedOrCheckedMachines)
{
    const CyberMachine machine = machineWith(GetParam().machine);
    EXPECT_EQ(CyberMachineCard::hasCommand(machine), GetParam().present);
    const CyberCardButton::Look look = CyberMachineCard::commandLook(machine);
    EXPECT_EQ(look.height, GetParam().trouble ? 46 : 40);
    EXPECT_EQ(look.shadow.alpha() > 0, GetParam().trouble);
    EXPECT_EQ(look.label == QColor(Qt::black), GetParam().trouble);
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineCommandButton,
    testing::Values(CommandRow {"UnwatchedNeverChecked", R"({"device_id":"a"})", false, false},
        CommandRow {"WatchedNeverChecked", R"({"device_id":"a","watched":true})", true, false},
        CommandRow {
            "UnwatchedChecked", R"({"device_id":"a","last_check":{"at":1,"status":"healthy"}})", true, false},
        CommandRow {"CpuAtNinety",
            R"({"device_id":"a","last_check":{"at":1,"status":"healthy","vitals":{"cpu_pct":90}}})", true,
            true},
        CommandRow {"CpuJustUnder",
            R"({"device_id":"a","last_check":{"at":1,"status":"attention","vitals":{"cpu_pct":89.9,"mem_free_pct":50,"disk_used_pct":89}}})",
            true, false},
        CommandRow {"MemoryInUseAtNinety",
            R"({"device_id":"a","last_check":{"at":1,"status":"healthy","vitals":{"mem_free_pct":10}}})",
            true, true},
        CommandRow {"Urgent", R"({"device_id":"a","last_check":{"at":1,"status":"urgent"}})", true, true}),
    rowName<CommandRow>);

struct CheckRow
{
    const char *name;
    const char *machine;
    bool running;
    bool enabled;
};

class MachineCheckNow : public InEnglish, public testing::WithParamInterface<CheckRow>
{
};

TEST_P(MachineCheckNow, TakesATapOnlyFromAnOnlineIdleMachineAndIsFaintOtherwise)
{
    const CyberMachine machine = machineWith(GetParam().machine);
    EXPECT_EQ(CyberMachineCard::canCheck(machine, GetParam().running), GetParam().enabled);
    CyberMachineCard card(nullptr, machine);
    auto *button = card.findChild<CyberCardButton *>(u"cyber.check.a"_s);
    ASSERT_TRUE(button);
    if (!GetParam().running) {
        EXPECT_EQ(button->isEnabled(), GetParam().enabled);
    }
    const bool bright = machine.online && !machine.busy;
    EXPECT_EQ(button->look(), CyberMachineCard::checkLook(bright));
    EXPECT_NE(CyberMachineCard::checkLook(true).label, CyberMachineCard::checkLook(false).label);
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineCheckNow,
    testing::Values(CheckRow {"Online", R"({"device_id":"a","online":true})", false, true},
        CheckRow {"Offline", R"({"device_id":"a","online":false})", false, false},
        CheckRow {"Busy", R"({"device_id":"a","online":true,"busy":{"what":"check","stage":"queued"}})",
            false, false},
        CheckRow {"CheckRunning", R"({"device_id":"a","online":true})", true, false}),
    rowName<CheckRow>);

struct SubtitleRow
{
    const char *name;
    const char *machine;
    QString text;
};

class MachineSubtitle : public InEnglish, public testing::WithParamInterface<SubtitleRow>
{
};

TEST_P(MachineSubtitle, SaysOnlineOrWhenLastSeenOrNeverConnected)
{
    const QString text = CyberMachineCard::subtitle(machineWith(GetParam().machine), 1'000'000);
    if (GetParam().text.isEmpty()) {
        EXPECT_NE(text, u"Online"_s);
        EXPECT_NE(text, u"Not connected yet"_s);
        EXPECT_FALSE(text.isEmpty());
    } else {
        EXPECT_EQ(text, GetParam().text);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MachineSubtitle,
    testing::Values(SubtitleRow {"Online", R"({"device_id":"a","online":true,"last_seen":5})", u"Online"_s},
        SubtitleRow {"NeverSeen", R"({"device_id":"a","last_seen":0})", u"Not connected yet"_s},
        SubtitleRow {"NegativeSeen", R"({"device_id":"a","last_seen":-4})", u"Not connected yet"_s},
        SubtitleRow {"SeenBefore", R"({"device_id":"a","last_seen":996400})", QString()},
        SubtitleRow {"SeenInTheFuture", R"({"device_id":"a","last_seen":2000000})", QString()}),
    rowName<SubtitleRow>);

class MachineCard : public InEnglish
{
};

TEST_F(MachineCard, AnUnwatchedNeverCheckedMachineAsksForWatchAndHasNoCommand)
{
    CyberMachineCard card(nullptr, machineWith(R"({"device_id":"a","online":true})"));
    card.show();
    EXPECT_FALSE(card.findChild<CyberCardButton *>(u"cyber.command.a"_s)->isVisible());
    EXPECT_FALSE(card.findChild<CyberGauge *>());
    EXPECT_FALSE(card.findChild<CyberDetails *>());
    auto *first = card.findChild<QLabel *>(u"cyber.machine.first"_s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), u"Turn on Watch to check it every half hour."_s);

    card.refresh(machineWith(R"({"device_id":"a","online":true,"watched":true})"));
    EXPECT_TRUE(card.findChild<CyberCardButton *>(u"cyber.command.a"_s)->isVisible());
    EXPECT_EQ(card.findChild<QLabel *>(u"cyber.machine.first"_s)->text(), u"The first check starts soon."_s);
}

TEST_F(MachineCard, ABusyMachineHidesItsLastActionAndTurnsTheSpinnerInTheRing)
{
    CyberMachineCard card(
        nullptr, machineWith(R"({"device_id":"a","online":true,"busy":{"what":"check","stage":"thinking"},
            "last_action":{"at":1,"source":"user","actions":["clean_disk"]}})"));
    card.show();
    EXPECT_FALSE(card.findChild<QWidget *>(u"cyber.machine.action"_s));
    auto *ring = card.findChild<Spinner *>(u"cyber.machine.spinner"_s);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->look(), Spinner::Look::Arc);
    EXPECT_TRUE(card.findChild<QWidget *>(u"cyber.machine.status"_s)->findChild<Spinner *>());
    EXPECT_EQ(card.findChild<QLabel *>(u"cyber.machine.busy"_s)->text(), u"Reading what it collected…"_s);

    card.refresh(machineWith(R"({"device_id":"a","online":true,
            "last_action":{"at":1,"source":"user","actions":["clean_disk"]}})"));
    EXPECT_TRUE(card.findChild<QWidget *>(u"cyber.machine.action"_s));
    EXPECT_FALSE(card.findChild<Spinner *>(u"cyber.machine.spinner"_s));
}

// While its check ran the card shrank to the busy line, and the cards below it moved up under the
// user's pointer; once the check is in it takes the height of what it shows again.
TEST_F(MachineCard, KeepsItsHeightWhileTheMachineWorks)
{
    const QByteArray record = R"({"device_id":"a","online":true,"watched":true,
        "last_check":{"at":1,"status":"attention","summary":"The disk is nearly full and a launch agent needs a look."},
        "last_action":{"at":1,"source":"user","actions":["clean_disk"],"answer":"Freed 2.3 GB."}})";
    const auto with = [&](const char *busy) {
        QByteArray json = record;
        if (busy)
            json.insert(json.lastIndexOf('}'), QByteArray(R"(,"busy":)") + busy);
        return CyberMachine::decode(Json::parse(json));
    };
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *card = new CyberMachineCard(nullptr, with(nullptr));
    column->addWidget(card);
    column->addStretch(1);
    host.resize(420, 900);
    host.show();
    const auto laidOut = [&] {
        // A part laid in after the card is shown appears from the event loop, then the layouts run.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        return card->height();
    };
    const int idle = laidOut();
    ASSERT_GT(idle, 0);

    card->refresh(with(R"({"what":"check","stage":"queued"})"));
    EXPECT_EQ(laidOut(), idle);
    card->refresh(with(R"({"what":"check","stage":"thinking"})"));
    EXPECT_EQ(laidOut(), idle) << "a later stage keeps it too";
    EXPECT_TRUE(card->findChild<QLabel *>(u"cyber.machine.busy"_s));

    card->refresh(with(nullptr));
    EXPECT_EQ(laidOut(), idle);
    EXPECT_EQ(card->findChild<QWidget *>(u"cyber.machine.middle"_s)->minimumHeight(), 0);
}

TEST_F(MachineCard, VitalsWithoutLoadsShowDetailsButNoGauges)
{
    CyberMachineCard card(nullptr, machineWith(R"({"device_id":"a","last_check":{"at":1,"status":"attention",
            "vitals":{"cores":8,"model":"Box"}}})"));
    EXPECT_FALSE(card.findChild<CyberGauge *>());
    EXPECT_TRUE(card.findChild<CyberDetails *>());
    EXPECT_FALSE(card.findChild<QLabel *>(u"cyber.machine.summary"_s));
}

TEST_F(MachineCard, TheWatchButtonNamesTheIdWhenTheLabelIsEmpty)
{
    CyberMachineCard card(nullptr, machineWith(R"({"device_id":"box-7","label":""})"));
    auto *watch = card.findChild<CyberCardButton *>(u"cyber.watch.box-7"_s);
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->accessibleName(), u"Watch box-7"_s);
    card.refresh(machineWith(R"({"device_id":"box-7","label":"","watched":true})"));
    EXPECT_EQ(watch->accessibleName(), u"Watching box-7"_s);
    EXPECT_EQ(watch->text(), u"Watching"_s);
    EXPECT_EQ(watch->icon(), u"eye.fill"_s);
}

TEST_F(MachineCard, AHugeLabelAndIdAreCutAndDoNotHang)
{
    const QString label(2000, u'L');
    const QString id(5000, u'i');
    CyberMachine machine;
    machine.deviceId = id;
    machine.label = label;
    CyberMachineCard card(nullptr, machine);
    card.resize(420, 300);
    card.show();
    EXPECT_LE(card.minimumSizeHint().width(), 1000);
    EXPECT_LE(card.sizeHint().width(), 1000);
}

// Counts the paints a widget receives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// A poll that moves only a machine's loads leaves the card's middle standing and the gauges take
// the new readings in place: each shows its figure and is painted again, with nothing else (the
// page's drawings stand still on an idle app) to repaint the card around it.
TEST_F(MachineCard, APollThatMovesOnlyTheLoadsRepaintsTheGaugesWithTheNewFigures)
{
    const auto with = [](int cpu, int memFree, int disk) {
        const QByteArray json = R"({"device_id":"a","online":true,"watched":true,
            "last_check":{"at":1,"status":"healthy","vitals":{"cpu_pct":)"
            + QByteArray::number(cpu) + R"(,"mem_free_pct":)" + QByteArray::number(memFree)
            + R"(,"disk_used_pct":)" + QByteArray::number(disk) + "}}}";
        return CyberMachine::decode(Json::parse(json));
    };
    CyberMachineCard card(nullptr, with(20, 60, 50));
    card.resize(420, 400);
    card.show();
    const QList<CyberGauge *> gauges = card.findChildren<CyberGauge *>();
    ASSERT_EQ(gauges.size(), 3);
    std::vector<std::unique_ptr<PaintCount>> paints;
    for (CyberGauge *gauge : gauges)
        paints.push_back(std::make_unique<PaintCount>(gauge));
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(
            paints.cbegin(), paints.cend(), [](const auto &paint) { return paint->count > 0; });
    })) << "first shown";
    const int rebuilds = card.rebuilds();
    for (const auto &paint : paints)
        paint->count = 0;

    card.refresh(with(35, 20, 95));
    EXPECT_EQ(card.rebuilds(), rebuilds) << "the middle stays";
    ASSERT_EQ(card.findChildren<CyberGauge *>(), gauges) << "the same gauges";
    EXPECT_EQ(gauges.at(0)->value(), 35);
    EXPECT_EQ(gauges.at(1)->value(), 80) << "memory in use";
    EXPECT_EQ(gauges.at(2)->value(), 95);
    EXPECT_EQ(gauges.at(0)->accessibleName(), u"CPU 35%"_s);
    EXPECT_TRUE(waitUntil([&] {
        return std::all_of(
            paints.cbegin(), paints.cend(), [](const auto &paint) { return paint->count > 0; });
    })) << "each gauge painted again";
}

// The page against the stand-in: cards kept per machine, a check's round trip, a refusal.
class MachinesWorld : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        L::setCurrent(L::Language::En);
    }
    void TearDown() override
    {
        page.reset();
        standin::setWatcherStepsByHand(standin(), false);
        SignedInTest::TearDown();
    }
    CyberWatcherView &show()
    {
        page = std::make_unique<CyberWatcherView>();
        page->resize(480, 800);
        page->show();
        return *page;
    }
    CyberMachineCard *card(const QString &id)
    {
        for (CyberMachineCard *card : page->cards())
            if (card->machine().deviceId == id)
                return card;
        return nullptr;
    }
    std::unique_ptr<CyberWatcherView> page;
};

TEST_F(MachinesWorld, ListsEveryMachineInFeedOrderAndKeepsTheCardsAcrossPolls)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() && !view.cards().isEmpty(); }));
    const QList<CyberMachine> &machines = view.feed().value()->machines;
    ASSERT_GE(machines.size(), 2);
    auto *count
        = view.findChild<QWidget *>(u"cyber.world.machines"_s)->findChild<QLabel *>(u"cyber.header.count"_s);
    EXPECT_EQ(count->text(), QString::number(machines.size()));
    // Scrolled to, every machine has its card, and the cards stand in feed order.
    for (const CyberMachine &machine : machines) {
        CyberMachineCard *shown = machines_in_view::scrollTo(view, machine.deviceId);
        ASSERT_TRUE(shown) << machine.deviceId.toStdString();
        EXPECT_EQ(shown->machine(), machine);
        QStringList order;
        for (const CyberMachineCard *card : view.cards())
            order << card->machine().deviceId;
        QStringList expected;
        for (const CyberMachine &listed : machines) {
            if (order.contains(listed.deviceId))
                expected << listed.deviceId;
        }
        EXPECT_EQ(order, expected);
    }

    const QList<CyberMachineCard *> before = view.cards();
    QList<int> rebuilds;
    for (CyberMachineCard *card : before)
        rebuilds << card->rebuilds();
    run(view.feed().load());
    ASSERT_TRUE(waitUntil([&] { return !view.feed().loading(); }));
    EXPECT_EQ(view.cards(), before);
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(before.at(i)->rebuilds(), rebuilds.at(i));
}

TEST_F(MachinesWorld, CheckNowRunsThroughItsStagesToANewVerdict)
{
    CyberWatcherView &view = show();
    standin::setWatcherStepsByHand(standin(), true);
    ASSERT_TRUE(waitUntil([&] { return card(u"mac-studio"_s) != nullptr; }));
    auto *check = card(u"mac-studio"_s)->findChild<CyberCardButton *>(u"cyber.check.mac-studio"_s);
    ASSERT_TRUE(check->isEnabled());
    const QString before = card(u"mac-studio"_s)->machine().lastCheck->id;
    // The card's busy line after every feed value, in the order they came.
    QStringList stages;
    QObject::connect(&view.feed(), &FeedBase::changed, &view, [&] {
        CyberMachineCard *studio = card(u"mac-studio"_s);
        auto *busy = studio ? studio->findChild<QLabel *>(u"cyber.machine.busy"_s) : nullptr;
        const QString text = busy ? busy->text() : QString();
        if (!text.isEmpty() && (stages.isEmpty() || stages.last() != text))
            stages << text;
    });
    check->click();
    EXPECT_FALSE(check->isEnabled());
    // The write ends with its own reload; then the stand-in moves the check on a stage at a
    // time and the test reads on rather than wait for the page's 3 s follow-up.
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"check-mac-studio"_s); }));
    standin::stepWatcher(standin());
    run(view.feed().load());
    // A follow-up of the page's own that was sent later may have published instead.
    ASSERT_TRUE(waitUntil([&] { return stages.size() == 2; }));
    standin::stepWatcher(standin());
    run(view.feed().load());
    ASSERT_TRUE(waitUntil([&] {
        // The list gives the card a place again once the sections above it have moved.
        if (!card(u"mac-studio"_s))
            return false;
        const CyberMachine &m = card(u"mac-studio"_s)->machine();
        return !m.busy && m.lastCheck && m.lastCheck->id != before;
    }));
    EXPECT_EQ(stages, (QStringList {u"Starting a check…"_s, u"Reading what it collected…"_s}));
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(card(u"mac-studio"_s)->findChildren<CyberGauge *>().size(), 3);
    // Its disk still 91 % full and its findings still open, the new check does not read "All
    // clear · Nothing unusual found".
    EXPECT_EQ(
        card(u"mac-studio"_s)->findChild<Pill *>(u"cyber.machine.verdict"_s)->text(), u"Needs a look"_s);
    EXPECT_EQ(card(u"mac-studio"_s)->findChild<QLabel *>(u"cyber.machine.summary"_s)->text(),
        u"The disk is nearly full and a launch agent needs a look."_s);
}

TEST_F(MachinesWorld, WatchSwitchesGuardingAndARefusedCheckReachesTheNote)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    CyberMachineCard *office = machines_in_view::scrollTo(view, u"win-office"_s);
    ASSERT_TRUE(office);
    const bool watched = office->machine().watched;
    office->findChild<CyberCardButton *>(u"cyber.watch.win-office"_s)->click();
    ASSERT_TRUE(waitUntil(
        [&] { return card(u"win-office"_s) && card(u"win-office"_s)->machine().watched != watched; }));
    EXPECT_EQ(card(u"win-office"_s), office);

    // The button is off for an offline machine, so the refusal comes from a direct start.
    const int loads = standin().count(u"webapi/cyber-watcher"_s);
    view.check(office->machine());
    ASSERT_TRUE(waitUntil([&] { return !view.act().isBusy(u"check-win-office"_s); }));
    EXPECT_EQ(view.note(), u"That computer is not connected now."_s);
    EXPECT_GT(standin().count(u"webapi/cyber-watcher"_s), loads);
}

TEST_F(MachinesWorld, TheCommandButtonOpensTheSheetForTheMachine)
{
    CyberWatcherView &view = show();
    ASSERT_TRUE(waitUntil([&] { return card(u"mac-studio"_s) != nullptr; }));
    card(u"mac-studio"_s)->findChild<CyberCardButton *>(u"cyber.command.mac-studio"_s)->click();
    ASSERT_TRUE(view.command().has_value());
    EXPECT_EQ(*view.command(), (CyberCommand {CyberCommand::Mode::Now, u"mac-studio"_s, QString()}));
    view.setCommand(std::nullopt);
}

// The machines world as the app shows it, for people to look at.
class MachineShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};
TEST_P(MachineShots, MachinesWorld)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watchpage"_s, dataFolder() + u"/shots"_s);
    standin::setWatcherBusy(standin(), u"linux-home"_s, u"check"_s, u"thinking"_s);
    CyberWatcherView view;
    view.resize(520, 2600);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return !view.cards().isEmpty(); }));
    QTest::qWait(80);
    QWidget *world = view.findChild<QWidget *>(u"cyber.world.machines"_s);
    ASSERT_TRUE(world);
    shots.save(*world, u"machines"_s);
    standin::setWatcherBusy(standin(), u"linux-home"_s, QString(), QString());
}
INSTANTIATE_TEST_SUITE_P(Looks, MachineShots,
    testing::Values(
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    shotName);

struct LoadsRow
{
    const char *name;
    const char *before;
    const char *after;
    bool loadsOnly;
};
class LoadsOnly : public testing::TestWithParam<LoadsRow>
{
};
TEST_P(LoadsOnly, LeaveTheMiddleStandingOnlyForNewReadings)
{
    EXPECT_EQ(CyberMachineCard::loadsOnly(machineWith(GetParam().before), machineWith(GetParam().after)),
        GetParam().loadsOnly);
}
INSTANTIATE_TEST_SUITE_P(Rows, LoadsOnly,
    testing::Values(LoadsRow {"CpuMoved", R"({"last_check":{"vitals":{"cpu_pct":20,"disk_used_pct":50}}})",
                        R"({"last_check":{"vitals":{"cpu_pct":35,"disk_used_pct":50}}})", true},
        LoadsRow {"MemoryAndDiskMoved", R"({"last_check":{"vitals":{"mem_free_pct":20,"disk_used_pct":50}}})",
            R"({"last_check":{"vitals":{"mem_free_pct":40,"disk_used_pct":95}}})", true},
        LoadsRow {"AGaugeAppears", R"({"last_check":{"vitals":{"cpu_pct":20}}})",
            R"({"last_check":{"vitals":{"cpu_pct":20,"disk_used_pct":50}}})", false},
        LoadsRow {"StatusChanged", R"({"last_check":{"status":"healthy","vitals":{"cpu_pct":20}}})",
            R"({"last_check":{"status":"urgent","vitals":{"cpu_pct":95}}})", false},
        LoadsRow {"DetailsChanged", R"({"last_check":{"vitals":{"cpu_pct":20,"cores":8}}})",
            R"({"last_check":{"vitals":{"cpu_pct":30,"cores":16}}})", false},
        LoadsRow {"BecameBusy", R"({"last_check":{"vitals":{"cpu_pct":20}}})",
            R"({"busy":{"what":"fix"},"last_check":{"vitals":{"cpu_pct":30}}})", false}),
    [](const testing::TestParamInfo<LoadsRow> &row) { return std::string(row.param.name); });

} // namespace

} // namespace cyber_machine_card_test
