#include <QAccessible>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "chat/timeline/bubble_accessible.h"
#include "standin/chat/route_votes.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "decisions/router/route_feedback_fixture.h"

using namespace Qt::StringLiterals;

namespace route_vote_test {

namespace {

// One key serves for delaying, scripting, counting and reading the feedback requests, so every
// check here speaks of the same endpoint.
const QString feedbackPath = u"webapi/router/feedback"_s;

class Thumbs : public route_feedback::RouteFeedbackTest
{
protected:
    // The sheets open now.
    static QList<RouteNoteSheet *> sheets()
    {
        QList<RouteNoteSheet *> open;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // qobject_cast gives null for other kinds of window, and the test of the pointer stops
            // isVisible from being called on it. A sheet that is closed but not yet deleted is
            // left out, so waiting for an empty list means waiting for the closing.
            if (auto *sheet = qobject_cast<RouteNoteSheet *>(top); sheet && sheet->isVisible())
                open.append(sheet);
        }
        return open;
    }
};

TEST_F(Thumbs, ARouteCardHasTwoThumbsNamedByVoteAndSeq)
{
    openAs(u"demo"_s);
    const std::optional<BubbleDelegate::Control> down = control(u"seq:12"_s, u"chat.route.down.12"_s);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->label, u"Wrong route"_s);
    EXPECT_EQ(down->symbol, u"hand.thumbsdown"_s);
    EXPECT_EQ(down->tone, Skins::current().faint);
    EXPECT_FALSE(down->selected);
    EXPECT_EQ(down->rect.size(), QSize(44, 44));
    const std::optional<BubbleDelegate::Control> up = control(u"seq:12"_s, u"chat.route.up.12"_s);
    ASSERT_TRUE(up);
    // This order holds for a left-to-right layout; ThumbsSpoken covers the mirrored one.
    EXPECT_LT(up->rect.left(), down->rect.left()) << "the right-route thumb comes first";

    // The card voted right shows its thumb filled in green, selected for the screen reader too.
    const std::optional<BubbleDelegate::Control> chosen = control(u"seq:3"_s, u"chat.route.up.3"_s);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->symbol, u"hand.thumbsup.fill"_s);
    EXPECT_EQ(chosen->tone, Ink::green());
    EXPECT_TRUE(chosen->selected);
    // The accessible interface is asked separately from the delegate's control, since the selected
    // state has to reach both.
    QAccessibleInterface *spoken = BubbleAccessible::control(list(), u"seq:3"_s, u"chat.route.up.3"_s);
    ASSERT_NE(spoken, nullptr);
    EXPECT_TRUE(spoken->state().selected);
    QAccessibleInterface *other = BubbleAccessible::control(list(), u"seq:3"_s, u"chat.route.down.3"_s);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->state().selected);
}

struct NoThumbsCase
{
    const char *name;
    QString user;
    QString row;
};

class NoThumbs : public Thumbs, public testing::WithParamInterface<NoThumbsCase>
{
};

TEST_P(NoThumbs, OnlyTheOwnerRatesRouteCards)
{
    openAs(GetParam().user);
    // A row may carry other controls; what is ruled out is the chat.route. prefix that both thumbs
    // share.
    for (const BubbleDelegate::Control &each : m_view->delegate()->controls(indexOf(GetParam().row)))
        EXPECT_FALSE(each.identifier.startsWith(u"chat.route."_s)) << each.identifier.toStdString();
}

// The first row uses the very card that shows thumbs to demo in the fixture's first test, so there
// the user makes the difference. The other two keep the user and change the kind of row.
INSTANTIATE_TEST_SUITE_P(Rows, NoThumbs,
    testing::Values(NoThumbsCase {"memberOnACard", u"member"_s, u"seq:12"_s},
        NoThumbsCase {"ownerOnAnAnswer", u"demo"_s, u"seq:5"_s},
        NoThumbsCase {"ownerOnTheirOwnMessage", u"demo"_s, u"seq:1"_s}),
    [](const auto &row) { return std::string(row.param.name); });

struct SpokenCase
{
    const char *name;
    L::Language language;
    QString up;
    QString down;
};

class ThumbsSpoken : public Thumbs, public testing::WithParamInterface<SpokenCase>
{
};

