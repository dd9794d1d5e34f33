#include "plugins/plugins.h"

namespace plugins {

void install()
{
}

} // namespace plugins
