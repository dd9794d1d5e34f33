#include "decisions/system/learning_loop_detail.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/lang.h"
#include "core/loop_text.h"
#include "decisions/cards/rux_switch_card.h"
#include "decisions/records/rux_flip.h"
#include "decisions/system/rux_improvement_card.h"
#include "decisions/system/loop_history.h"
#include "kit/on_off_switch.h"
#include "kit/page_stack.h"
#include "kit/placeholder.h"
#include "kit/title_bar.h"
#include "net/path_segment.h"
#include "net/screen.h"
#include "plugins/records/plugin_pages.h"
#include "support/json_text.h"
#include "support/quiet_after.h"
#include "support/replies_received.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace learning_loop_detail_test {

namespace {

// One name holds a space and the next a slash, so requests for them work only if the whole name is
// encoded as a single path segment.
const QString tone = u"reply tone"_s;
const QString invoices = u"invoices/approve"_s;
const QString coach = u"system2-coach"_s;
const QString triage = u"inbox-triage"_s;

// The segment is dereferenced unchecked, so pass only names that have one. The test of a dot name
// counts requests on a literal path instead.
QString detailPath(const QString &name)
{
    return u"webapi/learning-loops/"_s + *pathSegment(name);
}

class DetailPage : public SignedInTest
{
protected:
    void TearDown() override
    {
        // A page from open() has no parent, so it is deleted here. Deleting null does nothing,
        // which covers a page that went with its stack. The deferred deletions are sent by hand
        // before the base ends the session, since no event loop runs any more.
        delete page.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }

    // Only the pointer is replaced, so a test that opens several pages has to delete each one
    // before the next. The great height brings most lazy rows into sight.
    LearningLoopDetail &open(const QString &name, int width = 560, int height = 4000)
    {
        page = new LearningLoopDetail(name);
        page->resize(width, height);
        page->show();
        return *page;
    }
    // Tells that the load has ended, not that it went well; tests that care look at the screen's
    // failure() too.
    bool settle(int ms = patientMs)
    {
        return waitUntil([this] { return !page->refreshing() && !page->screen()->loading(); }, ms);
    }
    // The lazy rows of versions and events exist once the column has been placed.
    bool placed(const QString &id) const
    {
        return waitUntil([&] { return find(id) != nullptr; });
    }
    void click(const QString &id) const
    {
        // ASSERT_TRUE leaves only this helper, which is why it returns void: the test itself goes
        // on after a failure here.
        ASSERT_TRUE(placed(id)) << id.toStdString();
        find<QAbstractButton>(id)->click();
    }
    // Only reads are counted, from the start of the test on, so callers compare with an earlier
    // count.
    int loads(const QString &name) const
    {
        int n = 0;
        for (const Standin::Seen &seen : server().seen(detailPath(name)))
            n += seen.method == "GET";
        return n;
    }
    // Looks by type as well as name, so a widget of another class under the same name gives null.
    template <typename W = QWidget> W *find(const QString &id) const { return page->findChild<W *>(id); }
    // A missing label reads as empty text, so the comparison fails without a crash.
    QString textOf(const QString &id) const
    {
        const QLabel *label = find<QLabel>(id);
        return label ? label->text() : QString();
    }
    Standin &server() const { return const_cast<DetailPage *>(this)->SignedInTest::standin(); }