TEST_P(ThumbsSpoken, InTheInterfacesLanguage)
{
    // Language and layout direction are set before openAs, so the chat is opened with both already
    // in force.
    L::setCurrent(GetParam().language);
    QGuiApplication::setLayoutDirection(
        GetParam().language == L::Language::He ? Qt::RightToLeft : Qt::LeftToRight);
    openAs(u"demo"_s);
    const std::optional<BubbleDelegate::Control> up = control(u"seq:12"_s, u"chat.route.up.12"_s);
    const std::optional<BubbleDelegate::Control> down = control(u"seq:12"_s, u"chat.route.down.12"_s);
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->label, GetParam().up);
    EXPECT_EQ(down->label, GetParam().down);
    // The pair reads in the interface's direction: the right-route thumb at the leading edge.
    if (GetParam().language == L::Language::He)
        EXPECT_GT(up->rect.left(), down->rect.left());
    else
        EXPECT_LT(up->rect.left(), down->rect.left());
}

INSTANTIATE_TEST_SUITE_P(Languages, ThumbsSpoken,
    testing::Values(SpokenCase {"english", L::Language::En, u"Right route"_s, u"Wrong route"_s},
        SpokenCase {"hebrew", L::Language::He, u"ניתוב נכון"_s, u"ניתוב שגוי"_s},
        SpokenCase {"russian", L::Language::Ru, u"Верный маршрут"_s, u"Неверный маршрут"_s}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Thumbs, ATapFillsTheThumbAtOncePostsAndOpensTheSheet)
{
    openAs(u"demo"_s);
    // Holds the reply back, so that the checks right after the press run while the request is
    // still unanswered.
    standin().delay(feedbackPath, 300, 1);
    const std::optional<BubbleDelegate::Control> down = control(u"seq:12"_s, u"chat.route.down.12"_s);
    ASSERT_TRUE(down && down->press);
    down->press();
    // Read with no wait in between: the vote must change inside press itself, not in a later
    // event.
    EXPECT_EQ(message(12)->routeVote, u"down"_s) << "shown before the service answers";
    ASSERT_EQ(sheets().size(), 1) << "the sheet does not wait for the reply";
    EXPECT_EQ(sheets().first()->findChild<QLabel *>(u"route.title"_s)->text(), u"👎 Wrong route"_s);
    // The control is looked up again on each poll, because the optional taken before the press is
    // a snapshot and its selected flag would not change.
    ASSERT_TRUE(waitUntil([&] { return control(u"seq:12"_s, u"chat.route.down.12"_s)->selected; }));
    ASSERT_TRUE(waitUntil([&] { return standin().answered(feedbackPath) == 1; }));
    // A quick vote sends want, level and note as empty strings instead of leaving them out.
    // Comparing parsed objects makes the order of keys irrelevant.
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(feedbackPath).body).object(),
        (QJsonObject {{u"seq"_s, 12}, {u"vote"_s, u"down"_s}, {u"want"_s, u""_s}, {u"level"_s, u""_s},
            {u"note"_s, u""_s}}));
    // Closed without saving, the quick vote stays.
    sheets().first()->reject();
    ASSERT_TRUE(waitUntil([&] { return sheets().isEmpty(); }));
    EXPECT_EQ(message(12)->routeVote, u"down"_s);
    // The count is still the one request from the tap, so rejecting the sheet has posted nothing
    // further.
    EXPECT_EQ(standin().count(feedbackPath), 1);
}

// Card 3 starts with an up vote. Pressing down therefore replaces that vote and opens the sheet,
// where pressing up again would withdraw it.
TEST_F(Thumbs, TheOtherThumbOfAVotedCardChangesTheVote)
{
    openAs(u"demo"_s);
    control(u"seq:3"_s, u"chat.route.down.3"_s)->press();
    EXPECT_EQ(message(3)->routeVote, u"down"_s);
    ASSERT_EQ(sheets().size(), 1);
    EXPECT_EQ(sheets().first()->findChild<QLabel *>(u"route.title"_s)->text(), u"👎 Wrong route"_s);
}

