#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/recorder.h"
#include "chat/store/chat_store.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/capsule_chip.h"
#include "net/api.h"
#include "standin/standin.h"
#include "standin/watcher/watcher_routes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "watcher/actions/cyber_command.h"
#include "watcher/worlds/cyber_command_sheet.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/cyber_watcher_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_command_test {

namespace {

// Works for any row struct with a name member. Google Test needs these names to be unique within a
// suite and free of spaces and punctuation, which is why 89.9 is spelled 89_9 in a row name.
template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

// The returned list owns its machines. Tests that pass a pointer to one of them keep the list in a
// local first, or the pointer would dangle.
QList<CyberMachine> machinesWith(const char *json)
{
    return CyberFeed::decode(Json::parse(QByteArray(json))).machines;
}

using Mode = CyberCommand::Mode;

// Builds a single machine object, not a whole feed: the caller still wraps it in a machines array.
// The vitals text is spliced in as it stands, so it must be a complete JSON object.
QString machineWith(const char *vitals, const char *kind = "computer")
{
    return u"{\"device_id\":\"a\",\"label\":\"Desk\",\"online\":true,\"kind\":\""_s + QLatin1StringView(kind)
        + u"\",\"last_check\":{\"vitals\":"_s + QLatin1StringView(vitals) + u"}}"_s;
}

// The first four fields up to chosen describe input and expectation by position: mode and vitals
// go in, the rest is read from the seeded state. The chosen list has to be written in sorted
// order, because the test sorts what it gets.
struct SeedRow
{
    const char *name;
    Mode mode;
    const char *vitals;
    QStringList chosen;
    QString metric;
    double above;
    int checks;
};
class Seeding : public testing::TestWithParam<SeedRow>
{
};
// Seeds a sheet for the one machine in the feed and compares the starting chips, metric, threshold
// and number of checks in a single pass, so a row also proves what seeding leaves alone.
TEST_P(Seeding, FollowsTheVitals)
{
    const QByteArray json = (u"{\"machines\":["_s + machineWith(GetParam().vitals) + u"]}"_s).toUtf8();
    const CyberSheetState state
        = CyberSheetState::seeded({GetParam().mode, u"a"_s, QString()}, machinesWith(json.constData()), true);
    // The chosen actions have no order of their own, so they are sorted before the comparison.
    QStringList chosen = state.chosen.values();
    chosen.sort();
    EXPECT_EQ(chosen, GetParam().chosen);
    EXPECT_EQ(state.metric, GetParam().metric);
    EXPECT_EQ(state.above, GetParam().above);
    EXPECT_EQ(state.forChecks, GetParam().checks);
}
// In Now mode high vitals switch chips on, and the limit is inclusive: disk at 90 picks
// clean_disk, 89.9 picks nothing. Memory arrives as the free share, so 10 free counts like 90
// used. In Rule mode no chip is set; the vitals pick the metric instead. Disk wins when both are
// at 95, while CPU 92 with disk 40 moves the metric to cpu with its own 90 and 2. Treat mode
// ignores the vitals: CPU 92 still leaves disk, 85 and 1.
INSTANTIATE_TEST_SUITE_P(Rows, Seeding,
    testing::Values(
        SeedRow {"NowDisk90", Mode::Now, R"({"disk_used_pct":90})", {u"clean_disk"_s}, u"disk"_s, 85, 1},
        SeedRow {"NowDisk89_9", Mode::Now, R"({"disk_used_pct":89.9})", {}, u"disk"_s, 85, 1},
        SeedRow {"NowCpu90", Mode::Now, R"({"cpu_pct":90})", {u"stop_hogs"_s}, u"disk"_s, 85, 1},
        SeedRow {"NowMemoryFree10", Mode::Now, R"({"mem_free_pct":10})", {u"stop_hogs"_s}, u"disk"_s, 85, 1},
        SeedRow {"NowDiskAndCpu95", Mode::Now, R"({"disk_used_pct":95,"cpu_pct":95})",
            {u"clean_disk"_s, u"stop_hogs"_s}, u"disk"_s, 85, 1},
        SeedRow {
            "RuleDiskAndCpu95", Mode::Rule, R"({"disk_used_pct":95,"cpu_pct":95})", {}, u"disk"_s, 85, 1},
        SeedRow {"RuleCpu92Disk40", Mode::Rule, R"({"disk_used_pct":40,"cpu_pct":92})", {}, u"cpu"_s, 90, 2},
        SeedRow {"TreatCpu92", Mode::Treat, R"({"cpu_pct":92})", {}, u"disk"_s, 85, 1}),
    rowName<SeedRow>);

// An id missing from the list falls back to the first machine, here z to x. With an empty list
// there is nothing to fall back to, so the id is kept and machine() gives null, which vitalsLine
// must accept.
TEST(SheetState, AnUnknownMachineTakesTheFirstAndNoMachinesLeaveTheId)
{
    const QList<CyberMachine> two = machinesWith(R"({"machines":[{"device_id":"x"},{"device_id":"y"}]})");
    EXPECT_EQ(CyberSheetState::seeded({Mode::Now, u"z"_s, QString()}, two, false).machineId, u"x"_s);
    const CyberSheetState none = CyberSheetState::seeded({Mode::Rule, u"z"_s, QString()}, {}, false);
    EXPECT_EQ(none.machineId, u"z"_s);
    EXPECT_EQ(none.machine(), nullptr);
    EXPECT_EQ(CyberSheet::vitalsLine(none.machine()), u"Not checked yet"_s);
    EXPECT_FALSE(none.picks());
    // A machine choice is offered just when a rule is being made and there are at least two
    // machines; the next two lines remove one condition each.
    EXPECT_TRUE(CyberSheetState::seeded({Mode::Rule, u"x"_s, QString()}, two, false).picks());
    EXPECT_FALSE(CyberSheetState::seeded({Mode::Now, u"x"_s, QString()}, two, false).picks());
    EXPECT_FALSE(CyberSheetState::seeded({Mode::Rule, u"x"_s, QString()}, two.mid(0, 1), false).picks());
}

// A threshold belongs to its metric, so changing the metric throws away hand-set numbers: 70 and 4
// become 90 and 2 for cpu, and 60 becomes 90 for memory. Otherwise a disk limit could slip into a
// CPU rule.
TEST(SheetState, AMetricChangeResetsTheThresholdAndTheChecks)
{
    CyberSheetState state;
    // Neither 70 nor 4 is a default of the metrics used here, so a reset that did not happen would
    // show.
    state.above = 70;
    state.forChecks = 4;
    state.setMetric(u"cpu"_s);
    EXPECT_EQ(state.above, 90);
    EXPECT_EQ(state.forChecks, 2);
    state.above = 60;
    state.setMetric(u"memory"_s);
    EXPECT_EQ(state.above, 90);
    state.setMetric(u"disk"_s);
    EXPECT_EQ(state.above, 85);
    EXPECT_EQ(state.forChecks, 1);
}

// The kind is part of the row because it changes the wording: the same disk figure reads as Disk
// on a computer and Storage on a phone.
struct VitalsRow
{
    const char *name;
    const char *vitals;
    const char *kind;
    QString line;
};
class VitalsLine : public testing::TestWithParam<VitalsRow>
{
protected:
    // The expected lines are English, and the current language is shared state that an earlier
    // test may have changed.
    void SetUp() override { L::setCurrent(L::Language::En); }
};
TEST_P(VitalsLine, NamesWhatWasMeasured)
{
    const QByteArray json
        = (u"{\"machines\":["_s + machineWith(GetParam().vitals, GetParam().kind) + u"]}"_s).toUtf8();
    const QList<CyberMachine> machines = machinesWith(json.constData());
    EXPECT_EQ(CyberSheet::vitalsLine(&machines.constFirst()), GetParam().line);
}
// Fractions are cut, not rounded: 91.7 shows as 91. Memory is given as free and shown as used, so
// 30 becomes 100 - 30 = 70. Missing figures are left out, and a check with none of the three gives
// an empty line. The 1e300 row covers a value far beyond integer range, which has to be printed as
// a floating-point number, since converting it to an integer would be undefined.
INSTANTIATE_TEST_SUITE_P(Rows, VitalsLine,
    testing::Values(VitalsRow {"All", R"({"disk_used_pct":91.7,"cpu_pct":12.2,"mem_free_pct":30})",
                        "computer", u"Disk 91% · CPU 12% · Memory 70%"_s},
        VitalsRow {"Phone", R"({"disk_used_pct":64})", "phone", u"Storage 64%"_s},
        VitalsRow {"OnlyMemory", R"({"mem_free_pct":30})", "computer", u"Memory 70%"_s},
        VitalsRow {"NoneOfThree", R"({"cores":8})", "computer", QString()},
        VitalsRow {"Huge", R"({"cpu_pct":1e300})", "computer", u"CPU 1e+300%"_s}),
    rowName<VitalsRow>);

// A machine with no last_check gets words, unlike the NoneOfThree row above, where a check exists
// but holds nothing to show and the line stays empty.
TEST(VitalsLineWords, NoCheckIsNotCheckedYet)
{
    const QList<CyberMachine> machines = machinesWith(R"({"machines":[{"device_id":"a"}]})");
    EXPECT_EQ(CyberSheet::vitalsLine(&machines.constFirst()), u"Not checked yet"_s);
}

// Covers the inputs of ready(): something to send, which depends on the mode, and the two flags
// for work under way.
struct ReadyRow
{
    const char *name;
    Mode mode;
    QString words;
    QStringList chosen;
    std::optional<QString> option;
    bool sending;
    bool hearing;
    bool ready;
};
class Ready : public testing::TestWithParam<ReadyRow>
{
};
// The state is filled by hand and not seeded, so no chip can be on unless the row asks for it.
TEST_P(Ready, NeedsSomethingToSendAndNothingUnderWay)
{
    CyberSheetState state;
    state.command.mode = GetParam().mode;
    state.words = GetParam().words;
    for (const QString &raw : GetParam().chosen)
        state.chosen.insert(raw);
    state.pickedOption = GetParam().option;
    state.sending = GetParam().sending;
    state.hearing = GetParam().hearing;
    EXPECT_EQ(state.ready(), GetParam().ready);
}
// Blank words count as nothing. Chips are enough in Now and Rule but not in Treat, where a picked
// option or words are needed. Sending or hearing blocks the sheet even when words and a chip are
// both present, which keeps a second request from starting on top of the first.
INSTANTIATE_TEST_SUITE_P(Rows, Ready,
    testing::Values(ReadyRow {"Nothing", Mode::Now, QString(), {}, std::nullopt, false, false, false},
        ReadyRow {"SpacesAndBreaks", Mode::Now, u"  \n\t \n"_s, {}, std::nullopt, false, false, false},
        ReadyRow {"OneChip", Mode::Rule, QString(), {u"stop_hogs"_s}, std::nullopt, false, false, true},
        ReadyRow {"Words", Mode::Now, u" x "_s, {}, std::nullopt, false, false, true},
        ReadyRow {"OneOption", Mode::Treat, QString(), {}, u"o"_s, false, false, true},
        ReadyRow {"ChipsDoNotCountInTreat", Mode::Treat, QString(), {u"clean_disk"_s}, std::nullopt, false,
            false, false},
        ReadyRow {"Sending", Mode::Now, u"x"_s, {u"clean_disk"_s}, std::nullopt, true, false, false},
        ReadyRow {"Hearing", Mode::Now, u"x"_s, {u"clean_disk"_s}, std::nullopt, false, true, false}),
    rowName<ReadyRow>);

// The expected bodies are JSON text and are compared as parsed values, so key order and spacing do
// not matter, while the order of bodies and of the actions inside them does.
struct BodiesRow
{
    const char *name;
    Mode mode;
    const char *kind;
    QString words;
    QStringList chosen;
    const char *bodies; // as JSON
};
class RuleBodies : public testing::TestWithParam<BodiesRow>
{
};
// The machine carries no vitals, so seeding switches no chip on and the actions in the result come
// from the row alone.
TEST_P(RuleBodies, AreBuiltFromWordsOrThresholds)
{
    const QByteArray json = (u"{\"machines\":[{\"device_id\":\"a\",\"kind\":\""_s
        + QLatin1StringView(GetParam().kind) + u"\"}]}"_s)
                                .toUtf8();
    CyberSheetState state
        = CyberSheetState::seeded({GetParam().mode, u"a"_s, QString()}, machinesWith(json.constData()), true);
    state.words = GetParam().words;
    for (const QString &raw : GetParam().chosen)
        state.chosen.insert(raw);
    // Differs from the defaults on purpose. Rule rows must carry 87.5, while the Now rows expect
    // 85 and 90, which shows that a Now sheet builds its rules from each metric's defaults and not
    // from this field.
    state.above = 87.5;
    QJsonArray got;
    for (const QJsonObject &body : CyberSheet::ruleBodies(state))
        got.append(body);
    EXPECT_EQ(got, QJsonDocument::fromJson(GetParam().bodies).array());
}
// Words are trimmed and replace the metric fields altogether. Without words a Rule sheet makes one
// body, and a Now sheet makes one per metric: clean_disk goes under disk, stop_hogs and
// stop_emulators under cpu, so three chips give two bodies. Actions come out in a fixed order
// whatever order they were chosen in. A phone drops stop_emulators, and the body is still made
// with an empty action list.
INSTANTIATE_TEST_SUITE_P(Rows, RuleBodies,
    testing::Values(BodiesRow {"WordsInRule", Mode::Rule, "computer", u" clear it \n"_s, {u"stop_hogs"_s},
                        R"([{"device_id":"a","text":"clear it","actions":["stop_hogs"]}])"},
        BodiesRow {"ThresholdInRule", Mode::Rule, "computer", QString(),
            {u"stop_emulators"_s, u"clean_disk"_s},
            R"([{"device_id":"a","metric":"disk","above":87.5,"for_checks":1,"actions":["clean_disk","stop_emulators"]}])"},
        BodiesRow {"PhoneDropsEmulators", Mode::Rule, "phone", QString(), {u"stop_emulators"_s},
            R"([{"device_id":"a","metric":"disk","above":87.5,"for_checks":1,"actions":[]}])"},
        BodiesRow {"NowCpuOnly", Mode::Now, "computer", QString(), {u"stop_emulators"_s, u"stop_hogs"_s},
            R"([{"device_id":"a","metric":"cpu","above":90,"for_checks":2,"actions":["stop_hogs","stop_emulators"]}])"},
        BodiesRow {"NowAllThree", Mode::Now, "computer", QString(),
            {u"stop_hogs"_s, u"clean_disk"_s, u"stop_emulators"_s},
            R"([{"device_id":"a","metric":"disk","above":85,"for_checks":1,"actions":["clean_disk"]},
                {"device_id":"a","metric":"cpu","above":90,"for_checks":2,"actions":["stop_hogs","stop_emulators"]}])"},
        BodiesRow {"NowWords", Mode::Now, "computer", u"free room"_s, {u"clean_disk"_s},
            R"([{"device_id":"a","text":"free room","actions":["clean_disk"]}])"}),
    rowName<BodiesRow>);

