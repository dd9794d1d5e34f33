/*
 * Builds the ProjectMilestones block on a small test page and checks what its rows show and what
 * choosing a state does. Projects are made from JSON text and handed to setProject(), and the
 * parts are then found by object names that contain the milestone's position. A choice from a
 * row's menu posts to that position under its own key in the page's Act, m0 for the first row;
 * success is followed by a reload, and a failure leaves the shown state alone. Calling
 * setProject() again refills the same block, which several tests rely on. The last suite saves
 * pictures and is skipped unless QV_SHOTS_DIR is set.
 */
#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "core/lang.h"
#include "core/word.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "kit/symbol_view.h"
#include "kit/symbols.h"
#include "net/act.h"
#include "net/api.h"
#include "app/session.h"
#include "work/records/project_formats.h"
#include "work/detail/project_milestones.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"
#include "work/draws_in.h"

using namespace Qt::StringLiterals;

namespace project_milestones_test_file {

namespace {

const QString page42 = u"webapi/projects/42"_s;

// Runs with the interface in `language`, and back in English afterwards.
struct Speaking
{
    explicit Speaking(L::Language language) { L::setCurrent(language); }
    // Runs however the scope is left, including the return inside a failed ASSERT, so a failing
    // test does not hand its language to the next one. It goes back to English whatever language
    // was set before.
    ~Speaking() { L::setCurrent(L::Language::En); }
};

ProjectRow projectOf(const QByteArray &json)
{
    // Text that is not a JSON object gives an empty object here, not an error, so a typo in a
    // test's literal shows up as a project with nothing filled in.
    return ProjectRow::decode(Json(QJsonDocument::fromJson(json).object()));
}

// A project of id 42 with these milestones (a JSON list), progress and team (a JSON object).
ProjectRow projectWith(const QByteArray &milestones, qint64 progress = 40, const QByteArray &team = "null")
{
    // The pieces are pasted in as they are, so each has to be valid JSON by itself. With [] and
    // the defaults the text is {"id":42,"milestone_progress":40,"milestones":[],"team":null}.
    return projectOf(R"({"id":42,"milestone_progress":)" + QByteArray::number(progress) + R"(,"milestones":)"
        + milestones + R"(,"team":)" + team + "}");
}

// The order matters: 0 is Drawings and done, 1 is Permits and doing, 2 is Build and planned. The
// tests address rows and request paths by these numbers.
const QByteArray threeMilestones
    = R"([{"title":"Drawings","target":"signed off","due_at":1766000000,"status":"done"},
    {"title":"Permits","status":"doing"},{"title":"Build","status":"planned"}])";

QCoro::Task<> nothing()
{
    co_return;
}

// The counter is taken by value, so the coroutine holds its own share of it and can still count if
// the caller's copy is gone.
QCoro::Task<> countReload(std::shared_ptr<int> count)
{
    ++*count;
    co_return;
}

// What the page gives a block: its own write runner, a reload that counts, a page widget.
struct TestPage
{
    QWidget window;
    Act act;
    std::shared_ptr<int> reloads = std::make_shared<int>(0);

    // The context points at this object's own act and window, so the TestPage has to stay alive
    // while a block uses it.
    ProjectPageContext context(bool member = false)
    {
        ProjectPageContext context;
        context.id = 42;
        context.member = member;
        context.act = &act;
        context.reload = [count = reloads] { return countReload(count); };
        context.finish = [] { return nothing(); };
        context.page = &window;
        return context;
    }

