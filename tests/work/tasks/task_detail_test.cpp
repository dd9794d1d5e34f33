#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "core/word.h"
#include "kit/appearance.h"
#include "kit/directed_text.h"
#include "kit/ink.h"
#include "kit/page_stack.h"
#include "kit/pill.h"
#include "kit/skins.h"
#include "net/act.h"
#include "app/session.h"
#include "chat/store/chat_store.h"
#include "chat/chat_view.h"
#include "chat/store/transcript.h"
#include "work/projects/project_chat_view.h"
#include "work/tasks/task_detail.h"
#include "work/tasks/task_facts_card.h"
#include "support/clock_watch.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/standin_test.h"
#include "work/project_chat_opener.h"

using namespace Qt::StringLiterals;

namespace task_detail_test_file {

namespace {

const QString taskPath = u"webapi/tasks/p-12"_s;
const QString stopPath = u"webapi/tasks/p-12/stop"_s;

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Text that does not parse, or whose top level is not an object, gives an empty object without any
// error, so a slip in a row shows up only as missing fields on the page.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Task 12 as the service wraps it, with `fields` over a running task of that number.
QByteArray reply(const QJsonObject &fields = {})
{
    // Inserting an existing key replaces its value. With {"state":"done"} the reply is still
    // number 12 titled "Roof quotes", only done; with {"request":"..."} all three defaults stay
    // and one key is added.
    QJsonObject task {{u"number"_s, 12}, {u"title"_s, u"Roof quotes"_s}, {u"state"_s, u"running"_s}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        task.insert(it.key(), it.value());
    return json({{u"task"_s, task}});
}

QByteArray inState(const QString &state)
{
    return reply({{u"state"_s, state}});
}

// Emits the signal by hand: those connected to it react, but qGuiApp->applicationState() keeps its
// real value. Code that asks for the state instead of listening would not notice this.
void emitState(Qt::ApplicationState state)
{
    Q_EMIT qGuiApp->applicationStateChanged(state);
}

// Holds the page in one of two ways: alone in m_page after open(), or inside m_stack after
// pushed(). The name lookups work for both, but goInactive() and stopEnded() go through m_page and
// so may be used only when the page stands alone.
class TaskPageTest : public StandinTest
{
protected:
    void SetUp() override
    {
        // Made first, the session installs its link, which the fixture's sign-in then replaces.
        Session::shared();
        StandinTest::SetUp();
        installProjectChatOpener();
        // The store outlives a test, so a reply target left by an earlier one would otherwise be
        // there when the continue tests read it.
        ChatStore::resetForTesting();
        // The expected texts are English literals, so the language must be fixed before any page
        // is built.
        L::setCurrent(L::Language::En);
        signIn();
    }
    void TearDown() override
    {
        // The widgets go first, while the stores and the session they work with still stand;
        // resetting those under a living page would leave it polling into a half-cleared state.
        m_page.reset();
        m_stack.reset();
        ChatStore::resetForTesting();
        Transcript::settleForTesting(); // before the data folder goes
        Session::resetForTesting();
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }

    // The page of `id`, shown in an active application, after its first load.
    TaskDetail &open(const QString &id = u"p-12"_s, ChatScope scope = {}, const QString &projectTitle = {})
    {
        // Both the show and the active state come before the wait, because the page loads only
        // while it is visible in an active application. A test that wants to see the page during
        // its first load has to build it by hand, since this returns after it.
        m_page = std::make_unique<TaskDetail>(id, scope, projectTitle);
        m_page->resize(520, 900);
        m_page->show();
        emitState(Qt::ApplicationActive);
        // Loading ends on a failure as well, so this also returns for a 502 or for an id that is
        // never sent. Callers check failure() or the banner themselves.
        EXPECT_TRUE(waitUntil([&] { return !m_page->loading(); }));
        return *m_page;
    }
    // The same page pushed over a list on a page stack.
    TaskDetail &pushed(ChatScope scope = {}, const QString &projectTitle = {})
    {
        m_stack = std::make_unique<PageStack>(new QWidget, u"Tasks"_s, u"tasks"_s);
        m_stack->resize(520, 900);
        m_stack->show();
        // Once pushed, the page belongs to the stack, which destroys it some time after it is
        // popped. The returned reference must not be used after that; a test that pops the page
        // watches it through a QPointer.
        auto *page = new TaskDetail(u"p-12"_s, scope, projectTitle);
        m_stack->push(page, TaskDetail::title(), u"task"_s);
        emitState(Qt::ApplicationActive);
        EXPECT_TRUE(waitUntil([&] { return !page->loading(); }));
        return *page;
    }

    // The search goes down through all descendants and gives null when no child has both that name
    // and that type. Several tests use the result directly, so they count on the part being built
    // even when it is hidden.
    template <typename T> T *part(const QString &name) const
    {
        QWidget *root = m_page ? static_cast<QWidget *>(m_page.get()) : m_stack.get();
        return root->findChild<T *>(name);
    }
    // isVisible() also needs every ancestor visible, so a part inside a hidden card counts as not
    // shown. A missing part gives false too, which means a misspelt name passes an EXPECT_FALSE.
    bool shows(const QString &name) const
    {
        const QWidget *widget = part<QWidget>(name);
        return widget && widget->isVisible();
    }
    QAbstractButton *stopButton() const { return part<QAbstractButton>(u"task.stop"_s); }
    // Empty means that no failure is on screen: a hidden label is read as empty even if it still
    // holds an old text.
    QString banner() const
    {
        const QLabel *label = part<QLabel>(u"task.failure"_s);
        return label && label->isVisible() ? label->text() : QString();
    }
    QString statePill() const { return part<Pill>(u"task.state"_s)->text(); }
    // Polling stops; a request already on its way lands meanwhile.
    void goInactive()
    {
        // Tests call this before counting requests or scripting a stop, so that the periodic load
        // neither uses up a scripted reply nor adds to a count. The assertion leaves only this
        // helper when it fails, not the test that called it.
        emitState(Qt::ApplicationInactive);
        ASSERT_FALSE(m_page->polling());
        run(Clock::shared().sleep(1));
    }
    // The runner is busy from the tap until the last confirming poll, not just until the stop is
    // answered, so after this the outcome is settled. The key is the task id, here the one open()
    // uses by default.
    bool stopEnded() const
    {
        return waitUntil([&] { return !m_page->act().isBusy(u"p-12"_s); });
    }

    std::unique_ptr<TaskDetail> m_page;
    std::unique_ptr<PageStack> m_stack;
};

// ---- what the page shows

struct ShapeCase
{
    const char *name;
    QByteArray body;
    QString title;
};

class TaskPageShape : public TaskPageTest, public testing::WithParamInterface<ShapeCase>
{
};

// The page takes the object under "task" when there is one and otherwise reads the whole reply as
// the task.
TEST_P(TaskPageShape, ReadsTheTaskObjectOrTheReplyItself)
{
    standin().answer(taskPath, 200, GetParam().body);
    TaskDetail &page = open();
    EXPECT_EQ(part<DirectedText>(u"task.title"_s)->raw(), GetParam().title);
    EXPECT_EQ(page.failure(), QString());
}

// In the first row both titles are present and the inner one wins. In the third, "task" is a text,
// so the reply itself is read and gives "Outer". In the last, the title 7 is not turned into "7"
// but counts as no title.
INSTANTIATE_TEST_SUITE_P(Rows, TaskPageShape,
    testing::Values(ShapeCase {"taskObject", R"({"task":{"title":"Inner"},"title":"Outer"})", u"Inner"_s},
        ShapeCase {"replyIsTheTask", R"({"title":"Outer","state":"done"})", u"Outer"_s},
        ShapeCase {"taskOfAnotherKind", R"({"task":"Inner","title":"Outer"})", u"Outer"_s},
        ShapeCase {"titleOfAnotherKind", R"({"task":{"title":7}})", QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// A reply that is not an object is an empty task: an empty header and the two rows every task has.
TEST_F(TaskPageTest, AReplyThatIsNotAnObjectShowsOnlyStartAndDuration)
{
    // This is valid JSON with status 200, so it is not a failure. The title and state inside the
    // array must not leak onto the page.
    standin().answer(taskPath, 200, R"([{"title":"Roof quotes","state":"running"}])");
    TaskDetail &page = open();
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_EQ(part<DirectedText>(u"task.title"_s)->raw(), QString());
    EXPECT_EQ(statePill(), Word::of(QString()));
    const auto *facts = part<TaskFactsCard>(u"task.facts"_s);
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(facts->shown().size(), 2);
    EXPECT_EQ(facts->shown()[0].label, u"Started"_s);
    EXPECT_EQ(facts->shown()[1].value, u"0s"_s);
    for (const QString &left :
        {u"task.number"_s, u"task.engine"_s, u"task.lane"_s, u"task.steps"_s, u"task.request"_s,
            u"task.outcome"_s, u"task.error"_s, u"task.proof"_s, u"task.evidence"_s, u"task.stop"_s})
        EXPECT_FALSE(shows(left)) << left.toStdString();
}

// A row with an undefined value stands for a task that has no number key at all, which differs
// from a number of the wrong kind.
struct NumberCase
{
    const char *name;
    QJsonValue number;
    bool shown;
};

class TaskPageNumber : public TaskPageTest, public testing::WithParamInterface<NumberCase>
{
};

TEST_P(TaskPageNumber, OnlyAPositiveWholeNumberOffersToContinue)
{
    QJsonObject task {{u"title"_s, u"Roof quotes"_s}, {u"state"_s, u"running"_s}};
    if (!GetParam().number.isUndefined())
        task.insert(u"number"_s, GetParam().number);
    standin().answer(taskPath, 200, json({{u"task"_s, task}}));
    open();
    EXPECT_EQ(shows(u"task.number"_s), GetParam().shown);
    // The button's name carries the task number, so it can be looked up as "tasks.continue.12"
    // only when the page has accepted 12.
    EXPECT_EQ(shows(u"tasks.continue.12"_s), GetParam().shown);
    if (GetParam().shown) {
        EXPECT_EQ(part<QLabel>(u"task.number"_s)->text(), u"#12"_s);
        EXPECT_EQ(part<QWidget>(u"tasks.continue.12"_s)->accessibleName(), u"Continue task"_s);
    }
}

// JSON has a single number type, so 12 and 12.0 are the same task number. 12.5 is not rounded, and
// the text "12" is not parsed.
INSTANTIATE_TEST_SUITE_P(Rows, TaskPageNumber,
    testing::Values(NumberCase {"twelve", 12, true}, NumberCase {"twelvePointZero", 12.0, true},
        NumberCase {"missing", QJsonValue(QJsonValue::Undefined), false}, NumberCase {"zero", 0, false},
        NumberCase {"negative", -1, false}, NumberCase {"fraction", 12.5, false},
        NumberCase {"text", u"12"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

struct SectionCase
{
    const char *name;
    QJsonObject fields;
    bool request;
    bool outcome;
    bool error;
};

class TaskPageSections : public TaskPageTest, public testing::WithParamInterface<SectionCase>
{
};

// A section needs a text that is not empty; a request must also differ from the title, or the page
// would say the same thing twice.
TEST_P(TaskPageSections, AppearWhenTheyHaveSomethingNew)
{
    standin().answer(taskPath, 200, reply(GetParam().fields));
    open();
    EXPECT_EQ(shows(u"task.request"_s), GetParam().request);
    EXPECT_EQ(shows(u"task.outcome"_s), GetParam().outcome);
    EXPECT_EQ(shows(u"task.error"_s), GetParam().error);
}

// The first row repeats the title that reply() sets, so its request stays hidden. Values that are
// numbers, booleans or arrays are treated as absent, not converted.
INSTANTIATE_TEST_SUITE_P(Rows, TaskPageSections,
    testing::Values(
        SectionCase {"requestEqualToTitle", {{u"request"_s, u"Roof quotes"_s}}, false, false, false},
        SectionCase {"requestOfItsOwn", {{u"request"_s, u"Compare three roof quotes"_s}}, true, false, false},
        SectionCase {"emptyTexts", {{u"request"_s, u""_s}, {u"outcome"_s, u""_s}, {u"error"_s, u""_s}}, false,
            false, false},
        SectionCase {"textsOfAnotherKind",
            {{u"request"_s, 3}, {u"outcome"_s, true}, {u"error"_s, QJsonArray()}}, false, false, false},
        SectionCase {"outcomeAndError", {{u"outcome"_s, u"Two quotes in"_s}, {u"error"_s, u"Timed out"_s}},
            false, true, true}),
    [](const auto &row) { return std::string(row.param.name); });

struct ProofCase
{
    const char *name;
    const char *proof;
    QString fraction;
    bool complete;
    // How many labels beginning with "missing " are on screen, so the names in a row's list need
    // that prefix to be counted.
    int missing;
};

class TaskPageProof : public TaskPageTest, public testing::WithParamInterface<ProofCase>
{
};

TEST_P(TaskPageProof, ShowsTheFractionInTheColourOfItsState)
{
    standin().answer(taskPath, 200, reply({{u"proof"_s, object(GetParam().proof)}}));
    open();
    ASSERT_TRUE(shows(u"task.proof"_s));
    const QLabel *fraction = part<QLabel>(u"task.proof.fraction"_s);
    EXPECT_EQ(fraction->text(), GetParam().fraction);
    // The ink is resolved to a plain colour before comparing, since the palette holds the colour
    // for the current appearance and not the ink itself.
    EXPECT_EQ(fraction->palette().color(QPalette::WindowText),
        (GetParam().complete ? Ink::green() : Ink::amber()).resolve());
    int missing = 0;
    for (const QLabel *label : part<QWidget>(u"task.proof"_s)->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().startsWith(u"missing "_s))
            ++missing;
    }
    EXPECT_EQ(missing, GetParam().missing);
}

// 0 of 0 is not complete and stays amber, though the two counts are equal. A count of 2.5 is read
// as 0, giving "0/3". One item that is not a text drops the whole missing list, so ["missing
// photo",4] shows none, not one.
INSTANTIATE_TEST_SUITE_P(Rows, TaskPageProof,
    testing::Values(ProofCase {"nothingToProve", R"({"satisfied":0,"total":0})", u"0/0"_s, false, 0},
        ProofCase {"allProved", R"({"satisfied":3,"total":3,"status":"verified"})", u"3/3"_s, true, 0},
        ProofCase {"partly", R"({"satisfied":2,"total":3,"missing":["missing photo","missing invoice"]})",
            u"2/3"_s, false, 2},
        ProofCase {"noSatisfied", R"({"total":4})", u"0/4"_s, false, 0},
        ProofCase {"fractionsAreNotCounts", R"({"satisfied":2.5,"total":3})", u"0/3"_s, false, 0},
        ProofCase {"missingWithANumber", R"({"satisfied":1,"total":2,"missing":["missing photo",4]})",
            u"1/2"_s, false, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct EvidenceCase
{
    const char *name;
    QJsonValue evidence;
    int items; // 0: no card
};

class TaskPageEvidence : public TaskPageTest, public testing::WithParamInterface<EvidenceCase>
{
};

TEST_P(TaskPageEvidence, ListsOnlyTexts)
{
    standin().answer(taskPath, 200, reply({{u"evidence"_s, GetParam().evidence}}));
    open();
    EXPECT_EQ(shows(u"task.evidence"_s), GetParam().items > 0);
    int items = 0;
    // Items are named by index from 0, so the loop stops at the first index that is not visible
    // and its counter is then the number of items. Two texts give names 0 and 1, and the lookup of
    // 2 ends it.
    while (shows(u"task.evidence."_s + QString::number(items)))
        ++items;
    EXPECT_EQ(items, GetParam().items);
}

// As with the missing list, a single object among the texts hides the whole card instead of
// leaving the readable items.
INSTANTIATE_TEST_SUITE_P(Rows, TaskPageEvidence,
    testing::Values(EvidenceCase {"texts", QJsonArray {u"quote A.pdf"_s, u"quote B.pdf"_s}, 2},
        EvidenceCase {"objects", QJsonArray {QJsonObject {{u"text"_s, u"quote A.pdf"_s}}}, 0},
        EvidenceCase {"oneObjectAmongTexts", QJsonArray {u"quote A.pdf"_s, QJsonObject {}}, 0},
        EvidenceCase {"empty", QJsonArray {}, 0}, EvidenceCase {"aText", u"quote A.pdf"_s, 0}),
    [](const auto &row) { return std::string(row.param.name); });

struct StateCase
{
    const char *name;
    QString state;
    bool stoppable;
};

class TaskPageState : public TaskPageTest, public testing::WithParamInterface<StateCase>
{
};

// The pill names every state, known or not, while the stop is offered for exactly two of them.
TEST_P(TaskPageState, OffersTheStopOnlyWhileRunningOrQueued)
{
    standin().answer(taskPath, 200, inState(GetParam().state));
    open();
    EXPECT_EQ(statePill(), Word::of(GetParam().state));
    EXPECT_EQ(part<Pill>(u"task.state"_s)->accessibleName(), Word::of(GetParam().state));
    EXPECT_EQ(shows(u"task.stop"_s), GetParam().stoppable);
    if (GetParam().stoppable) {
        EXPECT_EQ(stopButton()->text(), u"Stop this task"_s);
    }
}

// A stopping task offers no stop, as one is already under way. States are compared by exact case,
// so "Running" is not a running task.
INSTANTIATE_TEST_SUITE_P(Rows, TaskPageState,
    testing::Values(StateCase {"running", u"running"_s, true}, StateCase {"queued", u"queued"_s, true},
        StateCase {"stopping", u"stopping"_s, false}, StateCase {"done", u"done"_s, false},
        StateCase {"capitalised", u"Running"_s, false}),
    [](const auto &row) { return std::string(row.param.name); });

// Only the first load shows the spinner; a slow later load leaves the page as it was.
TEST_F(TaskPageTest, TheSpinnerShowsOnlyUntilTheFirstLoadEnds)
{
    standin().answer(taskPath, 200, reply());
    // Holds back just the first reply, which leaves time to see the page before it has anything to
    // show.
    standin().delay(taskPath, 150, 1);
    m_page = std::make_unique<TaskDetail>(u"p-12"_s, ChatScope {}, QString());
    m_page->show();
    emitState(Qt::ApplicationActive);
    EXPECT_TRUE(shows(u"task.loading"_s));
    EXPECT_FALSE(shows(u"task.header"_s));
    ASSERT_TRUE(waitUntil([&] { return !m_page->loading(); }));
    EXPECT_TRUE(shows(u"task.header"_s));
    // The second delay keeps the next reply back as well. The count rises when the request
    // arrives, so the checks after the wait look at the page in the middle of a load.
    standin().delay(taskPath, 150, 1);
    const int before = standin().count(taskPath);
    ASSERT_TRUE(waitUntil([&] { return standin().count(taskPath) > before; }));
    EXPECT_FALSE(shows(u"task.loading"_s));
    EXPECT_TRUE(shows(u"task.header"_s));
}

// ---- loading and polling

TEST_F(TaskPageTest, ALoadFailureKeepsTheLastGoodReply)
{
    // The scripts are used in order: one good reply, two failures, then good replies for as long
    // as the page polls. Two failures in a row keep the banner up over a whole poll, so the
    // waiting test cannot miss it.
    standin().answer(taskPath, 200, reply(), "application/json", 1);
    standin().answer(taskPath, 500, R"({"detail":"Tasks are resting"})", "application/json", 2);
    standin().answer(taskPath, 200, reply({{u"title"_s, u"Roof quotes, second look"_s}}));
    TaskDetail &page = open();
    ASSERT_TRUE(waitUntil([&] { return !banner().isEmpty(); }));
    // A failed load shows the page's own sentence and not the service's "Tasks are resting". A
    // failure during a stop is different and does show the service's words.
    EXPECT_EQ(banner(), u"Could not load the task status."_s);
    EXPECT_EQ(part<DirectedText>(u"task.title"_s)->raw(), u"Roof quotes"_s);
    EXPECT_TRUE(shows(u"task.stop"_s));
    // The next good reply clears the banner.
    ASSERT_TRUE(waitUntil([&] { return banner().isEmpty(); }));
    EXPECT_EQ(part<DirectedText>(u"task.title"_s)->raw(), u"Roof quotes, second look"_s);
    EXPECT_TRUE(page.failure().isEmpty());
}

TEST_F(TaskPageTest, AFirstLoadFailureShowsTheBannerOverAnEmptyTask)
{
    standin().answer(taskPath, 502, {});
    TaskDetail &page = open();
    EXPECT_EQ(banner(), u"Could not load the task status."_s);
    // A failure ends the loading state too; otherwise the spinner would stay under the banner
    // until some later poll succeeded.
    EXPECT_FALSE(page.loading());
    EXPECT_FALSE(shows(u"task.loading"_s));
}

// The session deals with a sign-in that expired or is missing: the page says nothing of it and
// keeps the task.
TEST_F(TaskPageTest, ASignOutSaysNothing)
{
    standin().answer(taskPath, 200, reply());
    TaskDetail &page = open();
    // With polling off, the only loads are the two run by hand: one with a cookie the service no
    // longer accepts, one with no cookie at all.
    goInactive();
    standin().expire(session().cookie);
    run(page.load());
    EXPECT_EQ(banner(), QString());
    signIn();
    session().cookie.clear(); // signed out, the user not forgotten yet
    run(page.load());
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_EQ(banner(), QString());
    EXPECT_EQ(part<DirectedText>(u"task.title"_s)->raw(), u"Roof quotes"_s);
}

// A task seen before is on the page the moment it opens again, while it is read afresh.
TEST_F(TaskPageTest, ATaskSeenBeforeShowsAtOnce)
{
    standin().answer(taskPath, 200, reply());
    open();
    m_page.reset();
    // The first script answers without limit, so it has to go before the new title can be served.
    standin().clearScripts();
    standin().answer(taskPath, 200, reply({{u"title"_s, u"Roof quotes, second look"_s}}));
    standin().delay(taskPath, 150, 1);
    m_page = std::make_unique<TaskDetail>(u"p-12"_s, ChatScope {}, QString());
    m_page->show();
    emitState(Qt::ApplicationActive);
    // Loading means having nothing to show yet, not having a request under way: the last reply
    // outlived the first page, so the second starts with it while the delayed one is still coming.
    EXPECT_FALSE(m_page->loading());
    EXPECT_FALSE(shows(u"task.loading"_s));
    EXPECT_EQ(part<DirectedText>(u"task.title"_s)->raw(), u"Roof quotes"_s);
    ASSERT_TRUE(waitUntil(
        [&] { return part<DirectedText>(u"task.title"_s)->raw() == u"Roof quotes, second look"_s; }));
}

// A reply meant for the account signed in before is never shown to the next one.
TEST_F(TaskPageTest, AReplyAfterTheUserChangedIsDropped)
{
    run(Session::shared().signIn(u"demo"_s, u"demo-pass"_s));
    ASSERT_EQ(Session::shared().user(), u"demo"_s);
    Clock::shared().setScale(1.0); // the next poll is 3 real seconds away
    // Holding the first reply back leaves time to change the user between the request and its
    // answer. The first request is answered with Demo's task and later ones with Member's, so the
    // title tells which reply reached the page.
    standin().delay(taskPath, 300, 1);
    standin().answer(taskPath, 200, reply({{u"title"_s, u"Demo's task"_s}}), "application/json", 1);
    standin().answer(taskPath, 200, reply({{u"title"_s, u"Member's task"_s}}));
    m_page = std::make_unique<TaskDetail>(u"p-12"_s, ChatScope {}, QString());
    m_page->show();
    emitState(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return standin().count(taskPath) == 1; }));
    signIn(u"member"_s); // the requests' cookie, then the session's own record
    run(Session::shared().signIn(u"member"_s, u"member-pass"_s));
    ASSERT_EQ(Session::shared().user(), u"member"_s);
    // The dropped reply still ends the load, leaving an empty page with no failure instead of a
    // spinner that never stops.
    ASSERT_TRUE(waitUntil([&] { return !m_page->loading(); }));
    EXPECT_TRUE(m_page->body().isEmpty());
    EXPECT_TRUE(m_page->failure().isEmpty());
    // The window coming back loads again at once, now for the member.
    emitState(Qt::ApplicationInactive);
    emitState(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return !m_page->body().isEmpty(); }));
    EXPECT_EQ(part<DirectedText>(u"task.title"_s)->raw(), u"Member's task"_s);
}

TEST_F(TaskPageTest, AnInactiveWindowStopsPollingAndAnActiveOneLoadsAtOnce)
{
    standin().answer(taskPath, 200, reply());
    TaskDetail &page = open();
    ASSERT_TRUE(waitUntil([&] { return standin().count(taskPath) >= 2; })); // it polls
    goInactive();
    // Taken after goInactive() has let a request under way land, so any rise from here would be a
    // new poll.
    const int stopped = standin().count(taskPath);
    run(Clock::shared().sleep(10)); // three polls' worth of app time
    EXPECT_EQ(standin().count(taskPath), stopped);
    // With real time back, the load that follows can only be the immediate one.
    Clock::shared().setScale(1.0);
    emitState(Qt::ApplicationActive);
    EXPECT_TRUE(page.polling());
    EXPECT_TRUE(waitUntil([&] { return standin().count(taskPath) == stopped + 1; }));
}

TEST_F(TaskPageTest, ACompletedTaskKeepsPollingWhileShownAndStopsWhenHidden)
{
    standin().answer(taskPath, 200, inState(u"done"_s));
    TaskDetail &page = open();
    // The first load and at least three polls, all answered with "done": a finished state does not
    // end the polling, only hiding or inactivity does.
    EXPECT_TRUE(waitUntil([&] { return standin().count(taskPath) >= 4; }));
    page.hide();
    EXPECT_FALSE(page.polling());
    run(Clock::shared().sleep(1)); // a request already on its way lands
    const int stopped = standin().count(taskPath);
    run(Clock::shared().sleep(10));
    EXPECT_EQ(standin().count(taskPath), stopped);
}

// A page that goes while its load is on the way touches nothing when the reply lands.
TEST_F(TaskPageTest, APageGoneBeforeItsReplyIsLeftAlone)
{
    standin().answer(taskPath, 200, reply());
    // Without a count the delay applies to every reply on this path, so the first one is surely
    // still on its way when the page is destroyed.
    standin().delay(taskPath, 100);
    m_page = std::make_unique<TaskDetail>(u"p-12"_s, ChatScope {}, QString());
    m_page->show();
    emitState(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return standin().count(taskPath) == 1; }));
    m_page.reset();
    run(Clock::shared().sleep(30)); // the reply lands meanwhile
    // Thirty app seconds are about ten polls, so a count still at 1 also shows that no polling
    // outlived the page.
    EXPECT_EQ(standin().count(taskPath), 1);
}

struct KeyCase
{
    const char *name;
    QString id;
    QStringList seen; // paths the stand-in saw
};

class TaskPageKeys : public TaskPageTest, public testing::WithParamInterface<KeyCase>
{
};

// An id goes into the path as one escaped segment, so whatever it contains cannot reach another
// path or add a query. An id that cannot be a segment is refused before anything is sent, by the
// load and by the stop alike.
TEST_P(TaskPageKeys, AKeyIsOneSegmentOrNothingIsSent)
{
    QStringList seen;
    QObject::connect(&standin(), &Standin::requestSeen, &standin(), [&](const QString &path) {
        seen.append(path);
        EXPECT_TRUE(standin().last(path).query.isEmpty()) << path.toStdString();
    });
    TaskDetail &page = open(GetParam().id);
    seen.removeDuplicates(); // the page polls on
    EXPECT_EQ(seen, GetParam().seen);
    if (GetParam().seen.isEmpty()) {
        EXPECT_EQ(banner(), u"Could not load the task status."_s);
        // Asked directly, the stop must refuse the same id. The runner is waited out first, so
        // that a request sent late would still be caught by the check below.
        page.stop();
        ASSERT_TRUE(waitUntil([&] { return !page.act().isBusy(GetParam().id); }));
        EXPECT_TRUE(seen.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TaskPageKeys,
    testing::Values(KeyCase {"run", u"w-run 7"_s, {u"webapi/tasks/w-run 7"_s}},
        KeyCase {"slash", u"p-12/stop"_s, {u"webapi/tasks/p-12%2Fstop"_s}},
        KeyCase {"query", u"p-12?all=1"_s, {u"webapi/tasks/p-12?all%3D1"_s}}, KeyCase {"dotDot", u".."_s, {}},
        KeyCase {"dot", u"."_s, {}}, KeyCase {"empty", QString(), {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the stop and its confirmation

TEST_F(TaskPageTest, TwoQuickTapsSendOneStop)
{
    standin().answer(taskPath, 200, inState(u"running"_s), "application/json", 1);
    TaskDetail &page = open();
    goInactive();
    standin().answer(stopPath, 200, "{}");
    // Keeps the stop under way while the second tap and the direct call happen.
    standin().delay(stopPath, 100, 1);
    standin().answer(taskPath, 200, inState(u"cancelled"_s));
    stopButton()->click();
    EXPECT_FALSE(stopButton()->isEnabled());
    // The pill changes on the tap itself, before the service has answered.
    EXPECT_EQ(statePill(), Word::of(u"cancelling"_s));
    // click() does nothing on a disabled button, so this covers only the button. The direct stop()
    // after it gets past the button and checks that the runner refuses a second run for the same
    // task.
    stopButton()->click();
    page.stop();
    ASSERT_TRUE(stopEnded());
    EXPECT_EQ(standin().count(stopPath), 1);
    EXPECT_EQ(standin().last(stopPath).method, "POST");
    EXPECT_EQ(standin().last(stopPath).body, "{}");
}

TEST_F(TaskPageTest, ATaskLeavingRunningOnTheThirdPollEndsTheStop)
{
    standin().answer(taskPath, 200, inState(u"running"_s), "application/json", 1);
    TaskDetail &page = open();
    goInactive();
    // Sets the counts back to zero, so the three requests expected below are the stop's own polls
    // without the first load.
    standin().clearSeen();
    standin().answer(stopPath, 200, "{}");
    // Poll by poll: "running" goes on, "stopping" still counts as live and goes on, "cancelled"
    // ends the run. That makes three polls for one stop.
    standin().answer(taskPath, 200, inState(u"running"_s), "application/json", 1);
    standin().answer(taskPath, 200, inState(u"stopping"_s), "application/json", 1);
    standin().answer(taskPath, 200, inState(u"cancelled"_s));
    stopButton()->click();
    ASSERT_TRUE(stopEnded());
    EXPECT_EQ(standin().count(stopPath), 1);
    EXPECT_EQ(standin().count(taskPath), 3);
    EXPECT_FALSE(page.cancellationRequested());
    EXPECT_TRUE(page.failure().isEmpty());
    EXPECT_EQ(banner(), QString());
    EXPECT_EQ(statePill(), Word::of(u"cancelled"_s));
    EXPECT_FALSE(shows(u"task.stop"_s));
}

// Twenty polls without the service confirming: the page says so and offers to look again,
// which polls without a second stop.
TEST_F(TaskPageTest, AnUnconfirmedCancellationSaysSoAndOffersARefresh)
{
    standin().answer(taskPath, 200, inState(u"running"_s));
    TaskDetail &page = open();
    // Being inactive matters doubly here: the periodic load would add to the count of 20 and its
    // waits would land in the recorded list.
    goInactive();
    standin().clearSeen();
    standin().answer(stopPath, 200, "{}");
    QList<double> waits;
    ClockWatch clockWatch([&](double seconds) { waits.append(seconds); });
    stopButton()->click();
    ASSERT_TRUE(stopEnded());
    clockWatch.stop();
    EXPECT_EQ(standin().count(stopPath), 1);
    EXPECT_EQ(standin().count(taskPath), 20);
    // One wait of half a second for each poll, so the page gives up after 20 x 0.5 = 10 app
    // seconds.
    EXPECT_EQ(waits, QList<double>(20, 0.5));
    // Giving up is not a refusal: the service accepted the stop, so the request stays pending and
    // the button changes from stopping to refreshing.
    EXPECT_TRUE(page.cancellationRequested());
    EXPECT_EQ(banner(), u"Cancellation was requested. Confirmation is still pending; refresh the status."_s);
    EXPECT_EQ(stopButton()->text(), u"Refresh cancellation status"_s);
    EXPECT_EQ(statePill(), Word::of(u"cancelling"_s));

    // Without this the endless "running" script would keep answering. The second round then needs
    // two polls, which brings the total from 20 to 22 while the stops stay at 1.
    standin().clearScripts();
    standin().answer(taskPath, 200, inState(u"running"_s), "application/json", 1);
    standin().answer(taskPath, 200, inState(u"cancelled"_s));
    stopButton()->click();
    EXPECT_TRUE(banner().isEmpty()); // the runner clears its text as the next run starts
    ASSERT_TRUE(stopEnded());
    EXPECT_EQ(standin().count(stopPath), 1);
    EXPECT_EQ(standin().count(taskPath), 22);
    EXPECT_FALSE(page.cancellationRequested());
    EXPECT_FALSE(shows(u"task.stop"_s));
}

struct RefusalCase
{
    const char *name;
    int status;
    QByteArray body;
    QString banner;
};

class TaskPageStopRefused : public TaskPageTest, public testing::WithParamInterface<RefusalCase>
{
};

// A refused stop leaves the page as before the tap: no pending cancellation, the state back to
// running and the button ready to be tried again.
TEST_P(TaskPageStopRefused, ShowsWhyAndStillOffersTheStop)
{
    standin().answer(taskPath, 200, inState(u"running"_s));
    TaskDetail &page = open();
    goInactive();
    standin().clearSeen();
    standin().answer(stopPath, GetParam().status, GetParam().body);
    stopButton()->click();
    ASSERT_TRUE(stopEnded());
    EXPECT_EQ(banner(), GetParam().banner);
    EXPECT_FALSE(page.cancellationRequested());
    EXPECT_EQ(stopButton()->text(), u"Stop this task"_s);
    EXPECT_TRUE(stopButton()->isEnabled());
    EXPECT_EQ(statePill(), Word::of(u"running"_s));
    // Polling starts only after an accepted stop, so a refusal sends no status request.
    EXPECT_EQ(standin().count(taskPath), 0);
}

// The banner takes its text from "detail" or "error" in the reply, and with an empty body falls
// back to the status, as in "HTTP 500".
INSTANTIATE_TEST_SUITE_P(Rows, TaskPageStopRefused,
    testing::Values(RefusalCase {"withReason", 409, R"({"detail":"The task already finished"})",
                        u"The task already finished"_s},
        RefusalCase {"withoutReason", 500, "", u"HTTP 500"_s},
        RefusalCase {"errorKeyOnly", 400, R"({"error":"not_running"})", u"not_running"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TaskPageTest, APollFailureAfterAnAcceptedStopKeepsTheRequest)
{
    standin().answer(taskPath, 200, inState(u"running"_s), "application/json", 1);
    TaskDetail &page = open();
    goInactive();
    standin().answer(stopPath, 200, "{}");
    // The stop is accepted and the poll after it fails. The failure ends the run and shows the
    // service's reason, but the cancellation stays requested, so the next tap refreshes instead of
    // sending a second stop.
    standin().answer(taskPath, 500, R"({"detail":"Busy, try again"})");
    stopButton()->click();
    ASSERT_TRUE(stopEnded());
    EXPECT_EQ(banner(), u"Busy, try again"_s);
    EXPECT_TRUE(page.cancellationRequested());
    EXPECT_EQ(stopButton()->text(), u"Refresh cancellation status"_s);
    EXPECT_EQ(statePill(), Word::of(u"cancelling"_s));
}

// The periodic load clears a cancellation once the task is seen out of its live states.
TEST_F(TaskPageTest, ThePeriodicLoadEndsTheCancellationToo)
{
    standin().answer(taskPath, 200, inState(u"running"_s));
    TaskDetail &page = open();
    goInactive();
    standin().answer(stopPath, 200, "{}");
    // One failed poll is the short way to a pending cancellation with an idle runner, so that only
    // the periodic load can end it.
    standin().answer(taskPath, 500, "{}", "application/json", 1);
    stopButton()->click();
    ASSERT_TRUE(stopEnded());
    ASSERT_TRUE(page.cancellationRequested());
    standin().clearScripts();
    // "stopping" must leave the pill at cancelling. If it ended the cancellation too early, the
    // wait below would stop at that state and the check for "cancelled" would fail.
    standin().answer(taskPath, 200, inState(u"stopping"_s), "application/json", 1);
    standin().answer(taskPath, 200, inState(u"cancelled"_s));
    emitState(Qt::ApplicationActive);
    ASSERT_TRUE(waitUntil([&] { return statePill() != Word::of(u"cancelling"_s); }));
    EXPECT_FALSE(page.cancellationRequested());
    EXPECT_EQ(statePill(), Word::of(u"cancelled"_s));
}

// ---- continuing the task in its chat

TEST_F(TaskPageTest, ContinuingAMainChatTaskRepliesToItAndLeavesThePage)
{
    standin().answer(taskPath, 200, reply());
    TaskDetail &page = pushed();
    QPointer<TaskDetail> alive(&page);
    // Depth counts the pages above the root list, so the task page alone makes 1 and the list
    // alone 0.
    ASSERT_EQ(m_stack->depth(), 1);
    auto *button = m_stack->findChild<QAbstractButton *>(u"tasks.continue.12"_s);
    ASSERT_TRUE(button && button->isVisible());
    button->click();
    EXPECT_EQ(m_stack->depth(), 0);
    ASSERT_TRUE(ChatStore::shared().replyTo());
    EXPECT_EQ(ChatStore::shared().replyTo()->replyRef, u"task:12"_s);
    EXPECT_EQ(ChatStore::shared().replyTo()->text, u"#12 \u00B7 Roof quotes"_s);
    // The page leaves the stack at once but is destroyed a little later, so this has to wait where
    // the depth did not.
    EXPECT_TRUE(waitUntil([&] { return alive.isNull(); }));
}

TEST_F(TaskPageTest, ContinuingAProjectTaskOpensTheProjectsChat)
{
    const QString projectPath = u"webapi/tasks/p-12"_s;
    standin().answer(projectPath, 200, reply());
    // Unlike the main chat's empty scope, a project scope goes into the load's query, both as the
    // project id and as the conversation "project:7".
    TaskDetail &page = pushed(ChatScope {7}, u"Garden"_s);
    EXPECT_EQ(standin().last(projectPath).queryItem(u"project_id"_s), u"7"_s);
    EXPECT_EQ(standin().last(projectPath).queryItem(u"conversation_id"_s), u"project:7"_s);
    m_stack->findChild<QAbstractButton *>(u"tasks.continue.12"_s)->click();
    // The chat is pushed over the task page, not put in its place, so going back returns to the
    // task; in the main chat the page is popped instead.
    ASSERT_EQ(m_stack->depth(), 2);
    auto *chat = qobject_cast<ProjectChatView *>(m_stack->current());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->projectId(), 7);
    EXPECT_EQ(chat->title(), u"Garden"_s);
    // Handed over as the chat arrives on screen.
    ASSERT_TRUE(waitUntil([] { return ChatStore::project(7).replyTo().has_value(); }));
    EXPECT_EQ(ChatStore::project(7).replyTo()->replyRef, u"task:12"_s);
    EXPECT_EQ(ChatStore::project(7).replyTo()->text, u"#12 \u00B7 Roof quotes"_s);
    // The reply target belongs to one conversation, so the main chat's store must stay untouched.
    EXPECT_FALSE(ChatStore::shared().replyTo().has_value());
    // Under the chat the task page no longer polls.
    EXPECT_FALSE(page.polling());
}

// ---- screenshots, for looking

class TaskPageShots : public TaskPageTest, public testing::WithParamInterface<ShotCase>
{
protected:
    // Skin, appearance and layout direction are shared by the process, so a night or right-to-left
    // row would change the tests after it. They are put back before the fixture takes the session
    // and data folder away.
    void TearDown() override
    {
        Skins::forgetForTesting();
        Appearance::resetForTesting();
        Defaults::remove(u"qv.appearance"_s);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        TaskPageTest::TearDown();
    }
};

TEST_P(TaskPageShots, Grab)
{
    // Skipping leaves the body before any page is built; TearDown still runs, so it must cope with
    // a test that set nothing up.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"task"_s, dataFolder() + u"/shots"_s);
    const bool hebrew = GetParam().language == L::Language::He;
    const double now = Clock::shared().now();
    // The start lies 1500 seconds before the app clock's now and the elapsed time is the same
    // 1500, so the start and the 25 minutes of duration agree in the picture.
    QJsonObject task {{u"number"_s, 12}, {u"state"_s, u"running"_s}, {u"engine"_s, u"claude"_s},
        {u"lane"_s, u"parallel_task"_s}, {u"started_at"_s, now - 1500}, {u"elapsed_sec"_s, 1500},
        {u"effort"_s, u"high"_s}, {u"source"_s, u"chat"_s}, {u"followups"_s, 2}};
    // The Hebrew texts contain Latin file names, a code in brackets and bold marks, so the picture
    // shows how mixed directions are laid out.
    if (hebrew) {
        task.insert(u"title"_s, u"השוואת הצעות מחיר לגג"_s);
        task.insert(u"request"_s, u"תשווה בבקשה את **שלוש** הצעות המחיר לגג ותמליץ על הזולה (ROOF-7)."_s);
        task.insert(u"outcome"_s, u"שתי הצעות התקבלו; השלישית עדיין חסרה."_s);
        task.insert(u"evidence"_s, QJsonArray {u"הצעה א׳.pdf"_s, u"quote-b.pdf"_s});
        task.insert(u"proof"_s,
            QJsonObject {{u"satisfied"_s, 2}, {u"total"_s, 3}, {u"status"_s, u"ממתין"_s},
                {u"missing"_s, QJsonArray {u"הצעה שלישית"_s}}});
    } else {
        task.insert(u"title"_s, u"Compare the roof quotes"_s);
        task.insert(u"request"_s,
            u"Please compare the **three** roof quotes and recommend the cheapest one that includes gutters."_s);
        task.insert(u"outcome"_s, u"Two quotes are in; the third roofer has not answered yet."_s);
        task.insert(u"evidence"_s, QJsonArray {u"quote-a.pdf (Harbor Roofing)"_s, u"quote-b.pdf"_s});
        task.insert(u"proof"_s,
            QJsonObject {{u"satisfied"_s, 2}, {u"total"_s, 3}, {u"status"_s, u"waiting"_s},
                {u"missing"_s, QJsonArray {u"the third quote"_s}}});
    }
    // One step in each of three states, with a result and a detail only on the finished one, which
    // is the step opened below.
    task.insert(u"tracker"_s,
        object(hebrew ? R"({"steps":[
            {"id":"a","text":"לאסוף את ההצעות","state":"done","result":"שתיים התקבלו","detail":"א׳ ו-ב׳ הגיעו במייל"},
            {"id":"b","text":"להשוות מחירים","state":"active"},
            {"id":"c","text":"לכתוב המלצה","state":"todo"}]})"
                      : R"({"steps":[
            {"id":"a","text":"Collect the quotes","state":"done","result":"Two in","detail":"A and B came by mail"},
            {"id":"b","text":"Compare the prices","state":"active"},
            {"id":"c","text":"Write the recommendation","state":"todo"}]})"));
    // The usage stands beside the task in the reply, not inside it.
    standin().answer(taskPath, 200,
        json({{u"task"_s, task},
            {u"usage"_s, QJsonObject {{u"cost_usd"_s, 0.42}, {u"claude_tokens"_s, 18400}}}}));
    TaskDetail &page = open();
    // Taller than open() makes it, to give this fuller task more room in the picture.
    page.resize(520, 1320);
    // The finished step opens, as a reader would open it.
    if (auto *done = page.findChild<QWidget *>(u"task.step.a"_s))
        QTest::mouseClick(done, Qt::LeftButton);
    shots.save(page, u"page"_s);
}

// Each language by day and by night; the third value selects night.
INSTANTIATE_TEST_SUITE_P(Looks, TaskPageShots,
    testing::Values(ShotCase {"en_day", L::Language::En, false}, ShotCase {"he_day", L::Language::He, false},
        ShotCase {"en_night", L::Language::En, true}, ShotCase {"he_night", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace task_detail_test_file
