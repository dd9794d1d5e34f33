#include <QAbstractButton>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/lang.h"
#include "kit/directed_text.h"
#include "app/session.h"
#include "work/team/project_invite_card.h"
#include "support/printers.h"
#include "support/quiet_after.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace project_invite_card_test_file {

namespace {

const QString acceptName = u"project.invite.accept"_s;
const QString declineName = u"project.invite.decline"_s;

// Takes the vector by value as a shared pointer, so the coroutine frame keeps it alive however
// late the callback runs.
QCoro::Task<> noteAnswer(std::shared_ptr<std::vector<bool>> answers, bool accepted)
{
    answers->push_back(accepted);
    co_return;
}

// The default id matches the 41 in the ProjectInviteCard::path(41) calls below. Change both
// together, or the scripted replies no longer meet the card's requests.
ProjectInvite sampleInvite(qint64 id = 41)
{
    ProjectInvite invite;
    invite.id = id;
    invite.projectId = 7;
    invite.projectTitle = u"Spring school fair"_s;
    invite.projectSummary = u"Stalls, volunteers and the raffle for the 12 April fair."_s;
    invite.from = CollabPerson {u"dana"_s, u"Dana Levi"_s};
    return invite;
}

class InviteCardTest : public SignedInTest
{
protected:
    // The card goes first, while the session it was built under still exists. Objects released
    // with deleteLater() are then deleted by hand, since no event loop runs between tests to do
    // it, and the session is reset after that.
    void TearDown() override
    {
        m_card.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::resetForTesting();
        SignedInTest::TearDown();
    }

    // A second call replaces the card, so references and child pointers taken from the first one
    // dangle. The answers noted so far stay in m_answers.
    ProjectInviteCard &open(ProjectInvite invite = sampleInvite())
    {
        // The callback captures this copy and not the fixture, so it stays valid after m_card has
        // been reset.
        auto answers = m_answers;
        m_card = std::make_unique<ProjectInviteCard>(
            std::move(invite), [answers](bool accepted) { return noteAnswer(answers, accepted); });
        m_card->resize(420, m_card->sizeHint().height());
        m_card->show();
        return *m_card;
    }

