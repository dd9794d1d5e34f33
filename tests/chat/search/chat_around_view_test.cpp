#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/appearance.h"
#include "kit/appearance_host.h"
#include "kit/directed_text.h"
#include "kit/page_stack.h"
#include "kit/skins.h"
#include "app/session.h"
#include "chat/search/chat_around_view.h"
#include "chat/store/chat_store.h"
#include "chat/timeline/task_thread_row.h"
#include "chat/store/transcript.h"
#include "standin/reply.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"

using namespace Qt::StringLiterals;

namespace chat_around_view_test_file {

namespace {

const QString aroundPath = u"webapi/messages/around"_s;

// What the scripted around endpoint answers beyond the plain window of a chat of `count`
// messages, seq 1 to count.
struct Script
{
    // The last seq of the chat. With 100, a window of 20 on each side of message 50 ends at 30 and
    // 70, so there is more to load both ways.
    qint64 count = 100;
    // Extra messages after the asked seq, so a page overlaps what is shown.
    int overlap = 0;
    // When unset, both flags follow from where the window ends. When set, they go into the reply
    // as given, even against the messages sent, so a test can tell what the page takes from the
    // reply and what it ignores.
    std::optional<bool> earlier;
    std::optional<bool> later;
    // The asked message appears twice in the window.
    bool repeat = false;
};

// Odd seqs come from the user and even ones from the assistant, so the usual hit, 50, is the
// assistant's. Times lie a minute apart and rise with seq.
QJsonObject message(qint64 seq)
{
    QJsonObject said {{u"seq"_s, seq}, {u"role"_s, seq % 2 ? u"user"_s : u"assistant"_s},
        {u"kind"_s, u"text"_s}, {u"text"_s, u"Message %1 about the roof"_s.arg(seq)},
        {u"created_at"_s, 1700000000.0 + double(seq) * 60}};
    // Puts the usual hit, 50, and two neighbours on each side on one task, so the thread button of
    // the hit can be told from those of other messages on the same task.
    if (seq >= 48 && seq <= 52)
        said.insert(u"task_no"_s, u"7"_s);
    // A number with a plus sign, on another task than the hit's; ThreadButtonsOpenTheirTasks
    // expects it to open task 9.
    if (seq == 44)
        said.insert(u"task_no"_s, u"+9"_s);
    return said;
}

// Keeps order and repeats, so comparing with range() catches a wrong order, a gap or a message
// shown twice in one go.
QList<qint64> seqsOf(const QList<ChatMessage> &messages)
{
    QList<qint64> seqs;
    for (const ChatMessage &said : messages)
        seqs.append(said.seq);
    return seqs;
}

// Both ends are included: range(30, 70) holds 41 seqs. A first above last gives an empty list.
QList<qint64> range(qint64 first, qint64 last)
{
    QList<qint64> seqs;
    for (qint64 seq = first; seq <= last; ++seq)
        seqs.append(seq);
    return seqs;
}

class ChatAroundViewTest : public StandinTest
{
protected:
    void SetUp() override
    {
        Session::shared();
        StandinTest::SetUp();
        ChatStore::resetForTesting();
        L::setCurrent(L::Language::En);
        signIn();
        // The handler reads m_script when a request comes in, not when the route is set, so a
        // change made after open() applies to the next page asked for.
        standin().route(aroundPath, [this](const Standin::Seen &seen) { return window(seen); });
    }
    void TearDown() override
    {
        // The page was built on a store taken from ChatStore, so it goes before the stores are
        // reset.
        m_page.reset();
        ChatStore::resetForTesting();
        // A project chat is remembered for the account; the next test starts without it.
        Defaults::remove(u"chat.projects.demo"_s);
        Transcript::settleForTesting();
        // Language, layout direction, skin and appearance outlive the fixture, so they are put
        // back here, or a Hebrew case would leave its language and direction to the next test.
        L::setCurrent(L::Language::En);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        StandinTest::TearDown();
    }

