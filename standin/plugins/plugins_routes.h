#pragma once

#include "standin/standin.h"

namespace standin {

// The plugins reply, the reliability run pages and the build log:
// - GET webapi/builds: three builds newest first, the app's own build last (its number is the
//   build's own), one ahead of it with five changes, one between them with labels and no changes.
void pluginsRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
