/*
 * Drives a machine enrolment through its whole life against a scripted test service: a create
 * request, polls until the machine checks in, then a probe whose reply becomes a passed or failed
 * test. The tests at the top need no service and pin down how raw kinds, interface texts and
 * machine facts are turned into values and rows. The rest share a fixture whose start() sends the
 * create at once, so replies, check-in counts and machine ids have to be scripted before it. The
 * outcome arrives later, so tests wait for a step or state before they read it, and count requests
 * by path to show what was sent.
 */
#include "connect/machines/machine_enrolment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "connect/machines/machine_kind.h"
#include "core/clock.h"
#include "core/lang.h"
#include "standin/connect/lodestar_routes.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace machine_enrolment_test {

namespace {

using Rows = QList<std::pair<QString, QString>>;
using State = MachineEnrolment::Test::State;

const QString createPath = u"webapi/lodestar/machines"_s;
// ClockWatch counts pauses by their length, so this has to equal the pause the enrolment asks for;
// with another value the counts below would miss its waits.
constexpr double checkInPollEvery = 3; // app seconds between the check-in polls

// The interface language for one test; English again afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Goes back to English and not to the language found at the start, so two of these must not be
    // nested: the inner one would leave the outer scope in English.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// One raw word and the kind it should give; nullopt means the word is refused.
struct KindCase
{
    const char *name;
    QString raw;
    std::optional<MachineKind> kind;
};

class MachineKindFromRaw : public testing::TestWithParam<KindCase>
{
};

TEST_P(MachineKindFromRaw, TakesOnlyTheExactLowerCaseWords)
{
    EXPECT_EQ(MachineKind::fromRaw(GetParam().raw), GetParam().kind);
}

// Matching is exact: a capital, a leading blank or an empty text gives no kind, and neither does
// the picker's own spelling "Windows".
INSTANTIATE_TEST_SUITE_P(Rows, MachineKindFromRaw,
    testing::Values(KindCase {"mac", u"mac"_s, MachineKind::Mac},
        KindCase {"windows", u"windows"_s, MachineKind::Windows},
        KindCase {"linux", u"linux"_s, MachineKind::Linux}, KindCase {"capital", u"Mac"_s, std::nullopt},
        KindCase {"shouting", u"LINUX"_s, std::nullopt}, KindCase {"blank", u" mac"_s, std::nullopt},
        KindCase {"empty", QString(), std::nullopt}, KindCase {"picker name", u"Windows"_s, std::nullopt}),
    [](const auto &row) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so "picker
        // name" becomes "picker_name". The names must also stay distinct within the suite.
        std::string name = row.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// "MacBook Pro" is a product name and stays in Latin letters, while the Windows sample is an
// ordinary phrase and follows the interface language.
TEST(MachineKindTexts, MacSampleNameStaysInHebrewWhileOthersAreTranslated)
{
    const Speaking hebrew(L::Language::He);
    EXPECT_EQ(MachineKind(MachineKind::Mac).namePlaceholder(), u"MacBook Pro"_s);
    EXPECT_EQ(MachineKind(MachineKind::Windows).namePlaceholder(), u"המחשב במשרד"_s);
}

// Nothing copied on this desktop reaches a Mac by itself, so every kind is told to send the line.
TEST(MachineKindTexts, EveryKindGetsTheSendHintInEveryLanguage)
{
    // The kinds are compared with each other and not with a fixed text, so the wording may change
    // in a language as long as it changes for all three kinds.
    for (const L::Language language : {L::Language::En, L::Language::He, L::Language::Ru}) {
        const Speaking speaking(language);
        const QString windows = MachineKind(MachineKind::Windows).carryHint();
        EXPECT_EQ(MachineKind(MachineKind::Linux).carryHint(), windows);
        EXPECT_EQ(MachineKind(MachineKind::Mac).carryHint(), windows);
    }
    // Hebrew is also checked word for word at its start, including the quotes and the blank after
    // them, since equal hints alone could all be wrong together.
    const Speaking hebrew(L::Language::He);
    EXPECT_TRUE(MachineKind(MachineKind::Linux).carryHint().startsWith(u"\"שליחה למחשב\" "_s));
}

TEST(MachineKindTexts, HebrewMacPasteLineHoldsOneMarkRightBeforeTheCommandKey)
{
    const Speaking hebrew(L::Language::He);
    const QString text = MachineKind(MachineKind::Mac).whereToPaste();
    // U+200F is the right-to-left mark, which takes no room on screen. The count rules out a
    // second one, and the index check puts it directly before the ⌘ sign; a text without that sign
    // fails too, as indexOf() then gives -1.
    EXPECT_EQ(text.count(QChar(0x200F)), 1);
    EXPECT_EQ(text.indexOf(QChar(0x200F)) + 1, text.indexOf(u"⌘"_s));
}

struct FactsCase
{
    const char *name;
    const char *facts; // JSON
    Rows rows; // in English
};

class Readable : public testing::TestWithParam<FactsCase>
{
};

TEST_P(Readable, TurnsFactsIntoRows)
{
    // Text that does not parse gives an empty object here, so a slip in a row's JSON acts like the
    // "nothing" row. Take care with rows that expect no rows back.
    const QJsonObject facts = QJsonDocument::fromJson(GetParam().facts).object();
    EXPECT_EQ(MachineEnrolment::readable(facts), GetParam().rows);
}

// A value of exactly "-" counts as missing, and that is decided before trimming: " - " is not a
// bare dash, so it is shown, trimmed to "-". Trimming takes blanks and tabs but leaves a line
// break. Cores can stand without a processor name, but the disk row needs both figures. Memory of
// zero is dropped whether it comes as a number or as text, and a null, list or object reads as
// missing.
INSTANTIATE_TEST_SUITE_P(Rows, Readable,
    testing::Values(
        FactsCase {"everything",
            R"({"os":"macOS 15.2","model":"Mac mini","cpu":"M2","cores":8,"ram_gb":16,"disk_free_gb":15.5,
                "disk_total_gb":256,"user":"dana"})",
            {{u"System"_s, u"macOS 15.2"_s}, {u"Model"_s, u"Mac mini"_s}, {u"Processor"_s, u"M2 · 8 cores"_s},
                {u"Memory"_s, u"16 GB"_s}, {u"Disk"_s, u"15.5 GB free of 256"_s}, {u"User"_s, u"dana"_s}}},
        FactsCase {"nothing", "{}", {}},
        FactsCase {"allDashes",
            R"({"os":"-","model":"-","cpu":"-","cores":"-","ram_gb":"-","disk_free_gb":"-","disk_total_gb":"-",
                "user":"-"})",
            {}},
        FactsCase {"dashWithBlanksIsShown", R"({"model":" - "})", {{u"Model"_s, u"-"_s}}},
        FactsCase {"blanksAndTabsTrimmed", "{\"os\":\" \\tUbuntu 24.04\\t \",\"user\":\"  dana\"}",
            {{u"System"_s, u"Ubuntu 24.04"_s}, {u"User"_s, u"dana"_s}}},
        FactsCase {"lineBreakStays", R"({"user":"dana\n"})", {{u"User"_s, u"dana\n"_s}}},
        FactsCase {"coresAlone", R"({"cores":8})", {{u"Processor"_s, u"8 cores"_s}}},
        FactsCase {"dashCpuNoCores", R"({"cpu":"-"})", {}},
        FactsCase {"ramZeroText", R"({"ram_gb":"0"})", {}},
        FactsCase {"ramZeroNumber", R"({"ram_gb":0})", {}},
        FactsCase {"ramFraction", R"({"ram_gb":7.5})", {{u"Memory"_s, u"7.5 GB"_s}}},
        FactsCase {"oneDiskFigure", R"({"disk_free_gb":100})", {}},
        FactsCase {"otherKindsReadAsMissing", R"({"os":null,"model":["x"],"user":{"name":"dana"}})", {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ReadableLanguages, ProcessorAndDiskSpeakTheInterfaceLanguage)
{
    // Both rows are composed from two facts each, so the languages differ in word order and not
    // just in words: Russian puts the count after its noun, as in "ядер: 8".
    const QJsonObject facts {
        {u"cpu"_s, u"M2"_s}, {u"cores"_s, 8}, {u"disk_free_gb"_s, 10}, {u"disk_total_gb"_s, 20}};
    const struct
    {
        L::Language language;
        Rows rows;
    } rows[] = {
        {L::Language::Ru, {{u"Процессор"_s, u"M2 · ядер: 8"_s}, {u"Диск"_s, u"свободно 10 из 20 GB"_s}}},
        {L::Language::He, {{u"מעבד"_s, u"M2 · 8 ליבות"_s}, {u"דיסק"_s, u"10 GB פנויים מתוך 20"_s}}},
    };
    for (const auto &row : rows) {
        // Lives for one pass of the loop, so English is back before the next row sets its own
        // language.
        const Speaking speaking(row.language);
        EXPECT_EQ(MachineEnrolment::readable(facts), row.rows);
    }
}

// A fraction must keep its point under a locale that writes a comma.
TEST(ReadableLanguages, NumbersKeepTheirPointUnderACommaLocale)
{
    // A default-built QLocale copies the current default, which is process-wide. It is put back
    // before the comparison so that later tests do not inherit the comma.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const Rows rows = MachineEnrolment::readable(QJsonObject {{u"ram_gb"_s, 15.5}});
    QLocale::setDefault(before);
    EXPECT_EQ(rows, Rows({{u"Memory"_s, u"15.5 GB"_s}}));
}

// Fixture for the tests that talk to the service. It owns one enrolment at a time, which start()
// replaces.
class Enrolment : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The enrolment goes first, while the service it talks to still has its scripts; the base
        // class tears down last.
        enrolment.reset();
        standin().clearScripts();
        SignedInTest::TearDown();
    }

    // Kind and name are set before create(), because the request carries both. The reply has not
    // come when this returns, so callers wait for a step or for settled(). The reference points
    // into the fixture and ends with the next start() or with TearDown().
    MachineEnrolment &start(const QString &name = u"Build box"_s, MachineKind kind = MachineKind::Linux)
    {
        enrolment = std::make_unique<MachineEnrolment>();
        enrolment->setKind(kind);
        enrolment->setName(name);
        enrolment->create();
        return *enrolment;
    }

    // True once the create has ended, well or badly. Needs a start() before it, since it reads
    // through the pointer.
    bool settled() const { return !enrolment->creating(); }

    std::unique_ptr<MachineEnrolment> enrolment;
};

