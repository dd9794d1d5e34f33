#pragma once

#include "standin/standin.h"

namespace standin {

// GET webapi/learning-loops/manual: the owner's manual: an introduction, three sections of five
// numbered rules and a checklist; a member gets a 403.
void manualRoutes(Standin &standin);

// The rules the manual lists, as the list's manual card counts them.
int manualRuleCount();

} // namespace standin
