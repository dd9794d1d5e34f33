/*
 * Puts the decisions behind a finding's treatment controls into tables: which state a finding is
 * in, which option gets a button, what a click does to the pick, whether a machine takes clicks,
 * and which tone a severity has. Findings and machines are written as JSON and go through the
 * records' own decoders, so the expectations also rest on how absent and empty fields decode. The
 * functions are called directly on CyberTreat, and no widget is built.
 */
#include <gtest/gtest.h>

#include "core/decode.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "support/printers.h"
#include "watcher/records/cyber_records.h"
#include "watcher/actions/cyber_treat.h"

using namespace Qt::StringLiterals;

namespace cyber_treat_test {

namespace {

// GoogleTest accepts only letters, digits and underscores in a case name and wants it unique
// within its suite, so every row's name has to keep to that.
template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

CyberFinding findingWith(const char *json)
{
    return CyberFinding::decode(Json::parse(QByteArray(json)));
}

CyberMachine machineWith(const char *json)
{
    return CyberMachine::decode(Json::parse(QByteArray(json)));
}

struct StateRow
{
    const char *name;
    const char *finding;
    // Keys of the writes now running. The key that counts for a finding is "treat-" followed by
    // its id, so f1 answers to treat-f1.
    QSet<QString> busy;
    CyberTreat::State state;
};
class States : public testing::TestWithParam<StateRow>
{
};
TEST_P(States, FollowTheFeedAndTheRunningWrite)
{
    EXPECT_EQ(
        int(CyberTreat::state(findingWith(GetParam().finding), GetParam().busy)), int(GetParam().state));
}
// Presence decides, not content: an empty treatment object already counts as treated. A running
// write wins over a stored treatment, whether the feed says "treating" or the finding's own key is
// busy. The key of another finding, or an unrelated one such as guard, changes nothing.
INSTANTIATE_TEST_SUITE_P(Rows, States,
    testing::Values(StateRow {"Fresh", R"({"id":"f1"})", {}, CyberTreat::State::Offering},
        StateRow {"TreatedBefore", R"({"id":"f1","treatment":{"ok":true}})", {}, CyberTreat::State::Treated},
        StateRow {"EmptyTreatment", R"({"id":"f1","treatment":{}})", {}, CyberTreat::State::Treated},
        StateRow {"TreatingWithStoredTreatment", R"({"id":"f1","treating":true,"treatment":{"ok":false}})",
            {}, CyberTreat::State::Running},
        StateRow {
            "KeyBusy", R"({"id":"f1","treatment":{"ok":true}})", {u"treat-f1"_s}, CyberTreat::State::Running},
        StateRow {
            "OtherKeyBusy", R"({"id":"f1"})", {u"treat-f2"_s, u"guard"_s}, CyberTreat::State::Offering}),
    rowName<StateRow>);

struct PickRow
{
    const char *name;
    const char *finding;
    std::optional<QString> picked;
    std::optional<QString> shown; // the option whose button shows
};
class Picks : public testing::TestWithParam<PickRow>
{
};
TEST_P(Picks, ShowTheButtonOnlyForAListedOption)
{
    const std::optional<CyberOption> option
        = CyberTreat::pickedOption(findingWith(GetParam().finding), GetParam().picked);
    // Reduced to the id, a missing option and a found one fit the same comparison. Twins with one
    // id look alike here, so their order is checked by title in a separate test.
    EXPECT_EQ(option ? std::optional<QString>(option->id) : std::nullopt, GetParam().shown);
}
// A pick can outlive the list it came from: with b picked and only a listed, no button shows. The
// same holds for a finding without options.
INSTANTIATE_TEST_SUITE_P(Rows, Picks,
    testing::Values(PickRow {"NoOptions", R"({"id":"f1"})", u"a"_s, std::nullopt},
        PickRow {"NothingPicked", R"({"id":"f1","options":[{"id":"a"}]})", std::nullopt, std::nullopt},
        PickRow {"Listed", R"({"id":"f1","options":[{"id":"a"},{"id":"b"}]})", u"b"_s, u"b"_s},
        PickRow {"DroppedByAReload", R"({"id":"f1","options":[{"id":"a"}]})", u"b"_s, std::nullopt},
        PickRow {"FirstOfTwinIds",
            R"({"id":"f1","options":[{"id":"a","title":"one"},{"id":"a","title":"two"}]})", u"a"_s, u"a"_s}),
    rowName<PickRow>);

TEST(Picks, TakeTheFirstOfTwinIds)
{
    const CyberFinding finding
        = findingWith(R"({"id":"f1","options":[{"id":"a","title":"one"},{"id":"a","title":"two"}]})");
    EXPECT_EQ(CyberTreat::pickedOption(finding, u"a"_s)->title, u"one"_s);
}

struct ToggleRow
{
    const char *name;
    std::optional<QString> picked;
    QString clicked;
    std::optional<QString> after;
};
class Toggles : public testing::TestWithParam<ToggleRow>
{
};
TEST_P(Toggles, SetReplaceOrClear)
{
    EXPECT_EQ(CyberTreat::toggled(GetParam().picked, GetParam().clicked), GetParam().after);
}
// At most one option is picked at a time. Clicking a while a is picked leaves nothing, and
// clicking b while a is picked leaves b.
INSTANTIATE_TEST_SUITE_P(Rows, Toggles,
    testing::Values(ToggleRow {"Sets", std::nullopt, u"a"_s, u"a"_s},
        ToggleRow {"Clears", u"a"_s, u"a"_s, std::nullopt}, ToggleRow {"Replaces", u"a"_s, u"b"_s, u"b"_s}),
    rowName<ToggleRow>);

struct ButtonRow
{
    const char *name;
    const char *machine;
    bool enabled;
    bool note;
};
class Buttons : public testing::TestWithParam<ButtonRow>
{
};
TEST_P(Buttons, TakeClicksOnlyOnAFreeConnectedMachine)
{
    const CyberMachine machine = machineWith(GetParam().machine);
    EXPECT_EQ(CyberTreat::canTreat(machine), GetParam().enabled);
    EXPECT_EQ(CyberTreat::offlineNote(machine), GetParam().note);
}
// Busy blocks by its presence, so an empty busy object disables the button too. The note depends
// on the connection alone: a busy machine that is online shows none, and an offline one shows it
// whether busy or not.
INSTANTIATE_TEST_SUITE_P(Rows, Buttons,
    testing::Values(ButtonRow {"Online", R"({"online":true})", true, false},
        ButtonRow {"OnlineAndBusy", R"({"online":true,"busy":{"what":"check"}})", false, false},
        ButtonRow {"OnlineAndBusyWithNothing", R"({"online":true,"busy":{}})", false, false},
        ButtonRow {"Offline", R"({"online":false})", false, true},
        ButtonRow {"OfflineAndBusy", R"({"online":false,"busy":{"what":"fix"}})", false, true}),
    rowName<ButtonRow>);

// Keys for the table only; the test turns each into the real tone while it runs.
enum class Colour { Red, Pink, Amber, Accent };
struct ToneRow
{
    const char *name;
    QString severity;
    Colour colour;
};
class Tones : public testing::TestWithParam<ToneRow>
{
};
TEST_P(Tones, FollowTheSeverityExactly)
{
    // Resolved here, not in the table: the skin is read once the application runs.
    const Tone expected = [] {
        switch (GetParam().colour) {
        case Colour::Red:
            return Ink::red();
        case Colour::Pink:
            return Ink::pink();
        case Colour::Amber:
            return Ink::amber();
        case Colour::Accent:
            break;
        }
        // Accent breaks out of the switch to this return. With no default label there, a compiler
        // can warn when a new Colour is left without a case.
        return Skins::current().accent;
    }();
    EXPECT_EQ(CyberTreat::tone(GetParam().severity), expected);
}
// Matching is exact and case-sensitive: "critical" is red, but "Critical" falls to the accent, as
// do "low" and the empty string.
INSTANTIATE_TEST_SUITE_P(Rows, Tones,
    testing::Values(ToneRow {"Critical", u"critical"_s, Colour::Red},
        ToneRow {"High", u"high"_s, Colour::Pink}, ToneRow {"Medium", u"medium"_s, Colour::Amber},
        ToneRow {"Low", u"low"_s, Colour::Accent}, ToneRow {"Capitalised", u"Critical"_s, Colour::Accent},
        ToneRow {"Empty", u""_s, Colour::Accent}),
    rowName<ToneRow>);

} // namespace

} // namespace cyber_treat_test