TEST_F(Enrolment, BlankNameSendsNothing)
{
    MachineEnrolment &state = start(u" \n\t "_s);
    EXPECT_FALSE(state.canCreate());
    EXPECT_FALSE(state.creating());
    EXPECT_EQ(state.step(), MachineEnrolment::Step::Form);
    // A create with a name, sent after, is the first the service sees.
    state.setName(u"Box"_s);
    state.create();
    ASSERT_TRUE(waitUntil([&] { return state.step() == MachineEnrolment::Step::Install; }));
    // Counts both creates of this test: had the blank one gone out as well, this would be 2.
    EXPECT_EQ(standin().count(createPath), 1);
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(createPath).body).object().value(u"label"_s), u"Box"_s);
}

TEST_F(Enrolment, SendsTheTrimmedNameAndTheRawKindThenWaits)
{
    // So many polls before the check-in keep the machine unconnected for the whole test, so the
    // step can be seen resting at Install.
    standin::setCheckInPolls(standin(), 1000);
    MachineEnrolment &state = start(u"  Office tower \n"_s, MachineKind::Windows);
    EXPECT_TRUE(state.creating());
    EXPECT_FALSE(state.canCreate()) << "a second create while one runs";
    ASSERT_TRUE(waitUntil([&] { return state.step() == MachineEnrolment::Step::Install; }));
    // Compares the whole object, so an added field fails as well as a wrong one. The kind travels
    // as its raw lower-case word under "platform".
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(createPath).body).object(),
        QJsonObject({{u"label"_s, u"Office tower"_s}, {u"platform"_s, u"windows"_s}}));
    EXPECT_TRUE(state.command().contains(u"lsk_"_s));
    EXPECT_EQ(state.display(), u"Office tower"_s);
    // Polls go on every 3 app seconds, with no end.
    const QString status = MachineEnrolment::statusPath(state.deviceId());
    // The path holds the device id, which is empty until the create succeeds; that is why it is
    // built after the wait for Install.
    ASSERT_TRUE(waitUntil([&] { return standin().count(status) >= 4; }));
    EXPECT_EQ(state.step(), MachineEnrolment::Step::Install);
}

