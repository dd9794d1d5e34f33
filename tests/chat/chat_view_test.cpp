/*
 * Runs the real chat store, list model and ChatView against the Standin server and checks what
 * reaches the screen. A test scripts a page of messages, has the store open or refresh to take it
 * in, and then reads the model's signals, the drawn rows or the widgets. Screen wraps a shown view
 * for the tests of scrolling, paging and the reader's place. Store, session, surfaces and hooks
 * are shared by the process, so the fixture resets them, and it waits for the transcript's disk
 * work before the data folder goes. Screenshots at the end are taken on request.
 */
#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "net/api.h"
#include "net/session_link.h"
#include "app/session.h"
#include "app/shell_hooks.h"
#include "app/surface.h"
#include "chat/timeline/video_links.h"
#include "chat/chat.h"
#include "chat/timeline/bubble_delegate.h"
#include "chat/timeline/chat_list_model.h"
#include "chat/chat_view.h"
#include "chat/timeline/scroll_phases.h"
#include "chat/store/chat_store.h"
#include "standin/chat/chat_live.h"
#include "chat/store/transcript.h"
#include "standin/chat/chat_state.h"
#include "support/thread_clock.h"
#include "support/due_now.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace chat_view_test_file {

namespace {

struct Said
{
    qint64 seq;
    // Sent as created_at. Rows are ordered by this time and not by seq, so a message with a high
    // seq can still land above the others.
    double at;
    QString text;
    QString role = u"assistant"_s;
};

// A page of webapi/messages holding exactly these messages.
QByteArray pageOf(const QList<Said> &messages)
{
    // The cursor is the highest seq on the page, wherever it stands in the list, and 0 for an
    // empty page. To script an edit, a test sends a seq the store already holds with new text.
    QJsonArray list;
    qint64 cursor = 0;
    for (const Said &said : messages) {
        list.append(QJsonObject {{u"seq"_s, said.seq}, {u"role"_s, said.role}, {u"kind"_s, u"text"_s},
            {u"text"_s, said.text}, {u"created_at"_s, said.at}});
        cursor = std::max(cursor, said.seq);
    }
    return QJsonDocument(QJsonObject {{u"ok"_s, true}, {u"messages"_s, list}, {u"cursor"_s, cursor}})
        .toJson(QJsonDocument::Compact);
}

QList<Said> numbered(int count)
{
    // Times rise with seq, so both give the same order. Tests that add to this chat keep to the
    // 1000 + seq rule: 101 at 1101 sorts last, and an edit that repeats its old time stays where
    // it was.
    QList<Said> said;
    for (int seq = 1; seq <= count; ++seq)
        said.append(
            {seq, 1000.0 + seq, u"Message number %1, long enough to wrap on a narrow page."_s.arg(seq)});
    return said;
}

bool storeRow(const QModelIndex &index)
{
    // The model also has rows of its own, such as the end marker, which stand for nothing in the
    // store.
    const auto kind = ChatListModel::Kind(index.data(ChatListModel::KindRole).toInt());
    return kind == ChatListModel::Kind::Message || kind == ChatListModel::Kind::Lane;
}

QStringList textsOf(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (storeRow(model.index(row, 0)))
            texts.append(model.index(row, 0).data().toString());
    }
    return texts;
}

// The model over every row of the store, as a list with room for all of them draws it.
class AllRows
{
public:
    explicit AllRows(ChatStore &store)
        : model(store)
    {
        // Hands over rows and keys together, as they stand at that moment. It runs once for what
        // the store already holds and again at each rowsChanged. The model is the connection's
        // context, so the connection goes with it and the shared store does not call into a
        // destroyed model.
        const auto show = [this, &store] { model.setShown({store.rows(), store.rowKeys()}, false, false); };
        show();
        QObject::connect(&store, &ChatStore::rowsChanged, &model, show);
    }
    ChatListModel model;
};

class ChatViewTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // The screen's composer asks the session who is signed in; made first, the session
        // installs its own link to the server layer, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        // The store outlives a single test, so what an earlier one left in it is dropped here.
        ChatStore::resetForTesting();
    }
    void TearDown() override
    {
        // The store goes first, then its pending disk work is waited for, and the base fixture is
        // torn down last. In another order a late write could meet a data folder that is already
        // gone.
        ChatStore::resetForTesting();
        Transcript::settleForTesting(); // before the data folder goes
        Surface::uninstall(Surface::Chat);
        ShellHooks::resetForTesting();
        Session::resetForTesting();
        Defaults::remove(u"qv.lang"_s);
        Defaults::remove(u"qv.appearance"_s);
        // Language and layout direction are both process-wide. The Hebrew tests change them, and
        // without this the tests that follow would read Hebrew labels.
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
        signIn();
        // Must be scripted before open, which fetches the page.
        standin().setPage(u"webapi/messages"_s, pageOf(messages));
        run(store().open());
    }

    // The session installs its own link to the server layer; the fixture's signed-in user stays.
    void installChat()
    {
        // A copy on purpose: a reference would change along with what install() writes, and there
        // would be nothing to put back.
        const SessionLink link = SessionLink::shared();
        chat::install();
        SessionLink::shared() = link;
    }
};

// ---- the model follows the store

const QList<Said> firstPage
    = {{1, 100, u"one"_s, u"user"_s}, {2, 200, u"two"_s}, {3, 300, u"three"_s, u"user"_s}};

struct FollowCase
{
    const char *name;
    QList<Said> next; // the page the following refresh brings
    QStringList texts; // the rows afterwards
    // First and last inserted row, both inclusive; no value means that no insertion may be
    // signalled.
    std::optional<std::pair<int, int>> inserted;
    // One inclusive row range per dataChanged, in the order the signals come.
    QList<std::pair<int, int>> changed;
    bool reset = false;
};

class ChatModelFollows : public ChatViewTest, public testing::WithParamInterface<FollowCase>
{
};