    // The window owns the block. Call this once per page: a widget takes one layout, and a second
    // QVBoxLayout would not be installed.
    ProjectMilestones *block(bool member = false)
    {
        auto *block = new ProjectMilestones(context(member), &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(block);
        window.resize(420, 600);
        return block;
    }
};

template <typename T> T *part(QWidget &block, const QString &name)
{
    return block.findChild<T *>(name);
}

QToolButton *statusOf(QWidget &block, int position)
{
    return part<QToolButton>(block, u"project.milestone."_s + QString::number(position) + u".status"_s);
}

// Finds the menu's action directly, for example project.milestone.2.done, so a test can trigger it
// without opening the menu, even for a row that is hidden.
QAction *choice(QWidget &block, int position, const QString &status)
{
    return block.findChild<QAction *>(u"project.milestone."_s + QString::number(position) + u"."_s + status);
}

QString pillOf(QWidget &block, int position)
{
    auto *button = statusOf(block, position);
    return button ? button->findChild<Pill *>()->text() : QString();
}

class MilestonesTest : public SignedInTest
{
protected:
};

// ---- the states: symbol, colour and words

struct StateCase
{
    const char *name;
    QString status;
    QString symbol;
    // A function, because the colours depend on the skin in use when the test runs; a plain value
    // would be fixed when the table is built.
    std::function<Tone()> tone;
    QString hebrewPill;
};
class MilestoneStates : public MilestonesTest, public testing::WithParamInterface<StateCase>
{
};

TEST_P(MilestoneStates, ShowTheirSymbolColourAndWord)
{
    const StateCase &row = GetParam();
    EXPECT_EQ(ProjectMilestones::stateSymbol(row.status), row.symbol);

    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(R"([{"title":"One","status":")" + row.status.toUtf8() + R"("}])"));
    page.window.show();
    auto *symbol = part<SymbolView>(*block, u"project.milestone.0.symbol"_s);
    ASSERT_TRUE(symbol);
    // A name that the symbol set does not know still draws something, so comparing names, as
    // above, cannot notice a missing drawing.
    EXPECT_TRUE(Symbols::known(symbol->name()))
        << "drawn as the neutral square: " << symbol->name().toStdString();
    EXPECT_TRUE(drawsIn(*symbol, row.tone()));
    EXPECT_EQ(pillOf(*block, 0), row.status); // English shows the word as sent

    // Whatever the state, the menu offers the four states in their order.
    QMenu *menu = statusOf(*block, 0)->menu();
    ASSERT_TRUE(menu);
    QStringList offered;
    for (QAction *action : menu->actions())
        offered.append(action->text());
    // A row whose state is blocked or sideways still offers just these four, and its own word is
    // not added to the menu.
    EXPECT_EQ(offered, (QStringList {u"planned"_s, u"doing"_s, u"done"_s, u"missed"_s}));

    const Speaking hebrew(L::Language::He);
    block->setProject(projectWith(R"([{"title":"One","status":")" + row.status.toUtf8() + R"("}])"));
    EXPECT_EQ(pillOf(*block, 0), row.hebrewPill);
}

