#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "kit/title_bar.h"
#include "net/screen.h"
#include "app/placeholder_page.h"
#include "app/session.h"
#include "kit/symbol_view.h"
#include "work/detail/project_deletion_dialog.h"
#include "work/detail/project_detail.h"
#include "work/projects/project_draft_sheet.h"
#include "work/projects/project_favorites.h"
#include "work/projects/project_inbox.h"
#include "work/detail/project_manage.h"
#include "work/detail/project_workspace_picker.h"
#include "work/projects/projects_view.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace projects_view_test_file {

namespace {

const QString projectsPath = u"webapi/projects"_s;

// The id, workspace and title given here win over the same keys in more. Without a workspace the
// key is left out altogether, which is how a project in no workspace is written.
QJsonObject project(qint64 id, std::optional<qint64> workspace, const QString &title, QJsonObject more = {})
{
    more.insert(u"id"_s, id);
    if (workspace)
        more.insert(u"workspace_id"_s, *workspace);
    more.insert(u"title"_s, title);
    // A default only: archivedProject() passes its own status through more, and it must survive.
    if (!more.contains(u"status"_s))
        more.insert(u"status"_s, u"active"_s);
    return more;
}

QJsonObject archivedProject(qint64 id, qint64 workspace, const QString &title)
{
    return project(id, workspace, title, {{u"status"_s, u"archived"_s}});
}

// The first entry, 1, is the one the page falls back to when nothing usable is stored. The id -1
// stands for projects shared by others, where a joined project appears.
QJsonArray workspaces()
{
    return {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Personal projects"_s}},
        QJsonObject {{u"id"_s, 2}, {u"name"_s, u"Garden"_s}},
        QJsonObject {{u"id"_s, -1}, {u"name"_s, u"Shared with me"_s}}};
}

// The two ids have different uses: the invitation's own id is in the path its answer is sent to,
// while projectId is the project that is listed after joining.
QJsonObject invite(qint64 id, qint64 projectId, const QString &title)
{
    return {{u"id"_s, id}, {u"project_id"_s, projectId}, {u"project_title"_s, title},
        {u"project_summary"_s, u"Weekly numbers for the shop"_s},
        {u"from"_s, QJsonObject {{u"name"_s, u"Dana"_s}, {u"username"_s, u"dana"_s}}}};
}

// The workspaces are the same three in every page built here, so a test that needs a shorter list
// has to write its page out by hand.
QByteArray pageOf(const QJsonArray &projects, const QJsonArray &archived = {}, const QJsonArray &invites = {})
{
    return QJsonDocument(QJsonObject {{u"projects"_s, projects}, {u"archived"_s, archived},
                             {u"workspaces"_s, workspaces()}, {u"invites"_s, invites}})
        .toJson(QJsonDocument::Compact);
}

// The page most tests start from: two active projects and one archived in workspace 1, one
// active in workspace 2, one in no workspace.
QByteArray usualPage(const QJsonArray &invites = {})
{
    // The order matters to the callers: projects.at(1) is project 12, and tests pass it by that
    // index to manage() and confirmDelete().
    return pageOf({project(11, 1, u"Roof repair"_s), project(12, 1, u"Garden shed"_s),
                      project(21, 2, u"Tomatoes"_s), project(30, std::nullopt, u"Nowhere"_s)},
        {archivedProject(13, 1, u"Old fence"_s)}, invites);
}

QString storedIn(const QString &file, const QString &key)
{
    // Read as the app would after a restart: a fresh settings object over the same file.
    QSettings fresh(file, QSettings::IniFormat);
    // Compared as text, so a value gives the same result whether it was written as a number or as
    // a string.
    return fresh.value(key).toString();
}

class ProjectsViewTest : public StandinTest
{
protected:
    // The settings file and the environment are set before any page exists, because the page takes
    // its starting state from them. Two sign-ins follow: one for the fixture's requests and one
    // for the shared session.
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        m_settings = dataFolder() + u"/defaults.ini"_s;
        Defaults::useFileForTesting(m_settings);
        qunsetenv("QV_ARCHIVED");
        ProjectInbox::shared().resetForTesting();
        signIn();
        run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s)); // the inbox follows the session's user
    }
    void TearDown() override
    {
        // The page goes first, while the session, the inbox and the settings it works with are
        // still in place.
        m_stack.reset();
        qunsetenv("QV_ARCHIVED");
        ProjectInbox::shared().resetForTesting();
        Session::resetForTesting();
        // A jump request that no page took would otherwise stay in the shared object and be met by
        // a later test.
        ProjectJump::shared().setWorkspace(std::nullopt);
        ProjectJump::shared().setProject(std::nullopt);
        // Static, so the folder outlives this test: the settings need a valid file to point at
        // after the test's own data folder is gone.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        // The language and the layout direction hold for the whole application. Without this, the
        // test in Hebrew would leave the later ones comparing English texts with Hebrew ones.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    // The page in a page stack as the shell shows it.
    ProjectsView &open(bool show = true)
    {
        m_stack.reset();
        m_view = new ProjectsView;
        // The stack takes the view over; m_view is a plain pointer for reaching it and is not
        // deleted here.
        m_stack = std::make_unique<PageStack>(m_view, ProjectsView::title(), u"projects"_s);
        m_stack->resize(560, 900);
        if (show)
            m_stack->show();
        return *m_view;
    }
    PageStack &stack() { return *m_stack; }
    ProjectsView &view() { return *m_view; }
    // Gives null when no widget has the name, so a caller must check the result or wait until the
    // widget exists.
    template <typename T = QWidget> T *find(const QString &name) { return m_stack->findChild<T *>(name); }
    QAbstractButton *row(qint64 id) { return find<QAbstractButton>(u"project.row."_s + QString::number(id)); }
    // The row is looked up anew in each round, because its widget may not exist yet and a row
    // widget can be reused for another project.
    bool rowShown(qint64 id)
    {
        return waitUntil([&] { return row(id) && row(id)->isVisible(); });
    }
    // The ids of the rows shown, top to bottom.
    QList<qint64> shownRows()
    {
        // Positions are taken relative to the stack, since rows may have different parents and
        // their own y values could not be compared. Sorting the pairs orders them by y first;
        // "project.row.13" at the lowest place gives 13 as the last id.
        QList<std::pair<int, qint64>> placed;
        for (auto *button : m_stack->findChildren<QAbstractButton *>()) {
            if (!button->objectName().startsWith(u"project.row."_s) || !button->isVisible())
                continue;
            placed.append({button->mapTo(m_stack.get(), QPoint()).y(),
                button->objectName().mid(QStringLiteral("project.row.").size()).toLongLong()});
        }
        std::sort(placed.begin(), placed.end());
        QList<qint64> ids;
        for (const auto &[y, id] : placed)
            ids.append(id);
        return ids;
    }
    // The row's context menu, as a secondary click opens it.
    QMenu *menuOf(qint64 id)
    {
        QAbstractButton *button = row(id);
        if (!button)
            return nullptr;
        QContextMenuEvent event(
            QContextMenuEvent::Mouse, QPoint(20, 10), button->mapToGlobal(QPoint(20, 10)));
        // sendEvent handles the event before it returns, so a menu opened by it can be looked for
        // at once.
        QCoreApplication::sendEvent(button, &event);
        QMenu *menu = nullptr;
        // A menu closed earlier may still be a child of the row under the same name, so the
        // visible one is taken. The result is null when no menu opened.
        for (QMenu *candidate : button->findChildren<QMenu *>(u"project.menu"_s)) {
            if (candidate->isVisible())
                menu = candidate;
        }
        return menu;
    }
    // Null for a missing entry is a result the tests use: an active project must have no restore
    // entry and an archived one no archive entry.
    QAction *item(QMenu *menu, const QString &name)
    {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == name)
                return action;
        }
        return nullptr;
    }
    void pickWorkspace(qint64 id)
    {
        auto *box = find<QComboBox>(u"workspace.picker"_s);
        ASSERT_TRUE(box);
        // The entries come with the loaded page, so the id may be missing from the box at first;
        // findData gives -1 until then.
        ASSERT_TRUE(waitUntil([&] { return box->findData(id) >= 0; }));
        box->setCurrentIndex(box->findData(id));
        // QComboBox emits activated when the user chooses, not when setCurrentIndex is called, so
        // the signal is sent by hand to make this count as a choice.
        Q_EMIT box->activated(box->findData(id));
    }
    // The confirmation on screen; one that is closing may linger until the loop deletes it.
    ProjectDeleteDialog *confirmation()
    {
        for (auto *dialog : m_stack->findChildren<ProjectDeleteDialog *>(u"project.delete.dialog"_s)) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }
    // Reads the file and not the page, so it proves what would be there after a restart. The key
    // ends in the user's name, as in "project.workspace.demo".
    QString stored(const QString &user = u"demo"_s)
    {
        return storedIn(m_settings, u"project.workspace."_s + user);
    }

    QString m_settings;
    std::unique_ptr<PageStack> m_stack;
    // Valid from open() until the stack is reset, which destroys the view.
    ProjectsView *m_view = nullptr;
};

