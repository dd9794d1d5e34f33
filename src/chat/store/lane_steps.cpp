/*
 * Holds the single set of hooks all callers share, empty until filled.
 */
#include "chat/store/lane_steps.h"

LaneSteps::Hooks &LaneSteps::hooks()
{
    static Hooks installed;
    return installed;
}