// The symbol and the word are looked up differently. Done with a capital gets the plain circle, as
// an unknown state does, yet its Hebrew pill reads the same as for done. A word without a
// translation, such as sideways, is shown as sent.
INSTANTIATE_TEST_SUITE_P(Rows, MilestoneStates,
    testing::Values(
        StateCase {"planned", u"planned"_s, u"circle"_s, [] { return Skins::current().accent; }, u"מתוכנן"_s},
        StateCase {"doing", u"doing"_s, u"circle.lefthalf.filled"_s, [] { return Skins::current().accent; },
            u"בביצוע"_s},
        StateCase {"done", u"done"_s, u"checkmark.circle.fill"_s, [] { return Ink::green(); }, u"הושלם"_s},
        StateCase {"missed", u"missed"_s, u"exclamationmark.circle.fill"_s,
            [] { return Skins::current().frost.opacity(0.45); }, u"לא רץ"_s},
        // Outside the vocabulary: the plain circle, the word's own colour and translation.
        StateCase {"blocked", u"blocked"_s, u"circle"_s, [] { return Ink::pink(); }, u"חסום"_s},
        StateCase {
            "unknownWord", u"sideways"_s, u"circle"_s, [] { return Skins::current().accent; }, u"sideways"_s},
        // The service's words are exact: a capital letter is another word.
        StateCase {
            "capitalDone", u"Done"_s, u"circle"_s, [] { return Skins::current().accent; }, u"הושלם"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- presence, title and bar

struct TitleCase
{
    const char *name;
    L::Language language;
    QByteArray milestones;
    qint64 progress;
    std::optional<QString> title; // none: the block is absent
    // The green part of the bar as a fraction of the whole: 40 gives 0.4, while 150 and -20 are
    // held to 1 and 0.
    double share;
};
class MilestoneTitles : public MilestonesTest, public testing::WithParamInterface<TitleCase>
{
};

TEST_P(MilestoneTitles, TitleWithTheProgressAsSentAndABarWithinTheWhole)
{
    const TitleCase &row = GetParam();
    const Speaking speaking(row.language);
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(row.milestones, row.progress));
    page.window.show();
    // Without milestones, whether the list is empty or null, the whole block is hidden, so there
    // is no title or bar left to check.
    if (!row.title) {
        EXPECT_FALSE(block->isVisibleTo(&page.window));
        return;
    }
    ASSERT_TRUE(block->isVisibleTo(&page.window));
    auto *section = part<ProjectSection>(page.window, u"milestones"_s);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->title(), *row.title);
    EXPECT_NEAR(greenShare(*part<QWidget>(*block, u"project.milestones.bar"_s)), row.share, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Rows, MilestoneTitles,
    testing::Values(TitleCase {"none", L::Language::En, "[]", 40, std::nullopt, 0},
        TitleCase {"nullList", L::Language::En, "null", 40, std::nullopt, 0},
        TitleCase {"forty", L::Language::En, threeMilestones, 40, u"Milestones \u00B7 40%"_s, 0.4},
        TitleCase {"zero", L::Language::En, threeMilestones, 0, u"Milestones \u00B7 0%"_s, 0},
        // The number is not capped; the bar cannot run past its track.
        TitleCase {"past", L::Language::En, threeMilestones, 150, u"Milestones \u00B7 150%"_s, 1},
        TitleCase {"negative", L::Language::En, threeMilestones, -20, u"Milestones \u00B7 -20%"_s, 0},
        TitleCase {"hebrew", L::Language::He, threeMilestones, 40, u"אבני דרך \u00B7 40%"_s, 0.4},
        TitleCase {"russian", L::Language::Ru, threeMilestones, 40, u"Вехи \u00B7 40%"_s, 0.4}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- one row's lines

struct LinesCase
{
    const char *name;
    QByteArray milestone;
    std::optional<QString> target; // none: no line
    std::optional<double> due; // the moment whose day shows; none: no line
};
class MilestoneLines : public MilestonesTest, public testing::WithParamInterface<LinesCase>
{
};

TEST_P(MilestoneLines, ShowOnlyTheLinesThatHaveSomethingToSay)
{
    const LinesCase &row = GetParam();
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith("[" + row.milestone + "]"));
    page.window.show();
    EXPECT_EQ(part<DirectedText>(*block, u"project.milestone.0.title"_s)->raw(), u"Drawings"_s);
    auto *target = part<DirectedText>(*block, u"project.milestone.0.target"_s);
    // A hidden line counts as none and a shown one as its text, so a line that is visible but
    // empty does not pass for an absent one.
    EXPECT_EQ(target->isVisibleTo(block) ? std::optional<QString>(target->raw()) : std::optional<QString>(),
        row.target);
    auto *due = part<QLabel>(*block, u"project.milestone.0.due"_s);
    // The expected day is formatted by projectDate(), so the rows hold a moment and not a written
    // date, which could differ with the machine's time zone.
    EXPECT_EQ(due->isVisibleTo(block) ? std::optional<QString>(due->text()) : std::optional<QString>(),
        row.due ? std::optional<QString>(projectDate(row.due)) : std::optional<QString>());
}

// An empty target and a missing one are alike: no line. A due moment has to be above zero to show,
// so null, 0 and -5 leave the line out.
INSTANTIATE_TEST_SUITE_P(Rows, MilestoneLines,
    testing::Values(LinesCase {"titleOnly", R"({"title":"Drawings"})", std::nullopt, std::nullopt},
        LinesCase {
            "emptyTarget", R"({"title":"Drawings","target":"","due_at":null})", std::nullopt, std::nullopt},
        LinesCase {"target", R"({"title":"Drawings","target":"Signed by the council"})",
            u"Signed by the council"_s, std::nullopt},
        LinesCase {"due", R"({"title":"Drawings","due_at":1766000000})", std::nullopt, 1766000000.0},
        LinesCase {"dueZero", R"({"title":"Drawings","due_at":0})", std::nullopt, std::nullopt},
        LinesCase {"dueNegative", R"({"title":"Drawings","due_at":-5})", std::nullopt, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- who may change a state

struct MenuCase
{
    const char *name;
    QByteArray team;
    bool memberByPage;
    bool changeable;
};
class MilestoneMenus : public MilestonesTest, public testing::WithParamInterface<MenuCase>
{
};

TEST_P(MilestoneMenus, OnlyAnOwnerOrAnUnsharedProjectOffersTheMenu)
{
    const MenuCase &row = GetParam();
    TestPage page;
    ProjectMilestones *block = page.block(row.memberByPage);
    block->setProject(projectWith(threeMilestones, 40, row.team));
    page.window.show();
    for (int position = 0; position < 3; ++position) {
        QToolButton *status = statusOf(*block, position);
        EXPECT_EQ(status->menu() != nullptr, row.changeable) << position;
        // Without a menu the button also lets clicks through, so a member's click does not end at
        // a button that does nothing.
        EXPECT_EQ(status->testAttribute(Qt::WA_TransparentForMouseEvents), !row.changeable) << position;
    }
    // Even a choice that reaches the block some other way sends nothing for a member.
    block->setMilestone(1, u"done"_s);
    EXPECT_EQ(page.act.isBusy(u"m1"_s), row.changeable);
    // For a member nothing is busy and this returns at once; otherwise it lets the request go out
    // before it is counted. The write's outcome does not matter here, so no reply is scripted.
    waitUntil([&] { return page.act.busy().isEmpty(); });
    EXPECT_EQ(standin().count(page42 + u"/milestones/1"_s), row.changeable ? 1 : 0);
}

// Two things can make the reader a member: the role in the team and the flag from the page. Either
// is enough, as the last row shows with no team at all. A role of Member with a capital letter is
// not recognised as one and keeps the menu.
INSTANTIATE_TEST_SUITE_P(Rows, MilestoneMenus,
    testing::Values(MenuCase {"unshared", "null", false, true},
        MenuCase {"owner", R"({"role":"owner","member_count":2})", false, true},
        MenuCase {"member", R"({"role":"member","member_count":2})", false, false},
        // The role is exact: only "member" takes the menu away.
        MenuCase {"capitalMember", R"({"role":"Member"})", false, true},
        MenuCase {"memberByPage", "null", true, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the write

TEST_F(MilestonesTest, ATitleThatWrapsGetsTheHeightOfAllItsLines)
{
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(R"([{"title":"Drawings","status":"done"},
        {"title":"Structural engineer's check, a long title that wraps onto a second and a third line",
         "target":"signed off","status":"missed"}])"));
    page.window.resize(300, 600);
    page.window.show();
    // The heights are settled only once the window has been laid out, so it has to be on screen
    // before they are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.window));
    for (const QString &name : {u"project.milestone.0.title"_s, u"project.milestone.1.title"_s}) {
        auto *title = block->findChild<QWidget *>(name);
        ASSERT_TRUE(title) << name.toStdString();
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << name.toStdString();
    }
}

TEST_F(MilestonesTest, ChoosingAStateWritesByPositionUnderItsKeyThenReloads)
{
    // Holds the reply back so that the row can be checked while its write is still running.
    standin().delay(page42 + u"/milestones/2"_s, 200, 1);
    standin().answer(page42 + u"/milestones/2"_s, 200, R"({"ok":true})");
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(threeMilestones));
    page.window.show();

    choice(*block, 2, u"done"_s)->trigger();
    EXPECT_TRUE(page.act.isBusy(u"m2"_s));
    EXPECT_FALSE(statusOf(*block, 2)->isEnabled());
    EXPECT_TRUE(statusOf(*block, 0)->isEnabled()); // another milestone stays usable meanwhile
    EXPECT_EQ(pillOf(*block, 2), u"planned"_s); // nothing shown before the service accepted it

    ASSERT_TRUE(waitUntil([&] { return page.act.busy().isEmpty(); }));
    ASSERT_EQ(standin().count(page42 + u"/milestones/2"_s), 1);
    const Standin::Seen seen = standin().last(page42 + u"/milestones/2"_s);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(seen.body).object(), (QJsonObject {{u"status"_s, u"done"_s}}));
    EXPECT_EQ(*page.reloads, 1);
    EXPECT_TRUE(page.act.failure().isEmpty());
    EXPECT_TRUE(statusOf(*block, 2)->isEnabled());
}

TEST_F(MilestonesTest, TheCurrentStateCanBeChosenAgain)
{
    standin().answer(page42 + u"/milestones/0"_s, 200, R"({"ok":true})");
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(threeMilestones));
    choice(*block, 0, u"done"_s)->trigger(); // milestone 0 is done already
    // A write dropped as unchanged would never lead to a reload, and this wait would fail.
    ASSERT_TRUE(waitUntil([&] { return *page.reloads == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(page42 + u"/milestones/0"_s).body).object(),
        (QJsonObject {{u"status"_s, u"done"_s}}));
}

TEST_F(MilestonesTest, ASecondChoiceWhileTheFirstRunsIsDropped)
{
    const QString path = page42 + u"/milestones/1"_s;
    standin().delay(path, 300, 1);
    standin().answer(path, 200, R"({"ok":true})");
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(threeMilestones));

    // All three starts share the key m1. The first takes it, so missed from the menu and planned
    // from the direct call are dropped, not queued, and the service sees done alone.
    choice(*block, 1, u"done"_s)->trigger();
    choice(*block, 1, u"missed"_s)->trigger();
    block->setMilestone(1, u"planned"_s);
    ASSERT_TRUE(waitUntil([&] { return page.act.busy().isEmpty(); }));
    EXPECT_EQ(standin().count(path), 1);
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(path).body).object(),
        (QJsonObject {{u"status"_s, u"done"_s}}));
    EXPECT_EQ(*page.reloads, 1);
}

TEST_F(MilestonesTest, TwoMilestonesWriteSideBySideEachWithItsReload)
{
    standin().delay(page42 + u"/milestones/0"_s, 300, 1);
    standin().delay(page42 + u"/milestones/1"_s, 300, 1);
    standin().answer(page42 + u"/milestones/0"_s, 200, R"({"ok":true})");
    standin().answer(page42 + u"/milestones/1"_s, 200, R"({"ok":true})");
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(threeMilestones));

    choice(*block, 0, u"missed"_s)->trigger();
    choice(*block, 1, u"done"_s)->trigger();
    // Each position has its own key, so neither write waits for the other, and the row without one
    // stays usable.
    EXPECT_EQ(page.act.busy(), (QSet<QString> {u"m0"_s, u"m1"_s}));
    EXPECT_FALSE(statusOf(*block, 0)->isEnabled());
    EXPECT_FALSE(statusOf(*block, 1)->isEnabled());
    EXPECT_TRUE(statusOf(*block, 2)->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return page.act.busy().isEmpty(); }));
    EXPECT_EQ(standin().count(page42 + u"/milestones/0"_s), 1);
    EXPECT_EQ(standin().count(page42 + u"/milestones/1"_s), 1);
    // One reload for each write; two that overlap are not merged into one.
    EXPECT_EQ(*page.reloads, 2);
}