TEST_P(ChatModelFollows, OnlyWhatChangedReachesTheView)
{
    openWith(firstPage);
    AllRows all(store());
    ChatListModel &model = all.model;
    ASSERT_EQ(textsOf(model), (QStringList {u"one"_s, u"two"_s, u"three"_s}));
    // The spies are set up after the first page is in, so they count just what the refresh causes.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    standin().setPage(u"webapi/messages"_s, pageOf(GetParam().next));
    run(store().refresh());

    EXPECT_EQ(textsOf(model), GetParam().texts);
    EXPECT_EQ(reset.size(), GetParam().reset ? 1 : 0);
    EXPECT_EQ(removed.size(), 0);
    if (GetParam().inserted) {
        ASSERT_EQ(inserted.size(), 1);
        // rowsInserted carries parent, first and last, so the row numbers are arguments 1 and 2.
        EXPECT_EQ(inserted.at(0).at(1).toInt(), GetParam().inserted->first);
        EXPECT_EQ(inserted.at(0).at(2).toInt(), GetParam().inserted->second);
    } else {
        EXPECT_EQ(inserted.size(), 0);
    }
    QList<std::pair<int, int>> ranges;
    // Arguments 0 and 1 are the top and bottom index of the change. Edits of rows 1 and 2 must
    // come as the single range {1, 2}, while edits of rows 0 and 2 come as two ranges, leaving the
    // untouched row between them alone.
    for (const QList<QVariant> &signal : std::as_const(changed))
        ranges.append({signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row()});
    EXPECT_EQ(ranges, GetParam().changed);
    // Whatever the signals were, the rows are the store's messages, in its order, and the end
    // marker is last.
    ASSERT_EQ(model.rowCount(), store().messages().size() + 1);
    EXPECT_EQ(model.index(model.rowCount() - 1).data(ChatListModel::KindRole).toInt(),
        int(ChatListModel::Kind::Bottom));
    // Stops one short of the end, because the marker has no message to compare with.
    for (int row = 0; row + 1 < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row).data(ChatListModel::IdRole).toString(), store().messages().at(row).id());
}

// The held rows have times 100, 200 and 300. In olderArrivesAndEdited the new ones, at 50 and 250,
// belong at rows 0 and 3, which is not one unbroken run, so a reset is expected in place of
// insertions. In olderArrives the single new row goes in at 0 and the others are kept.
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

TEST_F(ChatViewTest, AnotherAccountEmptiesTheRowsBeforeItsOwnFillThem)
{
    openWith(firstPage);
    AllRows all(store());
    ChatListModel &model = all.model;
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The account changes while the model still shows the first one's rows.
    signIn(u"member"_s);
    standin().setPage(u"webapi/messages"_s, pageOf({{7, 700, u"hello again"_s}}));
    run(store().open());
    EXPECT_EQ(textsOf(model), QStringList {u"hello again"_s});
    ASSERT_EQ(removed.size(), 1); // every row of the other account at once
    // The last removed row, inclusive: rows 0 to 2 go, and the end marker below them stays.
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
    QString author;
    // Qt::LayoutDirectionAuto means that the text has no letter to decide by and the view's
    // direction applies.
    Qt::LayoutDirection direction;
};

class ChatRowText : public ChatViewTest, public testing::WithParamInterface<RowCase>
{
};

TEST_P(ChatRowText, AuthorAndDirection)
{
    // Set before the row is read, because the reader's own messages are signed in the window's
    // language.
    L::setCurrent(GetParam().language);
    openWith({{1, 100, GetParam().text, GetParam().role}});
    AllRows all(store());
    const ChatListModel &model = all.model;
    // The message and the end marker.
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex row = model.index(0);
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), GetParam().text);
    EXPECT_EQ(row.data(ChatListModel::AuthorRole).toString(), GetParam().author);
    EXPECT_EQ(row.data(ChatListModel::DirectionRole).value<Qt::LayoutDirection>(), GetParam().direction);
    EXPECT_EQ(row.data(ChatListModel::SeqRole).toLongLong(), 1);
    EXPECT_EQ(row.data(ChatListModel::IdRole).toString(), u"seq:1"_s);
}

// The first letter with a direction decides, whatever the window's language is: a text that opens
// in Hebrew runs right to left in an English window, and "Invoice #12" followed by Hebrew stays
// left to right in a Hebrew one. Digits, signs and emoji do not decide.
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
    QWidget *loading = nullptr;
    Placeholder *empty = nullptr;
    QListView *list = nullptr;
    QWidget *banner = nullptr;
    QLabel *bannerText = nullptr;
};

PageParts partsOf(const ChatView &page)
{
    // Looked up by object name, so renaming a widget in the view makes its pointer null here. The
    // tests assert the parts they need before using them.
    PageParts parts {page.findChild<QWidget *>(u"chat.loading"_s),
        page.findChild<Placeholder *>(u"chat.empty"_s), page.findChild<QListView *>(u"chat.list"_s),
        page.findChild<QWidget *>(u"chat.banner"_s), page.findChild<QLabel *>(u"chat.banner.text"_s)};
    return parts;
}

struct UnreachableCase
{
    const char *name;
    bool openedFirst; // the chat was live before the service went away
};

class ChatUnreachable : public ChatViewTest, public testing::WithParamInterface<UnreachableCase>
{
};