// ---- what one workspace shows

struct WorkspaceCase
{
    const char *name;
    QString stored;
    QList<qint64> rows;
    bool placeholder;
    // Without a value the header must be hidden; with one it must be visible and carry exactly
    // this text.
    std::optional<QString> archivedHeader;
};
class ProjectsWorkspaceRows : public ProjectsViewTest, public testing::WithParamInterface<WorkspaceCase>
{
};

TEST_P(ProjectsWorkspaceRows, ListsTheWorkspacesProjectsInPageOrder)
{
    const WorkspaceCase &row = GetParam();
    // Projects of different workspaces are interleaved, so the rows must be filtered without
    // changing their order: workspace 1 gives 11 then 12 although 21 stands between them. Projects
    // 30 and 31 have no workspace and appear in no case; "Archived (2)" counts 13 and 14 and
    // leaves 31 out.
    standin().setPage(projectsPath,
        pageOf({project(11, 1, u"Roof repair"_s), project(21, 2, u"Tomatoes"_s),
                   project(12, 1, u"Garden shed"_s), project(30, std::nullopt, u"Nowhere"_s),
                   project(41, -1, u"Dana's shop"_s)},
            {archivedProject(13, 1, u"Old fence"_s), archivedProject(14, 1, u"Old gate"_s),
                archivedProject(23, 3, u"Hives"_s),
                project(31, std::nullopt, u"Lost"_s, {{u"status"_s, u"archived"_s}})}));
    Defaults::set(u"project.workspace.demo"_s, row.stored);
    open();
    // Needed for the case without rows: before the first reply the page shows none either, so the
    // comparison below would hold at once and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return !view().feed().loading() && view().feed().value(); }));
    ASSERT_TRUE(waitUntil([&] { return shownRows() == row.rows; })) << shownRows().size();
    EXPECT_EQ(find(u"projects.empty"_s)->isVisible(), row.placeholder);
    auto *header = find<QAbstractButton>(u"project.archived.section"_s);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->isVisible(), bool(row.archivedHeader));
    if (row.archivedHeader) {
        EXPECT_EQ(header->accessibleName(), *row.archivedHeader);
    }
    // A new project goes into the workspace shown.
    EXPECT_TRUE(find<QAbstractButton>(u"project.new"_s)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Workspaces, ProjectsWorkspaceRows,
    testing::Values(WorkspaceCase {"personal", u"1"_s, {11, 12}, false, u"Archived (2)"_s},
        WorkspaceCase {"garden", u"2"_s, {21}, false, std::nullopt},
        WorkspaceCase {"sharedWithMe", u"-1"_s, {41}, false, std::nullopt},
        // An archive with nothing active: the placeholder, then the header.
        WorkspaceCase {"onlyArchived", u"3"_s, {}, true, u"Archived (1)"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the archived section at start

struct ArchivedAtStartCase
{
    const char *name;
    // Keeps a variable that is not set apart from one that is set but empty; both must leave the
    // section closed.
    std::optional<QByteArray> value;
    bool shown;
};
class ProjectsArchivedAtStart : public testing::TestWithParam<ArchivedAtStartCase>
{
};

TEST_P(ProjectsArchivedAtStart, OpensOnlyForExactlyOne)
{
    if (GetParam().value)
        qputenv("QV_ARCHIVED", *GetParam().value);
    else
        qunsetenv("QV_ARCHIVED");
    // The variable is read while the view is being built. It is removed before the check, so the
    // answer has to come from what the view remembered.
    const ProjectsView view;
    qunsetenv("QV_ARCHIVED");
    EXPECT_EQ(view.showsArchived(), GetParam().shown);
}

// "01" and " 1" would both pass if the value were read as a number, so these rows hold the page to
// the exact text "1".
INSTANTIATE_TEST_SUITE_P(Values, ProjectsArchivedAtStart,
    testing::Values(ArchivedAtStartCase {"one", QByteArray("1"), true},
        ArchivedAtStartCase {"unset", std::nullopt, false},
        ArchivedAtStartCase {"empty", QByteArray(""), false},
        ArchivedAtStartCase {"word", QByteArray("true"), false},
        ArchivedAtStartCase {"zeroOne", QByteArray("01"), false},
        ArchivedAtStartCase {"blankBefore", QByteArray(" 1"), false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the page

TEST_F(ProjectsViewTest, TheArchivedHeaderOpensAndClosesItsRows)
{
    standin().setPage(projectsPath, usualPage());
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(11));
    QAbstractButton *header = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        header = find<QAbstractButton>(u"project.archived.section"_s);
        return header && header->isVisible();
    }));
    // A closed section may have no widget for the row or a hidden one; both count as not shown.
    EXPECT_FALSE(row(13) && row(13)->isVisible());
    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_TRUE(rowShown(13));
    EXPECT_EQ(shownRows(), (QList<qint64> {11, 12, 13}));
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !(row(13) && row(13)->isVisible()); }));
}

