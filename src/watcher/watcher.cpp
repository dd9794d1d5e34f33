#include "watcher/watcher.h"

namespace watcher {

void install()
{
    // Registers nothing: the watcher has no page of its own yet.
}

} // namespace watcher
