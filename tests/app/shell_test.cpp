#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <memory>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/skins.h"
#include "net/api.h"
#include "app/mac_commands.h"
#include "app/mac_nav.h"
#include "app/mac_shell.h"
#include "app/session.h"
#include "app/settings_stack.h"
#include "app/settings_view.h"
#include "app/shell_hooks.h"
#include "app/sidebar_row.h"
#include "support/shell_styled.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace {

class ShellTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Defaults::remove(u"qv.skin"_s);
        Skins::forgetForTesting();
        Session::resetForTesting();
        MacNav::resetForTesting();
        ShellHooks::resetForTesting();
    }
    void TearDown() override
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::resetForTesting();
        MacNav::resetForTesting();
        ShellHooks::resetForTesting();
        Defaults::remove(u"qv.skin"_s);
        Skins::forgetForTesting();
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        StandinTest::TearDown();
    }

    void signInAs(const QString &user, const QString &password)
    {
        run(Session::shared().signIn(user, password));
        ASSERT_EQ(Session::shared().gate(), Session::Gate::inside());
        L::setCurrent(L::Language::En); // the account's language would otherwise win
    }

    // The window as the app dresses it: the shell in the middle, the menu bar above.
    QMainWindow &window()
    {
        if (!m_window) {
            m_window = std::make_unique<QMainWindow>();
            m_window->setCentralWidget(new MacShell(m_window.get()));
            MacCommands::install(m_window.get());
            m_window->resize(1280, 820);
            m_window->show();
            m_window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        }
        return *m_window;
    }
    void closeWindow()
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The sidebar's rows and section titles, top to bottom.
    QStringList rows()
    {
        QStringList names;
        for (const auto *row : window().findChildren<SidebarRow *>())
            names.append(row->objectName());
        return names;
    }
    QStringList sections()
    {
        QStringList names;
        for (const auto *label : window().findChildren<QLabel *>()) {
            if (label->objectName().startsWith(u"sidebar.group."_s))
                names.append(label->objectName().mid(14));
        }
        return names;
    }
    SidebarRow *row(const QString &name) { return window().findChild<SidebarRow *>(name); }
    QStringList selectedRows()
    {
        QStringList names;
        for (const auto *row : window().findChildren<SidebarRow *>()) {
            if (row->selected())
                names.append(row->objectName());
        }
        return names;
    }

    // The page in the detail column now (pages on their way out are hidden).
    QString shown()
    {
        auto *detail = window().findChild<QWidget *>(u"shell.detail"_s);
        if (!detail)
            return {};
        for (auto *page : detail->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (page->isVisible())
                return page->objectName();
        }
        return {};
    }
    bool waitShown(const QString &name)
    {
        return QTest::qWaitFor([&] { return shown() == name; }, patientMs);
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(&window(), key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

private:
    std::unique_ptr<QMainWindow> m_window;
};

TEST_F(ShellTest, TheOwnerSeesEveryListedPageInItsGroups)
{
    signInAs(u"demo"_s, u"demo-pass"_s);
    EXPECT_EQ(rows(),
        (QStringList {u"sidebar.chat"_s, u"sidebar.voice"_s, u"sidebar.updates"_s, u"sidebar.projects"_s,
            u"sidebar.plugins"_s, u"sidebar.learning-loops"_s, u"sidebar.api-portal"_s, u"sidebar.apps"_s,
            u"sidebar.store"_s, u"sidebar.tasks"_s, u"sidebar.overview"_s, u"sidebar.memory"_s,
            u"sidebar.skills"_s, u"sidebar.autos"_s, u"sidebar.agents-board"_s, u"sidebar.vault"_s,
            u"sidebar.alerts"_s, u"sidebar.devices"_s, u"sidebar.agentic"_s, u"sidebar.admin"_s,
            u"sidebar.settings"_s}));
    EXPECT_EQ(sections(), (QStringList {u"decisions"_s, u"work"_s, u"system"_s}));
    // The owner's footer leads to the build log.
    auto *builds = window().findChild<QAbstractButton *>(u"sidebar.builds"_s);
    ASSERT_TRUE(builds);
    QTest::mouseClick(builds, Qt::LeftButton);
    EXPECT_EQ(MacNav::shared().pick(), MacPage::builds());
    EXPECT_TRUE(waitShown(u"page.builds"_s));
    EXPECT_TRUE(selectedRows().isEmpty());
}

TEST_F(ShellTest, AMemberSeesOnlyGrantedPagesAndNoEmptySection)
{
    // No account page offered, so no row may arrive late.
    standin().setPage(u"webapi/claude-accounts"_s, R"({"visible":false})");
    standin().setPage(u"webapi/codex-accounts"_s, R"({"visible":false})");
    signInAs(u"member"_s, u"member-pass"_s);
    EXPECT_EQ(rows(),
        (QStringList {u"sidebar.chat"_s, u"sidebar.updates"_s, u"sidebar.projects"_s,
            u"sidebar.learning-loops"_s, u"sidebar.store"_s, u"sidebar.tasks"_s, u"sidebar.memory"_s,
            u"sidebar.settings"_s}));
    EXPECT_EQ(sections(), (QStringList {u"decisions"_s, u"work"_s}));
    EXPECT_FALSE(window().findChild<QWidget *>(u"sidebar.builds"_s));
    auto *version = window().findChild<QLabel *>(u"sidebar.version"_s);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->text().startsWith(u"Palivondra "_s));
    EXPECT_TRUE(version->text().endsWith(u") · member"_s)) << version->text().toStdString();
}

