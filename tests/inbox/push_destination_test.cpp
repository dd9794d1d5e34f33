/*
 * Follows a clicked notification from its payload to the page it opens. The click leaves a route
 * in PendingRoute; the fixture's window passes it to PushRouting, which opens a PushDestination
 * sheet or, for a message of the main chat, moves the main window's pick and opens none. Further
 * tests cover routes that wait for sign-in, replace one another or cannot be read, and the project
 * title, which comes from the page cache alone. Most steps finish in the event loop, so tests wait
 * for a state before checking it.
 */
#include <QAbstractButton>

#include <gtest/gtest.h>

#include <functional>

#include "inbox/push_destination.h"
#include "inbox/push_fixture.h"
#include "inbox/updates_view.h"
#include "kit/page_stack.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "work/projects/project_chat_view.h"
#include "work/detail/project_detail.h"
#include "work/tasks/task_detail.h"

using namespace Qt::StringLiterals;

namespace push_destination_test {

namespace {

QJsonObject payload(const QJsonObject &fields)
{
    return {{u"qv"_s, fields}};
}

class PushDestinationTest : public PushTest
{
public:
    // A notification shown and clicked through the desktop's layer.
    void click(const QJsonObject &fields)
    {
        Notifications::shared().show(u"Hollowquay"_s, u"Something finished."_s, payload(fields));
        // The fake appends each notification it is given, so the newest has the last index: with
        // three shown, index 2 is clicked.
        notifications.click(int(notifications.shown.size()) - 1);
    }
    PushDestination *sheet() const { return openSheet<PushDestination>(); }
    // The page cache holds the project page as the project screen left it.
    void cacheProject(qint64 id, const QByteArray &page)
    {
        // Setting the page only prepares the server's answer; it is the fetch that puts it into
        // the cache, under this same path.
        const QString path = u"webapi/projects/"_s + QString::number(id);
        server().setPage(path, page);
        run(API::fetch(path));
    }
};

struct RouteCase
{
    const char *name;
    QJsonObject fields;
    // A predicate, as each row expects another widget class and the chat row also checks which
    // message is revealed.
    std::function<bool(QWidget *)> isRoot;
};

class PushDestinationRoute : public PushDestinationTest, public testing::WithParamInterface<RouteCase>
{
};

TEST_P(PushDestinationRoute, OpensTheNamedPageInASheetThatDoneClears)
{
    enter();
    showWindow();
    click(GetParam().fields);
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    PushDestination *shown = sheet();
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(GetParam().isRoot(shown->stack()->root()));
    // Turns null only when the sheet is deleted, so the wait below covers more than its being
    // hidden.
    QPointer<PushDestination> guard(shown);
    shown->findChild<QAbstractButton *>(u"push.destination.done"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !guard; }));
    EXPECT_FALSE(PendingRoute::shared().route());
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet()); // a cleared route opens nothing again
}