    // Plays the server for one request. For seq=50&before=20&after=20 and a count of 100 it sends
    // 30 to 70 with both flags true; near either end of the chat the window is cut short instead
    // of shifted.
    standin::Reply window(const Standin::Seen &seen)
    {
        const qint64 seq = seen.queryItem(u"seq"_s).toLongLong();
        const qint64 before = seen.queryItem(u"before"_s).toLongLong();
        // The overlap widens the far side of the window alone. For seq=30, after=0 and an overlap
        // of 5 the slice ends at 35, inside what the page already shows.
        const qint64 after = seen.queryItem(u"after"_s).toLongLong() + m_script.overlap;
        // Seqs start at 1, so asking for 20 before message 10 begins at 1, not at -10, and
        // has_earlier turns false.
        const qint64 first = std::max<qint64>(1, seq - before);
        const qint64 last = std::min(m_script.count, seq + after);
        QJsonArray messages;
        for (qint64 at = first; at <= last; ++at) {
            messages.append(message(at));
            // Doubles the asked message and no other, so a window of 41 seqs carries 42 entries.
            if (at == seq && m_script.repeat)
                messages.append(message(at));
        }
        return standin::Reply::json(200,
            {{u"messages"_s, messages}, {u"has_earlier"_s, m_script.earlier.value_or(first > 1)},
                {u"has_later"_s, m_script.later.value_or(last < m_script.count)}});
    }

    // Builds and shows the page; its first request needs no further call. The returned reference
    // holds until m_page is replaced or reset. At 600 pixels high the usual window of 41 rows has
    // to scroll, which the centring test relies on.
    ChatAroundView &open(qint64 seq, std::optional<qint64> task = std::nullopt)
    {
        m_page = std::make_unique<ChatAroundView>(ChatStore::shared(), seq, task);
        m_page->resize(520, 600);
        m_page->show();
        return *m_page;
    }

    // Serves after open() and after a click alike: following a click the old rows are still there,
    // so it is paging() that makes it wait. A failed first load leaves no rows and would run this
    // into its timeout, which is why the failure tests wait for failed().
    bool loaded()
    {
        return waitUntil([&] { return !m_page->rows().isEmpty() && !m_page->paging(); });
    }

    // Gives null for a name that isn't there, which some tests check for on purpose.
    template <typename T = QWidget> T *find(const QString &name) { return m_page->findChild<T *>(name); }

    // False for a widget that is missing as well as for one that is hidden, so a test needn't care
    // which way the page removes a button. The page itself has to be shown, since isVisible() is
    // false for a child of a hidden window.
    bool shown(const QString &name)
    {
        QWidget *widget = find(name);
        return widget && widget->isVisible();
    }

    Script m_script;
    std::unique_ptr<ChatAroundView> m_page;
};

TEST_F(ChatAroundViewTest, FirstWindowFramesAndCentresTheHit)
{
    // The window ends at 70 of 100, so the computed flag would be true. Forcing it to false shows
    // that the later button follows the reply's flag.
    m_script.later = false;
    ChatAroundView &page = open(50);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(seqsOf(page.rows()), range(30, 70));
    const Standin::Seen asked = standin().last(aroundPath);
    EXPECT_EQ(asked.query, u"seq=50&before=20&after=20"_s);
    EXPECT_TRUE(shown(u"around.earlier"_s));
    EXPECT_FALSE(shown(u"around.later"_s));
    EXPECT_FALSE(shown(u"around.loading"_s));

    TaskThreadRow *hit = page.hitRow();
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->framed());
    EXPECT_EQ(hit->author(), u"Assistant"_s);
    // Checks both directions at once: the hit is framed and no other row is.
    for (TaskThreadRow *row : page.findChildren<TaskThreadRow *>())
        EXPECT_EQ(row->framed(), row == hit) << row->content().text.toStdString();

    // Centred once, after the window is laid out: the hit's middle is the viewport's middle.
    auto *scroll = find<QScrollArea>(u"around.scroll"_s);
    ASSERT_NE(scroll, nullptr);
    QWidget *item = find(u"around.hit"_s);
    ASSERT_NE(item, nullptr);
    // Subtracting the scroll value turns the item's place in the content into its place in the
    // viewport. An item at y 1000, 60 high, with the bar at 730 has its middle at 300, the middle
    // of a viewport 600 high.
    const auto middleOff = [&] {
        const int middle = item->y() + item->height() / 2 - scroll->verticalScrollBar()->value();
        return std::abs(middle - scroll->viewport()->height() / 2);
    };
    // Scrolling happens after layout, so it is waited for. The value above 0 rules out a page that
    // hasn't scrolled yet, and one pixel of slack covers the halves lost in integer division.
    EXPECT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->value() > 0 && middleOff() <= 1; }));
}