TEST_F(ShellTest, OfferedAccountRowsOpenTheSystemSectionInTheirOrder)
{
    standin().setPage(u"webapi/claude-accounts"_s, R"({"visible":true,"accounts":[]})");
    standin().setPage(u"webapi/codex-accounts"_s, R"({"visible":true,"accounts":[]})");
    signInAs(u"member"_s, u"member-pass"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(u"sidebar.codex"_s) != nullptr; }, patientMs));
    EXPECT_EQ(sections(), (QStringList {u"decisions"_s, u"work"_s, u"system"_s}));
    const QStringList listed = rows();
    EXPECT_EQ(listed.indexOf(u"sidebar.codex"_s), listed.indexOf(u"sidebar.claude"_s) + 1);
    // An offered page opens although the access rule alone would refuse it.
    MacNav::shared().setPick(MacPage::surface(Surface::Claude));
    EXPECT_TRUE(waitShown(u"page.claude"_s));
}

// Every title reads whole at the sidebar's narrowest, in every language: a long one takes a
// second line rather than losing its end.
TEST_F(ShellTest, EveryRowTitleReadsWholeAtTheNarrowestSidebar)
{
    signInAs(u"demo"_s, u"demo-pass"_s);
    for (const auto language : {L::Language::En, L::Language::He, L::Language::Ru}) {
        L::setCurrent(language);
        closeWindow();
        window().findChild<QSplitter *>(u"shell.split"_s)->setSizes({220, 1060});
        QCoreApplication::processEvents();
        const auto rowsShown = window().findChildren<SidebarRow *>();
        ASSERT_FALSE(rowsShown.isEmpty());
        for (const SidebarRow *shownRow : rowsShown) {
            const QStringList lines = shownRow->shownLines(shownRow->width());
            // One word wider than the row has nothing to break at and is cut, as a row's rule
            // says: the Russian "Администрирование" at the narrowest sidebar, and only it.
            const bool oneCutWord = language == L::Language::Ru
                && shownRow->objectName() == u"sidebar.admin"_s && lines.size() == 1
                && lines.first().endsWith(u'…');
            if (!oneCutWord) {
                EXPECT_EQ(lines.join(u' '), shownRow->text())
                    << int(language) << " " << shownRow->objectName().toStdString();
            }
            EXPECT_EQ(shownRow->height(), shownRow->heightForWidth(shownRow->width()));
        }
    }
    L::setCurrent(L::Language::En);
}

struct SidebarTitleCase
{
    const char *name;
    QString title;
    int width;
    QStringList lines;
};
class SidebarTitleLines : public testing::TestWithParam<SidebarTitleCase>
{
};

// Lines of the body font are a width apart that these rows cross: a row 600 wide takes every
// title on one line, one 150 wide leaves its title 96 pixels and one 170 wide 116.
TEST_P(SidebarTitleLines, OneLineTwoLinesOrCut)
{
    SidebarRow row(u"sparkles"_s, GetParam().title, u"row"_s);
    const QStringList lines = row.shownLines(GetParam().width);
    if (GetParam().lines.isEmpty()) {
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().endsWith(u'…')) << lines.first().toStdString();
    } else {
        EXPECT_EQ(lines, GetParam().lines);
    }
    const int lineSpacing = QFontMetrics(row.font()).lineSpacing();
    EXPECT_EQ(
        row.heightForWidth(GetParam().width), row.heightForWidth(600) + (lines.size() - 1) * lineSpacing);
}

