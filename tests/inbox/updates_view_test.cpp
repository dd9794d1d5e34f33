/*
 * Runs a real UpdatesView inside a PageStack against the fixture's scripted server and checks what
 * it shows and which requests it sends. A test scripts replies through standin(), opens the page,
 * lets it settle, then reads the view's data and looks widgets up by object name under the stack.
 * A scripted reply or delay has to be in place before the call that asks for it. The inbox asks
 * the same path beside the page, so waiting covers both clients while request counts separate them
 * by the "section" query item. Derived fixtures repeat the steps over bad replies, large replies
 * and screenshot looks.
 */
#include "inbox/updates_view.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QUrlQuery>

#include "app/segmented_picker.h"
#include "inbox/update_detail.h"
#include "inbox/update_rows.h"
#include "inbox_fixture.h"
#include "kit/directed_text.h"
#include "kit/pill.h"
#include "kit/tone_button.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "support/shell_styled.h"
#include "support/large_reply.h"
#include "support/shots.h"
#include "support/thread_clock.h"

using namespace Qt::StringLiterals;

namespace updates_view_test {

namespace {

const QString updatesPath = u"webapi/updates"_s;

// Holds one page at a time: open() replaces both the stack and the view, and the helpers below
// read whichever pair is current.
class UpdatesPage : public InboxTest
{
protected:
    // Returns without running the event loop, so a caller can still look at the state before any
    // reply has been handled. References returned by an earlier open() must not be used after this
    // call.
    UpdatesView &open()
    {
        // The previous stack goes first, so the old page is out of the way before its successor is
        // built and starts loading.
        stack.reset();
        view = new UpdatesView;
        stack = std::make_unique<PageStack>(view, UpdatesView::title(), u"updates"_s);
        stack->resize(520, 1400);
        stack->show();
        return *view;
    }
    // Open and wait for the first page of the automations.
    UpdatesView &openSettled()
    {
        open();
        EXPECT_TRUE(settle());
        return *view;
    }
    // Waits for both clients of the path. The view's three flags cover its own loads; comparing
    // answers with requests also covers the inbox, whose late reply could otherwise arrive in the
    // middle of the next step. Returns false when the wait runs out, so callers assert on it.
    bool settle()
    {
        return waitUntil([this] {
            return !view->loading() && view->inFlight().isEmpty() && !view->moreBusy()
                && standin().answered(updatesPath) >= standin().count(updatesPath);
        });
    }
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        for (const UpdateReport &report : view->data().updates)
            ids.append(report.id);
        return ids;
    }
    // Searches the whole stack, pushed pages included, and gives null when no child has both the
    // name and the type T. Tests use that null to show that a control is gone.
    template <typename T = QWidget> T *find(const QString &name) const { return stack->findChild<T *>(name); }
    // A missing widget counts as not visible. Visibility is judged relative to the stack, so a
    // hidden parent inside the page hides its children, while the state of the window itself plays
    // no part.
    bool visible(const QString &name) const
    {
        const QWidget *widget = find(name);
        return widget && widget->isVisibleTo(stack.get());
    }
    // Counts the page's own requests. The inbox's requests to the same path carry no "section"
    // item and would otherwise make the before-and-after comparisons unreliable.
    int pageRequests() const
    {
        int count = 0;
        for (const Standin::Seen &seen : standin_().seen(updatesPath))
            count += QUrlQuery(seen.query).hasQueryItem(u"section"_s) ? 1 : 0;
        return count;
    }
    // The query of the page's own latest request (the inbox asks the same path).
    QUrlQuery lastPageQuery() const
    {
        QUrlQuery last;
        for (const Standin::Seen &seen : standin_().seen(updatesPath)) {
            if (QUrlQuery(seen.query).hasQueryItem(u"section"_s))
                last = QUrlQuery(seen.query);
        }
        return last;
    }
    // Lets the const helpers above reach standin() by casting const away from this. The result is
    // const again, so through it they can read the log but not script replies.
    const Standin &standin_() const { return const_cast<UpdatesPage *>(this)->standin(); }