TEST_F(ProjectsViewTest, TheWorkspaceIsStoredPerUser)
{
    standin().setPage(projectsPath, usualPage());
    Defaults::set(u"project.workspace.demo"_s, 2);
    open();
    ASSERT_TRUE(rowShown(21));
    EXPECT_EQ(view().workspace(), 2);

    pickWorkspace(1);
    ASSERT_TRUE(rowShown(11));
    EXPECT_EQ(stored(), u"1"_s);
    EXPECT_FALSE(row(21) && row(21)->isVisible());

    // Another user on the same device has nothing stored: the picker settles on the first
    // workspace, stored for that user alone.
    signIn(u"member"_s);
    // A new page is opened for the new user, who has no stored choice. The file still holds the
    // first user's, and the checks below see to it that the two do not mix.
    open();
    ASSERT_TRUE(waitUntil([&] { return view().workspace() == 1; }));
    EXPECT_EQ(stored(u"member"_s), u"1"_s);
    pickWorkspace(2);
    EXPECT_EQ(stored(u"member"_s), u"2"_s);
    EXPECT_EQ(stored(u"demo"_s), u"1"_s);

    // Back as the first user, after a restart's reading of the settings (text, not a number).
    signIn(u"demo"_s);
    Defaults::useFileForTesting(m_settings);
    open();
    ASSERT_TRUE(rowShown(11));
    EXPECT_EQ(view().workspace(), 1);
}

// Signed out, a choice used to be stored under "project.workspace.", a key of no account.
TEST_F(ProjectsViewTest, SignedOutAChoiceIsStoredForNoAccount)
{
    standin().setPage(projectsPath, usualPage());
    open();
    ASSERT_TRUE(rowShown(11));
    // The user is cleared while the page stays open, so the choice is made with no name to store
    // it under. It must still take effect on the page, and the key with nothing after its last dot
    // must not appear.
    session().user.clear();
    view().setWorkspace(2);
    EXPECT_EQ(view().workspace(), 2);
    EXPECT_FALSE(Defaults::contains(u"project.workspace."_s));
}

// No workspace has the id 99. The fallback is also written back, so the stored value becomes 1 and
// does not stay at 99.
TEST_F(ProjectsViewTest, AStoredWorkspaceThatIsGoneFallsBackToTheFirst)
{
    standin().setPage(projectsPath, usualPage());
    Defaults::set(u"project.workspace.demo"_s, 99);
    open();
    ASSERT_TRUE(waitUntil([&] { return view().workspace() == 1; }));
    ASSERT_TRUE(rowShown(11));
    EXPECT_EQ(stored(), u"1"_s);
}

TEST_F(ProjectsViewTest, PollsEvery30SecondsWhileShown)
{
    // Every wait asked of the clock, with how often the page had been asked for as it began.
    QList<std::pair<double, int>> waits;
    const ClockWatch clockWatch([&](double seconds) {
        waits.append({seconds, standin().count(projectsPath)});
    });
    // Gives, for each 30 s wait begun since position from, how many times the page had been asked
    // for by then. This tells a load followed by a wait from a wait followed by a load.
    const auto polls = [&](qsizetype from) {
        QList<int> asked;
        for (qsizetype i = from; i < waits.size(); ++i) {
            if (waits[i].first == 30.0)
                asked.append(waits[i].second);
        }
        return asked;
    };
    standin().setPage(projectsPath, usualPage());
    Defaults::set(u"project.workspace.demo"_s, 1);
    ProjectsView &page = open();
    ASSERT_TRUE(rowShown(11));
    ASSERT_TRUE(waitUntil([&] { return page.feed().watching(); }));
    EXPECT_FALSE(polls(0).isEmpty());
    // 30 s are 300 ms on the test clock: the next poll comes on its own.
    const int loaded = standin().count(projectsPath);
    ASSERT_TRUE(waitUntil([&] { return standin().count(projectsPath) > loaded; }));

    // Gone from the screen (a project's screen over it, or another page): no more polls.
    page.open(11, u"Roof repair"_s);
    ASSERT_EQ(stack().depth(), 1);
    EXPECT_FALSE(page.feed().watching());
    const int hidden = standin().count(projectsPath);
    // Two whole poll intervals pass, about 600 ms of real time, so a poll still running would have
    // raised the count.
    quietAfter(standin(), 2 * 30.0);
    EXPECT_EQ(standin().count(projectsPath), hidden);

    // Back on screen: loaded at once, before the first wait of the polls that follow.
    const qsizetype back = waits.size();
    // The position in waits is noted before the pop, so waits from before are left out. If the
    // page waited first and loaded afterwards, the first count would equal hidden and the check
    // below would fail.
    stack().pop();
    ASSERT_TRUE(waitUntil([&] { return page.feed().watching() && !polls(back).isEmpty(); }));
    EXPECT_GT(polls(back).first(), hidden);

    // Hiding the whole stack must end the polling just as covering the page does.
    stack().hide();
    EXPECT_FALSE(page.feed().watching());
    const int left = standin().count(projectsPath);
    quietAfter(standin(), 2 * 30.0);
    EXPECT_EQ(standin().count(projectsPath), left);
}

