/*
 * Pins how decoded watcher records turn into what is shown: icon names, tones, words, section
 * titles and sky colours. Most tests are tables, where a row holds a small JSON text or a raw
 * value beside the expected result, and machineWith takes the JSON through the real decoder first.
 * Wording follows the process-wide language of L, so the fixtures that compare words take in
 * EnglishTest, which sets that language before a test and puts it back after.
 */
#include <gtest/gtest.h>

#include "core/decode.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace cyber_display_test {

namespace {

// The row's name becomes part of the test's name, so it must be unique in its table and made of
// letters, digits or underscores; two rows of one name would stop the run at registration.
template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

// Goes through parse and decode rather than filling fields, so a row names only the keys it is
// about and the decoder's defaults stand for the rest.
CyberMachine machineWith(const char *json)
{
    return CyberMachine::decode(Json::parse(QByteArray(json)));
}

// Taken in as a second base by fixtures that compare words. It is built before the test body and
// destroyed after it, so a row that switches to Hebrew or Russian can't colour the words of the
// next test.
class EnglishTest
{
public:
    EnglishTest() { L::setCurrent(L::Language::En); }
    ~EnglishTest() { L::setCurrent(L::Language::En); }
};

struct IconRow
{
    const char *name;
    const char *machine;
    const char *icon;
};
class MachineIcons : public testing::TestWithParam<IconRow>
{
};
// A phone reporting Windows gets the phone icon, so the kind is asked before the platform. The
// platform counts by its beginning and without regard to case: "WINDOWS" and "linux-gnu" match,
// while "ubuntu linux" holds the word too late and falls back to the laptop, as an empty platform
// does.
TEST_P(MachineIcons, LookAtTheKindFirstThenThePlatformPrefix)
{
    EXPECT_EQ(machineWith(GetParam().machine).icon().toStdString(), GetParam().icon);
}
INSTANTIATE_TEST_SUITE_P(Rows, MachineIcons,
    testing::Values(IconRow {"PhoneBeforeWindows", R"({"kind":"phone","platform":"Windows"})", "iphone"},
        IconRow {"WindowsInCapitals", R"({"platform":"WINDOWS"})", "pc"},
        IconRow {"Linux", R"({"platform":"linux-gnu"})", "terminal"},
        IconRow {"DistributionWithoutPrefix", R"({"platform":"ubuntu linux"})", "laptopcomputer"},
        IconRow {"Mac", R"({"platform":"darwin"})", "laptopcomputer"},
        IconRow {"EmptyPlatform", R"({})", "laptopcomputer"}),
    rowName<IconRow>);

enum class Colour { Faint, Green, Amber, Red, Pink, LightBlue };
struct ToneRow
{
    const char *name;
    const char *machine;
    Colour colour;
};
class MachineTones : public testing::TestWithParam<ToneRow>
{
};
// The status decides first and the online flag only fills in when no status matches: an offline
// machine last found healthy stays green, whereas "Healthy" with a capital is unknown and gives
// light blue online, and "odd" gives faint offline.
TEST_P(MachineTones, FollowTheLastCheckExactly)
{
    const Tone tone = machineWith(GetParam().machine).tone();
    const QColor lightBlue = QColor::fromRgb(125, 211, 252);
    switch (GetParam().colour) {
    case Colour::Faint:
        EXPECT_EQ(tone, Skins::current().faint);
        break;
    case Colour::Green:
        EXPECT_EQ(tone, Ink::green());
        break;
    case Colour::Amber:
        EXPECT_EQ(tone, Ink::amber());
        break;
    case Colour::Red:
        EXPECT_EQ(tone, Ink::red());
        break;
    case Colour::Pink:
        EXPECT_EQ(tone, Ink::pink());
        break;
    // This colour has no name in Ink here, so it is compared by value, and under both arguments of
    // resolve because it must not change between them.
    case Colour::LightBlue:
        EXPECT_EQ(tone.resolve(true), lightBlue);
        EXPECT_EQ(tone.resolve(false), lightBlue);
        break;
    }
}
INSTANTIATE_TEST_SUITE_P(Rows, MachineTones,
    testing::Values(ToneRow {"OfflineWithoutCheck", R"({})", Colour::Faint},
        ToneRow {"OfflineKeepsItsCheck", R"({"last_check":{"status":"healthy"}})", Colour::Green},
        ToneRow {"OnlineUnchecked", R"({"online":true})", Colour::LightBlue},
        ToneRow {"Attention", R"({"online":true,"last_check":{"status":"attention"}})", Colour::Amber},
        ToneRow {"Urgent", R"({"online":true,"last_check":{"status":"urgent"}})", Colour::Red},
        ToneRow {"Failed", R"({"last_check":{"status":"failed"}})", Colour::Pink},
        ToneRow {"CapitalisedIsNotHealthy", R"({"online":true,"last_check":{"status":"Healthy"}})",
            Colour::LightBlue},
        ToneRow {"OfflineUnknownStatus", R"({"last_check":{"status":"odd"}})", Colour::Faint}),
    rowName<ToneRow>);

// Finding a has a fix that went well and drops out. Finding b stays because its fix failed, and c
// stays because it is still being fixed and has no outcome yet.
TEST(OpenFindings, LeaveOutOnlyTheFixesThatRanWell)
{
    const CyberMachine machine = machineWith(
        R"({"last_check":{"findings":[{"id":"a","fix":{"ok":true}},{"id":"b","fix":{"ok":false}},{"id":"c","fixing":true}]}})");
    QStringList ids;
    for (const CyberFinding &finding : machine.openFindings())
        ids << finding.id;
    EXPECT_EQ(ids, (QStringList {u"b"_s, u"c"_s}));
    // A machine that was never checked has no findings to offer, and the call must still answer
    // with an empty list.
    EXPECT_TRUE(machineWith("{}").openFindings().isEmpty());
}

struct WordRow
{
    const char *name;
    const char *value;
    const char *severity;
    const char *risk;
    const char *server;
};
class Words : public testing::TestWithParam<WordRow>, EnglishTest
{
};
// One value is put in three fields because each word has its own list and its own fallback.
// "critical" is a severity but no risk and no server status, so it reads "Critical", "low risk"
// and "Not checked"; "Critical" with a capital matches none of the three.
TEST_P(Words, MatchTheServersWordsExactly)
{
    const QString value = QString::fromUtf8(GetParam().value);
    CyberFinding finding;
    finding.severity = value;
    finding.fixRisk = value;
    CyberServerRun run;
    run.status = value;
    EXPECT_EQ(finding.severityWord().toStdString(), GetParam().severity);
    EXPECT_EQ(finding.riskWord().toStdString(), GetParam().risk);
    EXPECT_EQ(run.word().toStdString(), GetParam().server);
}
INSTANTIATE_TEST_SUITE_P(Rows, Words,
    testing::Values(WordRow {"Critical", "critical", "Critical", "low risk", "Not checked"},
        WordRow {"High", "high", "High", "high risk", "Not checked"},
        WordRow {"Medium", "medium", "Medium", "medium risk", "Not checked"},
        WordRow {"CapitalisedCritical", "Critical", "Low", "low risk", "Not checked"},
        WordRow {"Empty", "", "Low", "low risk", "Not checked"},
        WordRow {"Healthy", "healthy", "Low", "low risk", "Healthy"},
        WordRow {"Fixed", "fixed", "Low", "low risk", "Fixed"},
        WordRow {"Degraded", "degraded", "Low", "low risk", "Degraded"},
        WordRow {"Urgent", "urgent", "Low", "low risk", "Urgent"}),
    rowName<WordRow>);

// The finding is made once and asked under two languages, which shows that the word is chosen at
// the call and not kept in the record.
TEST(Words, ComeInTheLanguageOfTheMoment)
{
    CyberFinding finding;
    finding.severity = u"high"_s;
    L::setCurrent(L::Language::He);
    const QString he = finding.severityWord();
    L::setCurrent(L::Language::Ru);
    const QString ru = finding.severityWord();
    // A plain TEST doesn't use the Words fixture or its EnglishTest, so the language is put back
    // by hand, ahead of the checks.
    L::setCurrent(L::Language::En);
    EXPECT_NE(he, u"High"_s);
    EXPECT_NE(ru, u"High"_s);
    EXPECT_NE(he, ru);
}

struct TitleRow
{
    const char *name;
    L::Language language;
    CyberWorld world;
    QString title;
};
class WorldTitles : public testing::TestWithParam<TitleRow>, EnglishTest
{
};
// The language has to be set before the title is asked for. The tower expects a null QString,
// which compares equal to an empty one, so its rows hold for either kind of no title.
TEST_P(WorldTitles, NameEachSectionButTheTower)
{
    L::setCurrent(GetParam().language);
    EXPECT_EQ(CyberWorlds::title(GetParam().world), GetParam().title);
}
INSTANTIATE_TEST_SUITE_P(Rows, WorldTitles,
    testing::Values(TitleRow {"TowerEnglish", L::Language::En, CyberWorld::Tower, QString()},
        TitleRow {"TowerHebrew", L::Language::He, CyberWorld::Tower, QString()},
        TitleRow {"ServerEnglish", L::Language::En, CyberWorld::Server, u"The server"_s},
        TitleRow {"ServerHebrew", L::Language::He, CyberWorld::Server, u"השרת"_s},
        TitleRow {"ServerRussian", L::Language::Ru, CyberWorld::Server, u"Сервер"_s},
        TitleRow {"Machines", L::Language::En, CyberWorld::Machines, u"Your devices"_s},
        TitleRow {"MachinesHebrew", L::Language::He, CyberWorld::Machines, u"המכשירים שלך"_s},
        TitleRow {"MachinesRussian", L::Language::Ru, CyberWorld::Machines, u"Ваши устройства"_s},
        TitleRow {"Threats", L::Language::En, CyberWorld::Threats, u"What needs you"_s},
        TitleRow {"ThreatsHebrew", L::Language::He, CyberWorld::Threats, u"מה צריך טיפול"_s},
        TitleRow {"ThreatsRussian", L::Language::Ru, CyberWorld::Threats, u"Что требует внимания"_s},
        TitleRow {"Guardian", L::Language::En, CyberWorld::Guardian, u"Injection Guard"_s},
        TitleRow {"GuardianHebrew", L::Language::He, CyberWorld::Guardian, u"שומר הזרקות"_s},
        TitleRow {"GuardianRussian", L::Language::Ru, CyberWorld::Guardian, u"Защита от инъекций"_s},
        TitleRow {
            "AutonomyEnglish", L::Language::En, CyberWorld::Autonomy, u"Zuvorizavu Dizav IR Ededoroz"_s},
        TitleRow {"AutonomyHebrew", L::Language::He, CyberWorld::Autonomy, u"Zuvorizavu Dizav IR Ededoroz"_s},
        TitleRow {
            "AutonomyRussian", L::Language::Ru, CyberWorld::Autonomy, u"Zuvorizavu Dizav IR Ededoroz"_s}),
    rowName<TitleRow>);

struct SkyRow
{
    const char *name;
    CyberWorld world;
    CyberSky sky;
};
class WorldSkies : public testing::TestWithParam<SkyRow>
{
};
// The three colours of a sky are compared as one value, in order, so two swapped colours fail just
// as a changed one does.
TEST_P(WorldSkies, AreFixedColours)
{
    EXPECT_EQ(CyberWorlds::sky(GetParam().world), GetParam().sky);
}
INSTANTIATE_TEST_SUITE_P(Rows, WorldSkies,
    testing::Values(
        SkyRow {"Tower", CyberWorld::Tower, {QColor(4, 10, 24), QColor(30, 200, 180), QColor(7, 19, 34)}},
        SkyRow {"Server", CyberWorld::Server, {QColor(10, 8, 32), QColor(138, 107, 255), QColor(18, 12, 44)}},
        SkyRow {
            "Machines", CyberWorld::Machines, {QColor(3, 19, 15), QColor(52, 211, 153), QColor(6, 32, 26)}},
        SkyRow {"Threats", CyberWorld::Threats, {QColor(23, 7, 5), QColor(255, 106, 61), QColor(36, 11, 7)}},
        SkyRow {
            "Guardian", CyberWorld::Guardian, {QColor(18, 14, 3), QColor(245, 196, 81), QColor(31, 24, 6)}},
        SkyRow {
            "Autonomy", CyberWorld::Autonomy, {QColor(5, 9, 28), QColor(94, 234, 212), QColor(10, 23, 48)}}),
    rowName<SkyRow>);

} // namespace

} // namespace cyber_display_test
