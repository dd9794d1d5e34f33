#pragma once

#include "support/address_catcher.h"

// The decisions tests' name for the suite's address catcher.
using LinkCatcher = AddressCatcher;