    QAbstractButton *button(const QString &name) const { return m_card->findChild<QAbstractButton *>(name); }
    // Empty when the label is missing, hidden or blank, so an empty result means that the user
    // reads no failure, whichever way the card achieves it.
    QString failure() const
    {
        auto *label = m_card->findChild<QLabel *>(u"project.invite.failure"_s);
        return label && label->isVisible() ? label->text() : QString();
    }
    bool buttonsEnabled() const
    {
        return button(acceptName)->isEnabled() && button(declineName)->isEnabled();
    }
    // Works as failure() does: a hidden text and an empty one look the same. The rows without a
    // summary therefore pass whether the card hides that part or leaves it blank.
    QString shown(const QString &name) const
    {
        auto *text = m_card->findChild<DirectedText *>(name);
        return text && text->isVisible() ? text->raw() : QString();
    }
    // Tells a missing or non-boolean "accept" apart from false. With toBool() alone a body such as
    // {} would read as false and pass for a decline.
    std::optional<bool> sentAccept(const QString &path)
    {
        const QJsonObject body = QJsonDocument::fromJson(standin().last(path).body).object();
        if (!body.value(u"accept"_s).isBool())
            return std::nullopt;
        return body.value(u"accept"_s).toBool();
    }
    std::shared_ptr<std::vector<bool>> m_answers = std::make_shared<std::vector<bool>>();
    std::unique_ptr<ProjectInviteCard> m_card;
};

// ---- answering

struct AnswerCase
{
    const char *name;
    QString button;
    bool accept;
};
class InviteAnswers : public InviteCardTest, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(InviteAnswers, PostsTheAnswerThenRunsDone)
{
    const QString path = ProjectInviteCard::path(41);
    standin().answer(path, 200, R"({"ok":true})");
    open();
    button(GetParam().button)->click();
    // Checked before any events are processed, so the buttons have to go off inside the click
    // itself and not when the reply comes.
    EXPECT_FALSE(buttonsEnabled());
    ASSERT_TRUE(waitUntil([&] { return !m_answers->empty(); }));
    EXPECT_EQ(*m_answers, std::vector<bool> {GetParam().accept});
    EXPECT_EQ(standin().count(path), 1);
    EXPECT_EQ(standin().last(path).method, "POST");
    EXPECT_EQ(sentAccept(path), GetParam().accept);
    // A separate wait, because done may run a moment before the buttons come on again.
    ASSERT_TRUE(waitUntil([&] { return buttonsEnabled(); }));
    EXPECT_EQ(failure(), QString());
}

INSTANTIATE_TEST_SUITE_P(Buttons, InviteAnswers,
    testing::Values(AnswerCase {"join", acceptName, true}, AnswerCase {"decline", declineName, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(InviteCardTest, JoinThenDeclineAtOnceSendsOnlyTheJoin)
{
    const QString path = ProjectInviteCard::path(41);
    // The delay keeps the join unanswered while the decline is clicked. With an immediate reply
    // the two clicks might not overlap.
    standin().delay(path, 200, 1);
    standin().answer(path, 200, "{}");
    open();
    button(acceptName)->click();
    button(declineName)->click(); // disabled by now: ignored
    ASSERT_TRUE(waitUntil([&] { return !m_answers->empty(); }));
    quietAfter(standin(), 0); // a request sent after the clicks reaches the service after them
    EXPECT_EQ(standin().count(path), 1);
    EXPECT_EQ(*m_answers, std::vector<bool> {true});
    EXPECT_EQ(sentAccept(path), true);
}

// ---- failures

struct FailureCase
{
    const char *name;
    int status;
    QByteArray body;
    // The exact text expected under the buttons, not the raw reply.
    QString shown;
};
class InviteFailures : public InviteCardTest, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(InviteFailures, StayUnderTheButtonsUntilTheNextAnswer)
{
    const QString path = ProjectInviteCard::path(41);
    standin().answer(path, GetParam().status, GetParam().body, "application/json", 1);
    open();
    button(declineName)->click();
    // Both conditions are needed: enabled buttons alone would also be true if the click had done
    // nothing, and the count alone is reached before the card has handled the reply.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1 && buttonsEnabled(); }));
    EXPECT_EQ(failure(), GetParam().shown);
    EXPECT_TRUE(m_answers->empty());

    // The next answer clears the old failure as it starts, and this time the service takes it.
    standin().delay(path, 200, 1);
    standin().answer(path, 200, "{}");
    button(declineName)->click();
    // Read straight after the click, with the second reply still delayed, so it is the start of
    // the new answer that clears the text and not its success.
    EXPECT_EQ(failure(), QString());
    EXPECT_FALSE(buttonsEnabled());
    ASSERT_TRUE(waitUntil([&] { return !m_answers->empty(); }));
    EXPECT_EQ(*m_answers, std::vector<bool> {false});
    EXPECT_EQ(failure(), QString());
}

// The rows walk through the choice of text. A known code gives its own sentence, whether it comes
// as "error" (team_full) or as "detail" (already_member); any other detail is shown as sent; a
// body with neither falls back to the status, so 404 with {} reads "HTTP 404".
INSTANTIATE_TEST_SUITE_P(Replies, InviteFailures,
    testing::Values(FailureCase {"knownCode", 409, R"({"error":"team_full"})", u"The team is full."_s},
        FailureCase {"reasonAsCode", 409, R"({"detail":"already_member"})", u"Already on the team."_s},
        FailureCase {"reasonAsSent", 410, R"({"detail":"This invitation has expired."})",
            u"This invitation has expired."_s},
        FailureCase {"nothingToSay", 404, "{}", u"HTTP 404"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// An expired sign-in is the session's to deal with: the card says nothing and runs no done.
TEST_F(InviteCardTest, AnExpiredSignInSaysNothing)
{
    const QString path = ProjectInviteCard::path(41);
    standin().answer(path, 401, R"({"detail":"Not signed in"})", "application/json", 1);
    open();
    button(acceptName)->click();
    // Neither a text nor an answer will appear here, so the buttons coming back is the one visible
    // sign that the reply was handled.
    ASSERT_TRUE(waitUntil([&] { return standin().count(path) == 1 && buttonsEnabled(); }));
    EXPECT_EQ(failure(), QString());
    EXPECT_TRUE(m_answers->empty());
}

TEST_F(InviteCardTest, ALostConnectionCannotReachTheServer)
{
    const QString path = ProjectInviteCard::path(41);
    // Without a reply there is no status or body to quote, hence a fixed sentence instead of an
    // "HTTP" one.
    standin().drop(path, 1);
    open();
    button(acceptName)->click();
    ASSERT_TRUE(waitUntil([&] { return !failure().isEmpty(); }));
    EXPECT_EQ(failure(), u"Cannot reach the server."_s);
    EXPECT_TRUE(buttonsEnabled());
    EXPECT_TRUE(m_answers->empty());
}

// A card dropped while its answer is on the way still tells its owner the answer once the reply
// comes: its page drops it when a reload lands first, the service listing the invitation no more,
// and the page must still follow a join. The owner guards what it does (the page may be gone too).
TEST_F(InviteCardTest, ACardGoneBeforeTheReplyStillTellsItsOwner)
{
    const QString path = ProjectInviteCard::path(41);
    standin().delay(path, 150, 1);
    standin().answer(path, 200, "{}");
    open();
    button(acceptName)->click();
    // From here on button(), failure() and shown() must not be called, as they go through m_card,
    // which is now null.
    m_card.reset();
    ASSERT_TRUE(waitUntil([&] { return !m_answers->empty(); }));
    EXPECT_EQ(*m_answers, std::vector<bool> {true});
}

// ---- what it shows

struct InviteTextCase
{
    const char *name;
    L::Language language;
    std::optional<CollabPerson> from;
    QString summary;
    QString fromLine;
    QString join;
    QString decline;
};
class InviteTexts : public InviteCardTest, public testing::WithParamInterface<InviteTextCase>
{
};

TEST_P(InviteTexts, NameTheInviterAndTheProject)
{
    // Set before open(), so the card is built in the row's language.
    L::setCurrent(GetParam().language);
    ProjectInvite invite = sampleInvite();
    invite.from = GetParam().from;
    invite.projectSummary = GetParam().summary;
    open(invite);
    EXPECT_EQ(shown(u"project.invite.from"_s), GetParam().fromLine);
    EXPECT_EQ(shown(u"project.invite.title"_s), u"Spring school fair"_s);
    EXPECT_EQ(shown(u"project.invite.summary"_s), GetParam().summary);
    EXPECT_EQ(button(acceptName)->text(), GetParam().join);
    EXPECT_EQ(button(declineName)->text(), GetParam().decline);
    EXPECT_EQ(m_card->objectName(), u"project.invite"_s);
}

// An inviter without a display name leaves a gap in the sentence, so the expected English line
// keeps its leading space: " invited you to a project".
INSTANTIATE_TEST_SUITE_P(Rows, InviteTexts,
    testing::Values(
        InviteTextCase {"english", L::Language::En, CollabPerson {u"dana"_s, u"Dana"_s},
            u"Stalls and volunteers."_s, u"Dana invited you to a project"_s, u"Join"_s, u"Decline"_s},
        InviteTextCase {"noInviter", L::Language::En, std::nullopt, QString(), u" invited you to a project"_s,
            u"Join"_s, u"Decline"_s},
        // Only the display name counts; a username alone leaves the name empty.
        InviteTextCase {"usernameOnly", L::Language::En, CollabPerson {u"dana"_s, QString()}, QString(),
            u" invited you to a project"_s, u"Join"_s, u"Decline"_s},
        InviteTextCase {"hebrew", L::Language::He, CollabPerson {u"dana"_s, u"Dana"_s}, u"דוכנים ומתנדבים"_s,
            u"הזמנה לפרויקט מ-Dana"_s, u"הצטרף"_s, u"דחה"_s},
        InviteTextCase {"russian", L::Language::Ru, CollabPerson {u"dana"_s, u"Дана"_s}, QString(),
            u"Дана приглашает вас в проект"_s, u"Присоединиться"_s, u"Отклонить"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Compares heights instead of counting lines: the five-line summary must be as tall at width 300
// as a separate text holding just "one", "two" and "three". The font is copied first, since
// another font would change the height by itself.
TEST_F(InviteCardTest, ALongSummaryShowsItsFirstThreeLines)
{
    ProjectInvite invite = sampleInvite();
    invite.projectSummary = u"one\ntwo\nthree\nfour\nfive"_s;
    open(invite);
    auto *summary = m_card->findChild<DirectedText *>(u"project.invite.summary"_s);
    ASSERT_TRUE(summary);
    DirectedText three;
    three.setFont(summary->font());
    three.setRaw(u"one\ntwo\nthree"_s);
    EXPECT_EQ(summary->heightForWidth(300), three.heightForWidth(300));
}

// ---- how it looks

class InviteShots : public InviteCardTest, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(InviteShots, Grab)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    const Shots shots(GetParam(), u"invite"_s, dataFolder() + u"/shots"_s);
    QWidget window;
    window.setLayoutDirection(QGuiApplication::layoutDirection());
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    ProjectInvite invite = sampleInvite();
    if (GetParam().language == L::Language::He) {
        invite.projectTitle = u"יריד האביב של בית הספר"_s;
        invite.projectSummary = u"דוכנים, מתנדבים והגרלה ליריד של 12 באפריל."_s;
        invite.from = CollabPerson {u"dana"_s, u"דנה לוי"_s};
    }
    // The window owns the card through the parent argument. The done callback is left empty, which
    // is fine as long as nothing here clicks a button.
    auto *card = new ProjectInviteCard(invite, {}, &window);
    column->addWidget(card);
    // The stretch takes the spare height, so the card is not pulled to fill the window.
    column->addStretch(1);
    window.resize(460, 260);
    window.show();
    shots.save(window, u"card"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, InviteShots,
    testing::Values(ShotCase {"enDay", L::Language::En, false}, ShotCase {"enNight", L::Language::En, true},
        ShotCase {"heDay", L::Language::He, false}, ShotCase {"heNight", L::Language::He, true}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace

} // namespace project_invite_card_test_file