// A service that cannot be reached is no failure text of the chat's: the dot turns amber and the
// readout says "Syncing" while the device has a network, and the banner stays for what the
// service answers. The spinner ends, and what the chat held stays.
TEST_P(ChatUnreachable, TheReadoutSaysSyncingAndTheBannerStaysClear)
{
    signIn();
    standin().setPage(u"webapi/messages"_s, pageOf(firstPage));
    // Built before the store opens, so the page goes through its loading state instead of starting
    // on finished content.
    ChatView page(store());
    page.resize(500, 400);
    page.show();
    auto *readout = page.findChild<QAbstractButton *>(u"chat.readout"_s);
    const PageParts parts = partsOf(page);
    ASSERT_TRUE(readout && parts.loading && parts.banner && parts.list);
    const QUrl closed = nothingAnswers();
    if (GetParam().openedFirst) {
        run(store().open());
        // Live shows that the connection is up. Without waiting for it, the drop below might hit a
        // socket that was never connected.
        ASSERT_TRUE(waitUntil([&] { return readout->text() == u"Live"_s; }));
        // The address changes before the sockets drop; the other way round, a quick reconnect
        // could still reach the server.
        API::setBaseForTesting(closed);
        standin().dropSockets();
    } else {
        API::setBaseForTesting(closed);
        run(store().open());
    }
    // The loss is noticed in the background, not at the moment the socket closes.
    ASSERT_TRUE(waitUntil([&] { return !store().connected() && !store().loading(); }));
    // One more request that fails, to show that a repeated failure does not bring the banner up
    // either.
    run(store().refresh());
    EXPECT_TRUE(store().networkAvailable());
    EXPECT_EQ(readout->text(), u"Syncing"_s);
    EXPECT_FALSE(parts.banner->isVisible());
    EXPECT_FALSE(parts.loading->isVisible());
    if (GetParam().openedFirst) {
        EXPECT_TRUE(parts.list->isVisible());
        EXPECT_EQ(store().messages().size(), firstPage.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ChatUnreachable,
    testing::Values(UnreachableCase {"down_from_the_start", false}, UnreachableCase {"down_mid_chat", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatViewTest, SpinnerWhileTheFirstPageLoadsThenTheEmptyPlaceholder)
{
    signIn();
    standin().setPage(u"webapi/messages"_s, pageOf({}));
    // Holds the answer back for 400 ms, so that there is a loading state to look at.
    standin().delay(u"webapi/messages"_s, 400, 1);
    ChatView page(store());
    page.resize(500, 400);
    page.show();
    const PageParts parts = partsOf(page);
    ASSERT_TRUE(parts.loading && parts.empty && parts.list && parts.banner);
    // A QCoro task starts running when it is called, so the load is already under way at the
    // checks below. The task is kept and finished further down, before the next page is scripted.
    auto opening = store().open();
    EXPECT_TRUE(parts.loading->isVisible());
    EXPECT_FALSE(parts.empty->isVisible());
    EXPECT_FALSE(parts.list->isVisible());
    EXPECT_FALSE(parts.banner->isVisible());

    // Spins the event loop until the delayed answer has been taken in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts.empty->isVisible(); }, patientMs));
    EXPECT_FALSE(parts.loading->isVisible());
    EXPECT_FALSE(parts.list->isVisible());
    EXPECT_EQ(parts.empty->titleLabel()->text(), u"No messages yet"_s);
    run(std::move(opening));

    standin().setPage(u"webapi/messages"_s, pageOf({{1, 100, u"first"_s}}));
    run(store().refresh());
    EXPECT_TRUE(parts.list->isVisible());
    EXPECT_FALSE(parts.empty->isVisible());
}

TEST_F(ChatViewTest, EmptyChatSaysSoInHebrew)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // The empty chat is loaded before the view exists, so the placeholder has to come from the
    // state the store is in, not from a change it signals.
    openWith({});
    ChatView page(store());
    page.show();
    const PageParts parts = partsOf(page);
    ASSERT_TRUE(parts.empty);
    EXPECT_TRUE(parts.empty->isVisible());
    EXPECT_EQ(parts.empty->titleLabel()->text(), u"עוד אין הודעות"_s);
}

TEST_F(ChatViewTest, AFailedFirstLoadShowsTheServiceWordsUntilARefreshSucceeds)
{
    signIn();
    standin().answer(u"webapi/messages"_s, 500, R"({"detail":"The chat is resting"})");
    ChatView page(store());
    page.resize(500, 400);
    page.show();
    run(store().open());
    const PageParts parts = partsOf(page);
    ASSERT_TRUE(parts.banner && parts.bannerText);
    EXPECT_TRUE(parts.banner->isVisible());
    EXPECT_EQ(parts.bannerText->text(), u"The chat is resting"_s);
    EXPECT_TRUE(parts.empty->isVisible()); // loading ended: not a spinner forever

    // The scripted failure has to go first, or the refresh would meet the same 500 again.
    standin().clearScripts();
    standin().setPage(u"webapi/messages"_s, pageOf({{1, 100, u"back"_s}}));
    run(store().refresh());
    EXPECT_FALSE(parts.banner->isVisible());
    EXPECT_TRUE(parts.list->isVisible());
}

TEST_F(ChatViewTest, NothingIsUnreadWhileThePageIsOnScreen)
{
    openWith(firstPage);
    ChatView page(store());
    store().setUnread(3);
    EXPECT_EQ(store().unread(), 3); // built but not shown yet
    page.show();
    EXPECT_EQ(store().unread(), 0);
    // While the page is shown, a new count is put back to zero at once; it only lasts when the
    // page is hidden.
    store().setUnread(2);
    EXPECT_EQ(store().unread(), 0);
    page.hide();
    store().setUnread(5);
    EXPECT_EQ(store().unread(), 5);
}

// ---- the window of drawn rows, following and the reader's place

// A chat screen on screen over the store, with gestures closed by a short pause.
struct Screen
{
    // Declared first because list and bar are taken from it, and members are initialised in the
    // order of their declaration.
    ChatView view;
    QListView *list;
    QScrollBar *bar;

    explicit Screen(ChatStore &store, QSize size = {420, 300})
        : view(store)
        , list(view.list())
        , bar(view.list()->verticalScrollBar())
    {
        // A plain wheel event does not say when the gesture ends, so a pause has to. A short one
        // keeps the tests quick.
        view.phases()->setIdleMs(10);
        view.resize(size);
        view.show();
        QCoreApplication::processEvents(); // the scrolls asked for on the next turn
    }

    // The store's rows the list draws, by id.
    QStringList drawn() const
    {
        QStringList ids;
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            // ids() runs parallel to the model's rows, its own rows included, so the kind is
            // checked before the id is taken.
            if (storeRow(view.model()->index(row)))
                ids.append(view.model()->ids().at(row));
        }
        return ids;
    }

    // A list that is not laid out yet, or is too short to scroll, has value and maximum both 0;
    // without the first condition it would pass as being at the end.
    bool atTheEnd() const { return bar->maximum() > 0 && bar->value() == bar->maximum(); }

    // Where row `id` begins on screen; none when it is not drawn.
    std::optional<int> yOf(const QString &id) const
    {
        const int row = view.model()->rowOf(id);
        if (row < 0)
            return std::nullopt;
        // Measured from the top of the viewport, so a row scrolled out above has a negative value.
        return list->visualRect(view.model()->index(row)).top();
    }

    // The first row whose top is on screen.
    QString firstVisible() const
    {
        // A row cut off by the top edge is passed over, and the result is empty when no row
        // qualifies.
        for (const QString &id : drawn()) {
            if (yOf(id).value_or(-1) >= 0)
                return id;
        }
        return {};
    }

    // The paging button of that name on screen; one of a row that went away may linger hidden.
    QPushButton *button(const QString &name) const
    {
        for (QPushButton *button : view.findChildren<QPushButton *>(name)) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    }

    // The reader turns the wheel `notches` times (up: positive) and lets go.
    void wheel(int notches)
    {
        for (int i = 0; i < std::abs(notches); ++i) {
            const QPointF at(50, 50);
            // One event per notch: 120 is Qt's angle for a single step of a common mouse wheel. No
            // scroll phase is given, as with a plain mouse, so the idle pause closes the gesture.
            QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(0, 0),
                QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list->viewport(), &event);
        }
        // Paging and following are settled when a gesture ends, so checks made before Idle would
        // look too early.
        EXPECT_TRUE(waitUntil([&] { return view.phases()->phase() == ScrollPhase::Idle; }));
        EXPECT_TRUE(waitForWhatIsDueNow()); // scrolls asked for on the next turn
    }

    void touchpad(Qt::ScrollPhase phase, int delta = 0)
    {
        // Here the caller supplies the phases, and has to send ScrollBegin, ScrollUpdate and
        // ScrollEnd in that order. Unlike wheel, this does not wait, so a test can look at the
        // view in the middle of a gesture.
        const QPointF at(50, 50);
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(0, delta), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(list->viewport(), &event);
    }
};

QStringList seqIds(int from, int to)
{
    // Both ends are included: from 61 to 100 gives 40 ids.
    QStringList ids;
    for (int seq = from; seq <= to; ++seq)
        ids.append(u"seq:%1"_s.arg(seq));
    return ids;
}

TEST_F(ChatViewTest, OpensAtTheEndWithFortyRowsAndPagesTwentyAtATimeKeepingTheTopRow)
{
    openWith(numbered(100));
    Screen screen(store());
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    EXPECT_EQ(screen.drawn(), seqIds(61, 100));
    ASSERT_TRUE(screen.button(u"chat.earlier"_s));
    EXPECT_FALSE(screen.button(u"chat.newer"_s));
    EXPECT_TRUE(screen.view.chatWindow().atEnd());

    QTest::mouseClick(screen.button(u"chat.earlier"_s), Qt::LeftButton);
    // Row 61 was the first one drawn before the click. It ends up at the top edge, with the twenty
    // added rows scrolled out above it.
    ASSERT_TRUE(waitUntil([&] { return screen.yOf(u"seq:61"_s) == 0; }));
    EXPECT_EQ(screen.drawn(), seqIds(41, 100));
    EXPECT_FALSE(screen.view.chatWindow().atEnd());

    // The button is looked up again for each click, because the row that carried it may have been
    // replaced. Two more pages would make 100 rows, 1 to 100, so the newest twenty are left out to
    // stay at 80.
    QTest::mouseClick(screen.button(u"chat.earlier"_s), Qt::LeftButton);
    QTest::mouseClick(screen.button(u"chat.earlier"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen.yOf(u"seq:21"_s) == 0; }));
    EXPECT_EQ(screen.drawn(), seqIds(1, 80)); // at most 80: the newest wait behind a floor
    EXPECT_FALSE(screen.button(u"chat.earlier"_s));
    ASSERT_TRUE(screen.button(u"chat.newer"_s));

    QTest::mouseClick(screen.button(u"chat.newer"_s), Qt::LeftButton);
    // The window moves down by twenty: 81 to 100 come in and 1 to 20 leave, which again makes 80.
    ASSERT_TRUE(waitUntil([&] { return screen.drawn() == seqIds(21, 100); }));
    EXPECT_FALSE(screen.button(u"chat.newer"_s));
}

