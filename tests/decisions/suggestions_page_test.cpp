#include "decisions/learning_loops_view.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/defaults.h"
#include "core/lang.h"
#include "decisions/cards/guide_card.h"
#include "decisions/system/learning_loop_detail.h"
#include "decisions/link_catcher.h"
#include "decisions/models/rux_manual_view.h"
#include "decisions/rux_code_system_card.h"
#include "decisions/store/rux_store_view.h"
#include "decisions/store/store_install_card.h"
#include "decisions/suggestion_card.h"
#include "kit/lazy_rows.h"
#include "kit/page_stack.h"
#include "kit/styled_label.h"
#include "net/project_cache.h"
#include "net/screen.h"
#include "app/session.h"
#include "support/json_text.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace suggestions_page_test {

namespace {

const QString listPath = u"webapi/learning-loops"_s;
const QString refunds = u"s-refunds"_s;
const QString labels = u"s-labels"_s;

// The path comes from the page's own builder, so test and page agree on how an id is encoded. The
// result is dereferenced unchecked, so pass only ids that give a path.
QString decisionPath(const QString &id)
{
    return *LearningLoopsView::suggestionPath(id);
}

// The window owns the stack, and the stack owns the page. Only the window is held by a unique_ptr;
// the other two are QPointers that turn null once it is gone.
class SuggestionsPage : public SignedInTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the next line needs dataFolder(). Keeping the defaults in a
        // file of the test's own folder stops one test's choices from reaching the next.
        SignedInTest::SetUp();
        Defaults::useFileForTesting(dataFolder() + u"/defaults.ini"_s);
    }
    void TearDown() override
    {
        // The widgets go before the defaults file and the session they were built on.
        // deleteLater() only posts an event and no event loop runs after the test body, so the
        // deferred deletions are sent by hand; otherwise those objects would outlive their
        // surroundings.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Defaults::useFileForTesting(QString());
        SignedInTest::TearDown();
    }
    // Returns before the first reply is in, so settle() has to follow. The default height is far
    // more than a screen because cards are made only near sight, and the tests look many of them
    // up by id. A second call destroys the earlier window with all in it.
    LearningLoopsView &show(int width = 560, int height = 5000)
    {
        window = std::make_unique<QWidget>();
        page = new LearningLoopsView;
        stack = new PageStack(page, LearningLoopsView::title(), u"learning-loops"_s, window.get());
        window->resize(width, height);
        stack->resize(width, height);
        window->show();
        return *page;
    }
    // The check on the feed keeps this from passing before the first reply. It gives false when
    // time runs out, so callers wrap it in ASSERT_TRUE.
    bool settle(int ms = patientMs)
    {
        return waitUntil(
            [this] { return page->feed().value() && !page->refreshing() && !page->drawing(); }, ms);
    }
    // For use after a decision: an id stays busy until the reload that its decision asked for is
    // over, so this covers both. It does not ask for a feed, so the page must have settled once
    // before.
    bool idle(int ms = patientMs)
    {
        return waitUntil(
            [this] { return page->busy().isEmpty() && !page->refreshing() && !page->drawing(); }, ms);
    }
    // A request counts when it arrives, even if its answer is being held back. The number grows
    // over the whole test, so callers keep the count from before their action and compare.
    int loads() const
    {
        int n = 0;
        for (const Standin::Seen &seen : server().seen(listPath))
            n += seen.method == "GET";
        return n;
    }
    QList<QJsonObject> posted(const QString &id) const { return postedBodies(server(), decisionPath(id)); }
    // Gives null both when the card has not been made and when the card has no such button, as
    // after a build. The name looked up for the labels suggestion is
    // "learning-loops.suggestion.s-labels.build".
    QAbstractButton *button(const QString &id, const QString &which) const
    {
        SuggestionCard *card = page->suggestionCard(id);
        return card ? card->findChild<QAbstractButton *>(u"learning-loops.suggestion."_s + id + u'.' + which)
                    : nullptr;
    }
    // The base's standin() is not const, and the cast lets const helpers such as loads() call it.
    // It is well defined because the fixture object itself is not const.
    Standin &server() const { return const_cast<SuggestionsPage *>(this)->SignedInTest::standin(); }

    std::unique_ptr<QWidget> window;
    QPointer<LearningLoopsView> page;
    QPointer<PageStack> stack;
};

// ---- the sections

struct SectionsCase
{
    const char *name;
    L::Language language;
    // Both are complete accessible names: translated title, comma and number of rows.
    QString suggested;
    QString installed;
};

