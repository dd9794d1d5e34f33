#pragma once

#include "standin/standin.h"

namespace standin {

// The plugins reply and the reliability run pages.
void pluginsPayloadRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
