#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/skins.h"
#include "app/session.h"
#include "work/detail/project_workspace_picker.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_workspace_picker_test_file {

namespace {

const QString projectsPath = u"webapi/projects"_s;
const QString createPath = u"webapi/project-workspaces"_s;

// A projects page holding these workspaces and nothing else.
QByteArray pageOf(const QList<std::pair<qint64, QString>> &workspaces)
{
    QJsonArray list;
    // The given order is kept on the page. The repair cases rely on it, because the picker falls
    // back to the first workspace it may offer.
    for (const auto &[id, name] : workspaces)
        list.append(QJsonObject {{u"id"_s, id}, {u"name"_s, name}});
    return QJsonDocument(QJsonObject {{u"projects"_s, QJsonArray()}, {u"archived"_s, QJsonArray()},
                             {u"workspaces"_s, list}, {u"invites"_s, QJsonArray()}})
        .toJson(QJsonDocument::Compact);
}

// The entry under -1 may be chosen only while browsing. It stands last here, so a fallback to the
// first entry lands on 3.
const QList<std::pair<qint64, QString>> usual {
    {3, u"Personal projects"_s}, {8, u"Garden"_s}, {-1, u"Shared with me"_s}};

// ---- which names the alert takes

struct NameCase
{
    const char *name;
    QString text;
    bool accepted;
};
class WorkspaceName : public testing::TestWithParam<NameCase>
{
};

TEST_P(WorkspaceName, TakesUpToEightyUserPerceivedCharacters)
{
    // Called on the class itself, so these cases need neither a picker nor a server.
    EXPECT_EQ(ProjectWorkspacePicker::acceptable(GetParam().text), GetParam().accepted);
}

// The limit counts what a reader sees as one character, not code units. A family is five code
// points in 8 UTF-16 units, so eighty of them take 640 units and still pass, while 81 flags fail.
// With blanks, 1 + 78 + 1 makes exactly 80.
INSTANTIATE_TEST_SUITE_P(Rows, WorkspaceName,
    testing::Values(NameCase {"empty", QString(), false}, NameCase {"spaces", u"   "_s, false},
        NameCase {"lineBreaks", u" \n\t\r\n "_s, false}, NameCase {"oneLetter", u"a"_s, true},
        NameCase {"eighty", u"a"_s.repeated(80), true}, NameCase {"eightyOne", u"a"_s.repeated(81), false},
        // Counted as typed: surrounding blanks count too.
        NameCase {"eightyWithSpaces", u" "_s + u"a"_s.repeated(78) + u" "_s, true},
        NameCase {"eightyOneWithSpace", u"a"_s.repeated(80) + u" "_s, false},
        NameCase {"eightyAccented", u"e\u0301"_s.repeated(80), true},
        NameCase {"eightyOneAccented", u"e\u0301"_s.repeated(81), false},
        NameCase {"eightyHebrewWithPoints", u"שָׁ"_s.repeated(80), true},
        NameCase {"eightyFamilies", u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s.repeated(80), true},
        NameCase {"eightyOneFlags", u"\U0001F1EE\U0001F1F1"_s.repeated(81), false},
        // Marks with no letter to sit on cling together as one character.
        NameCase {"eightyCombiningMarks", u"\u0301"_s.repeated(80), true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the picker on the stand-in

class PickerTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The picker goes before the base class takes down its part, and while the members its
        // callbacks write to still exist.
        m_picker.reset();
        SignedInTest::TearDown();
    }

    // A picker over `selection`, shown, after its first load. `told` runs when the view is told,
    // after the change is noted.
    ProjectWorkspacePicker &open(bool browsing, qint64 selection, std::function<void()> told = {})
    {
        // Set before the picker exists, so its getter gives the right id from the very first call.
        m_selection = selection;
        m_picker = std::make_unique<ProjectWorkspacePicker>(
            ProjectWorkspacePicker::Selection {[this] { return m_selection; },
                [this](qint64 id) {
                    m_selection = id;
                    // Every call is logged, even one that repeats the id already held, so a
                    // needless write shows up as an extra entry.
                    m_writes.append(id);
                }},
            [this, told](qint64 id) {
                m_changed.append(id);
                if (told)
                    told();
            },
            browsing);
        m_picker->resize(420, 200);
        m_picker->show();
        // Both conditions are needed: loading() can be false before the request has gone out, and
        // the request is counted before its reply has been taken in. This is EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(
            waitUntil([&] { return standin().count(projectsPath) >= 1 && !m_picker->feed().loading(); }));
        return *m_picker;
    }
    // Looked up on each call, so open() must have run first.
    QComboBox *box() const { return m_picker->findChild<QComboBox *>(u"workspace.picker"_s); }
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < box()->count(); ++i)
            texts.append(box()->itemText(i));
        return texts;
    }
    // Presses "New workspace" and types `name` into the alert.
    QDialog *alertWith(const QString &name)
    {
        QTest::mouseClick(m_picker->findChild<QPushButton *>(u"workspace.new"_s), Qt::LeftButton);
        QDialog *alert = nullptr;
        // A closed alert stays a child of the picker until its deferred deletion runs, so several
        // may share this name. Only the visible one is the alert just opened.
        for (QDialog *open : m_picker->findChildren<QDialog *>(u"workspace.alert"_s)) {
            if (open->isVisible())
                alert = open;
        }
        // Null means the press opened nothing, for instance because the button was disabled.
        // Callers check this before using the alert.
        if (!alert)
            return nullptr;
        // setText() emits textChanged() but not textEdited(), so the state of Create has to follow
        // the former for these tests to pass.
        alert->findChild<QLineEdit *>(u"workspace.name"_s)->setText(name);
        return alert;
    }
    QPushButton *createButton(QDialog *alert) const
    {
        return alert->findChild<QPushButton *>(u"workspace.create"_s);
    }

    std::unique_ptr<ProjectWorkspacePicker> m_picker;
    // Stands for the choice that the page around the picker would hold.
    qint64 m_selection = 0;
    // The ids given to the setter, in order. The starting id is not among them, since open()
    // assigns it directly.
    QList<qint64> m_writes;
    // The ids the view was told about. A repair adds to m_writes but not to this list.
    QList<qint64> m_changed;
};

