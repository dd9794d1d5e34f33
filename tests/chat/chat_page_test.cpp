/*
 * Checks the chat from the store outward: the signals and row data of ChatListModel, what ChatPage
 * shows in each state, and what chat::install() connects to the shell and the session. A test
 * scripts the server's answers through standin(), runs the store's coroutines to their end with
 * run(), and then reads the model, widgets or hooks. A server page must be set before the open or
 * refresh that fetches it. The last suite drives the page through its main states and saves
 * pictures instead of comparing them. Store, session, hooks, language and appearance are
 * process-wide, so the fixture resets them after each test.
 */
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "net/session_link.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/chat.h"
#include "chat/chat_list_model.h"
#include "chat/chat_page.h"
#include "chat/chat_store.h"
#include "standin/chat_live.h"
#include "chat/transcript.h"
#include "standin/chat_state.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Filled by position in the cases below, so the field order matters. Role comes last because of
// its default: {2, 200, "two"} is an assistant message.
struct Said
{
    qint64 seq;
    double at;
    QString text;
    QString role = u"assistant"_s;
};

// A page of webapi/messages holding exactly these messages.
QByteArray pageOf(const QList<Said> &messages)
{
    QJsonArray list;
    // Takes the highest seq whatever the order: seqs 2, 4 and 5 give 5, and an empty page gives 0.
    qint64 cursor = 0;
    for (const Said &said : messages) {
        list.append(QJsonObject {{u"seq"_s, said.seq}, {u"role"_s, said.role}, {u"kind"_s, u"text"_s},
            {u"text"_s, said.text}, {u"created_at"_s, said.at}});
        cursor = std::max(cursor, said.seq);
    }
    return QJsonDocument(QJsonObject {{u"ok"_s, true}, {u"messages"_s, list}, {u"cursor"_s, cursor}})
        .toJson(QJsonDocument::Compact);
}

// Seqs start at 1 and times at 1001, so numbered(40) ends at seq 40, time 1040. A test that adds
// seq 41 at 1041 therefore adds the newest message.
QList<Said> numbered(int count)
{
    QList<Said> said;
    for (int seq = 1; seq <= count; ++seq)
        said.append(
            {seq, 1000.0 + seq, u"Message number %1, long enough to wrap on a narrow page."_s.arg(seq)});
    return said;
}

// data() without a role reads Qt::DisplayRole, so these are the texts a plain view would show, top
// to bottom.
QStringList textsOf(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, 0).data().toString());
    return texts;
}

class ChatPageTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        ChatStore::resetForTesting();
    }
    // The store is reset before its transcript is settled, and the base fixture is torn down last,
    // since the steps above it still rely on what it set up.
    void TearDown() override
    {
        ChatStore::resetForTesting();
        Transcript::settleForTesting(); // before the data folder goes
        Surface::uninstall(Surface::Chat);
        ShellHooks::resetForTesting();
        Session::resetForTesting();
        Defaults::remove(u"qv.lang"_s);
        Defaults::remove(u"qv.appearance"_s);
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    ChatStore &store() { return ChatStore::shared(); }

    // Signs in and opens the main chat over exactly these messages.
    void openWith(const QList<Said> &messages)
    {
        // Sign-in comes first and the page is set before open() asks for it. run() returns when
        // the open has finished, so callers find the messages in the store.
        signIn();
        standin().setPage(u"webapi/messages"_s, pageOf(messages));
        run(store().open());
    }

    // The session installs its own link to the server layer; the fixture's signed-in user stays.
    void installChat()
    {
        // This is a copy, not a reference: install() changes the shared link, and the copy then
        // puts the test's one back.
        const SessionLink link = SessionLink::shared();
        chat::install();
        SessionLink::shared() = link;
    }
};

// ---- the model follows the store

const QList<Said> firstPage
    = {{1, 100, u"one"_s, u"user"_s}, {2, 200, u"two"_s}, {3, 300, u"three"_s, u"user"_s}};