TEST_F(ChatAroundViewTest, EarlierPagePutsOnlyNewMessagesInFrontAndKeepsLater)
{
    m_script.later = false;
    ChatAroundView &page = open(50);
    ASSERT_TRUE(loaded());
    auto *scroll = find<QScrollArea>(u"around.scroll"_s);
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->value() > 0; }));

    // 20 messages of which the 5 after 29 are already shown; the reply's later flag differs.
    m_script.overlap = 5;
    // From here the script answers the second request: 10 to 35, of which 30 to 35 are on the page
    // already, so 10 to 29 are what may be added. Its has_later is true while the page holds
    // false, and its has_earlier is false although 10 isn't the start of the chat.
    m_script.later = true;
    m_script.earlier = false;
    auto *earlier = find<QAbstractButton>(u"around.earlier"_s);
    ASSERT_NE(earlier, nullptr);
    earlier->click();
    // Paging starts within the click itself. loaded() depends on this, and the disabled button
    // keeps a second click from asking for the same page again.
    EXPECT_TRUE(page.paging());
    EXPECT_FALSE(earlier->isEnabled());
    ASSERT_TRUE(loaded());
    // The page asks from its first shown seq with nothing after it, so the anchor, 30, comes back
    // in the reply and has to be dropped as a repeat.
    EXPECT_EQ(standin().last(aroundPath).query, u"seq=30&before=20&after=0"_s);
    EXPECT_EQ(seqsOf(page.rows()), range(10, 70));
    EXPECT_FALSE(page.hasEarlier());
    EXPECT_FALSE(page.hasLater()); // not asked for in that direction
    EXPECT_FALSE(shown(u"around.earlier"_s));
    EXPECT_FALSE(shown(u"around.later"_s));
}

TEST_F(ChatAroundViewTest, LaterPageNeverHidesTheEarlierButton)
{
    ChatAroundView &page = open(50);
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(page.hasEarlier());
    ASSERT_TRUE(page.hasLater());

    // The mirror of the earlier page: the reply to seq=70&before=0 brings 70 to 90 and claims
    // there is nothing earlier. The page must keep its own earlier flag, since this request said
    // nothing about that side.
    m_script.earlier = false;
    find<QAbstractButton>(u"around.later"_s)->click();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(standin().last(aroundPath).query, u"seq=70&before=0&after=20"_s);
    EXPECT_EQ(seqsOf(page.rows()), range(30, 90));
    EXPECT_TRUE(page.hasEarlier());
    EXPECT_TRUE(shown(u"around.earlier"_s));
    EXPECT_TRUE(shown(u"around.later"_s));

    // A failing page changes nothing and gives the button back.
    standin().answer(aroundPath, 500, R"({"detail":"busy"})", "application/json", 1);
    auto *later = find<QAbstractButton>(u"around.later"_s);
    later->click();
    // A failure leaves the rows as they were, so the end of paging is the sign that the reply was
    // handled.
    ASSERT_TRUE(waitUntil([&] { return !page.paging(); }));
    EXPECT_EQ(seqsOf(page.rows()), range(30, 90));
    EXPECT_TRUE(later->isEnabled());
    EXPECT_TRUE(later->isVisible());
    // The missing text belongs to a first load that fails. Once rows are shown, a failed page must
    // not replace them with it.
    EXPECT_FALSE(shown(u"around.missing"_s));
}

TEST_F(ChatAroundViewTest, RepeatedSeqInOneWindowIsShownOnce)
{
    m_script.repeat = true;
    ChatAroundView &page = open(50);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(seqsOf(page.rows()), range(30, 70));
    // Two widgets of this name would make hitRow() and the centring ambiguous, so the widget is
    // counted as well as the seq.
    EXPECT_EQ(page.findChildren<QWidget *>(u"around.hit"_s).size(), 1);
}

TEST_F(ChatAroundViewTest, ThreadButtonsOpenTheirTasks)
{
    // The task is handed to the page along with the seq; it is this argument that brings the
    // button at the top, as HitWithoutTaskHasNoToolbarButton shows for the same message.
    ChatAroundView &page = open(50, 7);
    ASSERT_TRUE(loaded());
    QSignalSpy opened(&page, &ChatAroundView::openTask);

    auto *top = find<QAbstractButton>(u"around.thread"_s);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->accessibleName(), u"Whole thread of task #7"_s);
    // The hit's own task is offered at the top only; its neighbours on the task keep theirs.
    EXPECT_EQ(find(u"around.rowthread.50"_s), nullptr);
    auto *neighbour = find<QAbstractButton>(u"around.rowthread.49"_s);
    auto *other = find<QAbstractButton>(u"around.rowthread.44"_s);
    ASSERT_TRUE(neighbour && other);
    top->click();
    neighbour->click();
    other->click();
    // The spy records emissions in the order of the clicks, so each entry can be matched to its
    // button: 7 from the top, 7 from row 49 and 9 from row 44.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0][0].toLongLong(), 7);
    EXPECT_EQ(opened[1][0].toLongLong(), 7);
    EXPECT_EQ(opened[2][0].toLongLong(), 9);
}

