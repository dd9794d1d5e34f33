#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

#include "core/graphemes.h"
#include "core/lang.h"
#include "net/screen.h"
#include "app/session.h"
#include "standin/work/work_projects.h"
#include "work/files/project_notes_view.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_notes_test_file {

namespace {

// Loads go to the first path and saves to the second, so a test can fail, delay or count one kind
// of request without disturbing the other.
const QString page12 = u"webapi/projects/12"_s;
const QString details12 = u"webapi/projects/12/details"_s;
const QString demoDevice = u"Drone photos from the 14th are in the files."_s;

// ---- the limit counts user-perceived characters

struct LimitCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char *name;
    QString draft;
    bool fits;
};
class NotesLimit : public testing::TestWithParam<LimitCase>
{
};

TEST_P(NotesLimit, CountsGraphemes)
{
    // The check is static, so these cases need neither a view nor a sign-in.
    EXPECT_EQ(ProjectNotesView::fits(GetParam().draft), GetParam().fits);
}

// A family emoji: five code points, eight code units, one character.
const QString family = u"👨‍👩‍👧"_s;

// Each pair sits on both sides of 30000. The emoji takes two UTF-16 code units, so 30000 of them
// make a QString of size 60000 that must still fit; the families reach 240000. Counting with
// size() or by code points would turn several of these rows around.
INSTANTIATE_TEST_SUITE_P(Rows, NotesLimit,
    testing::Values(LimitCase {"empty", QString(), true},
        LimitCase {"latinAtTheLimit", u"a"_s.repeated(30000), true},
        LimitCase {"latinOneOver", u"a"_s.repeated(30001), false},
        LimitCase {"emojiAtTheLimit", u"😀"_s.repeated(30000), true},
        LimitCase {"emojiOneOver", u"😀"_s.repeated(30001), false},
        LimitCase {"familiesAtTheLimit", family.repeated(30000), true},
        LimitCase {"combiningMarksAtTheLimit", u"e\u0301"_s.repeated(30000), true},
        LimitCase {"hebrewPointsAtTheLimit", u"שָׁ"_s.repeated(30000), true},
        LimitCase {"crlfAtTheLimit", u"\r\n"_s.repeated(30000), true},
        // A direction mark is a character of its own.
        LimitCase {"directionMarksOneOver", u"\u200F"_s.repeated(30001), false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the page against the stand-in

class NotesTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // As a member, the view would otherwise outlive TearDown() and still be there while the
        // base fixture takes down what it talks to.
        m_view.reset();
        SignedInTest::TearDown();
    }

    // Shows the page, which loads on appearing; with `settle`, waits for that load.
    ProjectNotesView &open(const QString &field = u"device_notes"_s, bool settle = true)
    {
        // A second call replaces the view, so a reference returned earlier is dead from then on.
        m_view = std::make_unique<ProjectNotesView>(12, field, u"Device"_s);
        m_view->resize(420, 500);
        m_view->show();
        if (settle)
            waitUntil([this] { return !m_view->loading(); });
        return *m_view;
    }
    // The lookups run afresh at each call and go through m_view, so open() must come first.
    QPushButton *edit() const { return m_view->findChild<QPushButton *>(u"project.notes.edit"_s); }
    QLabel *notes() const { return m_view->findChild<QLabel *>(u"project.notes"_s); }
    Screen *screen() const { return m_view->findChild<Screen *>(); }
    // Null when no sheet is up. The three lookups below go straight through it, hence the
    // ASSERT_TRUE(openSheet()) in front of their use.
    QWidget *sheet() const { return m_view->sheet(); }
    QPlainTextEdit *input() const { return sheet()->findChild<QPlainTextEdit *>(u"project.notes.input"_s); }
    QPushButton *sheetButton(const QString &name) const { return sheet()->findChild<QPushButton *>(name); }
    QLabel *sheetFailure() const { return sheet()->findChild<QLabel *>(u"project.notes.failure"_s); }
    bool openSheet()
    {
        QTest::mouseClick(edit(), Qt::LeftButton);
        // The sheet has to exist as soon as the click returns; only its becoming visible is waited
        // for. A disabled button therefore gives false at once.
        return sheet() && waitUntil([this] { return sheet()->isVisible(); });
    }
    QJsonObject sent() { return QJsonDocument::fromJson(standin().last(details12).body).object(); }
    standin::WorkProjects::Project &stored() { return *standin().state<standin::WorkProjects>().find(12); }

    std::unique_ptr<ProjectNotesView> m_view;
};

TEST_F(NotesTest, ShowsTheFieldItWasOpenedFor)
{
    open();
    EXPECT_EQ(notes()->text(), demoDevice);
    EXPECT_TRUE(notes()->isVisible());
    EXPECT_TRUE(edit()->isEnabled());
}

TEST_F(NotesTest, AnEmptyFieldSaysSoAndBlanksStayBlanks)
{
    stored().fields.insert(u"supplier_notes"_s, QString());
    open(u"supplier_notes"_s);
    EXPECT_EQ(notes()->text(), u"No details yet."_s);

    // Three spaces are not an empty field: the text must appear untrimmed, not the "No details
    // yet." line.
    stored().fields.insert(u"supplier_notes"_s, u"   "_s);
    run(m_view->load());
    EXPECT_EQ(notes()->text(), u"   "_s);
}

TEST_F(NotesTest, AnotherFieldReadsTheSupplierNotesButWritesItsOwnKey)
{
    open(u"site_notes"_s);
    // Reading and writing use different keys here: the text comes from supplier_notes, while the
    // save below must carry site_notes.
    EXPECT_EQ(m_view->text(), stored().fields.value(u"supplier_notes"_s).toString());
    ASSERT_TRUE(openSheet());
    input()->setPlainText(u"Gate code 4512"_s);
    QTest::mouseClick(sheetButton(u"project.notes.save"_s), Qt::LeftButton);
    // The service knows no such field and refuses it; what matters here is the key that went.
    ASSERT_TRUE(waitUntil([this] { return standin().count(details12) == 1 && !m_view->busy(); }));
    EXPECT_EQ(sent(), (QJsonObject {{u"site_notes"_s, u"Gate code 4512"_s}}));
}

// The fault mended: after a failed first load "Edit" opened an empty editor, and Save replaced
// notes the user had never seen.
TEST_F(NotesTest, EditWaitsForALoadThatSucceeded)
{
    // The trailing 1 spends the failure on a single request, so the refresh further down gets the
    // normal page.
    standin().answer(page12, 500, R"({"detail":"down"})", "application/json", 1);
    open();
    EXPECT_EQ(screen()->failure(), u"Could not load details."_s);
    EXPECT_FALSE(notes()->isVisible());
    EXPECT_FALSE(edit()->isEnabled());
    // Called directly, past the disabled button: the view itself must refuse to open a sheet.
    m_view->edit();
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_EQ(standin().count(details12), 0);

    run(screen()->refresh());
    EXPECT_TRUE(screen()->failure().isEmpty());
    EXPECT_EQ(notes()->text(), demoDevice);
    EXPECT_TRUE(edit()->isEnabled());
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(input()->toPlainText(), demoDevice);
}

TEST_F(NotesTest, EditIsOffWhileTheFirstLoadRuns)
{
    standin().delay(page12, 300, 1);
    // Without waiting, because settling would run past the very state being checked.
    open(u"device_notes"_s, false);
    EXPECT_TRUE(screen()->loading());
    EXPECT_FALSE(edit()->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return edit()->isEnabled(); }));
}