// One refresh over firstPage and the signals it should cause. The refresh page need not repeat
// known messages: "edited" brings seq 2 alone, and rows one and three stay.
struct FollowCase
{
    const char *name;
    QList<Said> next; // the page the following refresh brings
    QStringList texts; // the rows afterwards
    // First and last new row, both included; nullopt means no rowsInserted signal at all.
    std::optional<std::pair<int, int>> inserted;
    // One pair of first and last row for each dataChanged signal, in the order they were sent.
    QList<std::pair<int, int>> changed;
    // When set, one modelReset takes the place of the insert and change signals.
    bool reset = false;
};

class ChatModelFollows : public ChatPageTest, public testing::WithParamInterface<FollowCase>
{
};

TEST_P(ChatModelFollows, OnlyWhatChangedReachesTheView)
{
    openWith(firstPage);
    ChatListModel model(store());
    ASSERT_EQ(textsOf(model), (QStringList {u"one"_s, u"two"_s, u"three"_s}));
    // The spies are attached after the model has taken in the first page, so they count the
    // refresh alone.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    standin().setPage(u"webapi/messages"_s, pageOf(GetParam().next));
    // The model is not told anything by the test; it has to hear of the change from the store.
    run(store().refresh());

    EXPECT_EQ(textsOf(model), GetParam().texts);
    EXPECT_EQ(reset.size(), GetParam().reset ? 1 : 0);
    EXPECT_EQ(removed.size(), 0);
    if (GetParam().inserted) {
        // An ASSERT, because at(0) below needs a recorded signal. Argument 0 of rowsInserted is
        // the parent; 1 and 2 are the first and last row.
        ASSERT_EQ(inserted.size(), 1);
        EXPECT_EQ(inserted.at(0).at(1).toInt(), GetParam().inserted->first);
        EXPECT_EQ(inserted.at(0).at(2).toInt(), GetParam().inserted->second);
    } else {
        EXPECT_EQ(inserted.size(), 0);
    }
    // Reduces each dataChanged to its top and bottom row. Edits in rows 0 and 2 must give two
    // ranges, {0, 0} and {2, 2}, while edits in rows 1 and 2 must be joined into {1, 2}.
    QList<std::pair<int, int>> ranges;
    for (const QList<QVariant> &signal : std::as_const(changed))
        ranges.append({signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row()});
    EXPECT_EQ(ranges, GetParam().changed);
    // Whatever the signals were, the rows are the store's messages, in its order.
    ASSERT_EQ(model.rowCount(), store().messages().size());
    // The row count was asserted equal just above, so at(row) stays within the store's list.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row).data(ChatListModel::IdRole).toString(), store().messages().at(row).id());
}

// Expected rows are counted after sorting by time. In "editedAndAppended" seq 3 sits in row 2 and
// seq 4 lands in row 3, so the change is {2, 2} and the insert {3, 3}. In the last case the times
// 50, 100, 200, 250, 300 put new rows at 0 and 3, which no single insert range can describe.
INSTANTIATE_TEST_SUITE_P(Pages, ChatModelFollows,
    testing::Values(FollowCase {"appended", {{4, 400, u"four"_s}, {5, 500, u"five"_s, u"user"_s}},
                        {u"one"_s, u"two"_s, u"three"_s, u"four"_s, u"five"_s}, std::pair {3, 4}, {}},
        FollowCase {"edited", {{2, 200, u"two, edited"_s}}, {u"one"_s, u"two, edited"_s, u"three"_s},
            std::nullopt, {{1, 1}}},
        FollowCase {"editedApart", {{1, 100, u"one!"_s, u"user"_s}, {3, 300, u"three!"_s, u"user"_s}},
            {u"one!"_s, u"two"_s, u"three!"_s}, std::nullopt, {{0, 0}, {2, 2}}},
        FollowCase {"editedNeighbours", {{2, 200, u"two!"_s}, {3, 300, u"three!"_s, u"user"_s}},
            {u"one"_s, u"two!"_s, u"three!"_s}, std::nullopt, {{1, 2}}},
        FollowCase {"editedAndAppended", {{3, 300, u"three!"_s, u"user"_s}, {4, 400, u"four"_s}},
            {u"one"_s, u"two"_s, u"three!"_s, u"four"_s}, std::pair {3, 3}, {{2, 2}}},
        // Sorted in above the others by its time: one row inserted at the top, the rest kept.
        FollowCase {"olderArrives", {{4, 50, u"zero"_s}}, {u"zero"_s, u"one"_s, u"two"_s, u"three"_s},
            std::pair {0, 0}, {}},
        // Sorted in between two others and one of them edited: the rows shift, the view starts over.
        FollowCase {"olderArrivesAndEdited", {{2, 200, u"two!"_s}, {4, 50, u"zero"_s}, {5, 250, u"mid"_s}},
            {u"zero"_s, u"one"_s, u"two!"_s, u"mid"_s, u"three"_s}, std::nullopt, {}, true}),
    [](const auto &row) { return std::string(row.param.name); });