// Status, reason and code are the parts of a failed request; text is what the sheet should show
// for them.
struct RefusalRow
{
    const char *name;
    int status;
    QString reason;
    QString code;
    QString text;
};
class SheetRefusal : public testing::TestWithParam<RefusalRow>
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
};
// The wording is looked up by code first. The reason is used when the code is not a known one, and
// the status number when there is no reason either.
TEST_P(SheetRefusal, WordsEachCode)
{
    const API::Failed failed(GetParam().status, GetParam().reason, GetParam().code);
    EXPECT_EQ(CyberSheet::refusal(failed), GetParam().text);
}
// Codes match by exact case: Offline with a capital is unknown, so the server's own reason is
// shown. The 502 row has an unknown code and an empty reason, which leaves HTTP 502. Several codes
// share a text, such as nothing and bad_rule.
INSTANTIATE_TEST_SUITE_P(Rows, SheetRefusal,
    testing::Values(
        RefusalRow {"Offline", 409, u"x"_s, u"offline"_s, u"That computer is not connected now."_s},
        RefusalRow {"BusyDiffersFromThePage", 409, u"x"_s, u"busy"_s,
            u"Something is already running on it. One moment."_s},
        RefusalRow {"Unclear", 422, u"x"_s, u"unclear"_s,
            u"The words did not say when and what to do. Try again, or pick from the list."_s},
        RefusalRow {"Nothing", 422, u"x"_s, u"nothing"_s, u"Pick an action or say what to do."_s},
        RefusalRow {"BadRule", 422, u"x"_s, u"bad_rule"_s, u"Pick an action or say what to do."_s},
        RefusalRow {"NoIdea", 404, u"x"_s, u"no_idea"_s, u"That idea is not offered any more."_s},
        RefusalRow {"NoMachine", 404, u"x"_s, u"no_machine"_s, u"That idea is not offered any more."_s},
        RefusalRow {"NoOption", 409, u"x"_s, u"no_option"_s,
            u"That problem is not on the latest check any more. Check again."_s},
        RefusalRow {"CaseDiffers", 409, u"Server said no"_s, u"Offline"_s, u"Server said no"_s},
        RefusalRow {"Http502", 502, QString(), u"gateway"_s, u"HTTP 502"_s}),
    rowName<RefusalRow>);

