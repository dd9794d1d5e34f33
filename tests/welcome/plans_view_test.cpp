#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "app/root_view.h"
#include "app/session.h"
#include "app/settings_stack.h"
#include "core/clock.h"
#include "core/defaults.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/motion.h"
#include "kit/pill.h"
#include "kit/placeholder.h"
#include "kit/skins.h"
#include "support/clock_watch.h"
#include "support/run_task.h"
#include "support/standin_test.h"
#include "support/address_catcher.h"
#include "welcome/plans_card.h"
#include "welcome/plans_carousel.h"
#include "welcome/plans_catalogue.h"
#include "welcome/plans_cover.h"
#include "welcome/plans_rules.h"
#include "welcome/plans_view.h"
#include "welcome/welcome.h"
#include "welcome/welcome_view.h"

using namespace Qt::StringLiterals;

namespace plans_view_test {

// Starts from a plan with just a key and a label, so a table row states only the fields it is
// about. The key is neither app_pro nor app_max, so it brings no badge and no special tone.
Plan planWith(std::function<void(Plan &)> set)
{
    Plan plan;
    plan.key = u"app_x"_s;
    plan.label = u"X"_s;
    set(plan);
    return plan;
}

struct RowsCase
{
    // Becomes the end of the test's name through the lambda that closes the suite, so it must be
    // unique within its table and hold only letters, digits and underscores.
    const char *name;
    Plan plan;
    // Compared as a whole list, so a missing, extra or reordered row fails the case.
    QStringList texts;
};

class PlanCardRows : public testing::TestWithParam<RowsCase>
{
protected:
    // Row texts are translated and the language is shared state, so English is selected before
    // PlanCard::rows runs.
    void SetUp() override { L::setCurrent(L::Language::En); }
};

TEST_P(PlanCardRows, ShowOnlyWhatThePlanHas)
{
    QStringList texts;
    for (const PlanCard::Row &row : PlanCard::rows(GetParam().plan))
        texts.append(row.text);
    EXPECT_EQ(texts, GetParam().texts);
}

// These two rows close the list in each case of the table, even for a plan with no optional field
// set.
const QString noOverage = u"No overage. No surprise invoice."_s;
const QString everywhere = u"Telegram, iPhone, watch and browser"_s;

// Zero does not mean the same for each field. A usage multiple of 0 or -1 drops its row, while a
// daily limit of 0 and 0 lanes keep theirs and print the number. A multiple of 1 and a single lane
// have wordings of their own, and an unknown intelligence level leaves a row with empty text. The
// huge limit, 2 to the power 62, must come out in full digits.
INSTANTIATE_TEST_SUITE_P(Rows, PlanCardRows,
    testing::Values(RowsCase {"nothingOptional", planWith([](Plan &) {}), {noOverage, everywhere}},
        RowsCase {"multipleZero", planWith([](Plan &p) { p.usage_multiple = 0; }), {noOverage, everywhere}},
        RowsCase {
            "multipleNegative", planWith([](Plan &p) { p.usage_multiple = -1; }), {noOverage, everywhere}},
        RowsCase {"multipleOne", planWith([](Plan &p) { p.usage_multiple = 1; }),
            {u"Regular usage"_s, noOverage, everywhere}},
        RowsCase {"multipleFour", planWith([](Plan &p) { p.usage_multiple = 4; }),
            {u"4x Starter usage"_s, noOverage, everywhere}},
        RowsCase {"dailyZero", planWith([](Plan &p) { p.daily = 0; }),
            {u"Up to 0 units in any 24 hours"_s, noOverage, everywhere}},
        RowsCase {"dailyHuge", planWith([](Plan &p) { p.daily = qint64(1) << 62; }),
            {u"Up to 4611686018427387904 units in any 24 hours"_s, noOverage, everywhere}},
        RowsCase {"unknownDegree", planWith([](Plan &p) { p.intelligence = u"galactic"_s; }),
            {QString(), noOverage, everywhere}},
        RowsCase {"laneOne", planWith([](Plan &p) { p.lanes = 1; }),
            {u"One task at a time"_s, noOverage, everywhere}},
        RowsCase {"lanesZero", planWith([](Plan &p) { p.lanes = 0; }),
            {u"0 tasks side by side"_s, noOverage, everywhere}},
        RowsCase {"everything", planWith([](Plan &p) {
                      // With all four optional fields set, six rows come out in a fixed order:
                      // usage, daily limit, intelligence, lanes, then the two constant ones.
                      p.usage_multiple = 10;
                      p.daily = 400;
                      p.intelligence = u"advanced"_s;
                      p.lanes = 3;
                  }),
            {u"10x Starter usage"_s, u"Up to 400 units in any 24 hours"_s, u"Advanced intelligence"_s,
                u"3 tasks side by side"_s, noOverage, everywhere}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(PlanCardFace, SymbolsStrengthAndTheLevelsDetail)
{
    L::setCurrent(L::Language::En);
    const QList<PlanCard::Row> rows = PlanCard::rows(planWith([](Plan &p) {
        p.usage_multiple = 2;
        p.daily = 1;
        p.intelligence = u"galactic"_s;
        p.lanes = 2;
    }));
    // The loop below indexes the symbols by row number, so a count other than six has to stop the
    // test here.
    ASSERT_EQ(rows.size(), 6);
    const QStringList symbols {u"checkmark.seal.fill"_s, u"gauge.with.needle"_s, u"brain.head.profile"_s,
        u"square.stack.3d.up.fill"_s, u"bolt.horizontal.circle.fill"_s, u"apps.iphone"_s};
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].symbol, symbols[i]);
        // Rows 0 to 2, which are usage, daily limit and intelligence, are strong. The lanes row
        // and the two constant rows are not, and only the intelligence row carries a detail.
        EXPECT_EQ(rows[i].strong, i < 3) << i;
        EXPECT_EQ(rows[i].detail.has_value(), i == 2) << i;
    }
    // An unknown level keeps its row, with the brain and empty texts.
    EXPECT_EQ(rows[2].detail, QString());
}

struct FaceCase
{
    const char *name;
    QString key;
    QString label;
    QString planName;
    bool current;
    QString title;
    QString badge;
};

class PlanCardHeader : public testing::TestWithParam<FaceCase>
{
};

// Each case is checked twice, through the static helpers and through a built card, so the widgets
// cannot drift from the functions that choose their texts.
TEST_P(PlanCardHeader, TitleAndBadge)
{
    L::setCurrent(L::Language::En);
    const FaceCase &row = GetParam();
    Plan plan;
    plan.key = row.key;
    plan.label = row.label;
    plan.name = row.planName;
    EXPECT_EQ(PlanCard::title(plan), row.title);
    EXPECT_EQ(PlanCard::badge(plan, row.current), row.badge);
    PlanCard card(plan, false, row.current, std::nullopt, {});
    auto *pill = card.findChild<Pill *>(u"plans.card.badge"_s);
    // A missing pill counts as empty text, so a case that expects no badge accepts a card that
    // builds no pill.
    EXPECT_EQ(pill ? pill->text() : QString(), row.badge);
    EXPECT_EQ(card.findChild<QLabel *>(u"plans.card.title"_s)->text(), row.title);
}

// The title is the label, then the name, then nothing: the key is not used as a last resort. For
// the badge, being the user's plan beats being app_pro, so a current Pro card says "Your plan" and
// not "Most chosen". Keys are compared with case, which leaves App_Pro without a badge.
INSTANTIATE_TEST_SUITE_P(Rows, PlanCardHeader,
    testing::Values(
        FaceCase {"labelFirst", u"app_starter"_s, u"Starter"_s, u"starter"_s, false, u"Starter"_s, {}},
        FaceCase {"nameWithoutLabel", u"app_starter"_s, {}, u"starter"_s, false, u"starter"_s, {}},
        FaceCase {"neither", u"app_starter"_s, {}, {}, false, {}, {}},
        FaceCase {"proIsMostChosen", u"app_pro"_s, u"Pro"_s, {}, false, u"Pro"_s, u"Most chosen"_s},
        FaceCase {"yourPlanWinsOnPro", u"app_pro"_s, u"Pro"_s, {}, true, u"Pro"_s, u"Your plan"_s},
        FaceCase {
            "yourPlanOnStarter", u"app_starter"_s, u"Starter"_s, {}, true, u"Starter"_s, u"Your plan"_s},
        FaceCase {"maxHasNoBadge", u"app_max"_s, u"Max"_s, {}, false, u"Max"_s, {}},
        FaceCase {"proMatchedExactly", u"App_Pro"_s, u"Pro"_s, {}, false, u"Pro"_s, {}}),
    [](const auto &row) { return std::string(row.param.name); });

// The plan has no price in either period, so both cards show the dash, while the period and
// billing texts still follow the yearly flag. A price that is present passes through
// PlanCard::price unchanged.
TEST(PlanCardFace, ADashForTheMissingPriceAndTheToneByKey)
{
    L::setCurrent(L::Language::En);
    for (const bool yearly : {false, true}) {
        PlanCard card(planWith([](Plan &) {}), yearly, false, std::nullopt, {});
        EXPECT_EQ(card.findChild<QLabel *>(u"plans.card.price"_s)->text(), u"—"_s);
        EXPECT_EQ(
            card.findChild<QLabel *>(u"plans.card.period"_s)->text(), yearly ? u"/ year"_s : u"/ month"_s);
        EXPECT_EQ(card.findChild<QLabel *>(u"plans.card.billing"_s)->text(),
            yearly ? u"Billed yearly"_s : u"Billed monthly"_s);
    }
    EXPECT_EQ(PlanCard::price(u"$20"_s), u"$20"_s);
    EXPECT_EQ(PlanCard::tone(u"app_pro"_s), Skins::current().accent2);
    EXPECT_EQ(PlanCard::tone(u"app_max"_s), Ink::amber());
    EXPECT_EQ(PlanCard::tone(u"app_starter"_s), Skins::current().accent);
    // Tones match the key exactly too: app_max gives amber, but APP_MAX falls back to the accent
    // that app_starter gets.
    EXPECT_EQ(PlanCard::tone(u"APP_MAX"_s), Skins::current().accent);
}

TEST(PlanCardFace, TheUsageLinkAsksForTheRulesAndHebrewMirrorsTheCard)
{
    L::setCurrent(L::Language::He);
    int asked = 0;
    // The callback is the card's only way to ask for the rules. The card reports the click and
    // opens nothing itself here, so a counter is enough to test it.
    PlanCard card(planWith([](Plan &) {}), false, false, std::nullopt, [&] { ++asked; });
    EXPECT_EQ(card.layoutDirection(), Qt::RightToLeft);
    auto *link = card.findChild<QAbstractButton *>(u"plans.card.explain"_s);
    ASSERT_TRUE(link);
    link->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(link->accessibleName(), u"מה נחשב שימוש?"_s);
    // The language outlives this test, and there is no fixture here to put English back.
    L::setCurrent(L::Language::En);
}

TEST(UsageRules, FiveWeightsEachWithADividerAndTheFourLevelsInOrder)
{
    L::setCurrent(L::Language::En);
    QList<int> weights;
    for (const TaskRules::Weight &weight : TaskRules::weights())
        weights.append(weight.weight);
    EXPECT_EQ(weights, (QList<int> {1, 2, 3, 5, 10}));

    TaskRules sheet;
    auto *heavy = sheet.findChild<QWidget *>(u"plans.rules.weights"_s);
    ASSERT_TRUE(heavy);
    QStringList shown;
    // The labels come back in the order of the object tree, so the comparison covers the order of
    // the rows as well as their numbers.
    for (auto *label : heavy->findChildren<QLabel *>(u"rules.weight"_s))
        shown.append(label->text());
    EXPECT_EQ(shown, (QStringList {u"1"_s, u"2"_s, u"3"_s, u"5"_s, u"10"_s}));
    // Five dividers for five weights means the last row has one too, rather than dividers only
    // between rows.
    EXPECT_EQ(heavy->findChildren<QWidget *>(u"rules.divider"_s).size(), 5);
    QStringList levels;
    for (auto *label : sheet.findChildren<QLabel *>(u"rules.degree"_s))
        levels.append(label->text());
    // The fourth level is worded differently from the other three, so its text cannot be built by
    // adding "intelligence" to a level name.
    EXPECT_EQ(levels,
        (QStringList {u"Standard intelligence"_s, u"Advanced intelligence"_s, u"Frontier intelligence"_s,
            u"Opus, your own account"_s}));
    auto *close = sheet.findChild<QPushButton *>(u"plans.rules.close"_s);
    ASSERT_TRUE(close);
    // The sheet is shown first because a sheet that was never shown would be invisible anyway and
    // the check after the click would prove nothing.
    sheet.show();
    close->click();
    EXPECT_FALSE(sheet.isVisible());
}

TEST(UsageRules, HebrewMirrorsTheSheet)
{
    L::setCurrent(L::Language::He);
    TaskRules sheet;
    EXPECT_EQ(sheet.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(sheet.windowTitle(), u"מה נחשב שימוש?"_s);
    L::setCurrent(L::Language::En);
}

struct TiltCase
{
    const char *name;
    double phase;
    double rotation;
    double scale;
    double opacity;
};

class CardTilt : public testing::TestWithParam<TiltCase>
{
};

TEST_P(CardTilt, TurnsShrinksAndFadesByPhase)
{
    const TiltCase &row = GetParam();
    const PlansTilt::Look look = PlansTilt::look(row.phase);
    EXPECT_NEAR(look.rotation, row.rotation, 1e-9);
    EXPECT_NEAR(look.scale, row.scale, 1e-9);
    EXPECT_NEAR(look.opacity, row.opacity, 1e-9);
    // The card turns about its own middle: the centre stays where it is.
    const QSizeF card(288, 512);
    const QPointF centre = PlansTilt::transform(row.phase, card).map(QPointF(144, 256));
    EXPECT_NEAR(centre.x(), 144, 1e-6);
    EXPECT_NEAR(centre.y(), 256, 1e-6);
    // A card off to the left turns its right edge away, one off to the right its left edge.
    const QTransform t = PlansTilt::transform(row.phase, card);
    // Both edges are 512 long before the transform. Perspective shortens the edge that turns away,
    // so comparing the mapped lengths tells which way the card leans without depending on exact
    // coordinates.
    const double leftEdge = t.map(QLineF(0, 0, 0, 512)).length();
    const double rightEdge = t.map(QLineF(288, 0, 288, 512)).length();
    // A NaN phase fails both comparisons and reaches the last branch, which expects equal edges,
    // just as for a card that lies fully inside.
    if (row.phase < 0)
        EXPECT_GT(leftEdge, rightEdge);
    else if (row.phase > 0)
        EXPECT_LT(leftEdge, rightEdge);
    else
        EXPECT_NEAR(leftEdge, rightEdge, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rows, CardTilt,
    testing::Values(TiltCase {"offLeft", -1, 26, 0.91, 0.65}, TiltCase {"halfLeft", -0.5, 13, 0.955, 0.825},
        TiltCase {"inside", 0, 0, 1, 1}, TiltCase {"offRight", 1, -26, 0.91, 0.65},
        TiltCase {"beyondIsClamped", -7, 26, 0.91, 0.65}, TiltCase {"notANumber", std::nan(""), 0, 1, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// The phase is the part of the card's width that lies outside the view, negative on the left and
// positive on the right. A 288 wide card at -144 is half out, so -0.5. At 456 it ends at 744,
// which is 144 past the edge at 600, so 0.5. A card wholly outside stops at -1 or 1.
TEST(CardTilt, PhaseFollowsHowFarTheCardIsOut)
{
    EXPECT_EQ(PlansTilt::phase(100, 288, 0, 600), 0);
    EXPECT_DOUBLE_EQ(PlansTilt::phase(-144, 288, 0, 600), -0.5);
    EXPECT_DOUBLE_EQ(PlansTilt::phase(-400, 288, 0, 600), -1);
    EXPECT_DOUBLE_EQ(PlansTilt::phase(600 - 144, 288, 0, 600), 0.5);
    EXPECT_DOUBLE_EQ(PlansTilt::phase(900, 288, 0, 600), 1);
    // A card without width has no share to compute, so the phase is 0 instead of the result of a
    // division by zero.
    EXPECT_EQ(PlansTilt::phase(10, 0, 0, 600), 0);
}

// The page against the stand-in.
class Plans : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        L::setCurrent(L::Language::En);
        Motion::setReduced(false);
        // With the saved choice removed, a new page starts on monthly, which several tests take
        // for granted.
        Defaults::remove(u"qv.plan.yearly"_s);
        Session::resetForTesting();
        Catalogue::shared().resetForTesting();
    }
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == u"plans.rules" || widget->objectName() == u"welcome.plans")
                delete widget;
        Catalogue::shared().resetForTesting();
        Session::resetForTesting();
        Defaults::remove(u"qv.plan.yearly"_s);
        Motion::setReduced(false);
        L::setCurrent(L::Language::En);
        StandinTest::TearDown();
    }
    // Returns once the sign-in has run to its end, so callers can read Session::plan() on the next
    // line.
    void signInAs(const QString &user, const QString &password)
    {
        run(Session::shared().signIn(user, password));
    }
    static QList<PlanCard *> cards(PlansView &page) { return page.carousel()->cards(); }
    static QString badgeOf(PlanCard *card)
    {
        auto *pill = card->findChild<Pill *>(u"plans.card.badge"_s);
        return pill ? pill->text() : QString();
    }
    // Compares the scroll position with the one that would centre the card. The match is exact, so
    // during a scroll it stays false until the bar arrives, and tests poll it.
    static bool centred(PlansView &page, int card)
    {
        return page.carousel()->horizontalScrollBar()->value() == page.carousel()->centring(card);
    }
};

TEST_F(Plans, TheSecondPlanIsCentredAQuarterSecondAfterThePlansArrive)
{
    // Created before the page so that it is already recording when the carousel starts its 0.25
    // second pause.
    const ClockWatch waits;
    // The slowed answer leaves time to see the loading placeholder, which is checked before any
    // waiting.
    standin().delay(u"webapi/plans"_s, 100, 1);
    PlansView page;
    page.resize(430, 900);
    page.show();
    EXPECT_TRUE(page.findChild<Placeholder *>(u"plans.loading"_s)->isVisible());
    ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 3; }));
    // Both conditions are needed: the choice can be made before the scroll bar reaches the card.
    ASSERT_TRUE(waitUntil([&] { return page.chosen() == u"app_pro"_s && centred(page, 1); }));
    EXPECT_TRUE(waits.seconds().contains(0.25));
    EXPECT_EQ(page.carousel()->nearest(), 1);
    EXPECT_GT(page.carousel()->horizontalScrollBar()->value(), 0);
    // Its neighbours lean away, the centred one stands straight.
    EXPECT_LT(page.carousel()->phaseOf(0), 0);
    EXPECT_EQ(page.carousel()->phaseOf(1), 0);
    EXPECT_GT(page.carousel()->phaseOf(2), 0);
    EXPECT_FALSE(page.findChild<Placeholder *>(u"plans.loading"_s)->isVisible());
}

