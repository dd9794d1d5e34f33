/*
 * Checks sending a change to a named learning loop, and the switch object built on such a send.
 * Requests reach a test server that records them and can be told to refuse, delay or drop an
 * answer; a send yields one text, empty when there is nothing to show. RuxFlip adds a wanted
 * value, a sending state and a reload: its card form awaits the reload, while its list form keeps
 * an accepted value until setListed() reports the change. Several tests start a flip, inspect it
 * while it is suspended, then run it to its end.
 */
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/lang.h"
#include "decisions/records/loop_records.h"
#include "decisions/records/rux_flip.h"
#include "decisions/records/rux_system_action.h"
#include "net/feed.h"
#include "support/printers.h"
#include "support/run_task.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace rux_system_action_test {

namespace {

// These paths are in percent-encoded form: the space in "reply tone" is %20 and the slash in
// "invoices/approve" is %2F.
const QString toneSwitch = u"webapi/learning-loops/reply%20tone/switch"_s;
const QString toneDetail = u"webapi/learning-loops/reply%20tone?lang=en"_s;
const QString invoiceImprovement = u"webapi/learning-loops/invoices%2Fapprove/improvement"_s;

// A body that is not a JSON object gives an empty object, so comparisons with a filled one fail.
QJsonObject bodyOf(const Standin::Seen &seen)
{
    return QJsonDocument::fromJson(seen.body).object();
}

class SystemAction : public SignedInTest
{
};

// ---- the write

TEST_F(SystemAction, PostsToTheNameAsOneSegmentWithTheLanguage)
{
    L::setCurrent(L::Language::Ru);
    EXPECT_EQ(
        run(RuxSystemAction::send(u"invoices/approve"_s, u"improvement"_s, {{u"on"_s, true}})), QString());
    ASSERT_EQ(standin().count(invoiceImprovement), 1);
    EXPECT_EQ(standin().last(invoiceImprovement).method, "POST");
    // The whole body is compared. The caller passed only "on", so send() added "lang" from the
    // current language.
    EXPECT_EQ(
        bodyOf(standin().last(invoiceImprovement)), (QJsonObject {{u"on"_s, true}, {u"lang"_s, u"ru"_s}}));
    // No request went to a path the name's "/" would have made.
    EXPECT_EQ(standin().count(u"webapi/learning-loops/invoices/approve/improvement"_s), 0);
}

// The current language fills "lang" only when the caller left it out: Hebrew is current here, yet
// "en" is sent.
TEST_F(SystemAction, TheCallersLanguageWins)
{
    L::setCurrent(L::Language::He);
    run(RuxSystemAction::send(u"reply tone"_s, u"switch"_s, {{u"on"_s, true}, {u"lang"_s, u"en"_s}}));
    EXPECT_EQ(bodyOf(standin().last(toneSwitch)).value(u"lang"_s), u"en"_s);
}

struct OutcomeCase
{
    const char *name;
    int status;
    const char *body;
    QString text;
};
class SystemActionOutcome : public SignedInTest, public testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(SystemActionOutcome, GivesOneShortText)
{
    standin().answer(toneSwitch, GetParam().status, GetParam().body);
    EXPECT_EQ(run(RuxSystemAction::send(u"reply tone"_s, u"switch"_s, {{u"on"_s, true}})), GetParam().text);
    // One request whatever the answer: a refusal is not retried.
    EXPECT_EQ(standin().count(toneSwitch), 1);
}

const QString chatDown = u"Chat is unavailable right now, try again in a moment"_s;
const QString notThrough = u"That did not go through, try again"_s;

// The code decides, not the status: chat_unavailable gives the chat text with 409 and with 503,
// from "error" or from "detail". It must be the whole value in exact case, so "chat_unavailable
// now" and "Chat_Unavailable" give the generic text. A 401 gives no text, just as success does, so
// an empty result alone does not prove that the write was accepted.
INSTANTIATE_TEST_SUITE_P(Rows, SystemActionOutcome,
    testing::Values(OutcomeCase {"accepted", 200, R"({"ok":true})", QString()},
        OutcomeCase {"accepted_without_body", 200, "", QString()},
        OutcomeCase {"signed_out", 401, R"({"error":"unauthorized"})", QString()},
        OutcomeCase {"chat_unavailable", 409, R"({"error":"chat_unavailable"})", chatDown},
        // The refusal's own words in `detail` do not hide its code.
        OutcomeCase {"chat_unavailable_with_detail", 409,
            R"({"error":"chat_unavailable","detail":"The agent chat is restarting"})", chatDown},
        OutcomeCase {"chat_unavailable_as_detail", 503, R"({"detail":"chat_unavailable"})", chatDown},
        OutcomeCase {"other_code", 409, R"({"error":"busy","detail":"chat_unavailable now"})", notThrough},
        OutcomeCase {"other_case", 409, R"({"error":"Chat_Unavailable"})", notThrough},
        OutcomeCase {"server_error", 500, "oops", notThrough},
        OutcomeCase {"not_found", 404, R"({"error":"not_found"})", notThrough}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SystemAction, ALostConnectionFailsWithTheGenericText)
{
    // A dropped connection brings no body to take a code from, so the generic text is the one
    // left.
    standin().drop(toneSwitch);
    EXPECT_EQ(run(RuxSystemAction::send(u"reply tone"_s, u"switch"_s, {{u"on"_s, true}})), notThrough);
}

TEST_F(SystemAction, TextsFollowTheLanguage)
{
    standin().answer(toneSwitch, 409, R"({"error":"chat_unavailable"})");
    L::setCurrent(L::Language::He);
    EXPECT_EQ(run(RuxSystemAction::send(u"reply tone"_s, u"switch"_s, {{u"on"_s, true}})),
        u"הצ'אט לא זמין כרגע, נסה שוב בעוד רגע"_s);
    L::setCurrent(L::Language::Ru);
    // failedText() follows the language current at the call, without a new request.
    EXPECT_EQ(RuxSystemAction::failedText(), u"Не получилось, попробуйте ещё раз"_s);
}

struct NameCase
{
    const char *name;
    QString system;
    QString path; // empty: refused, nothing sent
};
class SystemActionName : public SignedInTest, public testing::WithParamInterface<NameCase>
{
};

TEST_P(SystemActionName, GoesAsOneSegmentOrNotAtAll)
{
    // Collects the path of each request seen, so one sent to an unexpected address is noticed too.
    QStringList reached;
    QObject::connect(&standin(), &Standin::requestSeen, &standin(),
        [&reached](const QString &path) { reached.append(path); });
    const QString text = run(RuxSystemAction::send(GetParam().system, u"switch"_s, {{u"on"_s, true}}));
    // Refused before sending, or unknown to the stand-in: the same text either way.
    EXPECT_EQ(text, notThrough);
    if (GetParam().path.isEmpty()) {
        EXPECT_EQ(reached, QStringList());
        return;
    }
    // One request in total and one at the encoded path: together they rule out a second request
    // elsewhere.
    EXPECT_EQ(reached.size(), 1);
    EXPECT_EQ(standin().count(GetParam().path), 1);
}

// Encoding keeps "a/../b" a single segment, a%2F..%2Fb, and turns "100%" into 100%25. The names
// "." and ".." contain nothing to encode and would be read as path steps, and an empty name leaves
// no segment, so these three are refused.
INSTANTIATE_TEST_SUITE_P(Rows, SystemActionName,
    testing::Values(NameCase {"slash", u"a/../b"_s, u"webapi/learning-loops/a%2F..%2Fb/switch"_s},
        NameCase {"query", u"x?on=false"_s, u"webapi/learning-loops/x%3Fon%3Dfalse/switch"_s},
        NameCase {"percent", u"100%"_s, u"webapi/learning-loops/100%25/switch"_s},
        NameCase {"dot", u"."_s, {}}, NameCase {"dotdot", u".."_s, {}}, NameCase {"empty", u""_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- flip

class Flip : public SignedInTest
{
protected:
    // The owner goes before the base fixture is torn down, so flips tied to it do not outlast what
    // they use.
    void TearDown() override
    {
        m_owner.reset();
        SignedInTest::TearDown();
    }
    std::unique_ptr<QObject> m_owner = std::make_unique<QObject>();
};

TEST_F(Flip, CardDropsASecondFlipAndAwaitsTheReloadBeforeClearingWanted)
{
    Feed<LearningLoopPayload> page(toneDetail);
    run(page.load());
    ASSERT_EQ(page.value()->switchState->on, true);
    RuxFlip *flip = RuxFlip::card(
        u"reply tone"_s, RuxSystemAction::switchWrite, [&page] { return page.load(); }, m_owner.get());
    int changes = 0;
    QObject::connect(flip, &RuxFlip::changed, m_owner.get(), [&changes] { ++changes; });
    // Both answers are delayed to leave time to inspect the flip between its steps.
    standin().delay(toneSwitch, 150, 1);
    standin().delay(toneDetail, 150, 1);

    // A QCoro task starts running when called, so the states below can be read before run() waits
    // for it.
    QCoro::Task<> first = flip->flip(false);
    EXPECT_TRUE(flip->sending());
    EXPECT_EQ(flip->wanted(), false);
    // While a value is wanted, shown() returns it in place of the value passed in.
    EXPECT_FALSE(flip->shown(true));
    QCoro::Task<> second = flip->flip(true); // dropped, not queued
    run(std::move(second));
    EXPECT_EQ(flip->wanted(), false);

    // The write has gone through, the reload not yet: still sending, still the wanted value.
    ASSERT_TRUE(waitUntil([&] { return standin().answered(toneSwitch) == 1; }));
    EXPECT_TRUE(flip->sending());
    EXPECT_EQ(flip->wanted(), false);

    run(std::move(first));
    EXPECT_EQ(standin().count(toneSwitch), 1);
    EXPECT_EQ(bodyOf(standin().last(toneSwitch)), (QJsonObject {{u"on"_s, false}, {u"lang"_s, u"en"_s}}));
    EXPECT_EQ(page.value()->switchState->on, false); // the reload ended before the flip did
    EXPECT_FALSE(flip->sending());
    EXPECT_EQ(flip->wanted(), std::nullopt);
    EXPECT_EQ(flip->failure(), QString());
    // A lower bound only: the test does not fix how many times changed is emitted.
    EXPECT_GE(changes, 2);
}

TEST_F(Flip, CardReloadsAfterARefusalTooAndKeepsItsText)
{
    Feed<LearningLoopPayload> page(toneDetail);
    run(page.load());
    int reloads = 0;
    RuxFlip *flip = RuxFlip::card(
        u"reply tone"_s, RuxSystemAction::switchWrite,
        [&page, &reloads] {
            ++reloads;
            return page.load();
        },
        m_owner.get());
    // The refusal covers a single answer, which lets the second flip below go through.
    standin().answer(
        toneSwitch, 409, R"({"error":"chat_unavailable","detail":"Restarting"})", "application/json", 1);
    run(flip->flip(false));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(flip->failure(), chatDown);
    EXPECT_EQ(flip->wanted(), std::nullopt);
    // The reload brought back the server's value, which the refused write left on.
    EXPECT_EQ(page.value()->switchState->on, true);
    // The next flip clears the text as it starts.
    QCoro::Task<> again = flip->flip(false);
    EXPECT_EQ(flip->failure(), QString());
    run(std::move(again));
    EXPECT_EQ(page.value()->switchState->on, false);
}

TEST_F(Flip, ImprovementInstallNeverSendsOn)
{
    // The second argument selects an install, whose body carries an action instead of the "on"
    // value.
    const auto write = [](bool on) { return RuxSystemAction::improvementWrite(on, true); };
    RuxFlip *flip = RuxFlip::card(
        u"invoices/approve"_s, write, []() -> QCoro::Task<> { co_return; }, m_owner.get());
    run(flip->flip(false));
    EXPECT_EQ(bodyOf(standin().last(invoiceImprovement)),
        (QJsonObject {{u"action"_s, u"install"_s}, {u"lang"_s, u"en"_s}}));
    // Without install, the body does carry "on". There is no "lang" yet, as send() adds it later.
    EXPECT_EQ(RuxSystemAction::improvementWrite(false, false).body, (QJsonObject {{u"on"_s, false}}));
    EXPECT_EQ(RuxSystemAction::improvementWrite(true, false).action, u"improvement"_s);
}

TEST_F(Flip, ListKeepsTheWantedValueUntilTheListMovesAndDoesNotWaitForItsReload)
{
    int reloads = 0;
    // This reload callback returns nothing, so the flip has no task to await, unlike the card
    // form.
    RuxFlip *flip = RuxFlip::list(
        u"lead-score"_s, RuxSystemAction::switchWrite, [&reloads] { ++reloads; }, m_owner.get());
    flip->setListed(false); // first showing
    const QString leadSwitch = u"webapi/learning-loops/lead-score/switch"_s;
    standin().delay(leadSwitch, 150, 1);

    QCoro::Task<> first = flip->flip(true);
    EXPECT_TRUE(flip->sending());
    run(flip->flip(false)); // dropped
    run(std::move(first));
    EXPECT_EQ(standin().count(leadSwitch), 1);
    EXPECT_FALSE(flip->sending());
    // Only the accepted flip asked for a reload; the dropped one did not.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(flip->wanted(), true); // accepted: kept until the list says so
    flip->setListed(false); // a reload that still lists the old value
    EXPECT_EQ(flip->wanted(), true);
    EXPECT_TRUE(flip->shown(false));
    // The listed value moves from false to true, and that change is what releases the wanted
    // value.
    flip->setListed(true);
    EXPECT_EQ(flip->wanted(), std::nullopt);
    EXPECT_TRUE(flip->shown(true));
}

TEST_F(Flip, ListFallsBackAtOnceOnAFailure)
{
    int reloads = 0;
    RuxFlip *flip = RuxFlip::list(
        u"lead-score"_s, RuxSystemAction::switchWrite, [&reloads] { ++reloads; }, m_owner.get());
    flip->setListed(false);
    standin().answer(u"webapi/learning-loops/lead-score/switch"_s, 500, R"({"error":"boom"})");
    run(flip->flip(true));
    EXPECT_EQ(flip->failure(), notThrough);
    // After a failure the list will not move to the wanted value, so waiting for it would leave
    // the switch wrong; it is cleared at once.
    EXPECT_EQ(flip->wanted(), std::nullopt);
    EXPECT_FALSE(flip->shown(false));
    EXPECT_EQ(reloads, 1);
}

TEST_F(Flip, AFlipWhoseOwnerWentTouchesNothing)
{
    Feed<LearningLoopPayload> page(toneDetail);
    RuxFlip *flip = RuxFlip::card(
        u"reply tone"_s, RuxSystemAction::switchWrite, [&page] { return page.load(); }, m_owner.get());
    // The delay keeps the write pending while the owner is destroyed.
    standin().delay(toneSwitch, 100, 1);
    QCoro::Task<> running = flip->flip(false);
    // From here on the flip pointer must not be used; only the running task is left to finish.
    m_owner.reset();
    run(std::move(running));
    // The write had already been sent, so losing the owner does not take it back.
    EXPECT_EQ(standin().count(toneSwitch), 1);
    EXPECT_EQ(standin().count(u"webapi/learning-loops/reply%20tone"_s), 0); // no reload for a card gone
}

} // namespace

} // namespace rux_system_action_test
