#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/decode.h"
#include "core/lang.h"
#include "net/act.h"
#include "standin/standin.h"
#include "standin/watcher/watcher_routes.h"
#include "support/thread_clock.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "watcher/worlds/cyber_autonomy_panel.h"
#include "watcher/worlds/cyber_command_sheet.h"
#include "watcher/cards/cyber_machine_card.h"
#include "watcher/worlds/cyber_threats.h"
#include "watcher/cyber_watcher_view.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace cyber_autonomy_test {

namespace {

// Gives each row a readable suffix in the test's name. gtest accepts only letters, digits and
// underscores there and needs the names of one suite to differ, so a new row must keep to that.
template <typename Param> std::string rowName(const testing::TestParamInfo<Param> &row)
{
    return std::string(row.param.name);
}

CyberRule ruleWith(const char *json)
{
    return CyberRule::decode(Json::parse(QByteArray(json)));
}

struct SentenceRow
{
    const char *name;
    const char *rule;
    QString headline;
    std::optional<QString> trigger;
};
class Sentence : public testing::TestWithParam<SentenceRow>
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
};
TEST_P(Sentence, HeadsWithTheHeadingElseTheTrigger)
{
    const CyberRule rule = ruleWith(GetParam().rule);
    EXPECT_EQ(CyberAutonomy::headline(rule), GetParam().headline);
    EXPECT_EQ(CyberAutonomy::trigger(rule), GetParam().trigger);
}
// The expected trigger comes from decoding the same rule without its title or name and calling
// when(), so the rows fix which text is chosen and not how it is worded. A title, a schedule's
// name or a drafted rule's name becomes the headline and moves when() down to the trigger. The
// Disk rule without the drafted mark ignores its name: when() is its headline and no trigger is
// left to repeat it.
INSTANTIATE_TEST_SUITE_P(Rows, Sentence,
    testing::Values(
        SentenceRow {"Titled", R"({"title":"Calm it","metric":"cpu","above":90,"for_checks":1})",
            u"Calm it"_s,
            CyberRule::decode(Json::parse(R"({"metric":"cpu","above":90,"for_checks":1})")).when()},
        SentenceRow {"OnceHasNoTrigger", R"({"title":"Free space now","kind":"once","metric":"disk"})",
            u"Free space now"_s, std::nullopt},
        SentenceRow {"ScheduleWithoutName", R"({"metric":"schedule","every_days":7})",
            CyberRule::decode(Json::parse(R"({"metric":"schedule","every_days":7})")).when(), std::nullopt},
        SentenceRow {"ScheduleWithName", R"({"metric":"schedule","every_days":7,"name":"Weekly"})",
            u"Weekly"_s, CyberRule::decode(Json::parse(R"({"metric":"schedule","every_days":7})")).when()},
        SentenceRow {"MetricWithNameNotDrafted",
            R"({"metric":"disk","above":85,"for_checks":1,"name":"Disk"})",
            CyberRule::decode(Json::parse(R"({"metric":"disk","above":85,"for_checks":1})")).when(),
            std::nullopt},
        SentenceRow {"Drafted", R"({"metric":"disk","above":85,"for_checks":1,"name":"Disk","drafted":true})",
            u"Disk"_s,
            CyberRule::decode(Json::parse(R"({"metric":"disk","above":85,"for_checks":1})")).when()}),
    rowName<SentenceRow>);

struct PillRow
{
    const char *name;
    const char *rule;
    std::optional<QString> pill;
};
class NowPill : public testing::TestWithParam<PillRow>
{
protected:
    void SetUp() override { L::setCurrent(L::Language::En); }
};
TEST_P(NowPill, ShowsOnlyAHotIdeaWithItsFigure)
{
    EXPECT_EQ(CyberAutonomy::nowPill(ruleWith(GetParam().rule)), GetParam().pill);
}
// The figure is cut, not rounded: 93.7 gives 93%. The pill needs both hot and now, so either alone
// gives nullopt, and 1e300, far beyond any integer type, gives no pill instead of a nonsense
// number.
INSTANTIATE_TEST_SUITE_P(Rows, NowPill,
    testing::Values(PillRow {"HotWithNow", R"({"hot":true,"now":93.7})", u"now 93%"_s},
        PillRow {"HotWithoutNow", R"({"hot":true})", std::nullopt},
        PillRow {"NowWithoutHot", R"({"now":93.7})", std::nullopt},
        PillRow {"Huge", R"({"hot":true,"now":1e300})", std::nullopt}),
    rowName<PillRow>);