    // Set by open() and stale once the stack is reset; the tests read it again only after the next
    // open().
    UpdatesView *view = nullptr;
};

TEST_F(UpdatesPage, ShowsTheAutomationsNewestFirstWithTheirPills)
{
    UpdatesView &page = open();
    // Read before the event loop has run, while no reply can have been handled yet.
    EXPECT_TRUE(page.loading());
    EXPECT_TRUE(visible(u"updates.loading"_s));
    ASSERT_TRUE(settle());

    EXPECT_FALSE(visible(u"updates.loading"_s));
    // The first page holds 20 reports although more exist, which is why the button for earlier
    // ones must be visible below.
    ASSERT_EQ(page.data().updates.size(), 20);
    EXPECT_EQ(page.data().updates.first().id, 70);
    for (const UpdateReport &report : page.data().updates)
        EXPECT_EQ(report.section, u"automations"_s);
    EXPECT_TRUE(visible(u"updates.more"_s));
    EXPECT_TRUE(visible(u"updates.category"_s));
    EXPECT_EQ(page.categories()->itemText(0), u"All types"_s);

    // Report 70 still awaits a decision, so it carries a second pill beside its type. Later tests
    // rely on this: once decided, the row drops from two pills to one.
    UpdateRowLink *pending = page.rows()->link(70);
    ASSERT_TRUE(pending);
    QStringList pills;
    for (const Pill *pill : pending->meta()->pills())
        pills.append(pill->text());
    EXPECT_EQ(pills, (QStringList {u"System"_s, u"Waiting for you"_s}));
    // A Hebrew report stands right to left in an English interface.
    UpdateRowLink *hebrew = page.rows()->link(69);
    ASSERT_TRUE(hebrew);
    EXPECT_EQ(hebrew->report().layout(), Qt::RightToLeft);
    EXPECT_EQ(hebrew->title()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(pending->title()->layoutDirection(), Qt::LeftToRight);
}

TEST_F(UpdatesPage, ShowsTheCachedFirstPageBeforeTheAnswer)
{
    openSettled();
    const QList<qint64> shown = shownIds();
    stack.reset();
    // Holds back the next answer, so whatever the reopened page shows at first can only come from
    // the copy kept by the first opening.
    standin().delay(updatesPath, 600, 1);

    UpdatesView &page = open();
    EXPECT_FALSE(page.loading());
    EXPECT_EQ(shownIds(), shown);
    EXPECT_FALSE(visible(u"updates.loading"_s));
    // The data is there at once, but the row widgets may follow a little later, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return visible(u"updates.row.70"_s); }));
}

// The member once met the owner's whole inbox: the page's kept copy, the count and the rows are
// the signed-in account's alone.
TEST_F(UpdatesPage, TheNextAccountSeesNoneOfThePreviousOnesReports)
{
    // Reports are compared by title because ids of two accounts can coincide: the member's own run
    // from 1 to 4.
    QSet<QString> ownerTitles;
    for (const QJsonValue &report : std::as_const(reports().reports))
        ownerTitles.insert(report.toObject().value(u"title"_s).toString());
    openSettled();
    run(inbox().refresh());
    // Waits until the inbox knows more than one page of the owner's reports, so that there is
    // something to leak before the account changes.
    ASSERT_TRUE(waitUntil([&] { return inbox().known().size() > 20 && !inbox().refreshing(); }));
    stack.reset();

    const QString member = Standin::memberName.toString();
    standin().delay(updatesPath, 600, 1); // the member's own page is not in yet when the view opens
    signIn(member);
    // Reads view when called, not when defined, so it examines the member's page opened further
    // down.
    const auto noneOfTheOwners = [&] {
        for (const UpdateReport &report : view->data().updates) {
            if (ownerTitles.contains(report.title))
                return false;
        }
        return true;
    };
    open();
    // With the answer held back, a kept copy belonging to the owner would show here.
    EXPECT_TRUE(view->data().updates.isEmpty());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(noneOfTheOwners());
    QStringList titles;
    for (const UpdateReport &report : view->data().updates)
        titles.append(report.title);
    EXPECT_EQ(titles, (QStringList {u"Your day"_s, u"Timesheet reminder"_s, u"Welcome"_s}));

    run(inbox().refresh());
    ASSERT_TRUE(waitUntil([&] { return !inbox().known().isEmpty() && !inbox().refreshing(); }));
    // Four ids are known while the page lists three titles, since the inbox is not limited to the
    // section on show.
    EXPECT_EQ(inbox().known(), (QSet<qint64> {1, 2, 3, 4}));
    // Settings are reopened before the read, so the check is on what was stored under the member's
    // key.
    reopenSettings();
    EXPECT_EQ(Defaults::wholeNumbers(UpdatesInbox::knownKey(member)).size(), 4);
}

TEST_F(UpdatesPage, TwoTriggersOfOneSelectionMakeOneRequest)
{
    UpdatesView &page = openSettled();
    const int before = pageRequests();
    standin().delay(updatesPath, 200, 1);
    // The guard travels as a parameter because parameters are copied into the coroutine's frame. A
    // capture would live in the temporary lambda, which may be gone when the coroutine resumes.
    QPointer guard(&page);
    run([](QPointer<UpdatesView> p) -> QCoro::Task<> {
        // QCoro tasks begin running when called, so the second load starts while the first is
        // still in flight and has to join it. Awaiting them in reverse order shows that the second
        // completes without anyone having awaited the first.
        QCoro::Task<> first = p->load(false);
        QCoro::Task<> second = p->load(false);
        co_await std::move(second);
        co_await std::move(first);
    }(guard));
    EXPECT_EQ(pageRequests(), before + 1);
    EXPECT_TRUE(page.inFlight().isEmpty());
}

TEST_F(UpdatesPage, AnOldSelectionsReplyIsDropped)
{
    UpdatesView &page = openSettled();
    // The delay hits the automations request, the next one sent. The projects request that follows
    // overtakes it, so the older selection's reply comes in last.
    standin().delay(updatesPath, 400, 1);
    QCoro::Task<> automations = page.load(false);
    page.pickSection(u"projects"_s);
    ASSERT_TRUE(waitUntil([&] {
        return !page.data().updates.isEmpty() && page.data().updates.first().section == u"projects"_s;
    }));
    // Lets the overtaken load finish. If its reply were applied, the automations would now replace
    // the projects on screen.
    run(std::move(automations));
    ASSERT_TRUE(settle());
    for (const UpdateReport &report : page.data().updates)
        EXPECT_EQ(report.section, u"projects"_s);
    EXPECT_EQ(page.section(), u"projects"_s);
}

TEST_F(UpdatesPage, AnUnchangedFirstPageKeepsAppendedPagesAndDecisions)
{
    UpdatesView &page = openSettled();
    // Passing true asks for the next earlier page and appends it, 20 + 20 = 40 rows; passing false
    // reads the first page again.
    run(page.load(true));
    ASSERT_EQ(page.data().updates.size(), 40);
    page.onDecided(70, {u"workspace_approval"_s, u"wa-70"_s, u"approved"_s, 1'781'000'000.0, u"rina"_s});
    // Taken after the decision, so the comparison below covers both the appended page and the
    // decided state.
    const UpdatesResponse shown = page.data();

    run(page.load(false));
    EXPECT_EQ(page.data(), shown);
    EXPECT_EQ(page.data().updates.size(), 40);
    ASSERT_TRUE(page.rows()->link(70));
    EXPECT_EQ(page.rows()->link(70)->meta()->pills().size(), 1) << "the decided row lost its pending pill";

    // A changed first page replaces the whole list.
    standin::addInboxReport(standin(), report(0));
    // The added report takes id 71, so the first page differs. The list falls from 40 rows back to
    // 20, and the appended page goes with the old list.
    run(page.load(false));
    EXPECT_EQ(page.data().updates.size(), 20);
    EXPECT_EQ(page.data().updates.first().id, 71);
}

TEST_F(UpdatesPage, EarlierPagesAddOnlyReportsNotShownYet)
{
    // The reply's cursor is 2 although the lowest id shown is 1, so the next page overlaps with
    // reports 2 and 1.
    standin().setPage(updatesPath, pageOf({report(3), report(2), report(1)}, 2));
    UpdatesView &page = openSettled();
    ASSERT_EQ(shownIds(), (QList<qint64> {3, 2, 1}));
    standin().setPage(updatesPath, pageOf({report(2), report(1), report(0)}));
    run(page.load(true));
    // Of 2, 1 and 0 in the second reply, only 0 is new and is appended.
    EXPECT_EQ(shownIds(), (QList<qint64> {3, 2, 1, 0}));
    // The second reply carries no cursor, which marks the end of the list and hides the button.
    EXPECT_FALSE(page.data().nextBefore);
    EXPECT_FALSE(visible(u"updates.more"_s));
    // The request uses the cursor from the reply. Deriving it from the last row would have sent 1.
    EXPECT_EQ(lastPageQuery().queryItemValue(u"before"_s), u"2"_s);
}

// An earlier page that comes back after a first page replaced the list belonged to the list
// before: appending it would leave out the reports between the two pages.
TEST_F(UpdatesPage, AnEarlierPageForAReplacedListIsDropped)
{
    UpdatesView &page = openSettled();
    ASSERT_TRUE(page.data().nextBefore);
    standin().delay(updatesPath, 500, 1);
    QCoro::Task<> earlier = page.load(true);
    // The flag is up as soon as load(true) has been called, before the event loop runs.
    ASSERT_TRUE(page.moreBusy());
    // Three new reports become 71, 72 and 73, so the coming first page is sure to differ and to
    // replace the list.
    for (int i = 0; i < 3; ++i)
        standin::addInboxReport(standin(), report(0));
    run(page.load(false));
    ASSERT_EQ(page.data().updates.first().id, 73);
    const UpdatesResponse replaced = page.data();

    run(std::move(earlier));
    EXPECT_EQ(page.data(), replaced);
    // Dropping the late page must still clear the busy flag and enable the button again, or no
    // earlier page could be asked for any more.
    EXPECT_FALSE(page.moreBusy());
    auto *more = find<ToneButton>(u"updates.more"_s);
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->isEnabled() && visible(u"updates.more"_s));

    run(page.load(true));
    ASSERT_EQ(page.data().updates.size(), 40);
    QList<qint64> ids = shownIds();
    // Ids must fall strictly within a section; the comparison of set and list sizes below rules
    // out duplicates.
    for (qsizetype i = 1; i < ids.size(); ++i) {
        if (page.data().updates.at(i).section == page.data().updates.at(i - 1).section) {
            EXPECT_LT(ids.at(i), ids.at(i - 1));
        }
    }
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(UpdatesPage, AFailureShowsOnlyWithoutRows)
{
    // The trailing 1 limits the failure to one answer, so the retry below gets a normal page.
    standin().answer(updatesPath, 500, R"({"detail":"Reports are resting"})", "application/json", 1);
    UpdatesView &page = openSettled();
    // The page shows its own wording; the detail sent by the service does not reach the user.
    EXPECT_EQ(page.failure(), u"Could not load updates. Please try again."_s);
    EXPECT_TRUE(visible(u"updates.failure"_s) && visible(u"updates.retry"_s));
    EXPECT_FALSE(visible(u"updates.list"_s));

    find<ToneButton>(u"updates.retry"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page.data().updates.isEmpty() && page.inFlight().isEmpty(); }));
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_FALSE(visible(u"updates.failure"_s));

    // Without a count the failure stays in force until clearScripts(), so both the first-page load
    // and the earlier-page load run into it.
    standin().answer(updatesPath, 500, R"({"detail":"Reports are resting"})");
    run(page.load(false));
    run(page.load(true));
    standin().clearScripts();
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_EQ(page.data().updates.size(), 20);
    EXPECT_TRUE(visible(u"updates.row.70"_s));
}

// Pages the service should never send: the load fails, the rows on screen stay and nothing is
// marked read.
struct BadCase
{
    const char *name;
    // A function, so that the reply is built when the test runs and not when the cases are
    // registered.
    std::function<QByteArray()> page;
};

class BadPages : public UpdatesPage, public testing::WithParamInterface<BadCase>
{
};

TEST_P(BadPages, LeaveTheRowsAndMarkNothingRead)
{
    UpdatesView &page = openSettled();
    // The inbox must have its ids before the bad page is set, or there would be nothing to compare
    // with afterwards.
    ASSERT_TRUE(waitUntil([&] { return !inbox().refreshing() && !inbox().known().isEmpty(); }));
    const UpdatesResponse shown = page.data();
    const QSet<qint64> known = inbox().known();
    standin().setPage(updatesPath, GetParam().page());

    run(page.load(false));
    // The inbox reads the same bad reply. Treating it as an empty or partial list would forget
    // known ids or mark reports as read.
    run(inbox().refresh());
    EXPECT_EQ(page.data(), shown);
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_TRUE(inbox().read().isEmpty());
    EXPECT_EQ(inbox().known(), known);
}

// The four replies break at different depths: no categories list, a report lacking its status, an
// id that is no whole number, and a top level that is not an object. The last argument turns the
// case name into the test's suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BadPages,
    testing::Values(BadCase {"noCategories", [] { return QByteArray(R"({"updates":[]})"); }},
        BadCase {"reportWithoutStatus",
            [] {
                QJsonObject broken = InboxTest::report(5);
                broken.remove(u"status"_s);
                return InboxTest::pageOf({broken});
            }},
        BadCase {"fractionalId",
            [] {
                QJsonObject odd = InboxTest::report(5);
                // Cutting 5.5 down to 5 would name a different report, so the page has to be
                // refused instead.
                odd.insert(u"id"_s, 5.5);
                return InboxTest::pageOf({odd});
            }},
        BadCase {"notAnObject", [] { return QByteArray("[1,2]"); }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(UpdatesPage, ALargeBodyAndManyReportsStillShow)
{
    QJsonArray many;
    // Counts down because the service lists the newest report first; the huge one, 10001, then
    // goes in front.
    for (qint64 id = 10000; id >= 1; --id)
        many.append(report(id));
    QJsonObject huge = report(10001);
    huge.insert(u"body"_s, QString(1024 * 1024, u'a'));
    many.prepend(huge);
    standin().setPage(updatesPath, pageOf(many));
    UpdatesView &page = openSettled();
    ASSERT_EQ(page.data().updates.size(), 10001);
    ASSERT_TRUE(waitUntil([&] { return page.rows()->link(10001) != nullptr; }));
    // The row receives at most 480 characters of a body of 1,048,576, so the text it lays out
    // stays small whatever the report holds.
    EXPECT_LE(page.rows()->link(10001)->body()->raw().size(), 480);
}

struct LargeCase
{
    const char *name;
    large_reply::Shape shape;
};

class LargeUpdates : public UpdatesPage, public testing::WithParamInterface<LargeCase>
{
};

// A reply of megabytes, as thousands of reports and types or as long titles and bodies, shows its
// rows at once and the kept copy does the same at the next opening: the page measures what its
// rows and its type picker show, not all the reply holds.
TEST_P(LargeUpdates, ShowWithinABoundedCost)
{
    QJsonArray reports;
    for (qint64 id = 20; id >= 1; --id)
        reports.append(report(id));
    QJsonObject page {{u"updates"_s, reports},
        {u"categories"_s, QJsonArray {u"briefings"_s, u"Weekly system check"_s, u"Research notes"_s}}};
    // 2 << 20 is 2,097,152, so the small page of 20 reports is grown to about two megabytes in the
    // shape of the case.
    standin().setPage(updatesPath, large_reply::grown(json(page), 2 << 20, GetParam().shape));
    // The first round shows the network reply. It leaves the kept copy behind that the second
    // round opens with, so the order matters.
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the kept copy" : "the reply");
        const ThreadClock clock;
        open();
        ASSERT_TRUE(waitUntil([&] { return !view->loading() && visible(u"updates.row.20"_s); }));
        // A page built whole costs several times this here.
        EXPECT_LT(clock.elapsed(), 300);
        // "All types" and the three types of the small page make four entries; a picker bounded
        // too tightly would lose some.
        EXPECT_GT(view->categories()->count(), 3);
        // Lets outstanding replies finish, so their work does not fall into the time measured in
        // the next round.
        ASSERT_TRUE(settle());
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeUpdates,
    testing::Values(LargeCase {"ManyReportsAndTypes", large_reply::Shape::Lists},
        LargeCase {"LongTexts", large_reply::Shape::AllStrings}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(UpdatesPage, IdsBeyondExactDoublesKeepEveryDigit)
{
    // The id is 2^53 + 1. A double would round it to 9007199254740992, so a single step through a
    // double, in the page, the rows or the inbox, fails the comparisons below.
    standin().setPage(updatesPath,
        R"({"updates":[{"id":9007199254740993,"section":"automations","category":"system","title":"Big",
        "body":"b","source":{"id":"s","name":"n","schedule":""},"status":"new","created_at":1}],
        "categories":["system"]})");
    UpdatesView &page = openSettled();
    ASSERT_EQ(page.data().updates.size(), 1);
    EXPECT_EQ(page.data().updates.first().id, 9007199254740993LL);
    EXPECT_TRUE(waitUntil([&] { return page.rows()->link(9007199254740993LL) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return !inbox().refreshing() && !inbox().known().isEmpty(); }));
    EXPECT_EQ(inbox().known(), QSet<qint64> {9007199254740993LL});
    EXPECT_TRUE(inbox().read().isEmpty());
}

TEST_F(UpdatesPage, AnEmptySourceOffersItsLink)
{
    QJsonArray automationsOnly;
    for (const QJsonValue &one : std::as_const(reports().reports)) {
        if (one.toObject().value(u"section"_s).toString() == u"automations"_s)
            automationsOnly.append(one);
    }
    // With the project reports removed, the projects section answers with an empty page while the
    // automations still have rows.
    reports().reports = automationsOnly;
    UpdatesView &page = openSettled();
    page.pickSection(u"projects"_s);
    ASSERT_TRUE(waitUntil([&] { return page.data().updates.isEmpty() && visible(u"updates.empty"_s); }));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(visible(u"updates.category"_s));
    EXPECT_EQ(find<QLabel>(u"updates.empty.text"_s)->text(),
        u"Add a project and set up progress checks. Its updates will appear here."_s);
    auto *link = find<ToneButton>(u"updates.projects.setup"_s);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), u"Open projects"_s);
    link->click();
    // Depth counts the pages above the first one: 0 for the updates page alone, 1 once the link
    // has opened its target.
    EXPECT_EQ(stack->depth(), 1);

    stack->pop();
    reports().reports = {};
    page.pickSection(u"automations"_s);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return page.data().updates.isEmpty() && visible(u"updates.empty"_s); }));
    EXPECT_TRUE(find<ToneButton>(u"updates.setup"_s));
}