// An exception that is not an API failure carries no code or status, so it gets one general
// sentence and its own message, here socket, is not shown.
TEST(SheetRefusalWords, AnythingElseCannotReachTheServer)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CyberSheet::refusal(std::runtime_error("socket")), u"Cannot reach the server."_s);
}

// Without a machine the placeholder and caption read as they do for a computer. The agent caption
// needs both the flag and a machine that is not a phone; a phone gets the list wording even with
// the flag on.
TEST(SheetTexts, PlaceholderCaptionAndSuggestionsFollowModeAndMachine)
{
    L::setCurrent(L::Language::En);
    const QList<CyberMachine> both = machinesWith(
        R"({"machines":[{"device_id":"p","kind":"phone"},{"device_id":"c","kind":"computer"}]})");
    // Both pointers point into the list above, which has to stay alive and unchanged while they
    // are used.
    const CyberMachine *phone = &both.at(0);
    const CyberMachine *computer = &both.at(1);
    EXPECT_EQ(CyberSheet::placeholder(Mode::Now, phone), u"e.g. free some space and close background apps"_s);
    EXPECT_EQ(CyberSheet::placeholder(Mode::Now, nullptr),
        u"e.g. free as much space as you can and stop the emulator"_s);
    EXPECT_EQ(
        CyberSheet::placeholder(Mode::Treat, phone), u"e.g. quit the program and uninstall it completely"_s);
    EXPECT_TRUE(CyberSheet::caption(true, computer).startsWith(u"Your words go to an agent"_s));
    EXPECT_TRUE(CyberSheet::caption(true, nullptr).startsWith(u"Your words go to an agent"_s));
    EXPECT_EQ(CyberSheet::caption(true, phone), u"Your words are matched to the actions in the list."_s);
    EXPECT_EQ(CyberSheet::caption(false, computer), u"Your words are matched to the actions in the list."_s);
    EXPECT_EQ(CyberSheet::suggestions(Mode::Now, phone).value(0), u"Free space on the phone"_s);
    EXPECT_TRUE(CyberSheet::suggestions(Mode::Treat, computer).isEmpty());
    // A suggestion joins with a line break, and a second tap repeats it; dictation joins with a space.
    const QString once = CyberSheet::withSuggestion(u"x"_s, u"s"_s);
    EXPECT_EQ(CyberSheet::withSuggestion(once, u"s"_s), u"x\ns\ns"_s);
    EXPECT_EQ(CyberSheet::withSuggestion(QString(), u"s"_s), u"s"_s);
    EXPECT_EQ(CyberSheet::withDictated(u"x"_s, u"heard"_s), u"x heard"_s);
    EXPECT_EQ(CyberSheet::withDictated(QString(), u"heard"_s), u"heard"_s);
    // Being offline does not stop a rule from being made, so Rule mode has no note, while Now mode
    // points to the automation as the way that still works.
    EXPECT_EQ(CyberSheet::offlineNote(Mode::Rule, nullptr), std::nullopt);
    EXPECT_EQ(CyberSheet::offlineNote(Mode::Treat, nullptr), u"That computer is not connected now."_s);
    EXPECT_EQ(CyberSheet::offlineNote(Mode::Now, phone),
        u"The computer is not connected now; an automation can still be set."_s);
}

