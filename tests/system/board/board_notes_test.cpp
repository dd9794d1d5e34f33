#include <QScrollBar>
#include <QScrollArea>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/pill.h"
#include "support/printers.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "system/board/board_agent_card.h"
#include "system/board/board_detail.h"
#include "system/board/board_notes.h"
#include "system/board/board_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace board_notes_test {

namespace {

const QString notesPath = u"webapi/agents-board/notes"_s;

BoardNote noteOf(const QString &id, const QString &from, const QString &to)
{
    // The text is made from the id and the time is fixed, so notes differ only in what a test
    // passes in.
    return {id, 1766000000, from, to, u"note"_s, u"text "_s + id};
}

BoardAgent agentOf(
    const QString &id, const QString &kind, bool live, std::optional<qint64> task = std::nullopt)
{
    BoardAgent agent;
    agent.id = id;
    agent.kind = kind;
    agent.live = live;
    agent.taskId = task;
    // Longer than forty characters, so that the addressee menu has to cut it.
    agent.title = u"A title that is longer than forty characters, surely"_s;
    agent.status = u"running"_s;
    return agent;
}

QStringList ids(const QList<BoardNote> &notes)
{
    QStringList out;
    for (const BoardNote &note : notes)
        out.append(note.id);
    return out;
}

TEST(BoardNotes, TheLastThirtyInTheServersOrder)
{
    QList<BoardNote> notes;
    // One more than is shown: ids 0 to 30 go in, and the oldest, 0, must fall out while the order
    // stays.
    for (int i = 0; i < 31; ++i)
        notes.append(noteOf(QString::number(i), u"owner"_s, u"all"_s));
    const QList<BoardNote> shown = BoardNotes::shown(notes, std::nullopt);
    ASSERT_EQ(shown.size(), 30);
    EXPECT_EQ(shown.first().id, u"1"_s);
    EXPECT_EQ(shown.last().id, u"30"_s);
}

TEST(BoardNotes, OnADetailOnlyTheNotesThatConcernTheAgent)
{
    // For task:12, "a" comes from one of its parts, "b" is sent to it and "c" goes to everyone.
    // "d" concerns other addresses, and "e" comes from task:120, which only begins with the same
    // characters.
    const QList<BoardNote> notes {noteOf(u"a"_s, u"task:12/explorer"_s, u"task:7"_s),
        noteOf(u"b"_s, u"task:7"_s, u"task:12"_s), noteOf(u"c"_s, u"task:3"_s, u"all"_s),
        noteOf(u"d"_s, u"owner"_s, u"task:7"_s), noteOf(u"e"_s, u"task:120"_s, u"owner"_s)};
    EXPECT_EQ(ids(BoardNotes::shown(notes, u"task:12"_s)), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
}

struct NameCase
{
    const char *name;
    QString address;
    L::Language language;
    QString shown;
};

class BoardNoteName : public testing::TestWithParam<NameCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(BoardNoteName, AddressesReadAsNames)
{
    L::setCurrent(GetParam().language);
    // The agent task:7 carries task number 70, so a test can tell a name taken from the board
    // (#70) from one read off the address (#7).
    const QList<BoardAgent> agents {
        agentOf(u"task:7"_s, u"lane"_s, true, 70), agentOf(u"dev"_s, u"developer"_s, true)};
    EXPECT_EQ(BoardNotes::name(GetParam().address, agents), GetParam().shown);
}

// An agent not on the board falls back to the number in its address. Empty pieces around a slash
// are dropped, so "/x" reads "x" and "///" reads as nothing.
INSTANTIATE_TEST_SUITE_P(Rows, BoardNoteName,
    testing::Values(NameCase {"task_off_board", u"task:12"_s, L::Language::En, u"#12"_s},
        NameCase {"task_with_part", u"task:12/explorer"_s, L::Language::En, u"#12 · explorer"_s},
        NameCase {"agent_on_board", u"task:7"_s, L::Language::En, u"#70"_s},
        NameCase {"agent_on_board_with_part", u"dev/runner"_s, L::Language::Ru, u"Разработчик · runner"_s},
        NameCase {"leading_slash", u"/x"_s, L::Language::En, u"x"_s},
        NameCase {"slash", u"/"_s, L::Language::En, u""_s},
        NameCase {"slashes", u"///"_s, L::Language::En, u""_s},
        NameCase {"empty", u""_s, L::Language::En, u""_s},
        NameCase {"owner_en", u"owner"_s, L::Language::En, u"Owner"_s},
        NameCase {"owner_he", u"owner"_s, L::Language::He, u"הבעלים"_s},
        NameCase {"owner_ru", u"owner"_s, L::Language::Ru, u"Владелец"_s},
        NameCase {"all_en", u"all"_s, L::Language::En, u"Everyone"_s},
        NameCase {"all_he", u"all"_s, L::Language::He, u"כולם"_s},
        NameCase {"all_ru", u"all"_s, L::Language::Ru, u"Все"_s}),
    [](const auto &row) { return std::string(row.param.name); });

class NotesCardTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The card goes first, while the base fixture is still whole.
        card.reset();
        SignedInTest::TearDown();
    }
    NotesCard &make(std::optional<QString> fixed = std::nullopt)
    {
        // Stands in for the board's reload and only counts. It captures the fixture and not the
        // card, so it can still run after the card is gone.
        card = std::make_unique<NotesCard>(fixed, [this]() -> QCoro::Task<> {
            ++reloads;
            co_return;
        });
        // Of the three agents one is a live lane, one a lane that is not live and one live but not
        // a lane, which is what the menu test relies on.
        card->setBoard({noteOf(u"1"_s, u"owner"_s, u"all"_s)},
            {agentOf(u"task:7"_s, u"lane"_s, true, 7), agentOf(u"task:8"_s, u"lane"_s, false, 8),
                agentOf(u"dev"_s, u"developer"_s, true)},
            {u"note"_s, u"question"_s});
        card->resize(600, 500);
        card->show();
        return *card;
    }
    template <typename T> T *find(const QString &id) const { return card->findChild<T *>(id); }
    void write(const QString &text) { find<QPlainTextEdit>(u"board.note.text"_s)->setPlainText(text); }
    QJsonObject lastPost() { return QJsonDocument::fromJson(standin().last(notesPath).body).object(); }