INSTANTIATE_TEST_SUITE_P(Rows, SidebarTitleLines,
    testing::Values(SidebarTitleCase {"fits", u"Chat"_s, 150, {u"Chat"_s}},
        SidebarTitleCase {"wide", u"Приложения Palivondra"_s, 600, {u"Приложения Palivondra"_s}},
        SidebarTitleCase {
            "breaksAtTheSpace", u"Приложения Palivondra"_s, 170, {u"Приложения"_s, u"Palivondra"_s}},
        SidebarTitleCase {"hebrewBreaks", u"סוכן תמלול סלולרי"_s, 150, {u"סוכן תמלול"_s, u"סלולרי"_s}},
        // Nothing to break at: the one word is cut.
        SidebarTitleCase {"oneLongWord", u"Palivondrapalivondrapalivondra"_s, 150, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The lines a row found at a width are remembered; a new title, badge or font finds them again.
TEST(SidebarRowLines, FollowTheTitleTheBadgeAndTheFont)
{
    SidebarRow row(u"sparkles"_s, u"Chat"_s, u"row"_s);
    EXPECT_EQ(row.shownLines(170), QStringList {u"Chat"_s});
    row.setText(u"Приложения Palivondra"_s);
    EXPECT_EQ(row.shownLines(170), (QStringList {u"Приложения"_s, u"Palivondra"_s}));
    // The same title and width: one line once the room is wide enough.
    EXPECT_EQ(row.shownLines(600), QStringList {u"Приложения Palivondra"_s});
    const int wideHeight = row.heightForWidth(600);
    // A badge takes room from the title.
    SidebarRow fitting(u"sparkles"_s, u"Приложения"_s, u"row"_s);
    const int room = 8 + 2 * 10 + 17 + 9 + QFontMetrics(fitting.font()).horizontalAdvance(u"Приложения"_s);
    EXPECT_EQ(fitting.shownLines(room).size(), 1);
    fitting.setBadge(120);
    EXPECT_TRUE(fitting.shownLines(room).first().endsWith(u'…'))
        << fitting.shownLines(room).first().toStdString();
    // A larger font breaks the title the remembered lines kept whole.
    QFont larger = row.font();
    if (larger.pixelSize() > 0)
        larger.setPixelSize(larger.pixelSize() * 4);
    else
        larger.setPointSizeF(larger.pointSizeF() * 4);
    row.setFont(larger);
    EXPECT_EQ(row.shownLines(600).size(), 2);
    EXPECT_GT(row.heightForWidth(600), wideHeight);
}

TEST_F(ShellTest, RowsFollowTheAccountWhenItsPagesChange)
{
    signInAs(u"member"_s, u"member-pass"_s);
    MacNav::shared().setPick(MacPage::surface(Surface::Tasks));
    ASSERT_TRUE(waitShown(u"page.tasks"_s));
    standin().setAccount(u"member"_s, {u"chat"_s}, u"member@example.com"_s);
    run(Session::shared().refresh());
    EXPECT_FALSE(row(u"sidebar.tasks"_s));
    EXPECT_TRUE(waitShown(u"page.chat"_s)); // a page no longer allowed falls back to the chat
}

TEST_F(ShellTest, ControlDigitsSwitchPagesAndARefusedPageShowsTheChat)
{
    signInAs(u"member"_s, u"member-pass"_s);
    EXPECT_EQ(shown(), u"page.chat"_s);
    press(Qt::Key_5);
    EXPECT_EQ(MacNav::shared().pick(), MacPage::surface(Surface::Tasks));
    EXPECT_TRUE(waitShown(u"page.tasks"_s));
    EXPECT_EQ(selectedRows(), QStringList {u"sidebar.tasks"_s});

    press(Qt::Key_6); // the member may not open the centre: its shortcut is off, nothing moves
    EXPECT_EQ(MacNav::shared().pick(), MacPage::surface(Surface::Tasks));
    EXPECT_EQ(shown(), u"page.tasks"_s);
    EXPECT_EQ(selectedRows(), QStringList {u"sidebar.tasks"_s});

    press(Qt::Key_Comma);
    EXPECT_EQ(MacNav::shared().pick(), MacPage::settings());
    EXPECT_TRUE(waitShown(u"settings.stack"_s));
    EXPECT_EQ(selectedRows(), QStringList {u"sidebar.settings"_s});
}

// The sidebar is as wide as its longest word needs in each language: no title is cut.
TEST_F(ShellTest, NoSidebarTitleIsCutInAnyLanguage)
{
    signInAs(u"demo"_s, u"demo-pass"_s);
    for (const L::Language language : {L::Language::En, L::Language::He, L::Language::Ru}) {
        L::setCurrent(language);
        closeWindow();
        const auto shownRows = window().findChildren<SidebarRow *>();
        ASSERT_FALSE(shownRows.isEmpty());
        for (const SidebarRow *row : shownRows) {
            const QStringList lines = row->shownLines(row->width());
            EXPECT_EQ(lines.join(u' '), row->text()) << row->objectName().toStdString();
        }
    }
    closeWindow();
}

// A Go item, and so its shortcut, is enabled only for a page the account may open: none while
// signed out, the member's own pages once the member is in.
TEST_F(ShellTest, GoItemsFollowWhatTheAccountMayOpen)
{
    std::unique_ptr<QMenuBar> bar(MacCommands::menuBar());
    const auto enabled = [&](const QString &id) { return bar->findChild<QAction *>(id)->isEnabled(); };
    for (const Surface surface : MacCommands::quick())
        EXPECT_FALSE(enabled(u"menu.go."_s + surface.rawValue())) << surface.rawValue().toStdString();
    EXPECT_FALSE(enabled(u"menu.go.settings"_s));
    signInAs(u"member"_s, u"member-pass"_s);
    for (const Surface surface : MacCommands::quick())
        EXPECT_EQ(enabled(u"menu.go."_s + surface.rawValue()), surface.allowed(Session::shared()))
            << surface.rawValue().toStdString();
    EXPECT_FALSE(enabled(u"menu.go.voice"_s));
    EXPECT_TRUE(enabled(u"menu.go.chat"_s));
    EXPECT_TRUE(enabled(u"menu.go.settings"_s));
    run(Session::shared().signOut());
    EXPECT_FALSE(enabled(u"menu.go.chat"_s));
}

// The web site with no browser to take it: a note says so and gives the address to copy.
TEST_F(ShellTest, TheSiteNotOpenedSaysSoWithItsAddress)
{
    QList<QUrl> asked;
    bool opens = false;
    MacCommands::setOpenerForTesting([&](const QUrl &url) {
        asked.append(url);
        return opens;
    });
    window().findChild<QAction *>(u"menu.help.site"_s)->trigger();
    auto *note = window().findChild<QMessageBox *>(u"menu.help.site.failed"_s);
    MacCommands::setOpenerForTesting({});
    ASSERT_TRUE(note);
    EXPECT_EQ(asked, QList<QUrl> {MacCommands::site()});
    EXPECT_TRUE(note->text().startsWith(u"The page could not be opened in a browser."_s))
        << note->text().toStdString();
    EXPECT_TRUE(note->text().endsWith(MacCommands::site().toString()));
    auto *copy = note->findChild<QPushButton *>(u"menu.help.site.copy"_s);
    ASSERT_TRUE(copy);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), MacCommands::site().toString());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !window().findChild<QMessageBox *>(u"menu.help.site.failed"_s); }, patientMs));
    // A browser that takes it: no note.
    opens = true;
    MacCommands::setOpenerForTesting([&](const QUrl &) { return opens; });
    window().findChild<QAction *>(u"menu.help.site"_s)->trigger();
    MacCommands::setOpenerForTesting({});
    EXPECT_FALSE(window().findChild<QMessageBox *>(u"menu.help.site.failed"_s));
}