TEST_F(UpdatesPage, ATypeNarrowsTheListAndASourceChangeResetsIt)
{
    UpdatesView &page = openSettled();
    page.pickCategory(u"system"_s);
    // True for an empty list as well, which is why a minimum number of rows is checked after the
    // wait.
    const auto onlySystem = [&] {
        return std::all_of(page.data().updates.begin(), page.data().updates.end(),
            [](const UpdateReport &report) { return report.category == u"system"_s; });
    };
    ASSERT_TRUE(waitUntil([&] { return page.inFlight().isEmpty() && onlySystem(); }));
    EXPECT_GE(page.data().updates.size(), 3);
    EXPECT_EQ(page.categories()->currentData().toString(), u"system"_s);
    EXPECT_EQ(lastPageQuery().queryItemValue(u"category"_s), u"system"_s);

    page.pickSection(u"projects"_s);
    // Cleared within pickSection() itself, so the projects are not asked for with a type that
    // belonged to the automations.
    EXPECT_TRUE(page.category().isEmpty());
    ASSERT_TRUE(waitUntil([&] {
        return !page.data().updates.isEmpty() && page.data().updates.first().section == u"projects"_s;
    }));
    // Empty data belongs to the entry for all types, so the picker has followed the reset.
    EXPECT_TRUE(page.categories()->currentData().toString().isEmpty());
}

