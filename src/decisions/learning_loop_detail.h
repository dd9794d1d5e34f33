#pragma once

// The page lives in the system wing; the list's rows open it through this name.
#include "decisions/system/learning_loop_detail.h"
