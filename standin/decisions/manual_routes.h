#pragma once

#include "standin/standin.h"

namespace standin {

// GET webapi/learning-loops/manual: the owner's manual: an introduction, three sections (one rule
// without a number) and a checklist; a member gets a 403.
void manualRoutes(Standin &standin);

} // namespace standin
