#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

#include "core/defaults.h"
#include "core/lang.h"
#include "kit/motion.h"
#include "kit/spinner.h"
#include "support/frames_pass.h"
#include "support/run_task.h"

using namespace Qt::StringLiterals;

namespace {

class SpinnerTurns : public testing::Test
{
protected:
    void SetUp() override { Motion::setReduced(false); }
    void TearDown() override { Motion::setReduced(false); }
};

// The spinner costs nothing while nobody can see it, and stands still for a reader who asked
// for less motion, yet picks up again the moment either changes.
TEST_F(SpinnerTurns, OnlyWhileShownAndMotionAllowed)
{
    QWidget window;
    auto *spinner = new Spinner(20, &window);
    EXPECT_FALSE(spinner->isTurning()) << "not shown yet";

    window.show();
    EXPECT_TRUE(spinner->isTurning());
    const int before = spinner->step();
    EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->step() != before; }, patientMs));

    spinner->hide();
    EXPECT_FALSE(spinner->isTurning()) << "hidden";
    spinner->show();
    EXPECT_TRUE(spinner->isTurning());

    Motion::setReduced(true);
    EXPECT_FALSE(spinner->isTurning()) << "reduce motion while running";
    const int still = spinner->step();
    framesPass(Spinner::turnEveryMs, 2);
    EXPECT_EQ(spinner->step(), still);

    spinner->hide();
    spinner->show();
    EXPECT_FALSE(spinner->isTurning()) << "shown again under reduce motion";

    Motion::setReduced(false);
    EXPECT_TRUE(spinner->isTurning());

    window.hide();
    EXPECT_FALSE(spinner->isTurning()) << "its window hidden";
}

// A machine's ring turns its arc through the whole circle while it shows, and a reader who asked
// for less motion sees it stand where it starts.
TEST_F(SpinnerTurns, TheArcTurnsWhileShownAndStandsStillWithReducedMotion)
{
    QWidget window;
    auto *arc = new Spinner(
        46, [] { return Tone(Qt::white, Qt::white); }, Spinner::Look::Arc, &window);
    EXPECT_FALSE(arc->isTurning());
    EXPECT_EQ(arc->angle(), 0.0);
    window.show();
    EXPECT_TRUE(arc->isTurning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return arc->angle() > 0; }, patientMs));
    EXPECT_LT(arc->angle(), 360.0);
    EXPECT_EQ(arc->step(), 0) << "the arc has no spokes to step through";
    arc->hide();
    EXPECT_FALSE(arc->isTurning());
    const double stood = arc->angle();
    // One that still shows moves on meanwhile.
    auto *witness = new Spinner(
        46, [] { return Tone(Qt::white, Qt::white); }, Spinner::Look::Arc, &window);
    witness->show();
    ASSERT_TRUE(waitUntil([&] { return witness->angle() > 0; }));
    EXPECT_EQ(arc->angle(), stood) << "a hidden arc stands where it stopped";

    Motion::setReduced(true);
    QWidget reduced;
    auto *still = new Spinner(
        16, [] { return Tone(Qt::white, Qt::white); }, Spinner::Look::Arc, &reduced);
    reduced.show();
    EXPECT_FALSE(still->isTurning());
    EXPECT_EQ(still->angle(), 0.0);
}

// A screen reader hears "Loading…" in the reader's language from a spinner nobody named.
TEST_F(SpinnerTurns, ReadsAsLoadingInTheLanguageShown)
{
    const L::Language was = L::current();
    for (const auto &[language, heard] : {std::pair {L::Language::En, u"Loading…"_s},
             std::pair {L::Language::He, u"טוען…"_s}, std::pair {L::Language::Ru, u"Загрузка…"_s}}) {
        L::setCurrent(language);
        const Spinner spinner(16);
        EXPECT_EQ(spinner.accessibleName(), heard);
    }
    L::setCurrent(was);
}

} // namespace
