#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/act.h"
#include "app/session.h"
#include "work/detail/project_deletion_dialog.h"
#include "work/detail/project_management.h"
#include "work/detail/project_manage.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_management_test_file {

namespace {

const QString projectPath = u"webapi/projects/42"_s;
const QString archivePath = u"webapi/projects/42/archive"_s;
const QString restorePath = u"webapi/projects/42/restore"_s;

ProjectRow projectOf(const QString &status)
{
    return ProjectRow::decode(Json(
        QJsonObject {{u"id"_s, 42}, {u"workspace_id"_s, 1}, {u"title"_s, u"Roof"_s}, {u"status"_s, status}}));
}

class ManagementTest : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        m_page = std::make_unique<QWidget>();
        m_page->resize(420, 300);
    }
    void TearDown() override
    {
        // The card is a child of the page and is destroyed with it, so the borrowed pointer is
        // cleared first. The page goes before the base fixture's own teardown runs.
        m_block = nullptr;
        m_page.reset();
        SignedInTest::TearDown();
    }

    // The block on a page of its own. The page's finish takes a moment of app time, as telling
    // the opener does, and notes how many requests had been answered when it started.
    ProjectManagement &block(const QString &status = u"active"_s, bool member = false, bool finish = true)
    {
        ProjectPageContext context;
        context.id = 42;
        context.member = member;
        context.act = &m_act;
        context.reload = [this]() -> QCoro::Task<> {
            ++m_reloads;
            co_return;
        };
        if (finish) {
            context.finish = [this]() -> QCoro::Task<> {
                m_sentBeforeFinish = standin().count(archivePath) + standin().count(restorePath)
                    + standin().count(projectPath);
                // Stays true across the sleep. Without that pause the callback would start and end
                // in one go, and waitUntil could not catch the card while finish is still running.
                m_finishing = true;
                co_await Clock::shared().sleep(5);
                m_finishing = false;
                ++m_finished;
            };
        }
        context.page = m_page.get();
        m_block = new ProjectManagement(std::move(context), m_page.get());
        m_block->setProject(projectOf(status));
        m_block->resize(400, 200);
        m_page->show();
        return *m_block;
    }
    QAbstractButton *button(const QString &name) const { return m_block->findChild<QAbstractButton *>(name); }
    bool bothEnabled() const
    {
        // The first button carries one of two object names depending on the status, so whichever
        // exists is taken. If neither exists the answer is false.
        const auto *keep
            = button(u"project.archive"_s) ? button(u"project.archive"_s) : button(u"project.restore"_s);
        return keep && keep->isEnabled() && button(u"project.delete"_s)->isEnabled();
    }
    bool bothDisabled() const
    {
        // Not the opposite of bothEnabled(): with one button enabled and the other disabled, both
        // helpers return false, so a half-held card fails either check.
        const auto *keep
            = button(u"project.archive"_s) ? button(u"project.archive"_s) : button(u"project.restore"_s);
        return keep && !keep->isEnabled() && !button(u"project.delete"_s)->isEnabled();
    }
    ProjectDeleteDialog *openConfirmation()
    {
        QTest::mouseClick(button(u"project.delete"_s), Qt::LeftButton);
        // Null when the click opened no dialog, which the callers check with ASSERT_TRUE before
        // using it.
        ProjectDeleteDialog *dialog = m_block->confirmation();
        if (dialog)
            waitUntil([dialog] { return dialog->isVisible(); });
        return dialog;
    }
    int requests()
    {
        return standin().count(archivePath) + standin().count(restorePath) + standin().count(projectPath);
    }

    Act m_act;
    std::unique_ptr<QWidget> m_page;
    ProjectManagement *m_block = nullptr;
    int m_reloads = 0;
    int m_finished = 0;
    // Starts at -1 so that a finish that never ran cannot be mistaken for one that started before
    // a request was sent, which would record 0.
    int m_sentBeforeFinish = -1;
    bool m_finishing = false;
};

// ---- the first button follows the status, exactly

struct KeepCase
{
    const char *name;
    QString status;
    QString button; // the one present
    QString absent;
    QString text;
};
class ManagementKeep : public ManagementTest, public testing::WithParamInterface<KeepCase>
{
};

TEST_P(ManagementKeep, RestoresOnlyAnArchivedProject)
{
    const KeepCase &row = GetParam();
    block(row.status);
    ASSERT_TRUE(button(row.button));
    EXPECT_FALSE(button(row.absent));
    EXPECT_EQ(button(row.button)->text(), row.text);
    ASSERT_TRUE(button(u"project.delete"_s));
    EXPECT_TRUE(m_block->isVisible());
    EXPECT_GE(button(row.button)->height(), 44);
}