    std::unique_ptr<NotesCard> card;
    int reloads = 0;
};

TEST_F(NotesCardTest, TheAddresseeMenuOffersOnlyLiveLaneAgents)
{
    make();
    const QList<QAction *> items = find<QToolButton>(u"board.note.target"_s)->menu()->actions();
    // Everyone and task:7: task:8 is not live, and dev is a developer, not a lane.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), u"Everyone"_s);
    // The title is cut after its fortieth character, in the middle of a word and with no ellipsis.
    EXPECT_EQ(items[1]->text(), u"#7 · A title that is longer than forty charac"_s);
    items[1]->trigger();
    EXPECT_EQ(card->target(), u"task:7"_s);
}

TEST_F(NotesCardTest, AnEmptyKindsListLeavesTheFaceNote)
{
    make();
    // With no kinds the menu is empty, but the button must still show a kind, and that is the
    // note.
    card->setBoard({}, {}, {});
    EXPECT_TRUE(find<QToolButton>(u"board.note.kind"_s)->menu()->actions().isEmpty());
    EXPECT_EQ(find<QToolButton>(u"board.note.kind"_s)->findChild<Pill *>()->text(), u"Note"_s);
}

TEST_F(NotesCardTest, SendsTheTrimmedTextAndReloadsOnlyAfterOk)
{
    make();
    auto *send = find<QToolButton>(u"board.note.send"_s);
    // Blank space alone counts as no text, so there is nothing to send.
    write(u"  \n "_s);
    EXPECT_FALSE(send->isEnabled());
    write(u"  hello\n "_s);
    EXPECT_TRUE(send->isEnabled());
    send->click();
    // Sending starts within the click itself, before the event loop runs again.
    EXPECT_TRUE(card->sending());
    ASSERT_TRUE(waitUntil([&] { return !card->sending(); }));
    EXPECT_EQ(
        lastPost(), (QJsonObject {{u"text"_s, u"hello"_s}, {u"to"_s, u"all"_s}, {u"kind"_s, u"note"_s}}));
    // The text is cleared and the board reloaded once, both only because the reply said ok.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(card->text().isEmpty());
    EXPECT_TRUE(card->failure().isEmpty());
}

struct RefusalCase
{
    const char *name;
    int status;
    QByteArray body;
    QString failure;
};

