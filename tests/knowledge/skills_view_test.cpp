#include "knowledge/skills_view.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/session.h"
#include "app/surface.h"
#include "core/clock.h"
#include "core/lang.h"
#include "kit/clamped_text.h"
#include "kit/page_stack.h"
#include "knowledge/knowledge.h"
#include "knowledge/graph/knowledge_entry.h"
#include "knowledge/explorer/explorer_state.h"
#include "knowledge/explorer/knowledge_explorer.h"
#include "knowledge/graph/knowledge_store.h"
#include "knowledge/skills/skill_browser.h"
#include "knowledge/skills/skill_shelf.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace {

// Both paths share the webapi/skills/ prefix, by which the refresh test picks out the requests it
// records.
const QString overviewPath = u"webapi/skills/overview"_s;
const QString listPath = u"webapi/skills/list"_s;

QByteArray overviewOf(const QJsonObject &fields)
{
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

// The other counts stay fixed even for zero skills. So totals(0) still reports 7 clustered, and
// the noSkills row shows that the skill count alone decides on the empty card.
QJsonObject totals(int skills)
{
    return QJsonObject {{u"skills"_s, skills}, {u"clustered"_s, 7}, {u"unclustered"_s, 3},
        {u"maintainer_entries"_s, 2}, {u"injectable"_s, 5}};
}

class SkillsViewTest : public SignedInTest
{
protected:
    // The stack goes before the base fixture's own teardown, so its widgets do not outlive what
    // that teardown takes away.
    void TearDown() override
    {
        stack.reset();
        SignedInTest::TearDown();
    }

    // The page is handed to the stack and not deleted here. A test that shows a second page resets
    // the old stack first, so that two pages do not answer to the same scripts.
    SkillsView &show()
    {
        page = new SkillsView;
        stack = std::make_unique<PageStack>(page, SkillsView::title(), u"skills"_s);
        stack->resize(720, 2600);
        stack->show();
        return *page;
    }
    // A value alone is not enough: a feed that holds one and is still loading has not settled. A
    // feed that fails without a value does not settle either, so the failure test waits for the
    // screen's failure text instead.
    bool settle()
    {
        return waitUntil([this] { return page->feed().value() && !page->feed().loading(); });
    }
    // The names keep the order of sections(), so comparing the lists checks placement as well as
    // presence.
    QStringList identities() const
    {
        QStringList names;
        for (QWidget *section : page->sections())
            names.append(section->objectName());
        return names;
    }

    // Becomes null when Qt deletes the page, where a plain pointer would be left dangling.
    QPointer<SkillsView> page;
    std::unique_ptr<PageStack> stack;
};

TEST_F(SkillsViewTest, SectionsFollowTheOverview)
{
    struct Row
    {
        const char *name;
        QJsonObject overview;
        QStringList shown;
    };
    const QJsonArray one {QJsonObject {{u"id"_s, u"s1"_s}, {u"title"_s, u"Draft a contract"_s}}};
    // The quiet row is the base set of five sections. The four lists added in the full row bring
    // four more: skills.maturity lands between the benchmark and the browser, and the other three
    // follow the browser.
    const Row rows[] {
        // No skills: the empty card only, whatever the lists hold.
        {"noSkills", {{u"totals"_s, totals(0)}, {u"top_used"_s, one}}, {u"skills.empty"_s}},
        {"quiet", {{u"totals"_s, totals(12)}},
            {u"skills.numbers"_s, u"skills.health"_s, u"skills.map"_s, u"skills.benchmark"_s,
                u"skills.browser"_s}},
        {"full",
            {{u"totals"_s, totals(12)},
                {u"status"_s, QJsonArray {QJsonObject {{u"key"_s, u"established"_s}, {u"count"_s, 3}}}},
                {u"top_used"_s, one},
                {u"growth"_s, QJsonArray {QJsonObject {{u"month"_s, u"2026-11"_s}, {u"minted"_s, 4}}}},
                {u"keywords"_s, QJsonArray {QJsonObject {{u"word"_s, u"contracts"_s}, {u"count"_s, 3}}}}},
            {u"skills.numbers"_s, u"skills.health"_s, u"skills.map"_s, u"skills.benchmark"_s,
                u"skills.maturity"_s, u"skills.browser"_s, u"skills.used"_s, u"skills.pace"_s,
                u"skills.themes"_s}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ProjectCache::clear(); // each row starts without the page the row before kept
        // The answer must serve more than one request, since the skills graph is read from the
        // overview path too. It stays until clearScripts() below.
        standin().answer(overviewPath, 200, overviewOf(row.overview), "application/json", -1);
        show();
        ASSERT_TRUE(settle());
        EXPECT_EQ(identities(), row.shown);
        EXPECT_TRUE(page->entry()->isVisibleTo(page));
        standin().clearScripts();
        page.clear();
        stack.reset();
        // Objects handed to deleteLater() wait for an event loop. Running those deletions here
        // keeps leftovers of one row out of the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SkillsViewTest, NothingButTheProgressBeforeTheFirstOverviewAndTheFailureInsteadOfEverything)
{
    // Holding the first overview back for 400 ms leaves time to see the loading state right after
    // show().
    standin().delay(overviewPath, 400, 1);
    show();
    EXPECT_TRUE(page->screen()->loading());
    EXPECT_FALSE(page->entry()->isVisible());
    ASSERT_TRUE(settle());
    EXPECT_TRUE(page->entry()->isVisible());

    page.clear();
    stack.reset();
    // Without this, the overview kept from the first half could still be shown and hide the
    // failure.
    ProjectCache::clear();
    standin().answer(overviewPath, 500, "{}", "application/json", -1);
    show();
    ASSERT_TRUE(waitUntil([this] { return !page->screen()->failure().isEmpty(); }));
    EXPECT_FALSE(page->entry()->isVisible());
    standin().clearScripts();
}

TEST_F(SkillsViewTest, RefreshReadsOverviewThenShelfThenGraph)
{
    show();
    ASSERT_TRUE(settle());
    // The page's own first loads must be over before recording starts, or a late one would be
    // taken for part of the refresh.
    ASSERT_TRUE(waitUntil([this] { return !page->shelf().loading() && standin().count(listPath) >= 1; }));
    // The graph card's first load of the skills graph comes with the overview page too.
    ASSERT_TRUE(waitUntil(
        [this] { return !page->knowledge().loading() && !page->knowledge().map().nodes.isEmpty(); }));
    QStringList order;
    QObject::connect(&standin(), &Standin::requestSeen, page.data(), [&order](const QString &path) {
        if (path.startsWith(u"webapi/skills/"_s))
            order.append(path);
    });
    // With each reply held for 150 ms, a step that did not wait for the one before it would send
    // its request early and could upset the recorded order.
    standin().delay(overviewPath, 150, 1);
    standin().delay(listPath, 150, 1);
    run(page->refresh());
    // The skills graph comes with the overview page.
    EXPECT_EQ(order, (QStringList {overviewPath, listPath, overviewPath}));
}

TEST_F(SkillsViewTest, ShowingThePageLoadsTheShelfsFirstPageOnceAfterThePause)
{
    Clock::shared().setScale(0.1); // the pause is 35 ms
    // The shelf's first page is asked for only from the end of a pause asked of the clock.
    bool paused = false;
    // Empty until the list is first requested, then holds whether the pause had been seen by that
    // moment.
    std::optional<bool> pausedWhenAsked;
    ClockWatch clockWatch([&paused](double seconds) {
        // The watch receives the unscaled length: 0.35 s here, though at scale 0.1 it passes in 35
        // ms.
        if (seconds == Shelf::pause)
            paused = true;
    });
    QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&](const QString &path) {
        // This tests whether an answer is recorded, not whether it is true, so a later request
        // cannot overwrite a first one that came too early.
        if (path == listPath && !pausedWhenAsked)
            pausedWhenAsked = paused;
    });
    show();
    ASSERT_TRUE(waitUntil([this] { return standin().count(listPath) >= 1; }));
    clockWatch.stop();
    ASSERT_TRUE(pausedWhenAsked);
    EXPECT_TRUE(*pausedWhenAsked) << "not before the pause";
    // A pause begun after the page's ends after it, and a refresh begun then reaches the service
    // after any second load of the shelf would have: the refresh's is the only other one.
    const auto onlyTheRefreshAfterAPause = [&](int loaded) {
        run(Clock::shared().sleep(Shelf::pause));
        run(page->refresh());
        // The first call starts from 1 load and must end at 2; the second, after the brief
        // showing, starts from 2 and must end at 3. An extra load by the page itself would push
        // the count past that.
        EXPECT_EQ(standin().count(listPath), loaded + 1);
    };
    onlyTheRefreshAfterAPause(1);
    // Gone before the pause ends: nothing is loaded.
    stack->hide();
    stack->show();
    stack->hide();
    onlyTheRefreshAfterAPause(2);
    // The clock is shared, so a scale left at 0.1 would speed up later tests.
    Clock::shared().setScale(1);
}

TEST_F(SkillsViewTest, TheGraphCardOpensTheExplorerAndASkillPushesItsPage)
{
    show();
    ASSERT_TRUE(settle());
    Q_EMIT page->entry()->openRequested();
    ASSERT_NE(page->explorer(), nullptr);
    // The explorer works on the page's own store, not on a second copy of the graph.
    EXPECT_EQ(page->explorer()->state()->store(), &page->knowledge());
    page->explorer()->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Q_EMIT page->browser()->openSkill(u"sk_1"_s);
    // Depth counts the pages pushed above the dashboard, so it is 0 when the dashboard is on top.
    EXPECT_EQ(stack->depth(), 1);
    stack->pop();
    EXPECT_EQ(stack->depth(), 0);
}

struct NoteCase
{
    const char *name;
    L::Language language;
    QString note;
};
class SkillsNote : public testing::TestWithParam<NoteCase>
{
protected:
    // The current language is global; left at Hebrew, it would change the wording that later tests
    // compare.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(SkillsNote, KeepsItsNumbersInTheLanguagesOrder)
{
    L::setCurrent(GetParam().language);
    SkillsOverview::Totals shown;
    // The four numbers differ, so two swapped places in a translation would show. Russian moves
    // 1830 to the end of the sentence, and 1830 is written without a thousands separator.
    shown.clustered = 7;
    shown.skills = 12;
    shown.unclustered = 5;
    shown.maintainerEntries = 1830;
    EXPECT_EQ(SkillsView::numbersNote(shown), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(Languages, SkillsNote,
    testing::Values(NoteCase {"en", L::Language::En,
                        u"7 of 12 sit inside a pattern, 5 on their own. 1830 maintainer pages written."_s},
        NoteCase {"ru", L::Language::Ru,
            u"7 из 12 входят в шаблон, 5 сами по себе. Написано страниц сопровождения: 1830."_s},
        NoteCase {"he", L::Language::He, u"7 מתוך 12 נמצאים בתוך דפוס, 5 לבד. 1830 דפי תחזוקה נכתבו."_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SkillsFigure, ALongCountShrinksOnOneLineInsteadOfWrapping)
{
    std::unique_ptr<QWidget> cell(SkillsView::figure(123456789012, u"Pulls"_s, Tone()));
    auto *value = cell->findChild<ClampedText *>(u"skills.figure.value"_s);
    ASSERT_NE(value, nullptr);
    const int narrow = 70;
    EXPECT_EQ(value->shownLines(narrow).size(), 1);
    // A width of 1000 gives the size without squeezing. The narrow size must be smaller but at
    // least half of it: from 28 pixels, for example, anything from 14 to 27 passes.
    EXPECT_LT(value->fittedFont(narrow).pixelSize(), value->fittedFont(1000).pixelSize());
    EXPECT_GE(value->fittedFont(narrow).pixelSize(), value->fittedFont(1000).pixelSize() / 2);
}

TEST_F(SkillsViewTest, OnlyTheOwnerGetsTheDashboard)
{
    knowledge::install();
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    ASSERT_TRUE(Session::shared().isOwner());
    std::unique_ptr<QWidget> owner(Surface(Surface::Skills).view());
    EXPECT_NE(owner->findChild<SkillsView *>(), nullptr);
    Session::resetForTesting();
    standin().addUser(u"pat"_s, u"pass"_s, u"user"_s);
    run(Session::shared().signIn(u"pat"_s, u"pass"_s));
    ASSERT_FALSE(Session::shared().isOwner());
    std::unique_ptr<QWidget> member(Surface(Surface::Skills).view());
    // A member gets a widget as well, since it is searched here; what it must not contain is the
    // dashboard.
    EXPECT_EQ(member->findChild<SkillsView *>(), nullptr);
    Session::resetForTesting();
}

// Screenshots of the dashboard on the stand-in's demo data, for people to look at.
class SkillsShots : public SkillsViewTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(SkillsShots, TheDashboard)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    Shots shots(GetParam(), u"skills"_s, QString());
    show();
    ASSERT_TRUE(settle());
    // The results of these waits are not asserted: after a time-out the picture is saved with
    // whatever has arrived.
    waitUntil([this] { return !page->shelf().rows().isEmpty(); });
    waitUntil([this] { return !page->knowledge().loading() && !page->knowledge().map().nodes.isEmpty(); });
    stack->resize(720, 3400);
    shots.save(*stack, u"dashboard"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, SkillsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace
