/*
 * Feeds manual replies to the decoder and to a live page, then compares what decodes and what is
 * drawn with the expected outcome. The decoding rows need no window: they ask failureOf for the
 * failure text and read an empty text as success. The page tests share a fixture whose show()
 * builds the view in a window and waits for its feed to settle and its first row to exist.
 * Sign-in, canned answers, language and layout direction therefore have to be set before show(),
 * because the page loads during that call.
 */
#include "decisions/models/rux_manual_view.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lang.h"
#include "kit/card.h"
#include "kit/page_stack.h"
#include "net/screen.h"
#include "app/session.h"
#include "support/decode_rows.h"
#include "support/run_task.h"
#include "support/shots.h"
#include "support/signed_in_test.h"

using namespace Qt::StringLiterals;

namespace manual_test {

namespace {

const QString manualPath = u"webapi/learning-loops/manual"_s;

struct ManualDecodeCase
{
    const char *name;
    QByteArray body;
    bool decodes;
};

class ManualDecoding : public testing::TestWithParam<ManualDecodeCase>
{
};

TEST_P(ManualDecoding, OneBadValueFailsTheWholeReply)
{
    const bool decoded = failureOf<RuxManualPayload>(GetParam().body).isEmpty();
    EXPECT_EQ(decoded, GetParam().decodes);
}

// A section must carry the rules key, though the list may be empty. A rule must carry a body,
// while n may be left out. When n is present it has to be a bare whole number, so both "1" in
// quotes and 1.5 refuse the entire reply, as does a single number among the checklist's texts.
INSTANTIATE_TEST_SUITE_P(Replies, ManualDecoding,
    testing::Values(ManualDecodeCase {"empty", "{}", true},
        ManualDecodeCase {"section_without_rules", R"({"sections":[{"title":"A"}]})", false},
        ManualDecodeCase {"section_with_no_rules", R"({"sections":[{"title":"A","rules":[]}]})", true},
        ManualDecodeCase {
            "rule_without_body", R"({"sections":[{"title":"A","rules":[{"title":"t"}]}]})", false},
        ManualDecodeCase {
            "rule_without_n", R"({"sections":[{"title":"A","rules":[{"title":"t","body":"b"}]}]})", true},
        ManualDecodeCase {
            "quoted_n", R"({"sections":[{"title":"A","rules":[{"n":"1","title":"t","body":"b"}]}]})", false},
        ManualDecodeCase {"fraction_n",
            R"({"sections":[{"title":"A","rules":[{"n":1.5,"title":"t","body":"b"}]}]})", false},
        ManualDecodeCase {"number_in_checklist", R"({"checklist":["a",2]})", false}),
    [](const auto &row) { return std::string(row.param.name); });

// The id joins number, hyphen and title. A rule whose n was not set counts as number 0, hence
// "0-Say why". checklistLine takes an index from zero and prints one more, so index 0 gives "1. A
// list".
TEST(ManualRule, IsKnownByItsNumberAndTitle)
{
    RuxManualPayload::Rule rule;
    rule.title = u"Say why"_s;
    EXPECT_EQ(rule.id(), u"0-Say why"_s);
    rule.n = 12;
    EXPECT_EQ(rule.id(), u"12-Say why"_s);
    EXPECT_EQ(RuxManualView::checklistLine(0, u"A list"_s), u"1. A list"_s);
}

class ManualPage : public SignedInTest
{
protected:
    // The order matters. The widgets go first, while the signed-in base is still up. Objects
    // released through deleteLater would otherwise wait for an event loop turn, so their deletion
    // events are delivered by hand before the base is torn down.
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SignedInTest::TearDown();
    }
    void show(int width = 560, int height = 2400)
    {
        window = std::make_unique<QWidget>();
        page = new RuxManualView;
        stack = new PageStack(page, RuxManualView::title(), u"manual"_s, window.get());
        window->resize(width, height);
        stack->resize(width, height);
        window->show();
        ASSERT_TRUE(waitUntil([this] { return !page->feed().loading(); }));
        // The rows are placed on the turn after the page arrives.
        ASSERT_TRUE(waitUntil([this] {
            // A page with no keys has no row to wait for and passes at once. Otherwise the first
            // key doubles as the object name of the widget that must appear.
            return page->keys().isEmpty() || page->findChild<QWidget *>(page->keys().constFirst());
        }));
    }
    // Lists only the rule cards that exist as widgets at this moment, in findChildren order. On a
    // long manual that is fewer than the rules the page holds; page->keys() is the place to count
    // those.
    QStringList rules() const
    {
        QStringList out;
        for (const Card *card : page->findChildren<Card *>())
            if (card->objectName().startsWith(u"manual.rule."_s))
                out << card->objectName();
        return out;
    }
    Standin &server() { return SignedInTest::standin(); }