TEST_F(Plans, OnePlanIsNotScrolledAndTheSecondPageNeedsNoRequest)
{
    // The last argument limits this answer to one request. A second request would get the usual
    // three plans, so the single card on the second page also shows that nothing was asked again.
    standin().answer(
        u"webapi/plans"_s, 200, R"({"plans": [{"key": "solo", "label": "Solo"}]})", "application/json", 1);
    {
        PlansView page;
        page.resize(900, 900);
        page.show();
        ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 1; }));
        // A wait longer than the carousel's pause before it centres, begun after it, ends after it.
        run(Clock::shared().sleep(2 * 0.25));
        EXPECT_TRUE(page.chosen().isEmpty());
        EXPECT_EQ(page.carousel()->horizontalScrollBar()->value(), 0);
    }
    PlansView again;
    again.resize(430, 900);
    again.show();
    // Read without waiting: the second page has to build its card from the held catalogue during
    // construction or showing.
    EXPECT_EQ(cards(again).size(), 1);
    EXPECT_EQ(standin().count(u"webapi/plans"_s), 1);
}

TEST_F(Plans, AHeldCatalogueShowsAtOnceAndIsCentredAgain)
{
    run(Catalogue::shared().load());
    PlansView page;
    page.resize(430, 900);
    page.show();
    EXPECT_EQ(cards(page).size(), 3);
    EXPECT_TRUE(page.findChild<QWidget *>(u"plans.loaded"_s)->isVisible());
    EXPECT_EQ(page.chosen(), u"app_pro"_s);
    ASSERT_TRUE(
        waitUntil([&] { return centred(page, 1) && page.carousel()->horizontalScrollBar()->value() > 0; }));
    EXPECT_EQ(standin().count(u"webapi/plans"_s), 1);
}