TEST(AutonomyWords, ActionsStatusDeleteAndAdopt)
{
    L::setCurrent(L::Language::En);
    EXPECT_EQ(CyberAutonomy::actionLine(u"clean_disk"_s), CyberActions::title(CyberAction::CleanDisk));
    EXPECT_EQ(CyberAutonomy::actionLine(u"reboot_router"_s), u"reboot_router"_s);
    // Zero and negative times both read as never having run. The second argument is the present in
    // seconds: two lines down, 1e9 - 999992800 = 7200, which is the 2h expected there.
    EXPECT_EQ(CyberAutonomy::status(ruleWith(R"({"last_run_at":0})"), 1e9), u"Has not needed to act yet"_s);
    EXPECT_EQ(CyberAutonomy::status(ruleWith(R"({"last_run_at":-5})"), 1e9), u"Has not needed to act yet"_s);
    EXPECT_EQ(CyberAutonomy::status(ruleWith(R"({"last_run_at":999992800})"), 1e9), u"Acted 2h ago"_s);
    const CyberRule rule = ruleWith(R"({"metric":"cpu","above":90,"for_checks":2,"label":"Studio Mac"})");
    // U+2068 and U+2069 isolate the label's direction, so a machine name in another script cannot
    // reorder the text around it.
    EXPECT_EQ(CyberAutonomy::deleteMessage(rule), rule.when() + u"\n\u2068Studio Mac\u2069"_s);
    EXPECT_EQ(CyberAutonomy::adopted(ruleWith(R"({"kind":"once","label":"Desk"})")),
        u"Started. The result will show on Desk's card."_s);
    EXPECT_EQ(CyberAutonomy::adopted(ruleWith(R"({"kind":"","label":"Desk"})")), QString());
}

const QString watcherPath = u"webapi/cyber-watcher"_s;

class AutonomyPage : public SignedInTest
{
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        Clock::shared().setScale(0.01);
        page = std::make_unique<CyberWatcherView>();
        // Tall enough for the whole demo panel: the cards exist only near the view, as the user who
        // scrolled to the panel sees them.
        page->resize(520, 1700);
        page->show();
        // A failed assert here makes gtest skip the test body, which is what lets panel()
        // dereference the world and its panel without a check.
        ASSERT_TRUE(waitUntil([&] { return page->autonomyWorld() && page->autonomyWorld()->panel(); }));
        auto *scroll = page->findChild<QScrollArea *>(u"cyber.scroll"_s);
        ASSERT_TRUE(scroll);
        // The scroll position is set again on every poll, because the content above may still be
        // growing and moving the panel. The auto-cpu card turning up shows that the feed has
        // arrived and the panel is in view.
        ASSERT_TRUE(waitUntil([&] {
            scroll->verticalScrollBar()->setValue(panel().mapTo(scroll->widget(), QPoint(0, 0)).y());
            return panel().findChild<QWidget *>(u"cyber.rule.auto-cpu"_s) != nullptr;
        }));
    }
    void TearDown() override
    {
        // The view goes first; as a member it would otherwise live on past the base's TearDown.
        // The clock is shared, so its scale must go back to 1 for the tests that follow.
        page.reset();
        Clock::shared().setScale(1);
        SignedInTest::TearDown();
    }
    CyberAutonomyPanel &panel() { return *page->autonomyWorld()->panel(); }
    // Searches the panel only, by object name, and returns null when there is no such widget.
    // Cards come and go with scrolling and reloads, so look a widget up again instead of keeping
    // its pointer across a wait.
    template <typename W = QAbstractButton> W *find(const QString &name)
    {
        return panel().findChild<W *>(name);
    }
    // Loads the feed and waits for the value.
    void reload()
    {
        // Taken before the load starts, or this request might already be in the count and the wait
        // would look for one more.
        const int before = standin().count(watcherPath);
        QCoro::connect(page->feed().load(), page.get(), [] {});
        // The count goes up when the request reaches the server, which is before the reply is
        // taken in; loading() covers the rest.
        ASSERT_TRUE(
            waitUntil([&] { return standin().count(watcherPath) > before && !page->feed().loading(); }));
    }
    std::unique_ptr<CyberWatcherView> page;
};