struct FailureCase
{
    const char *name;
    std::function<void(Standin &, const QString &)> script;
    QString note;
};
class MilestoneWriteFailures : public MilestonesTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(MilestoneWriteFailures, LeaveTheNoteAndTheStateWithoutAReload)
{
    const QString path = page42 + u"/milestones/1"_s;
    GetParam().script(standin(), path);
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(threeMilestones));

    choice(*block, 1, u"done"_s)->trigger();
    ASSERT_TRUE(waitUntil([&] { return page.act.busy().isEmpty(); }));
    EXPECT_EQ(page.act.failure(), GetParam().note);
    EXPECT_EQ(*page.reloads, 0);
    // Still the state from the last setProject(): the choice is not shown ahead of the service, so
    // a failure has nothing to undo.
    EXPECT_EQ(pillOf(*block, 1), u"doing"_s);
    EXPECT_TRUE(statusOf(*block, 1)->isEnabled()); // the menu can be used again
}

// The note takes the service's detail if there is one and otherwise the status, as HTTP 409 for {}
// or HTTP 502 for a page that is not JSON. A dropped connection has no status and gets a sentence
// of its own.
INSTANTIATE_TEST_SUITE_P(Rows, MilestoneWriteFailures,
    testing::Values(FailureCase {"reason",
                        [](Standin &s, const QString &path) {
                            s.answer(path, 500, R"({"detail":"Milestone is locked"})");
                        },
                        u"Milestone is locked"_s},
        FailureCase {
            "noReason", [](Standin &s, const QString &path) { s.answer(path, 409, "{}"); }, u"HTTP 409"_s},
        FailureCase {"edgeDown",
            [](Standin &s, const QString &path) { s.answer(path, 502, "bad gateway", "text/html"); },
            u"HTTP 502"_s},
        FailureCase {
            "dropped", [](Standin &s, const QString &path) { s.drop(path); }, u"Cannot reach the server."_s},
        // An expired sign-in says nothing here: the session deals with it.
        FailureCase {
            "signedOut", [](Standin &s, const QString &path) { s.answer(path, 401, "{}"); }, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// The path and the guarded pointer are taken by value, so they live in the coroutine while it
// waits for the reply. The block may be deleted in that time, which is why the pointer is tested
// after the co_await and not before.
QCoro::Task<> reloadFromService(QString path, QPointer<ProjectMilestones> block, std::shared_ptr<int> count)
{
    const API::Typed<ProjectResponse> reply = co_await API::page<ProjectResponse>(path);
    // Counted before the refill, with no suspension between the two, so a test waiting on the
    // count goes on with the block already refilled.
    ++*count;
    if (block && reply.value->project)
        block->setProject(*reply.value->project);
}

// The service names a milestone by its position only: a list that changed on the service after
// the page was read still gets the write at the shown row's position, and the reload shows the
// truth.
TEST_F(MilestonesTest, AListChangedSinceTheLoadStillWritesByPositionAndTheReloadShowsTheTruth)
{
    TestPage page;
    ProjectPageContext context = page.context();
    auto reloads = std::make_shared<int>(0);
    QPointer<ProjectMilestones> block;
    // The block does not exist yet, since its constructor needs this context, so the lambda refers
    // to the variable and reads it when the reload runs.
    context.reload = [&block, reloads, path = page42] { return reloadFromService(path, block, reloads); };
    block = new ProjectMilestones(context, &page.window);
    (new QVBoxLayout(&page.window))->addWidget(block);
    block->setProject(projectWith(threeMilestones));
    page.window.show();

    // Meanwhile someone put a milestone first on the service.
    standin().setPage(page42,
        R"({"project":{"id":42,"milestone_progress":25,"milestones":[{"title":"Survey","status":"done"},
            {"title":"Drawings","status":"done"},{"title":"Permits","status":"doing"},
            {"title":"Build","status":"done"}]}})");
    standin().answer(page42 + u"/milestones/2"_s, 200, R"({"ok":true})");
    // The write goes to position 2, which is Permits on the service by now.
    choice(*block, 2, u"done"_s)->trigger(); // the row shown third, "Build"
    ASSERT_TRUE(waitUntil([&] { return *reloads == 1; }));
    EXPECT_EQ(standin().count(page42 + u"/milestones/2"_s), 1);
    EXPECT_TRUE(page.act.failure().isEmpty());
    ASSERT_TRUE(block);
    EXPECT_EQ(part<ProjectSection>(page.window, u"milestones"_s)->title(), u"Milestones \u00B7 25%"_s);
    QStringList titles;
    for (int position = 0; position < 4; ++position)
        titles.append(
            part<DirectedText>(*block, u"project.milestone."_s + QString::number(position) + u".title"_s)
                ->raw());
    EXPECT_EQ(titles, (QStringList {u"Survey"_s, u"Drawings"_s, u"Permits"_s, u"Build"_s}));
    // The reloaded page decides: position 2 is now Permits, which the service reports as doing,
    // and the done chosen on the page is not kept over it.
    EXPECT_EQ(pillOf(*block, 2), u"doing"_s);
}

