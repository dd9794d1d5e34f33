#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSettings>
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
#include "kit/text_style.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/store/transcript.h"
#include "work/projects/project_inbox.h"
#include "work/projects/project_notifications_view.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "work/project_chat_opener.h"

using namespace Qt::StringLiterals;

namespace project_notifications_view_test_file {

namespace {

const QString projectsPath = u"webapi/projects"_s;

// One project as the service lists it. The seq of its last message decides both its place on the
// page and whether it counts as read.
struct Unread
{
    qint64 id;
    qint64 seq;
    QString title;
    QString text;
};

QByteArray pageOf(const QList<Unread> &projects)
{
    QJsonArray rows;
    for (const Unread &project : projects) {
        // Every row gets the same created_at, so the order seen on the page can come only from seq
        // and from the position in this list.
        rows.append(QJsonObject {{u"id"_s, project.id}, {u"workspace_id"_s, 1}, {u"title"_s, project.title},
            {u"status"_s, u"active"_s},
            {u"last_message"_s,
                QJsonObject {{u"seq"_s, project.seq}, {u"text"_s, project.text}, {u"created_at"_s, 1.7e9}}}});
    }
    return QJsonDocument(
        QJsonObject {{u"projects"_s, rows}, {u"archived"_s, QJsonArray {}},
            {u"workspaces"_s, QJsonArray {QJsonObject {{u"id"_s, 1}, {u"name"_s, u"Home"_s}}}},
            {u"invites"_s, QJsonArray {}}})
        .toJson(QJsonDocument::Compact);
}

Unread plain(qint64 id, qint64 seq)
{
    // For example, plain(12, 5) is "Project 12" with the text "Message 5".
    return {id, seq, u"Project "_s + QString::number(id), u"Message "_s + QString::number(seq)};
}

class NotificationsTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Made first, the session installs its link, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        installProjectChatOpener();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        // Kept in a member so that a test can open the same file again and see what was written.
        m_settings = dataFolder() + u"/defaults.ini"_s;
        // Redirected before the inbox is reset and the user signs in, so that from there on
        // settings go to this test's own file.
        Defaults::useFileForTesting(m_settings);
        ProjectInbox::shared().resetForTesting();
        signIn();
        run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    }
    void TearDown() override
    {
        // The page goes first, while the inbox and the stores it shows are still in place.
        m_stack.reset();
        ProjectInbox::shared().resetForTesting();
        ChatStore::resetForTesting();
        Transcript::settleForTesting(); // before the data folder goes
        Session::resetForTesting();
        // Static, so the folder outlasts the fixture: settings touched after this test no longer
        // point into its data folder, which is about to go.
        static QTemporaryDir after;
        Defaults::useFileForTesting(after.filePath(u"settings.ini"_s));
        // Language, layout direction, skin and appearance are global too; left changed, they would
        // leak into the next test.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    ProjectInbox &inbox() { return ProjectInbox::shared(); }
    // The page pushed over a root page, as the projects page's bell does it.
    ProjectNotificationsView &open()
    {
        // The old stack is destroyed before the new one is built, so two pages never listen to the
        // inbox at once.
        m_stack.reset();
        m_stack = std::make_unique<PageStack>(new QWidget, u"Projects"_s, u"projects"_s);
        // m_view is a plain pointer that is not cleared together with the stack; use it only while
        // the stack from the latest open() stands.
        m_view = new ProjectNotificationsView(inbox());
        m_stack->push(m_view, ProjectNotificationsView::title(), u"notifications"_s);
        m_stack->resize(480, 800);
        m_stack->show();
        return *m_view;
    }
    // Open, and wait for the refresh that showing it starts.
    ProjectNotificationsView &openSettled(int fetchesBefore = 0)
    {
        ProjectNotificationsView &view = open();
        // A test that has already fetched must pass the count so far. After one fetched() the
        // count is 1, and with the default 0 the wait could end before the page's own refresh had
        // begun.
        EXPECT_TRUE(waitUntil(
            [&] { return standin().count(projectsPath) > fetchesBefore && !inbox().refreshing(); }));
        QCoreApplication::processEvents();
        return view;
    }
    template <typename T = QWidget> T *find(const QString &name) { return m_stack->findChild<T *>(name); }
    // Null when the project has no row widget, either because it is read or because it lies too
    // far outside the visible part.
    QAbstractButton *row(qint64 id)
    {
        return find<QAbstractButton>(u"project.notification."_s + QString::number(id));
    }
    bool visible(const QString &name)
    {
        QWidget *widget = find(name);
        return widget && widget->isVisible();
    }
    // Measured in the stack's coordinates, so widgets with different parents can be compared.
    int top(QWidget *widget) { return widget->mapTo(m_stack.get(), QPoint()).y(); }
    // The ids of the rows shown, top to bottom.
    QList<qint64> shownRows()
    {
        QList<std::pair<int, qint64>> placed;
        for (auto *button : m_stack->findChildren<QAbstractButton *>()) {
            // The final dot matters: it keeps out "project.notifications.list" and
            // "project.notifications.empty", which differ from a row's name only from that place
            // on.
            if (!button->objectName().startsWith(u"project.notification."_s) || !button->isVisible())
                continue;
            placed.append({top(button),
                button->objectName().mid(QStringLiteral("project.notification.").size()).toLongLong()});
        }
        // Pairs sort by their first member, the y position, which gives top to bottom whatever
        // order findChildren returned.
        std::sort(placed.begin(), placed.end());
        QList<qint64> ids;
        for (const auto &[y, id] : placed)
            ids.append(id);
        return ids;
    }
    QLabel *failure() { return find<QLabel>(u"screen.failure"_s); }
    bool failureShown() { return failure() && failure()->isVisible(); }
    // A first good page, so that a later failure has something to keep.
    void fetched(const QList<Unread> &projects)
    {
        standin().setPage(projectsPath, pageOf(projects));
        ASSERT_TRUE(run(inbox().refresh()));
    }
    void failFromNowOn() { standin().answer(projectsPath, 500, R"({"detail":"resting"})"); }

    QString m_settings;
    std::unique_ptr<PageStack> m_stack;
    ProjectNotificationsView *m_view = nullptr;
};

// ---- what the page shows

struct ShowCase
{
    // Used as the test's name, so letters, digits and underscores only, and no two alike.
    const char *name;
    std::optional<QList<Unread>> before; // a good page before the failure, if any
    QList<Unread> page; // what the page's own refresh fetches; unused when it fails
    bool fails;
    QList<qint64> rows;
    // Whether the "nothing new" label shows. It is not the same as having no rows: a failure
    // without rows shows only the failure.
    bool empty;
};
class NotificationsShow : public NotificationsTest, public testing::WithParamInterface<ShowCase>
{
};

TEST_P(NotificationsShow, FailureEmptyLabelAndRowsInOrder)
{
    const ShowCase &row = GetParam();
    // The good page must be fetched before the failure is set up, or there would be no rows for
    // the failure to stand above.
    if (row.before)
        fetched(*row.before);
    if (row.fails)
        failFromNowOn();
    else
        standin().setPage(projectsPath, pageOf(row.page));
    openSettled(standin().count(projectsPath));

    EXPECT_EQ(shownRows(), row.rows);
    EXPECT_EQ(visible(u"project.notifications.empty"_s), row.empty);
    EXPECT_EQ(failureShown(), row.fails);
    if (row.fails) {
        EXPECT_EQ(failure()->text(), u"Could not refresh messages. Pull to retry."_s);
        if (!row.rows.isEmpty()) {
            EXPECT_LT(top(failure()), top(this->row(row.rows.first())))
                << "the failure stands above the rows";
        }
    }
    if (row.empty) {
        // The named widget is a container, so the sentence is looked for among the labels inside
        // it.
        auto *empty = find(u"project.notifications.empty"_s);
        EXPECT_TRUE(empty->findChildren<QLabel *>().size() > 0);
        bool said = false;
        for (auto *label : empty->findChildren<QLabel *>())
            said = said || label->text() == u"No new project messages"_s;
        EXPECT_TRUE(said);
    }
}

// In the second row the seqs 4, 9 and 9 belong to projects 1, 2 and 3. The two nines come first
// and keep their page order, then the four: 2, 3, 1. The last row has its own page fail, so 2 and
// 1 can only come from the fetch before it.
INSTANTIATE_TEST_SUITE_P(Rows, NotificationsShow,
    testing::Values(ShowCase {"nothingUnread", std::nullopt, {}, false, {}, true},
        ShowCase {"newestFirstTiesInPageOrder", std::nullopt, {plain(1, 4), plain(2, 9), plain(3, 9)}, false,
            {2, 3, 1}, false},
        ShowCase {"failureWithoutRows", std::nullopt, {}, true, {}, false},
        ShowCase {"failureAboveRows", QList<Unread> {plain(1, 4), plain(2, 9)}, {}, true, {2, 1}, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(NotificationsTest, TheLastMessageShowsWithoutItsMarkupAtMostThreeLines)
{
    const QString longText
        = u"**Quotes** are in: "_s + QString(u"the roofer can start next week "_s).repeated(40);
    standin().setPage(projectsPath,
        pageOf(
            {{1, 7, u"Roof"_s,
                 u"**Bold** news and [the plan](https://example.com/plan), <i>soon</i> &amp; <code>done</code>"_s},
                {2, 6, u"Fence"_s, longText}}));
    openSettled();
    ASSERT_TRUE(row(1) && row(2));
    // The accessible name is the title, a line break and the message as plain text: the link keeps
    // its words and loses its address, the tags go and the entity becomes a real ampersand.
    EXPECT_EQ(row(1)->accessibleName(), u"Roof\nBold news and the plan, soon & done"_s);
    EXPECT_FALSE(row(2)->accessibleName().contains(u"**"_s));

    // Title, a gap and at most three lines of the message, padded above and below.
    const int most = QFontMetrics(TextStyle::headline()).lineSpacing()
        + 3 * QFontMetrics(TextStyle::subheadline()).lineSpacing() + 6 * 3 + 4;
    // An upper bound made from the fonts' own line spacing, so it follows the machine's fonts.
    // Forty repeats of the sentence would need far more than three lines at this width.
    EXPECT_LE(row(2)->height(), most);
    EXPECT_GT(row(2)->height(), row(1)->height()) << "a long message takes its three lines";
}

TEST_F(NotificationsTest, ARowOpensTheProjectChatAndMarksNothingRead)
{
    standin().setPage(projectsPath, pageOf({plain(12, 5), {13, 3, u"Garden"_s, u"Seeds"_s}}));
    openSettled();
    EXPECT_TRUE(inbox().read().isEmpty()) << "opening the page reads nothing";
    ASSERT_TRUE(row(13));

    QTest::mouseClick(row(13), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_stack->depth() == 2; }));
    // The pushed page's name carries the project id, which proves that the clicked row's chat
    // opened and not the other one's.
    EXPECT_TRUE(find(u"projects.pushed.project-chat.13"_s));
    EXPECT_TRUE(inbox().read().isEmpty());
    // Looks past the inbox's memory into the settings file: no read mark for this user may have
    // been stored either.
    QSettings fresh(m_settings, QSettings::IniFormat);
    EXPECT_FALSE(fresh.contains(ProjectInbox::key(u"demo"_s)));
}

TEST_F(NotificationsTest, AProjectMarkedReadLeavesAndANewMessageComesBack)
{
    standin().setPage(projectsPath, pageOf({plain(12, 5), plain(13, 3)}));
    openSettled();
    ASSERT_EQ(shownRows(), (QList<qint64> {12, 13}));

    // Marks project 12 read up to seq 5, its last message, so nothing unread is left in it.
    inbox().markRead(12, 5);
    ASSERT_TRUE(waitUntil([&] { return shownRows() == QList<qint64> {13}; }));
    // The row's widget is gone, not merely hidden.
    EXPECT_FALSE(row(12));
    inbox().markRead(13, 3);
    ASSERT_TRUE(waitUntil([&] { return visible(u"project.notifications.empty"_s); }));
    EXPECT_TRUE(shownRows().isEmpty());

    // The screen's refresh fetches again; a newer message brings its project back.
    standin().setPage(projectsPath, pageOf({plain(12, 5), plain(13, 4)}));
    auto *refresh = find<QToolButton>(u"screen.refresh"_s);
    ASSERT_TRUE(refresh);
    refresh->click();
    ASSERT_TRUE(waitUntil([&] { return shownRows() == QList<qint64> {13}; }));
    EXPECT_FALSE(visible(u"project.notifications.empty"_s));
}

TEST_F(NotificationsTest, ARefreshThatChangesNothingKeepsTheRows)
{
    standin().setPage(projectsPath, pageOf({plain(12, 5), plain(13, 3)}));
    openSettled();
    QAbstractButton *before = row(12);
    ASSERT_TRUE(before);
    // The added project has the lowest seq, so it lands at the bottom and the rows above it have
    // no reason to change.
    standin().setPage(projectsPath, pageOf({plain(12, 5), plain(13, 3), {14, 1, u"New"_s, u"Hi"_s}}));
    ASSERT_TRUE(run(inbox().refresh()));
    ASSERT_TRUE(waitUntil([&] { return shownRows() == QList<qint64> {12, 13, 14}; }));
    // Compares pointers: the same widget must survive, not an equal one built anew.
    EXPECT_EQ(row(12), before);
}

TEST_F(NotificationsTest, FiveHundredUnreadProjectsOpenAtOnceAndScrollToTheLast)
{
    QList<Unread> many;
    // Id and seq are equal, so project 500 stands at the top and project 1 at the very end.
    for (qint64 id = 1; id <= 500; ++id)
        many.append({id, id, u"Project "_s + QString::number(id),
            u"The agent wrote **something** rather long about project "_s + QString::number(id)
                + u", long enough to wrap onto a second line at this width."_s});
    // Fetched before the clock starts, so the time covers building and showing the page, not this
    // first fetch.
    fetched(many);
    const ThreadClock clock; // this thread's own time: a crowded machine adds nothing to it
    open();
    QCoreApplication::processEvents();
    const qint64 took = clock.elapsed();
    ASSERT_TRUE(waitUntil([&] { return row(500) && row(500)->isVisible(); }));
    // Counts visible row widgets. The limit of 100 is well below 500, so a page that built a
    // widget for every project would fail.
    const int made = int(shownRows().size());
    EXPECT_LT(made, 100) << "rows far below the visible part get no widget yet";
    std::printf("[ figures  ] 500 unread projects shown in %lld ms, %d row widgets\n",
        static_cast<long long>(took), made);

    // The scroll area holds the whole list: at its end the oldest project is there to click.
    auto *list = find(u"project.notifications.list"_s);
    ASSERT_TRUE(list);
    QAbstractScrollArea *area = nullptr;
    // Climbs from the list through its parents to the nearest scroll area and ends with null if
    // there is none.
    for (QWidget *at = list->parentWidget(); at && !area; at = at->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(at);
    ASSERT_TRUE(area);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return row(1) && row(1)->isVisible(); }));
    // The top row has lost its widget by now, so rows are dropped as well as made while scrolling.
    EXPECT_FALSE(row(500));
    EXPECT_EQ(row(1)->accessibleName(),
        u"Project 1\nThe agent wrote something rather long about project 1, long enough to wrap onto a "
        u"second "
        u"line at this width."_s);
    QTest::mouseClick(row(1), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_stack->depth() == 2; }));
    EXPECT_TRUE(find(u"projects.pushed.project-chat.1"_s));
}