TEST_F(AutonomyPage, ShowsEveryPartOfTheDemo)
{
    EXPECT_TRUE(find<QLabel>(u"cyber.autonomy.intro"_s));
    EXPECT_TRUE(find(u"cyber.ideas.other"_s)->isEnabled());
    EXPECT_TRUE(find<QWidget>(u"cyber.idea.idea-hot"_s));
    EXPECT_TRUE(find<QWidget>(u"cyber.idea.idea-once"_s));
    EXPECT_TRUE(find<QWidget>(u"cyber.rule.auto-cpu"_s));
    EXPECT_EQ(find<CyberCardButton>(u"cyber.idea.adopt.idea-once"_s)->text(), u"Do it now"_s);
    EXPECT_EQ(find<CyberCardButton>(u"cyber.idea.adopt.idea-hot"_s)->text(), u"Turn this on"_s);
    EXPECT_EQ(find(u"cyber.rule.toggle.auto-drafted"_s)->text(), u"Off"_s);
    ASSERT_TRUE(find(u"cyber.rule.new"_s));
    find(u"cyber.rule.new"_s)->click();
    ASSERT_TRUE(page->command());
    EXPECT_EQ(page->command()->mode, CyberCommand::Mode::Rule);
    EXPECT_EQ(page->command()->machineId, page->neediest()->deviceId);
    page->setCommand(std::nullopt);
}

TEST_F(AutonomyPage, TheKeyStaysBusyUntilTheReloadAndADismissSpinsTheAdoptButton)
{
    // The key is the prefix idea- and the id, and this id itself begins with idea-, hence the
    // doubled word.
    const QString key = u"idea-idea-hot"_s;
    // Slows the reload that follows the dismissal, which leaves a stretch in which the dismissal
    // has been received but the key must still be busy.
    standin().delay(watcherPath, 300, 1);
    find(u"cyber.idea.drop.idea-hot"_s)->click();
    ASSERT_TRUE(
        waitUntil([&] { return standin().count(u"webapi/cyber-watcher/ideas/idea-hot/dismiss"_s) == 1; }));
    EXPECT_TRUE(page->act().isBusy(key));
    EXPECT_FALSE(find(u"cyber.idea.adopt.idea-hot"_s)->isEnabled());
    EXPECT_FALSE(find<CyberCardButton>(u"cyber.idea.adopt.idea-hot"_s)->findChild<QWidget *>()->isHidden());
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(key); }));
    EXPECT_FALSE(find<QWidget>(u"cyber.idea.idea-hot"_s)) << "dismissed ideas leave with the reload";
}

TEST_F(AutonomyPage, AdoptingAStandingIdeaEmptiesTheNoteAndMakesAnAutomation)
{
    page->setNote(u"old news"_s);
    find(u"cyber.idea.adopt.idea-hot"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"cyber.rule.rule-idea-hot"_s) != nullptr; }));
    EXPECT_TRUE(page->note().isEmpty());
    EXPECT_EQ(find(u"cyber.rule.toggle.rule-idea-hot"_s)->text(), u"On"_s);
}

TEST_F(AutonomyPage, AOneTimeIdeaStartsARunAndSaysWhereTheResultShows)
{
    find(u"cyber.idea.adopt.idea-once"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->note().isEmpty(); }));
    EXPECT_EQ(page->note(), u"Started. The result will show on Studio Mac's card."_s);
    // The run is seen in the feed, which may come in after the note. value() is called anew on
    // each poll, since a load may replace the record.
    ASSERT_TRUE(waitUntil([&] { return page->feed().value()->machines.constFirst().busy.has_value(); }));
}

TEST_F(AutonomyPage, ARefusalReachesTheNoteInTheSheetsWords)
{
    standin().answer(
        u"webapi/cyber-watcher/ideas/idea-hot/adopt"_s, 404, R"({"error":"no_idea"})", "application/json", 1);
    // Counted before the click to show that the feed is loaded after a refusal too, so an idea
    // that is no longer offered can leave the panel.
    const int loads = standin().count(watcherPath);
    find(u"cyber.idea.adopt.idea-hot"_s)->click();
    ASSERT_TRUE(waitUntil(
        [&] { return !page->act().isBusy(u"idea-idea-hot"_s) && standin().count(watcherPath) > loads; }));
    EXPECT_EQ(page->note(), u"That idea is not offered any more."_s);
    EXPECT_TRUE(page->act().failure().isEmpty());
    standin().drop(u"webapi/cyber-watcher/ideas/refresh"_s, 1);
    find(u"cyber.ideas.other"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return page->note() == u"Cannot reach the server."_s; }));
}

