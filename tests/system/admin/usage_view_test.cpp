#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/plugin_text.h"
#include "kit/motion.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "net/screen.h"
#include "support/due_now.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/admin/admin_view.h"
#include "system/admin/plan_usage_section.h"
#include "system/admin/usage_meter.h"
#include "system/admin/usage_user_row.h"
#include "system/admin/usage_user_view.h"
#include "system/admin/workspace_member_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace usage_view_test {

namespace {

// The path of the section's data. Tests hang delays, failures and pages on it, count its requests,
// and tell other usage requests apart by comparing with it.
const QString usagePath = u"webapi/admin/usage"_s;

// While one lives, Qt's animations move only when the test moves them, so a grow-in is caught
// midway however the machine is loaded.
class HeldAnimations : public QAnimationDriver
{
public:
    // Installing replaces Qt's default driver for as long as the object lives, so it has to exist
    // before the animations under test start.
    HeldAnimations() { install(); }
    ~HeldAnimations() override { uninstall(); }
    HeldAnimations(const HeldAnimations &) = delete;
    HeldAnimations &operator=(const HeldAnimations &) = delete;

    qint64 elapsed() const override { return m_ms; }
    // The time is moved before advance(), because advancing makes Qt read elapsed(); in the other
    // order the animations would see the previous time.
    void forward(qint64 ms)
    {
        m_ms += ms;
        advance();
    }

protected:
    // The reset comes before the base call so that time left from an earlier run of animations is
    // not counted into the new one.
    void start() override
    {
        m_ms = 0; // Qt counts a driver's time from its start
        QAnimationDriver::start();
    }

private:
    qint64 m_ms = 0;
};

class UsageTest : public SignedInTest
{
protected:
    // Reduced motion is a static setting shared by the tests of the process, so it is put in a
    // known state before the test as well as after it.
    void SetUp() override
    {
        SignedInTest::SetUp();
        Motion::setReduced(false);
    }
    // The stack goes first, taking the pages down while the signed-in surroundings of the base
    // class still stand. The variables are unset so that a preset person does not open in the next
    // test.
    void TearDown() override
    {
        stack.reset();
        qunsetenv("QV_ADMIN_PAGE");
        qunsetenv("QV_ADMIN_USAGE_USER");
        Motion::setReduced(false);
        SignedInTest::TearDown();
    }
    // Server pages and environment variables have to be set before this call. The large height
    // puts much of the section in sight, and with it the cards and rows that are built on sight.
    AdminView *openConsole()
    {
        console = new AdminView;
        stack = std::make_unique<PageStack>(console, AdminView::title(), u"admin"_s);
        stack->resize(760, 2600);
        stack->show();
        return console;
    }
    // Waits until both the usage and the feed loader hold a value. A first load that fails leaves
    // no value, so a test of that case waits on loading() instead.
    bool loaded()
    {
        const bool done = waitUntil([&] { return console->usage().value() && console->feed().value(); });
        // Widgets replaced while loading are removed now; otherwise findChildren would still
        // return them beside their successors.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return done;
    }
    PlanUsageSection *section() const { return console->findChild<PlanUsageSection *>(); }
    // The people's rows are built as they come into view: scrolls the console until one is.
    QAbstractButton *reveal(const QString &id)
    {
        // Looked up afresh at each step, since scrolling is what brings the row into being.
        const auto find = [&] { return section()->findChild<QAbstractButton *>(id); };
        // The rows are placed at the next turn of the event loop after a move or a layout.
        waitForWhatIsDueNow();
        QScrollArea *scroll = console->findChild<QScrollArea *>();
        // Scrolls downwards only, from wherever the view stands, by at most 400 × 300 = 120000
        // pixels. The scroll bar clamps at its end, so further steps are harmless, and an id that
        // does not exist ends in null.
        for (int step = 0; step < 400 && !find(); ++step) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 300);
            waitForWhatIsDueNow();
        }
        return find();
    }
    // The ASSERT leaves this helper but not the calling test, so callers check the page on top of
    // the stack themselves.
    void openRow(const QString &id)
    {
        QAbstractButton *row = reveal(id);
        ASSERT_TRUE(row) << id.toStdString();
        row->click();
    }
    // Gives the texts of the labels sharing one object name, in the order findChildren yields
    // them, so comparing whole lists checks order and number along with the words.
    static QStringList texts(const QWidget *root, const QString &id)
    {
        QStringList out;
        for (QLabel *label : root->findChildren<QLabel *>(id))
            out.append(label->text());
        return out;
    }
    static QStringList pills(const QWidget *root, const QString &id)
    {
        QStringList out;
        for (Pill *pill : root->findChildren<Pill *>(id))
            out.append(pill->text());
        return out;
    }
    // Carries out pending deleteLater() calls. Without it a widget already taken out of use would
    // still be found and make a count or an absence check fail.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The accounts' cards are made as they come near sight, from the event loop.
    QWidget *card(const QString &id)
    {
        const QString name = u"admin.usage.account."_s + id;
        // The result of the wait is not used: after a timeout the second lookup returns null, and
        // the callers assert on that.
        waitUntil([&] { return section()->findChild<QWidget *>(name) != nullptr; });
        return section()->findChild<QWidget *>(name);
    }

    // A plain pointer, usable while the stack lives; TearDown resets the stack and leaves this
    // dangling until the next openConsole().
    AdminView *console = nullptr;
    std::unique_ptr<PageStack> stack;
};