TEST_F(ChatViewTest, AGestureEndingNearTheTopPagesOlderRowsInByItself)
{
    openWith(numbered(100));
    Screen screen(store());
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    screen.wheel(3);
    EXPECT_FALSE(screen.view.chatWindow().atEnd());
    EXPECT_EQ(screen.drawn().size(), 40); // not near the top yet

    screen.wheel(400); // up to the top, and a bit more
    // However far the wheel goes past the top, one gesture brings in one page: 40 + 20 rows.
    ASSERT_TRUE(waitUntil([&] { return screen.drawn().size() == 60; }));
    EXPECT_EQ(screen.drawn().first(), u"seq:41"_s);
    EXPECT_TRUE(waitUntil([&] { return screen.yOf(u"seq:61"_s) == 0; }));

    // Back down to the very end: following again, and the window shrinks back to 40.
    screen.wheel(-1000);
    EXPECT_TRUE(screen.view.chatWindow().atEnd());
    EXPECT_EQ(screen.drawn(), seqIds(61, 100));
}

TEST_F(ChatViewTest, ArrivalsWhileReadingAreCountedAndHeldBehindAFloorUntilTheReaderJumps)
{
    openWith(numbered(100));
    Screen screen(store());
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    screen.wheel(4);
    ASSERT_FALSE(screen.view.chatWindow().atEnd());
    // Remembers a row and its exact place, which must hold while messages arrive below.
    const QString reading = screen.firstVisible();
    const int readingAt = *screen.yOf(reading);

    // Fifty messages within a second, five at a time.
    for (int round = 0; round < 10; ++round) {
        QList<Said> arriving;
        for (int i = 1; i <= 5; ++i) {
            // Numbers run on from the opened page: round 3 with i = 2 gives 100 + 15 + 2 = 117.
            const int seq = 100 + round * 5 + i;
            arriving.append({seq, 1000.0 + seq, u"News %1"_s.arg(seq)});
        }
        standin().setPage(u"webapi/messages"_s, pageOf(arriving));
        run(store().refresh());
        // The fallback of -1000 turns a row that is no longer drawn into a failure. One pixel is
        // allowed for rounding.
        EXPECT_LE(std::abs(screen.yOf(reading).value_or(-1000) - readingAt), 1) << round;
    }
    EXPECT_EQ(screen.view.chatWindow().unseen(), 50);
    EXPECT_EQ(screen.view.readout(), u"↓ 50 new"_s);
    // 40 + 40 rows fill the window; the rest wait behind the newest row drawn.
    EXPECT_EQ(screen.view.chatWindow().floor(), u"seq:140"_s);
    EXPECT_EQ(screen.drawn().size(), 80);
    EXPECT_TRUE(screen.button(u"chat.newer"_s));

    screen.view.readoutTapped();
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd() && screen.drawn().last() == u"seq:150"_s; }));
    EXPECT_EQ(screen.view.chatWindow().unseen(), 0);
    EXPECT_FALSE(screen.view.chatWindow().floor());
    EXPECT_EQ(screen.drawn().size(), 40); // resting at the end again
    EXPECT_EQ(screen.view.readout(), u"Live"_s);
    // With nothing unseen a tap does nothing.
    const int tick = store().jumpTick();
    screen.view.readoutTapped();
    EXPECT_EQ(store().jumpTick(), tick);
}

TEST_F(ChatViewTest, ASendAndTheChatChosenAgainReturnToTheEnd)
{
    openWith(numbered(100));
    Screen screen(store());
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    QTest::mouseClick(screen.button(u"chat.earlier"_s), Qt::LeftButton);
    QTest::mouseClick(screen.button(u"chat.earlier"_s), Qt::LeftButton);
    QTest::mouseClick(screen.button(u"chat.earlier"_s), Qt::LeftButton);
    // Three pages back lead to rows 1 to 80 of 100. A floor is now set, and returning to the end
    // has to lift it as well as scroll.
    ASSERT_TRUE(waitUntil([&] { return screen.view.chatWindow().floor().has_value(); }));

    run(store().send(u"And one more thing"_s));
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    EXPECT_FALSE(screen.view.chatWindow().floor());
    EXPECT_EQ(screen.yOf(screen.drawn().last()).has_value(), true);

    screen.wheel(20);
    ASSERT_FALSE(screen.atTheEnd());
    // The call behind choosing the chat again. Here there is no floor to lift, just the scroll
    // position to change.
    store().jumpToNewest();
    EXPECT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
}