// Built before the catalogue was ever asked, the page waits for it rather than showing an empty
// failure.
TEST_F(Plans, BuiltBeforeAnyLoadShowsTheSpinnerAndNoFailure)
{
    // The page is never shown, so isVisible would be false for all its children. isVisibleTo asks
    // instead whether a child would appear if the page did.
    PlansView page;
    EXPECT_TRUE(page.findChild<Placeholder *>(u"plans.loading"_s)->isVisibleTo(&page));
    EXPECT_FALSE(page.findChild<Placeholder *>(u"plans.failed"_s)->isVisibleTo(&page));
}

TEST_F(Plans, TheUsersPlanIsMarkedInBothPeriods)
{
    signInAs(Standin::memberName.toString(), Standin::memberPassword.toString());
    ASSERT_EQ(Session::shared().plan(), u"app_starter"_s);
    PlansView page;
    page.resize(430, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 3; }));
    for (const bool yearly : {false, true}) {
        if (yearly)
            page.findChild<QAbstractButton *>(u"plans.period.yearly"_s)->click();
        // The cards are fetched again after the switch rather than kept from before it, so the
        // test holds whether the page updates its cards or replaces them.
        ASSERT_EQ(cards(page).size(), 3);
        EXPECT_EQ(badgeOf(cards(page)[0]), u"Your plan"_s) << yearly;
        EXPECT_EQ(badgeOf(cards(page)[1]), u"Most chosen"_s) << yearly;
        EXPECT_EQ(badgeOf(cards(page)[2]), QString()) << yearly;
        EXPECT_EQ(cards(page)[0]->findChild<QLabel *>(u"plans.card.period"_s)->text(),
            yearly ? u"/ year"_s : u"/ month"_s);
    }
    // Signed in there is no sign-in button.
    EXPECT_FALSE(page.findChild<QPushButton *>(u"plans.signin"_s)->isVisible());
}