// A recorder the test drives.
class SheetRecorder final : public Recorder
{
public:
    // These are static because the recorder is created through the maker, out of the test's reach
    // at that moment. They keep their values between tests, so SetUp has to reset them.
    static inline bool grant = true;
    static inline std::optional<Take> take;
    static inline int cancels = 0;

    // Recording is switched on just when access is granted, so a refusal leaves recording() false.
    QCoro::Task<bool> start() override
    {
        // The short sleep makes the start finish later than the click, as a real one may, so tests
        // have to wait for recording() before they click again.
        co_await Clock::shared().sleep(0.01);
        if (grant)
            setRecording(true);
        co_return grant;
    }
    // Hands out a copy and keeps the take, so one assignment serves several recordings in a row.
    // An empty take stands for a recording too short to use.
    std::optional<Take> stop() override
    {
        setRecording(false);
        return take;
    }
    // The count tells a dropped recording from a normal stop, which does not touch it.
    void cancel() override
    {
        ++cancels;
        setRecording(false);
    }
};

const QString watcherPath = u"webapi/cyber-watcher"_s;

// Gives each test a signed-in session, a visible page with its feed loaded, and a recorder under
// the test's control.
class CommandSheet : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        SheetRecorder::grant = true;
        SheetRecorder::take.reset();
        SheetRecorder::cancels = 0;
        // Installed before the page exists, so that a sheet opened from it gets the test's
        // recorder and not a real microphone.
        Recorder::setMaker([] { return std::make_unique<SheetRecorder>(); });
        page = std::make_unique<CyberWatcherView>();
        page->resize(520, 900);
        page->show();
        // Tests read the first machine of the feed straight away, so a missing feed has to stop
        // the set-up here.
        ASSERT_TRUE(waitUntil([&] { return page->feed().value() != nullptr; }));
        // This switch belongs to the server and not to the page, so TearDown has to turn it off
        // again.
        standin::setWatcherStepsByHand(standin(), true);
    }
    // The page goes first, while the server and the recorder maker it may still use are in place;
    // the signed-in session is taken down last.
    void TearDown() override
    {
        page.reset();
        standin::setWatcherStepsByHand(standin(), false);
        Recorder::setMaker({});
        SignedInTest::TearDown();
    }
    // Opens the sheet the way the app does, by giving the page a command. The page owns the sheet,
    // so stop using the returned reference once another command is set or the command is cleared.
    CyberCommandSheet &open(Mode mode, const QString &machine, const QString &finding = QString())
    {
        page->setCommand(CyberCommand {mode, machine, finding});
        EXPECT_TRUE(page->commandSheet());
        return *page->commandSheet();
    }
    // Looks a child up by object name and type and gives null when there is none, which tests use
    // to prove that a control is absent.
    template <typename W = QAbstractButton> W *in(CyberCommandSheet &sheet, const QString &name)
    {
        return sheet.findChild<W *>(name);
    }
    std::unique_ptr<CyberWatcherView> page;
};

