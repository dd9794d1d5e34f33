#include "connect/machines/devices_view.h"
#include "connect/machines/machine_view.h"

#include <QAbstractButton>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/symbol_view.h"
#include "net/screen.h"
#include "connect/machines/add_machine_flow.h"
#include "connect/machines/lodestar_explainer.h"
#include "support/poll_turns.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace {

const QString fleetPath = u"webapi/lodestar/fleet"_s;

// Role and last-seen time are left unset and the label repeats the id, so a test changes just the
// fields it is about.
Machine machine(const QString &id, bool online)
{
    Machine made;
    made.id = id;
    made.label = id;
    made.online = online;
    made.enrolled = true;
    return made;
}

// The online machines come first: fleetOf(3, 1) gives m0 online, m1 and m2 offline. A total of 0
// gives an empty list.
QList<Machine> fleetOf(int total, int online)
{
    QList<Machine> machines;
    for (int i = 0; i < total; ++i)
        machines.append(machine(u"m"_s + QString::number(i), i < online));
    return machines;
}

// Role and last-seen time are written only when set. A role set to an empty string or a time of 0
// is still sent, which lets a test tell an empty value from one left out.
QJsonObject json(const Machine &machine)
{
    QJsonObject out {{u"id"_s, machine.id}, {u"label"_s, machine.label}, {u"os"_s, machine.os},
        {u"online"_s, machine.online}, {u"enrolled"_s, machine.enrolled}};
    if (machine.role)
        out.insert(u"role"_s, *machine.role);
    if (machine.lastSeen)
        out.insert(u"last_seen"_s, *machine.lastSeen);
    return out;
}

QByteArray body(const QList<Machine> &machines)
{
    QJsonArray devices;
    for (const Machine &machine : machines)
        devices.append(json(machine));
    return QJsonDocument(QJsonObject {{u"devices"_s, devices}}).toJson(QJsonDocument::Compact);
}

// One fleet size with its expected line in three languages; the name ends up in the test's name
// and has to be unique.
struct CountsCase
{
    const char *name;
    int total;
    int online;
    QString en, ru, he;
};

class DevicesCounts : public testing::TestWithParam<CountsCase>
{
protected:
    // The language is global. Without the reset the Hebrew set last in the test would carry over
    // to whatever runs next.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(DevicesCounts, InEveryLanguage)
{
    const CountsCase &row = GetParam();
    const QList<Machine> machines = fleetOf(row.total, row.online);
    L::setCurrent(L::Language::En);
    EXPECT_EQ(DevicesView::counts(machines), row.en);
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(DevicesView::counts(machines), row.ru);
    L::setCurrent(L::Language::He);
    EXPECT_EQ(DevicesView::counts(machines), row.he);
}

// The rows sit where the wording turns. For one machine English drops the plural, Russian goes
// from "Машин: N" to "1 машина", and Hebrew uses a word in place of the digit, separately for the
// total and for those online. Zero goes with the plural forms.
INSTANTIATE_TEST_SUITE_P(Rows, DevicesCounts,
    testing::Values(CountsCase {"none", 0, 0, u"0 machines · 0 online"_s, u"Машин: 0 · онлайн: 0"_s,
                        u"0 מכונות · 0 מחוברות"_s},
        CountsCase {"oneOffline", 1, 0, u"1 machine · 0 online"_s, u"1 машина · онлайн: 0"_s,
            u"מכונה אחת · 0 מחוברות"_s},
        CountsCase {"oneOnline", 1, 1, u"1 machine · 1 online"_s, u"1 машина · онлайн: 1"_s,
            u"מכונה אחת · אחת מחוברת"_s},
        CountsCase {"threeOneOnline", 3, 1, u"3 machines · 1 online"_s, u"Машин: 3 · онлайн: 1"_s,
            u"3 מכונות · אחת מחוברת"_s},
        CountsCase {"threeNoneOnline", 3, 0, u"3 machines · 0 online"_s, u"Машин: 3 · онлайн: 0"_s,
            u"3 מכונות · 0 מחוברות"_s}),
    [](const testing::TestParamInfo<CountsCase> &row) { return std::string(row.param.name); });

class DevicesViewTest : public SignedInTest
{
protected:
    void TearDown() override
    {
        // The stack with its polling page ends while the signed-in session still exists; the base
        // teardown follows.
        stack.reset();
        SignedInTest::TearDown();
    }