TEST_F(ChatAroundViewTest, HitWithoutTaskHasNoToolbarButton)
{
    open(50);
    ASSERT_TRUE(loaded());
    EXPECT_EQ(find(u"around.thread"_s), nullptr);
    // Message 50 still carries task 7 in the reply. With no task given to the page, its row keeps
    // the thread button that would otherwise move to the top.
    EXPECT_NE(find(u"around.rowthread.50"_s), nullptr);
}

TEST_F(ChatAroundViewTest, AProjectChatAsksInItsOwnConversation)
{
    // window() ignores the conversation, so the same rows come back; what matters is that both
    // project items follow the usual ones in the query.
    m_page = std::make_unique<ChatAroundView>(ChatStore::project(5), 50, std::nullopt);
    m_page->show();
    ASSERT_TRUE(loaded());
    EXPECT_EQ(standin().last(aroundPath).query,
        u"seq=50&before=20&after=20&conversation_id=project:5&project_id=5"_s);
}

// ---- the searched phrase

struct PhraseCase
{
    // Becomes the last part of the test's name, so it has to be unique within its suite and free
    // of spaces.
    const char *name;
    QString text; // of the found message
    QString phrase;
    // Cut from the shown text, so these keep that text's own case, accents and points and can
    // differ from the phrase in letters and in length.
    QStringList marked; // what the marks cover, in order
};

class AroundPhrase : public ChatAroundViewTest, public testing::WithParamInterface<PhraseCase>
{
};

// The found message marks the phrase the hits were searched for, as the hit rows do; its
// neighbours mark nothing.
TEST_P(AroundPhrase, IsMarkedInTheFoundMessageOnly)
{
    const PhraseCase &row = GetParam();
    // Replaces the fixture's route for this test. Message 49 gets the same text as the hit, so its
    // lack of marks can't come from lacking the phrase. Both flags are false, as no paging is
    // needed.
    standin().route(aroundPath, [&row](const Standin::Seen &) {
        QJsonArray messages {message(49), message(50), message(51)};
        // Reading from a QJsonArray gives a copy, so the changed object has to be written back.
        QJsonObject found = messages[1].toObject();
        found.insert(u"text"_s, row.text);
        messages[1] = found;
        QJsonObject neighbour = messages[0].toObject();
        neighbour.insert(u"text"_s, row.text);
        messages[0] = neighbour;
        return standin::Reply::json(
            200, {{u"messages"_s, messages}, {u"has_earlier"_s, false}, {u"has_later"_s, false}});
    });
    m_page = std::make_unique<ChatAroundView>(ChatStore::shared(), 50, std::nullopt, row.phrase);
    m_page->resize(520, 600);
    m_page->show();
    ASSERT_TRUE(loaded());
    TaskThreadRow *hit = m_page->hitRow();
    ASSERT_NE(hit, nullptr);
    // Marks count their start and length in this text, not in the message's Markdown source.
    // Cutting them out of the source would land on the wrong letters in the throughMarkup case.
    const QString shown = hit->text()->selectable();
    QStringList marked;
    for (const DirectedText::Mark &mark : hit->text()->marks())
        marked.append(shown.mid(mark.start, mark.length));
    EXPECT_EQ(marked, row.marked);
    // The marks are drawn: the text looks otherwise without them.
    const QImage withMarks = hit->text()->grab().toImage();
    const QList<DirectedText::Mark> kept = hit->text()->marks();
    hit->text()->setMarks({});
    // The picture must change exactly when marks were expected. In the absent and noPhrase cases
    // removing an empty list changes nothing, so there the two pictures have to be equal.
    EXPECT_EQ(hit->text()->grab().toImage() != withMarks, !row.marked.isEmpty());
    hit->text()->setMarks(kept);
    auto *neighbour = find(u"around.row.49"_s)->findChild<TaskThreadRow *>();
    ASSERT_NE(neighbour, nullptr);
    EXPECT_TRUE(neighbour->text()->marks().isEmpty());
}