TEST_F(Plans, APlanMatchingNoCardMarksNone)
{
    signInAs(Standin::defaultOwner.toString(), Standin::defaultPassword.toString());
    // The owner's plan, team, is none of the three cards' keys. Other badges may still appear, so
    // the loop rules out only "Your plan".
    ASSERT_EQ(Session::shared().plan(), u"team"_s);
    PlansView page;
    page.resize(430, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 3; }));
    for (PlanCard *card : cards(page))
        EXPECT_NE(badgeOf(card), u"Your plan"_s);
}

TEST_F(Plans, TheSwitchIsKeptForTheNextPageAndTheNextStart)
{
    {
        PlansView page;
        EXPECT_FALSE(page.yearly());
        page.show();
        page.findChild<QAbstractButton *>(u"plans.period.yearly"_s)->click();
        EXPECT_TRUE(page.yearly());
    }
    // A separate QSettings on the same file looks past Defaults and finds the choice stored as the
    // text "true". The next page then reads it while being built, since it is never shown.
    QSettings fresh(Defaults::file(), QSettings::IniFormat);
    EXPECT_EQ(fresh.value(u"qv.plan.yearly"_s).toString(), u"true"_s);
    PlansView next;
    EXPECT_TRUE(next.yearly());
}

TEST_F(Plans, AFailedLoadShowsItsTextAndKeepsTheSwitchUsable)
{
    // Only the first request fails, so the retry further down gets the normal plans.
    standin().answer(u"webapi/plans"_s, 500, R"({"error": "Plans are resting"})", "application/json", 1);
    {
        PlansView page;
        page.resize(430, 900);
        page.show();
        auto *failed = page.findChild<Placeholder *>(u"plans.failed"_s);
        // Waits for the end of the load as well as for the placeholder, so the texts are read in
        // the final state. The detail line is the error field of the server's answer.
        ASSERT_TRUE(waitUntil([&] { return failed->isVisible() && !Catalogue::shared().loading(); }));
        EXPECT_EQ(failed->titleLabel()->text(), u"The plans did not load"_s);
        EXPECT_EQ(failed->detailLabel()->text(), u"Plans are resting"_s);
        EXPECT_FALSE(page.findChild<QWidget *>(u"plans.loaded"_s)->isVisible());
        // A visitor is never left without a way on: the page has no close button for them.
        EXPECT_TRUE(page.findChild<QPushButton *>(u"plans.signin"_s)->isVisible());
        page.findChild<QAbstractButton *>(u"plans.period.yearly"_s)->click();
        EXPECT_TRUE(page.yearly());
    }
    // The next showing tries again.
    PlansView next;
    next.resize(430, 900);
    next.show();
    ASSERT_TRUE(waitUntil([&] { return cards(next).size() == 3; }));
    // One failed request and one retry. The yearly switch flipped on the failed page was saved,
    // which is why the cards of the next page show "/ year".
    EXPECT_EQ(standin().count(u"webapi/plans"_s), 2);
    EXPECT_EQ(cards(next)[0]->findChild<QLabel *>(u"plans.card.period"_s)->text(), u"/ year"_s);
}