class SuggestionsLanguage : public SuggestionsPage, public testing::WithParamInterface<SectionsCase>
{
};

TEST_P(SuggestionsLanguage, TheOwnerSeesTheManualStoreSuggestionsAndCodeSystemsAboveTheList)
{
    // Signing in and choosing the language come before show(), so the first load and drawing
    // already use both. Without the owner the page has no manual.
    signInOwner();
    L::setCurrent(GetParam().language);
    show();
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->shownKeys().mid(0, 14),
        (QStringList {u"hero"_s, u"finetunes"_s, u"manual"_s, u"store"_s, u"system2"_s, u"summary"_s,
            u"local-models"_s, u"suggestions"_s, u"sort"_s, u"installs"_s, u"projects"_s,
            u"system2-systems"_s, u"systems"_s, u"system.rux-router"_s}));
    auto *manual = page->findChild<GuideCard *>(u"learning-loops.manual"_s);
    ASSERT_NE(manual, nullptr);
    // isVisibleTo() asks whether the badge would show if the card did, so the result does not hang
    // on the state of the window around it.
    EXPECT_EQ(manual->findChild<QWidget *>(u"guide.badge"_s)->isVisibleTo(manual), true);
    // The code systems: those without a project beside the installs, an empty project inside.
    QWidget *installs = page->shown(u"installs"_s);
    ASSERT_NE(installs, nullptr);
    EXPECT_NE(installs->findChild<RuxCodeSystemCard *>(u"learning-loops.system.commit-tagger"_s), nullptr);
    EXPECT_NE(
        installs->findChild<StoreInstallCard *>(u"learning-loops.store-install.support-triage"_s), nullptr);
    QWidget *projects = page->shown(u"projects"_s);
    EXPECT_NE(projects->findChild<RuxCodeSystemCard *>(u"learning-loops.system.ci-flake-guard"_s), nullptr);
    EXPECT_NE(projects->findChild<RuxCodeSystemCard *>(u"learning-loops.system.repo-labeler"_s), nullptr);
    EXPECT_NE(page->shown(u"system2-systems"_s)
                  ->findChild<RuxCodeSystemCard *>(u"learning-loops.system.system2-coach"_s),
        nullptr);
    // Headers: "Suggested systems 5", "Installed from the store 3".
    EXPECT_TRUE(page->shown(u"suggestions"_s)->findChildren<QWidget *>().size() > 0);
    // One string holds title and count, so a single comparison checks the translation and the
    // number of rows. A missing header gives an empty string and fails that comparison, but the
    // section itself has to exist.
    const auto heading = [&](const QString &key) {
        QWidget *head = page->shown(key)->findChild<QWidget *>(u"learning-loops."_s + key + u".header"_s);
        return head ? head->accessibleName() : QString();
    };
    EXPECT_EQ(heading(u"suggestions"_s), GetParam().suggested);
    EXPECT_EQ(heading(u"installs"_s), GetParam().installed);
}