    // The window is the one owned object here. The two QPointers turn null by themselves once
    // their widgets are deleted.
    std::unique_ptr<QWidget> window;
    QPointer<RuxManualView> page;
    QPointer<PageStack> stack;
};

TEST_F(ManualPage, TheOwnerReadsTheSectionsRulesAndChecklist)
{
    signInOwner();
    show();
    ASSERT_TRUE(page->feed().value());
    EXPECT_EQ(rules(),
        (QStringList {u"manual.rule.1"_s, u"manual.rule.2"_s, u"manual.rule.3"_s, u"manual.rule.4"_s,
            u"manual.rule.5"_s}));
    EXPECT_NE(page->findChild<Card *>(u"manual.intro"_s), nullptr);
    auto *checklist = page->findChild<Card *>(u"manual.checklist"_s);
    ASSERT_NE(checklist, nullptr);
    // Every label inside the card is collected, so an extra label fails the comparison just as a
    // missing line does.
    QStringList lines;
    for (const QLabel *label : checklist->findChildren<QLabel *>())
        lines << label->text();
    EXPECT_EQ(lines,
        (QStringList {
            u"1. A closed list of choices"_s, u"2. A held-out set"_s, u"3. A switch that falls back"_s}));
}

TEST_F(ManualPage, AMemberSeesTheRefusalInPlaceOfTheContent)
{
    signIn(u"member"_s);
    show();
    EXPECT_FALSE(page->screen()->failure().isEmpty());
    EXPECT_TRUE(rules().isEmpty());
}

// Language and direction are switched before show() so that the page is built under them. The body
// stays left to right and the checklist heading stays English even then.
TEST_F(ManualPage, InHebrewOnlyTheLedeRunsRightToLeft)
{
    signInOwner();
    L::setCurrent(L::Language::He);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    show();
    ASSERT_TRUE(page->feed().value());
    EXPECT_EQ(page->findChild<QLabel *>(u"manual.lede"_s)->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(page->findChild<QWidget *>(u"manual.body"_s)->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->findChild<QLabel *>(u"manual.checklist-heading"_s)->text(),
        u"Checklist for a new Rux system"_s);
}

struct ManualShapeCase
{
    const char *name;
    QByteArray body;
    bool intro;
    bool checklist;
    QStringList rules;
    qsizetype sections;
};

// ManualPage already brings in the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second copy of that base.
class ManualShape : public ManualPage, public testing::WithParamInterface<ManualShapeCase>
{
};

TEST_P(ManualShape, LeavesOutWhatTheReplyLeavesOut)
{
    server().answer(manualPath, 200, GetParam().body, "application/json", -1);
    show();
    ASSERT_TRUE(page->feed().value());
    EXPECT_NE(page->findChild<QLabel *>(u"manual.lede"_s), nullptr);
    EXPECT_EQ(page->findChild<Card *>(u"manual.intro"_s) != nullptr, GetParam().intro);
    EXPECT_EQ(page->findChild<Card *>(u"manual.checklist"_s) != nullptr, GetParam().checklist);
    EXPECT_EQ(page->findChild<QLabel *>(u"manual.checklist-heading"_s) != nullptr, GetParam().checklist);
    EXPECT_EQ(rules(), GetParam().rules);
    EXPECT_EQ(page->findChildren<QLabel *>(u"manual.section"_s).size(), GetParam().sections);
}

// An empty intro or checklist makes no card, the same as an absent one. A section without rules
// still gets its heading, hence one section and no rule names. A rule without n is drawn as
// manual.rule.0.
INSTANTIATE_TEST_SUITE_P(Replies, ManualShape,
    testing::Values(ManualShapeCase {"empty", "{}", false, false, {}, 0},
        ManualShapeCase {"empty_intro_and_checklist", R"({"intro":"","checklist":[]})", false, false, {}, 0},
        ManualShapeCase {
            "section_without_rules", R"({"sections":[{"title":"Alone","rules":[]}]})", false, false, {}, 1},
        ManualShapeCase {"rule_without_n",
            R"({"sections":[{"title":"A","rules":[{"title":"t","body":"b"}]}]})", false, false,
            {u"manual.rule.0"_s}, 1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ManualPage, AManualOfTwoThousandRulesDraws)
{
    QByteArray rulesJson;
    // The comma goes in front of each rule except the first, which keeps the list valid JSON. With
    // 400 characters of body in each of 2000 rules, the rules alone exceed 800,000 bytes.
    for (int i = 0; i < 2000; ++i)
        rulesJson += (i ? "," : "") + QByteArray(R"({"n":)") + QByteArray::number(i) + R"(,"title":"Rule )"
            + QByteArray::number(i) + R"(","body":")" + QByteArray(400, 'x') + R"("})";
    const QByteArray body = R"({"intro":")" + QByteArray(200000, 'y')
        + R"(","sections":[{"title":"All","rules":[)" + rulesJson + "]}]}";
    server().answer(manualPath, 200, body, "application/json", -1);
    show();
    ASSERT_TRUE(page->feed().value());
    // Only the rules near the visible part are made as cards; the page holds all of them.
    EXPECT_EQ(page->keys().filter(QRegularExpression(u"^manual\\.rule\\."_s)).size(), 2000);
    EXPECT_FALSE(rules().isEmpty());
    EXPECT_EQ(rules().value(0), u"manual.rule.0"_s);
}

class ManualShots : public ManualPage, public testing::WithParamInterface<ShotCase>
{
};

TEST_P(ManualShots, TheManual)
{
    if (qEnvironmentVariableIsEmpty("QV_SHOTS_DIR"))
        GTEST_SKIP() << "screenshots only when QV_SHOTS_DIR is set";
    signInOwner();
    const Shots shots(GetParam(), u"decisions-manual"_s);
    show(600, 1600);
    shots.save(*stack, u"page"_s);
}

INSTANTIATE_TEST_SUITE_P(Looks, ManualShots, testing::ValuesIn(everyLook()), shotName);

} // namespace

} // namespace manual_test
