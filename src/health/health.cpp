#include "health/health.h"

namespace health {

void install() { }

} // namespace health