struct ItemsCase
{
    const char *name;
    bool browsing;
    QStringList items;
};
class PickerItems : public PickerTest, public testing::WithParamInterface<ItemsCase>
{
};

TEST_P(PickerItems, OfferSharedWithMeOnlyWhileBrowsing)
{
    // The reply holds the shared entry in both cases, so its absence while filing is the picker's
    // own doing.
    standin().answer(projectsPath, 200, pageOf(usual));
    open(GetParam().browsing, 3);
    EXPECT_EQ(items(), GetParam().items);
    EXPECT_EQ(box()->currentText(), u"Personal projects"_s);
}

INSTANTIATE_TEST_SUITE_P(Rows, PickerItems,
    testing::Values(ItemsCase {"browsing", true, {u"Personal projects"_s, u"Garden"_s, u"Shared with me"_s}},
        ItemsCase {"filing", false, {u"Personal projects"_s, u"Garden"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct WidthCase
{
    const char *name;
    // The total number of workspaces, including the two fixed ones at the start of the list.
    qsizetype count;
    bool asWideAsTheLongest;
};
class PickerWidth : public PickerTest, public testing::WithParamInterface<WidthCase>
{
};

// A picker of thousands of workspaces once measured every name to be as wide as the widest, and
// the page waited for it. A few names still set its width; many give it a fixed one.
TEST_P(PickerWidth, IsAsWideAsItsWidestNameOnlyWhileTheNamesAreFew)
{
    const WidthCase &row = GetParam();
    // Seventy wide letters, still within the eighty that a name may have.
    const QString longName(70, u'W');
    QList<std::pair<qint64, QString>> workspaces {{3, u"Personal projects"_s}, {4, longName}};
    // Starts after the two entries already there: for 20 it adds "Team 2" to "Team 19" under ids
    // 102 to 119.
    for (qsizetype i = workspaces.size(); i < row.count; ++i)
        workspaces.append({100 + i, u"Team %1"_s.arg(i)});
    standin().answer(projectsPath, 200, pageOf(workspaces));
    open(false, 3);
    ASSERT_EQ(box()->count(), row.count);
    // Measured in the box's own font, so the comparison holds whatever font the machine has.
    const int longWidth = QFontMetrics(box()->font()).horizontalAdvance(longName);
    // With few names the hint must exceed the bare text, as the frame and arrow need room too.
    // With many it must not, although the same long name is in the list.
    EXPECT_EQ(box()->sizeHint().width() > longWidth, row.asWideAsTheLongest) << box()->sizeHint().width();
}

// The two counts lie well on either side of the switch and do not pin down where it happens.
INSTANTIATE_TEST_SUITE_P(Names, PickerWidth,
    testing::Values(WidthCase {"few", 20, true}, WidthCase {"many", 3000, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct RepairCase
{
    const char *name;
    QList<std::pair<qint64, QString>> workspaces;
    bool browsing;
    // The id held before the first load; 0 means that nothing is chosen.
    qint64 start;
    // The id held after the load. It is 0 when there is no workspace the picker may offer.
    qint64 expected;
};
class PickerRepair : public PickerTest, public testing::WithParamInterface<RepairCase>
{
};

TEST_P(PickerRepair, ReplacesASelectionItCannotHoldWithoutTellingTheView)
{
    const RepairCase &row = GetParam();
    standin().answer(projectsPath, 200, pageOf(row.workspaces));
    open(row.browsing, row.start);
    EXPECT_EQ(m_selection, row.expected);
    // A repair writes exactly once, and a selection that can stay is not written at all, not even
    // with its own value.
    EXPECT_EQ(m_writes, row.expected == row.start ? QList<qint64>() : QList<qint64> {row.expected});
    EXPECT_TRUE(m_changed.isEmpty());
}

// The shared entry comes first here, so taking the first entry and taking the first real workspace
// give different answers.
const QList<std::pair<qint64, QString>> sharedFirst {
    {-1, u"Shared with me"_s}, {5, u"Work"_s}, {3, u"Home"_s}};

// An id missing from the page falls back to the first entry on offer. With sharedFirst and 99,
// that is -1 while browsing, but 5 while filing, where -1 is passed over.
INSTANTIATE_TEST_SUITE_P(Rows, PickerRepair,
    testing::Values(RepairCase {"kept", usual, true, 8, 8}, RepairCase {"keptFiling", usual, false, 8, 8},
        RepairCase {"goneWorkspace", usual, true, 99, 3}, RepairCase {"noneChosen", usual, false, 0, 3},
        RepairCase {"noWorkspaces", {}, true, 8, 0}, RepairCase {"noWorkspacesFiling", {}, false, 8, 0},
        RepairCase {"sharedWhileBrowsing", usual, true, -1, -1},
        RepairCase {"sharedFirstWhileBrowsing", sharedFirst, true, 99, -1},
        // A sheet opened right after joining an invitation must not file the project under -1.
        RepairCase {"sharedWhileFiling", usual, false, -1, 3},
        RepairCase {"sharedFirstWhileFiling", sharedFirst, false, 99, 5},
        RepairCase {"sharedSelectedFirstWhileFiling", sharedFirst, false, -1, 5},
        RepairCase {"onlySharedWhileFiling", {{-1, u"Shared with me"_s}}, false, -1, 0}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PickerTest, APickIsWrittenThenTold)
{
    standin().answer(projectsPath, 200, pageOf(usual));
    // Empty until the view is told, so a notice that never comes cannot pass for one with some id.
    std::optional<qint64> heldWhenTold;
    open(true, 3, [&] { heldWhenTold = m_selection; });
    ASSERT_EQ(box()->count(), 3);
    box()->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user.
    // The signal is therefore sent by hand, after the index has moved.
    Q_EMIT box()->activated(2);
    EXPECT_EQ(m_selection, -1);
    EXPECT_EQ(m_changed, QList<qint64> {-1});
    // The selection already held the new id when the view was told, so a view that reads it back
    // in the callback gets the new value.
    EXPECT_EQ(heldWhenTold, -1);
}

TEST_F(PickerTest, ALoadFailureShowsUnderThePickerAndKeepsItsItems)
{
    // The trailing 1 lets this answer serve only the first load, so the refusal set below meets
    // the second one.
    standin().answer(projectsPath, 200, pageOf(usual), "application/json", 1);
    open(true, 3);
    standin().answer(projectsPath, 409, R"({"detail":"Projects are resting"})");
    m_picker->hide();
    m_picker->show(); // each appearance loads again
    auto *line = m_picker->findChild<QLabel *>(u"workspace.loadFailure"_s);
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
    // A failed load shows the server's own detail, unlike a failed creation, which has a fixed
    // text.
    EXPECT_EQ(line->text(), u"Projects are resting"_s);
    EXPECT_EQ(items().size(), 3);
    // A failed load must not be taken for a page without workspaces, which would have reset the
    // selection to 0.
    EXPECT_EQ(m_selection, 3);
}

// ---- the naming alert and the creation

TEST_F(PickerTest, CreateFollowsTheNameLimits)
{
    standin().answer(projectsPath, 200, pageOf(usual));
    open(true, 3);
    QDialog *alert = alertWith(QString());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    // creating() covers the time the alert is open, and busy() the request that follows it.
    EXPECT_TRUE(m_picker->creating());
    auto *field = alert->findChild<QLineEdit *>(u"workspace.name"_s);
    EXPECT_FALSE(createButton(alert)->isEnabled());
    field->setText(u"  \n "_s);
    EXPECT_FALSE(createButton(alert)->isEnabled());
    field->setText(u"a"_s.repeated(81));
    EXPECT_FALSE(createButton(alert)->isEnabled());
    QTest::keyClick(field, Qt::Key_Return); // Enter does not slip past a disabled Create
    EXPECT_TRUE(alert->isVisible());
    field->setText(u"a"_s.repeated(80));
    EXPECT_TRUE(createButton(alert)->isEnabled());
    QTest::mouseClick(alert->findChild<QPushButton *>(u"workspace.cancel"_s), Qt::LeftButton);
    EXPECT_FALSE(m_picker->creating());
    EXPECT_FALSE(alert->isVisible());
    // deleteLater() acts only when the event loop gets to it. Running it here lets the next check
    // prove that the alert is destroyed and not merely hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_picker->findChild<QDialog *>(u"workspace.alert"_s));
    // Neither the refused Enter nor Cancel may have sent a request.
    EXPECT_EQ(standin().count(createPath), 0);
    // The next alert starts empty.
    QDialog *again = alertWith(QString());
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->findChild<QLineEdit *>(u"workspace.name"_s)->text().isEmpty());
}

TEST_F(PickerTest, ACreatedWorkspaceIsSelectedAfterThePageReloads)
{
    // Serves the first load only; the page that also lists workspace 77 answers the reload after
    // the creation.
    standin().answer(projectsPath, 200, pageOf(usual), "application/json", 1);
    standin().answer(
        projectsPath, 200, pageOf(usual + QList<std::pair<qint64, QString>> {{77, u" Shed "_s}}));
    standin().answer(createPath, 200, R"({"workspace":{"id":77,"name":" Shed "}})");
    std::optional<bool> offeredWhenTold;
    // Records whether the new name was on offer at the moment of the notice, so telling the view
    // before the reload is done would fail the test.
    open(false, 3, [&] { offeredWhenTold = items().contains(u" Shed "_s); });
    // Two of the three entries, because the picker is filing and leaves out the shared one.
    ASSERT_EQ(box()->count(), 2);

    QDialog *alert = alertWith(u" Shed "_s);
    ASSERT_TRUE(alert);
    QTest::mouseClick(createButton(alert), Qt::LeftButton);
    // The alert is finished as soon as Create is pressed, without waiting for the reply.
    EXPECT_FALSE(m_picker->creating());
    ASSERT_TRUE(waitUntil([&] { return !m_changed.isEmpty() && !m_picker->busy(); }));

    EXPECT_EQ(m_changed, QList<qint64> {77});
    EXPECT_EQ(m_selection, 77);
    EXPECT_EQ(offeredWhenTold, true);
    EXPECT_EQ(box()->currentText(), u" Shed "_s);
    // One load when the picker was shown and one after the creation.
    EXPECT_EQ(standin().count(projectsPath), 2);
    // The name goes as typed, blanks and all.
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(createPath).body).object(),
        (QJsonObject {{u"name"_s, u" Shed "_s}}));
    EXPECT_TRUE(m_picker->failure().isEmpty());
}

struct CreateFailureCase
{
    const char *name;
    int status;
    QByteArray body;
    // When set, the connection is dropped, and the status and body are not used.
    bool drop = false;
};
class PickerCreateFailure : public PickerTest, public testing::WithParamInterface<CreateFailureCase>
{
};

TEST_P(PickerCreateFailure, ShowsTheFixedTextAndKeepsTheSelection)
{
    const CreateFailureCase &row = GetParam();
    standin().answer(projectsPath, 200, pageOf(usual));
    if (row.drop)
        standin().drop(createPath);
    else
        standin().answer(createPath, row.status, row.body);
    open(false, 8);
    QDialog *alert = alertWith(u"Shed"_s);
    ASSERT_TRUE(alert);
    QTest::mouseClick(createButton(alert), Qt::LeftButton);
    auto *line = m_picker->findChild<QLabel *>(u"workspace.failure"_s);
    ASSERT_TRUE(waitUntil([&] { return line->isVisible() && !m_picker->busy(); }));
    // The server's words are not shown: even the 400 with "Name taken" gives this sentence.
    EXPECT_EQ(line->text(), u"Workspace could not be saved. Please try again."_s);
    EXPECT_EQ(m_selection, 8);
    EXPECT_TRUE(m_changed.isEmpty());
    EXPECT_TRUE(m_picker->findChild<QPushButton *>(u"workspace.new"_s)->isEnabled());
    // The next press starts over with an empty name.
    QDialog *again = alertWith(QString());
    ASSERT_TRUE(again);
    EXPECT_FALSE(createButton(again)->isEnabled());
}

// A 200 counts as a failure too when it brings no workspace with an id, since there would be
// nothing to select.
INSTANTIATE_TEST_SUITE_P(Rows, PickerCreateFailure,
    testing::Values(CreateFailureCase {"refusedWithDetail", 400, R"({"detail":"Name taken"})"},
        CreateFailureCase {"serverError", 500, ""}, CreateFailureCase {"replyWithoutWorkspace", 200, "{}"},
        CreateFailureCase {"workspaceWithoutId", 200, R"({"workspace":{"name":"Shed"}})"},
        CreateFailureCase {"notJson", 200, "created"}, CreateFailureCase {"connectionLost", 0, "", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PickerTest, NewWorkspaceWaitsWhileACreationRuns)
{
    standin().answer(projectsPath, 200, pageOf(usual));
    standin().answer(createPath, 200, R"({"workspace":{"id":77,"name":"Shed"}})");
    // Holds the reply back for 300 ms, so the busy state lasts long enough to be seen.
    standin().delay(createPath, 300);
    open(true, 3);
    QDialog *alert = alertWith(u"Shed"_s);
    ASSERT_TRUE(alert);
    QTest::mouseClick(createButton(alert), Qt::LeftButton);
    auto *button = m_picker->findChild<QPushButton *>(u"workspace.new"_s);
    ASSERT_TRUE(waitUntil([&] { return m_picker->busy(); }));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(m_picker->findChild<QWidget *>(u"workspace.busy"_s)->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !m_picker->busy(); }));
    EXPECT_TRUE(button->isEnabled());
    // The page in this test never lists 77, so only the button and the number of requests are
    // checked, not the selection.
    EXPECT_EQ(standin().count(createPath), 1);
}

// ---- screenshots, for looking

class PickerShots : public PickerTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        // Skin, appearance and layout direction belong to the whole process, so they are put back
        // before the next test.
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        Defaults::remove(u"qv.appearance"_s);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        PickerTest::TearDown();
    }
};

TEST_P(PickerShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // Has to be a named object made before open(): a temporary would be gone at the end of its
    // line.
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"workspace"_s, dataFolder() + u"/shots"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    standin().answer(projectsPath, 200,
        pageOf({{3, u"Personal projects"_s}, {8, hebrew ? u"גינה ומרפסת"_s : u"Garden and balcony"_s},
            {-1, u"Shared with me"_s}}));
    // Creation is refused on purpose, so the first picture includes the failure line.
    standin().answer(createPath, 500, "{}");
    ProjectWorkspacePicker &picker = open(true, 8);
    QDialog *failed = alertWith(hebrew ? u"מחסן"_s : u"Shed"_s);
    ASSERT_TRUE(failed);
    QTest::mouseClick(createButton(failed), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !picker.failure().isEmpty() && !picker.busy(); }));
    shots.save(picker, u"picker"_s);
    // The Hebrew case mixes in a Latin word to show how the field lays out text running in both
    // directions.
    QDialog *alert = alertWith(hebrew ? u"עבודה (Work)"_s : u"Work"_s);
    ASSERT_TRUE(alert);
    ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
    shots.save(*alert, u"alert"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, PickerShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_workspace_picker_test_file
