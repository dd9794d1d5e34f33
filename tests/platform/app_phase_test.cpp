#include "platform/app_phase.h"

#include <QSignalSpy>
#include <QWidget>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A forced phase stands in for the window system's and reports each real change once; letting
// go reports the way back to the window system's phase.
TEST(AppPhase, ForcedPhaseReportsEachChangeOnce)
{
    AppPhase &phase = AppPhase::shared();
    const bool system = phase.active();
    QSignalSpy changes(&phase, &AppPhase::changed);

    phase.setActiveForTesting(!system);
    EXPECT_EQ(phase.active(), !system);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toBool(), !system);

    phase.setActiveForTesting(!system); // the same phase again: no change
    EXPECT_EQ(changes.count(), 1);

    phase.setActiveForTesting(std::nullopt);
    EXPECT_EQ(phase.active(), system);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(1).at(0).toBool(), system);
}

// The app is in the background while its only window is hidden or minimised, not while the
// window is shown; losing the focus is no background.
TEST(AppPhase, HiddenOrMinimisedWindowIsTheBackground)
{
    AppPhase &phase = AppPhase::shared();
    QSignalSpy changes(&phase, &AppPhase::backgroundChanged);
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(phase.background());
    window->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase.background(); }, 5000));
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !phase.background(); }, 5000));
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase.background(); }, 5000));
    window.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !phase.background(); }, 5000));
    EXPECT_GE(changes.count(), 4);

    phase.setBackgroundForTesting(true);
    EXPECT_TRUE(phase.background());
    phase.setBackgroundForTesting(std::nullopt);
    EXPECT_FALSE(phase.background());
}

} // namespace