TEST_F(ProjectsViewTest, ARowOpensItsProjectScreen)
{
    standin().setPage(projectsPath, usualPage());
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(12));
    // The point lies near the row's leading edge, well away from the star at the trailing corner,
    // which takes clicks for itself and opens nothing.
    QTest::mouseClick(row(12), Qt::LeftButton, {}, QPoint(40, 12));
    ASSERT_EQ(stack().depth(), 1);
    auto *page = qobject_cast<ProjectDetail *>(stack().current());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->id(), 12);
    EXPECT_EQ(page->objectName(), u"page.project.12"_s);
    EXPECT_EQ(stack().title(), u"Garden shed"_s);
}

// The project's screen heads itself: its bar over the page carries only the way back, so the
// title shows once, and the project's name once, in its header.
TEST_F(ProjectsViewTest, AProjectScreenShowsItsTitleOnce)
{
    standin().setPage(projectsPath, usualPage());
    standin().setPage(u"webapi/projects/12"_s, R"({"project":{"id":12,"title":"Garden shed"}})");
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(12));
    QTest::mouseClick(row(12), Qt::LeftButton, {}, QPoint(40, 12));
    ASSERT_EQ(stack().depth(), 1);
    QWidget *page = stack().current();
    // The header is filled from the project's own reply, so the titles are gathered only once it
    // shows the name.
    ASSERT_TRUE(waitUntil([&] {
        auto *heading = page->findChild<QLabel *>(u"project.head.title"_s);
        return heading && heading->isVisible() && heading->text() == u"Garden shed"_s;
    }));
    // The titles over the page: the stack's bar and every bar inside the page, then the header.
    QStringList titles;
    // Missing and hidden labels are passed over, so the list holds the titles a user would see.
    const auto note = [&titles](QLabel *label) {
        if (label && label->isVisible())
            titles.append(label->text());
    };
    note(m_stack->findChild<QLabel *>(u"projects.title"_s));
    for (TitleBar *bar : page->findChildren<TitleBar *>())
        note(bar->titleLabel());
    note(page->findChild<QLabel *>(u"project.head.title"_s));
    // Comparing the whole list catches a repeated title as well as a missing one: the bar gives
    // "Project", the header gives the name, and a third visible title would fail.
    EXPECT_EQ(titles, (QStringList {u"Project"_s, u"Garden shed"_s}));
    // The project still names the way back from a page pushed over it.
    EXPECT_EQ(stack().title(), u"Garden shed"_s);
}

// ---- invitations

struct AnswerCase
{
    const char *name;
    const char *button;
    bool accept;
    // Joining moves the page to the shared projects, -1; declining leaves it on workspace 2, which
    // was stored before.
    qint64 workspaceAfter;
};
class ProjectsInviteAnswer : public ProjectsViewTest, public testing::WithParamInterface<AnswerCase>
{
};

// The server's page is changed before the click, so the reload that follows the answer no longer
// brings the invitation. For a join it also brings project 77 in the shared workspace, and the
// page must switch there and store the choice.
TEST_P(ProjectsInviteAnswer, ReloadsAndSwitchesOnlyAfterJoining)
{
    const AnswerCase &row = GetParam();
    standin().setPage(projectsPath, usualPage({invite(5, 77, u"Dana's shop"_s)}));
    standin().answer(u"webapi/collab/invites/5"_s, 200, "{}");
    Defaults::set(u"project.workspace.demo"_s, 2);
    open();
    ASSERT_TRUE(rowShown(21));
    // Looked up until shown: the invitations may come with a later page than the rows.
    QAbstractButton *button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        button = find<QAbstractButton>(QString::fromLatin1(row.button));
        return button && button->isVisible();
    }));

    // What the service holds once the answer is taken.
    QJsonArray projects {project(21, 2, u"Tomatoes"_s)};
    if (row.accept)
        projects.append(
            project(77, -1, u"Dana's shop"_s, {{u"team"_s, QJsonObject {{u"role"_s, u"member"_s}}}}));
    standin().setPage(projectsPath, pageOf(projects));
    const int before = standin().count(projectsPath);
    QTest::mouseClick(button, Qt::LeftButton);

    // The invitation's widget may be deleted or just hidden once it is answered, and either will
    // do.
    ASSERT_TRUE(
        waitUntil([&] { return !find(u"project.invite"_s) || !find(u"project.invite"_s)->isVisible(); }));
    EXPECT_GT(standin().count(projectsPath), before);
    const QJsonObject sent
        = QJsonDocument::fromJson(standin().last(u"webapi/collab/invites/5"_s).body).object();
    EXPECT_EQ(sent.value(u"accept"_s), QJsonValue(row.accept));
    ASSERT_TRUE(waitUntil([&] { return view().workspace() == row.workspaceAfter; }));
    EXPECT_EQ(stored(), QString::number(row.workspaceAfter));
    if (row.accept) {
        EXPECT_TRUE(rowShown(77));
        // The picker must show the new workspace too, not just the list beneath it.
        EXPECT_EQ(find<QComboBox>(u"workspace.picker"_s)->currentData().toLongLong(), -1);
    } else {
        EXPECT_TRUE(rowShown(21));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ProjectsInviteAnswer,
    testing::Values(AnswerCase {"join", "project.invite.accept", true, -1},
        AnswerCase {"decline", "project.invite.decline", false, 2}),
    [](const auto &row) { return std::string(row.param.name); });