TEST_F(ShellTest, ChoosingChatAgainScrollsItWhileTheMenuDoesNot)
{
    int jumps = 0;
    ShellHooks::shared().jumpToNewest = [&jumps] { ++jumps; };
    signInAs(u"member"_s, u"member-pass"_s);
    QTest::mouseClick(row(u"sidebar.chat"_s), Qt::LeftButton);
    EXPECT_EQ(jumps, 0); // nothing was picked yet: the first choice only picks
    auto *page = window().findChild<QWidget *>(u"page.chat"_s);
    QTest::mouseClick(row(u"sidebar.chat"_s), Qt::LeftButton);
    EXPECT_EQ(jumps, 1);
    press(Qt::Key_1);
    EXPECT_EQ(jumps, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window().findChild<QWidget *>(u"page.chat"_s), page); // the chat page was not rebuilt
}

TEST_F(ShellTest, PickingUpdatesMarksThemRead)
{
    int picked = 0;
    ShellHooks::shared().updatesPicked = [&picked] { ++picked; };
    signInAs(u"member"_s, u"member-pass"_s);
    press(Qt::Key_3);
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(waitShown(u"page.updates"_s));
    press(Qt::Key_3); // already picked: nothing runs again
    EXPECT_EQ(picked, 1);
}

TEST_F(ShellTest, BadgesShowTheInstalledCounts)
{
    int unread = 4;
    ShellHooks::shared().addBadge(
        [&unread](Surface surface) { return surface == Surface::Updates ? unread : 0; });
    signInAs(u"member"_s, u"member-pass"_s);
    EXPECT_EQ(row(u"sidebar.updates"_s)->badge(), 4);
    EXPECT_EQ(row(u"sidebar.chat"_s)->badge(), 0);
    unread = 0;
    Q_EMIT ShellHooks::shared().badgesChanged();
    EXPECT_EQ(row(u"sidebar.updates"_s)->badge(), 0);
}