// The same model lives through the change of account. Its three old rows must leave in one
// removal, first to last row 0 to 2, and the new account's message must come as one separate
// insert, so rows of two accounts never count as one edit.
TEST_F(ChatPageTest, AnotherAccountEmptiesTheRowsBeforeItsOwnFillThem)
{
    openWith(firstPage);
    ChatListModel model(store());
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    signIn(u"member"_s);
    standin().setPage(u"webapi/messages"_s, pageOf({{7, 700, u"hello again"_s}}));
    run(store().open());
    EXPECT_EQ(textsOf(model), QStringList {u"hello again"_s});
    ASSERT_EQ(removed.size(), 1); // every row of the other account at once
    EXPECT_EQ(removed.at(0).at(2).toInt(), 2);
    EXPECT_EQ(inserted.size(), 1);
}

// ---- what a row says

struct RowCase
{
    const char *name;
    L::Language language;
    QString role;
    QString text;
    // The expected name above the bubble: translated for the user, the same for the assistant in
    // either language tested, and the raw role for other roles.
    QString author;
    // Expected from the message's own text, not from the window's language.
    Qt::LayoutDirection direction;
};

class ChatRowText : public ChatPageTest, public testing::WithParamInterface<RowCase>
{
};

TEST_P(ChatRowText, AuthorAndDirection)
{
    // Set before the model is built, so the author is read in the language of the case.
    L::setCurrent(GetParam().language);
    openWith({{1, 100, GetParam().text, GetParam().role}});
    ChatListModel model(store());
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex row = model.index(0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), GetParam().text);
    EXPECT_EQ(row.data(ChatListModel::AuthorRole).toString(), GetParam().author);
    EXPECT_EQ(row.data(ChatListModel::DirectionRole).value<Qt::LayoutDirection>(), GetParam().direction);
    EXPECT_EQ(row.data(ChatListModel::SeqRole).toLongLong(), 1);
    // The id of a message with a seq is "seq:" and that number, which other code can use to find
    // the row again.
    EXPECT_EQ(row.data(ChatListModel::IdRole).toString(), u"seq:1"_s);
}

