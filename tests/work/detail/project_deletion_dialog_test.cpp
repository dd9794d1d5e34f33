/*
 * Exercises the confirmation dialog shown before a project is deleted: its title in three
 * languages, the buttons offered for a status, the action a press runs, and its removal after
 * closing. Tables of cases feed the title and button tests, a separate test covers the Return key,
 * and the last suite saves pictures when a folder is configured. Language and layout direction
 * belong to the whole process, so the shared fixture puts English and left-to-right back after
 * each test. The button tests get the dialog from a static call and watch it through a QPointer,
 * since it may be gone after the press.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/skins.h"
#include "work/detail/project_deletion_dialog.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"

using namespace Qt::StringLiterals;

namespace project_deletion_dialog_test_file {

namespace {

ProjectRow project(const QString &title, const QString &status = u"active"_s)
{
    ProjectRow row;
    // The button test compares the id its callback received with this number, which shows that the
    // given row is the one passed on.
    row.id = 42;
    row.title = title;
    row.status = status;
    return row;
}

class DeleteDialogTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Without this, a case run in Hebrew or Russian would leave its language to whichever test
        // runs next.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

// ---- the title quotes the project

struct TitleCase
{
    const char *name;
    L::Language language;
    QString title;
    QString expected;
};
class DeleteDialogTitle : public DeleteDialogTest, public testing::WithParamInterface<TitleCase>
{
};

TEST_P(DeleteDialogTitle, QuotesTheProjectInTheInterfaceLanguage)
{
    L::setCurrent(GetParam().language);
    // The title comes from a static method, so the wording is checked without building a window.
    EXPECT_EQ(ProjectDeleteDialog::title(GetParam().title), GetParam().expected);
}

// The quote marks follow the interface language, not the language of the title, and quotes inside
// a title are kept as they are. An empty title still gets its pair of marks.
INSTANTIATE_TEST_SUITE_P(Rows, DeleteDialogTitle,
    testing::Values(TitleCase {"english", L::Language::En, u"Roof"_s, u"Delete \"Roof\"?"_s},
        TitleCase {"hebrew", L::Language::He, u"Roof"_s, u"למחוק את \"Roof\"?"_s},
        TitleCase {"russianGuillemets", L::Language::Ru, u"Roof"_s, u"Удалить «Roof»?"_s},
        TitleCase {"emptyTitle", L::Language::En, QString(), u"Delete \"\"?"_s},
        TitleCase {
            "titleWithQuotes", L::Language::En, u"The \"big\" one"_s, u"Delete \"The \"big\" one\"?"_s},
        TitleCase {"hebrewTitleInEnglish", L::Language::En, u"גינה 2"_s, u"Delete \"גינה 2\"?"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the buttons and what each runs

struct ButtonCase
{
    const char *name;
    QString status;
    // The button pressed; empty: the dialog is dismissed with Escape.
    QString press;
    // When false, the archive button must not exist at all; a hidden one would fail the test.
    bool archiveOffered;
    std::optional<QString> ran; // "archive", "delete", or none
};
class DeleteDialogButtons : public DeleteDialogTest, public testing::WithParamInterface<ButtonCase>
{
};

TEST_P(DeleteDialogButtons, RunTheirActionOnceAndClose)
{
    const ButtonCase &row = GetParam();
    QWidget window;
    window.resize(480, 360);
    window.show();
    // A list and not a flag, so that an action run twice shows up as two entries.
    QStringList ran;
    std::optional<qint64> ranOn;
    // Makes a callback that notes its label and the row's id. The label is captured by value
    // because the reference to it ends when this lambda returns, while the two results live until
    // the end of the test.
    const auto record = [&](const QString &what) {
        return [&ran, &ranOn, what](const ProjectRow &row) {
            ran.append(what);
            ranOn = row.id;
        };
    };
    QPointer<ProjectDeleteDialog> dialog = ProjectDeleteDialog::present(
        project(u"Roof"_s, row.status), record(u"archive"_s), record(u"delete"_s), &window);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    // Connected before the press, otherwise the signal would be missed.
    QSignalSpy finished(dialog.data(), &QDialog::finished);

    auto *archive = dialog->findChild<QPushButton *>(u"project.delete.archive"_s);
    EXPECT_EQ(archive != nullptr, row.archiveOffered);
    ASSERT_TRUE(dialog->findChild<QPushButton *>(u"project.delete.confirm"_s));
    ASSERT_TRUE(dialog->findChild<QPushButton *>(u"project.delete.cancel"_s));

    if (row.press.isEmpty())
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        QTest::mouseClick(dialog->findChild<QPushButton *>(row.press), Qt::LeftButton);

    EXPECT_EQ(finished.count(), 1);
    // A dialog that is already destroyed counts as closed; the null check comes first so that a
    // dead one is not asked for its visibility.
    EXPECT_TRUE(!dialog || !dialog->isVisible());
    // Deferred deletions wait for an event loop to pick them up, and none runs at this point, so
    // they are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the dialog is deleted once closed";
    if (row.ran) {
        // Comparing with a one-entry list catches the wrong action, both actions and a repeated
        // action alike.
        EXPECT_EQ(ran, QStringList {*row.ran});
        EXPECT_EQ(ranOn, 42);
    } else {
        EXPECT_TRUE(ran.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DeleteDialogButtons,
    testing::Values(ButtonCase {"deleteActive", u"active"_s, u"project.delete.confirm"_s, true, u"delete"_s},
        ButtonCase {"archiveInstead", u"active"_s, u"project.delete.archive"_s, true, u"archive"_s},
        ButtonCase {"cancel", u"active"_s, u"project.delete.cancel"_s, true, std::nullopt},
        ButtonCase {"escape", u"active"_s, QString(), true, std::nullopt},
        ButtonCase {"deleteArchived", u"archived"_s, u"project.delete.confirm"_s, false, u"delete"_s},
        ButtonCase {"cancelArchived", u"archived"_s, u"project.delete.cancel"_s, false, std::nullopt},
        // Only the exact word marks an archived project.
        ButtonCase {"capitalisedStatus", u"Archived"_s, u"project.delete.cancel"_s, true, std::nullopt},
        ButtonCase {"noStatus", QString(), u"project.delete.archive"_s, true, u"archive"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Return must close the dialog without running the delete action, so a reflexive key press cannot
// remove a project. The archive callback is empty: this test observes deletion alone.
TEST_F(DeleteDialogTest, EnterDoesNotDelete)
{
    QWidget window;
    window.show();
    bool deleted = false;
    QPointer<ProjectDeleteDialog> dialog = ProjectDeleteDialog::present(
        project(u"Roof"_s), [](const ProjectRow &) {}, [&](const ProjectRow &) { deleted = true; }, &window);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(!dialog || !dialog->isVisible());
}

// ---- screenshots, for looking

class DeleteDialogShots : public DeleteDialogTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        Defaults::remove(u"qv.appearance"_s);
        // The base teardown has to be called by hand, as this override replaces it; it restores
        // language and direction.
        DeleteDialogTest::TearDown();
    }
    QTemporaryDir m_folder;
};

TEST_P(DeleteDialogShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"project-delete"_s, m_folder.path());
    const bool hebrew = GetParam().language == L::Language::He;
    // Built on the stack with empty actions, because nothing is pressed here and the picture needs
    // just the dialog itself.
    ProjectDeleteDialog dialog(
        project(hebrew ? u"שיפוץ המטבח (Kitchen)"_s : u"Kitchen renovation"_s), {}, {});
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.isVisible(); }));
    shots.save(dialog, u"dialog"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, DeleteDialogShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_deletion_dialog_test_file