TEST_F(NotesTest, ARefreshKeepsTheCardAndAFailedOneReplacesIt)
{
    open();
    standin().delay(page12, 200, 1);
    // The task is kept so that the spinner can be checked before the refresh is run to its end.
    auto refreshing = screen()->refresh();
    EXPECT_FALSE(screen()->loading()) << "only the first load shows the spinner";
    run(std::move(refreshing));
    EXPECT_TRUE(notes()->isVisible());

    standin().answer(page12, 500, R"({"detail":"down"})", "application/json", 1);
    run(screen()->refresh());
    EXPECT_EQ(screen()->failure(), u"Could not load details."_s);
    EXPECT_FALSE(notes()->isVisible());
    EXPECT_TRUE(edit()->isEnabled())
        << "the notes were seen once; they are still what the editor starts from";
}

TEST_F(NotesTest, SavesTheEditorsTextWhole)
{
    open();
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(input()->toPlainText(), demoDevice);
    // Right-to-left text, a line break and an invisible direction mark would each show up as a
    // difference if the text were trimmed or normalised on its way.
    input()->setPlainText(u"שתי רעפים סדוקים\n\u200FNorth side"_s);
    QTest::mouseClick(sheetButton(u"project.notes.save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !m_view->editing(); }));
    EXPECT_EQ(sent(), (QJsonObject {{u"device_notes"_s, u"שתי רעפים סדוקים\n\u200FNorth side"_s}}));
    EXPECT_EQ(stored().fields.value(u"device_notes"_s).toString(), u"שתי רעפים סדוקים\n\u200FNorth side"_s);
    EXPECT_EQ(notes()->text(), u"שתי רעפים סדוקים\n\u200FNorth side"_s);
    // Editing ends before the sheet is necessarily gone, so its disappearance gets a wait of its
    // own.
    EXPECT_TRUE(waitUntil([this] { return sheet() == nullptr; }));
}

TEST_F(NotesTest, SavingUnchangedTextStillSends)
{
    open();
    ASSERT_TRUE(openSheet());
    QTest::mouseClick(sheetButton(u"project.notes.save"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !m_view->editing(); }));
    EXPECT_EQ(standin().count(details12), 1);
    EXPECT_EQ(sent(), (QJsonObject {{u"device_notes"_s, demoDevice}}));
}

TEST_F(NotesTest, AFailedSaveKeepsTheSheetAndTheText)
{
    open();
    ASSERT_TRUE(openSheet());
    standin().answer(details12, 500, R"({"detail":"Disk full"})", "application/json", 1);
    input()->setPlainText(u"Three tiles now"_s);
    QTest::mouseClick(sheetButton(u"project.notes.save"_s), Qt::LeftButton);
    // Waits on busy() and not on editing(), because a failed save leaves the sheet open.
    ASSERT_TRUE(waitUntil([this] { return !m_view->busy(); }));
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(sheet()->isVisible());
    EXPECT_EQ(input()->toPlainText(), u"Three tiles now"_s);
    EXPECT_EQ(sheetFailure()->text(), u"Save did not finish. Your text is still here."_s);
    EXPECT_TRUE(sheetFailure()->isVisible());
    EXPECT_TRUE(sheetButton(u"project.notes.save"_s)->isEnabled());
    // Neither the view's copy nor the stored one may take the new text before a save succeeds.
    EXPECT_EQ(m_view->text(), demoDevice);
    EXPECT_EQ(stored().fields.value(u"device_notes"_s).toString(), demoDevice);

    // Cancel leaves the failure on the page in place of the card until the next load or save.
    QTest::mouseClick(sheetButton(u"project.notes.cancel"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return sheet() == nullptr; }));
    EXPECT_EQ(screen()->failure(), u"Save did not finish. Your text is still here."_s);
    // Still the one failed request: cancelling sends nothing.
    EXPECT_EQ(standin().count(details12), 1);
}

