#pragma once

#include "standin/standin.h"

namespace standin {

// Registers every route file's routes and demo data: the account routes, then each feature's
// standin/<feature>_routes.cpp in the order the features are built. The list is made by the
// build from the route files present (routes.cpp.in).
void installRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