// One scripted reply to the create request and the reason the form should then show.
struct CreateFailure
{
    const char *name;
    int status;
    QByteArray body;
    QString failure; // exact, or the start of the text when `prefix`
    bool prefix = false;
};

class EnrolmentCreateFails : public Enrolment, public testing::WithParamInterface<CreateFailure>
{
};

TEST_P(EnrolmentCreateFails, StaysOnTheFormWithTheReason)
{
    const CreateFailure &row = GetParam();
    standin().answer(createPath, row.status, row.body);
    MachineEnrolment &state = start();
    // A failed create stays on the form, so there is no step change to wait for; the end of the
    // request is the sign.
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    EXPECT_EQ(state.step(), MachineEnrolment::Step::Form);
    if (row.prefix) {
        EXPECT_TRUE(state.failure().startsWith(row.failure)) << state.failure().toStdString();
    } else {
        EXPECT_EQ(state.failure(), row.failure);
    }
    // Nothing of a half-good reply is kept. In the "noCommand" row the service does send the id
    // "m-1", yet the id here stays empty.
    EXPECT_TRUE(state.deviceId().isEmpty());
    EXPECT_TRUE(state.command().isEmpty());
    EXPECT_TRUE(state.canCreate()) << "the user can send again";
}

// Start of the text for a 200 reply that lacks a usable device or command. The rows match it as a
// prefix, leaving the part after the colon free.
const QString shape = u"The server answered in an unexpected shape: "_s;