TEST_F(UsageTest, SectionStandsFirstWithAccountsPeopleAndFoldedTests)
{
    openConsole();
    ASSERT_TRUE(loaded());
    PlanUsageSection *usage = section();
    ASSERT_TRUE(usage);
    // Waits for all five account cards, because the lists below are compared whole and a card
    // still to be made would shorten them.
    ASSERT_TRUE(waitUntil([&] { return pills(usage, u"admin.usage.account.engine"_s).size() == 5; }));
    QWidget *spaces = console->findChild<QWidget *>(u"admin.workspaces.section"_s);
    // Both positions are mapped to the console, since y() alone is relative to each widget's own
    // parent.
    EXPECT_LT(usage->mapTo(console, QPoint()).y(), spaces->mapTo(console, QPoint()).y());
    EXPECT_EQ(texts(usage, u"admin.usage"_s), (QStringList {u"Plan usage"_s}));

    EXPECT_EQ(pills(usage, u"admin.usage.account.engine"_s),
        (QStringList {u"Claude"_s, u"Codex"_s, u"Claude"_s, u"gemini"_s, u"Codex"_s}));
    // An empty label is an empty name, not the id.
    EXPECT_EQ(texts(usage, u"admin.usage.account.name"_s),
        (QStringList {u"Team seat"_s, u"acc-codex"_s, u"Night shift seat with a rather long name"_s, u""_s,
            u"Bonus credits"_s}));
    // Four plans for five accounts: a card without a plan has no such label, rather than an empty
    // one.
    EXPECT_EQ(texts(usage, u"admin.usage.account.plan"_s),
        (QStringList {u"Max"_s, u"Pro"_s, u"Pro Max"_s, u"Team Plus"_s}));
    EXPECT_EQ(texts(usage, u"admin.usage.account.statusText"_s),
        (QStringList {u"Needs reconnecting"_s, u"Quota not readable right now"_s}));
    // Here there is one label per account, and a dash stands where no percentage can be given.
    EXPECT_EQ(texts(usage, u"admin.usage.account.left"_s),
        (QStringList {u"38%"_s, u"—"_s, u"9.0%"_s, u"—"_s, u"20%"_s}));
    const QStringList weeks = texts(usage, u"admin.usage.account.week"_s);
    EXPECT_TRUE(weeks.contains(u"7 days: $0.00"_s)) << weeks.join(u'|').toStdString();
    EXPECT_TRUE(texts(usage, u"admin.usage.share.name"_s).contains(u"Outside the app (not metered)"_s));

    EXPECT_TRUE(usage->findChild<QLabel *>(u"admin.usage.people"_s));
    ASSERT_TRUE(waitUntil([&] { return usage->findChildren<UsageUserRow *>().size() == 6; }));
    // Each row stands at its full height in the list.
    ASSERT_TRUE(waitUntil([&] {
        // The heights are summed because a row that exists may not have been laid out yet. Six
        // rows must pass 300 pixels together, and the list must be tall enough to hold them.
        int rows = 0;
        for (UsageUserRow *row : usage->findChildren<UsageUserRow *>())
            rows += row->height();
        return rows > 6 * 50 && usage->findChild<QWidget *>(u"admin.usage.list"_s)->height() >= rows;
    }));
    QStringList people;
    for (QAbstractButton *row : usage->findChildren<QAbstractButton *>()) {
        // The prefix "admin.usage.user." is 17 characters long, so mid(17) leaves the key:
        // "admin.usage.user.u_noa" gives "u_noa".
        if (row->objectName().startsWith(u"admin.usage.user."_s))
            people.append(row->objectName().mid(17));
    }
    // The kind "Test" is a person; a row without a scope is keyed by its name.
    EXPECT_EQ(
        people, (QStringList {u"u_owner"_s, u"u_noa"_s, u"u_dana"_s, u"kiosk"_s, u"shared"_s, u"studio"_s}));
    // The three test accounts are counted on the button but are not among the rows gathered above,
    // as their group is still folded.
    auto *tests = usage->findChild<QAbstractButton *>(u"admin.usage.tests"_s);
    ASSERT_TRUE(tests);
    EXPECT_EQ(tests->text(), u"Test accounts (3)"_s);
    EXPECT_FALSE(usage->showTests());
    // value(0) yields an empty string when there is no such label, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(texts(usage, u"admin.usage.metered"_s)
                    .value(0)
                    .startsWith(u"Per-person attribution counts from Codex "_s));

    tests->click();
    ASSERT_TRUE(
        waitUntil([&] { return usage->findChild<QWidget *>(u"admin.usage.tests.group"_s) != nullptr; }));
    settle();
    QWidget *group = usage->findChild<QWidget *>(u"admin.usage.tests.group"_s);
    // The group has to hold as many buttons as the folded button announced.
    ASSERT_TRUE(waitUntil([&] { return group->findChildren<QAbstractButton *>().size() == 3; }));
    EXPECT_TRUE(group->findChild<QAbstractButton *>(u"admin.usage.user.u_test"_s));
}