    // The page at the root of a stack, as the shell shows it.
    DevicesView &show()
    {
        auto *page = new DevicesView;
        stack = std::make_unique<PageStack>(page, DevicesView::title(), u"devices"_s);
        // High enough for the five demo cards at once. The list makes cards only in or near view,
        // so on a much lower page some lookups by id could find nothing.
        stack->resize(520, 1100);
        stack->show();
        return *page;
    }
    // The cast relies on show() having put a DevicesView at the root; before show() the result is
    // null.
    DevicesView *page() const { return stack ? static_cast<DevicesView *>(stack->root()) : nullptr; }
    bool settle() const
    {
        // Both conditions are needed: a load that fails ends without a value, and then this gives
        // false once the wait runs out. A test of a failing load has to wait for something else.
        const bool loaded = waitUntil([&] { return !page()->feed().loading() && page()->feed().value(); });
        // Lets posted layout and paint work run, so that sizes and visibility are up to date when
        // the test reads them.
        QCoreApplication::processEvents();
        return loaded;
    }
    // Null for an unknown id, and also for a machine whose card has not been made because its row
    // is far from view.
    MachineCard *card(const QString &id) const
    {
        return page()->findChild<MachineCard *>(u"machines.card."_s + id);
    }
    static bool shown(QWidget *widget) { return widget && widget->isVisible(); }
    static QString nameOn(MachineCard *card)
    {
        return card ? card->findChild<QLabel *>(u"machines.card.name"_s)->text() : u"<none>"_s;
    }
    // An empty result covers a missing card, a missing label and a hidden one alike. A test that
    // expects no line should also check something that proves the card is there, such as its name.
    static QString seenOn(MachineCard *card)
    {
        auto *seen = card ? card->findChild<QLabel *>(u"machines.card.seen"_s) : nullptr;
        return seen && seen->isVisible() ? seen->text() : QString();
    }
    static bool chevronOn(MachineCard *card)
    {
        return card && card->findChild<SymbolView *>(u"machines.card.chevron"_s)->isVisible();
    }
    // Empty both without a pill and with a hidden one, so the tests do not depend on which way the
    // card leaves it out.
    static QString roleOn(MachineCard *card)
    {
        auto *role = card ? card->findChild<Pill *>(u"machines.card.role"_s) : nullptr;
        return role && role->isVisible() ? role->text() : QString();
    }