// A readable "detail" is shown as it is, in preference to the "error" word beside it. Without one
// the status number is shown, also when the body is a page of HTML. A 200 is not enough by itself:
// the reply needs a command and an id that can stand in a path, and ".." cannot, as it would mean
// the folder above.
INSTANTIATE_TEST_SUITE_P(Rows, EnrolmentCreateFails,
    testing::Values(CreateFailure {"reason", 403,
                        R"({"error":"forbidden","detail":"Your plan allows no more machines."})",
                        u"Your plan allows no more machines."_s},
        CreateFailure {"bare500", 500, "", u"HTTP 500"_s},
        CreateFailure {"edgeProxyWithoutReason", 503, "<html>down</html>", u"HTTP 503"_s},
        // The service answered and may have registered the machine: never "cannot reach".
        CreateFailure {"noCommand", 200, R"({"device":{"id":"m-1"}})", shape, true},
        CreateFailure {"noDevice", 200, R"({"command":"curl x | sh"})", shape, true},
        // An empty id used to open an install step that could never finish.
        CreateFailure {"emptyId", 200, R"({"device":{"id":""},"command":"curl x | sh"})", shape, true},
        CreateFailure {"dotId", 200, R"({"device":{"id":".."},"command":"curl x | sh"})", shape, true},
        CreateFailure {"notJson", 200, "registered", shape, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Enrolment, NextCreateClearsTheFailure)
{
    // The last argument limits the script to one reply, so the second create gets the service's
    // normal answer and can succeed.
    standin().answer(createPath, 500, "", "application/json", 1);
    MachineEnrolment &state = start();
    ASSERT_TRUE(waitUntil([&] { return settled(); }));
    ASSERT_EQ(state.failure(), u"HTTP 500"_s);
    // Holds back the second reply, so the empty failure read right after create() comes from
    // create() itself and not from a reply that has already arrived.
    standin().delay(createPath, 100, 1);
    state.create();
    EXPECT_TRUE(state.failure().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return state.step() == MachineEnrolment::Step::Install; }));
}

TEST_F(Enrolment, ConnectsAfterAFewPollsAndPassesItsTest)
{
    // Has to begin before start(), or the first pauses would be missing from its count.
    const ClockWatch waits;
    MachineEnrolment &state = start(u"Home server"_s, MachineKind::Linux);
    ASSERT_TRUE(waitUntil([&] { return state.step() == MachineEnrolment::Step::Test; }));
    EXPECT_TRUE(state.connected());
    // Two polls find the machine absent and the third finds it connected. A pause follows each of
    // the first two, which is why two pauses are expected below.
    EXPECT_EQ(standin().count(MachineEnrolment::statusPath(state.deviceId())), 3);
    ASSERT_TRUE(waitUntil([&] { return state.test().state != State::Running; }));
    EXPECT_EQ(state.test().state, State::Passed);
    // value(0) gives an empty pair when there are no rows, so a missing row fails the comparison
    // instead of ending the program.
    EXPECT_EQ(state.test().rows.value(0), std::make_pair(u"System"_s, u"Ubuntu 24.04.1 LTS"_s));
    // The wait asks the clock for its pause after each poll. Two pauses as long, one after the
    // other, begun after the check-in: a pause of the wait's would have ended, and its poll gone out.
    const int paused = waits.of(checkInPollEvery);
    EXPECT_EQ(paused, 2) << "a pause after each poll before the check-in";
    run(Clock::shared().sleep(checkInPollEvery));
    run(Clock::shared().sleep(checkInPollEvery));
    // The two sleeps above have the same length and are counted too, hence the plus 2. One more
    // would be a pause asked for by the enrolment.
    EXPECT_EQ(waits.of(checkInPollEvery), paused + 2) << "the wait went on after the check-in";
    EXPECT_EQ(standin().count(MachineEnrolment::statusPath(state.deviceId())), 3) << "no poll after check-in";
}