// ---- screenshots

class NotificationsShots : public NotificationsTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(NotificationsShots, Grab)
{
    // An ordinary run reports these as skipped and does no fetching or drawing for them.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-messages"_s, dataFolder() + u"/shots"_s);
    // One long marked-up message, one Hebrew project and one short row, fetched while the service
    // still answers. The failure that follows keeps them, so one picture shows the error line and
    // all three kinds of row.
    fetched({{11, 42, u"Roof repair before the winter rains"_s,
                 u"**Quote C** came in lower than A. I put the three side by side in the "
                 u"[comparison](https://example.com) "
                 u"and marked the cheapest line. Shall I book the visit for Tuesday morning, or wait for the "
                 u"last "
                 u"roofer to call back before we decide?"_s},
        {12, 40, u"תיקון גדר בחצר"_s, u"הספק שלח הצעת מחיר חדשה. המחיר ירד ב-10% והמשלוח ביום שלישי."_s},
        {21, 7, u"Tomatoes"_s, u"Seeds arrive on Thursday."_s}});
    failFromNowOn();
    // The count already includes the good fetch above, so this waits for the failing one.
    openSettled(standin().count(projectsPath));
    ASSERT_TRUE(failureShown());
    shots.save(*m_stack, u"page"_s);
}

// Runs the grab once for each look that everyLook() returns, with shotName naming the tests.
INSTANTIATE_TEST_SUITE_P(Looks, NotificationsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_notifications_view_test_file