TEST_F(ShellTest, APickMadeBeforeTheShellIsItsFirstPage)
{
    signInAs(u"demo"_s, u"demo-pass"_s);
    MacNav::shared().setPick(MacPage::surface(Surface::Vault));
    EXPECT_EQ(shown(), u"page.vault"_s);
    EXPECT_EQ(selectedRows(), QStringList {u"sidebar.vault"_s});
}

// A new account once opened on the last page of the account signed in before it.
TEST_F(ShellTest, AnotherAccountStartsOnTheChatWhileTheSameOneKeepsItsPage)
{
    signInAs(u"demo"_s, u"demo-pass"_s);
    MacNav::shared().setPick(MacPage::surface(Surface::Vault));
    EXPECT_EQ(shown(), u"page.vault"_s);
    closeWindow();
    run(Session::shared().signOut());
    signInAs(u"demo"_s, u"demo-pass"_s);
    EXPECT_EQ(shown(), u"page.vault"_s); // the same account signed in again

    MacNav::shared().setPick(MacPage::surface(Surface::Tasks));
    EXPECT_TRUE(waitShown(u"page.tasks"_s));
    closeWindow();
    run(Session::shared().signOut());
    signInAs(Standin::memberName.toString(), Standin::memberPassword.toString());
    EXPECT_EQ(shown(), u"page.chat"_s);
    EXPECT_EQ(MacNav::shared().pick(), std::nullopt);
}

TEST_F(ShellTest, LeavingSettingsUnwindsTheDesignPageBeforeTheNextPageShows)
{
    signInAs(u"demo"_s, u"demo-pass"_s);
    press(Qt::Key_Comma);
    ASSERT_TRUE(waitShown(u"settings.stack"_s));
    auto *stack = window().findChild<SettingsStack *>();
    QTest::mouseClick(window().findChild<QWidget *>(u"settings.design"_s), Qt::LeftButton);
    ASSERT_EQ(stack->depth(), 1);

    MacNav::shared().setPick(MacPage::surface(Surface::Tasks));
    EXPECT_EQ(stack->depth(), 0); // unwound at once …
    EXPECT_EQ(shown(), u"settings.stack"_s); // … while the page changes on the next turn
    EXPECT_TRUE(waitShown(u"page.tasks"_s));

    press(Qt::Key_Comma); // back in the settings: the root page, not the design page
    ASSERT_TRUE(waitShown(u"settings.stack"_s));
    EXPECT_EQ(window().findChild<SettingsStack *>()->depth(), 0);
}

TEST_F(ShellTest, AChangeOfSkinReopensTheDesignPageInTheRebuiltShell)
{
    signInAs(u"demo"_s, u"demo-pass"_s);
    press(Qt::Key_Comma);
    QTest::mouseClick(window().findChild<QWidget *>(u"settings.design"_s), Qt::LeftButton);
    auto *jade = window().findChild<QWidget *>(u"skin.jade"_s);
    ASSERT_TRUE(jade);
    QTest::mouseClick(jade, Qt::LeftButton);
    EXPECT_EQ(Skins::current().id, u"jade"_s);
    EXPECT_EQ(Defaults::text(u"qv.skin"_s), u"jade"_s);

    closeWindow(); // the window is rebuilt whole after a change of skin
    EXPECT_TRUE(waitShown(u"settings.stack"_s));
    EXPECT_EQ(window().findChild<SettingsStack *>()->depth(), 1);
    EXPECT_TRUE(window().findChild<QWidget *>(u"settings.pushed.design"_s));
}