// The first letter with a direction decides: "Invoice #12" followed by Hebrew is left-to-right,
// even in a Hebrew window. Digits, a slash and an emoji hold no such letter, so that case expects
// LayoutDirectionAuto and leaves the choice to the view.
INSTANTIATE_TEST_SUITE_P(Rows, ChatRowText,
    testing::Values(
        RowCase {"youInEnglish", L::Language::En, u"user"_s, u"Hello"_s, u"You"_s, Qt::LeftToRight},
        RowCase {"youInHebrew", L::Language::He, u"user"_s, u"שלום"_s, u"את/ה"_s, Qt::RightToLeft},
        RowCase {"youInRussian", L::Language::Ru, u"user"_s, u"Привет"_s, u"Вы"_s, Qt::LeftToRight},
        RowCase {"agentKeepsItsName", L::Language::He, u"assistant"_s, u"בוקר טוב"_s, u"Palivondra"_s,
            Qt::RightToLeft},
        RowCase {"otherRoleAsSent", L::Language::En, u"system"_s, u"Build finished"_s, u"system"_s,
            Qt::LeftToRight},
        // An English window does not make a Hebrew message left-to-right.
        RowCase {"hebrewFirst", L::Language::En, u"assistant"_s, u"שלום, how are you today?"_s,
            u"Palivondra"_s, Qt::RightToLeft},
        RowCase {"englishFirstInHebrew", L::Language::He, u"assistant"_s, u"Invoice #12 נשלחה"_s,
            u"Palivondra"_s, Qt::LeftToRight},
        RowCase {"noLettersFollowsTheView", L::Language::En, u"user"_s, u"42 / 7 👍"_s, u"You"_s,
            Qt::LayoutDirectionAuto}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the page

struct PageParts
{
    // The widgets belong to the page, so these pointers are good only while it lives.
    QWidget *loading = nullptr;
    Placeholder *empty = nullptr;
    QListView *list = nullptr;
    QWidget *banner = nullptr;
    QLabel *bannerText = nullptr;
};

// Looks the parts up by object name. A renamed or missing part gives null, which is why the tests
// assert the pointers before using them.
PageParts partsOf(const ChatPage &page)
{
    PageParts parts {page.findChild<QWidget *>(u"chat.loading"_s),
        page.findChild<Placeholder *>(u"chat.empty"_s), page.findChild<QListView *>(u"chat.list"_s),
        page.findChild<QWidget *>(u"chat.banner"_s), page.findChild<QLabel *>(u"chat.banner.text"_s)};
    return parts;
}

TEST_F(ChatPageTest, SpinnerWhileTheFirstPageLoadsThenTheEmptyPlaceholder)
{
    signIn();
    standin().setPage(u"webapi/messages"_s, pageOf({}));
    // Holds the first answer back, so the checks right after open() see the page still loading.
    standin().delay(u"webapi/messages"_s, 400, 1);
    ChatPage page(store());
    page.resize(500, 400);
    page.show();
    const PageParts parts = partsOf(page);
    ASSERT_TRUE(parts.loading && parts.empty && parts.list && parts.banner);
    // A QCoro task starts running when called, so the request is already under way here while the
    // test goes on. The task is kept to be finished further down.
    auto opening = store().open();
    EXPECT_TRUE(parts.loading->isVisible());
    EXPECT_FALSE(parts.empty->isVisible());
    EXPECT_FALSE(parts.list->isVisible());
    EXPECT_FALSE(parts.banner->isVisible());

    // Waiting runs the event loop, which lets the delayed answer arrive; two seconds is the limit,
    // not the usual wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts.empty->isVisible(); }, 2000));
    EXPECT_FALSE(parts.loading->isVisible());
    EXPECT_FALSE(parts.list->isVisible());
    EXPECT_EQ(parts.empty->titleLabel()->text(), u"No messages yet"_s);
    // Lets the open finish before the refresh below begins. A task can be moved but not copied,
    // hence std::move.
    run(std::move(opening));

    standin().setPage(u"webapi/messages"_s, pageOf({{1, 100, u"first"_s}}));
    // The first message must swap the placeholder for the list without the page being built anew.
    run(store().refresh());
    EXPECT_TRUE(parts.list->isVisible());
    EXPECT_FALSE(parts.empty->isVisible());
}

TEST_F(ChatPageTest, EmptyChatSaysSoInHebrew)
{
    L::setCurrent(L::Language::He);
    // Language and layout direction are separate settings, and both are set before the page is
    // built. TearDown puts both back.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    openWith({});
    ChatPage page(store());
    page.show();
    const PageParts parts = partsOf(page);
    ASSERT_TRUE(parts.empty);
    EXPECT_TRUE(parts.empty->isVisible());
    EXPECT_EQ(parts.empty->titleLabel()->text(), u"עוד אין הודעות"_s);
}

TEST_F(ChatPageTest, AFailedFirstLoadShowsTheServiceWordsUntilARefreshSucceeds)
{
    signIn();
    standin().answer(u"webapi/messages"_s, 500, R"({"detail":"The chat is resting"})");
    ChatPage page(store());
    page.resize(500, 400);
    page.show();
    run(store().open());
    const PageParts parts = partsOf(page);
    ASSERT_TRUE(parts.banner && parts.bannerText);
    EXPECT_TRUE(parts.banner->isVisible());
    // The banner repeats the "detail" of the error body word for word, not a text of its own.
    EXPECT_EQ(parts.bannerText->text(), u"The chat is resting"_s);
    EXPECT_TRUE(parts.empty->isVisible()); // loading ended: not a spinner forever

    // The scripted error has to go first, so that the refresh gets the page set next.
    standin().clearScripts();
    standin().setPage(u"webapi/messages"_s, pageOf({{1, 100, u"back"_s}}));
    run(store().refresh());
    EXPECT_FALSE(parts.banner->isVisible());
    EXPECT_TRUE(parts.list->isVisible());
}

TEST_F(ChatPageTest, NothingIsUnreadWhileThePageIsOnScreen)
{
    openWith(firstPage);
    ChatPage page(store());
    // Building the page must not clear the count; showing it does. While it is visible a new count
    // of 2 drops straight back to 0, and once hidden the 5 stays.
    store().setUnread(3);
    EXPECT_EQ(store().unread(), 3); // built but not shown yet
    page.show();
    EXPECT_EQ(store().unread(), 0);
    store().setUnread(2);
    EXPECT_EQ(store().unread(), 0);
    page.hide();
    store().setUnread(5);
    EXPECT_EQ(store().unread(), 5);
}

TEST_F(ChatPageTest, OpensAtTheNewestAndFollowsOnlyAReaderAtTheEnd)
{
    signIn();
    standin().setPage(u"webapi/messages"_s, pageOf(numbered(40)));
    ChatPage page(store());
    // Small enough that forty wrapping messages overflow it; without a scroll range the test would
    // prove nothing.
    page.resize(420, 300);
    page.show();
    run(store().open());
    const PageParts parts = partsOf(page);
    QScrollBar *bar = parts.list->verticalScrollBar();
    // The check for a maximum above 0 matters: before layout both value and maximum are 0 and
    // would count as being at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }, 2000));

    // The reader scrolls up; a new message leaves them where they are.
    bar->setValue(0);
    // The wait below is for the range to outgrow this value, which shows that the new row has been
    // laid out. Checking the position sooner would pass before the list had a chance to move.
    int before = bar->maximum();
    // Holds the new message alone; the forty already loaded stay in the store.
    standin().setPage(u"webapi/messages"_s, pageOf({{41, 1041, u"news"_s}}));
    run(store().refresh());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > before; }, 2000));
    EXPECT_EQ(bar->value(), 0);

    // Chat chosen again in the sidebar: back to the newest.
    store().jumpToNewest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 2000));

    // At the end, the next message is followed.
    before = bar->maximum();
    standin().setPage(u"webapi/messages"_s, pageOf({{42, 1042, u"more news"_s}}));
    run(store().refresh());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > before; }, 2000));
    // The range grows first and the scroll may come a moment later, so the end is waited for and
    // not read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 1000));
}