TEST_F(ChatViewTest, ARevealBringsTheMessageToTheTopAndWaitsForOneNotLoaded)
{
    openWith(numbered(100));
    Screen screen(store());
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));

    store().reveal(10); // outside the drawn rows: drawn from there
    ASSERT_TRUE(waitUntil([&] { return screen.yOf(u"seq:10"_s) == 0; }));
    // The window starts at the revealed row and takes 80 from there, 10 to 89, so 90 to 100 lie
    // under a floor.
    EXPECT_EQ(screen.drawn(), seqIds(10, 89));
    // Back to 0 once the reveal is done; until then it holds the seq that is waiting.
    EXPECT_EQ(store().revealSeq(), 0);
    EXPECT_FALSE(screen.view.chatWindow().atEnd());

    store().reveal(30); // drawn already, but under a floor: drawn from there again
    ASSERT_TRUE(waitUntil([&] { return screen.yOf(u"seq:30"_s) == 0; }));

    store().reveal(105); // not loaded yet: waits
    ASSERT_TRUE(waitForWhatIsDueNow());
    EXPECT_EQ(store().revealSeq(), 105);
    standin().setPage(u"webapi/messages"_s,
        pageOf({{101, 1101, u"a"_s}, {102, 1102, u"b"_s}, {103, 1103, u"c"_s}, {104, 1104, u"d"_s},
            {105, 1105, u"the one"_s}}));
    // Starting at 30 the window reached 100 with 71 rows. Five more make 76, still under 80, so
    // the revealed message fits without moving the window.
    run(store().refresh());
    ASSERT_TRUE(waitUntil([&] { return store().revealSeq() == 0; }));
    // Within the drawn rows and no floor: the rows stay, the list scrolls as far as it goes.
    EXPECT_EQ(screen.drawn().first(), u"seq:30"_s);
    EXPECT_EQ(screen.drawn().last(), u"seq:105"_s);
    // The last row can reach the top edge only if enough height follows it; otherwise the list
    // stops at its end, and that is right too.
    EXPECT_TRUE(waitUntil([&] { return screen.yOf(u"seq:105"_s) == 0 || screen.atTheEnd(); }));
}

TEST_F(ChatViewTest, ARowGrowingAboveTheReaderMovesNothingOnScreen)
{
    openWith(numbered(100));
    Screen screen(store());
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    screen.wheel(6);
    const QString reading = screen.firstVisible();
    const int at = *screen.yOf(reading);
    const int readingSeq = reading.mid(4).toInt();
    // The scroll made so far to offset height changes above the reader. It rises when a row up
    // there grows and falls when one shrinks, so the waits below use it to tell that the change
    // was handled.
    const double shifted = screen.view.hold().shifted;

    // The message two rows above the reader's grows by several lines.
    const int above = readingSeq - 2;
    // The edit repeats the message's original time, so the row changes height without changing
    // place.
    standin().setPage(u"webapi/messages"_s,
        pageOf({{above, 1000.0 + above, u"Now much longer:\none\ntwo\nthree\nfour\nfive"_s}}));
    run(store().refresh());
    ASSERT_TRUE(waitUntil([&] { return screen.view.hold().shifted > shifted; }));
    // The offset having moved is not enough: the reader's row must be where it was, to within a
    // pixel.
    EXPECT_LE(std::abs(*screen.yOf(reading) - at), 1);

    // And shrinks back.
    standin().setPage(u"webapi/messages"_s, pageOf({{above, 1000.0 + above, u"short"_s}}));
    run(store().refresh());
    ASSERT_TRUE(waitUntil([&] { return screen.view.hold().shifted < shifted + 1; }));
    EXPECT_LE(std::abs(*screen.yOf(reading) - at), 1);
}

TEST_F(ChatViewTest, TheDrawnRowsFreezeWhileTheFingersMoveTheList)
{
    openWith(numbered(100));
    Screen screen(store());
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    screen.touchpad(Qt::ScrollBegin);
    screen.touchpad(Qt::ScrollUpdate, 40);
    // From the first movement until ScrollEnd the drawn rows are fixed, so nothing shifts under
    // the fingers.
    ASSERT_TRUE(screen.view.chatWindow().frozen());
    const QStringList before = screen.drawn();

    standin().setPage(u"webapi/messages"_s, pageOf({{101, 1101, u"new"_s}, {102, 1102, u"newer"_s}}));
    run(store().refresh());
    // The store has taken the two messages in; they just may not show yet.
    EXPECT_EQ(screen.drawn(), before);
    // A resize under the fingers breaks nothing.
    screen.view.resize(360, 260);
    ASSERT_TRUE(waitForWhatIsDueNow());

    screen.touchpad(Qt::ScrollEnd);
    EXPECT_FALSE(screen.view.chatWindow().frozen());
    // The end of the gesture applies what was held back straight away, with no wait in between.
    EXPECT_EQ(screen.drawn().last(), u"seq:102"_s);
    // The reader had moved off the end, so the two arrivals count as unseen and are not followed.
    EXPECT_EQ(screen.view.chatWindow().unseen(), 2);
}

TEST_F(ChatViewTest, AHundredThousandMessagesDrawFortyRowsAndPageWithoutStalling)
{
    signIn();
    standin().setPage(u"webapi/messages"_s, pageOf({}));
    store().activate();
    QList<ChatMessage> messages;
    messages.reserve(100000);
    for (qint64 seq = 1; seq <= 100000; ++seq) {
        ChatMessage message;
        message.seq = seq;
        message.role = seq % 2 ? u"user"_s : u"assistant"_s;
        message.text = u"Message %1"_s.arg(seq);
        // Times rise with seq here too, so the rows keep the order in which they were built.
        message.createdAt = 1000.0 + double(seq);
        messages.append(message);
    }
    MessagesFeed page;
    page.ok = true;
    page.cursor = 100000;
    page.messages = std::move(messages);
    // Counted in the window's thread's own time: a crowded machine adds nothing to it.
    ThreadClock took;
    // The page goes to the store directly, so JSON and HTTP take no part in the time being
    // measured.
    ASSERT_TRUE(store().absorb(page, true));
    // restart returns the time so far and begins again from zero, so each limit covers its own
    // step alone.
    EXPECT_LT(took.restart(), 6000);

    Screen screen(store());
    EXPECT_LT(took.restart(), 3000);
    ASSERT_TRUE(waitUntil([&] { return screen.atTheEnd(); }));
    // The same forty rows as in a chat of a hundred: 99961 to 100000.
    EXPECT_EQ(screen.drawn(), seqIds(99961, 100000));
    const ThreadClock clock;
    screen.wheel(600);
    ASSERT_TRUE(waitUntil([&] { return screen.drawn().size() == 60; }));
    EXPECT_LT(clock.elapsed(), 1500);
    // One page of twenty above 99961.
    EXPECT_EQ(screen.drawn().first(), u"seq:99941"_s);
}