// Opens the three modes one after another on the same page, so it also covers replacing an open
// sheet with one of another mode.
TEST_F(CommandSheet, EachModeHasItsTitleAndRows)
{
    CyberCommandSheet &now = open(Mode::Now, u"mac-studio"_s);
    EXPECT_EQ(now.windowTitle(), u"What should we do?"_s);
    EXPECT_TRUE(in(now, u"cyber.chip.clean_disk"_s));
    EXPECT_TRUE(in(now, u"cyber.chip.clean_disk"_s)->isChecked()) << "the Mac's disk is at 91 %";
    EXPECT_TRUE(in(now, u"cyber.now"_s));
    EXPECT_TRUE(in(now, u"cyber.automatic"_s));
    EXPECT_TRUE(in(now, u"cyber.suggest.1"_s));
    EXPECT_FALSE(in<QWidget>(now, u"cyber.sheet.when"_s));
    CyberCommandSheet &rule = open(Mode::Rule, u"mac-studio"_s);
    EXPECT_EQ(rule.windowTitle(), u"New automation"_s);
    EXPECT_TRUE(in<QWidget>(rule, u"cyber.sheet.when"_s));
    // The feed holds several machines, so the machine choice shows. isVisibleTo asks whether the
    // widget would be visible along with the sheet, whatever the state of the window.
    EXPECT_TRUE(in<QWidget>(rule, u"cyber.sheet.machine"_s)->isVisibleTo(&rule));
    EXPECT_TRUE(in(rule, u"cyber.rule.create"_s));
    // A copy, because the page may replace its feed while the test goes on.
    const CyberMachine mac = page->feed().value()->machines.constFirst();
    const QString findingId = mac.openFindings().constFirst().id;
    CyberCommandSheet &treat = open(Mode::Treat, mac.deviceId, findingId);
    EXPECT_EQ(treat.windowTitle(), u"How to treat it?"_s);
    EXPECT_TRUE(in<QWidget>(treat, u"cyber.sheet.finding"_s));
    EXPECT_FALSE(in(treat, u"cyber.chip.clean_disk"_s));
    EXPECT_FALSE(in(treat, u"cyber.suggest.0"_s));
    EXPECT_TRUE(in(treat, u"cyber.sheet.treat"_s));
    page->setCommand(std::nullopt);
}

TEST_F(CommandSheet, DoItNowClosesThenShowsTheDoneLineAndTheMachineWorks)
{
    CyberCommandSheet &sheet = open(Mode::Now, u"mac-studio"_s);
    // Closing may delete the sheet. The guard then turns null, so the check below accepts a sheet
    // that is gone as well as one that is just hidden.
    QPointer<CyberCommandSheet> guard(&sheet);
    sheet.setWords(u"  and tidy the desktop  "_s);
    in(sheet, u"cyber.now"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->done().isEmpty(); }));
    EXPECT_EQ(page->done(), u"Started on Studio Mac."_s);
    EXPECT_TRUE(!guard || !guard->isVisible());
    const QList<Standin::Seen> seen = standin().seen(u"webapi/cyber-watcher/machines/mac-studio/act"_s);
    ASSERT_EQ(seen.size(), 1);
    // No chip was clicked: clean_disk comes from seeding with the machine's full disk. The spaces
    // around the words are trimmed before sending.
    EXPECT_EQ(QJsonDocument::fromJson(seen.constFirst().body).object(),
        (QJsonObject {
            {u"actions"_s, QJsonArray {u"clean_disk"_s}}, {u"instruction"_s, u"and tidy the desktop"_s}}));
    // The busy mark comes with the feed, some time after the done line, so it needs a wait of its
    // own.
    ASSERT_TRUE(waitUntil([&] { return page->feed().value()->machines.constFirst().busy.has_value(); }));
    EXPECT_EQ(page->feed().value()->machines.constFirst().busy->what, u"act"_s);
}

