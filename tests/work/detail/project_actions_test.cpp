/*
 * Tests ProjectActions, the block that lists one owner's actions on a project page, from its pure
 * wording functions up to whole pages driven by clicks. Project JSON goes through
 * ProjectRow::decode into an ActionsPage, which feeds the same row to an agent block and a user
 * block, and the tests then find the resulting widgets by object name. Both blocks share one Act,
 * whose busy keys and failure text show how a write is going, and one reload callback that counts
 * its calls. Layout is deferred, so widgets are read only after settle() has run the pending
 * events. The write tests keep their page in the fixture so that it is gone before the signed-in
 * session is torn down.
 */
#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "app/session.h"
#include "core/lang.h"
#include "kit/directed_text.h"
#include "kit/pill.h"
#include "kit/symbol_view.h"
#include "net/act.h"
#include "work/detail/project_actions.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_actions_test_file {

namespace {

// Noon UTC, so the day is the same in every time zone a test machine may be in.
constexpr double march15 = 1710504000;

// Builds rows from JSON with the decoder itself, so that the page tests also cover how missing and
// null fields arrive, such as "actions":null or an action without a status.
ProjectRow projectOf(const QByteArray &json)
{
    return ProjectRow::decode(Json::parse(json));
}

// Makes an action directly, without JSON, for the wording tables. The defaults describe a one-off
// action: no repetition, no cadence and no due time. An absent dueAt differs from 0.0, which
// counts as a due time that is present.
ProjectRow::Action action(const QString &owner, const QString &status, qint64 everyDays = 0,
    const QString &cadence = {}, std::optional<double> dueAt = std::nullopt)
{
    ProjectRow::Action action;
    action.id = 1;
    action.owner = owner;
    action.status = status;
    action.everyDays = everyDays;
    action.cadence = cadence;
    action.dueAt = dueAt;
    return action;
}

// Sets the interface language for one scope. The destructor goes back to English, not to the
// language it found, so two of these must not be nested: after the inner one ends, the rest of the
// outer scope would run in English.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    ~Speaking() { L::setCurrent(L::Language::En); }
};

// ---- the words of a row

struct WordCase
{
    // Becomes the test's name suffix through the lambda at the end of the table, so it must be
    // unique within the table and hold only letters and digits, or underscores.
    const char *name;
    ProjectRow::Action action;
    L::Language language;
    QString word;
};
class ActionStateWord : public testing::TestWithParam<WordCase>
{
};

TEST_P(ActionStateWord, FirstMatchingRuleGivesTheWord)
{
    // The object needs a name to live until the end of the test. An unnamed temporary would be
    // destroyed at its semicolon, and the comparison below would run in English.
    const Speaking speaking(GetParam().language);
    EXPECT_EQ(ProjectActions::stateWord(GetParam().action), GetParam().word);
}