// A reload that lands while the answer is on its way drops the invitation's card, since the
// service lists it no more; the page still switches to the shared projects once the answer returns.
TEST_F(ProjectsViewTest, AJoinWhoseCardAReloadDroppedStillSwitches)
{
    const QString answerPath = u"webapi/collab/invites/5"_s;
    standin().setPage(projectsPath, usualPage({invite(5, 77, u"Dana's shop"_s)}));
    standin().answer(answerPath, 200, "{}");
    // Holds the answer back so that a poll can land while it is still on its way; releaseHeld()
    // lets it go below.
    standin().delay(answerPath, 45000);
    Defaults::set(u"project.workspace.demo"_s, 2);
    open();
    ASSERT_TRUE(rowShown(21));
    QAbstractButton *button = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        button = find<QAbstractButton>(u"project.invite.accept"_s);
        return button && button->isVisible();
    }));
    // The QPointer turns null when the widget is deleted, and that is how the test learns that a
    // reload dropped the card. A plain pointer would keep its old value.
    const QPointer<QWidget> card = find(u"project.invite"_s);
    ASSERT_TRUE(card);
    standin().setPage(projectsPath,
        pageOf({project(21, 2, u"Tomatoes"_s),
            project(77, -1, u"Dana's shop"_s, {{u"team"_s, QJsonObject {{u"role"_s, u"member"_s}}}})}));
    QTest::mouseClick(button, Qt::LeftButton);
    // The answer must have reached the server before the card goes, or the test would not cover a
    // reply that returns after its card is gone.
    ASSERT_TRUE(waitUntil([&] { return standin().count(answerPath) == 1; }));
    // The page's next poll brings the page without the invitation.
    ASSERT_TRUE(waitUntil([&] { return !card; }));
    standin().releaseHeld();
    EXPECT_TRUE(waitUntil([&] { return view().workspace() == ProjectWorkspacePicker::sharedWithMe; }));
    EXPECT_TRUE(rowShown(77));
}

// A first invitation: the page the picker loaded had no shared workspace yet, so only the page
// after the answer lists it, and the picker must follow that page, not an earlier copy.
TEST_F(ProjectsViewTest, JoiningTheFirstSharedProjectShowsTheSharedWorkspaceInThePicker)
{
    // Made before the page opens, so it counts the replies from the first one on and can be
    // compared with the server's count of requests.
    const RepliesReceived replies;
    const QJsonArray ownWorkspaces {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Personal projects"_s}}};
    // Written out by hand because pageOf() would list the shared workspace from the start. It has
    // no archived list at all, and the page loads without it.
    standin().setPage(projectsPath,
        QJsonDocument(QJsonObject {{u"projects"_s, QJsonArray {project(11, 1, u"Roof repair"_s)}},
                          {u"workspaces"_s, ownWorkspaces},
                          {u"invites"_s, QJsonArray {invite(5, 77, u"Dana's shop"_s)}}})
            .toJson(QJsonDocument::Compact));
    standin().answer(u"webapi/collab/invites/5"_s, 200, "{}");
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(11));
    auto *combo = find<QComboBox>(u"workspace.picker"_s);
    ASSERT_TRUE(combo);
    // Fixes the starting point: the picker knows one workspace, so -1 can come only from a later
    // page.
    ASSERT_TRUE(waitUntil([&] { return combo->count() == 1; }));

    standin().setPage(projectsPath,
        pageOf({project(11, 1, u"Roof repair"_s),
            project(77, -1, u"Dana's shop"_s, {{u"team"_s, QJsonObject {{u"role"_s, u"member"_s}}}})}));
    auto *join = find<QAbstractButton>(u"project.invite.accept"_s);
    ASSERT_TRUE(join);
    QTest::mouseClick(join, Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return view().workspace() == -1 && rowShown(77); }));
    EXPECT_TRUE(waitUntil([&] { return combo->currentData().toLongLong() == -1; }));
    // Nothing that lands later takes the choice back: every page asked for has been handed on.
    ASSERT_TRUE(waitUntil([&] { return replies.count(projectsPath) == standin().count(projectsPath); }));
    EXPECT_EQ(view().workspace(), -1);
    // Checked again after the last reply: an older page that arrives late does not know the shared
    // workspace and could push the choice back to the first one.
    EXPECT_EQ(stored(), u"-1"_s);
}

// ---- the row menu

TEST_F(ProjectsViewTest, ArchiveAndRestoreRunAtOnceAndReload)
{
    standin().setPage(projectsPath, usualPage());
    standin().answer(u"webapi/projects/12/archive"_s, 200, "{}");
    standin().answer(u"webapi/projects/13/restore"_s, 200, "{}");
    Defaults::set(u"project.workspace.demo"_s, 1);
    // Set before open(), since the page reads it while being built; the archived row 13 then shows
    // without a click on the header.
    qputenv("QV_ARCHIVED", "1");
    open();
    ASSERT_TRUE(rowShown(13));

    QMenu *active = menuOf(12);
    ASSERT_TRUE(active);
    EXPECT_TRUE(item(active, u"project.archive"_s));
    EXPECT_FALSE(item(active, u"project.restore"_s));
    ASSERT_TRUE(item(active, u"project.delete"_s));
    EXPECT_EQ(item(active, u"project.archive"_s)->text(), u"Archive project"_s);
    int before = standin().count(projectsPath);
    item(active, u"project.archive"_s)->trigger();
    // Triggering an action from code does not close its menu as a click would, so the menu is
    // closed by hand.
    active->close();
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/projects/12/archive"_s) == 1; }));
    EXPECT_EQ(standin().last(u"webapi/projects/12/archive"_s).method, QByteArray("POST"));
    EXPECT_EQ(standin().last(u"webapi/projects/12/archive"_s).body, QByteArray("{}"));
    // The server's page stays the same, so the rows do not move; the proof of the reload is the
    // higher number of requests. For the same reason project 13 is still archived and can be
    // restored next.
    EXPECT_TRUE(waitUntil([&] { return standin().count(projectsPath) > before; }));

    QMenu *archived = menuOf(13);
    ASSERT_TRUE(archived);
    EXPECT_FALSE(item(archived, u"project.archive"_s));
    ASSERT_TRUE(item(archived, u"project.restore"_s));
    EXPECT_EQ(item(archived, u"project.restore"_s)->text(), u"Restore project"_s);
    before = standin().count(projectsPath);
    item(archived, u"project.restore"_s)->trigger();
    archived->close();
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/projects/13/restore"_s) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return standin().count(projectsPath) > before; }));
    EXPECT_TRUE(view().act().failure().isEmpty());
}