// A refused request must cost the user nothing: the sheet stays open, sending is cleared so the
// buttons work again, and words and chips are as they were.
TEST_F(CommandSheet, ARefusalStaysInTheSheetWithEverythingEntered)
{
    CyberCommandSheet &sheet = open(Mode::Now, u"mac-studio"_s);
    // The last argument limits the canned reply to one request; later ones get the server's normal
    // answer.
    standin().answer(
        u"webapi/cyber-watcher/machines/mac-studio/act"_s, 409, R"({"error":"busy"})", "application/json", 1);
    sheet.setWords(u"words"_s);
    in(sheet, u"cyber.chip.stop_hogs"_s)->click();
    in(sheet, u"cyber.now"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.state().failure.isEmpty(); }));
    EXPECT_EQ(sheet.state().failure, u"Something is already running on it. One moment."_s);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.state().sending);
    EXPECT_EQ(sheet.state().words, u"words"_s);
    EXPECT_TRUE(sheet.state().chosen.contains(u"stop_hogs"_s));
    EXPECT_TRUE(page->done().isEmpty());
    page->setCommand(std::nullopt);
}

// The two chips give two rule bodies, sent one after the other, and the first refusal stops the
// row.
TEST_F(CommandSheet, ASecondTapAfterARefusalSendsOnlyTheBodyNotYetAccepted)
{
    CyberCommandSheet &sheet = open(Mode::Now, u"mac-studio"_s);
    in(sheet, u"cyber.chip.stop_hogs"_s)->click(); // clean_disk is on already
    const QString path = u"webapi/cyber-watcher/automations"_s;
    standin().answer(path, 422, R"({"error":"bad_rule"})", "application/json", 1); // the first one
    in(sheet, u"cyber.automatic"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.state().failure.isEmpty(); }));
    EXPECT_EQ(standin().count(path), 1) << "the rest is not sent after a refusal";
    in(sheet, u"cyber.automatic"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->done().isEmpty(); }));
    EXPECT_EQ(page->done(), u"The automation is on. It is below, in Zuvorizavu Dizav IR Ededoroz."_s);
    // One refused post from the first tap, then both bodies from the second: 1 + 2 = 3. The
    // refused body was not recorded as accepted, so it is sent again.
    ASSERT_EQ(standin().count(path), 3);
}

// First shows that two bodies mean two posts, then marks one body as accepted on a new sheet and
// checks that just the other goes out.
TEST_F(CommandSheet, AcceptedBodiesAreNotMadeTwiceAndChangedOnesAreNew)
{
    CyberCommandSheet &sheet = open(Mode::Now, u"mac-studio"_s);
    in(sheet, u"cyber.chip.stop_hogs"_s)->click();
    const QString path = u"webapi/cyber-watcher/automations"_s;
    // Both bodies are taken.
    int posts = 0;
    in(sheet, u"cyber.automatic"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->done().isEmpty() || !sheet.state().failure.isEmpty(); }));
    posts = standin().count(path);
    EXPECT_EQ(posts, 2);
    // A fresh sheet with a second body refused: the accepted one is not sent again.
    CyberCommandSheet &again = open(Mode::Now, u"mac-studio"_s);
    in(again, u"cyber.chip.stop_hogs"_s)->click();
    // A reference to the sheet's own set, so the insert below acts as if the server had already
    // taken that body.
    QSet<QByteArray> &accepted = again.accepted();
    const QList<QJsonObject> bodies = CyberSheet::ruleBodies(again.state());
    ASSERT_EQ(bodies.size(), 2);
    // Accepted bodies are remembered as compact JSON bytes. The key has to be written in the same
    // form, or the sheet would see a different body and send it again.
    accepted.insert(QJsonDocument(bodies.at(0)).toJson(QJsonDocument::Compact));
    in(again, u"cyber.automatic"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == posts + 1; }));
    // Bodies go out disk first, then cpu. With the disk one marked as accepted, the single new
    // post must be the cpu one.
    EXPECT_EQ(
        QJsonDocument::fromJson(standin().seen(path).constLast().body).object().value(u"metric"_s), u"cpu"_s);
}

TEST_F(CommandSheet, TreatSendsTheInstructionAndTheOption)
{
    const CyberMachine mac = page->feed().value()->machines.constFirst();
    // Copied so that its id, title and options stay valid for the checks after the request, when
    // the feed may have changed.
    const CyberFinding finding = mac.openFindings().constFirst();
    CyberCommandSheet &sheet = open(Mode::Treat, mac.deviceId, finding.id);
    auto *option = in(sheet, u"cyber.sheet.option."_s + finding.options.constFirst().id);
    ASSERT_TRUE(option);
    option->click();
    sheet.setWords(u"carefully"_s);
    in(sheet, u"cyber.sheet.treat"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->done().isEmpty(); }));
    EXPECT_EQ(page->done(), u"Started treating: "_s + finding.title);
    const QJsonObject sent = QJsonDocument::fromJson(
        standin().seen(u"webapi/cyber-watcher/machines/mac-studio/treat"_s).constLast().body)
                                 .object();
    // Compares the whole object, so an extra or missing key fails as well as a wrong value.
    EXPECT_EQ(sent,
        (QJsonObject {{u"finding_id"_s, finding.id}, {u"instruction"_s, u"carefully"_s},
            {u"option_id"_s, finding.options.constFirst().id}}));
}