TEST_F(UpdatesPage, ADecisionInTheDetailShowsOnTheRowInPlace)
{
    UpdatesView &page = openSettled();
    UpdateRowLink *row = page.rows()->link(70);
    ASSERT_TRUE(row);
    row->click();
    ASSERT_EQ(stack->depth(), 1);
    auto *detail = qobject_cast<UpdateDetail *>(stack->current());
    ASSERT_TRUE(detail);
    find<ToneButton>(u"updates.decision.approve"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return detail->decided().has_value(); }));
    EXPECT_EQ(detail->decided()->state, u"approved"_s);
    // The buttons give way to the state after the decision is known, so the widget needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return find(u"updates.decision.state"_s) != nullptr; }));
    EXPECT_FALSE(find(u"updates.decision.approve"_s));

    stack->pop();
    EXPECT_EQ(page.data().updates.first().id, 70);
    EXPECT_EQ(page.data().updates.first().action->state, u"approved"_s);
    ASSERT_TRUE(waitUntil([&] { return page.rows()->link(70) != nullptr; }));
    EXPECT_EQ(page.rows()->link(70)->meta()->pills().size(), 1);
    // A decision for an id that is not in the list must leave the other rows as they are.
    page.onDecided(9999, {u"workspace_approval"_s, u"x"_s, u"declined"_s, std::nullopt, std::nullopt});
    EXPECT_EQ(page.data().updates.first().action->state, u"approved"_s);
}

