/*
 * Tests the card's moving band in two pure steps and then live: phase() turns a time into a
 * position from 0 to 1, and band() turns that position and the layout direction into two points.
 * The live test shifts the clock to see the movement stop and resume. The card's accessible name
 * is checked in three languages.
 */
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "support/app_input.h"
#include "support/run_task.h"
#include "welcome/palivondra_apps_card.h"

using namespace Qt::StringLiterals;

namespace apps_card_test {

struct PhaseCase
{
    const char *name;
    double t;
    bool reduced;
    double expected;
};
class BandPhase : public testing::TestWithParam<PhaseCase>
{
};
TEST_P(BandPhase, RunsOnceAPeriod)
{
    EXPECT_NEAR(PalivondraAppsCard::phase(GetParam().t, GetParam().reduced), GetParam().expected, 1e-9);
}
// One period is 14: the phase is 0 at 0, 0.5 at 3.5, 1 at 7 and 0 again at 14, so the band goes
// out and comes back without a jump. After 5e7 periods it must still be 0 to within 1e-9. Reduced
// motion and a time that is not a number both rest at the middle, 0.5.
INSTANTIATE_TEST_SUITE_P(Rows, BandPhase,
    testing::Values(PhaseCase {"zero", 0, false, 0}, PhaseCase {"half", 7, false, 1},
        PhaseCase {"whole", 14, false, 0}, PhaseCase {"manyPeriods", 14.0 * 5e7, false, 0},
        PhaseCase {"quarter", 3.5, false, 0.5}, PhaseCase {"reduced", 3, true, 0.5},
        PhaseCase {"notANumber", std::nan(""), false, 0.5}),
    [](const auto &row) { return std::string(row.param.name); });

struct BandCase
{
    const char *name;
    double phase;
    Qt::LayoutDirection direction;
    QPointF start, end;
};
class BandPoints : public testing::TestWithParam<BandCase>
{
};
TEST_P(BandPoints, DriftAndMirror)
{
    const auto [start, end] = PalivondraAppsCard::band(GetParam().phase, GetParam().direction);
    EXPECT_NEAR(start.x(), GetParam().start.x(), 1e-9);
    EXPECT_NEAR(start.y(), GetParam().start.y(), 1e-9);
    EXPECT_NEAR(end.x(), GetParam().end.x(), 1e-9);
    EXPECT_NEAR(end.y(), GetParam().end.y(), 1e-9);
}
// From phase 0 to 1 the start's x goes from -0.25 to 0.30, so halfway it is 0.025. Right to left
// mirrors x as 1 - x and leaves y alone: -0.25 becomes 1.25 and 1.50 becomes -0.50. Points may lie
// outside 0 to 1.
INSTANTIATE_TEST_SUITE_P(Rows, BandPoints,
    testing::Values(BandCase {"p0", 0, Qt::LeftToRight, {-0.25, 0.05}, {0.95, 0.95}},
        BandCase {"pHalf", 0.5, Qt::LeftToRight, {0.025, 0.15}, {1.225, 0.85}},
        BandCase {"p1", 1, Qt::LeftToRight, {0.30, 0.25}, {1.50, 0.75}},
        BandCase {"p0Rtl", 0, Qt::RightToLeft, {1.25, 0.05}, {0.05, 0.95}},
        BandCase {"p1Rtl", 1, Qt::RightToLeft, {0.70, 0.25}, {-0.50, 0.75}}),
    [](const auto &row) { return std::string(row.param.name); });

struct TextCase
{
    const char *name;
    L::Language language;
    QString expected;
};
class CardTexts : public testing::TestWithParam<TextCase>
{
protected:
    // The language is process-wide and would carry over into later tests.
    void TearDown() override { L::setCurrent(L::Language::En); }
};
TEST_P(CardTexts, DefaultCardSpeaksTheLanguage)
{
    L::setCurrent(GetParam().language);
    PalivondraAppsCard card;
    EXPECT_EQ(card.accessibleName(), GetParam().expected);
    EXPECT_GE(card.minimumHeight(), 112);
}
INSTANTIATE_TEST_SUITE_P(Rows, CardTexts,
    testing::Values(
        TextCase {"en", L::Language::En, u"Palivondra Apps. Every app built on Palivondra, in one place."_s},
        TextCase {
            "he", L::Language::He, u"אפליקציות Palivondra. כל האפליקציות שנבנו על Palivondra, במקום אחד."_s},
        TextCase {
            "ru", L::Language::Ru, u"Приложения Palivondra. Все приложения на Palivondra в одном месте."_s}),
    [](const auto &row) { return std::string(row.param.name); });

// The band moves by the kit's hold.
TEST(BandMotion, HoldsStillWhileTheAppIsLeftAloneAndGoesOnFromThereAtTheNextInput)
{
    // Set explicitly, since the setting is shared and the test needs a band that moves.
    Motion::setReduced(false);
    ClockShift clock;
    PalivondraAppsCard card;
    card.resize(400, 112);
    QWidget someone;
    movePointerOver(someone);
    card.show();
    EXPECT_TRUE(card.ticking());

    // One past the limit, so the hold is due whichever way the limit itself is treated.
    clock.by(Motion::stillAfter + 1);
    EXPECT_TRUE(waitUntil([&] { return !card.ticking(); }));
    const double held = card.time();
    clock.by(300);
    EXPECT_EQ(card.time(), held);

    movePointerOver(someone);
    EXPECT_TRUE(card.ticking());
    // The card's time goes on from where it was held. Had the 300 that passed meanwhile been
    // counted, it would miss by far more than the tolerance of 1, which leaves room for the time
    // the test itself takes.
    EXPECT_NEAR(card.time(), held, 1);
    card.hide();
    EXPECT_FALSE(card.ticking());
}

} // namespace apps_card_test
