#include <QAccessible>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "net/screen.h"
#include "app/mac_nav.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "work/tasks/run_row.h"
#include "work/tasks/task_detail.h"
#include "work/tasks/tasks_view.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/thread_clock.h"
#include "support/standin_test.h"
#include "work/project_chat_opener.h"

using namespace Qt::StringLiterals;

namespace tasks_view_test_file {

namespace {

// Inside a test body, plain "Run" is the test's own method.
using RunRecord = ::Run;

const QString tasksPath = u"webapi/tasks"_s;

// The id and state arguments win over the same keys in `more`. A title is filled in only when the
// key is missing, so a test can pass an empty title and have it kept.
QJsonObject task(const QString &id, const QString &state, QJsonObject more = {})
{
    more.insert(u"id"_s, id);
    more.insert(u"state"_s, state);
    if (!more.contains(u"title"_s))
        more.insert(u"title"_s, u"Task "_s + id);
    return more;
}

// By default the page carries an empty stats object; std::nullopt leaves the key out, which is the
// case of a server that sends none.
QByteArray pageOf(const QJsonArray &tasks, std::optional<QJsonObject> stats = QJsonObject {})
{
    QJsonObject page {{u"tasks"_s, tasks}};
    if (stats)
        page.insert(u"stats"_s, *stats);
    return QJsonDocument(page).toJson(QJsonDocument::Compact);
}

// Goes through bytes and the reply decoder, so a test gets the run as it would come from the
// server, with the decoder's defaults for missing fields.
RunRecord runOf(const QJsonObject &object)
{
    return decodeReply<Run>(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList idsOf(const QList<RunRecord> &runs)
{
    QStringList ids;
    for (const RunRecord &run : runs)
        ids.append(run.id);
    return ids;
}

// Only emits the signal: qGuiApp->applicationState() keeps its real value, so this reaches code
// that listens for the change but not code that asks for the state.
void setActive(bool active)
{
    Q_EMIT qGuiApp->applicationStateChanged(active ? Qt::ApplicationActive : Qt::ApplicationInactive);
}

class TasksViewTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        installProjectChatOpener();
        ChatStore::resetForTesting();
        MacNav::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn();
        // Announced before a view exists, so that an inactive state left by an earlier test does
        // not keep the new one from polling.
        setActive(true);
    }
    void TearDown() override
    {
        // The widgets go first, while the stores and settings they use are still in place; the
        // resets below would otherwise happen under a live view.
        m_stack.reset();
        setActive(true);
        ChatStore::resetForTesting();
        MacNav::resetForTesting();
        Transcript::settleForTesting();
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    // The list in a page stack as the shell shows it.
    TasksView &open(ChatScope scope = {}, const QString &projectTitle = {}, bool show = true)
    {
        // Handed to the stack on the next line. The fixture keeps only a plain pointer, which must
        // not be used once m_stack has been reset or replaced.
        m_view = new TasksView(scope, projectTitle);
        m_stack = std::make_unique<PageStack>(m_view, TasksView::title(scope), u"tasks"_s);
        m_stack->resize(520, 760);
        if (show)
            m_stack->show();
        return *m_view;
    }
    PageStack &stack() { return *m_stack; }
    // Looks up by object name and type, and gives null when either does not match. Helpers such as
    // count() and pick() use the result unchecked, so they need open() first and a name that
    // exists.
    template <typename T = QWidget> T *find(const QString &name) { return m_stack->findChild<T *>(name); }
    RunList *list() { return find<RunList>(u"tasks.list"_s); }
    bool rowShown(const QString &id)
    {
        // The link is looked up anew at each try, because a row has no link until it has been laid
        // out, and some runs of a long list have none.
        return waitUntil([&] { return list()->link(id) && list()->link(id)->isVisible(); });
    }
    QString count(const QString &tile) { return find<QLabel>(u"tasks.tile."_s + tile + u".count"_s)->text(); }
    void pick(const QString &filter)
    {
        QTest::mouseClick(find<QAbstractButton>(u"tasks.filter."_s + filter), Qt::LeftButton);
    }

    std::unique_ptr<PageStack> m_stack;
    TasksView *m_view = nullptr;
};

// ---- the filter

struct FilterCase
{
    const char *name;
    QString filter;
    QStringList ids;
};
class TasksFilter : public testing::TestWithParam<FilterCase>
{
};

TEST_P(TasksFilter, KeepsTheServersOrder)
{
    // Covers a state in capitals, an attention flag on a queued run as well as on a failed one,
    // and the id "run" twice, so that dropping duplicates or sorting would show.
    const QList<RunRecord> tasks {runOf(task(u"run"_s, u"running"_s)), runOf(task(u"cap"_s, u"Running"_s)),
        runOf(task(u"que"_s, u"queued"_s, {{u"attention"_s, true}})), runOf(task(u"can"_s, u"cancelling"_s)),
        runOf(task(u"sta"_s, u"starting"_s)), runOf(task(u"fai"_s, u"failed"_s, {{u"attention"_s, true}})),
        runOf(task(u"com"_s, u"completed"_s)), runOf(task(u"run"_s, u"running"_s))};
    EXPECT_EQ(idsOf(TasksView::shown(tasks, GetParam().filter)), GetParam().ids);
}

// Active takes running, queued and starting exactly as spelled, so "Running" and "cancelling" are
// left out. Attention follows the flag and not the state. A filter name that is not known, here
// "Active" with a capital, shows every run.
INSTANTIATE_TEST_SUITE_P(Filters, TasksFilter,
    testing::Values(FilterCase {"active", u"active"_s, {u"run"_s, u"que"_s, u"sta"_s, u"run"_s}},
        FilterCase {"attention", u"attention"_s, {u"que"_s, u"fai"_s}},
        FilterCase {"all", u"all"_s,
            {u"run"_s, u"cap"_s, u"que"_s, u"can"_s, u"sta"_s, u"fai"_s, u"com"_s, u"run"_s}},
        FilterCase {"unknownIsAll", u"Active"_s,
            {u"run"_s, u"cap"_s, u"que"_s, u"can"_s, u"sta"_s, u"fai"_s, u"com"_s, u"run"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

struct ContinuingCase
{
    const char *name;
    QJsonObject run;
    // The number and title the chat needs to continue the task, or nothing when the run cannot be
    // continued.
    std::optional<ProjectChatLink::Continuing> continuing;
};
class TasksContinuing : public testing::TestWithParam<ContinuingCase>
{
};

TEST_P(TasksContinuing, NeedsANumberOfOneOrMore)
{
    EXPECT_EQ(TasksView::continuing(runOf(GetParam().run)), GetParam().continuing);
}

// A missing number, 0 and -3 all give nothing; 5 is carried over together with the run's title.
INSTANTIATE_TEST_SUITE_P(Runs, TasksContinuing,
    testing::Values(ContinuingCase {"noNumber", task(u"a"_s, u"running"_s), std::nullopt},
        ContinuingCase {"zero", task(u"a"_s, u"running"_s, {{u"number"_s, 0}}), std::nullopt},
        ContinuingCase {"negative", task(u"a"_s, u"running"_s, {{u"number"_s, -3}}), std::nullopt},
        ContinuingCase {"numbered",
            task(u"a"_s, u"running"_s, {{u"number"_s, 5}, {u"title"_s, u"Book the car"_s}}),
            ProjectChatLink::Continuing {5, u"Book the car"_s}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the screen's failure

struct KeepCase
{
    const char *name;
    // Whether the screen is told to leave its content in place when a load fails. The default row
    // has it off, and there the failure replaces the content.
    bool keeps;
    bool loading;
    QString failure;
    bool failureShown;
    bool contentShown;
};
class ScreenKeepsContent : public testing::TestWithParam<KeepCase>
{
};

TEST_P(ScreenKeepsContent, ShowsTheFailureInPlaceOrAbove)
{
    const KeepCase &row = GetParam();
    Screen screen;
    auto *content = new QLabel(u"rows"_s);
    screen.setContent(content);
    screen.setKeepsContentOnFailure(row.keeps);
    screen.setLoading(row.loading);
    screen.setFailure(row.failure);
    screen.resize(360, 480);
    screen.show();
    // Lets the event loop run once, so that showing and layout have taken effect before visibility
    // and positions are read.
    QTest::qWait(0);
    auto *failure = screen.findChild<QLabel *>(u"screen.failure"_s);
    // The label has to exist in the rows without a failure too; there it is hidden, not absent.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->isVisible(), row.failureShown);
    EXPECT_EQ(content->isVisible(), row.contentShown);
    if (row.failureShown) {
        EXPECT_EQ(failure->text(), row.failure);
        if (row.contentShown) {
            // Both positions are mapped to the screen, since the two widgets may have different
            // parents and their own y values would not compare.
            EXPECT_LT(failure->mapTo(&screen, QPoint()).y(), content->mapTo(&screen, QPoint()).y());
        }
    }
}

// In the last row keeping is on but the first load is still under way, so neither the content nor
// a failure is visible.
INSTANTIATE_TEST_SUITE_P(Rows, ScreenKeepsContent,
    testing::Values(KeepCase {"inPlaceByDefault", false, false, u"Tasks are resting"_s, true, false},
        KeepCase {"keptWithTheLineAbove", true, false, u"Tasks are resting"_s, true, true},
        KeepCase {"keptWithoutFailure", true, false, {}, false, true},
        KeepCase {"firstLoadStillSpins", true, true, {}, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the page

TEST_F(TasksViewTest, FirstLoadShowsCountsAndActiveRows)
{
    // The stats differ from the rows on purpose: 4 running against a single running run. Tiles
    // that counted the rows would show 1.
    standin().setPage(tasksPath,
        pageOf({task(u"w1"_s, u"running"_s), task(u"w2"_s, u"completed"_s), task(u"w3"_s, u"queued"_s)},
            QJsonObject {{u"running"_s, 4}, {u"queued"_s, 2}, {u"attention"_s, 1}, {u"total"_s, 9}}));
    TasksView &view = open();
    // Holds straight after open(), since the reply cannot be taken in before the event loop runs.
    EXPECT_TRUE(find(u"screen.loading"_s)->isVisible());
    ASSERT_TRUE(rowShown(u"w1"_s));
    EXPECT_EQ(view.windowTitle(), u"Tasks"_s);
    EXPECT_EQ(
        (QStringList {count(u"running"_s), count(u"queued"_s), count(u"attention"_s), count(u"total"_s)}),
        (QStringList {u"4"_s, u"2"_s, u"1"_s, u"9"_s}));
    // A queued run belongs to the active filter the view starts with, a completed one does not.
    EXPECT_TRUE(list()->link(u"w3"_s));
    EXPECT_FALSE(list()->link(u"w2"_s));
    EXPECT_FALSE(find(u"tasks.empty"_s)->isVisible());
    // The list of all tasks sends no query; only a project's list names its project.
    EXPECT_TRUE(standin().last(tasksPath).query.isEmpty());
}

TEST_F(TasksViewTest, MissingStatsReadZeroWhileRowsStillShow)
{
    standin().setPage(tasksPath, pageOf({task(u"w1"_s, u"running"_s)}, std::nullopt));
    open();
    ASSERT_TRUE(rowShown(u"w1"_s));
    // Without stats the tiles read 0 even though a running row is on the page: they are not worked
    // out from the rows.
    EXPECT_EQ(
        (QStringList {count(u"running"_s), count(u"queued"_s), count(u"attention"_s), count(u"total"_s)}),
        (QStringList {u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
}

TEST_F(TasksViewTest, TheFilterChangesOnlyTheRows)
{
    // None of the three states counts as active, so the view opens on its empty notice although
    // the page has runs.
    standin().setPage(tasksPath,
        pageOf({task(u"w1"_s, u"completed"_s), task(u"w2"_s, u"failed"_s, {{u"attention"_s, true}}),
                   task(u"w3"_s, u"cancelling"_s)},
            QJsonObject {{u"total"_s, 3}, {u"attention"_s, 1}}));
    TasksView &view = open();
    auto *empty = find(u"tasks.empty"_s);
    // No row will appear here to wait for, so the end of loading is waited for instead.
    ASSERT_TRUE(waitUntil([&] { return !view.feed().loading(); }));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->findChild<QLabel *>()->text(), u"Nothing here."_s);
    EXPECT_EQ(count(u"total"_s), u"3"_s);

    pick(u"attention"_s);
    ASSERT_TRUE(rowShown(u"w2"_s));
    EXPECT_FALSE(empty->isVisible());
    EXPECT_EQ(list()->links().size(), 1);

    pick(u"all"_s);
    ASSERT_TRUE(rowShown(u"w3"_s));
    EXPECT_EQ(list()->links().size(), 3);
    // The tile still shows the server's total after two changes of filter, since a filter applies
    // to the rows alone.
    EXPECT_EQ(count(u"total"_s), u"3"_s);
    EXPECT_EQ(view.filter(), u"all"_s);
}

TEST_F(TasksViewTest, AProjectListAsksForItsProject)
{
    standin().setPage(tasksPath, pageOf({task(u"w1"_s, u"running"_s)}));
    TasksView &view = open(ChatScope {42}, u"Roof"_s);
    ASSERT_TRUE(rowShown(u"w1"_s));
    EXPECT_EQ(view.windowTitle(), u"Project tasks"_s);
    // The project goes out twice, as a conversation named "project:42" and as the plain number.
    const Standin::Seen asked = standin().last(tasksPath);
    EXPECT_EQ(asked.queryItem(u"conversation_id"_s), u"project:42"_s);
    EXPECT_EQ(asked.queryItem(u"project_id"_s), u"42"_s);
}

TEST_F(TasksViewTest, PollingFollowsTheWindow)
{
    constexpr double pollSeconds = 3;
    // 3 s are 300 ms here. A load "at once" is told apart from the next poll by order: the feed
    // starts watching once that load has answered, so the load is counted before it watches.
    Clock::shared().setScale(0.1);
    standin().setPage(tasksPath, pageOf({task(u"w1"_s, u"running"_s)}));
    TasksView &view = open();
    // The platform makes the shown window active on its own; that comes first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&stack()));
    ASSERT_TRUE(waitUntil([&] { return standin().count(tasksPath) >= 1; }));
    const int loaded = standin().count(tasksPath);
    // Equality, not "at least": the first poll is caught as it is counted, before a second one can
    // follow.
    ASSERT_TRUE(waitUntil([&] { return standin().count(tasksPath) == loaded + 1; })); // the poll
    EXPECT_TRUE(view.feed().watching());

    setActive(false);
    EXPECT_FALSE(view.feed().watching());
    const int before = standin().count(tasksPath);
    // Two poll lengths, 6 app seconds or 600 ms at this scale, so a poll still running would have
    // shown itself at least once.
    quietAfter(standin(), 2 * pollSeconds);
    EXPECT_EQ(standin().count(tasksPath), before);
    // Coming back on screen while inactive loads nothing either.
    stack().push(new QWidget, u"Other"_s);
    stack().pop();
    ASSERT_TRUE(view.isVisible());
    quietAfter(standin(), 2 * pollSeconds);
    EXPECT_EQ(standin().count(tasksPath), before);

    setActive(true);
    int countWhenWatching = 0;
    ASSERT_TRUE(waitUntil([&] {
        // The count is taken just before the watching flag is read in the same try, so it belongs
        // to the moment watching was first seen. A load made on return is already in it, the next
        // poll is not.
        countWhenWatching = standin().count(tasksPath);
        return view.feed().watching();
    }));
    EXPECT_GE(countWhenWatching, before + 1) << "coming back loads at once, before the next poll";

    // Leaving the screen stops it too.
    stack().hide();
    EXPECT_FALSE(view.feed().watching());
    const int left = standin().count(tasksPath);
    quietAfter(standin(), 2 * pollSeconds);
    EXPECT_EQ(standin().count(tasksPath), left);
}

TEST_F(TasksViewTest, AFailedReloadKeepsTheRowsWithTheFailureAbove)
{
    standin().setPage(tasksPath, pageOf({task(u"w1"_s, u"running"_s)}, QJsonObject {{u"running"_s, 1}}));
    open();
    ASSERT_TRUE(rowShown(u"w1"_s));
    // Given without a number of times, so it goes on answering until clearScripts() below. The
    // view's own poll fetches it; nothing is clicked.
    standin().answer(tasksPath, 500, R"({"detail":"Tasks are resting"})");
    auto *failure = find<QLabel>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    EXPECT_EQ(failure->text(), u"Tasks are resting"_s);
    RunLink *row = list()->link(u"w1"_s);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(count(u"running"_s), u"1"_s);
    // The failure stands above the rows, measured from the top of the stack.
    EXPECT_LT(failure->mapTo(&stack(), QPoint()).y(), row->mapTo(&stack(), QPoint()).y());

    // Polling goes on, and the next good page clears the line.
    standin().clearScripts();
    EXPECT_TRUE(waitUntil([&] { return !failure->isVisible(); }));
    EXPECT_TRUE(row->isVisible());
}

struct UnreachableCase
{
    const char *name;
    // Says whether rows were on screen before the service went away, which decides both how the
    // failing load is started and whether the content stays visible.
    bool loadedBefore;
};

class TasksUnreachable : public TasksViewTest, public testing::WithParamInterface<UnreachableCase>
{
};

// With the service stopped, a refresh ended silently on the copy kept on the device; and a list
// that had never loaded drew zero counts and "Nothing here.", which the service never said.
TEST_P(TasksUnreachable, ARefreshThatCannotReachTheServiceSaysSo)
{
    standin().setPage(tasksPath, pageOf({task(u"w1"_s, u"running"_s)}, QJsonObject {{u"running"_s, 1}}));
    if (GetParam().loadedBefore) {
        open();
        ASSERT_TRUE(rowShown(u"w1"_s));
    }
    // From here the request gets no reply at all, unlike a 500 with a "detail" to show, so the
    // text expected is the app's own.
    standin().drop(tasksPath);
    if (GetParam().loadedBefore)
        QTest::mouseClick(find<QAbstractButton>(u"screen.refresh"_s), Qt::LeftButton);
    else
        open();
    auto *screen = m_stack->findChild<Screen *>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return screen->failure() == u"Cannot reach the server."_s; }));
    auto *failure = find<QLabel>(u"screen.failure"_s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), u"Cannot reach the server."_s);
    auto *content = find<QWidget>(u"tasks.content"_s);
    ASSERT_TRUE(content);
    if (GetParam().loadedBefore) {
        EXPECT_TRUE(content->isVisible());
        EXPECT_TRUE(list()->link(u"w1"_s)->isVisible());
        EXPECT_EQ(count(u"running"_s), u"1"_s);
    } else {
        // With nothing loaded there are no counts to stand by, so the content stays hidden and
        // only the failure is shown.
        EXPECT_FALSE(content->isVisible());
    }

    // The service back: the next load clears the failure.
    standin().clearScripts();
    QTest::mouseClick(find<QAbstractButton>(u"screen.refresh"_s), Qt::LeftButton);
    // Waits for both, as the failure must clear and the content must be visible, which in the
    // never-loaded case happens here for the first time.
    EXPECT_TRUE(waitUntil([&] { return screen->failure().isEmpty() && content->isVisible(); }));
    EXPECT_TRUE(rowShown(u"w1"_s));
}

INSTANTIATE_TEST_SUITE_P(Rows, TasksUnreachable,
    testing::Values(UnreachableCase {"loaded_before", true}, UnreachableCase {"never_loaded", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TasksViewTest, ARowClickOpensItsTask)
{
    standin().setPage(tasksPath, pageOf({task(u"w1"_s, u"running"_s), task(u"w2"_s, u"running"_s)}));
    open(ChatScope {42}, u"Roof"_s);
    ASSERT_TRUE(rowShown(u"w2"_s));
    // Clicks near the top left corner of the row, not at its centre. The second row is used so
    // that opening the first one by mistake would be noticed.
    QTest::mouseClick(list()->link(u"w2"_s), Qt::LeftButton, {}, QPoint(40, 12));
    // Depth counts the pages pushed on top of the list, so the list alone is 0.
    ASSERT_EQ(stack().depth(), 1);
    auto *detail = qobject_cast<TaskDetail *>(stack().current());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->id(), u"w2"_s);
    EXPECT_EQ(stack().title(), TaskDetail::title());
}

TEST_F(TasksViewTest, ContinueInTheMainListRepliesInTheChat)
{
    standin().setPage(tasksPath,
        pageOf({task(u"w1"_s, u"running"_s, {{u"number"_s, 12}, {u"title"_s, u"Book the car"_s}}),
            task(u"w2"_s, u"running"_s, {{u"number"_s, 0}})}));
    open();
    ASSERT_TRUE(rowShown(u"w2"_s));

    // A run numbered 0 has no button, and its named action does nothing.
    EXPECT_FALSE(find(u"tasks.continue.0"_s));
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(list()->link(u"w2"_s));
    ASSERT_TRUE(spoken && spoken->actionInterface());
    // The action is reached as a screen reader would reach it. It can be called although no button
    // is drawn, so the handler itself has to turn the run away.
    spoken->actionInterface()->doAction(RunLink::continueText());
    EXPECT_FALSE(ChatStore::shared().replyTo());
    EXPECT_FALSE(MacNav::shared().pick());

    auto *button = find<QAbstractButton>(u"tasks.continue.12"_s);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // A continue leaves two marks: a reply set in the main chat's store, and a request to move to
    // the chat. Both were checked to be empty above, so they come from this click.
    ASSERT_TRUE(ChatStore::shared().replyTo());
    EXPECT_EQ(ChatStore::shared().replyTo()->text, u"#12 \u00B7 Book the car"_s);
    ASSERT_TRUE(MacNav::shared().pick());
    EXPECT_TRUE(MacNav::shared().pick()->isSurface(Surface::Chat));
    EXPECT_EQ(stack().depth(), 0); // the task page is not opened too
}

TEST_F(TasksViewTest, ContinueInAProjectOpensTheProjectChat)
{
    standin().setPage(tasksPath,
        pageOf({task(u"w1"_s, u"running"_s, {{u"number"_s, 5}, {u"title"_s, u"Book the car"_s}}),
            task(u"w2"_s, u"running"_s)}));
    open(ChatScope {42}, u"Roof"_s);
    ASSERT_TRUE(rowShown(u"w2"_s));

    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(list()->link(u"w2"_s));
    ASSERT_TRUE(spoken && spoken->actionInterface());
    // The second run has no number, so its action must not push a page.
    spoken->actionInterface()->doAction(RunLink::continueText());
    EXPECT_EQ(stack().depth(), 0);

    auto *button = find<QAbstractButton>(u"tasks.continue.5"_s);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(stack().depth(), 1);
    // In a project the chat is pushed as a page over the list, named after project 42, in place of
    // the move to the main chat.
    EXPECT_TRUE(find(u"tasks.pushed.project-chat.42"_s));
    ASSERT_TRUE(ChatStore::project(42).replyTo());
    EXPECT_EQ(ChatStore::project(42).replyTo()->text, u"#5 \u00B7 Book the car"_s);
    // The main chat's store is a separate one and must stay without a reply.
    EXPECT_FALSE(ChatStore::shared().replyTo());
}

// A 10,000-run page: decoding runs off the main thread and the rows are taken in without
// holding the event loop long enough to freeze the window.
TEST_F(TasksViewTest, TenThousandRunsDoNotFreezeTheWindow)
{
    QJsonArray tasks;
    for (int i = 0; i < 10000; ++i) {
        // Numbers start at 1, because a run numbered 0 could not be continued. Each run is one
        // second older than the one before, and i % 4 keeps "done" below the total of 4.
        tasks.append(task(u"w"_s + QString::number(i), u"running"_s,
            {{u"number"_s, i + 1}, {u"title"_s, u"Compare the roof quotes, round %1"_s.arg(i)},
                {u"created_at"_s, Clock::shared().now() - i}, {u"effort"_s, u"high"_s},
                {u"tracker"_s, QJsonObject {{u"done"_s, i % 4}, {u"total"_s, 4}}}}));
    }
    standin().setPage(tasksPath, pageOf(tasks, QJsonObject {{u"running"_s, 10000}, {u"total"_s, 10000}}));
    open();
    // Started after open() and before any event is handled, so it covers taking in the reply and
    // the layout of the rows.
    const LongestStall stall;
    ASSERT_TRUE(rowShown(u"w0"_s));
    // 10000 rows at 60 pixels are 600,000: the list takes on the height of all its rows, although
    // few of them have widgets.
    ASSERT_TRUE(waitUntil([&] { return list()->height() > 10000 * 60; }));
    // Read at once, so that the checks below do not count towards it.
    const qint64 longest = stall.longest();
    // In a window 760 pixels high only the rows near the visible part get a link; one for each run
    // would mean 10000.
    EXPECT_LT(list()->links().size(), 30);
    // Laying out every row at once would keep the window's thread busy for seconds.
    EXPECT_LT(longest, 150);
    std::cout << "10,000-run page: longest stall of the window's thread " << longest << " ms of its CPU\n";
}

// ---- screenshots (for looking, not asserting)

class TasksShots : public TasksViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(TasksShots, Grab)
{
    // Skipped before anything is opened, so an ordinary run spends no time on pictures.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"tasks"_s, dataFolder() + u"/shots"_s);
    const double now = Clock::shared().now();
    // Four runs chosen to vary the rows: Markdown in a title, a Hebrew title, a failure that needs
    // attention, and a run with neither number nor title.
    standin().setPage(tasksPath,
        pageOf(
            {task(u"w1"_s, u"running"_s,
                 {{u"number"_s, 41}, {u"title"_s, u"Compare the three **roof quotes** and pick one"_s},
                     {u"created_at"_s, now - 360}, {u"elapsed_sec"_s, 352}, {u"engine"_s, u"claude"_s},
                     {u"effort"_s, u"high"_s},
                     {u"tracker"_s,
                         QJsonObject {
                             {u"done"_s, 2}, {u"total"_s, 5}, {u"current"_s, u"Reading quote C"_s}}}}),
                task(u"w2"_s, u"completed"_s,
                    {{u"number"_s, 40}, {u"title"_s, u"הזמנת רכב לשבוע הבא בתל אביב"_s},
                        {u"created_at"_s, now - 7200}, {u"elapsed_sec"_s, 3720},
                        {u"proof"_s, QJsonObject {{u"satisfied"_s, 3}, {u"total"_s, 3}}}, {u"followups"_s, 2},
                        {u"tracker"_s, QJsonObject {{u"done"_s, 4}, {u"total"_s, 4}}}}),
                task(u"w3"_s, u"failed"_s,
                    {{u"number"_s, 39}, {u"title"_s, u"Renew the domain before it lapses"_s},
                        {u"attention"_s, true}, {u"created_at"_s, now - 90000}, {u"elapsed_sec"_s, 45},
                        {u"engine"_s, u"codex"_s}}),
                task(u"run_9f8e7d6c"_s, u"queued"_s, {{u"title"_s, u""_s}, {u"attention"_s, true}})},
            QJsonObject {{u"running"_s, 1}, {u"queued"_s, 1}, {u"attention"_s, 2}, {u"total"_s, 4}}));
    open();
    ASSERT_TRUE(rowShown(u"w1"_s));
    // The completed and failed runs are not in the active filter, so the picture is taken with all
    // of them shown.
    pick(u"all"_s);
    ASSERT_TRUE(rowShown(u"run_9f8e7d6c"_s));
    shots.save(stack(), u"list"_s);

    // Left in place for the next poll to fetch. The rows are already loaded, so the second picture
    // has them under the failure line.
    standin().answer(tasksPath, 500, R"({"detail":"The task list is resting. Try again in a minute."})");
    auto *failure = find<QLabel>(u"screen.failure"_s);
    ASSERT_TRUE(waitUntil([&] { return failure->isVisible(); }));
    shots.save(stack(), u"failure"_s);
}

// One test for each look, with shotName giving each its name.
INSTANTIATE_TEST_SUITE_P(Looks, TasksShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace tasks_view_test_file
