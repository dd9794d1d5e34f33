#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "support/printers.h"
#include "system/board/board_notes.h"

using namespace Qt::StringLiterals;

namespace board_target_menu_test {

namespace {

const QString longTitle = u"A title that is longer than forty characters, surely"_s;

// `live` live lane agents #1, #2, …, with a sleeping lane and a developer between them that the
// menu must leave out.
QList<BoardAgent> boardOf(int live)
{
    QList<BoardAgent> agents;
    for (int i = 1; i <= live; ++i) {
        BoardAgent agent;
        agent.id = u"task:"_s + QString::number(i);
        agent.kind = u"lane"_s;
        agent.live = true;
        agent.taskId = i;
        agent.title = longTitle;
        agents.append(agent);
        if (i % 7 == 0) {
            BoardAgent asleep = agent;
            asleep.id += u"z"_s;
            asleep.live = false;
            agents.append(asleep);
            BoardAgent developer = agent;
            developer.id += u"d"_s;
            developer.kind = u"developer"_s;
            agents.append(developer);
        }
    }
    return agents;
}

QString itemOf(int task)
{
    return u"#"_s + QString::number(task) + u" · A title that is longer than forty charac"_s;
}

std::unique_ptr<NotesCard> cardOf(const QList<BoardAgent> &agents)
{
    auto card = std::make_unique<NotesCard>(std::nullopt, []() -> QCoro::Task<> { co_return; });
    card->setBoard({}, agents, {u"note"_s});
    return card;
}

QMenu *targets(const NotesCard &card)
{
    return card.findChild<QToolButton *>(u"board.note.target"_s)->menu();
}

struct Walk
{
    QStringList items; // every agent item, in the order the menus list them
    qsizetype widestGroup = 0; // the most entries of any submenu
    int madeEarly = 0; // submenus that held items before they were opened
};

// Opens every submenu as the owner would, depth first.
void walk(QMenu *menu, Walk &into)
{
    for (QAction *action : menu->actions()) {
        QMenu *group = action->menu();
        if (!group) {
            into.items.append(action->text());
            continue;
        }
        if (!group->actions().isEmpty())
            ++into.madeEarly;
        Q_EMIT group->aboutToShow();
        into.widestGroup = std::max(into.widestGroup, group->actions().size());
        walk(group, into);
    }
}

struct MenuCase
{
    const char *name;
    int live;
    qsizetype topEntries; // "Everyone", the first agents, then the groups of the rest
};

class AddresseeMenu : public testing::TestWithParam<MenuCase>
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
};

// A board of thousands of live agents once made a menu item for every one on every poll.
TEST_P(AddresseeMenu, StaysShortAndReachesEveryLiveLaneAgentInOrder)
{
    const auto card = cardOf(boardOf(GetParam().live));
    QMenu *menu = targets(*card);
    EXPECT_EQ(menu->actions().size(), GetParam().topEntries);
    Walk walked;
    walk(menu, walked);
    EXPECT_EQ(walked.madeEarly, 0);
    EXPECT_LE(walked.widestGroup, BoardNotes::perMenu);
    QStringList expected {u"Everyone"_s};
    for (int i = 1; i <= GetParam().live; ++i)
        expected.append(itemOf(i));
    EXPECT_EQ(walked.items, expected);
}

INSTANTIATE_TEST_SUITE_P(Boards, AddresseeMenu,
    testing::Values(MenuCase {"none", 0, 1}, MenuCase {"one", 1, 2}, MenuCase {"aMenuFull", 30, 31},
        MenuCase {"oneMore", 31, 32}, MenuCase {"thirtyGroupsOfThirty", 930, 61},
        MenuCase {"groupsOfGroups", 2000, 34}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(AddresseeMenuGroups, AreNamedByTheirFirstAndLastAgentAndChooseAsTheFlatMenuDoes)
{
    L::setCurrent(L::Language::En);
    const auto card = cardOf(boardOf(2000));
    const QList<QAction *> top = targets(*card)->actions();
    ASSERT_EQ(top.size(), 34);
    EXPECT_EQ(top[31]->text(), u"#31 – #930"_s);
    EXPECT_EQ(top[32]->text(), u"#931 – #1830"_s);
    EXPECT_EQ(top[33]->text(), u"#1831 – #2000"_s);
    QMenu *last = top[33]->menu();
    Q_EMIT last->aboutToShow();
    QMenu *inner = last->actions().last()->menu();
    ASSERT_TRUE(inner);
    EXPECT_EQ(last->actions().last()->text(), u"#1981 – #2000"_s);
    Q_EMIT inner->aboutToShow();
    ASSERT_EQ(inner->actions().size(), 20);
    inner->actions().last()->trigger();
    EXPECT_EQ(card->target(), u"task:2000"_s);
    EXPECT_EQ(card->findChild<QToolButton *>(u"board.note.target"_s)->text(), u"#2000"_s);
}

// The board polls every few seconds: an unchanged list must not close the group the owner has
// open, and a changed one must not leave the old groups behind.
TEST(AddresseeMenuGroups, SurviveAPollWithTheSameAgentsAndGoWithAChangedList)
{
    L::setCurrent(L::Language::En);
    QList<BoardAgent> agents = boardOf(100);
    const auto card = cardOf(agents);
    QMenu *menu = targets(*card);
    const QList<QAction *> before = menu->actions();
    QPointer<QMenu> group = before.last()->menu();
    ASSERT_TRUE(group);
    Q_EMIT group->aboutToShow();
    const qsizetype items = group->actions().size();
    card->setBoard({}, agents, {u"note"_s});
    EXPECT_EQ(menu->actions(), before);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->actions().size(), items);

    agents.last().title = u"Another title"_s;
    card->setBoard({}, agents, {u"note"_s});
    EXPECT_FALSE(group);
    EXPECT_EQ(menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 3);
    Walk walked;
    walk(menu, walked);
    EXPECT_EQ(walked.items.last(), u"#100 · Another title"_s);
}

} // namespace

} // namespace board_target_menu_test