TEST_F(UsageTest, StatusWithoutAPageAndAFailedReloadOverOne)
{
    // The delay holds the first request long enough for the loading state to be seen. The failure
    // applies to one request, so the refresh further down gets the normal page without any
    // clean-up.
    standin().delay(usagePath, 400, 1);
    standin().answer(usagePath, 500, R"({"detail":"Usage broke"})", "application/json", 1);
    openConsole();
    ASSERT_TRUE(
        waitUntil([&] { return section()->findChild<QWidget *>(u"admin.usage.loading"_s) != nullptr; }));
    // Waits for the load to end rather than for a value, because this load fails and brings none.
    ASSERT_TRUE(waitUntil([&] { return !console->usage().loading(); }));
    settle();
    QWidget *failure = section()->findChild<QWidget *>(u"admin.usage.failure"_s);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(texts(failure, u"admin.usage.failure.text"_s).value(0).contains(u"Usage broke"_s));

    ASSERT_NO_THROW(run(console->screen()->refresh()));
    settle();
    EXPECT_FALSE(section()->findChild<QWidget *>(u"admin.usage.failure"_s));
    // The same failure now meets a page that is already shown: the section keeps its cards and
    // adds a note, where the first failure took the place of the page.
    standin().answer(usagePath, 500, R"({"detail":"Usage broke again"})", "application/json", 1);
    ASSERT_NO_THROW(run(console->screen()->refresh()));
    settle();
    EXPECT_TRUE(texts(section(), u"admin.usage.reloadFailure"_s).value(0).contains(u"Usage broke again"_s));
    ASSERT_TRUE(card(u"acc-claude"_s));
    // Exactly one card shows that the failed reload neither removed the account nor drew it a
    // second time.
    EXPECT_EQ(section()->findChildren<QWidget *>(u"admin.usage.account.acc-claude"_s).size(), 1);
}

// One server page and what the section should make of it. A count of 0 in tests means that the
// button for test accounts is absent, not that it reads "(0)".
struct SectionRow
{
    const char *name;
    const char *page;
    bool noUsers;
    int tests;
};

class SectionPages : public UsageTest, public testing::WithParamInterface<SectionRow>
{
};

