/*
 * Runs TeamPicker and RoundField as real widgets and checks what a user would see or trigger.
 * Tables of cases feed the parameterized tests, where a roster or a set of field options goes in
 * and the results are read back from child widgets, mostly looked up by object name. Those object
 * names are therefore part of what the tests hold fixed. The interface language is shared state: a
 * test that needs a certain one holds a Speaking object for its whole body, and the other tests
 * rely on English being current.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "core/lang.h"
#include "work/records/collab_records.h"
#include "work/team/team_picker.h"
#include "support/printers.h"

using namespace Qt::StringLiterals;

namespace team_picker_test_file {

namespace {

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Goes to English, not to whatever was set before, so two of these should not be nested. As a
    // destructor it also runs when a failed ASSERT leaves the test early.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// The workspace comes from the id, not from the workspace name: "ann" and "cleo" get "ws-ann" and
// "ws-cleo" even when both are in "A". Rows that expect them together therefore prove that
// sections follow the name.
ProjectTeam::Mate mate(const QString &id, const QString &name, const QString &workspaceName)
{
    ProjectTeam::Mate mate;
    mate.id = id;
    mate.name = name;
    mate.username = id;
    mate.workspace = u"ws-"_s + id;
    mate.workspaceName = workspaceName;
    return mate;
}

// ---- grouping

using Shown = QList<std::pair<QString, QStringList>>; // each label with the ids under it

struct GroupCase
{
    const char *name;
    L::Language language;
    QList<ProjectTeam::Mate> roster;
    // Labels as TeamPicker::groups returns them, before the picker upper-cases them.
    Shown groups;
};
class PickerGroups : public testing::TestWithParam<GroupCase>
{
};

TEST_P(PickerGroups, FollowTheCleanedWorkspaceNameInRosterOrder)
{
    const GroupCase &row = GetParam();
    // Must come before the grouping and the picker, because the fallback label for a nameless
    // workspace depends on the language.
    const Speaking speaking(row.language);
    Shown seen;
    for (const TeamPicker::Group &group : TeamPicker::groups(row.roster)) {
        QStringList ids;
        for (const ProjectTeam::Mate &one : group.second)
            ids.append(one.id);
        seen.append({group.first, ids});
    }
    // List equality is ordered, so this checks the order of the sections and of the people inside
    // each one.
    EXPECT_EQ(seen, row.groups);

    // The picker shows the same sections, their labels upper-cased, one face per entry.
    TeamPicker picker;
    picker.setRoster(row.roster);
    QStringList labels;
    // findChildren walks the object tree, so the comparison below also needs the labels to sit
    // there in section order.
    for (QLabel *label : picker.findChildren<QLabel *>(u"project.team.group.label"_s))
        labels.append(label->text());
    QStringList expected;
    qsizetype faces = 0;
    for (const auto &group : row.groups) {
        expected.append(group.first.toUpper());
        faces += group.second.size();
    }
    EXPECT_EQ(labels, expected);
    qsizetype shown = 0;
    // Matches on the prefix because the rest of the name is the mate's id. Someone listed three
    // times gives three buttons with the same name, and each one counts.
    for (QAbstractButton *button : picker.findChildren<QAbstractButton *>())
        shown += button->objectName().startsWith(u"project.team.add."_s) ? 1 : 0;
    EXPECT_EQ(shown, faces);
}

// "Corvane AI Sales Workspace" loses "Corvane AI " and then " Workspace", leaving "Sales".
// "Corvane AI " alone leaves nothing, so it gets the fallback label. Each row's name becomes part
// of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rows, PickerGroups,
    testing::Values(GroupCase {"empty", L::Language::En, {}, {}},
        GroupCase {"salesWorkspace", L::Language::En,
            {mate(u"a"_s, u"Ann"_s, u"Corvane AI Sales Workspace"_s)}, {{u"Sales"_s, {u"a"_s}}}},
        GroupCase {"emptyName", L::Language::En, {mate(u"a"_s, u"Ann"_s, {})}, {{u"Team"_s, {u"a"_s}}}},
        GroupCase {"bareCorvane", L::Language::En, {mate(u"a"_s, u"Ann"_s, u"Corvane AI "_s)},
            {{u"Team"_s, {u"a"_s}}}},
        // The first removal leaves "Workspace" without the space the second looks for.
        GroupCase {"corvaneWorkspace", L::Language::En, {mate(u"a"_s, u"Ann"_s, u"Corvane AI Workspace"_s)},
            {{u"Workspace"_s, {u"a"_s}}}},
        // Exact and case-sensitive: other spellings stay as they are.
        GroupCase {"otherCase", L::Language::En, {mate(u"a"_s, u"Ann"_s, u"corvane ai Sales workspace"_s)},
            {{u"corvane ai Sales workspace"_s, {u"a"_s}}}},
        GroupCase {"nothingTrimmed", L::Language::En, {mate(u"a"_s, u"Ann"_s, u"  Ops  "_s)},
            {{u"  Ops  "_s, {u"a"_s}}}},
        GroupCase {"firstAppearanceOrder", L::Language::En,
            {mate(u"ann"_s, u"Ann"_s, u"A"_s), mate(u"ben"_s, u"Ben"_s, u"B"_s),
                mate(u"cleo"_s, u"Cleo"_s, u"A"_s)},
            {{u"A"_s, {u"ann"_s, u"cleo"_s}}, {u"B"_s, {u"ben"_s}}}},
        // Nothing merged: a person listed twice shows twice, in each of their workspaces.
        GroupCase {"listedTwice", L::Language::En,
            {mate(u"noa"_s, u"Noa"_s, u"Corvane AI Sales Workspace"_s),
                mate(u"noa"_s, u"Noa"_s, u"Corvane AI "_s),
                mate(u"noa"_s, u"Noa"_s, u"Corvane AI Sales Workspace"_s)},
            {{u"Sales"_s, {u"noa"_s, u"noa"_s}}, {u"Team"_s, {u"noa"_s}}}},
        // The empty and the bare workspace fall into one section with "Team" itself.
        GroupCase {"teamSpelledOut", L::Language::En,
            {mate(u"a"_s, u"Ann"_s, {}), mate(u"b"_s, u"Ben"_s, u"Team"_s)}, {{u"Team"_s, {u"a"_s, u"b"_s}}}},
        GroupCase {"hebrewTeam", L::Language::He,
            {mate(u"a"_s, u"Ann"_s, {}), mate(u"b"_s, u"בן"_s, u"Corvane AI צוות מכירות Workspace"_s)},
            {{u"הצוות"_s, {u"a"_s}}, {u"צוות מכירות"_s, {u"b"_s}}}},
        GroupCase {"russianTeam", L::Language::Ru, {mate(u"a"_s, u"Ann"_s, {})}, {{u"Команда"_s, {u"a"_s}}}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- names on a face

struct FaceCase
{
    const char *name;
    QString mateName;
    // May be longer than one QChar: the rocket emoji alone takes two UTF-16 units.
    QString initial;
    QString faceName;
};
class PickerFaces : public testing::TestWithParam<FaceCase>
{
};

TEST_P(PickerFaces, UpperCaseOnlyTheFirstCharacter)
{
    const FaceCase &row = GetParam();
    EXPECT_EQ(TeamPicker::initial(row.mateName), row.initial);
    EXPECT_EQ(TeamPicker::faceName(row.mateName), row.faceName);

    // The face says whom it adds, with the name as sent, and carries the mate's id.
    TeamPicker picker;
    picker.setRoster({mate(u"m-1"_s, row.mateName, u"A"_s)});
    auto *face = picker.findChild<QAbstractButton *>(u"project.team.add.m-1"_s);
    // Stops here if the face is missing, since the next line dereferences it.
    ASSERT_TRUE(face);
    // Uses the raw name: "lea" is announced as "Add lea" although the face reads "Lea". The prefix
    // is the English wording.
    EXPECT_EQ(face->accessibleName(), u"Add "_s + row.mateName);
}

// For "ßara" the first character becomes "SS" and the rest, "ara", follows unchanged, giving
// "SSara". The family emoji is several code points held together by joiners, so cutting by QChar
// or by code point would split it.
INSTANTIATE_TEST_SUITE_P(Rows, PickerFaces,
    testing::Values(FaceCase {"lowerCase", u"lea"_s, u"L"_s, u"Lea"_s},
        FaceCase {"empty", QString(), QString(), QString()},
        FaceCase {"restUnchanged", u"mcKenna van DYKE"_s, u"M"_s, u"McKenna van DYKE"_s},
        // Upper-casing may give more than one letter.
        FaceCase {"sharpS", u"ßara"_s, u"SS"_s, u"SSara"_s},
        // One user-perceived character: the letter with its combining accent.
        FaceCase {"combining", u"e\u0301lan"_s, u"E\u0301"_s, u"E\u0301lan"_s},
        FaceCase {"emoji", u"🚀 Sam"_s, u"🚀"_s, u"🚀 Sam"_s},
        FaceCase {
            "family", u"👨‍👩‍👧 home"_s, u"👨‍👩‍👧"_s, u"👨‍👩‍👧 home"_s},
        FaceCase {"hebrew", u"יעל ברק"_s, u"י"_s, u"יעל ברק"_s},
        FaceCase {"mixed", u"noa נועה"_s, u"N"_s, u"Noa נועה"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(TeamPicker, AFaceAddsItsMateOnlyWhileNotBusy)
{
    TeamPicker picker;
    QList<ProjectTeam::Mate> added;
    picker.setAdd([&](const ProjectTeam::Mate &one) { added.append(one); });
    const ProjectTeam::Mate lea = mate(u"u-lea"_s, u"lea"_s, u"Corvane AI Design Workspace"_s);
    picker.setRoster({lea});
    // Showing the picker lays it out, so the face has its real size and place when the simulated
    // click aims at its centre.
    picker.show();
    auto *face = picker.findChild<QAbstractButton *>(u"project.team.add.u-lea"_s);
    ASSERT_TRUE(face);

    // The face already exists at this point, so the busy state has to reach buttons made earlier.
    // The same pointer is used again after busy ends.
    picker.setBusy(true);
    EXPECT_FALSE(face->isEnabled());
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_TRUE(added.isEmpty());

    picker.setBusy(false);
    QTest::mouseClick(face, Qt::LeftButton);
    // Exactly one also shows that the click made while busy was not kept for later. It guards
    // first() below, which needs a non-empty list.
    ASSERT_EQ(added.size(), 1);
    // Compares the whole mate, so the callback must get the record as sent, not the capitalised
    // name or the shortened workspace.
    EXPECT_EQ(added.first(), lea);
}

TEST(TeamPicker, TheSameRosterAgainKeepsTheFacesItMade)
{
    TeamPicker picker;
    const QList<ProjectTeam::Mate> roster {mate(u"a"_s, u"Ann"_s, u"A"_s), mate(u"b"_s, u"Ben"_s, u"B"_s)};
    picker.setRoster(roster);
    // QPointer turns null when the button is destroyed, so it can be tested later without touching
    // a dead object.
    const QPointer<QAbstractButton> face = picker.findChild<QAbstractButton *>(u"project.team.add.a"_s);
    picker.setRoster(roster);
    EXPECT_TRUE(face); // a reload with nothing new leaves the strips (and their scrolling) alone
    picker.setRoster({roster.first()});
    // An object released with deleteLater stays in the tree until its DeferredDelete event is
    // delivered. No event loop runs here, so those events are delivered by hand before looking for
    // Ben's face.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picker.findChild<QAbstractButton *>(u"project.team.add.b"_s));
}

// ---- the round field

struct FieldCase
{
    const char *name;
    bool disabled;
    bool runs;
};
class RoundFieldAction : public testing::TestWithParam<FieldCase>
{
};

TEST_P(RoundFieldAction, ButtonAndReturnRunOnlyWhileEnabled)
{
    const FieldCase &row = GetParam();
    // The second argument is the placeholder, the third asks for email keys, and the fourth and
    // sixth name the field and the button, as the keyboard test below confirms.
    RoundField field({u"at"_s, u"Username or email"_s, true, u"f"_s, u"Invite"_s, u"f.send"_s});
    QSignalSpy runs(&field, &RoundField::run);
    field.setActionDisabled(row.disabled);
    field.show();
    EXPECT_EQ(field.button()->isEnabled(), !row.disabled);
    QTest::mouseClick(field.button(), Qt::LeftButton);
    field.field()->setFocus();
    QTest::keyClick(field.field(), Qt::Key_Return);
    // Two means one run from the click and one from Return. When disabled, neither way may emit.
    EXPECT_EQ(runs.count(), row.runs ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundFieldAction,
    testing::Values(FieldCase {"enabled", false, true}, FieldCase {"disabled", true, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct KeyboardCase
{
    const char *name;
    bool email;
    L::Language language;
    bool emailKeys;
    Qt::Alignment alignment;
};
class RoundFieldKeyboard : public testing::TestWithParam<KeyboardCase>
{
};

TEST_P(RoundFieldKeyboard, AsksForTheRightKeysAndAlignsHebrewToTheTrailingEdge)
{
    const KeyboardCase &row = GetParam();
    const Speaking speaking(row.language);
    // Built after the language is set, because its alignment is read straight away.
    RoundField field({u"person"_s, u"Your username"_s, row.email, u"f"_s, u"Save"_s, u"f.save"_s});
    const Qt::InputMethodHints hints = field.field()->inputMethodHints();
    EXPECT_EQ(hints.testFlag(Qt::ImhEmailCharactersOnly), row.emailKeys);
    EXPECT_TRUE(hints.testFlag(Qt::ImhNoAutoUppercase)); // typed as it is, never capitalised
    EXPECT_TRUE(hints.testFlag(Qt::ImhNoPredictiveText));
    // The mask drops the vertical bits, which are not under test. AlignAbsolute matters for
    // Hebrew: without it Qt swaps left and right in a right-to-left layout, and AlignRight would
    // land on the left.
    EXPECT_EQ(field.field()->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute), row.alignment);
    EXPECT_EQ(field.field()->objectName(), u"f"_s);
    EXPECT_EQ(field.button()->objectName(), u"f.save"_s);
    EXPECT_EQ(field.field()->placeholderText(), u"Your username"_s);
}

// The first two rows differ only in the email flag, and only the email hint changes. The first and
// third differ only in language, and only the alignment changes.
INSTANTIATE_TEST_SUITE_P(Rows, RoundFieldKeyboard,
    testing::Values(KeyboardCase {"emailEnglish", true, L::Language::En, true, Qt::AlignLeading},
        KeyboardCase {"plainEnglish", false, L::Language::En, false, Qt::AlignLeading},
        KeyboardCase {"emailHebrew", true, L::Language::He, true, Qt::AlignRight | Qt::AlignAbsolute},
        KeyboardCase {"plainRussian", false, L::Language::Ru, false, Qt::AlignLeading}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace team_picker_test_file