// ---- what install() hands the shell and the session

QCoro::Task<> countCall(int *calls)
{
    // The pointer is copied into the coroutine's frame, so the count lives in the test and does
    // not depend on the lambda that made the call.
    ++*calls;
    co_return;
}

TEST_F(ChatPageTest, ThePageOfTheChatSurfaceIsTheChatOverTheMainStore)
{
    installChat();
    // The unique_ptr takes ownership of the new widget. TearDown resets the store after the test
    // body, so the page is gone by then.
    std::unique_ptr<QWidget> view(Surface(Surface::Chat).view());
    auto *page = qobject_cast<ChatPage *>(view.get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), u"page.chat"_s);
    const int tick = store().jumpTick();
    ShellHooks::shared().jumpToNewest();
    // The hook must reach this same store, and once only: a tick of 3 becomes 4.
    EXPECT_EQ(store().jumpTick(), tick + 1);
}

TEST_F(ChatPageTest, TheBadgeCountsUnreadChatAndLeavesOtherPagesToTheirOwners)
{
    // Set before installChat(), because the chat's badge has to keep asking the function it found
    // there: Tasks still gives 7 and Memory 0.
    ShellHooks::shared().badge = [](Surface surface) { return surface == Surface::Tasks ? 7 : 0; };
    installChat();
    QSignalSpy badges(&ShellHooks::shared(), &ShellHooks::badgesChanged);
    store().setUnread(4);
    // One signal for one change of the count. The jump adds none, and the return to 0 brings the
    // total to 2.
    EXPECT_EQ(badges.size(), 1);
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Chat), 4);
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Tasks), 7);
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Memory), 0);
    store().jumpToNewest(); // a change of something else moves no badge
    EXPECT_EQ(badges.size(), 1);
    store().setUnread(0);
    EXPECT_EQ(badges.size(), 2);
}