TEST_F(Plans, ClosingThePageMidLoadLetsTheLoadFinish)
{
    standin().delay(u"webapi/plans"_s, 150, 1);
    {
        PlansView page;
        page.show();
        // Leaving the scope before the load begins would test nothing, so the page is destroyed
        // only once the catalogue reports it is loading.
        ASSERT_TRUE(waitUntil([&] { return Catalogue::shared().loading(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return Catalogue::shared().plans().size() == 3; }));
    PlansView next;
    next.show();
    EXPECT_EQ(cards(next).size(), 3);
    // The load belongs to the shared catalogue and not to the page, so the next page finds its
    // result and one request serves both.
    EXPECT_EQ(standin().count(u"webapi/plans"_s), 1);
}

TEST_F(Plans, ACardOpensTheRulesAndTheLinksGoToTheBrowser)
{
    // Collects the addresses the page opens so they can be compared; it must exist before the
    // links are clicked.
    AddressCatcher catcher;
    QWidget window;
    window.resize(430, 900);
    auto *page = new PlansView({}, &window);
    page->resize(430, 900);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return cards(*page).size() == 3; }));
    cards(*page)[1]->findChild<QAbstractButton *>(u"plans.card.explain"_s)->click();
    TaskRules *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Cleared on each poll, so a sheet found earlier is not carried over when the current pass
        // finds none.
        sheet = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *rules = qobject_cast<TaskRules *>(widget); rules && rules->isVisible())
                sheet = rules;
        return sheet != nullptr;
    }));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    sheet->findChild<QPushButton *>(u"plans.rules.close"_s)->click();
    // Looks for any rules sheet, visible or not: closing has to delete it, since a hidden one
    // would keep this waiting.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<TaskRules *>(widget))
                return false;
        return true;
    }));

    page->findChild<QPushButton *>(u"plans.terms"_s)->click();
    page->findChild<QPushButton *>(u"plans.privacy"_s)->click();
    ASSERT_EQ(catcher.taken.size(), 2);
    EXPECT_EQ(catcher.taken[0], PlansView::termsAddress());
    EXPECT_EQ(catcher.taken[1], PlansView::privacyAddress());
    EXPECT_TRUE(PlansView::termsAddress().scheme().startsWith(u"http"_s));
}