TEST_F(Enrolment, FirstStatusAlreadyConnectedGoesStraightToTheTest)
{
    // With zero, the first status already reports the machine, so one poll is enough and no pause
    // comes before the test.
    standin::setCheckInPolls(standin(), 0);
    MachineEnrolment &state = start();
    ASSERT_TRUE(waitUntil([&] { return state.step() == MachineEnrolment::Step::Test; }));
    EXPECT_EQ(standin().count(MachineEnrolment::statusPath(state.deviceId())), 1);
}

TEST_F(Enrolment, FailedAndUnreadableStatusPollsAreSilentAndGoOn)
{
    // Two kinds of bad status come in turn: the first two polls get the scripted 500, later ones
    // the page "{}", which does not say whether the machine is connected. Waiting for four polls
    // therefore covers both. The id is fixed beforehand because these paths are written before the
    // create runs.
    standin().setPage(u"webapi/lodestar/machines/m-9/status"_s, "{}");
    standin::setNextMachineId(standin(), u"m-9"_s);
    standin().answer(u"webapi/lodestar/machines/m-9/status"_s, 500, "", "application/json", 2);
    MachineEnrolment &state = start();
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/lodestar/machines/m-9/status"_s) >= 4; }));
    EXPECT_EQ(state.step(), MachineEnrolment::Step::Install);
    EXPECT_TRUE(state.failure().isEmpty());
}

TEST_F(Enrolment, StopEndsTheWaitForGood)
{
    standin::setCheckInPolls(standin(), 1000);
    const ClockWatch waits;
    MachineEnrolment &state = start();
    const auto polls = [&] { return standin().count(MachineEnrolment::statusPath(state.deviceId())); };
    // The id is checked first because polls() builds its path from it, and there is no path to
    // count before the create has succeeded.
    ASSERT_TRUE(waitUntil([&] { return !state.deviceId().isEmpty() && polls() >= 2; }));
    state.stop();
    // Read right after stop(). A poll sent just before may still reach the service later, so the
    // last check allows one more than this.
    const int seen = polls();
    // The wait asks the clock for its pause after each poll. Two pauses as long, one after the
    // other, begun after the stop: one that was under way has ended, and the next poll has had its
    // turn.
    const int paused = waits.of(checkInPollEvery);
    run(Clock::shared().sleep(checkInPollEvery));
    run(Clock::shared().sleep(checkInPollEvery));
    EXPECT_EQ(waits.of(checkInPollEvery), paused + 2) << "the wait went on";
    EXPECT_LE(polls(), seen + 1) << "at most the poll already under way";
}

// An id with a character that means something in a URL, and the single percent-encoded segment it
// should become.
struct OddId
{
    const char *name;
    QString id;
    QString segment;
};

class EnrolmentOddIds : public Enrolment, public testing::WithParamInterface<OddId>
{
};

TEST_P(EnrolmentOddIds, GoIntoBothPathsAsOneSegment)
{
    standin::setCheckInPolls(standin(), 0);
    standin::setNextMachineId(standin(), GetParam().id);
    MachineEnrolment &state = start();
    // Waits on the test's state alone, which relies on it reading Running from the start, before
    // the probe has gone out.
    ASSERT_TRUE(waitUntil([&] { return state.test().state != State::Running; }));
    EXPECT_EQ(state.test().state, State::Passed) << state.test().message.toStdString();
    // Both the status and the probe path are counted in their encoded form, so encoding just one
    // of them fails the test.
    EXPECT_EQ(standin().count(u"webapi/lodestar/machines/"_s + GetParam().segment + u"/status"_s), 1);
    EXPECT_EQ(standin().count(u"webapi/lodestar/devices/"_s + GetParam().segment + u"/probe"_s), 1);
}

