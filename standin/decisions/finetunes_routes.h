#pragma once

#include "standin/standin.h"

namespace standin {

// GET webapi/learning-loops/finetunes: the owner's fine-tuned decision models beside the decision
// engine: a rule in three languages and four models (serving, offline, collecting with progress,
// one learning from the engine's own answers), Hebrew names, metrics with and without the
// engine's value, an https link and one of a custom scheme; a member gets a 403.
void finetunesRoutes(Standin &standin);

} // namespace standin