TEST_F(ProjectsViewTest, ArchivingTwiceQuicklySendsOneRequest)
{
    standin().setPage(projectsPath, usualPage());
    standin().answer(u"webapi/projects/12/archive"_s, 200, "{}");
    // Keeps the first request on its way while the second call is made, which is the moment a
    // double request could arise.
    standin().delay(u"webapi/projects/12/archive"_s, 300);
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(12));
    view().manage(u"archive"_s, view().feed().value()->projects.at(1));
    view().manage(u"archive"_s, view().feed().value()->projects.at(1));
    // The count is read once nothing is busy any more, so a second request that had merely been
    // queued behind the first would be seen too.
    ASSERT_TRUE(waitUntil([&] { return view().act().busy().isEmpty(); }));
    EXPECT_EQ(standin().count(u"webapi/projects/12/archive"_s), 1);
}

TEST_F(ProjectsViewTest, DeleteOnlyAsksUntilConfirmed)
{
    standin().setPage(projectsPath, usualPage());
    standin().answer(u"webapi/projects/12"_s, 200, "{}");
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(12));

    QMenu *menu = menuOf(12);
    ASSERT_TRUE(menu);
    item(menu, u"project.delete"_s)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return confirmation(); }));
    ProjectDeleteDialog *dialog = confirmation();
    ASSERT_TRUE(view().deleting());
    EXPECT_EQ(view().deleting()->id, 12);
    // The delete request and the project's own page share this path, so 0 means that neither has
    // been asked for.
    EXPECT_EQ(standin().count(u"webapi/projects/12"_s), 0);

    // Cancel: nothing sent, nothing pending.
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"project.delete.cancel"_s), Qt::LeftButton);
    // deleting() holds the project the question is about and must be empty again after a cancel,
    // or a later confirmation could act on the wrong one.
    ASSERT_TRUE(waitUntil([&] { return !view().deleting(); }));
    EXPECT_EQ(standin().count(u"webapi/projects/12"_s), 0);

    menu = menuOf(12);
    ASSERT_TRUE(menu);
    item(menu, u"project.delete"_s)->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return confirmation(); }));
    // Looked up afresh, because the pointer from the first round belongs to a dialog that was
    // closed and may be deleted.
    dialog = confirmation();
    const int before = standin().count(projectsPath);
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"project.delete.confirm"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/projects/12"_s) == 1; }));
    const Standin::Seen sent = standin().last(u"webapi/projects/12"_s);
    EXPECT_EQ(sent.method, QByteArray("DELETE"));
    // The request carries confirm=delete in its query besides using the DELETE method, and both
    // are checked.
    EXPECT_EQ(sent.queryItem(u"confirm"_s), u"delete"_s);
    EXPECT_TRUE(waitUntil([&] { return standin().count(projectsPath) > before; }));
    EXPECT_FALSE(view().deleting());
}

TEST_F(ProjectsViewTest, ArchiveInsteadArchives)
{
    standin().setPage(projectsPath, usualPage());
    standin().answer(u"webapi/projects/12/archive"_s, 200, "{}");
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(12));
    // Opens the dialog directly, without the row menu, which the test before has covered.
    view().confirmDelete(view().feed().value()->projects.at(1));
    ASSERT_TRUE(waitUntil([&] { return confirmation(); }));
    ProjectDeleteDialog *dialog = confirmation();
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"project.delete.archive"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return standin().count(u"webapi/projects/12/archive"_s) == 1; }));
    // Archiving uses a longer path, so it does not count here; a 0 shows that no delete was sent
    // along with it.
    EXPECT_EQ(standin().count(u"webapi/projects/12"_s), 0);
}

struct RefusalCase
{
    const char *name;
    QString path;
    QString action;
    int status;
    QByteArray body;
    // The exact text the page must show for this status and body.
    QString note;
};
class ProjectsManageFailure : public ProjectsViewTest, public testing::WithParamInterface<RefusalCase>
{
};

// A refused action must tell the user why and still reload, as the page cannot know what state the
// server was left in. It calls manage() directly, so a delete is sent here without a confirmation.
TEST_P(ProjectsManageFailure, ShowsAsThePagesNoteAndReloads)
{
    const RefusalCase &refusal = GetParam();
    standin().setPage(projectsPath, usualPage());
    standin().answer(refusal.path, refusal.status, refusal.body);
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(12));
    const int before = standin().count(projectsPath);
    view().manage(refusal.action, view().feed().value()->projects.at(1));
    // Looked up once without waiting, so the label has to exist in the page before there is
    // anything to show; only its visibility is waited for.
    auto *note = find<QLabel>(u"screen.note"_s);
    ASSERT_TRUE(note);
    ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
    EXPECT_EQ(note->text(), refusal.note);
    EXPECT_TRUE(waitUntil([&] { return standin().count(projectsPath) > before; }));
    // The rows stay; only the note tells.
    EXPECT_TRUE(row(12)->isVisible());
}

