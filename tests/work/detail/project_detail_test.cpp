#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "work/projects/project_chat_view.h"
#include "work/detail/project_detail.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "work/project_chat_opener.h"

using namespace Qt::StringLiterals;

namespace project_detail_test_file {

namespace {

constexpr qint64 projectId = 77;
// Spells out the id above, so the two have to change together.
const QString pagePath = u"webapi/projects/77"_s;

// Builds a project from just the fields a test cares about. The id is overwritten in every case,
// while title and status are filled in when absent: passing the title "Newer" gives id 77, title
// "Newer" and status "active".
QJsonObject projectJson(QJsonObject more = {})
{
    more.insert(u"id"_s, projectId);
    if (!more.contains(u"title"_s))
        more.insert(u"title"_s, u"Roof repair"_s);
    if (!more.contains(u"status"_s))
        more.insert(u"status"_s, u"active"_s);
    return more;
}

// Takes a JSON value and not an object, so that a test can also send a null project.
QByteArray pageOf(const QJsonValue &project)
{
    return QJsonDocument(QJsonObject {{u"project"_s, project}}).toJson(QJsonDocument::Compact);
}

// ---- what a failed load shows

struct FailureCase
{
    const char *name;
    // A factory, so the exception is made when the test runs and not when the table is built.
    std::function<std::exception_ptr()> error;
    // Whether the page already has content on it when the load fails.
    bool shown;
    // No value means that the failure is passed over in silence.
    std::optional<QString> text;
};
class ProjectLoadFailure : public testing::TestWithParam<FailureCase>
{
};

TEST_P(ProjectLoadFailure, FollowsThePrecedence)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(ProjectDetail::failureOf(GetParam().error(), GetParam().shown), GetParam().text);
}

// Copies the error into the factory under its own type E, so the code under test can tell one
// exception class from another.
template <typename E> std::function<std::exception_ptr()> raise(E error)
{
    return [error] { return std::make_exception_ptr(error); };
}

const Decode::Error shape(Decode::Error::Kind::WrongType, {u"project"_s, u"title"_s}, u"String"_s);

// A lost sign-in is silent with or without content, and a cancelled request is silent even on an
// empty page. A bare 503 and an unreachable host speak up when nothing is shown, and stay quiet
// over existing content. A 500 with a reason and an unexpected shape are told even over content.
// Where the server gives a reason, it is used in place of the status: 502 with "Upstream down"
// reads "Upstream down", while 503 without one reads "HTTP 503".
INSTANTIATE_TEST_SUITE_P(Rows, ProjectLoadFailure,
    testing::Values(FailureCase {"signedOutNothingShown", raise(API::Unauthorized()), false, std::nullopt},
        FailureCase {"signedOutShown", raise(API::Unauthorized()), true, std::nullopt},
        FailureCase {"edgeDownShown", raise(API::Failed(503, QString(), QString())), true, std::nullopt},
        FailureCase {
            "edgeDownNothingShown", raise(API::Failed(503, QString(), QString())), false, u"HTTP 503"_s},
        FailureCase {"edgeDownWithReason", raise(API::Failed(502, u"Upstream down"_s, QString())), false,
            u"Upstream down"_s},
        FailureCase {"serverReasonShown", raise(API::Failed(500, u"Broken"_s, QString())), true, u"Broken"_s},
        FailureCase {"shapeShown", raise(shape), true, Say::unexpectedShape(shape)},
        FailureCase {"shapeNothingShown", raise(shape), false, Say::unexpectedShape(shape)},
        FailureCase {"cancelled", raise(API::TransportError(QNetworkReply::OperationCanceledError)), false,
            std::nullopt},
        FailureCase {"offlineNothingShown", raise(API::TransportError(QNetworkReply::HostNotFoundError)),
            false, Say::cannotReach()},
        FailureCase {"offlineShown", raise(API::TransportError(QNetworkReply::HostNotFoundError)), true,
            std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// The table above compares the shape message with itself and would accept any wording; this test
// pins how the sentence begins.
TEST(ProjectLoadFailureText, TheShapeSaysSo)
{
    L::setCurrent(L::Language::En);
    EXPECT_TRUE(Say::unexpectedShape(shape).startsWith(u"The server answered in an unexpected shape: "_s));
}

// ---- the page against the stand-in

class ProjectDetailTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        installProjectChatOpener();
        ChatStore::resetForTesting();
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
        L::setCurrent(L::Language::En);
        signIn();
        // Environment variables outlive a test, so this one is cleared both before and after.
        qunsetenv("QV_JUMP");
    }
    void TearDown() override
    {
        // The stack goes first and takes the page with it, so no widget of the test is alive while
        // the stores and the look are reset below.
        m_stack.reset();
        ChatStore::resetForTesting();
        Transcript::settleForTesting();
        qunsetenv("QV_JUMP");
        // Static, so the folder is made once and stays until the process ends. The settings then
        // have a file to point at that does not belong to this test's data folder.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    // Opens the page in a new stack. A second call destroys the earlier stack along with its page,
    // so references returned before must not be used again. With settle false the call returns
    // without waiting for the load.
    ProjectDetail &open(ProjectDetail::Changed changed = {}, bool settle = true, qint64 id = projectId)
    {
        m_stack = std::make_unique<PageStack>(new QWidget, u"Projects"_s, u"projects"_s);
        m_stack->resize(560, 1000);
        m_stack->show();
        m_page = new ProjectDetail(id, std::move(changed));
        m_stack->push(m_page, ProjectDetail::title(), u"project"_s);
        if (settle) {
            const QString path = ProjectDetail::path(id);
            // Being idle is not proof enough, since a page that has not sent its request yet could
            // also report that it is not loading; hence the request count as well.
            EXPECT_TRUE(waitUntil([&] { return standin().count(path) >= 1 && !m_page->loading(); }));
        }
        return *m_page;
    }
    template <typename T = QWidget> T *find(const QString &name) { return m_stack->findChild<T *>(name); }
    // False for a missing widget as well as for a hidden one. Visibility is asked relative to the
    // page, so the answer does not depend on the window being on screen.
    bool shown(const QString &name)
    {
        QWidget *widget = find(name);
        return widget && widget->isVisibleTo(m_page);
    }

    std::unique_ptr<PageStack> m_stack;
    // Owned by the stack once pushed, and no longer valid after the stack is reset.
    ProjectDetail *m_page = nullptr;
};

TEST_F(ProjectDetailTest, ARememberedPageOpensWithItsContentAndNoSpinner)
{
    standin().setPage(pagePath, pageOf(projectJson({{u"title"_s, u"From the service"_s}})));
    run(API::page<ProjectResponse>(pagePath)); // the memo now holds it
    // Changed before the page is built, so the two titles tell the sources apart: "From the
    // service" can come from memory alone, "Newer" from the network alone.
    standin().setPage(pagePath, pageOf(projectJson({{u"title"_s, u"Newer"_s}})));
    // Set up by hand and not through open, because the checks on the remembered content must run
    // before the page is pushed and before any waiting.
    m_stack = std::make_unique<PageStack>(new QWidget, u"Projects"_s, u"projects"_s);
    m_page = new ProjectDetail(projectId);
    EXPECT_FALSE(m_page->loading());
    ASSERT_TRUE(m_page->project());
    EXPECT_EQ(m_page->project()->title, u"From the service"_s);
    m_stack->push(m_page, ProjectDetail::title(), u"project"_s);
    m_stack->show();
    EXPECT_TRUE(waitUntil([&] { return m_page->project()->title == u"Newer"_s; }));
}

TEST_F(ProjectDetailTest, ANullProjectIsEmptyContentWithoutAFailure)
{
    // This is a successful answer with nothing in it, which must not be reported as an error.
    standin().setPage(pagePath, pageOf(QJsonValue::Null));
    ProjectDetail &page = open();
    EXPECT_FALSE(page.project());
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_FALSE(shown(u"project.content"_s));
}

TEST_F(ProjectDetailTest, AFailureTakesThePlaceOfTheContentUntilALoadSucceeds)
{
    // Each load takes the next answer: opening gets the first project, the first reload gets the
    // 500, and the second reload gets the title "Back". The last answer has no count and stays in
    // force.
    standin().answer(pagePath, 200, pageOf(projectJson()), "application/json", 1);
    standin().answer(pagePath, 500, R"({"error":"Broken"})", "application/json", 1);
    standin().answer(pagePath, 200, pageOf(projectJson({{u"title"_s, u"Back"_s}})));
    ProjectDetail &page = open();
    ASSERT_TRUE(page.project());
    run(page.load());
    // The 500 carries a reason, so it is told although the page had content.
    EXPECT_FALSE(page.failure().isEmpty());
    EXPECT_TRUE(page.project()); // kept in the page for the next good load
    run(page.load());
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_EQ(page.project()->title, u"Back"_s);
}

struct BlocksCase
{
    const char *name;
    QJsonObject project;
    QStringList present;
    // Names that must not be visible, whether the widget is missing or merely hidden.
    QStringList absent;
};
class ProjectBlocks : public ProjectDetailTest, public testing::WithParamInterface<BlocksCase>
{
};

TEST_P(ProjectBlocks, ShowWhatTheProjectHolds)
{
    standin().setPage(pagePath, pageOf(projectJson(GetParam().project)));
    open();
    for (const QString &name : GetParam().present)
        EXPECT_TRUE(shown(name)) << name.toStdString();
    for (const QString &name : GetParam().absent)
        EXPECT_FALSE(shown(name)) << name.toStdString();
}

// The role is what makes the account a member here; the owner's entry gives the header a person to
// name.
const QJsonObject memberTeam {{u"role"_s, u"member"_s}, {u"member_count"_s, 2},
    {u"owner"_s, QJsonObject {{u"name"_s, u"Dana"_s}, {u"username"_s, u"dana"_s}}}};
const QJsonObject ownerTeam {{u"role"_s, u"owner"_s}, {u"member_count"_s, 2}};

// A project without a team is treated like one's own: the "bare" case still offers the schedule
// button.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectBlocks,
    testing::Values(BlocksCase {"bare", {}, {u"project.head"_s, u"project.chat"_s, u"project.schedule"_s},
                        {u"goal"_s, u"context"_s, u"project.head.stalled"_s, u"project.head.sharedBy"_s}},
        BlocksCase {"goalAndContext", {{u"goal"_s, u"Dry attic"_s}, {u"context"_s, u"Old house"_s}},
            {u"goal"_s, u"context"_s}, {}},
        BlocksCase {"stalledOwner", {{u"stalled"_s, true}, {u"team"_s, ownerTeam}},
            {u"project.head.stalled"_s, u"project.schedule"_s}, {u"project.head.sharedBy"_s}},
        // A member changes nothing: no schedule menu and no management, and the header says who shared it.
        BlocksCase {"member", {{u"team"_s, memberTeam}}, {u"project.head.sharedBy"_s},
            {u"project.schedule"_s, u"manage"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectDetailTest, TheScheduleMenuWritesOnceAtATimeAndReloads)
{
    standin().setPage(pagePath, pageOf(projectJson()));
    ProjectDetail &page = open();
    auto *schedule = find<QToolButton>(u"project.schedule"_s);
    ASSERT_TRUE(schedule);
    // The project has no interval yet, so the button invites the user to set one.
    EXPECT_EQ(schedule->text(), u"Set a check schedule"_s);
    QStringList items;
    for (QAction *item : schedule->menu()->actions())
        items.append(item->text());
    EXPECT_EQ(items,
        (QStringList {u"Every 1 days"_s, u"Every 2 days"_s, u"Every 3 days"_s, u"Every 5 days"_s,
            u"Every 7 days"_s, u"Every 14 days"_s}));

    const QString recalibrate = pagePath + u"/recalibrate"_s;
    // Holding back the first answer keeps that write running while the second call arrives;
    // otherwise the second might find the page idle again and be sent.
    standin().delay(recalibrate, 200, 1);
    standin().answer(recalibrate, 200, R"({"ok":true})");
    // Put in place before the write, so that the reload after it finds the new interval. The due
    // time is seven days in seconds, 604800.
    standin().setPage(
        pagePath, pageOf(projectJson({{u"update_days"_s, 7}, {u"update_due_in_sec"_s, 86400.0 * 7}})));
    // Taken before the write, so a higher count later proves that the page was fetched again.
    const int loads = standin().count(pagePath);
    page.cadence(7);
    page.cadence(7); // dropped while the first runs
    EXPECT_FALSE(schedule->isEnabled());
    // The answer to the write says just "ok"; the prepared page is the one that carries the
    // interval of 7.
    ASSERT_TRUE(waitUntil([&] { return schedule->text() == u"Checked every 7 days"_s; }));
    EXPECT_EQ(standin().count(recalibrate), 1);
    EXPECT_EQ(
        QJsonDocument::fromJson(standin().last(recalibrate).body).object().value(u"update_days"_s).toInt(),
        7);
    EXPECT_GT(standin().count(pagePath), loads);
    EXPECT_TRUE(schedule->isEnabled());
}

TEST_F(ProjectDetailTest, TheChatLinkOpensTheProjectChat)
{
    standin().setPage(pagePath, pageOf(projectJson()));
    open();
    QTest::mouseClick(find<QAbstractButton>(u"project.chat"_s), Qt::LeftButton);
    // The cast gives null when another kind of page is on top, and the assertion then stops the
    // test before the pointer is used.
    auto *chat = qobject_cast<ProjectChatView *>(m_stack->current());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->projectId(), projectId);
    EXPECT_EQ(chat->title(), u"Roof repair"_s);
}

// ---- screenshots (for looking, not asserting)

class ProjectDetailShots : public ProjectDetailTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ProjectDetailShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled; // stock controls as the app draws them
    const Shots shots(GetParam(), u"project"_s, dataFolder() + u"/shots"_s);
    standin().setPage(pagePath,
        pageOf(projectJson({{u"summary"_s, u"Three quotes in, the builder's visit on Tuesday."_s},
            {u"goal"_s, u"A dry attic before the winter rains."_s},
            {u"context"_s, u"Old clay tiles; the chimney flashing leaks in heavy rain."_s},
            {u"update_due_in_sec"_s, 86400.0 * 2}, {u"update_days"_s, 3}, {u"stalled"_s, true}})));
    open();
    shots.save(*m_stack, u"owner"_s);
    // The negative due time puts the check five hours in the past, matching the overdue flag. The
    // second open builds a new page, which loads this answer in place of the owner's.
    standin().setPage(pagePath,
        pageOf(projectJson({{u"title"_s, u"חנות הפרחים של נועה"_s}, {u"team"_s, memberTeam},
            {u"update_due_in_sec"_s, -3600.0 * 5}, {u"update_overdue"_s, true}})));
    open();
    shots.save(*m_stack, u"member"_s);
}

// The whole column of the stand-in's richest demo project, as its owner and as a member of a
// project shared with the account.
TEST_P(ProjectDetailShots, WholeDemoPage)
{
    const ShellStyled styled; // stock controls as the app draws them
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"project-demo"_s, dataFolder() + u"/shots"_s);
    // Opens a demo project and makes the window tall enough for all of it. An assertion that fails
    // in here returns from the lambda, which is why it has no result.
    const auto whole = [this](qint64 id) {
        open({}, true, id);
        ASSERT_TRUE(m_page->project());
        QWidget *content = find(u"project.content"_s);
        ASSERT_TRUE(content);
        auto *tasks = find<QLabel>(u"project.tasks.summary"_s);
        ASSERT_TRUE(tasks);
        // The summary's text at this moment is taken as its loading text; once it differs, the
        // tasks have arrived and the height can be measured.
        const QString loadingTasks = tasks->text();
        EXPECT_TRUE(waitUntil([&] { return tasks->text() != loadingTasks; }));
        const int height = content->heightForWidth(content->width());
        // The height for a given width is -1 when the content has none, and the size hint then
        // wins. The window gets 240 more than the content, up to a limit: content of 3000 gives
        // 3240, and from 7760 on the window stays at 8000.
        m_stack->resize(560, std::min(8000, std::max(height, content->sizeHint().height()) + 240));
        // Lets the new size reach the layouts before the picture is taken.
        QCoreApplication::processEvents();
    };
    whole(12);
    shots.save(*m_stack, u"owner"_s);
    whole(30);
    // Makes sure that the demo project really is one the account is a member of before its picture
    // is saved under that name.
    ASSERT_TRUE(m_page->member());
    shots.save(*m_stack, u"member"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectDetailShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_detail_test_file