TEST_F(Plans, TheCoverHasCloseOnlyWhileSignedIn)
{
    {
        // The inner scope removes this window and its visitor cover before the sign-in, so the
        // second half starts with a cover built for a member.
        QWidget window;
        window.resize(430, 900);
        window.show();
        int signIns = 0;
        auto *cover = new PlansCover(&window, [&] { ++signIns; });
        cover->show();
        ASSERT_TRUE(waitUntil([&] { return cards(*cover->page()).size() == 3; }));
        EXPECT_FALSE(cover->findChild<QPushButton *>(u"welcome.plans.close"_s)->isVisible());
        auto *signIn = cover->findChild<QPushButton *>(u"plans.signin"_s);
        ASSERT_TRUE(signIn->isVisible());
        EXPECT_EQ(signIn->text(), u"I already have an account"_s);
        // The cover deletes itself after the click, so it is followed through a QPointer, which
        // turns null on deletion. The callback has already run when click returns, but the
        // deletion comes later and is polled.
        QPointer guard(cover);
        signIn->click();
        EXPECT_EQ(signIns, 1);
        EXPECT_TRUE(waitUntil([&] { return !guard; }));
    }
    signInAs(Standin::memberName.toString(), Standin::memberPassword.toString());
    QWidget window;
    window.resize(430, 900);
    window.show();
    auto *cover = new PlansCover(&window, [] {});
    cover->show();
    ASSERT_TRUE(waitUntil([&] { return cards(*cover->page()).size() == 3; }));
    auto *close = cover->findChild<QPushButton *>(u"welcome.plans.close"_s);
    ASSERT_TRUE(close->isVisible());
    EXPECT_EQ(close->text(), u"Close"_s);
    EXPECT_FALSE(cover->findChild<QPushButton *>(u"plans.signin"_s)->isVisible());
    ASSERT_TRUE(waitUntil([&] { return cards(*cover->page()).size() == 3; }));
    EXPECT_EQ(badgeOf(cards(*cover->page())[0]), u"Your plan"_s);
    QPointer guard(cover);
    close->click();
    EXPECT_TRUE(waitUntil([&] { return !guard; }));
}

