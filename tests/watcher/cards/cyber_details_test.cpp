/*
 * Checks the words that a machine's vitals and a guard's family keys turn into. Vitals are decoded
 * from JSON, built into rows and, for the English table, flattened to one string that carries
 * icon, text and tone together. The interface language is shared by the whole process and read
 * when the text is built, so each test sets it before the call and English is put back afterwards.
 * The Hebrew table looks only at the text, above all at the marks around numbers.
 */
#include <gtest/gtest.h>

#include "core/decode.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"
#include "watcher/cards/cyber_details.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace cyber_details_test {

namespace {

template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

// The rows as one line, "icon text [amber]" joined by " | ", so that a table row reads at a glance.
std::string told(const QList<CyberDetailRow> &rows)
{
    QStringList parts;
    for (const CyberDetailRow &row : rows) {
        QString part = row.icon + u' ' + row.text;
        // The skin's dim tone is the plain case and gets no mark. A tone that is neither dim nor
        // amber prints as [other], which no table row expects, so it shows up as a mismatch.
        if (row.tone == Ink::amber())
            part += u" [amber]"_s;
        else if (row.tone != Skins::current().dim)
            part += u" [other]"_s;
        parts << part;
    }
    return parts.join(u" | "_s).toStdString();
}

struct DetailRow
{
    const char *name;
    const char *kind;
    const char *vitals;
    // What told() must return; an empty string means that no row is built at all.
    const char *rows;
};
class DetailRows : public testing::TestWithParam<DetailRow>
{
protected:
    // TearDown also runs after a failed assertion, so a failing case can't leave its language to
    // the tests that follow.
    void TearDown() override { L::setCurrent(L::Language::En); }
};
// Charging lifts the amber of a low battery, so 14.9 is amber on its own and plain with the bolt
// icon, but it doesn't lift the amber of heat: 46°C stays amber while charging. The temperature is
// part of the battery row, so without a battery figure it shows nowhere.
TEST_P(DetailRows, TellTheVitalsInOrder)
{
    L::setCurrent(L::Language::En);
    // Apart from its kind the machine keeps its defaults. The kind picks the icon of the model
    // row, and only the exact "phone" gives the phone icon.
    CyberMachine machine;
    machine.kind = QString::fromUtf8(GetParam().kind);
    const CyberVitals vitals = CyberVitals::decode(Json::parse(QByteArray(GetParam().vitals)));
    EXPECT_EQ(told(CyberDetails::rows(machine, vitals)), GetParam().rows);
}
INSTANTIATE_TEST_SUITE_P(Rows, DetailRows,
    testing::Values(DetailRow {"Battery149NotCharging", "", R"({"battery_pct":14.9,"charging":0})",
                        "battery.25 14% [amber]"},
        DetailRow {"Battery149Charging", "", R"({"battery_pct":14.9,"charging":1})",
            "battery.100.bolt 14% · charging"},
        DetailRow {"Battery2499", "", R"({"battery_pct":24.99})", "battery.25 24%"},
        DetailRow {"Battery25", "", R"({"battery_pct":25})", "battery.75 25%"},
        DetailRow {
            "Temperature446", "", R"({"battery_pct":80,"battery_temp_c":44.6})", "battery.75 80% · 45°C"},
        DetailRow {"Temperature450", "", R"({"battery_pct":80,"battery_temp_c":45.0})",
            "battery.75 80% · 45°C [amber]"},
        DetailRow {"HotWhileCharging", "", R"({"battery_pct":50,"charging":1,"battery_temp_c":46})",
            "battery.100.bolt 50% · charging · 46°C [amber]"},
        DetailRow {"TemperatureWithoutBattery", "", R"({"battery_temp_c":50})", ""},
        DetailRow {"ZeroCores", "", R"({"cores":0})", "cpu 0 cores"},
        DetailRow {"CoresTruncated", "", R"({"cores":7.9})", "cpu 7 cores"},
        DetailRow {"ZeroDiskFree", "", R"({"disk_free_gb":0})", "internaldrive 0 GB free"},
        DetailRow {"Memory1536", "", R"({"mem_total_mb":1536})", "memorychip 2 GB memory"},
        DetailRow {"MemoryZero", "", R"({"mem_total_mb":0})", ""},
        DetailRow {"Uptime1800", "", R"({"uptime_s":1800})", "clock.arrow.circlepath Up 0 h"},
        DetailRow {"Uptime86399", "", R"({"uptime_s":86399})", "clock.arrow.circlepath Up 23 h"},
        DetailRow {"Uptime86400", "", R"({"uptime_s":86400})", "clock.arrow.circlepath Up 1 day"},
        DetailRow {"UptimeZero", "", R"({"uptime_s":0})", ""},
        DetailRow {"ModelAndSystem", "", R"({"model":"MacBook Air","os":"macOS 15"})",
            "desktopcomputer MacBook Air · macOS 15"},
        DetailRow {"EmptyModel", "", R"({"model":"","os":"macOS 15"})", "desktopcomputer macOS 15"},
        DetailRow {"MissingSystem", "", R"({"model":"MacBook Air"})", "desktopcomputer MacBook Air"},
        DetailRow {"BothEmpty", "", R"({"model":"","os":""})", ""},
        DetailRow {"Phone", "phone", R"({"model":"Pixel"})", "iphone Pixel"},
        DetailRow {"PhoneCapitalised", "Phone", R"({"model":"Pixel"})", "desktopcomputer Pixel"},
        DetailRow {"OnlyLoadFigures", "", R"({"cpu_pct":50,"mem_free_pct":20,"disk_used_pct":40})", ""},
        DetailRow {"AllInOrder", "",
            R"({"uptime_s":90000,"disk_free_gb":120.7,"mem_total_mb":16384,"cores":8,"battery_pct":90,"os":"macOS"})",
            "desktopcomputer macOS | battery.75 90% | cpu 8 cores | memorychip 16 GB memory | "
            "internaldrive 120 GB free | clock.arrow.circlepath Up 1 day"},
        DetailRow {"BeyondSixtyFourBits", "",
            R"({"cores":1e19,"disk_free_gb":1e308,"mem_total_mb":1e308,"uptime_s":1e19,"battery_pct":1e19})",
            ""},
        DetailRow {"TemperatureBeyondSixtyFourBits", "", R"({"battery_pct":50,"battery_temp_c":1e308})",
            "battery.75 50% [amber]"}),
    rowName<DetailRow>);

struct HebrewRow
{
    const char *name;
    const char *vitals;
    QString text;
};
class HebrewDetails : public testing::TestWithParam<HebrewRow>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};
// A number and its unit left bare inside a Hebrew line were reordered around the words.
TEST_P(HebrewDetails, IsolateEachNumberWithItsUnit)
{
    L::setCurrent(L::Language::He);
    const CyberVitals vitals = CyberVitals::decode(Json::parse(QByteArray(GetParam().vitals)));
    const QList<CyberDetailRow> rows = CyberDetails::rows(CyberMachine {}, vitals);
    // An assertion that stops the test, because first() needs a list that isn't empty.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().text, GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Rows, HebrewDetails,
    testing::Values(HebrewRow {"Battery", R"({"battery_pct":80,"battery_temp_c":41})",
                        u"\u206680%\u2069 \u00b7 \u206641°C\u2069"_s},
        HebrewRow {"Memory", R"({"mem_total_mb":16384})", u"\u206616 GB\u2069 זיכרון"_s},
        HebrewRow {"Disk", R"({"disk_free_gb":120})", u"\u2066120 GB\u2069 פנויים"_s},
        HebrewRow {"Cores", R"({"cores":8})", u"8 ליבות"_s}),
    rowName<HebrewRow>);