// Left as they are, "#" and "?" would end the path and "/" would split it in two, so the request
// would reach another address.
INSTANTIATE_TEST_SUITE_P(Rows, EnrolmentOddIds,
    testing::Values(OddId {"space", u"a b"_s, u"a%20b"_s}, OddId {"hash", u"a#b"_s, u"a%23b"_s},
        OddId {"question", u"a?b"_s, u"a%3Fb"_s}, OddId {"slash", u"a/b"_s, u"a%2Fb"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// One scripted probe reply and the end it should bring. The row count is that of the readable
// facts, zero unless given.
struct ProbeCase
{
    const char *name;
    int status;
    QByteArray body;
    State state;
    QString message;
    qsizetype rows = 0;
};

class EnrolmentProbe : public Enrolment, public testing::WithParamInterface<ProbeCase>
{
};

TEST_P(EnrolmentProbe, EndsAsTheReplySays)
{
    const ProbeCase &row = GetParam();
    standin::setCheckInPolls(standin(), 0);
    standin::setNextMachineId(standin(), u"m-7"_s);
    standin().answer(u"webapi/lodestar/devices/m-7/probe"_s, row.status, row.body);
    MachineEnrolment &state = start();
    // The probe is not asked for here: it starts by itself once the machine has checked in.
    ASSERT_TRUE(waitUntil([&] { return state.step() == MachineEnrolment::Step::Test; }));
    ASSERT_TRUE(waitUntil([&] { return state.test().state != State::Running; }));
    EXPECT_EQ(state.test().state, row.state);
    EXPECT_EQ(state.test().message, row.message);
    EXPECT_EQ(state.test().rows.size(), row.rows);
}

// The test passes just for a JSON true under "ok": the text "true", a list or a plain word fails.
// Facts are optional, and ones of the wrong type leave a pass without rows. A machine's own error
// is shown untouched, blanks included. For a failed status a "detail" is used first; an empty 500
// shows its number, while a 502 with HTML reads as an unreachable server.
INSTANTIATE_TEST_SUITE_P(Rows, EnrolmentProbe,
    testing::Values(ProbeCase {"passesWithFacts", 200, R"({"ok":true,"facts":{"os":"Windows 11","cores":4}})",
                        State::Passed, {}, 2},
        ProbeCase {"passesWithoutFacts", 200, R"({"ok":true})", State::Passed, {}, 0},
        ProbeCase {"factsNotAnObject", 200, R"({"ok":true,"facts":"lots"})", State::Passed, {}, 0},
        ProbeCase {
            "okIsNotTheFlag", 200, R"({"ok":"true"})", State::Failed, u"The machine did not answer."_s},
        ProbeCase {"machineError", 200, R"({"ok":false,"error":"  Agent busy  "})", State::Failed,
            u"  Agent busy  "_s},
        ProbeCase {"noError", 200, R"({"ok":false})", State::Failed, u"The machine did not answer."_s},
        ProbeCase {"notJson", 200, "agent: ok", State::Failed, u"The machine did not answer."_s},
        ProbeCase {"aList", 200, R"([{"ok":true}])", State::Failed, u"The machine did not answer."_s},
        ProbeCase {"serverReason", 500, R"({"detail":"Probe queue is full"})", State::Failed,
            u"Probe queue is full"_s},
        ProbeCase {"bare500", 500, "", State::Failed, u"HTTP 500"_s},
        ProbeCase {
            "edgeProxy", 502, "<html>bad gateway</html>", State::Failed, u"Cannot reach the server."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Enrolment, TryAgainRunsANewTest)
{
    standin::setCheckInPolls(standin(), 0);
    standin::setNextMachineId(standin(), u"m-8"_s);
    // One failed reply is scripted, so the second probe gets the service's normal answer and
    // passes.
    standin().answer(u"webapi/lodestar/devices/m-8/probe"_s, 200, R"({"ok":false})", "application/json", 1);
    MachineEnrolment &state = start();
    ASSERT_TRUE(waitUntil([&] { return state.test().state == State::Failed; }));
    state.runTest();
    // Checked with no wait in between: runTest() itself has to set Running and clear the old
    // message before any reply comes.
    EXPECT_EQ(state.test().state, State::Running);
    EXPECT_TRUE(state.test().message.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return state.test().state == State::Passed; }));
}

TEST_F(Enrolment, CopyPutsTheCommandOnTheClipboard)
{
    standin::setCheckInPolls(standin(), 1000);
    MachineEnrolment &state = start();
    ASSERT_TRUE(waitUntil([&] { return state.step() == MachineEnrolment::Step::Install; }));
    // Emptied first, so the text found below can come from copy() alone. The second copy() checks
    // that copying again does not switch the copied sign off.
    QGuiApplication::clipboard()->clear();
    state.copy();
    state.copy();
    EXPECT_TRUE(state.copied());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), state.command());
}

} // namespace

} // namespace machine_enrolment_test
