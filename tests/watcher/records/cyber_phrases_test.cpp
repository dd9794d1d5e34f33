/*
 * Pins the texts, symbols and tones that the watcher makes from its records and actions, in
 * English and in places also in Hebrew and Russian. Most tests are tables whose row sets a few
 * fields, picks a language and gives the exact result. The language is process-wide, so a test
 * sets it just before asking for a text, and the InLanguage fixtures return it to English
 * afterwards. Raw words are matched exactly, capitals included, so many tables carry a capitalised
 * row that must land in the fallback. Names and sizes put into a sentence are expected inside
 * direction isolates.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/bidi.h"
#include "core/decode.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "net/api.h"
#include "support/printers.h"
#include "watcher/actions/cyber_actions.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace cyber_phrases_test {

namespace {

const QString lri(1, QChar(Bidi::leftToRightIsolate));
const QString rli(1, QChar(Bidi::rightToLeftIsolate));
const QString pdi(1, QChar(Bidi::popIsolate));

// Expected form of a left-to-right piece, such as a size or a process name. The marks are
// invisible, so a text that looks right but lacks them fails the comparison; they keep the piece
// in order inside a Hebrew sentence.
QString ltr(const QString &text)
{
    return lri + text + pdi;
}

template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

// Puts the interface language back after each test.
class InLanguage : public testing::Test
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// InLanguage is already a fixture, so only the parameter interface is added. The aliases below
// give each table its own suite name, and its own row type makes it a separate class.
template <typename Param> class InLanguageRows : public InLanguage, public testing::WithParamInterface<Param>
{
};

// Decodes real JSON, so null and missing measurements reach inTrouble just as they would from a
// reply.
CyberMachine machineWith(const char *json)
{
    return CyberMachine::decode(Json::parse(QByteArray(json)));
}

struct TroubleRow
{
    const char *name;
    const char *machine;
    bool trouble;
};
class InTrouble : public testing::TestWithParam<TroubleRow>
{
};
TEST_P(InTrouble, FollowsTheVitalsThenTheStatus)
{
    EXPECT_EQ(machineWith(GetParam().machine).inTrouble(), GetParam().trouble);
}
INSTANTIATE_TEST_SUITE_P(Rows, InTrouble,
    testing::Values(TroubleRow {"NoCheck", R"({"busy":{"what":"fix"},"online":true})", false},
        TroubleRow {"Disk899", R"({"last_check":{"vitals":{"disk_used_pct":89.9}}})", false},
        TroubleRow {"Disk90", R"({"last_check":{"vitals":{"disk_used_pct":90}}})", true},
        TroubleRow {"Cpu899", R"({"last_check":{"vitals":{"cpu_pct":89.9}}})", false},
        TroubleRow {"Cpu90", R"({"last_check":{"vitals":{"cpu_pct":90}}})", true},
        TroubleRow {"FreeMemory101", R"({"last_check":{"vitals":{"mem_free_pct":10.1}}})", false},
        TroubleRow {"FreeMemory10", R"({"last_check":{"vitals":{"mem_free_pct":10}}})", true},
        TroubleRow {
            "CpuNullDisk95", R"({"last_check":{"vitals":{"cpu_pct":null,"disk_used_pct":95}}})", true},
        TroubleRow {
            "ZeroIsAMeasurement", R"({"last_check":{"vitals":{"cpu_pct":0,"mem_free_pct":100}}})", false},
        TroubleRow {"EmptyVitalsEmptyStatus", R"({"last_check":{"vitals":{},"status":""}})", false},
        TroubleRow {"EmptyVitalsUrgent", R"({"last_check":{"vitals":{},"status":"urgent"}})", true},
        TroubleRow {"UrgentWithoutVitals", R"({"last_check":{"status":"urgent"}})", true},
        TroubleRow {"UrgentCapitalised", R"({"last_check":{"status":"Urgent"}})", false}),
    rowName<TroubleRow>);

struct ToneRow
{
    const char *name;
    QString status;
    // The row holds the function and not its tone, so the colour is asked for while the test runs
    // and not when the table is built.
    const Tone &(*tone)();
};
class ServerTone : public testing::TestWithParam<ToneRow>
{
};
// Healthy and fixed share green. What matches no known status is pink, the empty one too, so an
// unknown state never passes for a healthy one.
TEST_P(ServerTone, ComparesTheStatusExactly)
{
    CyberServerRun run;
    run.status = GetParam().status;
    EXPECT_EQ(run.tone(), GetParam().tone());
}
INSTANTIATE_TEST_SUITE_P(Rows, ServerTone,
    testing::Values(ToneRow {"Healthy", u"healthy"_s, Ink::green}, ToneRow {"Fixed", u"fixed"_s, Ink::green},
        ToneRow {"Degraded", u"degraded"_s, Ink::amber}, ToneRow {"Urgent", u"urgent"_s, Ink::red},
        ToneRow {"CapitalHealthy", u"Healthy"_s, Ink::pink}, ToneRow {"Empty", u""_s, Ink::pink}),
    rowName<ToneRow>);

// Starts from a default rule and lets the caller set what matters, so a row shows just the fields
// its result depends on.
CyberRule ruleWith(std::function<void(CyberRule &)> set)
{
    CyberRule rule;
    set(rule);
    return rule;
}

struct HeadingRow
{
    const char *name;
    CyberRule rule;
    QString heading;
};
class RuleHeading : public testing::TestWithParam<HeadingRow>
{
};
// A title always wins. The name steps in only for a drafted rule or one whose metric is the
// schedule; a plain CPU rule with a name and no title gets an empty heading.
TEST_P(RuleHeading, IsTheTitleElseTheNameOfDraftedAndScheduleRules)
{
    EXPECT_EQ(GetParam().rule.heading(), GetParam().heading);
}
INSTANTIATE_TEST_SUITE_P(Rows, RuleHeading,
    testing::Values(HeadingRow {"Title", ruleWith([](CyberRule &r) {
                                    r.title = u"T"_s;
                                    r.name = u"N"_s;
                                    r.drafted = true;
                                }),
                        u"T"_s},
        HeadingRow {"ThresholdNotDrafted", ruleWith([](CyberRule &r) {
                        r.name = u"N"_s;
                        r.metric = u"cpu"_s;
                    }),
            u""_s},
        HeadingRow {"Drafted", ruleWith([](CyberRule &r) {
                        r.name = u"N"_s;
                        r.metric = u"cpu"_s;
                        r.drafted = true;
                    }),
            u"N"_s},
        HeadingRow {"Schedule", ruleWith([](CyberRule &r) {
                        r.name = u"N"_s;
                        r.metric = u"schedule"_s;
                    }),
            u"N"_s}),
    rowName<HeadingRow>);

TEST(CyberCut, IdentityIsTheShortestTimeAndTheSource)
{
    CyberGuard::Cut cut;
    // A cut with nothing set still has an identity, with the time written as 0.0.
    EXPECT_EQ(cut.identity(), u"0.0-"_s);
    cut.source = u"mail"_s;
    cut.at = 12.25;
    EXPECT_EQ(cut.identity(), u"12.25-mail"_s);
    cut.at = 12;
    // A whole time keeps its ".0", so 12 gives "12.0" and not "12".
    EXPECT_EQ(cut.identity(), u"12.0-mail"_s);
    cut.at = 1766150000.5;
    // A time in seconds needs all its digits. Six significant digits would turn it into
    // 1.76615e+09, and cuts close in time would then share one identity.
    EXPECT_EQ(cut.identity(), u"1766150000.5-mail"_s);
}

struct WhenRow
{
    const char *name;
    CyberRule rule;
    L::Language language;
    QString when;
};
using RuleWhen = InLanguageRows<WhenRow>;
// The sentence is put together at the call, so the language must be set first; the rule itself
// holds no text for it.
TEST_P(RuleWhen, TellsTheTriggerInTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(GetParam().rule.when(), GetParam().when);
}

// The numbers are doubles, as in the record, so rows can pass 92.7 or 1e19 unchanged.
CyberRule threshold(const QString &metric, double above, double checks)
{
    return ruleWith([&](CyberRule &r) {
        r.metric = metric;
        r.above = above;
        r.forChecks = checks;
    });
}

// Leaves the threshold fields at their defaults: with the metric "schedule" only the days should
// show in the sentence.
CyberRule schedule(double days)
{
    return ruleWith([&](CyberRule &r) {
        r.metric = u"schedule"_s;
        r.everyDays = days;
    });
}

constexpr L::Language en = L::Language::En;
constexpr L::Language he = L::Language::He;
constexpr L::Language ru = L::Language::Ru;

// A check stands for 30 minutes: 3 checks give 90 minutes, 2 and 4 have words of their own, and 0
// or 1 add nothing. The limit is cut and not rounded, so 92.7 reads 92%. An empty metric reads as
// the disk. Days of 0 or less mean every day; 7, 14 and 30 have words, while 21 is counted.
// Numbers past 64 bits are written as they are, 1e19 checks becoming 3e+20 minutes, instead of
// overflowing.
INSTANTIATE_TEST_SUITE_P(Rows, RuleWhen,
    testing::Values(WhenRow {"Checks0", threshold(u"cpu"_s, 90, 0), en, u"When the CPU is over 90%"_s},
        WhenRow {"Checks1", threshold(u"cpu"_s, 90, 1), en, u"When the CPU is over 90%"_s},
        WhenRow {"Checks2", threshold(u"cpu"_s, 90, 2), en, u"When the CPU is over 90% for an hour"_s},
        WhenRow {"Checks3", threshold(u"memory"_s, 90, 3), en, u"When memory is over 90% for 90 minutes"_s},
        WhenRow {"Checks4", threshold(u"disk"_s, 90, 4), en, u"When the disk is over 90% for two hours"_s},
        WhenRow {"Checks5", threshold(u"disk"_s, 90, 5), en, u"When the disk is over 90% for 150 minutes"_s},
        WhenRow {"Checks6", threshold(u"disk"_s, 90, 6), en, u"When the disk is over 90% for 180 minutes"_s},
        WhenRow {"Above927", threshold(u"cpu"_s, 92.7, 2), en, u"When the CPU is over 92% for an hour"_s},
        WhenRow {"EmptyMetricIsTheDisk", threshold(u""_s, 92.7, 2), en,
            u"When the disk is over 92% for an hour"_s},
        WhenRow {"HebrewCpu", threshold(u"cpu"_s, 92.7, 2), he, u"כשהמעבד מעל 92% במשך שעה"_s},
        WhenRow {"RussianMemory", threshold(u"memory"_s, 80, 4), ru,
            u"Когда память выше 80% в течение двух часов"_s},
        WhenRow {"AboveBeyond64Bits", threshold(u"cpu"_s, 1e19, 0), en, u"When the CPU is over 1e+19%"_s},
        WhenRow {"ChecksBeyond64Bits", threshold(u"cpu"_s, 90, 1e19), en,
            u"When the CPU is over 90% for 3e+20 minutes"_s},
        WhenRow {"Every0", schedule(0), en, u"Every day"_s},
        WhenRow {"EveryNegative", schedule(-3), en, u"Every day"_s},
        WhenRow {"Every3", schedule(3), en, u"Every 3 days"_s},
        WhenRow {"Every7", schedule(7), en, u"Every week"_s},
        WhenRow {"Every14", schedule(14), en, u"Every two weeks"_s},
        WhenRow {"Every21", schedule(21), en, u"Every 21 days"_s},
        WhenRow {"Every30", schedule(30), en, u"Every month"_s},
        WhenRow {"EveryBeyond64Bits", schedule(1e19), en, u"Every 1e+19 days"_s},
        WhenRow {"HebrewEvery30", schedule(30), he, u"כל חודש"_s},
        WhenRow {"RussianEvery7", schedule(7), ru, u"Каждую неделю"_s}),
    rowName<WhenRow>);

// Asks for all three languages in one value, without touching the current one, so no fixture is
// needed.
TEST(CyberRuleSpan, GivesTheThreeLanguagesAtOnce)
{
    // One check is no span, and the result is empty in all three languages, so it can be added to
    // a sentence without a condition.
    EXPECT_EQ(CyberRule::span(1), CyberTexts {});
    // The text begins with a space because it is joined straight onto the words before it.
    EXPECT_EQ(CyberRule::span(2), (CyberTexts {u" במשך שעה"_s, u" for an hour"_s, u" в течение часа"_s}));
    EXPECT_EQ(CyberRule::span(3).en, u" for 90 minutes"_s);
    EXPECT_EQ(CyberRule::span(3).he, u" במשך 90 דקות"_s);
    EXPECT_EQ(CyberRule::span(3).ru, u" в течение 90 минут"_s);
}

struct IconRow
{
    const char *name;
    QString kind;
    QString metric;
    QString icon;
};
class RuleIcon : public testing::TestWithParam<IconRow>
{
};
// The kind "once" is asked before the metric, so a one-time CPU rule gets the bolt. "Once" and
// "CPU" in capitals match nothing and end at the drive icon, which is also the one for the disk.
TEST_P(RuleIcon, FirstMatchWins)
{
    CyberRule rule;
    rule.kind = GetParam().kind;
    rule.metric = GetParam().metric;
    EXPECT_EQ(rule.icon(), GetParam().icon);
}
INSTANTIATE_TEST_SUITE_P(Rows, RuleIcon,
    testing::Values(IconRow {"Once", u"once"_s, u"cpu"_s, u"bolt.fill"_s},
        IconRow {"Cpu", u""_s, u"cpu"_s, u"cpu"_s}, IconRow {"Memory", u""_s, u"memory"_s, u"memorychip"_s},
        IconRow {"Schedule", u"rule"_s, u"schedule"_s, u"calendar.badge.clock"_s},
        IconRow {"Disk", u""_s, u"disk"_s, u"internaldrive"_s},
        IconRow {"Other", u"Once"_s, u"CPU"_s, u"internaldrive"_s}),
    rowName<IconRow>);

struct BusyRow
{
    const char *name;
    QString what;
    QString stage;
    L::Language language;
    QString words;
};
using BusyWords = InLanguageRows<BusyRow>;
// What is running is read first and the stage within it. A fix has one text whatever its stage,
// and "thinking" reads differently in an action and in a check. All that is neither "fix" nor
// "act" counts as a check, so "Fix" with a capital gives the check's words.
TEST_P(BusyWords, ReadWhatThenStageExactly)
{
    L::setCurrent(GetParam().language);
    // The third value is the same in all rows and appears in no expected text: it has no part in
    // the words.
    EXPECT_EQ(
        CyberPhrases::busyWords(CyberBusy {GetParam().what, GetParam().stage, u"f1"_s}), GetParam().words);
}
INSTANTIATE_TEST_SUITE_P(Rows, BusyWords,
    testing::Values(BusyRow {"FixIgnoresTheStage", u"fix"_s, u"thinking"_s, en, u"Running a fix…"_s},
        BusyRow {"ActCleanDisk", u"act"_s, u"clean_disk"_s, en, u"Freeing disk space…"_s},
        BusyRow {"ActStopHogs", u"act"_s, u"stop_hogs"_s, en, u"Calming the CPU…"_s},
        BusyRow {"ActStopEmulators", u"act"_s, u"stop_emulators"_s, en, u"Stopping emulators…"_s},
        BusyRow {"ActAgent", u"act"_s, u"agent"_s, en, u"The agent is working on the computer…"_s},
        BusyRow {"ActThinking", u"act"_s, u"thinking"_s, en, u"Reading what you asked…"_s},
        BusyRow {"ActEmpty", u"act"_s, u""_s, en, u"Starting…"_s},
        BusyRow {"CheckThinking", u"check"_s, u"thinking"_s, en, u"Reading what it collected…"_s},
        BusyRow {"CheckQueued", u""_s, u"queued"_s, en, u"Starting a check…"_s},
        BusyRow {"CheckEmpty", u""_s, u""_s, en, u"Collecting from the machine…"_s},
        BusyRow {"CapitalFixIsACheck", u"Fix"_s, u""_s, en, u"Collecting from the machine…"_s},
        BusyRow {"CapitalFixQueued", u"Fix"_s, u"queued"_s, en, u"Starting a check…"_s},
        BusyRow {"HebrewFix", u"fix"_s, u""_s, he, u"מריץ תיקון…"_s},
        BusyRow {"RussianCleanDisk", u"act"_s, u"clean_disk"_s, ru, u"Освобождаем место на диске…"_s}),
    rowName<BusyRow>);

struct VerdictRow
{
    const char *name;
    QString status;
    L::Language language;
    QString word;
};
using VerdictWord = InLanguageRows<VerdictRow>;
// A status that isn't known, is empty or has a capital reads as not checked, so a new word from
// the server can't be shown as all clear.
TEST_P(VerdictWord, ComparesTheStatusExactly)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(CyberPhrases::verdictWord(GetParam().status), GetParam().word);
}
INSTANTIATE_TEST_SUITE_P(Rows, VerdictWord,
    testing::Values(VerdictRow {"Healthy", u"healthy"_s, en, u"All clear"_s},
        VerdictRow {"Attention", u"attention"_s, en, u"Needs a look"_s},
        VerdictRow {"Urgent", u"urgent"_s, en, u"Urgent"_s},
        VerdictRow {"Failed", u"failed"_s, en, u"Could not read"_s},
        VerdictRow {"Empty", u""_s, en, u"Not checked"_s},
        VerdictRow {"CapitalHealthy", u"Healthy"_s, en, u"Not checked"_s},
        VerdictRow {"HebrewHealthy", u"healthy"_s, he, u"הכול תקין"_s},
        VerdictRow {"RussianUnknown", u"x"_s, ru, u"Не проверено"_s}),
    rowName<VerdictRow>);

struct RefusalRow
{
    const char *name;
    // The row holds something that throws, because the exception has to be raised and caught
    // within the test; keeping it as a std::exception value would cut off its real type.
    std::function<void()> raise;
    L::Language language;
    QString text;
};
using Refusal = InLanguageRows<RefusalRow>;
// Known codes have their own sentence, which wins even when the server sent a reason: "offline"
// with the reason "gone" never shows "gone". With another code the reason is passed on, and
// without a reason the status is shown, as "HTTP 502". An exception that isn't API::Failed counts
// as an unreachable server, a reply that can't be decoded and a lost sign-in among them.
TEST_P(Refusal, WordsTheKnownCodesAndPassesTheReasonOn)
{
    L::setCurrent(GetParam().language);
    try {
        GetParam().raise();
        // Reached only when raise comes back normally; otherwise a row that throws nothing would
        // pass unchecked.
        FAIL() << "nothing was thrown";
    } catch (const std::exception &error) {
        // The error is caught by reference to its base, so refusal still meets the real type and
        // can tell the kinds apart.
        EXPECT_EQ(CyberPhrases::refusal(error), GetParam().text);
    }
}

// The returned function runs much later, inside the test, so it copies its three values;
// references to these parameters would be dead by then.
std::function<void()> refused(int status, const QString &reason, const QString &code)
{
    return [=] { throw API::Failed(status, reason, code); };
}

INSTANTIATE_TEST_SUITE_P(Rows, Refusal,
    testing::Values(RefusalRow {"Offline", refused(409, u"gone"_s, u"offline"_s), en,
                        u"That computer is not connected now."_s},
        RefusalRow {"Busy", refused(409, {}, u"busy"_s), en, u"A check or a fix is already running on it."_s},
        RefusalRow {
            "NoFix", refused(409, u"x"_s, u"no_fix"_s), en, u"That fix is no longer current. Check again."_s},
        RefusalRow {"NoFinding", refused(404, {}, u"no_finding"_s), en,
            u"That problem is not on the latest check any more. Check again."_s},
        RefusalRow {"NoOption", refused(404, {}, u"no_option"_s), en,
            u"That problem is not on the latest check any more. Check again."_s},
        RefusalRow {"CapitalOfflineGivesTheReason", refused(409, u"Machine gone"_s, u"Offline"_s), en,
            u"Machine gone"_s},
        RefusalRow {"OtherCodeGivesTheReason", refused(400, u"Bad rule: over 100"_s, u"bad_rule"_s), en,
            u"Bad rule: over 100"_s},
        RefusalRow {"NoReasonGivesTheStatus", refused(502, {}, u"x"_s), en, u"HTTP 502"_s},
        RefusalRow {"NotAFailure", [] { throw API::TransportError(QNetworkReply::RemoteHostClosedError); },
            en, u"Cannot reach the server."_s},
        RefusalRow {"NotDecoded",
            [] { throw Decode::Error(Decode::Error::Kind::WrongType, {u"machines"_s}, u"Array"_s); }, en,
            u"Cannot reach the server."_s},
        RefusalRow {"Unauthorized", [] { throw API::Unauthorized(); }, en, u"Cannot reach the server."_s},
        RefusalRow {
            "HebrewNoFix", refused(409, {}, u"no_fix"_s), he, u"לתיקון הזה כבר אין פקודה. בדקו שוב."_s},
        RefusalRow {
            "RussianOffline", refused(409, {}, u"offline"_s), ru, u"Этот компьютер сейчас не подключён."_s},
        RefusalRow {"HebrewUnreachable", [] { throw API::Unauthorized(); }, he, u"אין חיבור לשרת."_s}),
    rowName<RefusalRow>);

TEST(CyberWorlds, ListsItsCasesAndReadsRawValuesExactly)
{
    QStringList raw;
    for (CyberWorld world : CyberWorlds::all())
        raw.append(CyberWorlds::rawValue(world));
    // The order is part of the check, not only the set of names, so moving a world in the list
    // fails here.
    EXPECT_EQ(raw,
        (QStringList {u"tower"_s, u"server"_s, u"machines"_s, u"threats"_s, u"guardian"_s, u"autonomy"_s}));
    EXPECT_EQ(CyberWorlds::fromRawValue(u"guardian"_s), CyberWorld::Guardian);
    // Reading is strict: neither a capital nor a leading space is forgiven, and what doesn't match
    // gives no world instead of a default one.
    EXPECT_EQ(CyberWorlds::fromRawValue(u"Machines"_s), std::nullopt);
    EXPECT_EQ(CyberWorlds::fromRawValue(u" machines"_s), std::nullopt);
}

struct OptionsRow
{
    const char *name;
    std::optional<QString> kind; // none: no machine
    QList<CyberAction> actions;
};
class ActionOptions : public testing::TestWithParam<OptionsRow>
{
};
TEST_P(ActionOptions, LeaveTheEmulatorsOutForPhonesOnly)
{
    CyberMachine machine;
    machine.kind = GetParam().kind.value_or(QString());
    // No kind means a null pointer, which stands for no chosen machine and must give all the
    // actions. The machine above is filled either way and simply not used in that case.
    EXPECT_EQ(CyberActions::options(GetParam().kind ? &machine : nullptr), GetParam().actions);
}
// Lists are compared by position, so this is also the order in which the actions are offered.
const QList<CyberAction> allActions {
    CyberAction::CleanDisk, CyberAction::StopHogs, CyberAction::StopEmulators};
// Only the exact kind "phone" drops the emulators; "Phone" is treated like a computer.
INSTANTIATE_TEST_SUITE_P(Rows, ActionOptions,
    testing::Values(OptionsRow {"Phone", u"phone"_s, {CyberAction::CleanDisk, CyberAction::StopHogs}},
        OptionsRow {"CapitalPhone", u"Phone"_s, allActions},
        OptionsRow {"Computer", u"computer"_s, allActions},
        OptionsRow {"NoMachine", std::nullopt, allActions}),
    rowName<OptionsRow>);

TEST_F(InLanguage, ActionsHaveRawValuesAndAPhoneWording)
{
    // Goes out to the raw value and back for each action, so a new one added to all() is covered
    // without a change here.
    for (CyberAction action : CyberActions::all())
        EXPECT_EQ(CyberActions::fromRawValue(CyberActions::rawValue(action)), action);
    EXPECT_EQ(CyberActions::fromRawValue(u"Clean_disk"_s), std::nullopt);
    EXPECT_EQ(CyberActions::title(CyberAction::CleanDisk), u"Free disk space"_s);
    EXPECT_EQ(CyberActions::title(CyberAction::CleanDisk, true), u"Free space on the phone"_s);
    EXPECT_EQ(CyberActions::title(CyberAction::StopHogs, true), u"Calm the phone"_s);
    // The emulators have no phone wording, so asking for it must give the ordinary text and not an
    // empty one; the detail below follows the same rule.
    EXPECT_EQ(CyberActions::title(CyberAction::StopEmulators, true),
        CyberActions::title(CyberAction::StopEmulators));
    EXPECT_EQ(CyberActions::detail(CyberAction::StopEmulators, true),
        CyberActions::detail(CyberAction::StopEmulators));
    EXPECT_EQ(CyberActions::detail(CyberAction::StopHogs),
        u"Stops your processes that run away with more than 1.5 cores."_s);
    // No reset is needed at the end: TearDown brings English back, even if a check above failed.
    L::setCurrent(he);
    EXPECT_EQ(CyberActions::title(CyberAction::CleanDisk, true), u"פינוי מקום בטלפון"_s);
    L::setCurrent(ru);
    EXPECT_EQ(CyberActions::title(CyberAction::StopHogs), u"Разгрузить процессор"_s);
}

struct SizeRow
{
    const char *name;
    double megabytes;
    QString size;
};
class ActionSize : public testing::TestWithParam<SizeRow>
{
};
// The expected size is wrapped by ltr, so the isolate is part of what size answers and callers
// needn't add one.
TEST_P(ActionSize, WritesMegabytesOrGigabytesIsolated)
{
    EXPECT_EQ(CyberActionWords::size(GetParam().megabytes), ltr(GetParam().size));
}
// Below 1024 the megabytes are cut to whole ones, 1023.9 giving 1023. From 1024 it is gigabytes
// with one decimal, and from 10240 without: 10239 / 1024 is 9.999 and still prints as 10.0, one
// megabyte more prints as 10. Past 64 bits the number stays in megabytes, in exponent form.
INSTANTIATE_TEST_SUITE_P(Rows, ActionSize,
    testing::Values(SizeRow {"Below1024", 1023.9, u"1023 MB"_s}, SizeRow {"At1024", 1024, u"1.0 GB"_s},
        SizeRow {"At1536", 1536, u"1.5 GB"_s}, SizeRow {"At10239", 10239, u"10.0 GB"_s},
        SizeRow {"At10240", 10240, u"10 GB"_s}, SizeRow {"At15871", 15871, u"15 GB"_s},
        SizeRow {"Beyond64Bits", 1e19, u"1e+19 MB"_s}),
    rowName<SizeRow>);

struct HumanRow
{
    const char *name;
    QString line;
    L::Language language;
    QString sentence;
};
using ActionHuman = InLanguageRows<HumanRow>;
// The lines are English text from the machine, recognised by their form and with case counting. A
// line that fits no form isn't dropped: it comes back whole, isolated left to right, in whatever
// language the interface is.
TEST_P(ActionHuman, TellsALineAsASentence)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(CyberActionWords::human(GetParam().line), GetParam().sentence);
}
// Sizes go through the same wording as above, so 2048MB reads 2.0 GB. A known label is translated
// and stands bare; an unknown one is isolated by its own direction, right to left for Hebrew. The
// simulator count is copied as text, keeping "03". CPU use is cut, 187.9 to 187, and "1.2.3" fits
// the form but is no number, so it reads 0. Amounts past 64 bits leave the whole line as it came.
INSTANTIATE_TEST_SUITE_P(Rows, ActionHuman,
    testing::Values(HumanRow {"CleanedKnown", u"cleaned 300MB npm cache"_s, en,
                        u"Cleaned "_s + ltr(u"300 MB"_s) + u": npm cache"_s},
        HumanRow {"CleanedKnownHebrew", u"cleaned 300MB npm cache"_s, he,
            u"נוקו "_s + ltr(u"300 MB"_s) + u": מטמון npm"_s},
        HumanRow {"CleanedKnownRussian", u"cleaned 2048MB the Trash"_s, ru,
            u"Очищено "_s + ltr(u"2.0 GB"_s) + u": Корзина"_s},
        HumanRow {"CleanedOther", u"cleaned 12MB logs"_s, en,
            u"Cleaned "_s + ltr(u"12 MB"_s) + u": "_s + ltr(u"logs"_s)},
        HumanRow {"CleanedHebrewLabel", u"cleaned 12MB יומנים"_s, he,
            u"נוקו "_s + ltr(u"12 MB"_s) + u": "_s + rli + u"יומנים"_s + pdi},
        HumanRow {"CleanedWithoutLabel", u"cleaned 12MB"_s, en, ltr(u"cleaned 12MB"_s)},
        HumanRow {"CleanedBeyond64Bits", u"cleaned 99999999999999999999MB npm cache"_s, en,
            ltr(u"cleaned 99999999999999999999MB npm cache"_s)},
        HumanRow {"RemovedSimulators", u"removed simulators (3)"_s, en,
            u"Removed simulators of iOS versions no longer installed"_s},
        HumanRow {"AndroidEmulator", u"stopped Android emulator Pixel_7_API_34"_s, en,
            u"Stopped Android emulator "_s + ltr(u"Pixel_7_API_34"_s)},
        HumanRow {"SimulatorsKeepTheDigits", u"shut down 03 iOS simulators"_s, en,
            u"Shut down 03 iOS simulators"_s},
        HumanRow {"SimulatorsHebrew", u"shut down 3 iOS simulators"_s, he, u"כובו 3 סימולטורים של iOS"_s},
        HumanRow {"Process", u"stopped node (pid 42, 187.9% CPU)"_s, en,
            u"Stopped "_s + ltr(u"node"_s) + u", which used 187% CPU"_s},
        HumanRow {"ProcessRussian", u"stopped node (pid 42, 187.9% CPU)"_s, ru,
            u"Остановлен "_s + ltr(u"node"_s) + u", который занимал 187% CPU"_s},
        HumanRow {"ProcessNotANumber", u"stopped node (pid 42, 1.2.3% CPU)"_s, en,
            u"Stopped "_s + ltr(u"node"_s) + u", which used 0% CPU"_s},
        HumanRow {"ProcessBeyond64Bits", u"stopped node (pid 42, 99999999999999999999% CPU)"_s, en,
            ltr(u"stopped node (pid 42, 99999999999999999999% CPU)"_s)},
        HumanRow {"StoppedAlone", u"stopped node"_s, en, ltr(u"stopped node"_s)},
        HumanRow {"CaseSensitive", u"Cleaned 12MB npm cache"_s, en, ltr(u"Cleaned 12MB npm cache"_s)},
        HumanRow {"Unmatched", u"did something else"_s, he, ltr(u"did something else"_s)}),
    rowName<HumanRow>);

// Each inner list becomes one result of the run, which lets a test spread lines over several
// results and see them gathered again.
CyberActionRun runWithLines(const QList<QStringList> &results)
{
    CyberActionRun run;
    for (const QStringList &lines : results)
        run.results.append(CyberActionResult {u"clean_disk"_s, true, lines, {}});
    return run;
}

TEST(CyberShownLines, PutStoppedFirstAndShowAtMostFour)
{
    // Five of the seven lines tell of something stopped, "shut down" among them. They go first in
    // their own order, so the four places hold a, b, the simulators and c; d and both cleaning
    // lines fall away.
    const CyberActionRun many = runWithLines({{u"cleaned 1MB npm cache"_s, u"stopped a (pid 1, 5% CPU)"_s},
        {u"stopped b (pid 2, 5% CPU)"_s, u"shut down 2 iOS simulators"_s, u"stopped c (pid 3, 5% CPU)"_s,
            u"stopped d (pid 4, 5% CPU)"_s, u"removed old things"_s}});
    const QList<CyberActionWords::Shown> shown = CyberActionWords::shownLines(many);
    // Ends the test if lines are missing, because the checks below read by index.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(0).text, CyberActionWords::human(u"stopped a (pid 1, 5% CPU)"_s));
    EXPECT_EQ(shown.at(2).text, CyberActionWords::human(u"shut down 2 iOS simulators"_s));
    for (const CyberActionWords::Shown &line : shown)
        EXPECT_EQ(line.symbol, u"stop.circle"_s);

    // With room left, the cleaning lines follow the stopped one, although "stopped x" came third.
    // The note belongs to neither group and isn't shown, which leaves three lines from two
    // results.
    const QList<CyberActionWords::Shown> mixed = CyberActionWords::shownLines(runWithLines(
        {{u"note: nothing"_s, u"cleaned 1MB npm cache"_s, u"stopped x"_s}, {u"removed simulators"_s}}));
    ASSERT_EQ(mixed.size(), 3);
    EXPECT_EQ(mixed.at(0), (CyberActionWords::Shown {u"stop.circle"_s, ltr(u"stopped x"_s)}));
    EXPECT_EQ(mixed.at(1).symbol, u"trash"_s);
    EXPECT_EQ(mixed.at(2).symbol, u"trash"_s);
    // The beginnings are matched with case, so "Stopped x" is not a stopped line, and a run with
    // nothing to show gives an empty list.
    EXPECT_TRUE(CyberActionWords::shownLines(runWithLines({{u"Stopped x"_s, u"other"_s}})).isEmpty());
}

struct HeaderRow
{
    const char *name;
    QString source;
    double at;
    double doneAt;
    L::Language language;
    QString symbol;
    QString header;
};
using ActionHeader = InLanguageRows<HeaderRow>;
// The symbol and the words both hang on the source, so they are checked together to keep them from
// drifting apart.
TEST_P(ActionHeader, NamesWhoActedAndWhen)
{
    L::setCurrent(GetParam().language);
    CyberActionRun run;
    run.source = GetParam().source;
    run.at = GetParam().at;
    run.doneAt = GetParam().doneAt;
    EXPECT_EQ(CyberActionWords::headerSymbol(run), GetParam().symbol);
    EXPECT_EQ(CyberActionWords::header(run), GetParam().header);
}
const double justNow = 1e12; // in the future: "just now" whatever the clock says
// A source beginning with "automation" counts as one, with or without more after it; "Automation"
// and an empty source read as a plain last action. In each row one of the two times is 0 and the
// other is justNow, so the row passes only if the 0 isn't taken for the date.
INSTANTIATE_TEST_SUITE_P(Rows, ActionHeader,
    testing::Values(HeaderRow {"Automation", u"automation"_s, 0, justNow, en, u"bolt.badge.automatic.fill"_s,
                        u"An automation acted just now"_s},
        HeaderRow {"AutomationWithMore", u"automation:cpu"_s, justNow, 0, en, u"bolt.badge.automatic.fill"_s,
            u"An automation acted just now"_s},
        HeaderRow {
            "EmptySourceDatedByAt", u""_s, justNow, 0, en, u"hand.tap.fill"_s, u"Last action just now"_s},
        HeaderRow {
            "OtherSource", u"Automation"_s, 0, justNow, en, u"hand.tap.fill"_s, u"Last action just now"_s}),
    rowName<HeaderRow>);

struct FreedRow
{
    const char *name;
    std::optional<double> freedMb;
    std::optional<double> freeGb;
    L::Language language;
    // No value means that the line isn't shown at all, which is different from an empty text.
    std::optional<QString> freed;
};
using ActionFreed = InLanguageRows<FreedRow>;
// Both numbers are optional in the record and are handed over as they are, so none and 0 reach
// freed as different cases.
TEST_P(ActionFreed, ShowsOnlyWhenSomethingWasFreed)
{
    L::setCurrent(GetParam().language);
    CyberActionRun run;
    run.freedMb = GetParam().freedMb;
    run.freeGb = GetParam().freeGb;
    EXPECT_EQ(CyberActionWords::freed(run), GetParam().freed);
}
// The free space comes in gigabytes and is worded from megabytes: 0.5 becomes 512 MB. Free space
// of 0 is still told, as 0 MB, while a missing one only drops the second half of the sentence.
// Nothing freed, or no number for it, gives no line however much is free. A number out of range on
// either side, such as 1e19 or 1e308, also gives no line and not half a sentence.
INSTANTIATE_TEST_SUITE_P(Rows, ActionFreed,
    testing::Values(FreedRow {"FreedAndFree", 2048, 0.5, en,
                        u"Freed "_s + ltr(u"2.0 GB"_s) + u", "_s + ltr(u"512 MB"_s) + u" free now"_s},
        FreedRow {"FreedAndFreeHebrew", 2048, 0.5, he,
            u"פונו "_s + ltr(u"2.0 GB"_s) + u", "_s + ltr(u"512 MB"_s) + u" פנויים עכשיו"_s},
        FreedRow {"FreedAndFreeRussian", 300, 0, ru,
            u"Освобождено "_s + ltr(u"300 MB"_s) + u", сейчас свободно "_s + ltr(u"0 MB"_s)},
        FreedRow {"FreedAlone", 300, std::nullopt, en, u"Freed "_s + ltr(u"300 MB"_s)},
        FreedRow {"FreedZero", 0, 12, en, std::nullopt},
        FreedRow {"FreedMissing", std::nullopt, 12, en, std::nullopt},
        FreedRow {"FreedBeyond64Bits", 1e19, 1, en, std::nullopt},
        FreedRow {"FreeBeyond64Bits", 300, 1e308, en, std::nullopt}),
    rowName<FreedRow>);

} // namespace

} // namespace cyber_phrases_test