TEST_P(SectionPages, PeopleAndTheTestGroup)
{
    standin().setPage(usagePath, GetParam().page);
    openConsole();
    ASSERT_TRUE(loaded());
    // The note about missing users depends on people alone: a page with two test accounts and
    // nobody else still shows it.
    EXPECT_EQ(section()->findChild<QLabel *>(u"admin.usage.noUsers"_s) != nullptr, GetParam().noUsers);
    auto *tests = section()->findChild<QAbstractButton *>(u"admin.usage.tests"_s);
    EXPECT_EQ(tests != nullptr, GetParam().tests > 0);
    if (tests) {
        EXPECT_EQ(tests->text(), u"Test accounts ("_s + QString::number(GetParam().tests) + u')');
    }
    EXPECT_TRUE(section()->findChild<QLabel *>(u"admin.usage.people"_s));
}

// Several pages leave out whole keys, which must still load. The kind is compared by case: "test"
// goes into the folded group, "Test" counts as a person and so leaves that group empty.
const SectionRow sectionRows[] = {
    {"noUsers", R"({"accounts":[{"id":"a"}],"users":[]})", true, 0},
    {"onlyTests", R"({"users":[{"scope":"t1","kind":"test"},{"scope":"t2","kind":"test"}]})", true, 2},
    {"capitalTestIsAPerson", R"({"users":[{"scope":"t1","kind":"Test"}]})", false, 0},
};

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SectionPages, testing::ValuesIn(sectionRows),
    [](const testing::TestParamInfo<SectionRow> &info) { return std::string(info.param.name); });

TEST_F(UsageTest, RowOpensThePersonWithAccountsDaysAndTheMemberLink)
{
    openConsole();
    ASSERT_TRUE(loaded());
    openRow(u"admin.usage.user.u_dana"_s);
    // The depth counts pages pushed over the console: 0 is the console alone, 1 the person, 2 the
    // member page opened from there.
    ASSERT_EQ(stack->depth(), 1);
    auto *person = qobject_cast<UsageUserView *>(stack->current());
    ASSERT_TRUE(person);
    EXPECT_EQ(person->title(), u"dana"_s);
    EXPECT_EQ(pills(person, u"admin.usage.person.kind"_s), (QStringList {u"Design"_s}));
    // The line is cut at its first separator and the first part compared, leaving the rest of the
    // line free to vary.
    EXPECT_EQ(
        texts(person, u"admin.usage.person.about"_s).value(0).section(u" · "_s, 0, 0), u"Orvane Foods"_s);
    EXPECT_EQ(texts(person, u"admin.usage.person.left"_s), (QStringList {u"9.0% left"_s, u"— left"_s}));
    const QStringList lines = texts(person, u"admin.usage.person.accountLine"_s);
    ASSERT_EQ(lines.size(), 2);
    // No percent on the account's own share: the quota part stands in.
    EXPECT_TRUE(lines[0].startsWith(u"Theirs this week: 40% · Quota not readable right now"_s))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], u"Theirs this week: 7.5%"_s);
    // Ten days, every one shown, then the week.
    EXPECT_EQ(person->findChildren<QLabel *>(u"admin.usage.day.cell"_s).size(), 60);
    const QStringList week = texts(person, u"admin.usage.week.cell"_s);
    // The token count goes through the same formatter as the page, so this check holds the number
    // 60510 and not the way it is abbreviated.
    EXPECT_EQ(
        week, (QStringList {u"Week"_s, u"63"_s, u"42"_s, PluginText::tokens(60510), u"$16.80"_s, u"19%"_s}));

    auto *details = person->findChild<QAbstractButton *>(u"admin.usage.workspace"_s);
    ASSERT_TRUE(details);
    details->click();
    ASSERT_EQ(stack->depth(), 2);
    auto *member = qobject_cast<WorkspaceMemberView *>(stack->current());
    ASSERT_TRUE(member);
    EXPECT_EQ(member->who(), u"dana"_s);
}

TEST_F(UsageTest, OnlySweAndDesignLinkToTheirMessages)
{
    openConsole();
    ASSERT_TRUE(loaded());
    openRow(u"admin.usage.user.u_owner"_s);
    auto *person = qobject_cast<UsageUserView *>(stack->current());
    ASSERT_TRUE(person);
    // The owner's page opens like any other but carries no button to the workspace; dana, of the
    // kind Design, has one in the test above.
    EXPECT_FALSE(person->findChild<QAbstractButton *>(u"admin.usage.workspace"_s));
    EXPECT_EQ(pills(person, u"admin.usage.person.kind"_s), (QStringList {u"Owner"_s}));
}

// The key is the value of the environment variable; title is what the page shows for it, and found
// tells whether the page does without its "missing" placeholder.
struct PresetRow
{
    const char *name;
    const char *key;
    const char *title;
    bool found;
};