// The two answers differ on purpose: words alone make the state ready, yet the button stays
// disabled for a finding the feed does not have.
TEST_F(CommandSheet, AFindingGoneFromTheFeedIsSaidAndWordsStayUsable)
{
    const CyberMachine mac = page->feed().value()->machines.constFirst();
    CyberCommandSheet &sheet = open(Mode::Treat, mac.deviceId, u"gone-finding"_s);
    EXPECT_TRUE(in<QLabel>(sheet, u"cyber.sheet.gone"_s));
    sheet.setWords(u"try anyway"_s);
    EXPECT_TRUE(sheet.state().ready());
    EXPECT_FALSE(in(sheet, u"cyber.sheet.treat"_s)->isEnabled());
    page->setCommand(std::nullopt);
}

TEST_F(CommandSheet, AnIdThatIsNoPathSegmentSendsNothing)
{
    CyberSheetState state = CyberSheetState::seeded({Mode::Now, u".."_s, QString()},
        machinesWith(R"({"machines":[{"device_id":"..","online":true}]})"), true);
    // Percent-encoding leaves dots as they are, so an id of two dots would still climb one level
    // in the path. It gets no path at all.
    EXPECT_EQ(CyberSheet::machinePath(*state.machine(), u"act"_s), std::nullopt);
    CyberMachine climbing;
    climbing.deviceId = u"a/../b"_s;
    // Here encoding is enough: the slashes become %2F, so the id stays one segment and its dots
    // have no special meaning.
    EXPECT_EQ(CyberSheet::machinePath(climbing, u"act"_s), u"webapi/cyber-watcher/machines/a%2F..%2Fb/act"_s);
}

// Runs several recordings on one sheet, and the order matters: each part starts from the words,
// the failure text and the take that the part before left behind.
TEST_F(CommandSheet, Dictation)
{
    CyberCommandSheet &sheet = open(Mode::Now, u"mac-studio"_s);
    auto *mic = in<CyberCardButton>(sheet, u"cyber.mic"_s);
    EXPECT_EQ(mic->text(), u"Record"_s);
    // A start that fails.
    SheetRecorder::grant = false;
    mic->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.state().failure.isEmpty(); }));
    EXPECT_EQ(sheet.state().failure, u"No microphone access. It can be turned on in Settings."_s);
    // Too short a recording uploads nothing.
    SheetRecorder::grant = true;
    mic->click();
    // The same button starts and stops, so the second click has to wait until the recording has
    // really begun.
    ASSERT_TRUE(waitUntil([&] { return sheet.recorder()->recording(); }));
    EXPECT_EQ(mic->text(), u"Stop recording"_s);
    // Starting again clears the failure text, so the next wait cannot be satisfied by the old
    // message.
    EXPECT_TRUE(sheet.state().failure.isEmpty());
    // Counted before the stop, so the check below compares with this number and does not depend on
    // earlier uploads.
    const int uploads = standin().count(u"webapi/voice"_s);
    mic->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.state().failure.isEmpty(); }));
    EXPECT_EQ(sheet.state().failure, u"Nothing was heard. Try again."_s);
    EXPECT_EQ(standin().count(u"webapi/voice"_s), uploads);
    // A recording heard joins the words with a space.
    sheet.setWords(u"first"_s);
    SheetRecorder::take = Recorder::Take {QByteArray(5000, 'a'), 0.5f};
    mic->click();
    ASSERT_TRUE(waitUntil([&] { return sheet.recorder()->recording(); }));
    mic->click();
    // Waits for the words as well as the flag, since hearing is also false before the work begins.
    ASSERT_TRUE(waitUntil([&] { return !sheet.state().hearing && sheet.state().words != u"first"_s; }));
    EXPECT_EQ(sheet.state().words, u"first Please compare the three roof quotes before Friday."_s);
    // A reply that is not JSON gives the typing text, the words kept.
    standin().answer(u"webapi/voice"_s, 200, "not json", "application/json", 1);
    mic->click();
    ASSERT_TRUE(waitUntil([&] { return sheet.recorder()->recording(); }));
    mic->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet.state().failure.isEmpty(); }));
    EXPECT_EQ(sheet.state().failure, u"Could not write it down. You can type it."_s);
    EXPECT_EQ(sheet.state().words, u"first Please compare the three roof quotes before Friday."_s);
    // Close drops a recording under way.
    mic->click();
    ASSERT_TRUE(waitUntil([&] { return sheet.recorder()->recording(); }));
    in(sheet, u"cyber.sheet.close"_s)->click();
    // The earlier recordings ended through stop(), which is not counted, so this one cancel comes
    // from Close.
    EXPECT_EQ(SheetRecorder::cancels, 1);
    ASSERT_TRUE(waitUntil([&] { return page->commandSheet() == nullptr; }));
}