TEST_F(Thumbs, TheFilledThumbWithdrawsTheVoteAndOpensNothing)
{
    openAs(u"demo"_s);
    control(u"seq:3"_s, u"chat.route.up.3"_s)->press();
    // Withdrawn means that the message holds no vote at all, not an empty string; the empty string
    // is just how the withdrawal is written in the posted body.
    EXPECT_FALSE(message(3)->routeVote);
    EXPECT_TRUE(sheets().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return standin().answered(feedbackPath) == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(standin().last(feedbackPath).body).object().value(u"vote"_s), u""_s);
    ASSERT_TRUE(waitUntil([&] { return !control(u"seq:3"_s, u"chat.route.up.3"_s)->selected; }));
    // The symbol must fall back from hand.thumbsup.fill to the outline, along with the selected
    // flag.
    EXPECT_EQ(control(u"seq:3"_s, u"chat.route.up.3"_s)->symbol, u"hand.thumbsup"_s);
}

struct RefusalCase
{
    const char *name;
    int status;
    QByteArray body;
    QByteArray type;
};

class ThumbsRefused : public Thumbs, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(ThumbsRefused, TheEarlierVoteComesBackWithTheBanner)
{
    openAs(u"demo"_s);
    // The refusal is scripted before the press, so the first request already meets it.
    standin().answer(feedbackPath, GetParam().status, GetParam().body, GetParam().type);
    control(u"seq:3"_s, u"chat.route.down.3"_s)->press();
    // The new vote has to be seen first. Without this check, a press that did nothing would also
    // satisfy the wait for "up" below.
    EXPECT_EQ(message(3)->routeVote, u"down"_s);
    ASSERT_TRUE(waitUntil([&] { return message(3)->routeVote == u"up"_s; }));
    EXPECT_TRUE(m_banners.contains(u"Vote not saved"_s)) << m_banners.join(u" | "_s).toStdString();
    ASSERT_TRUE(waitUntil([&] { return control(u"seq:3"_s, u"chat.route.up.3"_s)->selected; }));
    EXPECT_EQ(standin().count(feedbackPath), 1) << "nothing is sent twice";
}

// Success needs more than a good status: a 200 whose body says ok is false, and a 200 that is not
// JSON, must both roll the vote back just as a 500 does.
INSTANTIATE_TEST_SUITE_P(Replies, ThumbsRefused,
    testing::Values(RefusalCase {"notOk", 200, R"({"ok": false})", "application/json"},
        RefusalCase {"notJson", 200, "thanks", "text/plain"},
        RefusalCase {"serverError", 500, R"({"detail": "down"})", "application/json"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Thumbs, TheStandinRefusesTheMemberAndKeepsTheOwnersVotes)
{
    openAs(u"member"_s);
    const bool saved = run(store().voteRoute(12, u"up"_s, {}, {}, {}, {}));
    EXPECT_FALSE(saved);
    EXPECT_EQ(standin().count(feedbackPath), 1);
    EXPECT_TRUE(standin().state<RouteVotes>().votes.isEmpty());
    EXPECT_TRUE(m_banners.contains(u"Vote not saved"_s)) << m_banners.join(u" | "_s).toStdString();
}

struct WantCase
{
    const char *name;
    std::optional<QString> want;
    std::optional<QString> english;
};

class WantPhrases : public testing::TestWithParam<WantCase>
{
};

TEST_P(WantPhrases, InEnglish)
{
    // This suite has no Thumbs fixture behind it, so it chooses the language itself.
    L::setCurrent(L::Language::En);
    EXPECT_EQ(RouteVote::label(GetParam().want), GetParam().english);
}

// An unknown code such as "ultra" gives no phrase, the same as an absent one, so callers never get
// the raw code back as a label.
INSTANTIATE_TEST_SUITE_P(Wants, WantPhrases,
    testing::Values(WantCase {"newTask", u"new_task"_s, u"Should have been a new task"_s},
        WantCase {"continueTask", u"continue_task"_s, u"Should have continued a task"_s},
        WantCase {"fast", u"fast"_s, u"Should have been a quick answer"_s},
        WantCase {"split", u"split"_s, u"Should have split into tasks"_s},
        WantCase {"level", u"level"_s, u"Wrong thinking level"_s},
        WantCase {"absent", std::nullopt, std::nullopt}, WantCase {"ultra", u"ultra"_s, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace route_vote_test