// The counts 5 and 3 are the same in each row because the data does not depend on the language.
// The lambda makes the row's name the ending of the test's name.
INSTANTIATE_TEST_SUITE_P(Languages, SuggestionsLanguage,
    testing::Values(SectionsCase {"english", L::Language::En, u"Suggested systems, 5"_s,
                        u"Installed from the store, 3"_s},
        SectionsCase {"hebrew", L::Language::He, u"הצעות למערכות חדשות, 5"_s, u"הותקנו מהחנות, 3"_s},
        SectionsCase {
            "russian", L::Language::Ru, u"Предложенные системы, 5"_s, u"Установлено из магазина, 3"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Nobody calls signInOwner() here, so the page is drawn for the fixture's usual user, a member.
TEST_F(SuggestionsPage, AMemberSeesTheStoreButNoManual)
{
    show();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(page->shownKeys().contains(u"manual"_s));
    EXPECT_TRUE(page->shownKeys().contains(u"store"_s));
    auto *store = page->findChild<GuideCard *>(u"learning-loops.store"_s);
    ASSERT_NE(store, nullptr);
    store->click();
    // Depth counts the pages above the first one: 0 is the learning loops page alone, 1 means the
    // click pushed one page.
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_NE(qobject_cast<RuxStoreView *>(stack->current()), nullptr);
}

TEST_F(SuggestionsPage, TheManualCardOpensTheManualAndACodeSystemItsPage)
{
    signInOwner();
    show();
    ASSERT_TRUE(settle());
    page->findChild<GuideCard *>(u"learning-loops.manual"_s)->click();
    ASSERT_EQ(stack->depth(), 1);
    EXPECT_NE(qobject_cast<RuxManualView *>(stack->current()), nullptr);
    // Going back to depth 0 first makes the 1 further down proof that the second click opened a
    // page too.
    stack->pop();
    ASSERT_EQ(stack->depth(), 0);
    RuxCodeSystemCard *card = page->codeSystemCard(u"repo-labeler"_s);
    ASSERT_NE(card, nullptr);
    card->findChild<QAbstractButton *>(u"learning-loops.system-link.repo-labeler"_s)->click();
    ASSERT_EQ(stack->depth(), 1);
    auto *detail = qobject_cast<LearningLoopDetail *>(stack->current());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->name(), u"repo-labeler"_s);
}

TEST_F(SuggestionsPage, TheSortOrdersTheCodeSystemListsToo)
{
    // The two systems differ in daily cost, 0.1 against 5.0, and are sent cheapest first. Sorting
    // by the highest cost therefore has to turn them round, and an unsorted list cannot pass by
    // luck.
    const QJsonObject cheap {{u"name"_s, u"cheap"_s},
        {u"meter"_s,
            QJsonObject {{u"per_day"_s, QJsonObject {{u"d7"_s, QJsonObject {{u"cost_usd"_s, 0.1}}}}}}}};
    const QJsonObject dear {{u"name"_s, u"dear"_s},
        {u"meter"_s,
            QJsonObject {{u"per_day"_s, QJsonObject {{u"d7"_s, QJsonObject {{u"cost_usd"_s, 5.0}}}}}}}};
    const QJsonObject reply {{u"loops"_s, QJsonArray {}}, {u"code_systems"_s, QJsonArray {cheap, dear}},
        {u"system2_systems"_s, QJsonArray {cheap, dear}}};
    // A count of -1 keeps this answer for all later loads too, where a count of 1 is used up by
    // one request.
    server().answer(
        listPath, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact), "application/json", -1);
    show();
    ASSERT_TRUE(settle());
    // findChildren() follows the object tree and not the screen. That will do for freshly made
    // cards, but a card moved by a sort can keep its place in the tree, which is why shownOrder()
    // goes by position.
    const auto order = [&](const QString &key) {
        QStringList names;
        for (RuxCodeSystemCard *card : page->shown(key)->findChildren<RuxCodeSystemCard *>())
            names << card->system().name;
        return names;
    };
    EXPECT_EQ(order(u"installs"_s), (QStringList {u"cheap"_s, u"dear"_s}));
    page->findChild<QAbstractButton *>(u"learning-loops.sort.high"_s)->click();
    // Top to bottom as they stand on the page.
    const auto shownOrder = [&] {
        QList<RuxCodeSystemCard *> cards = page->shown(u"installs"_s)->findChildren<RuxCodeSystemCard *>();
        // y is taken relative to the page, since a widget's own y() is relative to its parent and
        // two cards need not share one.
        std::sort(cards.begin(), cards.end(), [&](RuxCodeSystemCard *a, RuxCodeSystemCard *b) {
            return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
        });
        QStringList names;
        for (RuxCodeSystemCard *card : cards)
            names << card->system().name;
        return names;
    };
    // The result of the wait is left unused on purpose: if time runs out, the comparison below
    // fails and prints the order that was found.
    waitUntil([&] { return shownOrder() == QStringList {u"dear"_s, u"cheap"_s}; });
    EXPECT_EQ(shownOrder(), (QStringList {u"dear"_s, u"cheap"_s}));
}

// ---- decisions

enum class Outcome { Success, Unauthorized, Refused, NoNetwork };

// One row gives the action, how the server meets it and the state expected once the page is idle.
// In the table below only a 401 goes without a reload, and only a successful dismissal leaves its
// id hidden.
struct DecisionCase
{
    const char *name;
    QString action;
    Outcome outcome;
    bool reloads;
    bool hiddenAfter;
    // Empty means that no sentence is expected, which holds for the signed-out rows as well as the
    // successful ones.
    QString failure;
};

class Decision : public SuggestionsPage, public testing::WithParamInterface<DecisionCase>
{
};

TEST_P(Decision, EndsOutOfBusyWithTheRightStateAndReload)
{
    show();
    ASSERT_TRUE(settle());
    const QString path = decisionPath(labels);
    switch (GetParam().outcome) {
    case Outcome::Success:
        break;
    case Outcome::Unauthorized:
        server().answer(path, 401, R"({"detail":"signed out"})", "application/json", 1);
        break;
    case Outcome::Refused:
        server().answer(path, 503, R"({"error":"chat_unavailable"})", "application/json", 1);
        break;
    case Outcome::NoNetwork:
        server().drop(path, 1);
        break;
    }
    // Holding the answer for 200 ms keeps the decision on its way while the checks right after the
    // click look at the busy state.
    server().delay(path, 200, 1);
    const int before = loads();
    QAbstractButton *press = button(labels, GetParam().action == u"build" ? u"build"_s : u"dismiss"_s);
    ASSERT_NE(press, nullptr);
    press->click();
    EXPECT_TRUE(page->busy().contains(labels));
    // A dismissed card is gone by now, so button() gives null and this check applies to builds
    // only.
    if (QAbstractButton *build = button(labels, u"build"_s)) {
        EXPECT_FALSE(build->isEnabled());
    }
    // "Not now" takes the card away at once.
    EXPECT_EQ(page->suggestionCard(labels) == nullptr, GetParam().action == u"dismiss");
    ASSERT_TRUE(idle());
    EXPECT_EQ(loads() > before, GetParam().reloads);
    EXPECT_EQ(page->hidden().contains(labels), GetParam().hiddenAfter);
    EXPECT_EQ(page->failures().value(labels), GetParam().failure);
    // Exactly one post in each row also shows that the page does not send again by itself after a
    // refusal or a lost connection.
    ASSERT_EQ(posted(labels).size(), 1);
    EXPECT_EQ(posted(labels).first(), (QJsonObject {{u"action"_s, GetParam().action}, {u"lang"_s, u"en"_s}}));
    if (!GetParam().failure.isEmpty()) {
        SuggestionCard *card = page->suggestionCard(labels);
        ASSERT_NE(card, nullptr); // a dismissed card comes back with its failure under it
        ASSERT_NE(card->failureLabel(), nullptr);
        EXPECT_EQ(card->failureLabel()->text().text, GetParam().failure);
        // The button has to work again after a failure so that the user can try once more.
        EXPECT_TRUE(button(labels, u"build"_s)->isEnabled());
    }
}

// A refusal with a known error code gets its own sentence, while a dropped connection gets the
// general one. The sentences are the same for both actions.
INSTANTIATE_TEST_SUITE_P(Outcomes, Decision,
    testing::Values(DecisionCase {"build_done", u"build"_s, Outcome::Success, true, false, QString()},
        // The service no longer lists it; hidden until a later load finds it out of busy.
        DecisionCase {"dismiss_done", u"dismiss"_s, Outcome::Success, true, true, QString()},
        DecisionCase {"build_signed_out", u"build"_s, Outcome::Unauthorized, false, false, QString()},
        DecisionCase {"dismiss_signed_out", u"dismiss"_s, Outcome::Unauthorized, false, false, QString()},
        DecisionCase {"build_refused", u"build"_s, Outcome::Refused, true, false,
            u"Chat is unavailable right now, try again in a moment"_s},
        DecisionCase {"dismiss_refused", u"dismiss"_s, Outcome::Refused, true, false,
            u"Chat is unavailable right now, try again in a moment"_s},
        DecisionCase {"build_no_network", u"build"_s, Outcome::NoNetwork, true, false,
            u"That did not go through, try again"_s},
        DecisionCase {"dismiss_no_network", u"dismiss"_s, Outcome::NoNetwork, true, false,
            u"That did not go through, try again"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SuggestionsPage, AfterBuildingTheCardShowsTheBuildingRow)
{
    show();
    ASSERT_TRUE(settle());
    button(refunds, u"build"_s)->click();
    // idle() includes the reload, so the status read below is what the service listed after the
    // build was posted.
    ASSERT_TRUE(idle());
    SuggestionCard *card = page->suggestionCard(refunds);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->suggestion().status, u"building"_s);
    EXPECT_NE(card->findChild<QWidget *>(u"learning-loops.suggestion.building"_s), nullptr);
    // The card is still there, as asserted above, so null here means that the building row took
    // the place of the buttons.
    EXPECT_EQ(button(refunds, u"build"_s), nullptr);
    EXPECT_EQ(button(refunds, u"dismiss"_s), nullptr);
}

TEST_F(SuggestionsPage, ADoublePressSendsOnceAndTwoIdsGoAtOnce)
{
    show();
    ASSERT_TRUE(settle());
    // Both answers are held so that the later presses fall while the first decisions are still on
    // their way.
    server().delay(decisionPath(refunds), 300, 1);
    server().delay(decisionPath(labels), 300, 1);
    QAbstractButton *build = button(refunds, u"build"_s);
    build->click();
    build->click();
    // Calling decide() directly goes round the disabled button, so this tests the page's own guard
    // against a second decision for a busy id.
    page->decide(refunds, u"dismiss"_s); // a second decision while one is on its way
    button(labels, u"build"_s)->click();
    EXPECT_EQ(page->busy(), (QSet<QString> {refunds, labels}));
    // A dismissal hides its id at once, so refunds would be in here if the second decision had
    // been taken up.
    EXPECT_FALSE(page->hidden().contains(refunds));
    ASSERT_TRUE(waitUntil([&] { return posted(refunds).size() == 1 && posted(labels).size() == 1; }));
    ASSERT_TRUE(idle());
    // Counted again after idle(), because a second post that had merely been queued would arrive
    // only after the first was done.
    EXPECT_EQ(posted(refunds).size(), 1);
    EXPECT_EQ(posted(refunds).first().value(u"action"_s), u"build"_s);
    EXPECT_TRUE(page->failures().isEmpty());
}

TEST_F(SuggestionsPage, FailuresLastOverADecisionsReloadAndGoWithAFullLoad)
{
    show();
    ASSERT_TRUE(settle());
    server().answer(decisionPath(labels), 409, R"({"error":"already_building"})", "application/json", 1);
    button(labels, u"build"_s)->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(page->failures().value(labels), u"Palivondra is already building this"_s);
    // Taken after idle(), so the reload that belonged to the first decision is already in the
    // count.
    const int before = loads();
    button(refunds, u"build"_s)->click(); // its reload does not forget the other failure
    ASSERT_TRUE(idle());
    EXPECT_EQ(loads(), before + 1);
    EXPECT_EQ(page->failures().value(labels), u"Palivondra is already building this"_s);
    // A load() asked for directly is a full load and clears the failures, unlike the reload that
    // follows a decision. run() returns once it has finished.
    run(page->load());
    EXPECT_TRUE(page->failures().isEmpty());
    EXPECT_EQ(page->suggestionCard(labels)->failureLabel(), nullptr);
}

TEST_F(SuggestionsPage, HiddenIsPrunedToBusyOnlyAfterALoadThatSucceeds)
{
    show();
    ASSERT_TRUE(settle());
    // The decision has to stay on its way through both loads below, because the second one checks
    // that a busy id survives the pruning.
    server().delay(decisionPath(labels), 400, 1);
    button(labels, u"dismiss"_s)->click();
    ASSERT_TRUE(page->hidden().contains(labels));
    // A failed load meanwhile changes nothing.
    server().answer(listPath, 500, R"({"detail":"resting"})", "application/json", 1);
    run(page->load());
    EXPECT_TRUE(page->hidden().contains(labels));
    // A good one keeps it while its decision is on its way.
    run(page->load());
    // An empty failure proves that this load succeeded. The id therefore stayed hidden because it
    // was busy, and not because the pruning was skipped as in the failed load.
    EXPECT_TRUE(page->screen()->failure().isEmpty());
    EXPECT_TRUE(page->hidden().contains(labels));
    EXPECT_EQ(page->suggestionCard(labels), nullptr);
    ASSERT_TRUE(idle());
    // The decision's own reload runs while the id is still busy, so its pruning keeps the id. One
    // further load is needed to drop it.
    EXPECT_TRUE(page->hidden().contains(labels));
    run(page->load());
    EXPECT_FALSE(page->hidden().contains(labels));
    EXPECT_EQ(page->suggestionCard(labels), nullptr); // the service no longer lists it
}

// Two reloads never overlap: a decision that ends while a load runs asks for one more after it,
// and its card waits for that one.
TEST_F(SuggestionsPage, ADecisionDuringALoadWaitsForOneMoreLoad)
{
    show();
    ASSERT_TRUE(settle());
    const int before = loads();
    // The load is held far longer than the decision takes to answer.
    server().delay(listPath, 3000, 1);
    page->reload();
    // Waits until the server has the request, so the decision below certainly starts while a load
    // is running.
    ASSERT_TRUE(waitUntil([&] { return loads() == before + 1; }));
    button(refunds, u"build"_s)->click();
    // answered() counts replies sent, where loads() counts requests received. The decision must be
    // over on the server's side before the checks that follow mean anything.
    ASSERT_TRUE(waitUntil([&] { return server().answered(decisionPath(refunds)) == 1; }));
    QCoreApplication::processEvents(); // the decision's answer is in; the load it met still runs
    EXPECT_TRUE(page->refreshing());
    EXPECT_EQ(loads(), before + 1);
    // The answer is in, yet the id stays busy: the load under way was sent before the decision and
    // cannot show its result.
    EXPECT_TRUE(page->busy().contains(refunds));
    ASSERT_TRUE(idle());
    // One load is the held one and the other was asked for by the decision, so two in all.
    EXPECT_EQ(loads(), before + 2);
    EXPECT_EQ(page->suggestionCard(refunds)->suggestion().status, u"building"_s);
}

struct SentenceCase
{
    const char *name;
    // Raw bytes rather than an object, since one row sends a body that is not JSON.
    QByteArray body;
    QString failure;
    Qt::LayoutDirection direction;
};

class RefusalSentence : public SuggestionsPage, public testing::WithParamInterface<SentenceCase>
{
};

TEST_P(RefusalSentence, KeepsItsOwnDirectionUnderTheCard)
{
    show();
    ASSERT_TRUE(settle());
    server().answer(decisionPath(labels), 422, GetParam().body, "application/json", 1);
    button(labels, u"build"_s)->click();
    ASSERT_TRUE(idle());
    StyledLabel *line = page->suggestionCard(labels)->failureLabel();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().text, GetParam().failure);
    // The direction of the sentence comes from its own text, while the label's layout direction
    // checked next comes from the page. Either may differ from the other.
    EXPECT_EQ(line->textDirection(), GetParam().direction);
    EXPECT_EQ(line->layoutDirection(), page->layoutDirection()); // aligned as the card is
}

// A sentence from the server stands between Unicode isolates, 0x2067 for right to left or 0x2066
// for left to right and 0x2069 to close, so it cannot disturb the order of text around it. The
// HTML body holds no such sentence, so the app's own one appears without isolates.
INSTANTIATE_TEST_SUITE_P(Sentences, RefusalSentence,
    testing::Values(SentenceCase {"hebrew", R"({"detail":"המערכת כבר קיימת בפרויקט"})",
                        QChar(0x2067) + u"המערכת כבר קיימת בפרויקט"_s + QChar(0x2069), Qt::RightToLeft},
        SentenceCase {"latin", R"({"detail":"Quota reached"})",
            QChar(0x2066) + u"Quota reached"_s + QChar(0x2069), Qt::LeftToRight},
        SentenceCase {"html", "<html><body>Bad gateway</body></html>",
            u"That did not go through, try again"_s, Qt::LeftToRight}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SuggestionsPage, TheInspirationLinkOpensTheBrowserAndAFileAddressShowsNone)
{
    // Made before the click so that the opened address ends up in its list, where the test can
    // read it.
    LinkCatcher catcher;
    show();
    ASSERT_TRUE(settle());
    QAbstractButton *link = page->suggestionCard(refunds)->link();
    ASSERT_NE(link, nullptr);
    link->click();
    ASSERT_EQ(catcher.taken.size(), 1);
    EXPECT_EQ(catcher.taken.first(), QUrl(u"https://builds.example/rux/77"_s));
    // Its card is made as its row comes in sight.
    ASSERT_TRUE(waitUntil([&] { return page->suggestionCard(u"s-weekly report"_s) != nullptr; }));
    SuggestionCard *weekly = page->suggestionCard(u"s-weekly report"_s);
    // An address that may not be opened gives no link at all, rather than one that does nothing
    // when clicked.
    EXPECT_EQ(weekly->link(), nullptr);
    // The id holding a space is one segment, and the stand-in reads it back.
    weekly->buildButton()->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(server().seen(decisionPath(u"s-weekly report"_s)).size(), 1);
    // The expected ending is written out because the line above uses the same path builder as the
    // page and would agree with it whatever the encoding was.
    EXPECT_TRUE(decisionPath(u"s-weekly report"_s).endsWith(u"/s-weekly%20report"_s));
    EXPECT_EQ(page->suggestionCard(u"s-weekly report"_s)->suggestion().status, u"building"_s);
}

// ---- bad input

QByteArray crowdedReply()
{
    QJsonArray suggestions;
    // These four ids would change the path if they were put into it as they are: two hold a slash
    // and two are dot segments. Later rows are named by their index, so the fifth is "s-4".
    const QStringList ids {u"a/b"_s, u".."_s, u"."_s, u"../switch"_s};
    const QStringList addresses {
        u"javascript:alert(1)"_s, u"file:///etc/passwd"_s, u"shipit://x"_s, u"https://ok.example"_s};
    // The addresses go round by i % 4, so rows 3, 7, 11 and so on get the https one. Confidence
    // and costs reach close to the limits of a double, which the cards have to be able to print.
    for (int i = 0; i < 200; ++i) {
        suggestions.append(QJsonObject {{u"id"_s, i < ids.size() ? ids.at(i) : u"s-%1"_s.arg(i)},
            {u"title"_s, u"הצעה %1 for the team"_s.arg(i)}, {u"build_url"_s, addresses.at(i % 4)},
            {u"confidence"_s, i % 2 ? 1e300 : 0.5},
            {u"cost"_s, QJsonObject {{u"cost_day_usd"_s, 1e300}, {u"system2_day_usd"_s, 1e-300}}}});
    }
    QJsonArray systems;
    for (int i = 0; i < 1000; ++i) {
        QJsonObject system {{u"name"_s, u"code-%1"_s.arg(i)}};
        // Multiples of ten get no project, which makes 100 systems for the installs and 900 for
        // the projects. Project numbers repeat after 300, so systems 1, 301, 601 and 901 share one
        // project.
        if (i % 10)
            system.insert(u"project"_s, u"פרויקט %1"_s.arg(i % 300));
        systems.append(system);
    }
    return QJsonDocument(QJsonObject {{u"loops"_s, QJsonArray {}}, {u"suggestions"_s, suggestions},
                             {u"code_systems"_s, systems}})
        .toJson(QJsonDocument::Compact);
}

TEST_F(SuggestionsPage, ACrowdedPageDrawsAndRefusedIdsSendNothing)
{
    LinkCatcher catcher;
    server().answer(listPath, 200, crowdedReply(), "application/json", -1);
    show();
    // settle() would also wait for the drawing to end, and the headings below are meant to be read
    // before that.
    ASSERT_TRUE(waitUntil([this] { return page->feed().value() && !page->refreshing(); }));
    // The headings count everything while the cards are still being made, a batch at a time.
    const auto heading = [&](const QString &key) {
        QWidget *section = page->shown(key);
        QWidget *head
            = section ? section->findChild<QWidget *>(u"learning-loops."_s + key + u".header"_s) : nullptr;
        return head ? head->accessibleName() : QString();
    };
    EXPECT_EQ(heading(u"suggestions"_s), u"Suggested systems, 200"_s);
    EXPECT_EQ(heading(u"installs"_s), u"Installed from the store, 100"_s);
    EXPECT_EQ(heading(u"projects"_s), u"Rux systems inside projects, 900"_s);
    // The cards in sight come with the page's first layout.
    waitUntil([this] { return page->suggestionCard(u"a/b"_s) != nullptr; });
    ASSERT_NE(page->suggestionCard(u"a/b"_s), nullptr);
    // Only cards made so far are found here, which are those in or near sight, and a card whose
    // address was turned down has no link.
    for (SuggestionCard *card : page->shown(u"suggestions"_s)->findChildren<SuggestionCard *>()) {
        if (card->link())
            card->link()->click();
    }
    for (const QUrl &taken : catcher.taken)
        EXPECT_EQ(taken.scheme(), u"https"_s);
    // The two dot names cannot be sent, as a URL resolves such segments away. "a/b" can, because
    // its slash is encoded and the id stays one segment.
    page->decide(u".."_s, u"build"_s);
    page->decide(u"."_s, u"dismiss"_s);
    page->decide(u"a/b"_s, u"build"_s);
    // Each decision reloads the page of 1,200 rows, one load after the other.
    ASSERT_TRUE(waitUntil([this] { return page->busy().isEmpty() && !page->refreshing(); }, 2 * patientMs));
    // The refused ids get the general sentence, and it outlasts the reload that the third decision
    // asked for.
    EXPECT_EQ(page->failures().value(u".."_s), u"That did not go through, try again"_s);
    EXPECT_EQ(page->failures().value(u"."_s), u"That did not go through, try again"_s);
    // This one was a dismissal, so a refused id must not stay hidden as if it had been sent.
    EXPECT_FALSE(page->hidden().contains(u"."_s));
    // Nothing went to another path: no write to the list, the suggestions or a system.
    for (const QString &other :
        {listPath, u"webapi/learning-loops/suggestions"_s, u"webapi/learning-loops/switch"_s})
        for (const Standin::Seen &seen : server().seen(other))
            EXPECT_EQ(seen.method, "GET") << other.toStdString();
    EXPECT_EQ(server().seen(u"webapi/learning-loops/suggestions/a%2Fb"_s).size(), 1);
}

// The keys of a listed section's column (a lazy one: its cards are made near sight), in order.
QStringList columnKeys(QWidget *section, int which = 0)
{
    // The second parameter picks one of several columns in the section. A missing section or an
    // index past the end gives an empty list, so a comparison fails with a message instead of
    // crashing.
    const QList<LazyRows *> columns = section ? section->findChildren<LazyRows *>() : QList<LazyRows *> {};
    return which < columns.size() ? columns.at(which)->keys() : QStringList {};
}

// Every batch of cards once ran all the cards made so far through their column again, so a page of
// 1,200 took seconds: the cards are now made only near sight, in the service's order, and a reload
// keeps the ones made.
TEST_F(SuggestionsPage, ACrowdedPageMakesTheCardsInSightInOrderAndAReloadKeepsThem)
{
    server().answer(listPath, 200, crowdedReply(), "application/json", -1);
    // A window of ordinary height, so that nearly all of the 1,200 rows lie out of sight.
    show(560, 900);
    ASSERT_TRUE(settle());
    // The expected keys are built by the same rules as crowdedReply(): four special ids and then
    // "s-4" to "s-199", with systems split by whether their index is a multiple of ten.
    QStringList suggested {u"a/b"_s, u".."_s, u"."_s, u"../switch"_s};
    for (int i = 4; i < 200; ++i)
        suggested << u"s-%1"_s.arg(i);
    QStringList installed;
    QStringList inProjects;
    for (int i = 0; i < 1000; ++i)
        (i % 10 ? inProjects : installed) << u"code-%1"_s.arg(i);
    // A column knows the keys of all its rows, made or not, so the full order can be checked
    // without scrolling.
    EXPECT_EQ(columnKeys(page->shown(u"suggestions"_s)), suggested);
    EXPECT_EQ(columnKeys(page->shown(u"installs"_s)), installed);
    EXPECT_EQ(columnKeys(page->shown(u"projects"_s)), inProjects);
    const QList<SuggestionCard *> made = page->findChildren<SuggestionCard *>();
    EXPECT_GE(made.size(), 2);
    // Fewer than 40 of 200 cards shows that they are made by sight. The lists of systems lie
    // further down, so none of their cards exist yet.
    EXPECT_LT(made.size(), 40);
    EXPECT_TRUE(page->findChildren<RuxCodeSystemCard *>().isEmpty());
    SuggestionCard *first = page->suggestionCard(u"a/b"_s);
    ASSERT_NE(first, nullptr);

    // The same page again: the cards made stay the widgets they were.
    page->reload();
    // The first load made the count 1, so asking for 2 makes sure that the reload itself has
    // reached the server.
    ASSERT_TRUE(waitUntil([this] { return loads() >= 2 && !page->refreshing(); }));
    EXPECT_EQ(page->suggestionCard(u"a/b"_s), first);

    // At the bottom of the page, its last cards are made.
    auto *scroller = page->findChild<QScrollArea *>();
    ASSERT_NE(scroller, nullptr);
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] {
        // Scrolled again in each round because rows made on the way can change the page's height,
        // and the earlier maximum may no longer be the bottom.
        scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
        return page->codeSystemCard(u"code-999"_s) != nullptr;
    }));
}