// Sidebar, Settings, "The opening tour", "See the plans": the member's own plan is marked.
TEST_F(Plans, TheTourInTheSettingsLeadsToThePlans)
{
    signInAs(Standin::memberName.toString(), Standin::memberPassword.toString());
    welcome::install();
    SettingsStack settings({});
    settings.resize(430, 900);
    settings.show();
    settings.pushTour();
    auto *tour = settings.findChild<Welcome *>();
    ASSERT_TRUE(tour);
    // Page 3 is the one whose main button leads to the plans. The cover is then looked up from the
    // settings window, not from the tour.
    tour->setPage(3);
    tour->findChild<QPushButton *>(u"welcome.main"_s)->click();
    auto *cover = settings.window()->findChild<PlansCover *>();
    ASSERT_TRUE(cover);
    ASSERT_TRUE(waitUntil([&] { return cards(*cover->page()).size() == 3; }));
    EXPECT_EQ(badgeOf(cards(*cover->page())[0]), u"Your plan"_s);
    EXPECT_TRUE(cover->findChild<QPushButton *>(u"welcome.plans.close"_s)->isVisible());
    EXPECT_FALSE(cover->findChild<QPushButton *>(u"plans.signin"_s)->isVisible());
    // These hooks are static and outlive the local settings, so they are emptied for the tests
    // that follow.
    RootView::installWelcome({});
    SettingsStack::installTour({});
}