class PersonPresets : public UsageTest, public testing::WithParamInterface<PresetRow>
{
};

TEST_P(PersonPresets, OpenAtOnce)
{
    qputenv("QV_ADMIN_USAGE_USER", GetParam().key);
    // Stays -1 until a request is seen whose path begins like the usage path but is not equal to
    // it, such as one with a person's key appended.
    int before = -1;
    QObject context;
    QObject::connect(&standin(), &Standin::requestSeen, &context, [&](const QString &path) {
        if (path.startsWith(u"webapi/admin/usage"_s) && path != usagePath)
            before = 1;
    });
    openConsole();
    // The person's page is expected before loaded() is awaited, so its title and placeholder are
    // checked only after the data has come.
    ASSERT_TRUE(waitUntil([&] { return stack->depth() == 1; }));
    auto *person = qobject_cast<UsageUserView *>(stack->current());
    ASSERT_TRUE(person);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(person->title(), QString::fromUtf8(GetParam().title));
    EXPECT_EQ(person->findChild<Placeholder *>(u"admin.usage.person.missing"_s) == nullptr, GetParam().found);
    // The key never goes into a path.
    EXPECT_EQ(before, -1);
    // Going back must also clear the section's record of the open person.
    stack->pop();
    settle();
    ASSERT_TRUE(waitUntil([&] { return !section()->openUser().has_value(); }));
}

// A key is tried as a scope or, for a person without one, as a name. An unknown key still opens a
// page, titled with the key itself; "../nobody" is chosen because it would stand out in a request
// path.
const PresetRow presetRows[] = {
    {"byScope", "u_noa", "noa", true},
    {"byName", "kiosk", "kiosk", true},
    {"unknown", "../nobody", "../nobody", false},
    // The first person without a scope has the empty scope.
    {"empty", "", "kiosk", true},
};

INSTANTIATE_TEST_SUITE_P(Rows, PersonPresets, testing::ValuesIn(presetRows),
    [](const testing::TestParamInfo<PresetRow> &info) { return std::string(info.param.name); });

TEST_F(UsageTest, PullToRefreshOnThePersonReloadsTheConsolesLoader)
{
    openConsole();
    ASSERT_TRUE(loaded());
    openRow(u"admin.usage.user.u_noa"_s);
    auto *person = qobject_cast<UsageUserView *>(stack->current());
    ASSERT_TRUE(person);
    standin().setPage(
        usagePath, R"({"accounts":[],"users":[{"scope":"u_noa","username":"noa renamed","kind":"swe"}]})");
    // Taken after opening the person, so the difference measures the refresh alone. One more
    // request, not two, shows that the person's page and the console share a loader.
    const int asked = standin().count(usagePath);
    ASSERT_NO_THROW(run(person->screen()->refresh()));
    settle();
    EXPECT_EQ(standin().count(usagePath), asked + 1);
    EXPECT_EQ(person->title(), u"noa renamed"_s);
    // The console lies under the person's page and is still redrawn from the same answer.
    EXPECT_TRUE(section()->findChild<QWidget *>(u"admin.usage.noAccounts"_s));

    standin().answer(usagePath, 500, R"({"detail":"Reload broke"})", "application/json", 1);
    ASSERT_NO_THROW(run(person->screen()->refresh()));
    settle();
    // A failed reload leaves the person's page with its last data and without a failure of its
    // own; the note appears in the console's section.
    EXPECT_TRUE(person->screen()->failure().isEmpty());
    EXPECT_EQ(person->title(), u"noa renamed"_s);
    EXPECT_FALSE(texts(section(), u"admin.usage.reloadFailure"_s).isEmpty());
}