TEST_F(AutonomyPage, TheSwitchSendsTheOppositeAndOtherIdeasWaitForTheMaking)
{
    find(u"cyber.rule.toggle.auto-drafted"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return find(u"cyber.rule.toggle.auto-drafted"_s)->text() == u"On"_s; }));
    const QList<Standin::Seen> seen = standin().seen(u"webapi/cyber-watcher/automations/auto-drafted"_s);
    ASSERT_EQ(seen.size(), 1);
    // The whole body is compared, so a toggle that sent any other field of the rule along would
    // fail. The rule was off, hence enabled is true.
    EXPECT_EQ(QJsonDocument::fromJson(seen.constFirst().body).object(), (QJsonObject {{u"enabled"_s, true}}));

    find(u"cyber.ideas.other"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return page->feed().value()->ideasMaking; }));
    EXPECT_EQ(find<CyberCardButton>(u"cyber.ideas.other"_s)->text(), u"Preparing other ideas…"_s);
    EXPECT_FALSE(find(u"cyber.ideas.other"_s)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"cyber.idea.idea-fresh-1"_s) != nullptr; }));
    EXPECT_EQ(find<CyberCardButton>(u"cyber.ideas.other"_s)->text(), u"Other ideas"_s);
}

TEST_F(AutonomyPage, DeleteAsksWithTheTriggerAndMachineThenRemoves)
{
    // The space and the slash are kept in object names but encoded in the address, where the slash
    // would otherwise split the id into two segments: auto weekly/home becomes
    // auto%20weekly%2Fhome.
    const QString id = u"auto weekly/home"_s;
    find(u"cyber.rule.delete."_s + id)->click();
    QMessageBox *question = panel().question();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), u"Delete this automation?"_s);
    EXPECT_EQ(question->informativeText(), CyberAutonomy::deleteMessage(*panel().deleting()));
    EXPECT_TRUE(question->informativeText().endsWith(u"\u2068Home server\u2069"_s));
    question->findChild<QPushButton *>(u"cyber.rule.delete.confirm"_s)->click();
    EXPECT_FALSE(panel().deleting());
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(u"cyber.rule."_s + id) == nullptr; }));
    EXPECT_EQ(standin().count(u"webapi/cyber-watcher/automations/auto%20weekly%2Fhome"_s), 1);
}

TEST_F(AutonomyPage, ADeleteWhoseKeyIsBusyIsIgnored)
{
    // A copy, because the reload replaces the feed's value while the rule is still needed below.
    const CyberRule rule = page->feed().value()->automations.constFirst();
    standin().delay(watcherPath, 300, 1);
    find(u"cyber.rule.toggle."_s + rule.id)->click();
    ASSERT_TRUE(page->act().isBusy(CyberAutonomy::ruleKey(rule)));
    EXPECT_FALSE(find(u"cyber.rule.toggle."_s + rule.id)->isEnabled());
    find(u"cyber.rule.delete."_s + rule.id)->click();
    panel().question()->findChild<QPushButton *>(u"cyber.rule.delete.confirm"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(CyberAutonomy::ruleKey(rule)); }));
    // The switch and the delete share one address, so a single request means the delete was
    // dropped. The id is joined on unencoded, which fits only an id without special characters.
    EXPECT_EQ(standin().count(u"webapi/cyber-watcher/automations/"_s + rule.id), 1)
        << "only the switch was sent";
}

struct IdRow
{
    const char *name;
    QString id;
    std::optional<QString> path;
};
class AutonomyIds : public AutonomyPage, public testing::WithParamInterface<IdRow>
{
};
TEST_P(AutonomyIds, GoInAsOneSegmentOrNotAtAll)
{
    CyberRule rule;
    rule.id = GetParam().id;
    const int loads = standin().count(watcherPath);
    CyberAutonomy::toggle(
        page->act(), rule, [&] { return page->feed().load(); },
        [&](const QString &text) { page->setNote(text); });
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(CyberAutonomy::ruleKey(rule)); }));
    EXPECT_GT(standin().count(watcherPath), loads) << "the feed reloads either way";
    if (GetParam().path)
        EXPECT_EQ(standin().count(*GetParam().path), 1);
    else
        EXPECT_TRUE(page->note().isEmpty());
}
// a/../b stays one segment once its slashes are encoded as %2F. In .. there is nothing to encode
// and it would still climb to the parent, and an empty id would address the list itself. For these
// two no path is expected; the reload and the empty note are what is checked.
INSTANTIATE_TEST_SUITE_P(Rows, AutonomyIds,
    testing::Values(IdRow {"Climbing", u"a/../b"_s, u"webapi/cyber-watcher/automations/a%2F..%2Fb"_s},
        IdRow {"Space", u"a b"_s, u"webapi/cyber-watcher/automations/a%20b"_s},
        IdRow {"DotDot", u".."_s, std::nullopt}, IdRow {"Empty", QString(), std::nullopt}),
    rowName<IdRow>);