    // Turns null when a stack deletes the page first, which keeps TearDown() from deleting it
    // twice.
    QPointer<LearningLoopDetail> page;
};

// ---- in each language

struct LanguageCase
{
    const char *name;
    L::Language language;
    // The value that the request has to carry in its lang query item.
    QString code;
    QString title;
};

class DetailLanguage : public DetailPage, public testing::WithParamInterface<LanguageCase>
{
};

TEST_P(DetailLanguage, LoadsTheLoopInTheInterfaceLanguageAndTitlesItOnceItCame)
{
    // Has to come before open(), since the request carries the language.
    L::setCurrent(GetParam().language);
    open(tone);
    EXPECT_EQ(page->screen()->bar()->titleLabel()->text(), tone); // before the reply: the opened name
    ASSERT_TRUE(settle());
    // Checks the request itself, while the title below checks that the reply in that language was
    // put to use.
    EXPECT_EQ(server().last(detailPath(tone)).queryItem(u"lang"_s), GetParam().code);
    EXPECT_EQ(page->screen()->bar()->titleLabel()->text(), GetParam().title);
    EXPECT_EQ(page->shownSections(),
        (QStringList {u"status"_s, u"switch"_s, u"stats"_s, u"improvement"_s, u"affects"_s, u"analytics"_s,
            u"effect"_s, u"effect-log"_s, u"stages"_s, u"quality"_s, u"context"_s, u"versions"_s,
            u"timeline"_s}));
    // The expected text is looked up in the current language too, so the one line serves all three
    // rows.
    EXPECT_EQ(page->refreshButton()->text(), LoopText::refresh());
}

INSTANTIATE_TEST_SUITE_P(Languages, DetailLanguage,
    testing::Values(LanguageCase {"english", L::Language::En, u"en"_s, u"Reply tone"_s},
        LanguageCase {"hebrew", L::Language::He, u"he"_s, u"טון התשובה"_s},
        LanguageCase {"russian", L::Language::Ru, u"ru"_s, u"Тон ответа"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- the loop layout

TEST_F(DetailPage, TheLoopShowsItsStatusVersionsNewestFirstAndItsTimeline)
{
    open(tone);
    ASSERT_TRUE(settle());
    EXPECT_EQ(textOf(u"learning-loop.phase"_s), LoopText::state(u"evaluating"_s));
    // Text from the server stands between the Unicode isolates 0x2066 and 0x2069, so its direction
    // cannot disturb the text around it.
    EXPECT_EQ(textOf(u"learning-loop.activity"_s),
        QChar(0x2066) + u"Picks a tone for each reply"_s + QChar(0x2069));
    ASSERT_NE(find(u"learning-loop.patience"_s), nullptr);
    EXPECT_EQ(find(u"learning-loop.patience"_s)->accessibleName(), u"1 of 3 rounds without improvement"_s);
    // Rows v4 … v1 from the top; v4 is the best and never "previously promoted".
    ASSERT_TRUE(placed(u"learning-loop.version.1"_s));
    QStringList order;
    QWidget *rows = find(u"learning-loop.version-rows"_s);
    ASSERT_NE(rows, nullptr);
    QList<QWidget *> items;
    // The search also finds the parts inside a row, so the filter keeps names with exactly two
    // dots: "learning-loop.version.4" passes, "learning-loop.version.4.body" has three and does
    // not.
    for (QWidget *item : rows->findChildren<QWidget *>()) {
        if (item->objectName().startsWith(u"learning-loop.version."_s)
            && !item->objectName().contains(u"toggle"_s) && item->objectName().count(u'.') == 2
            && item->isVisible())
            items << item;
    }
    // Sorted by position on screen, because findChildren() follows the object tree and says
    // nothing about which row is on top.
    std::sort(items.begin(), items.end(),
        [](QWidget *a, QWidget *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    for (QWidget *item : items)
        order << item->objectName();
    EXPECT_EQ(order,
        (QStringList {u"learning-loop.version.4"_s, u"learning-loop.version.3"_s,
            u"learning-loop.version.2"_s, u"learning-loop.version.1"_s}));
    QWidget *best = find(u"learning-loop.version.4"_s);
    ASSERT_NE(best, nullptr);
    EXPECT_NE(best->findChild<QWidget *>(u"learning-loop.best-mark"_s), nullptr);
    EXPECT_EQ(best->findChild<QWidget *>(u"learning-loop.promoted-mark"_s), nullptr);
    EXPECT_NE(
        find(u"learning-loop.version.2"_s)->findChild<QWidget *>(u"learning-loop.promoted-mark"_s), nullptr);
    // Closed, then opened to its instructions.
    EXPECT_EQ(find(u"learning-loop.version.4.body"_s), nullptr);
    click(u"learning-loop.version.4.toggle"_s);
    ASSERT_TRUE(placed(u"learning-loop.version.4.body"_s));
    EXPECT_EQ(find(u"learning-loop.version.4.body"_s)
                  ->findChild<QTextEdit *>(u"learning-loop.instructions"_s)
                  ->toPlainText(),
        QChar(0x2066) + u"Pick the tone of the reply: warm, plain or brief."_s + QChar(0x2069));
    EXPECT_NE(find(u"learning-loop.timeline"_s), nullptr);
    EXPECT_NE(find(u"learning-loop.connected"_s), nullptr);
    EXPECT_TRUE(placed(u"learning-loop.affect.automation.daily-digest"_s));
    EXPECT_TRUE(placed(u"learning-loop.affect.plugin.request-reliability"_s));
}

TEST_F(DetailPage, AnOpenedVersionStaysOpenAcrossAReload)
{
    open(tone);
    ASSERT_TRUE(settle());
    click(u"learning-loop.version.3.toggle"_s);
    ASSERT_TRUE(placed(u"learning-loop.version.3.body"_s));
    run(page->reload());
    // Looked up at once and not with placed(): the body has to be there when the reload ends,
    // without another click or wait.
    EXPECT_NE(find(u"learning-loop.version.3.body"_s), nullptr);
}

TEST_F(DetailPage, AWatchedLoopWithoutATitleIsTitledByItsNameAndDropsWhatItCannotShow)
{
    open(triage);
    ASSERT_TRUE(settle());
    EXPECT_EQ(page->screen()->failure(), QString());
    EXPECT_NE(find(u"learning-loop.watching"_s), nullptr);
    // 7 of 5: the text keeps the counts, the bar is full.
    EXPECT_EQ(find(u"learning-loop.patience"_s)->accessibleName(), u"7 of 5 rounds without improvement"_s);
    EXPECT_NE(find(u"learning-loop.not-live"_s), nullptr);
    EXPECT_EQ(textOf(u"learning-loop.scripts"_s), QChar(0x2066) + u"mail/triage.py"_s + QChar(0x2069));
    // The connected places are lazy rows: they exist once their column has been placed.
    ASSERT_TRUE(placed(u"learning-loop.affect.automation.sweep"_s));
    // These two places are of kinds the page cannot show. They are checked after the sweep row has
    // been placed, so their absence does not just mean that the rows were not made yet.
    EXPECT_EQ(find(u"learning-loop.affect.Machine.m-1"_s), nullptr);
    EXPECT_EQ(find(u"learning-loop.affect.webhook.w-1"_s), nullptr);
    EXPECT_EQ(find(u"learning-loop.affect.automation.sweep"_s)
                  ->findChild<QLabel *>(u"learning-loop.affect.on-off"_s)
                  ->text(),
        u"Off"_s);
    // "Best" follows the number 3, and the name version "strict-2" is not it.
    ASSERT_TRUE(placed(u"learning-loop.version.strict-2"_s));
    EXPECT_NE(
        find(u"learning-loop.version.3"_s)->findChild<QWidget *>(u"learning-loop.best-mark"_s), nullptr);
    EXPECT_EQ(find(u"learning-loop.version.strict-2"_s)->findChild<QWidget *>(u"learning-loop.best-mark"_s),
        nullptr);
}

// ---- the system layout

TEST_F(DetailPage, TheSystemShowsAboutSavingsAndItsTimelineInTheTablesOrder)
{
    open(invoices);
    ASSERT_TRUE(settle());
    // The order is compared as a whole, so a section that is missing, added or moved fails here.
    // This layout has no status section, unlike that of a loop.
    EXPECT_EQ(page->shownSections(),
        (QStringList {u"purpose"_s, u"switch"_s, u"performance"_s, u"insights"_s, u"about"_s, u"affects"_s,
            u"analytics"_s, u"meter"_s, u"savings"_s, u"stats"_s, u"improvement"_s, u"timeline"_s}));
    QWidget *about = find(u"learning-loop.about"_s);
    ASSERT_NE(about, nullptr);
    QStringList code;
    // The lines are taken in tree order, which has to match the order in which the files are
    // expected to be listed.
    for (const QLabel *line : about->findChildren<QLabel *>(u"learning-loop.about.code"_s))
        code << line->text();
    EXPECT_EQ(code,
        (QStringList {QChar(0x2066) + u"billing/approve.py"_s + QChar(0x2069),
            QChar(0x2066) + u"billing/rules.yaml"_s + QChar(0x2069)}));
    EXPECT_NE(find(u"learning-loop.savings"_s), nullptr);
    EXPECT_EQ(textOf(u"learning-loop.savings.method"_s),
        u"How it is counted: "_s + QChar(0x2066) + u"Model tokens not spent, at the model's price"_s
            + QChar(0x2069));
    EXPECT_EQ(find(u"learning-loop.stats"_s)->findChildren<QWidget *>(u"learning-loop.stat"_s).size(), 3);
    EXPECT_EQ(find(u"learning-loop.status"_s), nullptr);
}

TEST_F(DetailPage, ASystem2SystemHasNoImprovementPlace)
{
    open(coach);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(page->shownSections().contains(u"improvement"_s));
    // Finding this section shows that the page did draw, so the missing improvement above is not
    // just the sign of an empty page.
    EXPECT_TRUE(page->shownSections().contains(u"about"_s));
}

// ---- failures and loads

TEST_F(DetailPage, AnUnknownNameShowsTheServersTextAndKeepsTheOpenedTitle)
{
    open(u"no such/system"_s);
    ASSERT_TRUE(waitUntil([&] { return !page->screen()->failure().isEmpty(); }));
    EXPECT_EQ(page->screen()->failure(), u"No decision system of that name."_s);
    EXPECT_TRUE(page->shownSections().isEmpty());
    // The path is written out, with %20 for the space and %2F for the slash, so the encoding
    // itself is tested and not merely compared with the same helper.
    EXPECT_EQ(server().last(u"webapi/learning-loops/no%20such%2Fsystem"_s).method, "GET");
}

TEST_F(DetailPage, ADotNameIsNeverSent)
{
    const int before = int(server().seen(u"webapi/learning-loops"_s).size());
    open(u".."_s);
    // The page has to end in a failure rather than wait for a reply that cannot come. The counts
    // before and after show that the list's path got no request out of it.
    EXPECT_TRUE(waitUntil([&] { return !page->screen()->failure().isEmpty(); }));
    EXPECT_EQ(int(server().seen(u"webapi/learning-loops"_s).size()), before);
}

TEST_F(DetailPage, RefreshIsOffWhileALoadRunsAndTheKeyDoesNothingThen)
{
    open(tone);
    ASSERT_TRUE(settle());
    const int before = loads(tone);
    // Keeps the refresh running long enough for the key press and the extra load() below to fall
    // inside it.
    server().delay(detailPath(tone), 300, 1);
    page->refreshButton()->click();
    ASSERT_TRUE(page->refreshing());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    // Still the revision of the first load, since the reply to the running one has not been taken
    // in.
    EXPECT_EQ(page->revision(), 1);
    QTest::keySequence(page->screen(), QKeySequence::Refresh);
    run(page->load()); // returns at once while the first runs
    EXPECT_TRUE(page->refreshing());
    ASSERT_TRUE(settle());
    // One request more, so neither the key nor the extra call was kept back and sent afterwards.
    EXPECT_EQ(loads(tone), before + 1);
    EXPECT_TRUE(page->refreshButton()->isEnabled());
}

// A slow load sent before a switch must not put back the state from before the switch.
TEST_F(DetailPage, ASwitchDuringASlowLoadEndsWithTheNewestReply)
{
    open(tone);
    ASSERT_TRUE(settle());
    auto *card = page->findChild<RuxSwitchCard *>();
    ASSERT_NE(card, nullptr);
    // The switch has to start in the on position, or finding it off at the end would prove
    // nothing.
    ASSERT_TRUE(card->shownPosition());
    const RepliesReceived replies;
    const int loaded = loads(tone);
    server().delay(detailPath(tone), 600000, 1); // until the switch has been sent and answered
    page->refreshButton()->click(); // the slow load, which reads the system as on
    ASSERT_TRUE(page->refreshing());
    ASSERT_TRUE(waitUntil([&] { return loads(tone) > loaded; })); // read before the switch
    card->control()->click();
    // The click only brings up the question; the change is sent when it is confirmed.
    ASSERT_NE(card->question(), nullptr);
    card->question()->findChild<QPushButton *>(u"learning-loop.switch.confirm"_s)->click();
    // The new position must be settled before the held reply is let go, so that the old state
    // really arrives last.
    ASSERT_TRUE(waitUntil([&] { return !card->flip().sending() && !card->shownPosition(); }));
    const QString heard = QUrl::fromPercentEncoding(detailPath(tone).toUtf8()); // as replies count it
    // Counted just before the release, so the wait below needs one reply more than have been
    // handed over so far.
    const int handed = replies.count(heard);
    server().releaseHeld();
    // Without this wait the final check could run before the outdated reply was handled, and it
    // would pass without testing anything.
    ASSERT_TRUE(replies.waitFor(heard, handed + 1)); // the slow reply has been read
    ASSERT_TRUE(settle());
    EXPECT_FALSE(card->shownPosition());
    EXPECT_EQ(page->findChild<RuxSwitchCard *>(), card); // the card kept its identity
}

// ---- the improvement card

QList<QJsonObject> postedTo(const Standin &server, const QString &name)
{
    // The name is encoded before the ending is added, so the slash in "invoices/approve" stays
    // inside its segment and does not split the path.
    return postedBodies(server, detailPath(name) + u"/improvement"_s);
}

TEST_F(DetailPage, InstallAsksFirstCancelSendsNothingAndConfirmBuilds)
{
    open(invoices);
    ASSERT_TRUE(settle());
    auto *card = page->findChild<RuxImprovementCard *>();
    ASSERT_NE(card, nullptr);
    auto *install = card->findChild<QPushButton *>(u"learning-loop.improvement-install"_s);
    ASSERT_NE(install, nullptr);
    install->click();
    ASSERT_NE(card->question(), nullptr);
    card->question()->findChild<QPushButton *>(u"learning-loop.improvement-cancel"_s)->click();
    quietAfter(server(), 0); // a request sent after the answer reaches the service after it
    EXPECT_TRUE(postedTo(server(), invoices).isEmpty());
    // Looked up again so that the test does not depend on the first button having outlived the
    // question.
    install = card->findChild<QPushButton *>(u"learning-loop.improvement-install"_s);
    install->click();
    ASSERT_TRUE(waitUntil([&] { return card->question() != nullptr; }));
    card->question()->findChild<QPushButton *>(u"learning-loop.improvement-confirm"_s)->click();
    // Greyed while it sends; then the page reloads and shows the build.
    ASSERT_TRUE(waitUntil([&] {
        return page->findChild<RuxImprovementCard *>()->findChild<QWidget *>(
            u"learning-loop.improvement-building"_s);
    }));
    EXPECT_EQ(page->findChild<RuxImprovementCard *>(), card); // kept by its identity
    const QList<QJsonObject> sent = postedTo(server(), invoices);
    // Counts both rounds together: one post in all means that the cancelled question sent nothing,
    // even late.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).value(u"action"_s).toString(), u"install"_s);
}

TEST_F(DetailPage, ARefusedInstallSaysSoAtTheBottomOfTheCard)
{
    open(invoices);
    ASSERT_TRUE(settle());
    server().answer(detailPath(invoices) + u"/improvement"_s, 500, R"({"detail":"Chat is resting"})");
    auto *card = page->findChild<RuxImprovementCard *>();
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton *>(u"learning-loop.improvement-install"_s)->click();
    ASSERT_TRUE(waitUntil([&] { return card->question() != nullptr; }));
    card->question()->findChild<QPushButton *>(u"learning-loop.improvement-confirm"_s)->click();
    // The label alone is not enough: it also has to be unhidden, and the sending has to be over,
    // before its text is read.
    ASSERT_TRUE(waitUntil([&] {
        auto *failure = card->findChild<QLabel *>(u"learning-loop.improvement-failure"_s);
        return failure && !failure->isHidden() && !card->flip().sending();
    }));
    // Asks only that there is some text and leaves the wording open.
    EXPECT_FALSE(card->findChild<QLabel *>(u"learning-loop.improvement-failure"_s)->text().isEmpty());
}

TEST_F(DetailPage, TheLoopsSwitchPostsOnceAndFollowsTheServer)
{
    open(tone);
    ASSERT_TRUE(settle());
    auto *card = page->findChild<RuxImprovementCard *>();
    ASSERT_NE(card, nullptr);
    // A loop offers a switch where a system offers the install button, so the two must not appear
    // together.
    EXPECT_EQ(card->findChild<QWidget *>(u"learning-loop.improvement-install"_s), nullptr);
    auto *toggle = card->findChild<OnOffSwitch *>(u"learning-loop.improvement-switch"_s);
    ASSERT_NE(toggle, nullptr);
    // Holds the first post for 200 ms so that the second tap comes while it is still being sent.
    server().delay(detailPath(tone) + u"/improvement"_s, 200, 1);
    toggle->click();
    // A second tap while the first is sent is dropped.
    if (auto *again = card->findChild<OnOffSwitch *>(u"learning-loop.improvement-switch"_s))
        again->click();
    // First the post has to end, then the reload that may follow it; only after both is the count
    // of posts final.
    ASSERT_TRUE(waitUntil([&] { return !card->flip().sending(); }));
    ASSERT_TRUE(settle());
    const QList<QJsonObject> sent = postedTo(server(), tone);
    ASSERT_EQ(sent.size(), 1);
    // The loop's improvement was on, so a single tap has to ask for off. A second accepted tap
    // would have added another body.
    EXPECT_EQ(sent.at(0).value(u"on"_s), QJsonValue(false));
    EXPECT_EQ(card->findChild<QLabel *>(u"learning-loop.improvement-failure"_s), nullptr);
}

TEST_F(DetailPage, AnInstalledImprovementOpensItsLoopOnTheSameStack)
{
    auto *detail = new LearningLoopDetail(u"kpi-edges"_s);
    // Lets settle() and the other helpers work on this page, although the stack made next owns it.
    page = detail;
    auto stack = std::make_unique<PageStack>(detail, u"kpi-edges"_s, u"learning-loops"_s);
    stack->resize(560, 4000);
    stack->show();
    ASSERT_TRUE(settle());
    // The rows of the figures are made once the page is placed.
    ASSERT_TRUE(waitUntil(
        [&] { return detail->findChild<QWidget *>(u"learning-loop.analytics.automation.nightly"_s); }));
    auto *link = detail->findChild<QPushButton *>(u"learning-loop.improvement-loop"_s);
    ASSERT_NE(link, nullptr);
    link->click();
    ASSERT_EQ(stack->depth(), 1);
    auto *opened = qobject_cast<LearningLoopDetail *>(stack->current());
    ASSERT_NE(opened, nullptr);
    // The link leads to the loop that carries out this improvement, which is another system than
    // the one the page was opened for.
    EXPECT_EQ(opened->name(), tone);
    // The page underneath keeps its rows while another one lies on top of it.
    EXPECT_NE(detail->findChild<QWidget *>(u"learning-loop.analytics.automation.nightly"_s), nullptr);
    page = nullptr; // the stack owns it
    stack.reset();
}

TEST_F(DetailPage, TheHookGivesThisPageForAName)
{
    PluginPages::setDecisionSystemPage([](const QString &name) { return new LearningLoopDetail(name); });
    // The hook hands over a new page without a parent, so the test has to own it.
    std::unique_ptr<QWidget> made(PluginPages::decisionSystemPage(invoices));
    auto *detail = qobject_cast<LearningLoopDetail *>(made.get());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->name(), invoices);
    // The hook is shared by the whole program, so it is emptied again and does not reach into
    // later tests. Without one, asking for a page gives null, as the next line checks.
    PluginPages::setDecisionSystemPage({});
    EXPECT_EQ(PluginPages::decisionSystemPage(invoices), nullptr);
}

// ---- screenshots (for looking, not asserting; QV_SHOTS_DIR names a folder to keep them in)

class DetailShots : public DetailPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(DetailShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"system-page"_s, dataFolder());
    for (const QString &name :
        {tone, invoices, triage, coach, u"long-run"_s, u"holdout-only"_s, u"kpi-edges"_s}) {
        open(name, 560, 4400);
        ASSERT_TRUE(settle());
        // One version is opened here so that the pictures show its instructions as well as the
        // closed rows.
        if (name == tone)
            click(u"learning-loop.version.4.toggle"_s);
        QString what = name;
        // The name becomes part of a file name, where a slash would point into another folder:
        // "invoices/approve" is saved as "invoices-approve" and "reply tone" as "reply-tone".
        what.replace(u'/', u'-').replace(u' ', u'-');
        shots.save(*page, what);
        // open() only overwrites the pointer, so without this each page but the last would stay
        // alive after the test.
        delete page.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, DetailShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace learning_loop_detail_test