// Ids travel as text, numbers included. The message row also names project 7, yet must open that
// project's chat at message 41 and not the project's page. The updates row opens the list as a
// whole.
INSTANTIATE_TEST_SUITE_P(Values, PushDestinationRoute,
    testing::Values(RouteCase {"task", {{u"task_id"_s, u"abc"_s}},
                        [](QWidget *root) {
                            auto *task = qobject_cast<TaskDetail *>(root);
                            return task && task->objectName().size() >= 0;
                        }},
        RouteCase {"project", {{u"project_id"_s, u"12"_s}},
            [](QWidget *root) { return qobject_cast<ProjectDetail *>(root) != nullptr; }},
        RouteCase {"projectMessage",
            {{u"kind"_s, u"message"_s}, {u"seq"_s, u"41"_s}, {u"project_id"_s, u"7"_s}},
            [](QWidget *root) {
                auto *chat = qobject_cast<ProjectChatView *>(root);
                return chat && ChatStore::project(7).revealSeq() == 41;
            }},
        RouteCase {"updates", {{u"update_id"_s, u"5"_s}},
            [](QWidget *root) { return qobject_cast<UpdatesView *>(root) != nullptr; }}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PushDestinationTest, AMainChatMessageIsRevealedInTheChatWithoutASheet)
{
    enter();
    showWindow();
    // Starts on another surface, so that Chat can be picked only as a result of the click.
    MacNav::shared().setPick(MacPage::surface(Surface::Updates));
    click({{u"kind"_s, u"message"_s}, {u"seq"_s, u"5"_s}});
    ASSERT_TRUE(waitUntil([] { return ChatStore::shared().revealSeq() == 5; }));
    EXPECT_TRUE(MacNav::shared().pick()->isSurface(Surface::Chat));
    EXPECT_FALSE(PendingRoute::shared().route());
    // Gives a sheet the chance to open before its absence is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet());
}

TEST_F(PushDestinationTest, ARouteThatArrivesSignedOutWaitsForSignIn)
{
    showWindow();
    click({{u"project_id"_s, u"12"_s}});
    // The route is kept while nobody is signed in, and kept without a sheet.
    ASSERT_TRUE(waitUntil([] { return PendingRoute::shared().route().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(sheet());
    // No second click is needed: signing in changes the gate, the fixture's window follows it, and
    // the waiting route is applied then.
    enter();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(qobject_cast<ProjectDetail *>(sheet()->stack()->root()));
}

TEST_F(PushDestinationTest, AHundredClicksOpenTheNewestOnly)
{
    enter();
    showWindow();
    // Nothing waits between the clicks, so routes 1 to 99 may be replaced before or after their
    // sheets open. Whichever happens, project 100 has to win.
    for (int i = 1; i <= 100; ++i)
        click({{u"project_id"_s, QString::number(i)}});
    ASSERT_TRUE(waitUntil([] { return PendingRoute::shared().route() == PushRoute::toProject(100); }));
    ASSERT_TRUE(waitUntil([&] { return sheet() && sheet()->route() == PushRoute::toProject(100); }));
    // Runs pending deletions first, then counts the sheets still visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(openSheets<PushDestination>(), 1);
}

TEST_F(PushDestinationTest, BadPayloadsOpenNothing)
{
    enter();
    showWindow();
    // Each payload fails in its own way: an id given as a JSON number, a seq beyond the 64-bit
    // range with no project to fall back on, and a `qv` that is a list.
    click({{u"project_id"_s, 12}});
    click({{u"seq"_s, u"99999999999999999999"_s}, {u"kind"_s, u"message"_s}});
    Notifications::shared().show(u"x"_s, u"y"_s, {{u"qv"_s, QJsonArray {}}});
    // Clicked directly, because click() would wrap the fields in a well-formed `qv` object.
    notifications.click(int(notifications.shown.size()) - 1);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(PendingRoute::shared().route());
    EXPECT_FALSE(sheet());
}

struct TitleCase
{
    const char *name;
    // Without a value nothing is cached at all, which differs from a cached page that holds no
    // title.
    std::optional<QByteArray> page;
    QString title;
};

class PushProjectTitleLookup : public PushDestinationTest, public testing::WithParamInterface<TitleCase>
{
};

TEST_P(PushProjectTitleLookup, ComesFromTheCachedPageOnly)
{
    if (GetParam().page)
        cacheProject(7, *GetParam().page);
    // cacheProject() makes a request of its own, so counting starts after it and the number must
    // not move during the lookup.
    const int before = server().count(u"webapi/projects/7"_s);
    EXPECT_EQ(PushDestination::projectTitle(7), GetParam().title);
    EXPECT_EQ(server().count(u"webapi/projects/7"_s), before); // never a request
}

// A null project, an absent one and a title that is the number 5 all give an empty title, the same
// as no cached page; only text is taken over.
INSTANTIATE_TEST_SUITE_P(Values, PushProjectTitleLookup,
    testing::Values(TitleCase {"noCachedPage", std::nullopt, QString()},
        TitleCase {"projectNull", R"({"project":null})", QString()},
        TitleCase {"projectMissing", R"({})", QString()},
        TitleCase {"titleNotText", R"({"project":{"title":5}})", QString()},
        TitleCase {"titled", R"({"project":{"title":"Roof repair","id":7}})", u"Roof repair"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PushDestinationTest, AProjectChatIsTitledFromTheCachedPage)
{
    enter();
    // Cached before the click, since the chat's title is looked up in the cache and not requested.
    cacheProject(7, R"({"project":{"title":"Roof repair","id":7}})");
    showWindow();
    click({{u"kind"_s, u"message"_s}, {u"seq"_s, u"3"_s}, {u"project_id"_s, u"7"_s}});
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    auto *chat = qobject_cast<ProjectChatView *>(sheet()->stack()->root());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), u"Roof repair"_s);
}

} // namespace

} // namespace push_destination_test