// The status is compared exactly. Only archived brings the restore button; an empty status and
// Archived with a capital letter both get the archive button, the same as active.
INSTANTIATE_TEST_SUITE_P(Rows, ManagementKeep,
    testing::Values(KeepCase {"archived", u"archived"_s, u"project.restore"_s, u"project.archive"_s,
                        u"Restore project"_s},
        KeepCase {"active", u"active"_s, u"project.archive"_s, u"project.restore"_s, u"Archive project"_s},
        KeepCase {"empty", QString(), u"project.archive"_s, u"project.restore"_s, u"Archive project"_s},
        KeepCase {
            "capitalised", u"Archived"_s, u"project.archive"_s, u"project.restore"_s, u"Archive project"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ManagementTest, RefilledInPlaceWhenTheProjectIsArchived)
{
    block(u"active"_s);
    QAbstractButton *keep = button(u"project.archive"_s);
    m_block->setProject(projectOf(u"archived"_s));
    // The same button object is kept and gets a new name and text, so a pointer taken before the
    // refill still works.
    EXPECT_EQ(button(u"project.restore"_s), keep);
    EXPECT_EQ(keep->text(), u"Restore project"_s);
}

TEST_F(ManagementTest, AbsentForAMember)
{
    block(u"active"_s, true);
    EXPECT_FALSE(m_block->isVisible());
    // isVisible() is also false when a parent is not shown. isHidden() tells that the card itself
    // was hidden.
    EXPECT_TRUE(m_block->isHidden());
}

TEST_F(ManagementTest, TextsInHebrewAndRussian)
{
    L::setCurrent(L::Language::He);
    block(u"archived"_s);
    EXPECT_EQ(button(u"project.restore"_s)->text(), u"שחזור פרויקט"_s);
    EXPECT_EQ(button(u"project.delete"_s)->text(), u"מחיקת פרויקט"_s);
    L::setCurrent(L::Language::Ru);
    // The card built in Hebrew is refilled after the switch, and its texts, the section title
    // included, have to follow.
    m_block->setProject(projectOf(u"active"_s));
    EXPECT_EQ(button(u"project.archive"_s)->text(), u"В архив"_s);
    EXPECT_EQ(button(u"project.delete"_s)->text(), u"Удалить проект"_s);
    EXPECT_EQ(m_block->findChild<ProjectSection *>(u"manage"_s)->title(), u"Управление"_s);
}

// ---- a management run from each way of starting it

enum class Start { Button, ConfirmDelete, ArchiveInstead };

struct RunCase
{
    const char *name;
    QString status;
    Start start;
    QString press; // the card's button, or the dialog's
    // The word under which the run is held in the Act. It follows what is sent, so archiving from
    // the deletion dialog uses archive, not delete.
    QString key;
    QString path;
    QByteArray method;
};
class ManagementRuns : public ManagementTest, public testing::WithParamInterface<RunCase>
{
};

TEST_P(ManagementRuns, SendOnceHoldTheCardThenTellTheOpener)
{
    const RunCase &row = GetParam();
    standin().answer(row.path, 200, R"({"ok":true})");
    block(row.status);
    if (row.start == Start::Button) {
        QTest::mouseClick(button(row.press), Qt::LeftButton);
    } else {
        ProjectDeleteDialog *dialog = openConfirmation();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(requests(), 0) << "nothing goes out before the answer";
        QTest::mouseClick(dialog->findChild<QPushButton *>(row.press), Qt::LeftButton);
    }
    // Checked straight after the click, with no wait in between: the run has to take its key and
    // disable the card within the click, or a quick second click could start another.
    EXPECT_TRUE(m_act.isBusy(row.key));
    EXPECT_TRUE(bothDisabled());
    // A second start of the same word while the first runs is dropped.
    m_block->manage(row.key);

    ASSERT_TRUE(waitUntil([&] { return m_finishing; }));
    EXPECT_EQ(m_sentBeforeFinish, 1) << "the opener hears of it once the service has done it";
    EXPECT_TRUE(m_act.isBusy(row.key)) << "the run lasts until the page is told";
    EXPECT_TRUE(bothDisabled());
    // finish counts itself before the run lets go of its key, so both conditions are awaited.
    ASSERT_TRUE(waitUntil([&] { return m_finished == 1 && !m_act.isBusy(row.key); }));
    ASSERT_EQ(standin().count(row.path), 1);
    EXPECT_EQ(standin().last(row.path).method, row.method);
    EXPECT_EQ(m_reloads, 0);
    EXPECT_TRUE(m_act.failure().isEmpty());
    EXPECT_FALSE(m_block->confirmation());
}

// The two dialog starts lead to different requests: confirming sends DELETE to the project, while
// archiving instead sends the same POST as the card's archive button. An archived project can be
// deleted too, but has no row for archiving instead, since its dialog does not offer that.
INSTANTIATE_TEST_SUITE_P(Rows, ManagementRuns,
    testing::Values(RunCase {"archive", u"active"_s, Start::Button, u"project.archive"_s, u"archive"_s,
                        archivePath, "POST"},
        RunCase {
            "restore", u"archived"_s, Start::Button, u"project.restore"_s, u"restore"_s, restorePath, "POST"},
        RunCase {"deleteConfirmed", u"active"_s, Start::ConfirmDelete, u"project.delete.confirm"_s,
            u"delete"_s, projectPath, "DELETE"},
        RunCase {"deleteArchived", u"archived"_s, Start::ConfirmDelete, u"project.delete.confirm"_s,
            u"delete"_s, projectPath, "DELETE"},
        RunCase {"archiveInstead", u"active"_s, Start::ArchiveInstead, u"project.delete.archive"_s,
            u"archive"_s, archivePath, "POST"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ManagementTest, CancellingTheConfirmationSendsNothing)
{
    block();
    QPointer<ProjectDeleteDialog> dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->findChild<QPushButton *>(u"project.delete.archive"_s) == nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"project.delete.cancel"_s), Qt::LeftButton);
    // The dialog deletes itself once closed; its pointer clears then.
    ASSERT_TRUE(waitUntil([&] {
        // Ordinary event processing may leave a deleteLater() pending, so the deletions are
        // dispatched by hand; otherwise the wait could run out with the dialog closed but still
        // alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !m_block->confirmation();
    }));
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(m_act.busy().isEmpty());
    EXPECT_EQ(m_finished, 0);
    EXPECT_TRUE(bothEnabled());
}

TEST_F(ManagementTest, AnArchivedProjectIsNotOfferedArchiveInstead)
{
    block(u"archived"_s);
    ProjectDeleteDialog *dialog = openConfirmation();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->findChild<QPushButton *>(u"project.delete.archive"_s));
    dialog->reject();
}

// Keys are per word: a deletion confirmed while an archive runs still goes out, a second
// archive does not.
TEST_F(ManagementTest, OneRunPerWordDifferentWordsSideBySide)
{
    standin().delay(archivePath, 300, 1);
    standin().answer(archivePath, 200, R"({"ok":true})");
    standin().answer(projectPath, 200, R"({"ok":true})");
    block();
    m_block->manage(u"archive"_s);
    m_block->manage(u"archive"_s);
    m_block->manage(u"delete"_s);
    // Three calls leave two keys, because the second archive found its word taken. Each accepted
    // run then tells the opener once, which gives the 2 awaited below.
    EXPECT_EQ(m_act.busy(), (QSet<QString> {u"archive"_s, u"delete"_s}));
    ASSERT_TRUE(waitUntil([&] { return m_finished == 2 && m_act.busy().isEmpty(); }));
    EXPECT_EQ(standin().count(archivePath), 1);
    EXPECT_EQ(standin().count(projectPath), 1);
}

TEST_F(ManagementTest, SucceedsWithoutAnOpenerToTell)
{
    standin().answer(archivePath, 200, R"({"ok":true})");
    block(u"active"_s, false, false);
    QTest::mouseClick(button(u"project.archive"_s), Qt::LeftButton);
    // With no finish to await, the run has to end by itself and must not record a failure for the
    // missing callback.
    ASSERT_TRUE(waitUntil([&] { return m_act.busy().isEmpty(); }));
    EXPECT_EQ(standin().count(archivePath), 1);
    EXPECT_TRUE(m_act.failure().isEmpty());
}

// ---- failures stay on the page as its note

struct FailureCase
{
    const char *name;
    QString word;
    QString path;
    int status;
    QByteArray body;
    QString note;
};
class ManagementFailures : public ManagementTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ManagementFailures, LeaveThePageOpenWithTheNoteAndTheCardEnabled)
{
    const FailureCase &row = GetParam();
    standin().answer(row.path, row.status, row.body);
    // restore is offered for an archived project, so the card is put in the state from which the
    // word is really started.
    block(row.word == u"restore"_s ? u"archived"_s : u"active"_s);
    m_block->manage(row.word);
    EXPECT_TRUE(bothDisabled());
    ASSERT_TRUE(waitUntil([&] { return m_act.busy().isEmpty(); }));
    EXPECT_EQ(m_act.failure(), row.note);
    // Neither callback may run: finishing would tell the opener of something that did not happen.
    EXPECT_EQ(m_finished, 0);
    EXPECT_EQ(m_reloads, 0);
    EXPECT_TRUE(bothEnabled());
    EXPECT_TRUE(m_block->isVisible());
}

// The note is the app's own sentence for the known 409 refusal, the service's detail when it sends
// one, and HTTP with the status when the body is empty.
INSTANTIATE_TEST_SUITE_P(Rows, ManagementFailures,
    testing::Values(
        FailureCase {"runningWork", u"delete"_s, projectPath, 409, R"({"error":"project_has_running_work"})",
            u"This project has work running right now. Let it finish, then delete."_s},
        FailureCase {"reason", u"archive"_s, archivePath, 400, R"({"detail":"Project is shared"})",
            u"Project is shared"_s},
        FailureCase {"noReason", u"restore"_s, restorePath, 500, "", u"HTTP 500"_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_management_test_file
