#include "standin/standin.h"

namespace standin {

// The live call's endpoints, none yet.
void callRoutes(Standin &, const Standin::Demo &) { }

} // namespace standin