// A message of megabytes was laid out whole, holding the list and the app up for seconds: its
// bubble lays out the start of it, while the store and the stored transcript keep all of it.
TEST_F(ChatViewTest, AHugeMessageShowsItsStartAndKeepsAllOfIt)
{
    QString huge;
    // Size counts UTF-16 units, so the text is a little over three million characters.
    while (huge.size() < 3 * 1024 * 1024)
        huge += u"the agent checked the ledger row and found nothing amiss\n"_s;
    openWith({{1, 100, u"before"_s}, {2, 200, huge}});
    ASSERT_EQ(store().messages().size(), 2);
    EXPECT_EQ(store().messages().last().text, huge);

    // Covers building, laying out, painting and destroying the page, since the view lives inside
    // the braces.
    const ThreadClock took;
    {
        ChatView page(store());
        page.resize(500, 800);
        page.show();
        // Grabbing paints at once, so the cost of drawing the bubble falls inside the measured
        // time.
        const QPixmap painted = page.list()->viewport()->grab();
        EXPECT_FALSE(painted.isNull());
    }
    EXPECT_LT(took.elapsed(), 400);

    // Read back from the device, with the service refusing: every character is still there.
    Transcript::settleForTesting();
    // Comes after the pending write is finished; otherwise the reopened store might find no
    // complete copy to read.
    ChatStore::resetForTesting();
    // With the service failing, whatever the store holds after open has to come from the disk.
    standin().answer(u"webapi/messages"_s, 500, R"({"detail":"resting"})");
    run(store().open());
    ASSERT_EQ(store().messages().size(), 2);
    EXPECT_EQ(store().messages().last().text, huge);
}

struct ShownTextCase
{
    const char *name;
    QString text;
    QString shown;
};

class BubbleShownText : public testing::TestWithParam<ShownTextCase>
{
};

TEST_P(BubbleShownText, CutsOnlyWhatIsTooLongAndAtAnEnd)
{
    // Needs neither a store nor a server, so this fixture does without the chat setup.
    EXPECT_EQ(BubbleDelegate::shownText(GetParam().text), GetParam().shown);
}

constexpr qsizetype shownChars = BubbleDelegate::shownChars;

// The limit counts UTF-16 units. A cut prefers a nearby line or word end: in atALineEnd the break
// stands 100 short of the limit, so the text stops there, the break is dropped and " …" follows.
// With no such end near, it stops exactly at the limit. In pairAcrossTheLimit the first half of
// the emoji would be the last unit that fits, so the cut comes one unit earlier.
INSTANTIATE_TEST_SUITE_P(Values, BubbleShownText,
    testing::Values(ShownTextCase {"short", u"hello"_s, u"hello"_s},
        ShownTextCase {"exactlyTheLimit", QString(shownChars, u'a'), QString(shownChars, u'a')},
        ShownTextCase {"atALineEnd", QString(shownChars - 100, u'a') + u'\n' + QString(500, u'b'),
            QString(shownChars - 100, u'a') + u" …"_s},
        ShownTextCase {"atAWordEnd", QString(shownChars - 50, u'a') + u' ' + QString(500, u'b'),
            QString(shownChars - 50, u'a') + u" …"_s},
        ShownTextCase {"noEndNear", QString(shownChars + 10, u'a'), QString(shownChars, u'a') + u" …"_s},
        // An emoji across the limit goes whole: half of a surrogate pair is no character.
        ShownTextCase {"pairAcrossTheLimit", QString(shownChars - 1, u'a') + u"😀"_s + QString(10, u'a'),
            QString(shownChars - 1, u'a') + u" …"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatViewTest, HebrewRunsRightToLeftWhileTheRowsKeepTheirEdges)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    openWith(numbered(50));
    Screen screen(store());
    EXPECT_EQ(screen.view.layoutDirection(), Qt::RightToLeft);
    // The page is mirrored but the list is not, otherwise the bubbles would swap sides.
    EXPECT_EQ(screen.list->layoutDirection(), Qt::LeftToRight);
    ASSERT_TRUE(screen.button(u"chat.earlier"_s));
    EXPECT_EQ(screen.button(u"chat.earlier"_s)->text(), u"הודעות קודמות"_s);
    // The paging button lies inside the list, so it has to be given the right-to-left direction of
    // its own.
    EXPECT_EQ(screen.button(u"chat.earlier"_s)->layoutDirection(), Qt::RightToLeft);
}

struct ReadoutCase
{
    const char *name;
    L::Language language;
    int unseen;
    int queued;
    bool network;
    bool connected;
    QString text;
};

class ChatReadoutText : public ChatViewTest, public testing::WithParamInterface<ReadoutCase>
{
};

TEST_P(ChatReadoutText, FirstCaseThatHolds)
{
    L::setCurrent(GetParam().language);
    const ReadoutCase &c = GetParam();
    // The order of the checks is unseen, queued, network, connected. In newFirst all four apply,
    // and the unseen count wins over 3 waiting and no network. In offline the network is missing
    // although connected is true, and the missing network wins.
    EXPECT_EQ(ChatView::readoutOf(c.unseen, c.queued, c.network, c.connected), c.text);
}

INSTANTIATE_TEST_SUITE_P(Readouts, ChatReadoutText,
    testing::Values(ReadoutCase {"newFirst", L::Language::En, 5, 3, false, false, u"↓ 5 new"_s},
        ReadoutCase {"newHebrew", L::Language::He, 5, 0, true, true, u"↓ 5 הודעות חדשות"_s},
        ReadoutCase {"newRussian", L::Language::Ru, 12, 0, true, true, u"↓ 12 новых"_s},
        ReadoutCase {"waiting", L::Language::En, 0, 3, false, false, u"3 waiting"_s},
        ReadoutCase {"waitingHebrew", L::Language::He, 0, 3, true, true, u"3 ממתינות"_s},
        ReadoutCase {"waitingRussian", L::Language::Ru, 0, 1, true, true, u"1 ожидают"_s},
        ReadoutCase {"live", L::Language::En, 0, 0, true, true, u"Live"_s},
        ReadoutCase {"liveHebrew", L::Language::He, 0, 0, true, true, u"מחובר"_s},
        ReadoutCase {"liveRussian", L::Language::Ru, 0, 0, true, true, u"На связи"_s},
        ReadoutCase {"syncing", L::Language::En, 0, 0, true, false, u"Syncing"_s},
        ReadoutCase {"syncingHebrew", L::Language::He, 0, 0, true, false, u"מסנכרן"_s},
        ReadoutCase {"syncingRussian", L::Language::Ru, 0, 0, true, false, u"Синхронизация"_s},
        ReadoutCase {"offline", L::Language::En, 0, 0, false, true, u"Offline"_s},
        ReadoutCase {"offlineHebrew", L::Language::He, 0, 0, false, false, u"ללא חיבור"_s},
        ReadoutCase {"offlineRussian", L::Language::Ru, 0, 0, false, false, u"Нет сети"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatViewTest, AQueuedFileTurnShowsABarPerUploadWhileItIsUnderWay)
{
    openWith(numbered(10));
    Screen screen(store());
    // Slows both uploads by 600 ms, so that the turn can be seen with its files still on the way.
    standin().delay(u"webapi/upload"_s, 600, 2);
    store().attach(QByteArray(64 * 1024, 'q'), u"one.pdf"_s, u"application/pdf"_s);
    store().attach(QByteArray(64 * 1024, 'r'), u"two.pdf"_s, u"application/pdf"_s);
    QCoro::Task<> sending = store().send(u"Two files"_s);
    ChatListModel &model = *screen.view.model();
    const auto uploadsOfLast = [&] {
        // Looked up afresh at each call, because the last row changes when the sent message takes
        // the place of the queued turn.
        const QStringList ids = screen.drawn();
        return model.index(model.rowOf(ids.last())).data(ChatListModel::UploadsRole).toStringList();
    };
    ASSERT_TRUE(waitUntil([&] { return uploadsOfLast().size() == 2; }));
    EXPECT_TRUE(uploadsOfLast().first().contains(u":upload:"_s));
    const QModelIndex last = model.index(model.rowOf(screen.drawn().last()));
    EXPECT_TRUE(last.data(Qt::AccessibleTextRole).toString().contains(u"%"_s)); // the bars are heard
    EXPECT_TRUE(model.hasUploads());
    run(std::move(sending));
    // The task ending is not taken as proof: the turn has to leave the outbox before its bars are
    // expected to be gone.
    ASSERT_TRUE(waitUntil([&] { return store().outbox().turns.isEmpty(); }));
    EXPECT_TRUE(uploadsOfLast().isEmpty());
    EXPECT_FALSE(model.hasUploads());
}

// ---- what install() hands the shell and the session

QCoro::Task<> countCall(int *calls)
{
    // Counts as soon as it is called, since a QCoro task starts at once, and then finishes without
    // suspending. The counter must outlive the call.
    ++*calls;
    co_return;
}

TEST_F(ChatViewTest, TheLeadingLinkShowsOnTheUntitledChatWhileProjectsMayBeSeen)
{
    // A static factory, so it must be set before the views are built.
    ChatView::setLeadingLink([](QWidget *parent) -> QWidget * {
        auto *link = new QLabel(u"★"_s, parent);
        link->setObjectName(u"test.leading"_s);
        return link;
    });
    // This account is granted the chat page and no other, which is why the link to projects stays
    // hidden from it.
    standin().setAccount(u"member"_s, {u"chat"_s}, u"member@example.com"_s);
    signIn(u"member"_s); // the requests' cookie, then the session's own record
    run(Session::shared().signIn(u"member"_s, u"member-pass"_s));
    ChatView main(store());
    ChatView project(store(), u"Roof repair"_s);
    main.resize(480, 600);
    main.show();
    auto *link = main.findChild<QLabel *>(u"test.leading"_s);
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->isVisible()); // this account may not see projects
    EXPECT_FALSE(project.findChild<QLabel *>(u"test.leading"_s)); // a titled chat has its own bar

    signIn(u"demo"_s);
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s)); // the owner sees every page
    // The same widget as before: it has to follow the change of account without the view being
    // built again.
    EXPECT_TRUE(link->isVisible());
    // The fixture does not clear this, and the next view to be built would otherwise still get the
    // star.
    ChatView::setLeadingLink({});
}