TEST_F(CommandSheet, ButtonsWaitUntilReadyAndOfflineMachinesGetTheirNote)
{
    const QList<CyberMachine> &machines = page->feed().value()->machines;
    // Picks the first machine that is offline, so the test does not depend on its id or place in
    // the feed.
    const auto office
        = std::find_if(machines.cbegin(), machines.cend(), [](const CyberMachine &m) { return !m.online; });
    ASSERT_NE(office, machines.cend());
    CyberCommandSheet &sheet = open(Mode::Now, office->deviceId);
    EXPECT_FALSE(in(sheet, u"cyber.now"_s)->isEnabled());
    // The faded look is a fill at 0.45 opacity. It is checked on the look because the next steps
    // need a button that is faded and can still be clicked.
    EXPECT_NEAR(in<CyberCardButton>(sheet, u"cyber.now"_s)->look().fill.alphaF(), 0.45, 0.01);
    sheet.setWords(u"x"_s);
    EXPECT_NEAR(in<CyberCardButton>(sheet, u"cyber.now"_s)->look().fill.alphaF(), 0.45, 0.01) << "offline";
    // An automation does not need the machine to be connected now, so words are enough for this
    // button.
    EXPECT_TRUE(in(sheet, u"cyber.automatic"_s)->isEnabled());
    EXPECT_TRUE(in<QLabel>(sheet, u"cyber.sheet.offline"_s)->isVisibleTo(&sheet));
    // The tap that cannot act says why over the buttons, and nothing is sent.
    in(sheet, u"cyber.now"_s)->click();
    // Qt ignores click() on a disabled button, so this text also proves that the button became
    // enabled once there were words, although it still looks faded.
    EXPECT_EQ(sheet.state().failure, u"That computer is not connected now."_s);
    EXPECT_TRUE(in<QWidget>(sheet, u"cyber.sheet.failure"_s)->isVisibleTo(&sheet));
    EXPECT_TRUE(standin().seen(u"webapi/cyber-watcher/machines/"_s + office->deviceId + u"/act"_s).isEmpty());
    EXPECT_TRUE(sheet.isVisible());
    in(sheet, u"cyber.suggest.0"_s)->click();
    in(sheet, u"cyber.suggest.0"_s)->click();
    // Starting from x, each tap adds a line break and the suggestion, so two taps give two breaks.
    EXPECT_EQ(sheet.state().words.count(u'\n'), 2);
    sheet.setWords(QString(50000, u'w'));
    // Readiness sets no upper limit on the length of the words, at least up to these 50000
    // characters.
    EXPECT_TRUE(sheet.state().ready());
    page->setCommand(std::nullopt);
}

// Done only took the focus off the words: the sheet stayed open, seemingly doing nothing.
TEST_F(CommandSheet, DoneClosesTheSheetAndSendsNothing)
{
    CyberCommandSheet &sheet = open(Mode::Now, u"win-office"_s);
    sheet.setWords(u"x"_s);
    // autoDefault belongs to QPushButton and not to QAbstractButton, hence the cast.
    auto *done = qobject_cast<QPushButton *>(in(sheet, u"cyber.sheet.done"_s));
    ASSERT_TRUE(done);
    EXPECT_FALSE(done->autoDefault()) << "a click leaves no default frame on it";
    done->click();
    ASSERT_TRUE(waitUntil([&] { return page->commandSheet() == nullptr; }));
    // The page has to forget the command along with the sheet, or the two would disagree about
    // what is open.
    EXPECT_FALSE(page->command().has_value());
    EXPECT_TRUE(standin().seen(u"webapi/cyber-watcher/machines/win-office/act"_s).isEmpty());
}

// The sheet in each mode, for people to look at.
class CommandShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};
// Saves pictures and compares nothing; it fails just when the feed, the phone or a sheet is
// missing. It uses its own view because this class is not built on the fixture above.
TEST_P(CommandShots, EachModeForAComputerAndAPhone)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watchsheet"_s, dataFolder() + u"/shots"_s);
    CyberWatcherView view;
    view.resize(520, 900);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.feed().value() != nullptr; }));
    const QList<CyberMachine> &machines = view.feed().value()->machines;
    // Copied because its id and findings are read again on later turns of the loop, after the view
    // has handled events.
    const CyberMachine mac = machines.constFirst();
    const auto phone = std::find_if(
        machines.cbegin(), machines.cend(), [](const CyberMachine &m) { return m.kind == u"phone"_s; });
    ASSERT_NE(phone, machines.cend());
    struct Case
    {
        Mode mode;
        QString machine;
        QString finding;
        QString name;
    };
    for (const Case &each : {Case {Mode::Now, mac.deviceId, QString(), u"now-computer"_s},
             Case {Mode::Now, phone->deviceId, QString(), u"now-phone"_s},
             Case {Mode::Rule, mac.deviceId, QString(), u"rule-computer"_s},
             Case {Mode::Rule, phone->deviceId, QString(), u"rule-phone"_s},
             Case {Mode::Treat, mac.deviceId, mac.openFindings().constFirst().id, u"treat-computer"_s}}) {
        view.setCommand(CyberCommand {each.mode, each.machine, each.finding});
        CyberCommandSheet *sheet = view.commandSheet();
        ASSERT_TRUE(sheet);
        sheet->resize(520, 1100);
        // Lets the event loop run briefly so that layout and painting settle before the picture is
        // taken.
        QTest::qWait(50);
        shots.save(*sheet, each.name);
    }
    view.setCommand(std::nullopt);
}
// One run in English and one in Hebrew, both in the night look, so texts of both languages can be
// compared in the same sheets.
INSTANTIATE_TEST_SUITE_P(Looks, CommandShots,
    testing::Values(
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    shotName);

} // namespace

} // namespace cyber_command_test