TEST_F(Plans, HebrewKeepsTheCarouselLeftToRightWithMirroredCards)
{
    L::setCurrent(L::Language::He);
    PlansView page;
    page.resize(430, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 3; }));
    EXPECT_EQ(page.layoutDirection(), Qt::RightToLeft);
    // The carousel stays left to right so that card order and scroll positions mean the same in
    // each language. Only the page around it and the contents of each card are mirrored.
    EXPECT_EQ(page.carousel()->layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(cards(page)[0]->x(), cards(page)[1]->x());
    EXPECT_LT(cards(page)[1]->x(), cards(page)[2]->x());
    EXPECT_EQ(cards(page)[0]->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(badgeOf(cards(page)[1]), u"הנבחר ביותר"_s);
}

TEST_F(Plans, RussianTextsComeFromTheirOwnTable)
{
    L::setCurrent(L::Language::Ru);
    PlansView page;
    page.resize(430, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return cards(page).size() == 3; }));
    EXPECT_EQ(page.findChild<QAbstractButton *>(u"plans.period.monthly"_s)->text(), u"Ежемесячно"_s);
    EXPECT_EQ(badgeOf(cards(page)[1]), u"Выбирают чаще всего"_s);
    QStringList rows;
    for (auto *label : cards(page)[0]->findChildren<QLabel *>(u"plans.card.row"_s))
        rows.append(label->text());
    // The first plan has one lane, so its row uses the singular wording. The joined rows are
    // printed on failure to show what was there instead.
    EXPECT_TRUE(rows.contains(u"По одной задаче за раз"_s)) << rows.join(u" | "_s).toStdString();
}

TEST_F(Plans, ReleasingADragSettlesOnTheNearestCard)
{
    Motion::setReduced(true);
    run(Catalogue::shared().load());
    PlansView page;
    page.resize(430, 900);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return centred(page, 1); }));
    QWidget *viewport = page.carousel()->viewport();
    // The pointer goes from x 300 to 240 and then to 100, a pull of 200 to the left that brings
    // the third card nearest. The check before the release shows that the content already follows
    // the pointer.
    const QPoint from(300, 100);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from - QPoint(60, 0));
    QTest::mouseMove(viewport, from - QPoint(200, 0));
    EXPECT_FALSE(centred(page, 1));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(200, 0));
    EXPECT_TRUE(waitUntil([&] { return centred(page, 2); }));
}

TEST_F(Plans, ManyLongOddPlansLeaveThePageUsable)
{
    QList<Plan> many;
    for (int i = 0; i < 100; ++i) {
        Plan plan;
        plan.key = u"k%1"_s.arg(i);
        plan.label = QString(10000, u'w');
        plan.daily = qint64(1) << 62;
        // The level cycles with i: 0 has none, 1 an unknown one, 2 opus, 3 none again. With the
        // multiple running from 0 to 99 the cards differ in which rows they have.
        plan.intelligence = i % 3 == 0 ? QString() : i % 3 == 1 ? u"galactic"_s : u"opus"_s;
        plan.usage_multiple = i;
        many.append(plan);
    }
    Catalogue::shared().setPlansForTesting(many);
    PlansView page;
    page.resize(430, 900);
    page.show();
    EXPECT_EQ(cards(page).size(), 100);
    page.findChild<QAbstractButton *>(u"plans.period.yearly"_s)->click();
    EXPECT_TRUE(page.yearly());
    EXPECT_EQ(cards(page).size(), 100);
    EXPECT_TRUE(page.findChild<QLabel *>(u"plans.header"_s)->isVisible());
    // The key k1 belongs to the second plan, so the rule of centring the second card holds for a
    // hundred plans and survives the switch to yearly.
    EXPECT_TRUE(waitUntil([&] { return page.chosen() == u"k1"_s && centred(page, 1); }));
}

} // namespace plans_view_test