    std::unique_ptr<PageStack> stack;
};

TEST_F(DevicesViewTest, ShowsTheFleetInTheServiceOrder)
{
    show();
    ASSERT_TRUE(settle());
    const QList<MachineCard *> cards = page()->findChild<MachineList *>(u"machines.list"_s)->cards();
    QStringList ids;
    for (MachineCard *shownCard : cards)
        ids.append(shownCard->machine().id);
    // Compared as a sequence, so a list that sorted the machines in its own way would fail even
    // with the same five.
    EXPECT_EQ(
        ids, (QStringList {u"mac-studio"_s, u"win-office"_s, u"linux-home"_s, u"mac-air"_s, u"linux-lab"_s}));
    EXPECT_EQ(page()->findChild<QLabel *>(u"machines.counts"_s)->text(), u"5 machines · 2 online"_s);
    EXPECT_FALSE(shown(page()->findChild<Placeholder *>(u"machines.empty"_s)));
    EXPECT_EQ(nameOn(card(u"mac-studio"_s)), u"Studio Mac"_s);
    EXPECT_EQ(seenOn(card(u"mac-studio"_s)), u"seen just now"_s);
    EXPECT_EQ(seenOn(card(u"win-office"_s)), u"3h ago"_s);
    EXPECT_EQ(roleOn(card(u"win-office"_s)), u"development"_s);
    EXPECT_EQ(roleOn(card(u"mac-air"_s)), QString()) << "no role sent: no pill";
    // Never enrolled: shown by its id, with no chevron and no last-seen line.
    EXPECT_EQ(nameOn(card(u"linux-lab"_s)), u"linux-lab"_s);
    EXPECT_FALSE(chevronOn(card(u"linux-lab"_s)));
    EXPECT_EQ(seenOn(card(u"linux-lab"_s)), QString());
    EXPECT_TRUE(chevronOn(card(u"mac-studio"_s)));
    // With machines, the explainer keeps its points behind the toggle.
    auto *explainer = page()->findChild<LodestarExplainer *>(u"machines.explainer"_s);
    ASSERT_TRUE(explainer);
    EXPECT_TRUE(explainer->isVisible());
    EXPECT_FALSE(explainer->pointsShown());
    EXPECT_TRUE(shown(explainer->findChild<QAbstractButton *>(u"machines.explainer.toggle"_s)));
}

TEST_F(DevicesViewTest, AnEmptyFleetShowsTheOpenExplainerAndThePlaceholder)
{
    // Answers each read with no machines, the page's later polls included, so the demo fleet
    // cannot turn up halfway.
    standin().answer(fleetPath, 200, R"({"devices":[]})");
    show();
    ASSERT_TRUE(settle());
    auto *empty = page()->findChild<Placeholder *>(u"machines.empty"_s);
    ASSERT_TRUE(shown(empty));
    EXPECT_EQ(empty->titleLabel()->text(), u"No machines connected yet."_s);
    // With no machines the counts line is hidden, although counts() itself has a text for zero.
    EXPECT_FALSE(shown(page()->findChild<QLabel *>(u"machines.counts"_s)));
    EXPECT_TRUE(page()->findChildren<MachineCard *>().isEmpty());
    auto *explainer = page()->findChild<LodestarExplainer *>(u"machines.explainer"_s);
    ASSERT_TRUE(explainer);
    EXPECT_TRUE(explainer->isVisible());
    EXPECT_TRUE(explainer->pointsShown());
    EXPECT_TRUE(shown(explainer->findChild<QWidget *>(u"machines.explainer.points"_s)));
    // The toggle must not exist at all here, which is stricter than being hidden: with nothing
    // else to show, the points cannot be folded away.
    EXPECT_FALSE(explainer->findChild<QAbstractButton *>(u"machines.explainer.toggle"_s));
}

TEST_F(DevicesViewTest, OddMachinesReadClearly)
{
    // Taken from the app's clock and not the system's, as the tests may run the app's time at
    // another pace.
    const double now = Clock::shared().now();
    Machine emptyRole = machine(u"empty-role"_s, true);
    emptyRole.role = QString();
    emptyRole.lastSeen = 0;
    Machine future = machine(u"future"_s, false);
    // An hour ahead, as from a computer whose clock is fast. The age comes out negative and has to
    // read as "just now", not as a negative time.
    future.lastSeen = now + 3600;
    // The id holds a space and characters with a meaning in web addresses. It has to come through
    // whole, because the card's object name ends in it and, with the label cleared, it is the name
    // shown as well.
    Machine unnamed = machine(u"a b#c?d/e"_s, false);
    unnamed.label.clear();
    // 3 * 3600 is 10,800 seconds, which the card rounds to "3h ago".
    unnamed.lastSeen = now - 3 * 3600;
    Machine longName = machine(u"long"_s, true);
    longName.label = QString(1000, u'x');
    standin().answer(fleetPath, 200, body({emptyRole, future, unnamed, longName}));
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(roleOn(card(u"empty-role"_s)), QString()) << "an empty role is no pill";
    EXPECT_EQ(seenOn(card(u"empty-role"_s)), QString()) << "last seen 0 is no line";
    EXPECT_EQ(seenOn(card(u"future"_s)), u"seen just now"_s);
    EXPECT_EQ(nameOn(card(u"a b#c?d/e"_s)), u"a b#c?d/e"_s);
    EXPECT_EQ(seenOn(card(u"a b#c?d/e"_s)), u"3h ago"_s);
    // A name of a thousand characters stays inside the page.
    EXPECT_LE(card(u"long"_s)->width(), page()->width());
}

TEST_F(DevicesViewTest, OnlyAnEnrolledMachineOpensItsPage)
{
    show();
    ASSERT_TRUE(settle());
    QTest::mouseClick(card(u"linux-lab"_s), Qt::LeftButton);
    // Gives a page that was wrongly opened the chance to appear; checked straight after the click,
    // the depth might still be 0.
    QCoreApplication::processEvents();
    EXPECT_EQ(stack->depth(), 0) << "a machine that is not enrolled opens nothing";
    QTest::mouseClick(card(u"win-office"_s), Qt::LeftButton);
    // The root is not counted in the depth: 0 is the fleet page alone, 1 is one page on top of it.
    ASSERT_TRUE(waitUntil([&] { return stack->depth() == 1; }));
    auto *machine = qobject_cast<MachineView *>(stack->current());
    ASSERT_NE(machine, nullptr);
    EXPECT_EQ(machine->id(), u"win-office"_s);
    EXPECT_EQ(machine->title(), u"Office PC"_s);
}

// Leaving the page and coming back runs one polling loop, not a second beside the first.
TEST_F(DevicesViewTest, LeavingAndReturningKeepsOnePollingLoop)
{
    Clock::shared().setScale(0.02); // a 30 s poll every 600 ms
    show();
    ASSERT_TRUE(settle());
    // Polling has to be under way before the page is left, or its stopping would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return page()->feed().watching(); }));
    QTest::mouseClick(card(u"win-office"_s), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page()->isVisible(); }));
    EXPECT_FALSE(page()->feed().watching()) << "no poll while the page is away";
    stack->pop();
    ASSERT_TRUE(waitUntil([&] { return page()->feed().watching(); }));
    // Made after the return, so it judges the polls of the new stay. The feed's own interval is
    // the gap it expects between them.
    const PollTurns turns(standin(), fleetPath, page()->feed().every());
    // Three polls span two gaps, enough for a second loop beside the first to show as polls that
    // come too close together.
    ASSERT_TRUE(waitUntil([&] { return turns.polls() >= 3; }));
    EXPECT_TRUE(turns.oneLoop()) << turns.text();
}