TEST_F(UsageTest, GaugesGrowInOnceNotOnReloads)
{
    // Created before the console so that the gauges' first animations already run on the held
    // time.
    HeldAnimations frames;
    openConsole();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(card(u"acc-claude"_s));
    // Guarded: a card drawn anew may take the very address a deleted one had, so "another meter"
    // is told by the first one being gone or being a different object, not by the address alone.
    QPointer<UsageMeter> meter = card(u"acc-claude"_s)->findChild<UsageMeter *>();
    ASSERT_TRUE(meter);
    // An animation joins Qt's timer a few turns of the event loop after it starts: time moves in
    // frames until it has.
    ASSERT_TRUE(waitUntil([&] {
        frames.forward(16);
        return meter->progress() > 0;
    }));
    // The loop above stops at the first frame with progress, so the gauge must still be partway; a
    // gauge drawn full at once would fail here.
    EXPECT_LT(meter->progress(), 1);
    ASSERT_TRUE(waitUntil([&] {
        frames.forward(16);
        return meter->progress() == 1;
    }));

    // acc-claude gets a changed figure and so a new card, while acc-new was not there before. The
    // first must start full and the second must grow, which separates a redraw from a first
    // appearance.
    standin().setPage(usagePath,
        R"({"accounts":[{"id":"acc-claude","weekly":{"used_percent":10}},{"id":"acc-new","weekly":{"used_percent":10}}],
            "users":[]})");
    ASSERT_NO_THROW(run(console->screen()->refresh()));
    settle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(card(u"acc-claude"_s) && card(u"acc-new"_s));
    QPointer<UsageMeter> again = card(u"acc-claude"_s)->findChild<UsageMeter *>();
    ASSERT_TRUE(again && (!meter || again != meter));
    EXPECT_EQ(again->progress(), 1);
    QWidget *freshCard = card(u"acc-new"_s);
    UsageMeter *fresh = freshCard->findChild<UsageMeter *>();
    EXPECT_LT(fresh->progress(), 1);
    EXPECT_TRUE(waitUntil([&] {
        frames.forward(16);
        return fresh->progress() > 0 && fresh->progress() < 1;
    })) << "the new account's gauge grows in";
    // Frames have passed for the new account's gauge, and the redrawn one must not have begun to
    // grow along with it.
    EXPECT_EQ(again->progress(), 1);

    // A reload that leaves an account as it was keeps its card; a changed one is drawn anew.
    standin().setPage(usagePath,
        R"({"accounts":[{"id":"acc-claude","weekly":{"used_percent":20}},{"id":"acc-new","weekly":{"used_percent":10}}],
            "users":[{"scope":"u9","username":"new person"}]})");
    ASSERT_NO_THROW(run(console->screen()->refresh()));
    settle();
    // acc-new has the same data in both pages, so the very same widget must remain, although
    // another account and the users changed.
    EXPECT_EQ(section()->findChild<QWidget *>(u"admin.usage.account.acc-new"_s), freshCard);
    // The card is looked up anew at each turn, as the old one may still be found until its
    // replacement is made.
    ASSERT_TRUE(waitUntil([&] {
        QWidget *claude = section()->findChild<QWidget *>(u"admin.usage.account.acc-claude"_s);
        UsageMeter *now = claude ? claude->findChild<UsageMeter *>() : nullptr;
        return now && (!again || now != again);
    }));
    EXPECT_EQ(section()->findChildren<QWidget *>(u"admin.usage.account.acc-claude"_s).size(), 1);
}

TEST_F(UsageTest, ReducedMotionDrawsGaugesAndBarsFullAtOnce)
{
    // Set before the console is built, so that no gauge starts an animation under the normal
    // setting.
    Motion::setReduced(true);
    openConsole();
    ASSERT_TRUE(loaded());
    QCoreApplication::processEvents();
    for (UsageMeter *meter : section()->findChildren<UsageMeter *>())
        EXPECT_EQ(meter->progress(), 1);
    for (UsageBars *bars : section()->findChildren<UsageBars *>()) {
        // Hidden bars are left out; the check concerns what can be seen.
        if (bars->isVisible()) {
            EXPECT_EQ(bars->progress(), 1);
        }
    }
}

