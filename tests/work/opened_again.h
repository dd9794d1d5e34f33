#pragma once

// The fixture lives in tests/support now; this keeps older includes building.
#include "support/opened_again.h"