// The order of preference for the text: the server's detail when there is one, then the page's own
// sentence for a known error code, and the bare status, as in "HTTP 503", when the body is empty.
INSTANTIATE_TEST_SUITE_P(Refusals, ProjectsManageFailure,
    testing::Values(RefusalCase {"runningWorkWithoutDetail", u"webapi/projects/12"_s, u"delete"_s, 409,
                        R"({"error":"project_has_running_work"})",
                        u"This project has work running right now. Let it finish, then delete."_s},
        RefusalCase {"runningWorkWithDetail", u"webapi/projects/12"_s, u"delete"_s, 409,
            R"({"error":"project_has_running_work","detail":"Two runs are still going."})",
            u"Two runs are still going."_s},
        RefusalCase {"archiveRefused", u"webapi/projects/12/archive"_s, u"archive"_s, 500,
            R"({"detail":"Archive is resting"})", u"Archive is resting"_s},
        RefusalCase {"bareStatus", u"webapi/projects/12/archive"_s, u"archive"_s, 503, "", u"HTTP 503"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- bad pages

TEST_F(ProjectsViewTest, AMalformedProjectFailsTheLoadAndTheNextGoodLoadShowsRows)
{
    // One project without an id: the whole page is refused, and nothing half-read is shown.
    const QByteArray malformed = pageOf(
        {project(11, 1, u"Roof repair"_s), QJsonObject {{u"workspace_id"_s, 1}, {u"title"_s, u"No id"_s}}});
    standin().setPage(projectsPath, malformed);
    Defaults::set(u"project.workspace.demo"_s, 1);
    ProjectsView &page = open();
    const auto failure = [&] { return find<QLabel>(u"screen.failure"_s); };
    ASSERT_TRUE(waitUntil([&] { return failure() && failure()->isVisible(); }));
    EXPECT_TRUE(failure()->text().startsWith(u"The server answered in an unexpected shape"_s))
        << failure()->text().toStdString();
    // Project 11 is well formed in the refused page, yet it must not show: one bad entry rejects
    // all of it.
    EXPECT_FALSE(row(11) && row(11)->isVisible());

    standin().setPage(projectsPath, usualPage());
    // Refreshes at once instead of waiting for the next poll.
    run(page.findChild<Screen *>()->refresh());
    ASSERT_TRUE(rowShown(11));
    EXPECT_FALSE(failure() && failure()->isVisible());

    // Later, a malformed page keeps the last good rows under the failure line.
    standin().setPage(projectsPath, malformed);
    run(page.findChild<Screen *>()->refresh());
    ASSERT_TRUE(waitUntil([&] { return failure() && failure()->isVisible(); }));
    // Row 12 is the proof here: the malformed page does not contain it, so it can come only from
    // the last good one.
    EXPECT_EQ(shownRows(), (QList<qint64> {11, 12}));

    standin().setPage(
        projectsPath, pageOf({project(11, 1, u"Roof repair"_s), project(15, 1, u"Solar panels"_s)}));
    run(page.findChild<Screen *>()->refresh());
    // Project 15 is new and 12 is gone, so the rows can match only after the new page has been
    // drawn.
    ASSERT_TRUE(waitUntil([&] { return shownRows() == QList<qint64> {11, 15}; }));
    EXPECT_FALSE(failure() && failure()->isVisible());
}

TEST_F(ProjectsViewTest, TitlesMixingHebrewAndEnglishInHebrew)
{
    L::setCurrent(L::Language::He);
    // Set along with the language and before open(), so the page is laid out from right to left
    // from the start.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const QString mixed = u"תיקון Roof 2024 — \u05D2\u05D2 ABC"_s;
    standin().setPage(projectsPath,
        pageOf({project(11, 1, mixed), project(12, 1, u"Garden shed"_s)},
            {archivedProject(13, 1, u"גדר ישנה"_s)}));
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(11));
    EXPECT_TRUE(row(11)->accessibleName().contains(mixed)) << row(11)->accessibleName().toStdString();
    EXPECT_EQ(find<QAbstractButton>(u"project.archived.section"_s)->accessibleName(), u"ארכיון (1)"_s);
    // Right to left: the row fills the page's width and nothing spills past its edge.
    EXPECT_LE(row(11)->mapTo(m_stack.get(), QPoint(row(11)->width(), 0)).x(), m_stack->width());
    QMenu *menu = menuOf(11);
    ASSERT_TRUE(menu);
    EXPECT_EQ(item(menu, u"project.archive"_s)->text(), u"העברה לארכיון"_s);
    EXPECT_EQ(item(menu, u"project.delete"_s)->text(), u"מחיקת פרויקט"_s);
    menu->close();
}

TEST_F(ProjectsViewTest, AJumpRequestIsTakenOverOnce)
{
    standin().setPage(projectsPath, usualPage());
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(11));
    ProjectJump::shared().setWorkspace(2);
    ASSERT_TRUE(rowShown(21));
    // Taking the request over empties it, so the same jump cannot happen a second time.
    EXPECT_FALSE(ProjectJump::shared().workspace());
    EXPECT_EQ(stored(), u"2"_s);

    ProjectJump::shared().setProject(12);
    // Read without waiting, since the page takes the request while it is being set. Project 12
    // belongs to workspace 1 although the page now shows 2: a jump to a project does not depend on
    // the workspace in view.
    EXPECT_EQ(view().jumped(), std::optional<qint64>(12));
    EXPECT_FALSE(ProjectJump::shared().project());
    EXPECT_EQ(stack().depth(), 1);
}

// ---- the bar, the stars and the new-project sheet

QJsonObject said(qint64 seq, const QString &text)
{
    return {{u"seq"_s, seq}, {u"text"_s, text}, {u"created_at"_s, 1000 + seq}};
}

TEST_F(ProjectsViewTest, TheBellCountsUnreadProjectsAndLeadsToProjectMessages)
{
    // Two projects have a last message, 11 and 12, and nothing has been read yet, which gives the
    // bell its 2. Projects 21 and 13 have no message and do not count.
    standin().setPage(projectsPath,
        pageOf({project(11, 1, u"Roof repair"_s, {{u"last_message"_s, said(4, u"**Three** quotes in"_s)}}),
                   project(12, 1, u"Garden shed"_s, {{u"last_message"_s, said(9, u"Wood ordered"_s)}}),
                   project(21, 2, u"Tomatoes"_s)},
            {archivedProject(13, 1, u"Old fence"_s)}));
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    auto *bell = find<QAbstractButton>(u"project.notifications"_s);
    ASSERT_TRUE(bell);
    EXPECT_EQ(bell->accessibleName(), u"Project messages"_s);
    ASSERT_TRUE(waitUntil([&] { return bell->accessibleDescription() == u"2"_s; })); // refreshed on showing
    EXPECT_EQ(bell->findChild<SymbolView *>()->name(), u"bell.badge.fill"_s);

    QTest::mouseClick(bell, Qt::LeftButton);
    ASSERT_EQ(stack().depth(), 1);
    EXPECT_EQ(stack().title(), u"Project messages"_s);
    ASSERT_TRUE(waitUntil([&] { return find(u"project.notification.12"_s) != nullptr; }));
    EXPECT_TRUE(find(u"project.notification.11"_s));
    // Back to the page before reading, so the bell is checked without the message list over it.
    stack().pop();

    // Read in their chats: the bell goes quiet without a number.
    ProjectInbox::shared().markRead(11, 4);
    // 9 is the seq of project 12's last message, as 4 is that of project 11's. Read up to those
    // numbers, neither has anything unread, and the bell drops to 0 without a reload.
    ProjectInbox::shared().markRead(12, 9);
    EXPECT_EQ(bell->accessibleDescription(), u"0"_s);
    EXPECT_EQ(bell->findChild<SymbolView *>()->name(), u"bell"_s);
}

TEST_F(ProjectsViewTest, NewProjectWaitsForAWorkspaceAndReloadsWhenTheSheetCloses)
{
    standin().setPage(projectsPath, usualPage());
    // Built but not shown, so nothing has loaded and no workspace is chosen. That is the state in
    // which the button must be disabled and a direct create() must open no sheet.
    open(false);
    auto *create = find<QAbstractButton>(u"project.new"_s);
    ASSERT_TRUE(create);
    EXPECT_FALSE(create->isEnabled()); // no workspace chosen yet
    view().create();
    EXPECT_FALSE(view().draft());

    stack().show();
    ASSERT_TRUE(waitUntil([&] { return view().workspace() == 1 && create->isEnabled(); }));
    // The first load must be over before the requests are counted, or its own request could be
    // taken for the reload after the sheet closes.
    ASSERT_TRUE(waitUntil([&] { return !view().feed().loading(); }));
    const int loads = standin().count(projectsPath);
    QTest::mouseClick(create, Qt::LeftButton);
    ProjectDraftSheet *sheet = view().draft();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->workspace(), 1);
    EXPECT_EQ(sheet->title(), QString());
    // The page reloads even when the sheet is cancelled, so closing it is enough and nothing needs
    // to have been saved.
    sheet->reject(); // Cancel before anything was saved
    EXPECT_TRUE(waitUntil([&] { return standin().count(projectsPath) > loads; }));
}