TEST_F(UpdatesPage, APullAndTheAppTurningActiveReadTheFirstPageAgain)
{
    UpdatesView &page = openSettled();
    const int before = pageRequests();
    run(page.screen()->refresh());
    EXPECT_EQ(pageRequests(), before + 1);
    // Leaving and returning together add one request, which brings the total to before + 2.
    AppPhase::shared().setActiveForTesting(false);
    AppPhase::shared().setActiveForTesting(true);
    ASSERT_TRUE(waitUntil([&] { return pageRequests() == before + 2; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(page.data().updates.size(), 20);
}

TEST_F(UpdatesPage, AGoodLoadHasTheInboxRecount)
{
    openSettled();
    // The test runs no refresh itself. At least 60 known ids also show that the inbox reads beyond
    // the 20 reports of the page.
    ASSERT_TRUE(waitUntil([&] { return inbox().known().size() >= 60 && !inbox().refreshing(); }));
    EXPECT_EQ(inbox().unread(), inbox().known().size());
}

class PageShots : public UpdatesPage, public testing::WithParamInterface<ShotCase>
{
};

// Walks through the page, a pending approval, the projects and a declined one, saving a picture at
// each stop. Each wait is for the widget the picture is about, since a shot taken earlier could
// miss it.
TEST_P(PageShots, PageAndApprovals)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const ShellStyled styled;
    const Shots shots(GetParam(), u"updates"_s);
    UpdatesView &page = openSettled();
    stack->resize(560, 1100);
    ASSERT_TRUE(waitUntil([&] { return page.rows()->link(70) != nullptr; }));
    shots.save(*stack, u"page"_s);
    page.rows()->link(70)->click();
    ASSERT_TRUE(waitUntil([&] { return find(u"updates.decision.approve"_s) != nullptr; }));
    shots.save(*stack, u"pending-latin"_s);
    stack->pop();

    page.pickSection(u"projects"_s);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(waitUntil([&] { return page.rows()->link(62) != nullptr; }));
    shots.save(*stack, u"projects"_s);

    page.rows()->link(62)->click();
    ASSERT_TRUE(waitUntil([&] { return find(u"updates.decision.approve"_s) != nullptr; }));
    shots.save(*stack, u"pending"_s);
    find<ToneButton>(u"updates.decision.decline"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return find(u"updates.decision.state"_s) != nullptr; }));
    shots.save(*stack, u"decided"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, PageShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace updates_view_test