TEST_F(ChatViewTest, ThePageOfTheChatSurfaceIsTheChatOverTheMainStore)
{
    installChat();
    // The caller owns the widget that view() returns.
    std::unique_ptr<QWidget> view(Surface(Surface::Chat).view());
    auto *page = view->findChild<ChatView *>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), u"page.chat"_s);
    const int tick = store().jumpTick();
    ShellHooks::shared().jumpToNewest();
    // Exactly one more, so the hook reaches the main store, and does so once.
    EXPECT_EQ(store().jumpTick(), tick + 1);
}

TEST_F(ChatViewTest, TheBadgeCountsUnreadChatAndLeavesOtherPagesToTheirOwners)
{
    // Added ahead of the chat's own provider, to show that installing the chat neither replaces it
    // nor mixes up the numbers.
    ShellHooks::shared().addBadge([](Surface surface) { return surface == Surface::Tasks ? 7 : 0; });
    installChat();
    QSignalSpy badges(&ShellHooks::shared(), &ShellHooks::badgesChanged);
    store().setUnread(4);
    EXPECT_EQ(badges.size(), 1);
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Chat), 4);
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Tasks), 7);
    EXPECT_EQ(ShellHooks::shared().badgeOf(Surface::Memory), 0);
    store().jumpToNewest(); // a change of something else moves no badge
    EXPECT_EQ(badges.size(), 1);
    store().setUnread(0);
    EXPECT_EQ(badges.size(), 2);
}

TEST_F(ChatViewTest, ForegroundOpensTheMainChatBesideTheWorkInstalledBefore)
{
    int calls = 0;
    // Registered before install, so the counter shows that the chat's own work is added and does
    // not take its place.
    ShellHooks::shared().addForeground(
        [&calls](QString, bool, std::stop_token) { return countCall(&calls); });
    installChat();

    // An empty account name stands for nobody signed in.
    run(ShellHooks::shared().foreground(QString(), true, {}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(standin().count(u"webapi/messages"_s), 0); // nobody signed in: no chat to open

    signIn();
    // The demo chat comes with hundreds of messages. Clearing it leaves the single one appended
    // below, so the count can be exact.
    standin().state<ChatState>().clear(u"demo"_s, u"main"_s);
    standin().state<ChatState>().append(
        u"demo"_s, u"main"_s, {{u"role"_s, u"assistant"_s}, {u"text"_s, u"hi"_s}});
    run(ShellHooks::shared().foreground(u"demo"_s, false, {}));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(store().messages().size(), 1);
    EXPECT_EQ(store().messages().first().text, u"hi"_s);
}

TEST_F(ChatViewTest, ForgettingTheSessionDropsTheChatAndItsCopyOnDisk)
{
    openWith(firstPage);
    const QDir transcripts(dataFolder() + u"/transcript"_s);
    // The copy is written in the background. Without seeing the file first, its absence at the end
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transcripts.entryList(QDir::Files).isEmpty(); }, patientMs));
    installChat();
    Session::shared().forget(Session::Exit::SignedOut);
    EXPECT_TRUE(store().messages().isEmpty());
    EXPECT_TRUE(store().account().isEmpty());
    // A write still on the disk worker may recreate the folder; the removal queued behind it
    // takes it away again.
    Transcript::settleForTesting();
    EXPECT_FALSE(transcripts.exists());
}

// ---- screenshots, for people to look at

class ChatShots : public ChatViewTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void SetUp() override
    {
        // A skip returns from the function it stands in, so it has to be here in SetUp itself and
        // ahead of the work below. GoogleTest still runs TearDown afterwards.
        SKIP_UNLESS_SHOTS();
        ChatViewTest::SetUp();
        m_shots.emplace(GetParam(), u"chat"_s);
        // Video thumbnails of the demo chat come from the stand-in, as every address of a test does.
        Defaults::set(VideoLinks::thumbnailKey.toString(), standin().base().toString());
    }
    void TearDown() override
    {
        if (!m_shots)
            return; // skipped before the fixture was set up
        Defaults::remove(VideoLinks::thumbnailKey.toString());
        // Ends before the base fixture is taken down, the reverse of the order in SetUp.
        m_shots.reset();
        ChatViewTest::TearDown();
    }

    void shoot(QWidget &page, const QString &what) { m_shots->save(page, what); }

    // Has a value only when SetUp ran to that point, which is also how TearDown knows whether
    // there is anything to undo.
    std::optional<Shots> m_shots;
};