// Matching ignores case, accents and Hebrew points: "cafe" marks "CAFÉ", and the unpointed phrase
// marks the pointed word whole, so that mark is longer than the phrase.
INSTANTIATE_TEST_SUITE_P(Phrases, AroundPhrase,
    testing::Values(PhraseCase {"plain", u"Send the invoice today"_s, u"invoice"_s, {u"invoice"_s}},
        PhraseCase {
            "everyOccurrence", u"Invoice one, invoice two"_s, u"invoice"_s, {u"Invoice"_s, u"invoice"_s}},
        PhraseCase {"accentsAndCase", u"Le CAFÉ du coin"_s, u"cafe"_s, {u"CAFÉ"_s}},
        PhraseCase {"hebrewPoints", u"שָׁלוֹם לכולם"_s, u"שלום"_s, {u"שָׁלוֹם"_s}},
        PhraseCase {"throughMarkup", u"The **roof** quote"_s, u"roof"_s, {u"roof"_s}},
        PhraseCase {"absent", u"Nothing here"_s, u"roof"_s, {}},
        PhraseCase {"noPhrase", u"Send the invoice"_s, QString(), {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- a first load that fails

struct FailCase
{
    const char *name;
    int status;
    QByteArray body;
};

class AroundFailure : public ChatAroundViewTest, public testing::WithParamInterface<FailCase>
{
};

TEST_P(AroundFailure, LeavesThePageOnTheMissingText)
{
    // Set before the page is opened, so it is the first load that meets this answer.
    standin().answer(aroundPath, GetParam().status, GetParam().body);
    ChatAroundView &page = open(50);
    ASSERT_TRUE(waitUntil([&] { return page.failed(); }));
    auto *missing = find<QLabel>(u"around.missing"_s);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->text(), u"This message is no longer available."_s);
    EXPECT_FALSE(shown(u"around.loading"_s));
    EXPECT_FALSE(shown(u"around.earlier"_s));
    EXPECT_TRUE(page.rows().isEmpty());
}

// A status of 200 isn't enough: a missing flag, null in place of the list and a body that isn't
// JSON all end on the same text as a 404.
INSTANTIATE_TEST_SUITE_P(Replies, AroundFailure,
    testing::Values(FailCase {"not_found", 404, R"({"error":"not_found","detail":"No such message."})"},
        FailCase {"server_error", 500, R"({"detail":"broken"})"},
        FailCase {"missing_flag", 200, R"({"messages":[],"has_earlier":false})"},
        FailCase {"null_messages", 200, R"({"messages":null,"has_earlier":false,"has_later":false})"},
        FailCase {"not_json", 200, "<html>"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- task numbers

struct TaskCase
{
    const char *name;
    std::optional<QString> taskNo;
    std::optional<qint64> expected;
};

class AroundTaskNumber : public testing::TestWithParam<TaskCase>
{
};

// Works on a bare message, so the suite derives from testing::TestWithParam and starts no server.
TEST_P(AroundTaskNumber, ReadsAWholeNumberAboveZero)
{
    ChatMessage said;
    said.taskNo = GetParam().taskNo;
    EXPECT_EQ(ChatAroundView::taskOf(said), GetParam().expected);
}

// A leading plus is accepted, so "+7" gives 7. A number with trailing letters is refused whole,
// not read as 12, and an empty string counts the same as no task number.
INSTANTIATE_TEST_SUITE_P(Values, AroundTaskNumber,
    testing::Values(TaskCase {"plain", u"12"_s, 12}, TaskCase {"plus", u"+7"_s, 7},
        TaskCase {"zero", u"0"_s, std::nullopt}, TaskCase {"negative", u"-3"_s, std::nullopt},
        TaskCase {"letters", u"12a"_s, std::nullopt}, TaskCase {"empty", u""_s, std::nullopt},
        TaskCase {"sign_only", u"+"_s, std::nullopt}, TaskCase {"absent", std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- how it looks

class AroundShots : public ChatAroundViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(AroundShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"around"_s, dataFolder() + u"/shots"_s);

    auto *page = new ChatAroundView(ChatStore::shared(), 50, 7);
    PageStack stack(new QWidget, u"Search"_s, u"search"_s);
    stack.push(page, page->title(), u"around"_s);
    stack.resize(560, 760);
    stack.show();
    // 41 rows are the full window, 30 to 70; a grab taken earlier would show the page still
    // loading.
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 41; }));
    QTest::qWait(220); // the rows' pictures settle
    shots.save(stack, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, AroundShots,
    testing::Values(ShotCase {"en", L::Language::En, false}, ShotCase {"he", L::Language::He, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace chat_around_view_test_file