TEST_F(ProjectsViewTest, EveryRowCarriesTheStarOfItsProject)
{
    standin().setPage(projectsPath, usualPage());
    Defaults::set(u"project.workspace.demo"_s, 1);
    open();
    ASSERT_TRUE(rowShown(12));
    auto *star = row(12)->findChild<ProjectStar *>();
    ASSERT_TRUE(star);
    EXPECT_EQ(star->objectName(), u"project.star.12"_s);
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_EQ(ProjectFavorites::shared().ids(), QList<qint64> {12});
    // The star lies within the row, so this checks that its click does not reach the row as well.
    EXPECT_EQ(stack().depth(), 0); // the star is not the row: nothing opened
    // At the trailing corner: the right in English.
    EXPECT_GT(star->geometry().center().x(), row(12)->width() / 2);
    EXPECT_LT(star->geometry().center().y(), row(12)->height() / 2);

    pickWorkspace(2); // a row reused for another project carries that project's star
    ASSERT_TRUE(rowShown(21));
    // The star's id and its state must both follow the project: 12 was just made a favorite, and a
    // reused row that kept the old state would show 21 as one.
    EXPECT_EQ(row(21)->findChild<ProjectStar *>()->id(), 21);
    EXPECT_FALSE(row(21)->findChild<ProjectStar *>()->favorite());
}

TEST_F(ProjectsViewTest, TheFavoritesLinkOpensTheFavorites)
{
    standin().setPage(projectsPath, usualPage());
    open();
    auto *link = find<QAbstractButton>(u"projects.favorites"_s);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->accessibleName(), u"Favorite projects"_s);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(stack().depth(), 1);
    EXPECT_TRUE(qobject_cast<FavoriteProjectsView *>(stack().current()));
    EXPECT_EQ(stack().title(), u"Favorite projects"_s);
}

// ---- screenshots (for looking, not asserting)

class ProjectsShots : public ProjectsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ProjectsShots, Grab)
{
    // The grabs run only when a folder is named in the environment; otherwise the test is skipped
    // and not counted as a failure.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"projects"_s, dataFolder() + u"/shots"_s);
    // The times in the page are relative to the app's clock, so the pictures read alike on any
    // day: 7200 s back is two hours ago, 86400 * 2 s is due in two days, and -3600 * 5 s is five
    // hours late.
    const double now = Clock::shared().now();
    const QJsonObject counts {{u"agent_open"_s, 2}, {u"user_open"_s, 1}, {u"running"_s, 1}, {u"done"_s, 6}};
    standin().setPage(projectsPath,
        pageOf({project(11, 1, u"Roof repair before the winter rains"_s,
                    {{u"summary"_s, u"Three quotes in, one visit left."_s}, {u"milestone_progress"_s, 60},
                        {u"update_due_in_sec"_s, 86400 * 2}, {u"last_progress_at"_s, now - 7200},
                        {u"last_update"_s, QJsonObject {{u"summary"_s, u"Quote C came in lower than A."_s}}},
                        {u"action_counts"_s, counts}, {u"last_message"_s, said(5, u"Quote C is in"_s)}}),
                   project(12, 1, u"תיקון גדר — Garden fence"_s,
                       {{u"summary"_s, u"מחכים להצעת מחיר מהספק"_s}, {u"milestone_progress"_s, 20},
                           {u"update_due_in_sec"_s, -3600 * 5}, {u"update_overdue"_s, true},
                           {u"stalled"_s, true}, {u"last_message"_s, said(7, u"מחכים להצעה"_s)},
                           {u"team"_s, QJsonObject {{u"role"_s, u"owner"_s}, {u"member_count"_s, 2}}}}),
                   project(21, 2, u"Tomatoes"_s)},
            {archivedProject(13, 1, u"Old fence"_s), archivedProject(14, 1, u"Spring cleaning 2025"_s)},
            {invite(5, 77, u"Dana's shop"_s), invite(6, 78, u"חנות הפרחים של נועה"_s)}));
    Defaults::set(u"project.workspace.demo"_s, 1);
    // Stored before the page opens, so the star of project 11 is already filled in the picture
    // while that of 12 is empty.
    Defaults::set(ProjectFavorites::key(u"demo"_s), QVariantList {11});
    qputenv("QV_ARCHIVED", "1");
    open();
    stack().resize(560, 1200); // tall enough for the archived rows
    // Project 14 is the last row of the list, so once it shows, the taller page has room for
    // everything above it.
    ASSERT_TRUE(rowShown(14));
    // The unread count and the invitations arrive on their own, so both are waited for; a grab
    // taken earlier could lack the bell's badge or the cards.
    ASSERT_TRUE(waitUntil([&] { return ProjectInbox::shared().unreadCount() == 2; }));
    ASSERT_TRUE(
        waitUntil([&] { return find(u"project.invite"_s) && find(u"project.invite"_s)->isVisible(); }));
    shots.save(stack(), u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace projects_view_test_file