TEST_F(NotesTest, NothingLeavesTheSheetWhileItSaves)
{
    open();
    ASSERT_TRUE(openSheet());
    // Holding the answer back for 300 ms leaves time to try every way out below while the save is
    // running.
    standin().delay(details12, 300, 1);
    QTest::mouseClick(sheetButton(u"project.notes.save"_s), Qt::LeftButton);
    EXPECT_TRUE(m_view->busy());
    EXPECT_FALSE(sheetButton(u"project.notes.save"_s)->isEnabled());
    EXPECT_FALSE(sheetButton(u"project.notes.cancel"_s)->isEnabled());
    // Escape, reject() and close() reach a dialog by different routes, so blocking one would not
    // cover the others.
    QTest::keyClick(sheet(), Qt::Key_Escape);
    static_cast<QDialog *>(sheet())->reject();
    sheet()->close();
    EXPECT_TRUE(sheet() && sheet()->isVisible());
    ASSERT_TRUE(waitUntil([this] { return !m_view->editing(); }));
    EXPECT_EQ(standin().count(details12), 1);
}

TEST_F(NotesTest, SaveIsOffPastThirtyThousandCharacters)
{
    open();
    ASSERT_TRUE(openSheet());
    // 60000 code units but 30000 characters, so Save must stay on; one more emoji turns it off.
    input()->setPlainText(u"😀"_s.repeated(30000));
    EXPECT_TRUE(sheetButton(u"project.notes.save"_s)->isEnabled());
    input()->setPlainText(u"😀"_s.repeated(30001));
    EXPECT_FALSE(sheetButton(u"project.notes.save"_s)->isEnabled());
    EXPECT_EQ(Graphemes::count(input()->toPlainText()), 30001) << "the text is never cut";
}

TEST_F(NotesTest, ALoadDuringTheSheetLeavesTheEditorAlone)
{
    open();
    ASSERT_TRUE(openSheet());
    input()->setPlainText(u"typing…"_s);
    stored().fields.insert(u"device_notes"_s, u"changed elsewhere"_s);
    // The load updates the view's text underneath, but what is being typed wins in the editor.
    run(m_view->load());
    EXPECT_EQ(input()->toPlainText(), u"typing…"_s);
    EXPECT_EQ(m_view->text(), u"changed elsewhere"_s);
}

TEST_F(NotesTest, HebrewIsTypedAgainstTheRightEdge)
{
    // Set before open(), so that the view is built with Hebrew texts.
    L::setCurrent(L::Language::He);
    open();
    EXPECT_EQ(edit()->text(), u"עריכה"_s);
    ASSERT_TRUE(openSheet());
    const Qt::Alignment alignment = input()->document()->defaultTextOption().alignment();
    EXPECT_TRUE(alignment & Qt::AlignRight);
    // In a right-to-left layout Qt mirrors a plain AlignRight to the left edge; AlignAbsolute
    // keeps it on the right.
    EXPECT_TRUE(alignment & Qt::AlignAbsolute);
}

} // namespace

} // namespace project_notes_test_file