TEST_F(ShellTest, ForegroundWorkStopsWithTheShell)
{
    QString user;
    std::stop_token token;
    ShellHooks::shared().addForeground([&](QString who, bool, std::stop_token stop) -> QCoro::Task<> {
        user = who;
        token = stop;
        co_return;
    });
    signInAs(u"member"_s, u"member-pass"_s);
    window();
    EXPECT_EQ(user, u"member"_s);
    ASSERT_TRUE(token.stop_possible());
    EXPECT_FALSE(token.stop_requested());
    closeWindow();
    EXPECT_TRUE(token.stop_requested());
}

// The menu bar is built once per window: a change of tone reaches it without waiting for the
// window to be built again or for posted events.
TEST(MenuBar, FollowsTheToneWithoutARebuild)
{
    ShellStyled styled;
    AppearanceHost host;
    Appearance::pick(Appearance::Day);
    QMainWindow window;
    MacCommands::install(&window);
    window.setCentralWidget(new QWidget);
    window.resize(600, 300);
    window.show();
    QMenuBar *bar = window.menuBar();
    const auto sample = [bar] {
        const QImage shot = bar->grab().toImage();
        return shot.pixelColor(shot.width() - 4, shot.height() / 2);
    };
    for (const auto mode : {Appearance::Night, Appearance::Day, Appearance::Night}) {
        Appearance::pick(mode);
        const QColor shell = Skins::current().shell.resolve(mode == Appearance::Night);
        EXPECT_EQ(bar->palette().color(QPalette::Window), shell) << Appearance::raw(mode).toStdString();
        EXPECT_EQ(sample().rgb(), shell.rgb()) << Appearance::raw(mode).toStdString();
    }
    Appearance::resetForTesting();
}

struct MenuCase
{
    const char *name;
    QString lang; // empty: unset, the device prefers Hebrew
    QString go;
    QString settings;
    QString site;
    QString quit;
    QString version;
    QString ok;
    Qt::LayoutDirection direction;
};

class MenuTitles : public testing::TestWithParam<MenuCase>
{
protected:
    void TearDown() override
    {
        L::setDeviceLanguagesForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
};

TEST_P(MenuTitles, FollowTheStoredLanguage)
{
    const MenuCase &row = GetParam();
    if (row.lang.isEmpty()) {
        Defaults::remove(u"qv.lang"_s);
        L::setDeviceLanguagesForTesting(QStringList {u"he"_s});
    } else {
        Defaults::set(u"qv.lang"_s, row.lang);
    }
    std::unique_ptr<QMenuBar> bar(MacCommands::menuBar());
    auto *go = bar->findChild<QMenu *>(u"menu.go"_s);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->title(), row.go);
    const QList<QAction *> items = go->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(items.at(7)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_8));
    EXPECT_TRUE(items.at(8)->isSeparator());
    EXPECT_EQ(items.last()->text(), row.settings);
    auto *site = bar->findChild<QAction *>(u"menu.help.site"_s);
    ASSERT_TRUE(site);
    EXPECT_EQ(site->text(), row.site);
    auto *quit = bar->findChild<QAction *>(u"menu.file.quit"_s);
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->text(), row.quit);
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    ASSERT_TRUE(bar->findChild<QAction *>(u"menu.help.about"_s));
    const QString version = API::version();
    const QString build = API::build();
    API::setVersionForTesting(u"1.0"_s, u"42"_s);
    EXPECT_EQ(MacCommands::aboutText(), u"Palivondra\n"_s + row.version);
    API::setVersionForTesting(version, build);
    // The about note answers in the same language and reads in its direction.
    QMainWindow window;
    MacCommands::install(&window);
    window.findChild<QAction *>(u"menu.help.about"_s)->trigger();
    auto *about = window.findChild<QMessageBox *>(u"menu.help.about.dialog"_s);
    ASSERT_TRUE(about);
    ASSERT_EQ(about->buttons().size(), 1);
    EXPECT_EQ(about->buttons().first()->text(), row.ok);
    EXPECT_EQ(about->layoutDirection(), row.direction);
    // Wide enough that a title bar shows its whole title.
    EXPECT_GE(about->sizeHint().width(),
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(about->windowTitle())
            + 100)
        << about->windowTitle().toStdString();
    about->close();
}