// A reload that shortens the list refills the rows in place, and a menu of a row taken away
// (it may still be open) writes nothing.
TEST_F(MilestonesTest, AShorterListRefillsInPlaceAndItsGoneRowsWriteNothing)
{
    TestPage page;
    ProjectMilestones *block = page.block();
    block->setProject(projectWith(threeMilestones));
    page.window.show();
    QWidget *first = part<QWidget>(*block, u"project.milestone.0"_s);

    block->setProject(projectWith(R"([{"title":"Only","status":"missed"}])"));
    EXPECT_EQ(part<QWidget>(*block, u"project.milestone.0"_s), first);
    EXPECT_EQ(pillOf(*block, 0), u"missed"_s);
    // Rows beyond the end are hidden and not deleted, so they can still be found by name, and so
    // can their menu actions.
    EXPECT_FALSE(part<QWidget>(*block, u"project.milestone.1"_s)->isVisibleTo(block));
    EXPECT_FALSE(part<QWidget>(*block, u"project.milestone.2"_s)->isVisibleTo(block));
    choice(*block, 2, u"done"_s)->trigger();
    // Position 2 is outside a list of one, so no key is taken and no write starts.
    EXPECT_TRUE(page.act.busy().isEmpty());

    block->setProject(projectWith(threeMilestones));
    EXPECT_TRUE(part<QWidget>(*block, u"project.milestone.2"_s)->isVisibleTo(block));
    EXPECT_EQ(pillOf(*block, 2), u"planned"_s);

    block->setProject(projectWith("[]"));
    EXPECT_FALSE(block->isVisibleTo(&page.window));
}