TEST_F(ChatPageTest, ForegroundOpensTheMainChatBesideTheWorkInstalledBefore)
{
    int calls = 0;
    // In place before the install, so the calls show whether the earlier work still runs beside
    // the chat's own.
    ShellHooks::shared().foreground = [&calls](QString, bool, std::stop_token) { return countCall(&calls); };
    installChat();

    run(ShellHooks::shared().foreground(QString(), true, {}));
    EXPECT_EQ(calls, 1);
    // The earlier work ran, yet no messages were requested, since there was no account.
    EXPECT_EQ(standin().count(u"webapi/messages"_s), 0); // nobody signed in: no chat to open

    signIn();
    // Emptied first, so the one message appended next is the whole chat and the size check can be
    // exact.
    standin().state<ChatState>().clear(u"demo"_s, u"main"_s);
    standin().state<ChatState>().append(
        u"demo"_s, u"main"_s, {{u"role"_s, u"assistant"_s}, {u"text"_s, u"hi"_s}});
    run(ShellHooks::shared().foreground(u"demo"_s, false, {}));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(store().messages().size(), 1);
    EXPECT_EQ(store().messages().first().text, u"hi"_s);
}

TEST_F(ChatPageTest, ForgettingTheSessionDropsTheChatAndItsCopyOnDisk)
{
    openWith(firstPage);
    const QDir transcripts(dataFolder() + u"/transcript"_s);
    // The copy is written some time after the open. Without this wait the last check could pass
    // simply because nothing had been saved yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transcripts.entryList(QDir::Files).isEmpty(); }, 2000));
    installChat();
    Session::shared().forget(Session::Exit::SignedOut);
    EXPECT_TRUE(store().messages().isEmpty());
    EXPECT_TRUE(store().account().isEmpty());
    // The folder itself must be gone, not just the files in it.
    EXPECT_FALSE(transcripts.exists());
}

// ---- screenshots, for people to look at

struct ShotCase
{
    // Ends both the test name and the picture's file name, so it must be unique and fit for both.
    const char *name;
    L::Language language;
    bool night;
};

class ChatShots : public ChatPageTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void SetUp() override
    {
        ChatPageTest::SetUp();
        // Pictures go to QV_SHOTS_DIR when that is set. Otherwise they land in the test's own data
        // folder.
        m_folder = qEnvironmentVariable("QV_SHOTS_DIR", dataFolder() + u"/shots"_s);
        QDir().mkpath(m_folder);
        L::setCurrent(GetParam().language);
        QGuiApplication::setLayoutDirection(
            GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
        Appearance::pick(GetParam().night ? Appearance::Night : Appearance::Day);
        Appearance::apply(GetParam().night ? u"night"_s : u"day"_s);
    }

    void shoot(QWidget &page, const QString &what)
    {
        // An unset variable counts as 0, giving 30 ms; a value of 200 gives 230. The event loop
        // runs meanwhile, so pending layout and painting are done before the grab.
        QTest::qWait(qEnvironmentVariableIntValue("QV_SHOTS_WAIT") + 30);
        const QString file
            = m_folder + u"/chat-"_s + what + u"-"_s + QString::fromLatin1(GetParam().name) + u".png"_s;
        // A failed save is reported with its path but does not stop the shots that follow. The
        // "newest" shot in "en_day" becomes chat-newest-en_day.png.
        EXPECT_TRUE(page.grab().save(file)) << file.toStdString();
    }

    AppearanceHost m_look; // as the app has it: the palette follows the tone
    QString m_folder;
};