INSTANTIATE_TEST_SUITE_P(Values, MenuTitles,
    testing::Values(MenuCase {"english", u"en"_s, u"Go"_s, u"Settings…"_s, u"Palivondra on the web"_s,
                        u"Quit"_s, u"Version 1.0 (build 42)"_s, u"OK"_s, Qt::LeftToRight},
        MenuCase {"russian", u"ru"_s, u"Перейти"_s, u"Настройки…"_s, u"Palivondra в сети"_s, u"Выход"_s,
            u"Версия 1.0 (сборка 42)"_s, u"ОК"_s, Qt::LeftToRight},
        MenuCase {"hebrew", u"he"_s, u"מעבר"_s, u"הגדרות…"_s, u"Palivondra באינטרנט"_s, u"יציאה"_s,
            u"גרסה 1.0 (בנייה 42)"_s, u"אישור"_s, Qt::RightToLeft},
        MenuCase {"deviceHebrewWhenUnset", QString(), u"מעבר"_s, u"הגדרות…"_s, u"Palivondra באינטרנט"_s,
            u"יציאה"_s, u"גרסה 1.0 (בנייה 42)"_s, u"אישור"_s, Qt::RightToLeft}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(MacCommands, TheSiteIsAWebAddress)
{
    const QUrl site = MacCommands::site();
    EXPECT_TRUE(site.scheme() == u"https"_s || site.scheme() == u"http"_s);
    EXPECT_FALSE(site.host().isEmpty());
}

// Pictures of the Help menu's notes: the About box and the web site no browser took, in English,
// Hebrew and Russian, by day and by night.
TEST_F(ShellTest, HelpNotesScreenshots)
{
    SKIP_UNLESS_SHOTS();
    const ShellStyled styled;
    MacCommands::setOpenerForTesting([](const QUrl &) { return false; });
    std::vector<ShotCase> looks = everyLook();
    looks.push_back({"ru_day", L::Language::Ru, false});
    looks.push_back({"ru_night", L::Language::Ru, true});
    for (const ShotCase &look : looks) {
        const Shots shots(look, u"help"_s);
        closeWindow();
        for (const auto &[item, note] : {std::pair {u"menu.help.about"_s, u"menu.help.about.dialog"_s},
                 std::pair {u"menu.help.site"_s, u"menu.help.site.failed"_s}}) {
            window().findChild<QAction *>(item)->trigger();
            auto *box = window().findChild<QMessageBox *>(note);
            ASSERT_TRUE(box);
            QCoreApplication::processEvents();
            shots.save(*box, note.section(u'.', 2, 2));
            box->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    MacCommands::setOpenerForTesting({});
    closeWindow();
    Appearance::resetForTesting();
}

// Screenshots for people to look at: the shell and the settings, English and Hebrew, day and
// night. QV_SHOTS_DIR names a folder to keep them in.
TEST_F(ShellTest, Screenshots)
{
    SKIP_UNLESS_SHOTS();
    const ShellStyled styled; // as the app draws its stock controls
    int badge = 3;
    ShellHooks::shared().addBadge([&badge](Surface surface) { return surface == Surface::Chat ? badge : 0; });
    signInAs(u"demo"_s, u"demo-pass"_s);
    // Russian too: its titles are the longest in the sidebar.
    std::vector<ShotCase> looks = everyLook();
    looks.push_back({"ru_day", L::Language::Ru, false});
    looks.push_back({"ru_night", L::Language::Ru, true});
    for (const ShotCase &look : looks) {
        const Shots shots(look, u"shell"_s);
        for (const auto &[name, page] : {std::pair {u"shell"_s, MacPage::surface(Surface::Tasks)},
                 std::pair {u"settings"_s, MacPage::settings()}}) {
            MacNav::shared().setPick(page);
            closeWindow();
            window();
            shots.save(window(), name);
        }
        QTest::mouseClick(window().findChild<QWidget *>(u"settings.design"_s), Qt::LeftButton);
        shots.save(window(), u"design"_s);
    }
    closeWindow();
    Appearance::resetForTesting();
    QApplication::setPalette(QPalette());
}

} // namespace