TEST_P(ChatShots, Grab)
{
    {
        // Nobody is signed in and the store has not been opened, so the page rests in its loading
        // state.
        ChatView page(store());
        page.resize(760, 560);
        page.show();
        shoot(page, u"loading"_s);
    }

    signIn(); // the demo chat: a few hundred messages in English and Hebrew
    {
        ChatView page(store());
        page.resize(760, 560);
        page.show();
        // Reads the whole demo chat, so it is given a longer limit.
        run(store().open(), 5000ms);
        shoot(page, u"newest"_s);

        // Reading back through the history: older rows paged in until newer ones wait below.
        for (int paged = 0; paged < 3; ++paged) {
            for (QPushButton *button : page.findChildren<QPushButton *>(u"chat.earlier"_s)) {
                // Buttons of rows that have gone may linger hidden, so just the visible one is
                // clicked, once per round.
                if (button->isVisible()) {
                    button->click();
                    break;
                }
            }
            QTest::qWait(20);
        }
        auto *rows = page.findChild<QListView *>(u"chat.list"_s);
        // The bottom of the drawn rows, not of the chat: this is where the button to the newer
        // ones stands.
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        shoot(page, u"history"_s);
        store().jumpToNewest();
        QTest::qWait(300);

        // A run streams in and settles.
        ChatLive::Script script;
        // The same id marks the streaming lane and the message it settles into, so both waits
        // below look for it.
        script.runId = u"run_shot"_s;
        script.laneNo = 221;
        // Each entry repeats the text so far and adds a line, so an entry replaces the one before
        // it.
        script.deltas = {u"Reading the three roof quotes"_s,
            u"Reading the three roof quotes\nComparing the prices per square metre"_s,
            u"Reading the three roof quotes\nComparing the prices per square metre\nמשווה את תנאי האחריות"_s};
        script.tools = {{0, ChatLive::Tool {u"sheets.read"_s, u"Roof quotes 2026"_s, u"done"_s}}};
        // Emoji in both directions: they need the colour emoji font setup installs.
        script.finalText = u"Roofer B is the cheapest at 41,200 and gives a ten-year warranty 👍🏠\n"
                           u"קבלן ב׳ הזול ביותר ונותן עשר שנות אחריות ✅🎉"_s;
        script.paceMs = 80;
        standin().state<ChatLive>().play(u"demo"_s, u"main"_s, script);
        const bool streamed = waitUntil([&] {
            // A line break first appears in the second entry, so the picture shows a run that is
            // already some way along.
            return !store().lanes().isEmpty() && store().lanes().last().id == u"run_shot"_s
                && store().lanes().last().text.contains(u"\n"_s);
        });
        ASSERT_TRUE(streamed);
        shoot(page, u"streaming"_s);
        ASSERT_TRUE(waitUntil([&] {
            return !store().messages().isEmpty() && store().messages().last().runId == u"run_shot"_s;
        }));
        shoot(page, u"answered"_s);

        // A reply to the answer with a table: the quote over it shows the answer's plain text.
        for (const ChatMessage &message : store().messages()) {
            // Each match overrides the one before, so the reply goes to the last message with a
            // table. Messages without a positive seq are left out.
            if (message.seq > 0 && message.text.contains(u"|"_s) && message.role != u"user"_s)
                store().setReplyTo(message);
        }
        if (store().replyTo()) {
            run(store().send(u"Which of them is the cheapest?"_s));
            ASSERT_TRUE(waitUntil([&] {
                return !store().messages().isEmpty() && store().messages().last().replyToText.has_value();
            }));
            shoot(page, u"reply"_s);
        }

        // A turn with two files on its way, and a turn the service refused.
        standin().delay(u"webapi/upload"_s, 4000, 2);
        store().attach(QByteArray(64 * 1024, 'q'), u"quote-north-roofs.pdf"_s, u"application/pdf"_s);
        store().attach(QByteArray(64 * 1024, 'r'), u"quote-ridge.pdf"_s, u"application/pdf"_s);
        QCoro::Task<> withFiles = store().send(u"Here are the two other quotes"_s);
        // Applies to one request, so the turn after it is the one refused.
        standin().answer(u"webapi/chat"_s, 500, R"({"detail":"The agent is busy, try again soon."})",
            "application/json", 1);
        run(store().send(u"Book North Roofs for Monday"_s));
        // And a voice note on its way (the session, made here first, keeps the test's sign-in).
        standin().answer(u"webapi/voice"_s, 200, R"({"ok":true,"processing":true})", "application/json", 1);
        // The status goes on saying that the note is being processed, so it does not settle while
        // the pictures are taken.
        standin().answer(
            u"webapi/voice/status"_s, 200, R"({"ok":true,"processing":true})", "application/json");
        // Kept as a copy for the same reason as in installChat.
        const SessionLink link = SessionLink::shared();
        QCoro::Task<> voicing = store().submitVoice(QByteArray(20000, 'w'), 0.3f);
        SessionLink::shared() = link;
        shoot(page, u"sending"_s);
        // The two sends are unfinished at this point and are not waited for. They are handed over
        // with the page as context and an empty callback, so nothing runs on a page that is gone.
        QCoro::connect(std::move(withFiles), &page, [] {});
        QCoro::connect(std::move(voicing), &page, [] {});
        auto *list = page.findChild<QListView *>(u"chat.list"_s);
        list->verticalScrollBar()->setValue(0);
        shoot(page, u"oldest"_s);
        page.resize(380, 560);
        // Lets the rows be laid out at the new width before the scroll range is read.
        QTest::qWait(30);
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        shoot(page, u"narrow"_s);
    }

    // Without this the first account's messages would still be in the store and show behind the
    // failure.
    ChatStore::resetForTesting();
    signIn(u"member"_s); // nothing of this account on the device yet
    standin().answer(u"webapi/messages"_s, 500, R"({"detail":"The chat is resting"})");
    {
        ChatView page(store());
        page.resize(760, 360);
        page.show();
        run(store().open());
        shoot(page, u"failed"_s);
    }
}

// Three languages, each by day and by night; the row's name tells the pictures apart.
INSTANTIATE_TEST_SUITE_P(Looks, ChatShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"en_night", L::Language::En, true},
        ShotCase {"he_day", L::Language::He, false}, ShotCase {"he_night", L::Language::He, true},
        ShotCase {"ru_day", L::Language::Ru, false}, ShotCase {"ru_night", L::Language::Ru, true}),
    shotName);

} // namespace

} // namespace chat_view_test_file