// ---- screenshots

class SuggestionsShots : public SuggestionsPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(SuggestionsShots, SuggestionsCodeSystemsAndAFailure)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    signInOwner();
    const Shots shots(GetParam(), u"decisions-suggestions"_s);
    show(760, 6000);
    ASSERT_TRUE(settle());
    // Set only now so that the pictures also show a right-to-left failure under a card of an
    // English or other page.
    server().answer(
        decisionPath(labels), 422, R"({"detail":"המערכת כבר קיימת בפרויקט"})", "application/json", 1);
    button(labels, u"build"_s)->click();
    ASSERT_TRUE(idle());
    shots.save(*stack, u"wide"_s);
    // The tall page in pieces one can read.
    stack->grab(QRect(0, 0, 760, 2400)).save(shots.file(u"wide-top"_s));
    stack->grab(QRect(0, 2400, 760, 2400)).save(shots.file(u"wide-middle"_s));
    // Both are resized by hand, as in show(), because no layout ties the stack to the window's
    // size.
    window->resize(380, 7000);
    stack->resize(380, 7000);
    shots.save(*stack, u"narrow"_s);
    stack->grab(QRect(0, 0, 380, 2400)).save(shots.file(u"narrow-top"_s));
    stack->grab(QRect(0, 2400, 380, 2400)).save(shots.file(u"narrow-middle"_s));
}

INSTANTIATE_TEST_SUITE_P(Looks, SuggestionsShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace suggestions_page_test