TEST_F(UsageTest, BadInputStaysResponsive)
{
    // Fifty accounts alternate between a negative and an enormous remaining percentage, and each
    // has a share above 100, so values far out of range reach the gauges and shares.
    QJsonArray accounts;
    for (int a = 0; a < 50; ++a)
        accounts.append(QJsonObject {{u"id"_s, u"acc%1"_s.arg(a)},
            {u"weekly"_s, QJsonObject {{u"remaining_percent"_s, a % 2 ? -30.0 : 1e300}}},
            {u"users"_s, QJsonArray {QJsonObject {{u"scope"_s, u"u1"_s}, {u"share_percent"_s, 250.0}}}}});
    QJsonArray daily;
    // Two of the 400 days are spoilt on purpose: day 3 has no valid date and day 5 a token count
    // beyond any integer type. Their cells are read at the end.
    for (int d = 0; d < 400; ++d)
        daily.append(QJsonObject {
            {u"day"_s, d == 3 ? u"not a day"_s : QDate(2025, 1, 1).addDays(d).toString(Qt::ISODate)},
            {u"messages"_s, d}, {u"tokens"_s, d == 5 ? 1e300 : d * 1000.0}});
    QJsonArray users;
    // Only the person u1 gets the long list of days, and that is the one opened below.
    for (int u = 0; u < 500; ++u)
        users.append(QJsonObject {{u"scope"_s, u"u%1"_s.arg(u)}, {u"username"_s, u"p%1"_s.arg(u)},
            {u"daily"_s, u == 1 ? daily : QJsonArray {}}, {u"last_active"_s, 1.7e9}});
    standin().setPage(usagePath,
        QJsonDocument(QJsonObject {{u"accounts"_s, accounts}, {u"users"_s, users},
                          {u"metered_since"_s, QJsonObject {{u"codex_scope"_s, u"2026-11-15T00:00:00"_s}}}})
            .toJson());
    openConsole();
    // Waits for the usage alone, since the feed plays no part here.
    ASSERT_TRUE(waitUntil([&] { return console->usage().value() != nullptr; }));
    settle();
    waitForWhatIsDueNow();
    // Only the accounts near the view have their cards; the last one is reached by scrolling. The
    // cards in sight are made when the list is next placed, which a busy machine may run late.
    ASSERT_TRUE(waitUntil([&] { return !section()->findChildren<UsageMeter *>().isEmpty(); }));
    // Fewer than 50 gauges means that part of the accounts have no card yet, which keeps the cost
    // of a long list down.
    const qsizetype made = section()->findChildren<UsageMeter *>().size();
    EXPECT_LT(made, 50);
    QScrollArea *scroll = console->findChild<QScrollArea *>();
    const auto last = [&] { return section()->findChild<QWidget *>(u"admin.usage.account.acc49"_s); };
    for (int step = 0; step < 400 && !last(); ++step) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 300);
        waitForWhatIsDueNow();
    }
    ASSERT_TRUE(last());
    // Back to the top, because reveal() scrolls downwards only and would miss a row lying above
    // the current position.
    scroll->verticalScrollBar()->setValue(0);
    waitForWhatIsDueNow();
    EXPECT_FALSE(section()->findChild<QLabel *>(u"admin.usage.metered"_s));
    QAbstractButton *second = reveal(u"admin.usage.user.u1"_s);
    ASSERT_TRUE(second);
    // Only the rows near the view are built.
    EXPECT_LT(section()->findChildren<UsageUserRow *>().size(), 100);
    second->click();
    auto *person = qobject_cast<UsageUserView *>(stack->current());
    ASSERT_TRUE(person);
    const QList<QLabel *> cells = person->findChildren<QLabel *>(u"admin.usage.day.cell"_s);
    // 400 days of six cells give 2400: a day with a bad date or figure keeps its row instead of
    // being dropped.
    ASSERT_EQ(cells.size(), 2400);
    // Cells run row by row, so day d starts at 6 × d: index 18 is the first cell of day 3, and
    // index 33 the fourth of day 5. The bad date is shown as sent, the impossible count as a dash.
    EXPECT_EQ(cells[3 * 6]->text(), u"not a day"_s);
    EXPECT_EQ(cells[5 * 6 + 3]->text(), u"—"_s);
}

class UsageShots : public UsageTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(UsageShots, SectionFoldedOpenAndAPerson)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"admin"_s, QString());
    // Gauges and bars are drawn full at once, so a picture does not depend on the moment it is
    // taken.
    Motion::setReduced(true);
    openConsole();
    ASSERT_TRUE(loaded());
    PlanUsageSection *usage = section();
    // The console as it stands, tall enough for the whole section.
    stack->resize(760, 2300);
    // Runs the event loop for a while, since cards and rows are placed and made from it after the
    // resize.
    QTest::qWait(100);
    shots.save(*stack, u"usage-folded"_s);
    usage->setShowTests(true);
    settle();
    QTest::qWait(100);
    shots.save(*stack, u"usage-open"_s);
    openRow(u"admin.usage.user.u_dana"_s);
    QTest::qWait(100);
    shots.save(*stack, u"usage-person"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, UsageShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace usage_view_test