struct FamilyRow
{
    const char *name;
    // An absent key and an empty one are different inputs, and both must lead to the general word.
    std::optional<QString> key;
    const char *word;
};
class Families : public testing::TestWithParam<FamilyRow>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};
TEST_P(Families, NameTheKnownKeysExactly)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CyberGuard::family(GetParam().key).toStdString(), GetParam().word);
}
// A key has to match whole and in lower case. Anything else, from the unknown "jailbreak" to
// "Role_hijack" with its capital, reads as the general "Injection", so a new kind of key still
// gets a label.
INSTANTIATE_TEST_SUITE_P(Rows, Families,
    testing::Values(FamilyRow {"Override", u"instruction_override"_s, "Instruction override"},
        FamilyRow {"Hijack", u"role_hijack"_s, "Role hijack"},
        FamilyRow {"Exfiltration", u"data_exfiltration"_s, "Data exfiltration"},
        FamilyRow {"Extraction", u"prompt_extraction"_s, "Prompt extraction"},
        FamilyRow {"Coercion", u"tool_coercion"_s, "Tool coercion"},
        FamilyRow {"Hidden", u"hidden_text"_s, "Hidden text"},
        FamilyRow {"Unknown", u"jailbreak"_s, "Injection"},
        FamilyRow {"Capitalised", u"Role_hijack"_s, "Injection"}, FamilyRow {"Empty", u""_s, "Injection"},
        FamilyRow {"Absent", std::nullopt, "Injection"}),
    rowName<FamilyRow>);

// Compares the three results only with each other and with the English words, so a translation can
// be reworded without touching this test.
TEST(Families, FollowTheInterfaceLanguage)
{
    L::setCurrent(L::Language::Ru);
    const QString ru = CyberGuard::family(u"hidden_text"_s);
    L::setCurrent(L::Language::He);
    const QString he = CyberGuard::family(u"hidden_text"_s);
    // Set back by hand before the checks, since a plain TEST doesn't use the TearDown of the
    // fixture above.
    L::setCurrent(L::Language::En);
    EXPECT_NE(ru, u"Hidden text"_s);
    EXPECT_NE(he, u"Hidden text"_s);
    EXPECT_NE(ru, he);
}

} // namespace

} // namespace cyber_details_test