class NotesRefusal : public NotesCardTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(NotesRefusal, KeepsTheTextAndSaysWhy)
{
    // A card made with a fixed addressee sends to it, as the check on "to" below shows.
    make(u"task:7"_s);
    standin().answer(notesPath, GetParam().status, GetParam().body, "application/json", 1);
    write(u"keep me"_s);
    find<QToolButton>(u"board.note.send"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !card->sending(); }));
    EXPECT_EQ(card->failure(), GetParam().failure);
    // After a refusal the text stays, so it can be sent again without being typed anew.
    EXPECT_EQ(card->text(), u"keep me"_s);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(lastPost().value(u"to"_s), u"task:7"_s);
    // The failure clears when the next send starts.
    standin().delay(notesPath, 300, 1);
    find<QToolButton>(u"board.note.send"_s)->click();
    // The reply is held back 300 ms, so the failure was cleared by the start of the send and not
    // by its success.
    EXPECT_TRUE(card->failure().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !card->sending(); }));
}

// Only a true boolean in "ok" counts as saved: a missing key or the number 1 gives the general
// message. A reply with status 200 gives its "error" as the reason, while with status 500 the
// "detail" is shown, even though an "error" is there too.
INSTANTIATE_TEST_SUITE_P(Rows, NotesRefusal,
    testing::Values(
        RefusalCase {"refused", 200, R"({"ok":false,"error":"Agent is busy"})", u"Agent is busy"_s},
        RefusalCase {"empty_object", 200, "{}", u"The note was not saved."_s},
        RefusalCase {"ok_as_number", 200, R"({"ok":1})", u"The note was not saved."_s},
        RefusalCase {
            "server_failure", 500, R"({"error":"x","detail":"Notes are resting"})", u"Notes are resting"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// A send outlives its card: the reply lands on nothing and nothing crashes.
TEST_F(NotesCardTest, ASendOutlivesItsCard)
{
    // Made before the send, so that it is already listening when the reply comes.
    const RepliesReceived replies;
    make();
    standin().delay(notesPath, 200, 1);
    write(u"late"_s);
    find<QToolButton>(u"board.note.send"_s)->click();
    // Destroyed while the reply is still 200 ms away.
    card.reset();
    ASSERT_TRUE(waitUntil([&] { return standin().answered(notesPath) >= 1; }));
    // Everything the send does with its reply, the reload included, has run once the reply has
    // been handed on.
    ASSERT_TRUE(replies.waitFor(notesPath));
    // The note was saved, so the board is reloaded even though its card is gone.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(standin().count(notesPath), 1);
}

QJsonObject sub(int i, bool working)
{
    return {{u"id"_s, u"s%1"_s.arg(i)}, {u"type"_s, u"t"_s}, {u"description"_s, u"d"_s},
        {u"state"_s, working ? u"working"_s : u"done"_s}};
}

QByteArray boardWith(bool withAgent, int subs, int working)
{
    QJsonArray list;
    // The first sub-agents are the working ones: with 9 and 2, s0 and s1 work and the other seven
    // are done.
    for (int i = 0; i < subs; ++i)
        list.append(sub(i, i < working));
    QJsonArray agents;
    // Without the agent the list is empty but the notes stay, as when an agent leaves the board.
    if (withAgent)
        agents.append(QJsonObject {{u"id"_s, u"task:12"_s}, {u"kind"_s, u"lane"_s}, {u"task_id"_s, 12},
            {u"title"_s, u"Nine helpers"_s}, {u"status"_s, u"running"_s}, {u"live"_s, true},
            {u"subagents"_s, list}});
    // Note n1 goes from the owner to task:7 and must not appear on task:12's detail; n2 comes from
    // a part of task:12 and must.
    const QJsonObject body {{u"at"_s, 1}, {u"agents"_s, agents},
        {u"notes"_s,
            QJsonArray {QJsonObject {{u"id"_s, u"n1"_s}, {u"ts"_s, 1766000000}, {u"from"_s, u"owner"_s},
                            {u"to"_s, u"task:7"_s}, {u"kind"_s, u"note"_s}, {u"text"_s, u"not for 12"_s}},
                QJsonObject {{u"id"_s, u"n2"_s}, {u"ts"_s, 1766000000}, {u"from"_s, u"task:12/explorer"_s},
                    {u"to"_s, u"all"_s}, {u"kind"_s, u"question"_s}, {u"text"_s, u"for 12"_s}}}},
        {u"links"_s, QJsonArray {}},
        {u"counts"_s, QJsonObject {{u"working"_s, 1}, {u"subagents_working"_s, 0}, {u"notes_today"_s, 2}}},
        {u"kinds"_s, QJsonArray {u"note"_s}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

class AgentDetailTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The view goes first, then the stored tab is removed so that the next test does not start
        // on it.
        view.reset();
        Defaults::remove(AgentsBoardView::tabKey);
        SignedInTest::TearDown();
    }
    AgentDetail *openDetail()
    {
        // Stored before the view is made, so that it opens on the agents tab, where the cards are.
        Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
        view = std::make_unique<AgentsBoardView>();
        view->resize(720, 1400);
        view->show();
        // The cards are placed from the event loop once the board has come.
        if (!waitUntil([&] { return view->findChild<QWidget *>(u"board.agent.task:12"_s) != nullptr; }))
            return nullptr;
        // The card is looked up as a plain QWidget by name; the cast holds only as long as it is a
        // QAbstractButton. If it never appears, the function returns null and the caller has to
        // assert on that.
        static_cast<QAbstractButton *>(view->findChild<QWidget *>(u"board.agent.task:12"_s))->click();
        return view->detail();
    }
    std::unique_ptr<AgentsBoardView> view;
};

TEST_F(AgentDetailTest, AllSubAgentsInFullAndOnlyItsNotes)
{
    standin().setPage(u"webapi/agents-board"_s, boardWith(true, 9, 2));
    AgentDetail *detail = openDetail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->windowModality(), Qt::WindowModal);
    // The card inside the detail shows five rows and sums up the rest, 9 - 5 = 4, while the
    // section below lists all nine.
    EXPECT_EQ(detail->findChild<AgentCard *>()->findChildren<SubRow *>().size(), 5);
    EXPECT_EQ(
        detail->findChild<AgentCard *>()->findChild<QLabel *>(u"board.card.more"_s)->text(), u"and 4 more"_s);
    EXPECT_EQ(detail->findChild<QWidget *>(u"board.detail.subs"_s)->findChildren<SubRow *>().size(), 9);
    // Counted from the sub-agents themselves: the reply's own "subagents_working" says 0.
    EXPECT_EQ(detail->findChild<Pill *>(u"board.detail.subs.working"_s)->text(), u"2 working"_s);
    // The notes stand below the sub-agents: their rows are made once scrolled near.
    auto *scroll = detail->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(waitUntil([&] {
        // Scrolled again on each try, because the maximum can grow as rows are made.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return detail->findChild<QWidget *>(u"board.note.n2"_s) != nullptr;
    }));
    // Asked only once n2 is there, so its absence is not just rows that have yet to be made.
    EXPECT_FALSE(detail->findChild<QWidget *>(u"board.note.n1"_s));
    EXPECT_EQ(detail->findChild<QLabel *>(u"board.note.fixed"_s)->text(), u"#12"_s);
}

TEST_F(AgentDetailTest, AnAgentThatLeavesShowsThePlaceholderAndComesBack)
{
    standin().setPage(u"webapi/agents-board"_s, boardWith(true, 3, 0));
    AgentDetail *detail = openDetail();
    ASSERT_TRUE(detail);
    // With nobody working the pill is hidden instead of saying 0.
    EXPECT_FALSE(detail->findChild<Pill *>(u"board.detail.subs.working"_s)->isVisible());
    // The page is swapped while the detail is open; the next load of the board brings the change,
    // and the same window has to follow it both ways.
    standin().setPage(u"webapi/agents-board"_s, boardWith(false, 0, 0));
    auto *gone = detail->findChild<QWidget *>(u"board.detail.gone"_s);
    ASSERT_TRUE(waitUntil([&] { return gone->isVisible(); }));
    EXPECT_TRUE(detail->findChild<QLabel *>(u"board.detail.title"_s)->text().isEmpty());
    standin().setPage(u"webapi/agents-board"_s, boardWith(true, 3, 0));
    ASSERT_TRUE(waitUntil([&] { return !gone->isVisible(); }));
    EXPECT_EQ(detail->findChild<QLabel *>(u"board.detail.title"_s)->text(), u"#12"_s);
}

class NotesShots : public AgentDetailTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(NotesShots, NotesCardAndDetail)
{
    SKIP_UNLESS_SHOTS();
    const Shots shots(GetParam(), u"board"_s, QString());
    // Does by hand what openDetail does, because the page is taller here and the notes card is
    // pictured before the detail opens over it.
    Defaults::set(AgentsBoardView::tabKey, u"agents"_s);
    view = std::make_unique<AgentsBoardView>();
    view->resize(760, 2900);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->findChild<QWidget *>(u"board.agent.task:12"_s) != nullptr; }));
    shots.save(*view->findChild<NotesCard *>(u"board.notes"_s), u"notes"_s);
    static_cast<QAbstractButton *>(view->findChild<QWidget *>(u"board.agent.task:12"_s))->click();
    ASSERT_TRUE(view->detail());
    view->detail()->resize(560, 1200);
    shots.save(*view->detail(), u"detail"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, NotesShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace board_notes_test