// A poll that changes one machine of many redraws that card only; the others stay as they were.
// Only the cards in or near view exist: the reader scrolls to the changed machine.
TEST_F(DevicesViewTest, AChangedMachineKeepsTheOtherCards)
{
    // Every read answers the fleet of the moment, the page's own polls too: a poll on its way
    // must not take the one answer meant for the reload.
    QList<Machine> machines = fleetOf(500, 100);
    // Machines m0 to m99 are online, so m250, the one changed later, starts offline.
    standin().answer(fleetPath, 200, body(machines));
    show();
    ASSERT_TRUE(settle());
    auto *list = page()->findChild<MachineList *>(u"machines.list"_s);
    ASSERT_FALSE(list->cards().isEmpty());
    EXPECT_LT(list->cards().size(), 500);
    auto *scroll = page()->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // Aimed again every round: the rows above take their measured heights as they come in view.
    ASSERT_TRUE(waitUntil([&] {
        // The row's place is known even before its card exists. It is mapped to the scrolled
        // content, since that is what ensureVisible() counts in.
        const QPoint at = list->mapTo(scroll->widget(), list->rowRect(250).topLeft());
        scroll->ensureVisible(0, at.y() + 20, 0, 20);
        MachineCard *shown = card(u"m250"_s);
        // Being visible to Qt is not enough: a card made just outside the view counts as visible
        // too. Its rectangle has to meet the viewport's.
        return shown && shown->isVisible()
            && QRect(shown->mapTo(scroll->viewport(), QPoint()), shown->size())
                   .intersects(scroll->viewport()->rect());
    }));
    EXPECT_EQ(nameOn(card(u"m250"_s)), u"m250"_s);
    // Sorts by address, which makes the comparison one of identity: the same widgets must still be
    // there, in whatever order the list returns them.
    const auto sorted = [](QList<MachineCard *> cards) {
        std::sort(cards.begin(), cards.end());
        return cards;
    };
    const QList<MachineCard *> before = sorted(list->cards());
    // One more online: 100 becomes 101, which the counts line has to show after the reload.
    machines[250].online = true;
    machines[250].label = u"Renamed"_s;
    // The earlier answer has no limit on its uses, so it is dropped before the new one is set.
    standin().clearScripts();
    standin().answer(fleetPath, 200, body(machines));
    run(page()->reload());
    // The changed card is in this set too: it is updated in place, and rebuilding it would give a
    // new address and fail here.
    EXPECT_EQ(sorted(list->cards()), before);
    EXPECT_EQ(nameOn(card(u"m250"_s)), u"Renamed"_s);
    EXPECT_EQ(page()->findChild<QLabel *>(u"machines.counts"_s)->text(), u"500 machines · 101 online"_s);
}

TEST_F(DevicesViewTest, AFailedLoadShowsTheServiceReason)
{
    standin().answer(fleetPath, 500, R"({"detail":"Fleet is resting"})");
    show();
    // Waits for the failure and not through settle(), since this feed never gets a value.
    ASSERT_TRUE(waitUntil([&] { return !page()->screen()->failure().isEmpty(); }));
    EXPECT_EQ(page()->screen()->failure(), u"Fleet is resting"_s);
}

