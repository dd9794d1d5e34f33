#include "platform/app_phase.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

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

} // namespace