TEST_P(ChatShots, Grab)
{
    {
        // The store has not been opened yet, so this page has only its loading state to show.
        ChatPage page(store());
        page.resize(760, 560);
        page.show();
        shoot(page, u"loading"_s);
    }

    signIn(); // the demo chat: a few hundred messages in English and Hebrew
    {
        ChatPage page(store());
        page.resize(760, 560);
        page.show();
        run(store().open(), 5000ms);
        shoot(page, u"newest"_s);

        // A run streams in and settles.
        ChatLive::Script script;
        script.runId = u"run_shot"_s;
        script.laneNo = 221;
        // Each delta repeats the whole text so far and adds a line; it is not just the new piece.
        script.deltas = {u"Reading the three roof quotes"_s,
            u"Reading the three roof quotes\nComparing the prices per square metre"_s,
            u"Reading the three roof quotes\nComparing the prices per square metre\nמשווה את תנאי האחריות"_s};
        script.tools = {{0, ChatLive::Tool {u"sheets.read"_s, u"Roof quotes 2026"_s, u"done"_s}}};
        script.finalText = u"Roofer B is the cheapest at 41,200 and gives a ten-year warranty.\n"
                           u"קבלן ב׳ הזול ביותר ונותן עשר שנות אחריות."_s;
        script.paceMs = 80;
        standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);
        // A line break first appears in the second delta, so this catches the run partway, with
        // text to show. Checking the lane's id keeps another run from matching.
        ASSERT_TRUE(waitUntil([&] {
            return !store().lanes().isEmpty() && store().lanes().last().id == u"run_shot"_s
                && store().lanes().last().text.contains(u"\n"_s);
        }));
        shoot(page, u"streaming"_s);
        // The run has settled when its answer is the last message and carries the same run id.
        ASSERT_TRUE(waitUntil([&] {
            return !store().messages().isEmpty() && store().messages().last().runId == u"run_shot"_s;
        }));
        shoot(page, u"answered"_s);

        // A turn with two files on its way, and a turn the service refused.
        standin().delay(u"webapi/upload"_s, 4000, 2);
        store().attach(QByteArray(64 * 1024, 'q'), u"quote-north-roofs.pdf"_s, u"application/pdf"_s);
        store().attach(QByteArray(64 * 1024, 'r'), u"quote-ridge.pdf"_s, u"application/pdf"_s);
        // Kept rather than run to its end, which would wait for the slow uploads.
        QCoro::Task<> withFiles = store().send(u"Here are the two other quotes"_s);
        standin().answer(u"webapi/chat"_s, 500, R"({"detail":"The agent is busy, try again soon."})",
            "application/json", 1);
        run(store().send(u"Book North Roofs for Monday"_s));
        // And a voice note on its way (the session, made here first, keeps the test's sign-in).
        standin().answer(u"webapi/voice"_s, 200, R"({"ok":true,"processing":true})", "application/json", 1);
        standin().answer(
            u"webapi/voice/status"_s, 200, R"({"ok":true,"processing":true})", "application/json");
        // A copy again, put back right after submitVoice() has started, as a new session would
        // replace the link.
        const SessionLink link = SessionLink::shared();
        QCoro::Task<> voicing = store().submitVoice(QByteArray(20000, 'w'), 0.3f);
        SessionLink::shared() = link;
        shoot(page, u"sending"_s);
        // Either task may still be unfinished. The callbacks do nothing, and with the page as
        // context they are dropped if it goes first.
        QCoro::connect(std::move(withFiles), &page, [] {});
        QCoro::connect(std::move(voicing), &page, [] {});
        auto *list = page.findChild<QListView *>(u"chat.list"_s);
        list->verticalScrollBar()->setValue(0);
        shoot(page, u"oldest"_s);
        page.resize(380, 560);
        // Narrower bubbles wrap into more lines, which changes the scroll range. The wait lets the
        // list settle before its maximum is read and halved.
        QTest::qWait(30);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        shoot(page, u"narrow"_s);
    }

    // The page above has left its scope, so nothing in this test still shows the store being
    // reset. A fresh store and a second account keep the demo messages out of the "failed" shot.
    ChatStore::resetForTesting();
    signIn(u"member"_s); // nothing of this account on the device yet
    standin().answer(u"webapi/messages"_s, 500, R"({"detail":"The chat is resting"})");
    {
        ChatPage page(store());
        page.resize(760, 360);
        page.show();
        run(store().open());
        shoot(page, u"failed"_s);
    }
}

// Three languages in two tones make six runs of eight shots each, 48 pictures whose names all
// differ.
INSTANTIATE_TEST_SUITE_P(Looks, ChatShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"en_night", L::Language::En, true},
        ShotCase {"he_day", L::Language::He, false}, ShotCase {"he_night", L::Language::He, true},
        ShotCase {"ru_day", L::Language::Ru, false}, ShotCase {"ru_night", L::Language::Ru, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