// The rows pin the order of the rules: done, then blocked, then doing, and only then the owner and
// the repetition. Doing reads "Running now" for the exact owner "agent" and "In progress" for
// other owners. For what is left, a user's action waits for the user even with every_days 3, while
// an agent's action is recurring if every_days is above zero or a cadence is set, and otherwise
// waits to start.
INSTANTIATE_TEST_SUITE_P(Rules, ActionStateWord,
    testing::Values(WordCase {"doneUser", action(u"user"_s, u"done"_s), L::Language::En, u"Done"_s},
        // Done wins over a recurrence.
        WordCase {"doneRecurringAgent", action(u"agent"_s, u"done"_s, 3), L::Language::En, u"Done"_s},
        WordCase {"blockedAgent", action(u"agent"_s, u"blocked"_s), L::Language::En, u"Blocked"_s},
        WordCase {"doingAgent", action(u"agent"_s, u"doing"_s), L::Language::En, u"Running now"_s},
        WordCase {"doingUser", action(u"user"_s, u"doing"_s), L::Language::En, u"In progress"_s},
        WordCase {"doingOtherOwner", action(u"Agent"_s, u"doing"_s), L::Language::En, u"In progress"_s},
        WordCase {"openOneOffAgent", action(u"agent"_s, u"open"_s), L::Language::En, u"Waiting to start"_s},
        WordCase {
            "negativeDaysAgent", action(u"agent"_s, u"open"_s, -2), L::Language::En, u"Waiting to start"_s},
        WordCase {"everyDaysAgent", action(u"agent"_s, u"open"_s, 3), L::Language::En, u"Recurring"_s},
        WordCase {
            "cadenceAgent", action(u"agent"_s, QString(), 0, u"weekdays"_s), L::Language::En, u"Recurring"_s},
        WordCase {"openUser", action(u"user"_s, u"open"_s, 3), L::Language::En, u"Waiting for you"_s},
        // Status words are compared as sent: "Done" is not "done".
        WordCase {"capitalDoneUser", action(u"user"_s, u"Done"_s), L::Language::En, u"Waiting for you"_s},
        WordCase {
            "capitalDoingAgent", action(u"agent"_s, u"DOING"_s), L::Language::En, u"Waiting to start"_s},
        WordCase {"doingAgentHebrew", action(u"agent"_s, u"doing"_s), L::Language::He, u"רץ עכשיו"_s},
        WordCase {"openUserHebrew", action(u"user"_s, QString()), L::Language::He, u"ממתין לך"_s},
        WordCase {"blockedRussian", action(u"user"_s, u"blocked"_s), L::Language::Ru, u"Заблокировано"_s},
        WordCase {"recurringRussian", action(u"agent"_s, u"open"_s, 1), L::Language::Ru, u"Повторяется"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Pairs an action with its expected timing text. An empty string means that the row has no timing
// to tell.
struct WhenCase
{
    const char *name;
    ProjectRow::Action action;
    L::Language language;
    QString when;
};
class ActionWhen : public testing::TestWithParam<WhenCase>
{
};

TEST_P(ActionWhen, FirstMatchingRuleGivesTheTiming)
{
    const Speaking speaking(GetParam().language);
    EXPECT_EQ(ProjectActions::when(GetParam().action), GetParam().when);
}

// The rows pin the order of the timing rules: due time, then every_days above zero, then the
// cadence text unchanged, then nothing. For example, 14 days with the cadence "fortnightly" gives
// "Every 14 days", while -1 day with "monthly" skips the repetition and gives "monthly". One day
// has a wording of its own, without a number, in all three languages.
INSTANTIATE_TEST_SUITE_P(Rules, ActionWhen,
    testing::Values(WhenCase {"nothing", action(u"agent"_s, u"open"_s), L::Language::En, QString()},
        WhenCase {"dueDay", action(u"user"_s, u"open"_s, 0, {}, march15), L::Language::En, u"15 Mar 2024"_s},
        // The due day wins over the repetition and the cadence.
        WhenCase {"dueBeatsEveryDay", action(u"agent"_s, u"open"_s, 1, u"daily"_s, march15), L::Language::En,
            u"15 Mar 2024"_s},
        // A due time of zero is present but says no day: the repetition does not stand in for it.
        WhenCase {"dueZero", action(u"agent"_s, u"open"_s, 3, {}, 0.0), L::Language::En, QString()},
        WhenCase {"everyDay", action(u"agent"_s, u"open"_s, 1), L::Language::En, u"Every day"_s},
        WhenCase {"everyTwoDays", action(u"agent"_s, u"open"_s, 2), L::Language::En, u"Every 2 days"_s},
        WhenCase {"everyDaysBeatsCadence", action(u"agent"_s, u"open"_s, 14, u"fortnightly"_s),
            L::Language::En, u"Every 14 days"_s},
        WhenCase {"cadenceAsSent", action(u"agent"_s, u"open"_s, 0, u"Weekdays at 9:00"_s), L::Language::En,
            u"Weekdays at 9:00"_s},
        WhenCase {"negativeDaysCadence", action(u"agent"_s, u"open"_s, -1, u"monthly"_s), L::Language::En,
            u"monthly"_s},
        WhenCase {"everyDayHebrew", action(u"agent"_s, u"open"_s, 1), L::Language::He, u"כל יום"_s},
        WhenCase {"everySevenHebrew", action(u"agent"_s, u"open"_s, 7), L::Language::He, u"כל 7 ימים"_s},
        WhenCase {"everyDayRussian", action(u"agent"_s, u"open"_s, 1), L::Language::Ru, u"Каждый день"_s},
        WhenCase {"everyTenRussian", action(u"agent"_s, u"open"_s, 10), L::Language::Ru, u"Каждые 10 дн."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the block on a page

QCoro::Task<> countReload(int *reloads)
{
    // A QCoro task starts running when it is called, so the count is already raised when the
    // caller gets the task, whether or not it has been awaited yet.
    ++*reloads;
    co_return;
}

// A page of its own: a scrolling column holding the agent's and the user's blocks, as the
// project screen stacks them.
class ActionsPage
{
public:
    // Builds the page without showing it. Each widget ends up under m_window through a layout or
    // the scroll area, so the window deletes them all and the raw pointers kept here own nothing.
    explicit ActionsPage(bool member = false)
    {
        // The application's layout direction is copied once, here. A test that wants a
        // right-to-left page must switch the direction before it constructs the page.
        m_window.setLayoutDirection(QGuiApplication::layoutDirection());
        m_window.setAutoFillBackground(true);
        auto *frame = new QVBoxLayout(&m_window);
        frame->setContentsMargins({});
        m_scroll = new QScrollArea;
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        auto *column = new QWidget;
        auto *stack = new QVBoxLayout(column);
        stack->setContentsMargins(16, 16, 16, 16);
        stack->setSpacing(12);
        // Both blocks get this same context and so share one Act. The id 12 is the project number
        // that the write tests expect in the request path.
        ProjectPageContext context;
        context.id = 12;
        context.member = member;
        context.act = &m_act;
        // This lambda is not a coroutine itself: it runs the test's hook at once and then hands
        // back the task of countReload. The hook therefore runs before the count goes up, and a
        // test that sees reloads() at 1 knows that its hook has finished.
        context.reload = [this] {
            if (m_onReload)
                m_onReload();
            return countReload(&m_reloads);
        };
        context.page = &m_window;
        m_agent = new ProjectActions(context, u"agent"_s);
        m_user = new ProjectActions(context, u"user"_s);
        stack->addWidget(m_agent);
        stack->addWidget(m_user);
        stack->addStretch(1);
        m_scroll->setWidget(column);
        frame->addWidget(m_scroll);
        m_window.resize(420, 700);
    }

    void show(const ProjectRow &project)
    {
        setProject(project);
        m_window.show();
        settle();
    }
    // Fills both blocks from the same project, as a reload would, and each picks out its own
    // owner's actions. It also runs the pending events, so a caller may read the rows straight
    // away.
    void setProject(const ProjectRow &project)
    {
        m_agent->setProject(project);
        m_user->setProject(project);
        settle();
    }
    // Rows are placed once the events of a change have run.
    void settle() const
    {
        QCoreApplication::processEvents();
        // The second pass picks up work that the handlers of the first pass only scheduled.
        QCoreApplication::processEvents();
    }

    QWidget &window() { return m_window; }
    QScrollArea &scroll() { return *m_scroll; }
    Act &act() { return m_act; }
    int reloads() const { return m_reloads; }
    void onReload(std::function<void()> call) { m_onReload = std::move(call); }
    // Any word other than "agent" gives the user's block, so a misspelled owner in a test would
    // silently check the wrong one.
    ProjectActions &block(const QString &owner) { return owner == u"agent"_s ? *m_agent : *m_user; }

    // Finds a row in either block by the id in its object name. It gives null for a row that is
    // hidden or not made yet, which in a long list is the normal state of rows far from the
    // visible part. Visibility is asked relative to the window, so the answer does not depend on
    // the window itself being on screen.
    QWidget *row(qint64 id) const
    {
        auto *row = m_window.findChild<QWidget *>(u"project.action."_s + QString::number(id));
        return row && row->isVisibleTo(&m_window) ? row : nullptr;
    }
    // The ids of the rows a block shows, top to bottom; none when the block is hidden.
    std::optional<QList<qint64>> shown(const QString &owner)
    {
        ProjectActions &shown = block(owner);
        // A hidden block gives nullopt rather than an empty list, so the tables can tell "no block
        // at all" from "a block without rows".
        if (!shown.isVisibleTo(&m_window))
            return std::nullopt;
        QList<QWidget *> rows;
        for (QWidget *row : shown.findChildren<QWidget *>()) {
            // The parts inside a row, such as "project.action.toggle", share the name prefix with
            // the rows. Only a row is expected to carry the actionId property, and that keeps the
            // parts out of the list.
            if (row->objectName().startsWith(u"project.action."_s) && row->property("actionId").isValid()
                && row->isVisibleTo(&m_window))
                rows.append(row);
        }
        // findChildren follows the object tree, which need not match the screen order, so the rows
        // are sorted by their vertical position. Without this the order checks would test the
        // order of creation.
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QList<qint64> ids;
        for (QWidget *row : rows)
            ids.append(row->property("actionId").toLongLong());
        return ids;
    }
    // Looks for a named part inside one row only, since every row uses the same part names. It
    // gives null if the row is not shown, if it has no such part or if the part is of another
    // type.
    template <typename T> T *part(qint64 id, const QString &name) const
    {
        QWidget *shown = row(id);
        return shown ? shown->findChild<T *>(u"project.action."_s + name) : nullptr;
    }
    QAbstractButton *toggle(qint64 id) const { return part<QAbstractButton>(id, u"toggle"_s); }
    // Gives null both for a missing button and for a hidden one, so "no button" means what the
    // user sees, however the row does it. A disabled button is still returned.
    QAbstractButton *markButton(qint64 id) const
    {
        auto *button = part<QAbstractButton>(id, u"done"_s);
        return button && button->isVisibleTo(&m_window) ? button : nullptr;
    }
    // The row must be shown, as the part is used without a null check.
    QString chevron(qint64 id) const { return part<SymbolView>(id, u"chevron"_s)->name(); }
    // Gives the plan text only while it is unfolded on screen. A folded plan and a row without a
    // plan both give nullopt.
    std::optional<QString> plan(qint64 id) const
    {
        auto *plan = part<DirectedText>(id, u"plan"_s);
        if (!plan || !plan->isVisibleTo(&m_window))
            return std::nullopt;
        return plan->raw();
    }

private:
    // Members are destroyed in reverse order, so m_window and the blocks in it go first, while the
    // Act, the counter and the hook that they point to still exist. Keep these three declared
    // above the window.
    Act m_act;
    int m_reloads = 0;
    std::function<void()> m_onReload;
    QWidget m_window;
    QScrollArea *m_scroll = nullptr;
    ProjectActions *m_agent = nullptr;
    ProjectActions *m_user = nullptr;
};

// The sample project for most tests. The agent's block should show 18 and 21 and the user's 17, 20
// and 22. The owners "Agent", "USER" and "" of 19, 24 and 23 match neither, so those rows appear
// nowhere. Of the listed rows, 20 and 21 have no plan, 20 is done and 22 is blocked.
const QByteArray mixed = R"({"id":12,"title":"Spring school fair","actions":[
    {"id":17,"owner":"user","title":"Sign the venue contract","plan":"Read clause 4, then sign.","status":"open"},
    {"id":18,"owner":"agent","title":"Post weekly reminders","plan":"Every Monday at 9.","status":"doing","every_days":7},
    {"id":19,"owner":"Agent","title":"Owner in capitals","status":"open"},
    {"id":20,"owner":"user","title":"Pick the raffle prizes","status":"done"},
    {"id":21,"owner":"agent","title":"Collect the stall list","status":"open"},
    {"id":22,"owner":"user","title":"Approve the poster","plan":"Two drafts wait.","status":"blocked"},
    {"id":23,"owner":"","title":"Nobody's","status":"open"},
    {"id":24,"owner":"USER","title":"User in capitals","status":"open"}]})";

// ---- which rows each block shows

struct OwnerCase
{
    // Expected ids are listed top to bottom, and nullopt stands for a block that must be hidden.
    // The ids 5, 3, 4 of "agentOnly" are out of order on purpose of the check: a block that sorted
    // by id would show 3, 4, 5.
    const char *name;
    QByteArray json;
    std::optional<QList<qint64>> agent;
    std::optional<QList<qint64>> user;
};
class ActionOwners : public testing::TestWithParam<OwnerCase>
{
};

TEST_P(ActionOwners, EachBlockShowsItsOwnersActionsInTheServersOrder)
{
    ActionsPage page;
    page.show(projectOf(GetParam().json));
    EXPECT_EQ(page.shown(u"agent"_s), GetParam().agent);
    EXPECT_EQ(page.shown(u"user"_s), GetParam().user);
}

INSTANTIATE_TEST_SUITE_P(Projects, ActionOwners,
    testing::Values(
        // An owner word in other letter case, or none, belongs to neither block.
        OwnerCase {"mixed", mixed, QList<qint64> {18, 21}, QList<qint64> {17, 20, 22}},
        OwnerCase {"agentOnly",
            R"({"id":12,"actions":[{"id":5,"owner":"agent"},{"id":3,"owner":"agent"},{"id":4,"owner":"agent"}]})",
            QList<qint64> {5, 3, 4}, std::nullopt},
        OwnerCase {
            "userOnly", R"({"id":12,"actions":[{"id":9,"owner":"user"}]})", std::nullopt, QList<qint64> {9}},
        OwnerCase {"caseOnly", R"({"id":12,"actions":[{"id":1,"owner":"User"},{"id":2,"owner":"AGENT"}]})",
            std::nullopt, std::nullopt},
        OwnerCase {"none", R"({"id":12,"actions":null})", std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(ProjectActionsBlock, AnchorsAndTitlesFollowTheOwner)
{
    ActionsPage page;
    page.show(projectOf(mixed));
    auto *agent = page.window().findChild<ProjectSection *>(u"agent"_s);
    auto *user = page.window().findChild<ProjectSection *>(u"user"_s);
    ASSERT_TRUE(agent && user);
    EXPECT_EQ(agent->title(), u"We run these"_s);
    EXPECT_EQ(user->title(), u"Needs you"_s);
    // Both positions are mapped to the window, because y() alone is relative to each section's own
    // parent.
    EXPECT_LT(agent->mapTo(&page.window(), QPoint()).y(), user->mapTo(&page.window(), QPoint()).y());
}

TEST(ProjectActionsBlock, ARefillShowsAndHidesTheBlockInPlace)
{
    ActionsPage page;
    page.show(projectOf(mixed));
    ProjectActions *before = &page.block(u"agent"_s);
    // The new project has no agent action, so the agent's block must hide. The next refill has
    // only an agent action and must bring it back.
    page.setProject(projectOf(R"({"id":12,"actions":[{"id":17,"owner":"user","title":"Sign"}]})"));
    EXPECT_EQ(page.shown(u"agent"_s), std::nullopt);
    page.setProject(projectOf(R"({"id":12,"actions":[{"id":30,"owner":"agent","title":"New one"}]})"));
    EXPECT_EQ(page.shown(u"agent"_s), QList<qint64> {30});
    EXPECT_EQ(&page.block(u"agent"_s), before);
}

TEST(ProjectActionsBlock, RowsShowTheirWordsAndTheDoneRowIsDimWithoutButton)
{
    ActionsPage page;
    page.show(projectOf(mixed));
    EXPECT_EQ(page.part<Pill>(18, u"state"_s)->text(), u"Running now"_s);
    EXPECT_EQ(page.part<QLabel>(18, u"when"_s)->text(), u"Every 7 days"_s);
    EXPECT_EQ(page.part<Pill>(20, u"state"_s)->text(), u"Done"_s);
    EXPECT_EQ(page.markButton(20), nullptr);
    ASSERT_NE(page.markButton(17), nullptr);
    EXPECT_EQ(page.markButton(17)->text(), u"Mark done"_s);
    EXPECT_NE(page.markButton(22), nullptr); // blocked is not done
    // The agent's rows are never marked from here.
    EXPECT_EQ(page.markButton(18), nullptr);
    EXPECT_EQ(page.markButton(21), nullptr);
}

// ---- unfolding plans

TEST(ProjectActionsBlock, TappingARowUnfoldsItsPlanAndAgainFoldsIt)
{
    ActionsPage page;
    page.show(projectOf(mixed));
    EXPECT_EQ(page.plan(17), std::nullopt);
    EXPECT_EQ(page.chevron(17), u"chevron.forward"_s);
    const int folded = page.row(17)->height();
    page.toggle(17)->click();
    page.settle();
    EXPECT_EQ(page.plan(17), u"Read clause 4, then sign."_s);
    EXPECT_EQ(page.chevron(17), u"chevron.down"_s);
    // The row makes room for its plan, and the row under it moves down with it.
    EXPECT_GT(page.row(17)->height(), folded);
    // Row 20 is the next one in the user's block, since 18 and 19 between them in the JSON belong
    // elsewhere. Its top must not lie above the bottom of the grown row 17.
    EXPECT_GE(page.row(20)->y(), page.row(17)->geometry().bottom());
    EXPECT_EQ(page.plan(20), std::nullopt);
    page.toggle(17)->click();
    page.settle();
    EXPECT_EQ(page.plan(17), std::nullopt);
    EXPECT_EQ(page.chevron(17), u"chevron.forward"_s);
}

TEST(ProjectActionsBlock, ARowWithoutPlanFlipsItsChevronAndShowsNoPlan)
{
    ActionsPage page;
    page.show(projectOf(mixed));
    page.toggle(21)->click();
    page.settle();
    EXPECT_EQ(page.chevron(21), u"chevron.down"_s);
    EXPECT_EQ(page.plan(21), std::nullopt);
}

// The unfolded state belongs to the action's id, not to a row's position or widget. Row 22 moves
// from third to second place and must show its new plan unfolded, while 40, new at the top, starts
// folded. Later 22 and 18 are left out of one refill, and 22 must still be unfolded when it
// returns.
TEST(ProjectActionsBlock, UnfoldedPlansSurviveARefill)
{
    ActionsPage page;
    page.show(projectOf(mixed));
    page.toggle(22)->click();
    page.toggle(18)->click();
    page.settle();
    // The reloaded project lists the rows in another order, with new values and a new row.
    page.setProject(projectOf(R"({"id":12,"actions":[
        {"id":40,"owner":"user","title":"A new one","plan":"Fresh plan"},
        {"id":22,"owner":"user","title":"Approve the poster","plan":"One draft waits.","status":"doing"},
        {"id":18,"owner":"agent","title":"Post weekly reminders","plan":"Every Monday at 10.","status":"doing"}]})"));
    EXPECT_EQ(page.shown(u"user"_s), (QList<qint64> {40, 22}));
    EXPECT_EQ(page.plan(22), u"One draft waits."_s);
    EXPECT_EQ(page.plan(18), u"Every Monday at 10."_s);
    EXPECT_EQ(page.plan(40), std::nullopt);
    // A row that leaves and comes back is still unfolded.
    page.setProject(projectOf(R"({"id":12,"actions":[{"id":40,"owner":"user","title":"A new one"}]})"));
    page.setProject(projectOf(mixed));
    EXPECT_EQ(page.plan(22), u"Two drafts wait."_s);
    EXPECT_EQ(page.plan(17), std::nullopt);
}

// ---- marking done

class ActionWrites : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The page goes first, because its Act and blocks may still use the session that the base
        // class takes down next.
        m_page.reset();
        SignedInTest::TearDown();
    }
    // The page belongs to the fixture, and the returned reference is valid until the next open()
    // or TearDown. A page that is the test's own local variable would not get the teardown order
    // kept above.
    ActionsPage &open(bool member = false, const QByteArray &json = mixed)
    {
        m_page = std::make_unique<ActionsPage>(member);
        m_page->show(projectOf(json));
        return *m_page;
    }
    static QString path(qint64 action) { return u"webapi/projects/12/actions/"_s + QString::number(action); }
    // Reads the body of the last request to this action's path as a JSON object. A body that is
    // not an object gives an empty one, which then fails the comparison.
    QJsonObject sent(qint64 action)
    {
        return QJsonDocument::fromJson(standin().last(path(action)).body).object();
    }

    std::unique_ptr<ActionsPage> m_page;
};

TEST_F(ActionWrites, MarkDonePostsTheStatusUnderTheActionsKeyThenReloads)
{
    // The delay keeps the write running long enough for the checks between the click and the wait
    // to see the busy key and the disabled button.
    standin().delay(path(17), 150, 1);
    standin().answer(path(17), 200, "{}");
    ActionsPage &page = open();
    // Starts at -1 so that a reload that never ran can be told from one that ran before any post,
    // which would leave 0.
    int postsSeenByReload = -1;
    page.onReload([&] { postsSeenByReload = standin().count(path(17)); });
    page.markButton(17)->click();
    EXPECT_TRUE(page.act().isBusy(u"a17"_s));
    EXPECT_FALSE(page.markButton(17)->isEnabled());
    // Other rows stay usable while the write runs.
    EXPECT_TRUE(page.markButton(22)->isEnabled());
    // The key is "a" followed by the action's id. The checks below expect the reload to be counted
    // as soon as the key is free, so the key has to stay busy until the reload has been called.
    ASSERT_TRUE(waitUntil([&] { return !page.act().isBusy(u"a17"_s); }));
    EXPECT_EQ(standin().count(path(17)), 1);
    EXPECT_EQ(standin().last(path(17)).method, "POST");
    EXPECT_EQ(sent(17), (QJsonObject {{u"status"_s, u"done"_s}}));
    EXPECT_EQ(page.reloads(), 1);
    EXPECT_EQ(postsSeenByReload, 1); // the reload comes after the write, not beside it
    EXPECT_EQ(page.act().failure(), QString());
    // The row keeps its values until the reloaded project says otherwise.
    EXPECT_EQ(page.part<Pill>(17, u"state"_s)->text(), u"Waiting for you"_s);
    EXPECT_TRUE(page.markButton(17)->isEnabled());
}

TEST_F(ActionWrites, ASecondPressWhileTheWriteRunsIsDropped)
{
    standin().delay(path(17), 200, 1);
    standin().answer(path(17), 200, "{}");
    ActionsPage &page = open();
    page.markButton(17)->click();
    // Only the id is set, as mark() takes the new status as its own argument and the id alone
    // picks the path and the busy key.
    ProjectRow::Action seventeen;
    seventeen.id = 17;
    page.block(u"user"_s).mark(seventeen, u"done"_s); // straight past the disabled button
    ASSERT_TRUE(waitUntil([&] { return !page.act().isBusy(u"a17"_s); }));
    EXPECT_EQ(standin().count(path(17)), 1);
    EXPECT_EQ(page.reloads(), 1);
}

TEST_F(ActionWrites, TwoActionsAreMarkedSideBySide)
{
    standin().delay(path(17), 200, 1);
    standin().delay(path(22), 200, 1);
    standin().answer(path(17), 200, "{}");
    standin().answer(path(22), 200, "{}");
    ActionsPage &page = open();
    page.markButton(17)->click();
    page.markButton(22)->click();
    // Each action has its own key, so the second write must start while the first still runs. A
    // single key for the whole block would drop the second click, as a repeated press on one row
    // is dropped.
    EXPECT_EQ(page.act().busy(), (QSet<QString> {u"a17"_s, u"a22"_s}));
    ASSERT_TRUE(waitUntil([&] { return page.act().busy().isEmpty(); }));
    EXPECT_EQ(standin().count(path(17)), 1);
    EXPECT_EQ(standin().count(path(22)), 1);
    // One reload for each write: they are not merged, even when the writes overlap.
    EXPECT_EQ(page.reloads(), 2);
}

TEST_F(ActionWrites, AFailedWriteIsThePagesNoteAndReloadsNothing)
{
    standin().answer(path(17), 500, R"({"detail":"This action is locked"})");
    ActionsPage &page = open();
    page.markButton(17)->click();
    ASSERT_TRUE(waitUntil([&] { return !page.act().isBusy(u"a17"_s); }));
    // The note is the "detail" text of the error answer, shown as the server sent it.
    EXPECT_EQ(page.act().failure(), u"This action is locked"_s);
    EXPECT_EQ(page.reloads(), 0);
    EXPECT_EQ(page.part<Pill>(17, u"state"_s)->text(), u"Waiting for you"_s);
    // The key is free again: the user may try once more.
    EXPECT_TRUE(page.markButton(17)->isEnabled());
}

TEST_F(ActionWrites, TheReloadedProjectChangesTheRow)
{
    standin().answer(path(17), 200, "{}");
    ActionsPage &page = open();
    // The refill happens inside the reload call, while the write that started it still holds its
    // key. The row being marked has to survive having its values changed and its button removed at
    // that moment.
    page.onReload([&] {
        page.setProject(projectOf(R"({"id":12,"actions":[
            {"id":17,"owner":"user","title":"Sign the venue contract","status":"done"}]})"));
    });
    page.markButton(17)->click();
    ASSERT_TRUE(waitUntil([&] { return page.reloads() == 1 && page.act().busy().isEmpty(); }));
    page.settle();
    EXPECT_EQ(page.part<Pill>(17, u"state"_s)->text(), u"Done"_s);
    EXPECT_EQ(page.markButton(17), nullptr);
}

// A user counts as a member if either the page says so or the project's team role is exactly
// "member". One of the two is enough to disable the button: "memberByPage" has no team at all, and
// "member" has a page that says false.
struct MemberCase
{
    const char *name;
    QByteArray team; // the project's "team" value
    bool pageMember;
    bool enabled;
};
class ActionMembers : public ActionWrites, public testing::WithParamInterface<MemberCase>
{
};

TEST_P(ActionMembers, AMemberCannotMarkActions)
{
    // The team value is pasted in as raw JSON, so it must be a complete value: {"role":"member"}
    // gives an object and null gives no team.
    ActionsPage &page = open(GetParam().pageMember,
        R"({"id":12,"team":)" + GetParam().team + R"(,"actions":[{"id":17,"owner":"user","title":"Sign"}]})");
    ASSERT_NE(page.markButton(17), nullptr);
    EXPECT_EQ(page.markButton(17)->isEnabled(), GetParam().enabled);
    // Qt ignores click() on a disabled button, so for a member this line does nothing and the
    // direct mark() call below tests the refusal inside the block. For others the click starts the
    // write and the direct call finds the key busy.
    page.markButton(17)->click();
    ProjectRow::Action seventeen;
    seventeen.id = 17;
    page.block(u"user"_s).mark(seventeen, u"done"_s);
    EXPECT_EQ(page.act().isBusy(u"a17"_s), GetParam().enabled);
    // Lets a started write finish before the page is torn down. Its outcome is not checked here.
    ASSERT_TRUE(waitUntil([&] { return page.act().busy().isEmpty(); }));
}

INSTANTIATE_TEST_SUITE_P(Roles, ActionMembers,
    testing::Values(MemberCase {"member", R"({"role":"member"})", false, false},
        MemberCase {"memberByPage", "null", true, false},
        MemberCase {"owner", R"({"role":"owner"})", false, true}, MemberCase {"noTeam", "null", false, true},
        // The role is compared as sent.
        MemberCase {"capitalMember", R"({"role":"Member"})", false, true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- long lists

QByteArray manyActions(int count, const QString &status)
{
    // Every fifth action from the first is the agent's, so 500 actions make 100 agent rows with
    // ids 1, 6, 11 up to 496 and 400 user rows ending with id 500. The repetition runs through 0
    // to 8. For i = 5 the result is id 6, owner "agent", every_days 5.
    QString json = u"{\"id\":12,\"actions\":["_s;
    for (int i = 0; i < count; ++i) {
        if (i)
            json += u',';
        // %1 stands twice and one arg() call fills both places. The two words are filled together
        // in the next call, and the last call fills %4.
        json += u"{\"id\":%1,\"owner\":\"%2\",\"title\":\"Action number %1 of the long plan of the fair\","
                u"\"plan\":\"Step one, step two.\",\"status\":\"%3\",\"every_days\":%4}"_s.arg(i + 1)
                    .arg(i % 5 == 0 ? u"agent"_s : u"user"_s, status)
                    .arg(i % 9);
    }
    json += u"]}"_s;
    return json.toUtf8();
}

int rowWidgets(QWidget &window)
{
    // Counts one toggle for each row that has been made. Visibility is not asked, so rows that
    // exist but are hidden count too, and hiding rows instead of not making them would not pass
    // the limit.
    return int(window.findChildren<QWidget *>(u"project.action.toggle"_s).size());
}

// Five hundred actions must not freeze the page: only the rows near the visible part are made, and
// scrolling to the end paints no more than those (a card shadow that blurred the whole block at
// every paint took over a second per step).
TEST(ProjectActionsBlock, FiveHundredActionsMakeOnlyTheRowsInView)
{
    // The JSON is built and decoded before the clock starts, so the times cover only the blocks'
    // work and the layout that follows it.
    const ProjectRow open = projectOf(manyActions(500, u"open"_s));
    const ProjectRow doing = projectOf(manyActions(500, u"doing"_s));
    ActionsPage page;
    page.window().show();
    page.settle();
    ThreadClock timer; // the window's thread's own time: a crowded machine adds nothing to it
    page.setProject(open);
    const qint64 fill = timer.elapsed();
    timer.restart();
    page.setProject(doing);
    const qint64 refill = timer.elapsed();
    EXPECT_LT(rowWidgets(page.window()), 60);
    const auto agentRows = page.shown(u"agent"_s);
    ASSERT_TRUE(agentRows && !agentRows->isEmpty());
    // Id 1 is the first agent action, so the top of the list has to be among the rows that were
    // made.
    EXPECT_EQ(agentRows->first(), 1);
    // The column is as tall as all of its rows, so the scroll bar reaches the last one.
    QScrollBar *bar = page.scroll().verticalScrollBar();
    // Allows at least 40 pixels for each action, so the range must pass 20000 even though fewer
    // than 60 rows exist.
    EXPECT_GT(bar->maximum(), 500 * 40);
    timer.restart();
    bar->setValue(bar->maximum());
    page.settle();
    const qint64 scroll = timer.elapsed();
    EXPECT_LT(scroll, 500);
    // The maximum is read again on each try, because the column's height may still change as rows
    // at the end are made. Row 500 is the last of the user's block and so the lowest of all.
    EXPECT_TRUE(waitUntil([&] {
        bar->setValue(bar->maximum());
        return page.row(500) != nullptr;
    }));
    EXPECT_LT(rowWidgets(page.window()), 60);
    // The fill and refill times are only printed, while the scroll time has a limit as well.
    std::cout << "500 actions: fill " << fill << " ms, refill " << refill << " ms, scroll to the end "
              << scroll << " ms, " << rowWidgets(page.window()) << " row widgets\n";
}

// ---- screenshots

class ProjectActionsShots : public StandinTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        // Language and direction are set back for the tests that run after this one in the same
        // process. This also runs when the test was skipped.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }
};

TEST_P(ProjectActionsShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    // Has to come before the page, which takes its layout direction when it is constructed.
    const Shots shots(GetParam(), u"projectActions"_s, dataFolder() + u"/shots"_s);
    ActionsPage page;
    page.window().resize(440, 860);
    const bool hebrew = GetParam().language == L::Language::He;
    // Both lists use the same ids, owners and statuses, so the clicks below work in either
    // language. Row 3 stays in English in the Hebrew list, which shows left-to-right text inside a
    // right-to-left page.
    const QByteArray json = hebrew ? QByteArray(R"({"id":12,"actions":[
        {"id":1,"owner":"agent","title":"שליחת תזכורות שבועיות להורים","plan":"בכל יום שני ב-9:00.","status":"doing","every_days":7},
        {"id":2,"owner":"agent","title":"איסוף רשימת הדוכנים","status":"open"},
        {"id":3,"owner":"agent","title":"Check the weather forecast","status":"open","cadence":"Weekdays at 9:00"},
        {"id":4,"owner":"user","title":"חתימה על חוזה האולם","plan":"לקרוא את סעיף 4 ולחתום.","status":"open","due_at":1710504000},
        {"id":5,"owner":"user","title":"בחירת פרסי ההגרלה","status":"done"},
        {"id":6,"owner":"user","title":"אישור הפוסטר","status":"blocked","every_days":1}]})")
                                   : QByteArray(R"({"id":12,"actions":[
        {"id":1,"owner":"agent","title":"Send weekly reminders to parents","plan":"Every Monday at 9:00.","status":"doing","every_days":7},
        {"id":2,"owner":"agent","title":"Collect the stall list","status":"open"},
        {"id":3,"owner":"agent","title":"Check the weather forecast","status":"open","cadence":"Weekdays at 9:00"},
        {"id":4,"owner":"user","title":"Sign the venue contract before the deposit runs out","plan":"Read clause 4 on cancellations, then sign and send the scan.","status":"open","due_at":1710504000},
        {"id":5,"owner":"user","title":"Pick the raffle prizes","status":"done"},
        {"id":6,"owner":"user","title":"Approve the poster","status":"blocked","every_days":1}]})");
    page.show(projectOf(json));
    // Rows 1 and 4 have plans, one in each block, so the picture shows an unfolded plan for both
    // owners.
    page.toggle(1)->click();
    page.toggle(4)->click();
    page.settle();
    shots.save(page.window(), u"blocks"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectActionsShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_actions_test_file
