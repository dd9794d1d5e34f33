#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/project_markdown_view.h"
#include "net/api.h"
#include "net/project_cache.h"
#include "work/gallery/gallery_model.h"
#include "work/project_app/project_app_view.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_app_view_test_file {

namespace {

// The id has to agree with the number in appPath: replies are scripted by path, so a view opened
// for another id would ask for something no test has scripted.
constexpr qint64 projectId = 12;
const QString appPath = u"webapi/projects/12/app"_s;

// Arguments left out are still sent, as empty strings, so a page from here has its five keys
// whether or not they carry text.
QJsonObject pageJson(const QString &slug, const QString &title, const QString &body = {},
    const QString &icon = {}, const QString &subtitle = {})
{
    return QJsonObject {{u"slug"_s, slug}, {u"title"_s, title}, {u"subtitle"_s, subtitle}, {u"icon"_s, icon},
        {u"body_md"_s, body}};
}

// Ids and titles count from 1: two items give "Photo 1" and "Photo 2". Zero items still gives a
// gallery object with an empty list, which is not the same input as an app with no gallery.
QJsonObject galleryJson(int items, const QString &title = {})
{
    QJsonArray list;
    for (int i = 1; i <= items; ++i)
        list.append(QJsonObject {
            {u"id"_s, i}, {u"kind"_s, u"photo"_s}, {u"title"_s, u"Photo "_s + QString::number(i)}});
    return QJsonObject {{u"title"_s, title}, {u"groups"_s, QJsonArray()}, {u"items"_s, list}};
}

// Without a gallery the key is left out altogether. Callers that need to reach the title pass {}
// for the gallery, which is the empty optional and not an empty object.
QJsonObject appJson(const QJsonArray &pages, std::optional<QJsonObject> gallery = std::nullopt,
    const QString &title = u"Roof repair"_s, const QString &subtitle = u"Before the rains"_s)
{
    QJsonObject app {{u"title"_s, title}, {u"subtitle"_s, subtitle}, {u"pages"_s, pages}};
    if (gallery)
        app.insert(u"gallery"_s, *gallery);
    return app;
}

// Puts the app inside the {"app": ...} envelope that the service's replies have. It takes a
// QJsonValue, so the app need not be an object.
QByteArray replyOf(const QJsonValue &app)
{
    return QJsonDocument(QJsonObject {{u"app"_s, app}}).toJson(QJsonDocument::Compact);
}

// The common reply, with three tabs in the order __gallery, overview, quotes. Tests count on these
// positions: start tab 0 is the gallery, 1 is overview and 2 is quotes.
QByteArray twoPages()
{
    return replyOf(
        appJson(QJsonArray {pageJson(u"overview"_s, u"Overview"_s, u"# Plan\n\nTiles first."_s, u"🏠"_s),
                    pageJson(u"quotes"_s, u"Quotes"_s, u"Three quotes."_s)},
            galleryJson(3, u"Photos"_s)));
}

// Takes the bare app without the envelope and sends it through text and back, so the key tests
// work on an app read by decodeReply and not on one filled in by hand.
ProjectApp decoded(const QJsonObject &app)
{
    return decodeReply<ProjectApp>(QJsonDocument(app).toJson(QJsonDocument::Compact));
}

// ---- tab keys and the start tab

struct KeysCase
{
    const char *name;
    QJsonObject app;
    // The expected keys in tab order. The gallery has no slug of its own and goes by the fixed key
    // "__gallery".
    QStringList keys;
};
class ProjectAppTabKeys : public testing::TestWithParam<KeysCase>
{
};

TEST_P(ProjectAppTabKeys, GalleryWithItemsFirstThenPagesInServerOrder)
{
    EXPECT_EQ(ProjectAppView::tabKeys(decoded(GetParam().app)), GetParam().keys);
}

// The first row lists page b before page a, so sorting the pages would fail it. A gallery with
// zero items gives no key, and with no pages either the list is empty.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppTabKeys,
    testing::Values(
        KeysCase {"galleryWithItems",
            appJson(QJsonArray {pageJson(u"b"_s, u"B"_s), pageJson(u"a"_s, u"A"_s)}, galleryJson(3)),
            {u"__gallery"_s, u"b"_s, u"a"_s}},
        KeysCase {
            "galleryWithoutItems", appJson(QJsonArray {pageJson(u"b"_s, u"B"_s)}, galleryJson(0)), {u"b"_s}},
        KeysCase {"noGallery", appJson(QJsonArray {pageJson(u"b"_s, u"B"_s), pageJson(u"c"_s, u"C"_s)}),
            {u"b"_s, u"c"_s}},
        KeysCase {"galleryAlone", appJson(QJsonArray(), galleryJson(1)), {u"__gallery"_s}},
        KeysCase {"nothing", appJson(QJsonArray(), galleryJson(0)), {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct StartCase
{
    const char *name;
    QStringList keys;
    // The position asked for, which may lie outside the keys on either side.
    int start;
    QString key;
};
class ProjectAppStartKey : public testing::TestWithParam<StartCase>
{
};

TEST_P(ProjectAppStartKey, ClampsIntoTheKeys)
{
    EXPECT_EQ(ProjectAppView::startKey(GetParam().keys, GetParam().start), GetParam().key);
}

const QStringList three {u"a"_s, u"b"_s, u"c"_s};

// With three keys, 5 is brought back to index 2 and gives "c", while -1 is brought up to 0 and
// gives "a". With no keys there is nothing to clamp to, and the result is an empty string.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppStartKey,
    testing::Values(StartCase {"first", three, 0, u"a"_s}, StartCase {"inside", three, 1, u"b"_s},
        StartCase {"pastTheEnd", three, 5, u"c"_s}, StartCase {"negative", three, -1, u"a"_s},
        StartCase {"noKeys", {}, 2, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the screen against the stand-in

class ProjectAppViewTest : public SignedInTest
{
protected:
    // The views go before the base fixture is torn down, so none of them is still alive, perhaps
    // in the middle of a load, when what they were opened against is taken away.
    void TearDown() override
    {
        m_views.clear();
        SignedInTest::TearDown();
    }

    // A screen shown as the user would meet it; its first load starts as it appears.
    ProjectAppView &open(int startTab = 0)
    {
        auto view = std::make_unique<ProjectAppView>(projectId, startTab);
        // A fixed size gives the scrolling, swiping and chip tests the same geometry on each run.
        view->resize(640, 520);
        view->show();
        m_views.push_back(std::move(view));
        // The vector holds pointers, so a reference returned here stays good when a later open()
        // makes the vector grow. It ends when m_views is cleared.
        return *m_views.back();
    }

    // A screen already showing the two-page app with its gallery.
    ProjectAppView &openShowing()
    {
        standin().answer(appPath, 200, twoPages(), "application/json", 1);
        ProjectAppView &view = open();
        // An ASSERT here would not compile, since it returns without a value and this function
        // returns a reference. After a timeout the caller therefore goes on with a view that has
        // no app.
        EXPECT_TRUE(waitUntil([&] { return view.app().has_value(); }));
        return view;
    }

    static Placeholder *placeholder(ProjectAppView &view)
    {
        return view.findChild<Placeholder *>(u"project.app.failure"_s);
    }
    // isVisible() also needs the ancestors to be shown, so this is false for a view that holds an
    // app but has not itself been shown.
    static bool showsApp(ProjectAppView &view)
    {
        QWidget *header = view.findChild<QWidget *>(u"project.app.header"_s);
        return header && header->isVisible();
    }
    static bool spins(ProjectAppView &view)
    {
        QWidget *spinner = view.findChild<QWidget *>(u"project.app.loading"_s);
        return spinner && spinner->isVisible();
    }
    // An empty result means that no failure is on screen, whether the placeholder is hidden or
    // does not exist.
    static QString shownFailure(ProjectAppView &view)
    {
        Placeholder *box = placeholder(view);
        return box && box->isVisible() ? box->titleLabel()->text() : QString();
    }
    static QStackedWidget *pager(ProjectAppView &view)
    {
        return view.findChild<QStackedWidget *>(u"project.app.pager"_s);
    }
    // Gives the object name of the current page, "project.app.page." followed by its tab key.
    // Comparing it with selection() shows that the page really turned and not just the stored key.
    static QString shownPage(ProjectAppView &view)
    {
        QStackedWidget *pages = pager(view);
        return pages && pages->currentWidget() ? pages->currentWidget()->objectName() : QString();
    }

    // Owns the opened views until TearDown, or until a test clears it to close them early.
    std::vector<std::unique_ptr<ProjectAppView>> m_views;
};

TEST_F(ProjectAppViewTest, ShowsTheAppWithTheGalleryChipFirst)
{
    standin().answer(appPath, 200, twoPages());
    // Start tab 1 is the first page and not the gallery, so the test can tell "gallery chip first"
    // from "gallery selected first".
    ProjectAppView &view = open(1);
    EXPECT_TRUE(spins(view)); // nothing remembered: the first frame waits
    ASSERT_TRUE(waitUntil([&] { return showsApp(view); }));
    EXPECT_EQ(view.selection(), u"overview"_s);
    EXPECT_EQ(shownPage(view), u"project.app.page.overview"_s);

    QWidget *row = view.findChild<QWidget *>(u"project.app.tabs"_s);
    ASSERT_TRUE(row);
    auto chips = row->findChildren<QAbstractButton *>();
    // The search goes through the whole row and may find buttons that are not chips, so it keeps
    // those whose names carry the app's prefix.
    chips.removeIf([](QAbstractButton *chip) { return !chip->objectName().startsWith(u"project.app."_s); });
    // The order in which findChildren returns widgets says nothing about where they stand, so the
    // chips are put in order from left to right by position.
    std::sort(
        chips.begin(), chips.end(), [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
    // Must stop the test on a mismatch, because the lines below index the list up to 2.
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->objectName(), u"project.app.gallery"_s);
    EXPECT_EQ(chips[0]->accessibleName(), u"Photos"_s);
    // The icon is joined to the title with a space. The gallery chip takes its name from the
    // gallery's own title.
    EXPECT_EQ(chips[1]->accessibleName(), u"🏠 Overview"_s);
    EXPECT_TRUE(chips[1]->isChecked());
    EXPECT_FALSE(chips[0]->isChecked());
    EXPECT_FALSE(chips[2]->isChecked());
    EXPECT_TRUE(view.gallery().gallery().items.size() == 3);
    EXPECT_FALSE(placeholder(view)->isVisible());
}

TEST_F(ProjectAppViewTest, AChipClickTurnsThePage)
{
    ProjectAppView &view = openShowing();
    auto *chip = view.findChild<QAbstractButton *>(u"project.app.tab.quotes"_s);
    ASSERT_TRUE(chip);
    // The click is delivered before mouseClick returns, so the selection can be checked with no
    // waiting.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(view.selection(), u"quotes"_s);
    EXPECT_EQ(shownPage(view), u"project.app.page.quotes"_s);
    EXPECT_TRUE(chip->isChecked());
    // A second click on the selected chip keeps it selected.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(chip->isChecked());
    EXPECT_EQ(view.selection(), u"quotes"_s);

    // The gallery's chip is named apart from the page chips, without the "tab." part, while its
    // page follows the common pattern with the key __gallery.
    QTest::mouseClick(view.findChild<QAbstractButton *>(u"project.app.gallery"_s), Qt::LeftButton);
    EXPECT_EQ(shownPage(view), u"project.app.page.__gallery"_s);
    EXPECT_FALSE(chip->isChecked());
}

TEST_F(ProjectAppViewTest, GalleryChipWithoutATitleSaysGalleryInTheLanguage)
{
    // The same reply is served in the three passes, so a different chip name can come from the
    // language alone.
    const QByteArray untitled
        = replyOf(appJson(QJsonArray {pageJson(u"overview"_s, u"Overview"_s)}, galleryJson(2, QString())));
    for (const auto &[language, text] : {std::pair {L::Language::En, u"Gallery"_s},
             std::pair {L::Language::Ru, u"Галерея"_s}, std::pair {L::Language::He, u"גלריה"_s}}) {
        // The language is set before the view is opened, so the chip is made with it already in
        // force.
        L::setCurrent(language);
        standin().answer(appPath, 200, untitled, "application/json", 1);
        ProjectAppView &view = open();
        ASSERT_TRUE(waitUntil([&] { return showsApp(view); }));
        auto *chip = view.findChild<QAbstractButton *>(u"project.app.gallery"_s);
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->accessibleName(), text);
    }
}

// ---- what a failed load shows, with nothing on screen and with an app on screen

struct FailureCase
{
    const char *name;
    std::function<void(Standin &, TestSession &)> script;
    std::optional<QString> text; // none: nothing changes (the spinner keeps turning)
};
class ProjectAppLoadFailure : public ProjectAppViewTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(ProjectAppLoadFailure, ShowsTheFailureOnlyWithNothingOnScreen)
{
    // Runs before open(), since the first load starts when the view appears and has to meet the
    // failure too.
    GetParam().script(standin(), session());
    ProjectAppView &view = open();
    // Opening has already begun a load, but rows without a text leave nothing visible to wait for.
    // Running a load to its end gives the checks below a definite moment.
    run(view.load());
    if (GetParam().text) {
        EXPECT_EQ(view.failure(), *GetParam().text);
        EXPECT_EQ(shownFailure(view), *GetParam().text);
        EXPECT_FALSE(spins(view));
    } else {
        // A lost session, whether the cookie is missing or the answer is 401, leaves no message:
        // the screen goes on waiting.
        EXPECT_TRUE(view.failure().isEmpty());
        EXPECT_TRUE(spins(view));
    }
    EXPECT_FALSE(view.app());
}

TEST_P(ProjectAppLoadFailure, NeverReplacesAnAppOnScreen)
{
    ProjectAppView &view = openShowing();
    // Clears what openShowing() scripted, so that the next load meets the row's failure and not an
    // earlier answer.
    standin().clearScripts();
    GetParam().script(standin(), session());
    run(view.load());
    // The app is read through the optional on the next line, so the test has to stop here if the
    // failed load dropped it.
    ASSERT_TRUE(view.app());
    EXPECT_EQ(view.app()->title, u"Roof repair"_s);
    EXPECT_TRUE(showsApp(view));
    EXPECT_FALSE(placeholder(view)->isVisible());
    EXPECT_FALSE(spins(view));
    // openShowing() starts on tab 0, the gallery, and a failed load must not move the selection.
    EXPECT_EQ(view.selection(), u"__gallery"_s);
}

// Shared by three rows that reach it by different ways: a reply without "app", an "app" that is
// null, and an app that decodes but has no tab to show.
const QString noApp = u"This project has no app yet."_s;
const QString cannotReach = u"Cannot reach the server."_s;

// A refusal shows the server's "detail" when there is one and otherwise the status, so 500 with an
// empty body becomes "HTTP 500". A dropped connection and a refused port read the same to the
// user.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppLoadFailure,
    testing::Values(FailureCase {"noSession", [](Standin &, TestSession &session) { session.cookie.clear(); },
                        std::nullopt},
        FailureCase {"expiredSession",
            [](Standin &standin, TestSession &) { standin.answer(appPath, 401, R"({"detail":"Sign in"})"); },
            std::nullopt},
        FailureCase {"refusalWithoutReason",
            [](Standin &standin, TestSession &) { standin.answer(appPath, 500, ""); }, u"HTTP 500"_s},
        FailureCase {"refusalWithReason",
            [](Standin &standin, TestSession &) {
                standin.answer(appPath, 404, R"({"detail":"No such project"})");
            },
            u"No such project"_s},
        FailureCase {
            "connectionLost", [](Standin &standin, TestSession &) { standin.drop(appPath); }, cannotReach},
        FailureCase {"portRefused",
            [](Standin &, TestSession &) { API::setBaseForTesting(nothingAnswers()); }, cannotReach},
        FailureCase {"notAnObject",
            [](Standin &standin, TestSession &) { standin.answer(appPath, 200, "[1,2]"); },
            u"The server answered in an unexpected shape: the reply is not an object"_s},
        FailureCase {"pagesOfTheWrongKind",
            [](Standin &standin, TestSession &) {
                // The reply is valid JSON with a string where the list of pages belongs. The
                // message gives the path from the top of the reply, app.pages, and the type that
                // was expected.
                standin.answer(appPath, 200, R"({"app":{"pages":"many"}})");
            },
            u"The server answered in an unexpected shape: app.pages is not Array<ProjectApp.Page>"_s},
        FailureCase {
            "emptyReply", [](Standin &standin, TestSession &) { standin.answer(appPath, 200, "{}"); }, noApp},
        FailureCase {"nullApp",
            [](Standin &standin, TestSession &) { standin.answer(appPath, 200, R"({"app":null})"); }, noApp},
        FailureCase {"appWithoutTabs",
            [](Standin &standin, TestSession &) {
                // No pages and a gallery of zero items make an empty list of tab keys, the same
                // input as the "nothing" row of the key tests.
                standin.answer(appPath, 200, replyOf(appJson(QJsonArray(), galleryJson(0))));
            },
            noApp}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the memo, the disk copy and the conditional fetch

TEST_F(ProjectAppViewTest, ASecondScreenShowsTheRememberedAppAtOnce)
{
    standin().setPage(appPath, twoPages());
    ProjectAppView &first = open();
    ASSERT_TRUE(waitUntil([&] { return first.app().has_value(); }));
    // Taken before the second view is built, so that any request from its constructor would show
    // as a higher count.
    const int fetched = standin().count(appPath);

    // Built directly and not through open(), which would show it at once and so start a load
    // before the count is compared. Start tab 2 is quotes.
    ProjectAppView second(projectId, 2);
    EXPECT_EQ(standin().count(appPath), fetched); // built from memory alone
    ASSERT_TRUE(second.app());
    EXPECT_EQ(second.app()->title, u"Roof repair"_s);
    EXPECT_EQ(second.selection(), u"quotes"_s);
    EXPECT_EQ(second.gallery().gallery().items.size(), 3);
    second.resize(640, 520);
    // The app is there already, but the header can count as visible only after the view is shown.
    second.show();
    EXPECT_TRUE(showsApp(second));
    EXPECT_FALSE(spins(second));
}

TEST_F(ProjectAppViewTest, TheDiskCopyShowsBeforeTheServiceAnswers)
{
    standin().setPage(appPath, twoPages());
    ProjectAppView &first = open();
    ASSERT_TRUE(waitUntil([&] { return first.app().has_value(); }));
    // The first screen's own copy is written off the main thread: let it land before the new
    // run starts, or it lands in the new run's memo and the second screen finds it there.
    ASSERT_TRUE(waitUntil([&] { return ProjectCache::read(appPath, session().user).has_value(); }));
    // Compared again once the second screen shows its app. An unchanged number means that the
    // content did not come from a new answer.
    const int answeredBefore = standin().answered(appPath);
    standin().delay(appPath, 1500, 1);
    // A new run: the memo is empty, the file stays.
    ProjectCache::clear();
    ProjectCache::write(twoPages(), appPath, session().user);
    ProjectAppView &second = open();
    // The disk copy may be read before the screen's first wait, and then it shows at once; either
    // way it shows while the service still holds its answer.
    ASSERT_TRUE(waitUntil([&] { return showsApp(second); }));
    EXPECT_EQ(standin().answered(appPath), answeredBefore);
    EXPECT_EQ(second.app()->title, u"Roof repair"_s);
}

TEST_F(ProjectAppViewTest, AnUnchangedReloadKeepsThePagesAndTheirScroll)
{
    QString longBody;
    // 120 separate paragraphs make the page much taller than the 520-pixel view, so there is a
    // real scroll position to lose.
    for (int i = 0; i < 120; ++i)
        longBody += u"Line "_s + QString::number(i) + u" of the plan.\n\n"_s;
    const QByteArray reply = replyOf(appJson(QJsonArray {
        pageJson(u"overview"_s, u"Overview"_s, longBody), pageJson(u"quotes"_s, u"Quotes"_s, u"Three."_s)}));
    standin().setPage(appPath, reply);
    ProjectAppView &view = open();
    ASSERT_TRUE(waitUntil([&] { return showsApp(view); }));
    auto *page = view.findChild<QScrollArea *>(u"project.app.page.overview"_s);
    ASSERT_TRUE(page);
    // The scroll range grows when the text is laid out. Setting 100 before the maximum has passed
    // it would be cut down to the smaller maximum.
    ASSERT_TRUE(waitUntil([&] { return page->verticalScrollBar()->maximum() > 100; }));
    page->verticalScrollBar()->setValue(100);

    // Forgets the opening request, so that last() below can only mean the reload.
    standin().clearSeen();
    run(view.load());
    const Standin::Seen asked = standin().last(appPath);
    // The reload tells the service which copy it holds by sending the digest of the reply. The
    // digest is taken over the exact bytes, so the same JSON written with other spacing would not
    // match.
    EXPECT_EQ(asked.header("X-QV-Have"), ProjectCache::digest(reply).toUtf8());
    // The same pointer means that the page was kept and not rebuilt, which is what preserves the
    // scroll position checked next.
    EXPECT_EQ(view.findChild<QScrollArea *>(u"project.app.page.overview"_s), page);
    EXPECT_EQ(page->verticalScrollBar()->value(), 100);

    // A changed page is brought up to date in place, keeping its widgets.
    auto *quotes = view.findChild<QScrollArea *>(u"project.app.page.quotes"_s);
    // The overview page is sent again unchanged and only the text of quotes differs, so one reload
    // covers both a page left alone and a page updated.
    standin().setPage(appPath,
        replyOf(appJson(QJsonArray {pageJson(u"overview"_s, u"Overview"_s, longBody),
            pageJson(u"quotes"_s, u"Quotes"_s, u"Four now."_s)})));
    run(view.load());
    EXPECT_EQ(view.findChild<QScrollArea *>(u"project.app.page.overview"_s), page);
    // Widgets given to deleteLater() stay findable until their deletion event is handled. Handling
    // those events now keeps a page that was replaced from being found in place of its successor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *newQuotes = view.findChild<QScrollArea *>(u"project.app.page.quotes"_s);
    ASSERT_TRUE(newQuotes);
    EXPECT_EQ(newQuotes, quotes);
    auto *markdown = newQuotes->findChild<ProjectMarkdownView *>(u"project.app.markdown"_s);
    ASSERT_TRUE(markdown);
    EXPECT_EQ(markdown->text(), u"Four now."_s);
}

struct ReloadCase
{
    const char *name;
    // The pages of the second reply. The first one is fixed at a, b, c, with c selected before the
    // reload.
    QJsonArray pagesAfter;
    QString selectionAfter;
};
class ProjectAppReloadSelection : public ProjectAppViewTest, public testing::WithParamInterface<ReloadCase>
{
};

TEST_P(ProjectAppReloadSelection, KeepsASelectionThatStillExists)
{
    standin().setPage(appPath,
        replyOf(appJson(
            QJsonArray {pageJson(u"a"_s, u"A"_s), pageJson(u"b"_s, u"B"_s), pageJson(u"c"_s, u"C"_s)})));
    // Start tab 1 is b, but the test then selects c. The two differ so that the rows can tell a
    // kept selection from a return to the start tab.
    ProjectAppView &view = open(1);
    ASSERT_TRUE(waitUntil([&] { return showsApp(view); }));
    view.select(u"c"_s);
    standin().setPage(appPath, replyOf(appJson(GetParam().pagesAfter)));
    run(view.load());
    EXPECT_EQ(view.selection(), GetParam().selectionAfter);
    EXPECT_EQ(shownPage(view), u"project.app.page."_s + GetParam().selectionAfter);
}

// When c moves from position 2 to 0 it stays selected, so the key counts and not the position.
// With a, x, y the key is gone and start tab 1 gives x. With z alone, 1 is clamped to 0 and gives
// z.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppReloadSelection,
    testing::Values(
        ReloadCase {"stillThere", QJsonArray {pageJson(u"c"_s, u"C"_s), pageJson(u"a"_s, u"A"_s)}, u"c"_s},
        ReloadCase {"goneBackToTheStartTab",
            QJsonArray {pageJson(u"a"_s, u"A"_s), pageJson(u"x"_s, u"X"_s), pageJson(u"y"_s, u"Y"_s)},
            u"x"_s},
        ReloadCase {"goneStartTabClamped", QJsonArray {pageJson(u"z"_s, u"Z"_s)}, u"z"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ProjectAppViewTest, OnlyTheNewestLoadIsShown)
{
    // Two answers of one use each: the first request takes "Older" and the second takes "Newer".
    standin().answer(appPath, 200,
        replyOf(appJson(QJsonArray {pageJson(u"old"_s, u"Old"_s)}, {}, u"Older"_s)), "application/json", 1);
    standin().answer(appPath, 200,
        replyOf(appJson(QJsonArray {pageJson(u"new"_s, u"New"_s)}, {}, u"Newer"_s)), "application/json", 1);
    // Made before any request goes out, so that both replies are counted.
    const RepliesReceived replies;
    // Ten minutes is far longer than the test runs, so the first reply comes when releaseHeld()
    // lets it go and not by chance before the second.
    standin().delay(appPath, 600000, 1); // the first request answers last
    ProjectAppView &view = open(); // starts the first load
    // The first request must have arrived before the second is sent, or the second could take the
    // older answer and the delay meant for the first.
    ASSERT_TRUE(waitUntil([&] { return standin().count(appPath) == 1; }));
    run(view.load());
    ASSERT_TRUE(view.app());
    EXPECT_EQ(view.app()->title, u"Newer"_s);
    // The older reply comes last and is dropped.
    standin().releaseHeld();
    // Waits until both replies have come in. Without this the last check could pass simply because
    // the older reply was still on its way.
    ASSERT_TRUE(replies.waitFor(appPath, 2));
    EXPECT_EQ(view.app()->title, u"Newer"_s);
}

TEST_F(ProjectAppViewTest, AScreenClosedDuringItsLoadIsLeftAlone)
{
    standin().answer(appPath, 200, twoPages());
    standin().delay(appPath, 200, 1);
    open();
    // Makes sure the request is out before the view is destroyed. Closing it earlier would not
    // test a reply that comes back to a missing screen.
    ASSERT_TRUE(waitUntil([&] { return standin().count(appPath) == 1; }));
    m_views.clear();
    // The reply arrives for a screen that is gone; a screen opened after it loads as ever.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(appPath) == 1; }));
    ProjectAppView &again = open();
    run(again.load());
    ASSERT_TRUE(again.app());
    // One request belongs to the closed screen and at least one to the new one. The new screen
    // loads on opening and again through load(), so the exact number is left open.
    EXPECT_GE(standin().count(appPath), 2);
}

// ---- layout direction of the header

struct HeaderCase
{
    const char *name;
    L::Language language;
    QString title;
    // The direction expected of the header. The chip row is checked against the application's
    // direction instead.
    Qt::LayoutDirection direction;
};
class ProjectAppHeaderDirection : public ProjectAppViewTest, public testing::WithParamInterface<HeaderCase>
{
};

TEST_P(ProjectAppHeaderDirection, FollowsTheTitleNotTheInterface)
{
    L::setCurrent(GetParam().language);
    // Sets the interface direction to go with the language, so that in the Hebrew rows the header
    // has to differ from its surroundings.
    QGuiApplication::setLayoutDirection(
        GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    standin().answer(
        appPath, 200, replyOf(appJson(QJsonArray {pageJson(u"a"_s, u"A"_s)}, {}, GetParam().title)));
    ProjectAppView &view = open();
    ASSERT_TRUE(waitUntil([&] { return showsApp(view); }));
    EXPECT_EQ(view.findChild<QWidget *>(u"project.app.header"_s)->layoutDirection(), GetParam().direction);
    // The chips follow the interface.
    EXPECT_EQ(view.findChild<QWidget *>(u"project.app.tabs"_s)->layoutDirection(),
        QGuiApplication::layoutDirection());
}

// The first letter with a direction decides: the mixed title starts in Hebrew and runs right to
// left although most of it is Latin. "2026" has no such letter and runs left to right even under a
// Hebrew interface.
INSTANTIATE_TEST_SUITE_P(Rows, ProjectAppHeaderDirection,
    testing::Values(HeaderCase {"hebrewInEnglish", L::Language::En, u"תיקון הגג"_s, Qt::RightToLeft},
        HeaderCase {"englishInHebrew", L::Language::He, u"Roof repair"_s, Qt::LeftToRight},
        HeaderCase {"digitsOnly", L::Language::He, u"2026"_s, Qt::LeftToRight},
        HeaderCase {"hebrewFirstThenLatin", L::Language::En, u"גג Roof repair plan"_s, Qt::RightToLeft}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- swiping and the chip row

class ProjectAppSwipe : public ProjectAppViewTest, public testing::WithParamInterface<Qt::LayoutDirection>
{
protected:
    // Sends one sideways wheel event to the middle of the target, with the movement in the angle
    // delta and no pixel delta. The given time becomes the event's timestamp, so a test can set
    // events seconds apart without waiting.
    static void swipe(QWidget *target, int dx, ulong time)
    {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(dx, 0), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        wheel.setTimestamp(time);
        QApplication::sendEvent(target, &wheel);
    }
};

TEST_P(ProjectAppSwipe, MovesOneTabPerSwipeMirroredRightToLeft)
{
    QGuiApplication::setLayoutDirection(GetParam());
    ProjectAppView &view = openShowing();
    ASSERT_EQ(view.selection(), u"__gallery"_s);
    // The sign of dx that leads to the next tab: negative from left to right, positive from right
    // to left. Multiplying by it lets one test body serve both directions.
    const int forward = GetParam() == Qt::RightToLeft ? 1 : -1;
    // Wheel events go to the viewport of the page on screen, so the surface is looked up again
    // after the page has turned.
    QWidget *surface = view.findChild<QScrollArea *>(u"project.app.page.__gallery"_s)->viewport();

    // A long swipe with momentum moves one tab, not three.
    for (int i = 0; i < 8; ++i)
        swipe(surface, forward * 60, 1000 + i * 16);
    EXPECT_EQ(view.selection(), u"overview"_s);
    // Small sideways jitter stays below the threshold.
    surface = view.findChild<QScrollArea *>(u"project.app.page.overview"_s)->viewport();
    // Sent long after the burst ended at 1112, so it is judged by itself: 40 is too little to turn
    // a page, while the single 130 below is enough.
    swipe(surface, forward * 40, 5000);
    EXPECT_EQ(view.selection(), u"overview"_s);
    swipe(surface, -forward * 130, 6000);
    EXPECT_EQ(view.selection(), u"__gallery"_s);
    // Nothing before the first tab.
    surface = view.findChild<QScrollArea *>(u"project.app.page.__gallery"_s)->viewport();
    // The same movement that has just turned a page does nothing on the first tab, so the
    // selection does not wrap round to the last one.
    swipe(surface, -forward * 130, 7000);
    EXPECT_EQ(view.selection(), u"__gallery"_s);
    EXPECT_EQ(shownPage(view), u"project.app.page.__gallery"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ProjectAppSwipe, testing::Values(Qt::LeftToRight, Qt::RightToLeft), [](const auto &row) {
        return std::string(row.param == Qt::RightToLeft ? "rightToLeft" : "leftToRight");
    });

class ProjectAppChipRow : public ProjectAppViewTest, public testing::WithParamInterface<Qt::LayoutDirection>
{
};

TEST_P(ProjectAppChipRow, CentresTheSelectedChip)
{
    QGuiApplication::setLayoutDirection(GetParam());
    QJsonArray pages;
    // Twelve long titles are meant to overflow the row. The check on the scroll bar's maximum
    // further down stops the test if they fit, since centring would then mean nothing.
    for (int i = 0; i < 12; ++i)
        pages.append(
            pageJson(u"p"_s + QString::number(i), u"A rather long page title "_s + QString::number(i)));
    standin().answer(appPath, 200, replyOf(appJson(pages)));
    ProjectAppView &view = open();
    ASSERT_TRUE(waitUntil([&] { return showsApp(view); }));
    auto *row = view.findChild<QScrollArea *>(u"project.app.tabs.scroll"_s);
    ASSERT_TRUE(row);
    ASSERT_GT(row->horizontalScrollBar()->maximum(), 0);
    // Distance in pixels between the chip's middle and the middle of the visible row, measured in
    // viewport coordinates so that scrolling counts. In a viewport 600 wide, a chip centred at 301
    // gives 1.
    const auto offCentre = [&](const QString &key) {
        auto *chip = view.findChild<QAbstractButton *>(u"project.app.tab."_s + key);
        const QPoint middle = chip->mapTo(row->viewport(), chip->rect().center());
        return std::abs(middle.x() - row->viewport()->width() / 2);
    };
    view.select(u"p6"_s);
    // Waits instead of checking at once, so the row may take time to settle, and allows one pixel
    // for whole-number rounding.
    EXPECT_TRUE(waitUntil([&] { return offCentre(u"p6"_s) <= 1; }));
    // The first chip cannot reach the middle: the row rests at its start.
    view.select(u"p0"_s);
    // Value 0 is the start of the row in both directions: the left end from left to right, the
    // right end from right to left.
    EXPECT_TRUE(waitUntil([&] { return row->horizontalScrollBar()->value() == 0; }));
    auto *first = view.findChild<QAbstractButton *>(u"project.app.tab.p0"_s);
    EXPECT_TRUE(row->viewport()->rect().contains(first->mapTo(row->viewport(), first->rect().center())));
}

INSTANTIATE_TEST_SUITE_P(
    Directions, ProjectAppChipRow, testing::Values(Qt::LeftToRight, Qt::RightToLeft), [](const auto &row) {
        return std::string(row.param == Qt::RightToLeft ? "rightToLeft" : "leftToRight");
    });

// ---- sheets and the way in

TEST_F(ProjectAppViewTest, PresentsTheSheetItIsGivenUntilItCloses)
{
    QJsonObject page = pageJson(u"plan"_s, u"Plan"_s, u"- [ ] Squats"_s);
    // Added by hand because pageJson() has no checklist. The one key stands for the single task
    // line in the body.
    page.insert(u"checklist"_s, QJsonObject {{u"keys"_s, QJsonArray {u"a"_s}}});
    standin().answer(appPath, 200, replyOf(appJson(QJsonArray {page})), "application/json", 1);
    ProjectAppView &view = open();
    ASSERT_TRUE(waitUntil([&] { return view.app().has_value(); }));
    int changes = 0;
    // Connected after the app has loaded, so that signals from the load are not counted with those
    // from the sheet.
    QObject::connect(&view, &ProjectAppView::changed, &view, [&changes] { ++changes; });
    view.setSheet(ProjectSheet::finish(u"plan"_s));
    ASSERT_TRUE(view.sheet());
    EXPECT_EQ(view.sheet()->id(), u"fplan"_s);
    // A QPointer turns null when the dialog is deleted, which lets the end of the test see the
    // deletion without touching a dead object.
    QPointer<QDialog> sheet = view.presented();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &view);
    // An equal sheet set again must change nothing: the count stays at 1 and the dialog on screen
    // is the same object.
    view.setSheet(ProjectSheet::finish(u"plan"_s));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(view.presented(), sheet.data());
    sheet->reject(); // closed by the user: the sheet is none again
    EXPECT_FALSE(view.sheet());
    EXPECT_FALSE(view.presented());
    EXPECT_EQ(changes, 2);
    // The view lets go of the dialog at once, but the dialog may be deleted later from the event
    // loop, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return sheet.isNull(); }));
}

TEST_F(ProjectAppViewTest, IsPushedWithItsTitle)
{
    standin().answer(appPath, 200, twoPages());
    auto *root = new QWidget;
    PageStack stack(root, u"Projects"_s, u"projects"_s);
    stack.resize(640, 520);
    stack.show();
    ProjectAppView::push(root, projectId, 2);
    // The root is not counted in the depth, so a single push gives 1.
    ASSERT_EQ(stack.depth(), 1);
    auto *view = qobject_cast<ProjectAppView *>(stack.current());
    ASSERT_TRUE(view);
    // The stack shows a fixed name for the screen and not the app's own title, which is "Roof
    // repair" here.
    EXPECT_EQ(stack.title(), u"Project App"_s);
    ASSERT_TRUE(waitUntil([&] { return view->app().has_value(); }));
    EXPECT_EQ(view->selection(), u"quotes"_s);
}

// ---- screenshots (for looking, not asserting)

class ProjectAppViewShots : public ProjectAppViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ProjectAppViewShots, Grab)
{
    // Without the variable the test is reported as skipped and not as passed, and no pictures are
    // written.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"project-app"_s, dataFolder() + u"/shots"_s);
    const QString english
        = u"# The plan\n\nTiles first, then the gutters. Three builders have quoted.\n\n"
          u"- Remove the broken tiles\n- Replace the flashing\n\n> Book before the rains."_s;
    const QString hebrew = u"# הצעות מחיר\n\nשלוש הצעות התקבלו עד עכשיו.\n\n| קבלן | מחיר |\n|---|---|\n"
                           u"| גגות הצפון | 12,400 |\n| בית ועוד | 10,900 |"_s;
    QJsonArray pages {pageJson(u"overview"_s, u"Overview"_s, english, u"🏠"_s, u"The plan at a glance"_s),
        pageJson(u"quotes"_s, u"הצעות מחיר"_s, hebrew, u"💬"_s, u"השוואה בין הקבלנים"_s),
        // Named apart from the gallery's chip, as the demo names it.
        pageJson(u"photos"_s, u"Photo notes"_s, u"Pictures from the attic."_s, u"📷"_s)};
    standin().answer(appPath, 200, replyOf(appJson(pages, galleryJson(14, u"Photos"_s))));
    // Start tab 1 is the overview page, because the gallery with its 14 items takes position 0.
    ProjectAppView &view = open(1);
    view.resize(620, 640);
    ASSERT_TRUE(waitUntil([&] { return showsApp(view); }));
    shots.save(view, u"english"_s);
    view.select(u"quotes"_s);
    shots.save(view, u"hebrew-page"_s);
    view.select(u"__gallery"_s);
    shots.save(view, u"gallery"_s);
    standin().clearScripts();
    standin().answer(appPath, 200,
        replyOf(appJson(
            QJsonArray {pageJson(u"a"_s, u"סקירה"_s, english)}, {}, u"תיקון הגג"_s, u"לפני הגשמים"_s)));
    // Drops the remembered app. Otherwise the next view could start out with the first one, as it
    // has the same project id.
    ProjectCache::clear();
    ProjectAppView &hebrewApp = open();
    hebrewApp.resize(620, 400);
    // Waits for this particular title and not for just any app, so the picture cannot be taken of
    // earlier content.
    ASSERT_TRUE(waitUntil([&] { return hebrewApp.app() && hebrewApp.app()->title == u"תיקון הגג"_s; }));
    shots.save(hebrewApp, u"hebrew-app"_s);
    standin().clearScripts();
    standin().answer(appPath, 500, R"({"detail":"No such project"})");
    // With an app remembered, the failed load would leave that app on screen and the failure would
    // never show.
    ProjectCache::clear();
    ProjectAppView &failed = open();
    failed.resize(620, 300);
    ASSERT_TRUE(waitUntil([&] { return !failed.failure().isEmpty(); }));
    shots.save(failed, u"failure"_s);
}

// Runs the whole series once for each look that everyLook() returns.
INSTANTIATE_TEST_SUITE_P(Looks, ProjectAppViewShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace project_app_view_test_file