TEST_F(DevicesViewTest, TheAddSheetReloadsTheFleetWhenItCloses)
{
    show();
    ASSERT_TRUE(settle());
    QTest::mouseClick(page()->findChild<QAbstractButton *>(u"machines.add"_s), Qt::LeftButton);
    ASSERT_TRUE(page()->adding());
    EXPECT_TRUE(page()->adding()->isVisible());
    EXPECT_EQ(page()->adding()->windowModality(), Qt::WindowModal);
    // Counted with the sheet already open, so reads made while loading or opening are left out and
    // the one expected is the reload on closing.
    const int before = standin().count(fleetPath);
    page()->adding()->reject();
    ASSERT_TRUE(waitUntil([&] { return standin().count(fleetPath) == before + 1; }));
    EXPECT_TRUE(waitUntil([&] { return !page()->adding(); }));
}

TEST_F(DevicesViewTest, TheExplainerToggleShowsAndHidesThePoints)
{
    // Stands alone, without a page or a fleet. With false the points start folded and there is a
    // toggle; the empty fleet's card shows the other form.
    LodestarExplainer explainer(false);
    explainer.resize(480, 600);
    explainer.show();
    auto *toggle = explainer.findChild<QAbstractButton *>(u"machines.explainer.toggle"_s);
    auto *points = explainer.findChild<QWidget *>(u"machines.explainer.points"_s);
    ASSERT_TRUE(toggle && points);
    EXPECT_EQ(toggle->text(), u"How it works"_s);
    EXPECT_FALSE(points->isVisible());
    // The points become visible within the click, but their height may still be growing, which is
    // why the full height is waited for further on.
    toggle->click();
    EXPECT_TRUE(points->isVisible());
    EXPECT_EQ(toggle->text(), u"Less"_s);
    // Unfolded in full: every point can be read.
    ASSERT_TRUE(waitUntil(
        [&] { return points->height() >= points->layout()->totalHeightForWidth(points->width()); }));
    // The caption changes at once while the points stay visible until they have folded, so the
    // caption is read directly and the hiding is waited for.
    toggle->click();
    EXPECT_EQ(toggle->text(), u"How it works"_s);
    EXPECT_TRUE(waitUntil([&] { return !points->isVisible(); })) << "the points fold away";
}

TEST_F(DevicesViewTest, TheExplainerFollowsTheLanguageButNotItsTitle)
{
    L::setCurrent(L::Language::Ru);
    LodestarExplainer russian(true);
    L::setCurrent(L::Language::He);
    // Built after the language has changed again. The Russian card is read later still, so each
    // card has to keep the language it was made in.
    LodestarExplainer hebrew(true);
    for (LodestarExplainer *card : {&russian, &hebrew})
        EXPECT_EQ(card->findChild<QLabel *>(u"machines.explainer.title"_s)->text(), u"Palivondra Lodestar"_s);
    EXPECT_EQ(russian.findChild<QLabel *>(u"machines.explainer.summary"_s)->text(),
        u"Все ваши компьютеры, подключённые к ассистенту."_s);
    EXPECT_EQ(hebrew.findChild<QLabel *>(u"machines.explainer.summary"_s)->text(),
        u"כל מחשב שלך, מחובר לעוזר שלך."_s);
}

class DevicesViewShots : public DevicesViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(DevicesViewShots, TheList)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"machines"_s, dataFolder() + u"/shots"_s);
    // Scripted for a single read: the first page meets an empty fleet, and the second, shown
    // further down, gets the demo machines.
    standin().answer(fleetPath, 200, R"({"devices":[]})", "application/json", 1);
    show();
    ASSERT_TRUE(settle());
    shots.save(*stack, u"empty"_s);
    // Ends the first page before the second is made, so the two never poll side by side.
    stack.reset();
    show();
    // The remembered empty fleet shows first: wait for the demo's five.
    ASSERT_TRUE(waitUntil([&] { return page()->findChildren<MachineCard *>().size() == 5; }));
    QCoreApplication::processEvents();
    shots.save(*stack, u"fleet"_s);
    auto *toggle = page()->findChild<QAbstractButton *>(u"machines.explainer.toggle"_s);
    ASSERT_TRUE(toggle);
    toggle->click();
    // A fixed pause, because the picture needs the unfolding finished and not merely begun.
    QTest::qWait(400); // the points unfold
    shots.save(*stack, u"fleet-explained"_s);
}

// The counts line reads differently in Russian: one look of it too.
std::vector<ShotCase> looks()
{
    std::vector<ShotCase> all = everyLook();
    all.push_back({"ru_day", L::Language::Ru, false});
    return all;
}

// Takes looks() in place of everyLook(), which adds the Russian run to the usual ones.
INSTANTIATE_TEST_SUITE_P(Looks, DevicesViewShots, testing::ValuesIn(looks()), shotName);

} // namespace