// ---- screenshots

class MilestonesShots : public MilestonesTest, public testing::WithParamInterface<ShotCase>
{
protected:
    void TearDown() override
    {
        // The direction belongs to the whole application, so a test that ran right to left would
        // otherwise pass it on to later ones.
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        MilestonesTest::TearDown();
    }
};

TEST_P(MilestonesShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"projectMilestones"_s, dataFolder() + u"/shots"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    // Both lists have five rows: the four known states and blocked, which is not among them, with
    // targets and due dates present in some and left out in others. The English list also has a
    // title long enough to wrap.
    const QByteArray milestones = hebrew
        ? R"([{"title":"שרטוטים","target":"חתומים בידי המועצה","due_at":1766000000,"status":"done"},
            {"title":"היתר בנייה","target":"הגשה לוועדה","due_at":1768000000,"status":"doing"},
            {"title":"יציקת יסודות","status":"planned"},
            {"title":"בדיקת קונסטרוקטור","due_at":1764000000,"status":"missed"},
            {"title":"ספק חלונות","target":"ממתין להצעת מחיר","status":"blocked"}])"
        : R"([{"title":"Drawings","target":"Signed off by the council","due_at":1766000000,"status":"done"},
            {"title":"Building permit","target":"Filed with the committee","due_at":1768000000,"status":"doing"},
            {"title":"Pour the foundations","status":"planned"},
            {"title":"Structural engineer's check, a long title that wraps onto a second line","due_at":1764000000,"status":"missed"},
            {"title":"Window supplier","target":"Waiting for a quote","status":"blocked"}])";
    TestPage owner;
    owner.window.setLayoutDirection(QGuiApplication::layoutDirection());
    owner.window.setAutoFillBackground(true);
    ProjectMilestones *block = owner.block();
    owner.window.layout()->setContentsMargins(16, 16, 16, 16);
    static_cast<QVBoxLayout *>(owner.window.layout())->addStretch(1);
    block->setProject(projectWith(milestones, 40));
    owner.window.resize(440, 520);
    owner.window.show();
    shots.save(owner.window, u"owner"_s);

    // One write running fades its pill.
    standin().delay(page42 + u"/milestones/1"_s, 400, 1);
    // The picture below has to be taken while the reply is held back, because the row is busy only
    // until the write ends.
    choice(*block, 1, u"done"_s)->trigger();
    shots.save(owner.window, u"busy"_s);
    // Lets the write end before the second page is built, so that it is not still running when the
    // test ends.
    waitUntil([&] { return owner.act.busy().isEmpty(); });

    // A member sees the states with no menus.
    TestPage member;
    member.window.setLayoutDirection(QGuiApplication::layoutDirection());
    member.window.setAutoFillBackground(true);
    ProjectMilestones *shared = member.block();
    member.window.layout()->setContentsMargins(16, 16, 16, 16);
    static_cast<QVBoxLayout *>(member.window.layout())->addStretch(1);
    // A progress of 150 puts the full bar and the uncapped number in the same picture as the rows
    // without menus.
    shared->setProject(projectWith(milestones, 150, R"({"role":"member"})"));
    member.window.resize(440, 520);
    member.window.show();
    shots.save(member.window, u"member"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, MilestonesShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_milestones_test_file