TEST_F(AutonomyPage, FiveHundredRulesAndHugeValuesStayWhole)
{
    QJsonArray rules;
    QJsonArray ideas;
    // Rows 0 and 1 carry the extremes: a limit of 1e300, an instruction of 10000 characters, and
    // an idea with an empty id. Ideas and rules come to 250 each, the 500 cards of the time limit
    // below.
    for (int i = 0; i < 250; ++i) {
        rules.append(QJsonObject {{u"id"_s, u"r%1"_s.arg(i)}, {u"metric"_s, u"cpu"_s},
            {u"above"_s, i == 0 ? 1e300 : 90.0}, {u"for_checks"_s, 2},
            {u"instruction"_s, i == 1 ? QString(10000, u'i') : QString()}, {u"enabled"_s, i % 2 == 0}});
        ideas.append(QJsonObject {{u"id"_s, i == 0 ? QString() : u"i%1"_s.arg(i)}, {u"hot"_s, true},
            {u"now"_s, 1e300}, {u"metric"_s, u"disk"_s}, {u"above"_s, 85}});
    }
    const QByteArray body = QJsonDocument(
        QJsonObject {{u"added"_s, true}, {u"machines"_s, QJsonArray {QJsonObject {{u"device_id"_s, u"m"_s}}}},
            {u"automations"_s, rules},
            {u"ideas"_s,
                ideas}}).toJson(QJsonDocument::Compact);
    // The page reloads on its own meanwhile: every load answers the same.
    standin().answer(watcherPath, 200, body, "application/json", 1000);
    // The window's thread's own time: waiting for a core on a crowded machine adds nothing.
    const ThreadClock timer;
    reload();
    auto *scroll = page->findChild<QScrollArea *>(u"cyber.scroll"_s);
    ASSERT_TRUE(scroll);
    // The other worlds change with the feed: the view follows the panel to where it now stands.
    ASSERT_TRUE(waitUntil([&] {
        scroll->verticalScrollBar()->setValue(panel().mapTo(scroll->widget(), QPoint(0, 0)).y());
        return find<QWidget>(u"cyber.idea.i1"_s) != nullptr;
    }));
    QApplication::processEvents();
    EXPECT_LT(timer.elapsed(), 700) << "the first paint of 500 cards holds the window up";
    // Only the cards near the view exist; the last one is there once the user scrolls to it.
    ASSERT_TRUE(waitUntil([&] {
        // The maximum is read again on every poll, because it changes as cards are built and
        // measured.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return find<QWidget>(u"cyber.rule.r249"_s) != nullptr;
    }));
    ASSERT_TRUE(waitUntil([&] {
        scroll->verticalScrollBar()->setValue(panel().mapTo(scroll->widget(), QPoint(0, 0)).y());
        return find<CyberCardButton>(u"cyber.idea.adopt."_s) != nullptr;
    }));
    // The idea with the empty id: its object name ends at the dot and its busy key is just idea-.
    auto *empty = find<CyberCardButton>(u"cyber.idea.adopt."_s);
    ASSERT_TRUE(empty);
    empty->click();
    ASSERT_TRUE(waitUntil([&] { return !page->act().isBusy(u"idea-"_s); }));
}

// The panel as the app shows it, for people to look at.
class AutonomyShots : public SignedInTest, public testing::WithParamInterface<ShotCase>
{
};
TEST_P(AutonomyShots, IdeasAndAutomations)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"watchautonomy"_s, dataFolder() + u"/shots"_s);
    CyberWatcherView view;
    view.resize(520, 1000);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.autonomyWorld() && view.autonomyWorld()->panel(); }));
    QTest::qWait(300);
    auto *scroll = view.findChild<QScrollArea *>(u"cyber.scroll"_s);
    QWidget *world = view.autonomyWorld();
    const int top = world->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8;
    scroll->verticalScrollBar()->setValue(top);
    QTest::qWait(100);
    shots.save(view, u"ideas"_s);
    // The window is 1000 high, so a step of 900 repeats 100 pixels of the first picture. The
    // scroll bar holds the value to its maximum if the page is shorter.
    scroll->verticalScrollBar()->setValue(top + 900);
    QTest::qWait(50);
    shots.save(view, u"automations"_s);
}
INSTANTIATE_TEST_SUITE_P(Looks, AutonomyShots,
    testing::Values(
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    shotName);

} // namespace

} // namespace cyber_autonomy_test
