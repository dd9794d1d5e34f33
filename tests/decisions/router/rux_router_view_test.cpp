#include "decisions/router/rux_router_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

#include "core/lang.h"
#include "decisions/router/rux_router_text.h"
#include "kit/page_stack.h"
#include "net/screen.h"
#include "standin/chat/route_votes.h"
#include "standin/demo_time.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace rux_router_view_test {

namespace {

const QString path = u"webapi/plugins/rux-router"_s;

class RouterPage : public SignedInTest
{
protected:
    void TearDown() override
    {
        // Widgets go before the base teardown. Destroying the window can leave deleteLater() calls
        // queued, and no event loop runs here, so they are delivered by hand.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }

    // Returns without waiting for the reply, so a test can look at the page before any data is in.
    // Follow it with settle() when the sections are needed.
    RuxRouterPluginView &show(int width = 560, int height = 2400)
    {
        window = std::make_unique<QWidget>();
        page = new RuxRouterPluginView;
        // An empty widget serves as the bottom page, so the router page sits above something it
        // can go back to.
        auto *stack = new PageStack(new QWidget, u"Plugins"_s, u"plugins"_s, window.get());
        stack->push(page, page->name(), u"rux-router"_s, PageStack::Bar::BackOnly);
        window->resize(width, height);
        stack->resize(width, height);
        window->show();
        return *page;
    }
    // Needs a value as well as an idle feed. A first load that fails leaves no value, so this
    // would run to its timeout; tests of failures wait on loading() alone.
    bool settle(int ms = patientMs)
    {
        return waitUntil([this] { return page->feed().value() && !page->feed().loading(); }, ms);
    }
    int loads()
    {
        int n = 0;
        for (const Standin::Seen &seen : standin().seen(path))
            n += seen.method == "GET";
        return n;
    }
    template <typename T = QWidget> T *part(const QString &name) const { return page->findChild<T *>(name); }
    // A missing label and an empty one both give an empty text, so use part() to tell whether a
    // label exists.
    QString text(const QString &name) const
    {
        const QLabel *label = part<QLabel>(name);
        return label ? label->text() : QString();
    }
    void vote(qint64 seq, const QJsonObject &rest)
    {
        QJsonObject body = rest;
        body.insert(u"seq"_s, seq);
        standin().state<RouteVotes>().record(u"demo"_s, body);
    }

    std::unique_ptr<QWidget> window;
    QPointer<RuxRouterPluginView> page;
};

TEST_F(RouterPage, BeforeAReplyShowsTheFixedNameAndNoSection)
{
    // Holds the reply back so that the checks ahead of settle() see the page with nothing loaded.
    standin().delay(path, 400, 1);
    show();
    EXPECT_EQ(page->feed().path(), path);
    EXPECT_EQ(page->feed().every(), 0);
    EXPECT_EQ(part(u"rux-router.hero"_s), nullptr);
    EXPECT_TRUE(page->screen()->findChild<QWidget *>(u"rux-router.refresh"_s));
    ASSERT_TRUE(settle());
    EXPECT_NE(part(u"rux-router.hero"_s), nullptr);
}

TEST_F(RouterPage, DrawsEveryKindOfPassAndTheVotesTheChatKept)
{
    vote(7,
        {{u"vote"_s, u"up"_s}, {u"aspects"_s, QJsonObject {{u"lane"_s, u"up"_s}, {u"task"_s, u"down"_s}}}});
    vote(
        9, {{u"vote"_s, u"down"_s}, {u"want"_s, u"split"_s}, {u"parts"_s, 3}, {u"note"_s, u"see #12/#15"_s}});
    show();
    ASSERT_TRUE(settle());
    EXPECT_NE(part(u"rux-router.features"_s), nullptr);
    EXPECT_EQ(part(u"rux-router.how"_s), nullptr); // the stand-in sends no process
    // The failed pass: no tiles, review, notes or verdict; the others have their verdicts.
    QWidget *failed = part(u"rux-router.pass."_s + standin::demoStamp(u"2026-12-18T09:00:00Z"_s));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->findChild<QWidget *>(u"rux-router.pass.verdict"_s), nullptr);
    EXPECT_EQ(failed->findChild<QWidget *>(u"rux-router.pass.notes"_s), nullptr);
    EXPECT_NE(failed->findChild<QWidget *>(u"rux-router.pass.fallback"_s), nullptr);
    QWidget *promoted = part(u"rux-router.pass."_s + standin::demoStamp(u"2026-12-15T09:00:00Z"_s));
    ASSERT_NE(promoted, nullptr);
    const auto *summary = promoted->findChild<QLabel *>(u"rux-router.pass.summary"_s);
    ASSERT_NE(summary, nullptr);
    // The pair has to be wrapped as one piece; wrapping #12 by itself would split it from #15.
    EXPECT_TRUE(summary->text().contains(RouterText::wrapped(u"#12/#15"_s)));
    EXPECT_FALSE(summary->text().contains(RouterText::wrapped(u"#12"_s)));
    EXPECT_EQ(summary->layoutDirection(), Qt::RightToLeft);
    const auto *rewrite = part(u"rux-router.pass."_s + standin::demoStamp(u"2026-12-12T09:00:00Z"_s))
                              ->findChild<QLabel *>(u"rux-router.pass.verdict"_s);
    EXPECT_EQ(rewrite->text(), u"The proposal was a rewrite, so it was kept out"_s);
    // Newest vote first.
    ASSERT_TRUE(waitUntil([&] { return part(u"rux-router.vote.9"_s) && part(u"rux-router.vote.7"_s); }));
    // y() is relative to each widget's own parent, so both rows are mapped to the page before they
    // are compared.
    EXPECT_LT(part(u"rux-router.vote.9"_s)->mapTo(page, QPoint()).y(),
        part(u"rux-router.vote.7"_s)->mapTo(page, QPoint()).y());
    // The downvoted aspect comes first, although QJsonObject keeps its keys sorted and so holds
    // lane ahead of task.
    EXPECT_EQ(text(u"rux-router.vote.parts.7"_s), u"👎 task · 👍 lane"_s);
    EXPECT_EQ(text(u"rux-router.vote.parts.9"_s), u"should be 3 tasks (was 1)"_s);
}

TEST_F(RouterPage, AVoteCastLaterShowsAfterAReload)
{
    show();
    ASSERT_TRUE(settle());
    EXPECT_NE(part(u"rux-router.votes.empty"_s), nullptr);
    vote(11, {{u"vote"_s, u"up"_s}});
    const int before = loads();
    auto *refresh = page->screen()->findChild<QAbstractButton *>(u"rux-router.refresh"_s);
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    EXPECT_TRUE(refresh->isEnabled());
    refresh->click(); // the button is never disabled, and only the newest reply is shown
    ASSERT_TRUE(waitUntil([&] { return part(u"rux-router.vote.11"_s) != nullptr; }));
    // The first load and two clicks make at least three GETs, yet the revision goes only from 1 to
    // 2: one of the two reloads is sent but never counted as shown.
    EXPECT_EQ(page->revision(), 2);
    EXPECT_GE(loads(), before + 2);
}

TEST_F(RouterPage, AFailedReloadKeepsTheSectionsWithTheFailureAbove)
{
    show();
    ASSERT_TRUE(settle());
    // The status is 200, so the failure has to come from reading the body and not from the HTTP
    // code.
    standin().answer(path, 200, "<html><body>Bad gateway</body></html>", "text/html", 1);
    run(page->screen()->refresh());
    EXPECT_FALSE(page->screen()->failure().isEmpty());
    EXPECT_NE(part(u"rux-router.hero"_s), nullptr);
    EXPECT_NE(part(u"rux-router.passes"_s), nullptr);
}

// Replies the page cannot use fail as a whole, with the decoding text, and nothing is drawn.
struct BadReply
{
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    QByteArray body;
};

class RouterBadReply : public RouterPage, public testing::WithParamInterface<BadReply>
{
};

TEST_P(RouterBadReply, FailsWithoutDrawing)
{
    // Set before show(), because the page's very first load must already get the bad body.
    standin().answer(path, 200, GetParam().body, "application/json", -1);
    show();
    ASSERT_TRUE(waitUntil([&] { return !page->feed().loading(); }));
    EXPECT_FALSE(page->feed().failure().isEmpty());
    EXPECT_EQ(page->feed().value(), nullptr);
    EXPECT_EQ(part(u"rux-router.hero"_s), nullptr);
}

// The last two rows are valid JSON with a single bad element deep inside, which is enough to
// reject the whole reply.
INSTANTIATE_TEST_SUITE_P(Rows, RouterBadReply,
    testing::Values(BadReply {"html", "<html><body>oops</body></html>"}, BadReply {"no_plugin", "{}"},
        BadReply {"error_wrong_shape", R"({"plugin":{"learning":{"passes":[{"error":"boom"}]}}})"},
        BadReply {"vote_without_seq", R"({"plugin":{"learning":{"recent_votes":[{"vote":"up"}]}}})"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RouterPage, TheMemberIsRefused)
{
    // Changes the account before the page exists, so its first request is already made as the
    // member.
    signIn(Standin::memberName.toString());
    show();
    ASSERT_TRUE(waitUntil([&] { return !page->feed().loading(); }));
    EXPECT_FALSE(page->feed().failure().isEmpty());
    EXPECT_EQ(part(u"rux-router.hero"_s), nullptr);
}

TEST_F(RouterPage, HebrewTitleAndRightToLeftSummary)
{
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    show();
    ASSERT_TRUE(settle());
    // U+2067 is the Unicode right-to-left isolate, which sets the direction of the text after it
    // whatever its first letter is.
    EXPECT_TRUE(text(u"rux-router.summary"_s).startsWith(QChar(0x2067)));
    EXPECT_EQ(RouterText::pageTitle(page->feed().value()), u"למידת נתב הודעות"_s);
}

TEST_F(RouterPage, TenThousandVotesMakeOnlyTheRowsInSight)
{
    QJsonArray votes;
    for (int i = 0; i < 10000; ++i)
        votes.append(QJsonObject {{u"seq"_s, i}, {u"vote"_s, i % 2 ? u"up"_s : u"down"_s},
            {u"message"_s, u"שלום hello #"_s + QString::number(i)}});
    const QJsonObject reply {
        {u"plugin"_s, QJsonObject {{u"learning"_s, QJsonObject {{u"recent_votes"_s, votes}}}}}};
    standin().answer(path, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
    show(560, 900);
    ASSERT_TRUE(settle());
    QCoreApplication::processEvents();
    // The digits and the end anchor keep out inner widgets such as rux-router.vote.parts.7, so
    // each row counts once.
    const int rows
        = int(page->findChildren<QWidget *>(QRegularExpression(u"^rux-router\\.vote\\.\\d+$"_s)).size());
    EXPECT_GT(rows, 0);
    // A loose ceiling: a 900 pixel window needs far fewer than 200 rows, while building a row for
    // each vote would give 10000.
    EXPECT_LT(rows, 200);
}

// ---- screenshots

class RouterShots : public RouterPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(RouterShots, EveryKindOfPassAndAFewVotes)
{
    // Checked before anything is built, so an ordinary run spends no time on the pictures.
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    vote(7,
        {{u"vote"_s, u"up"_s}, {u"aspects"_s, QJsonObject {{u"lane"_s, u"up"_s}, {u"task"_s, u"down"_s}}}});
    vote(9,
        {{u"vote"_s, u"down"_s}, {u"want"_s, u"split"_s}, {u"level"_s, u"high"_s}, {u"parts"_s, 3},
            {u"note"_s, u"היה צריך לפצל את #12/#15 לשתי משימות"_s}});
    vote(12, {{u"vote"_s, u"down"_s}, {u"want"_s, u"continue_task"_s}, {u"continue_task"_s, 12}});
    const Shots shots(GetParam(), u"router"_s);
    show(560, 3000);
    ASSERT_TRUE(settle());
    shots.save(*window, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, RouterShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace rux_router_view_test
