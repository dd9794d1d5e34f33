#pragma once

#include "platform/media_backend.h"

namespace media {

// The media module's backend, loaded from beside the executable on the first call (any thread);
// null when the module cannot be loaded, which is logged once. Everything that uses it then
// behaves as on a machine without sound devices, speech engine or camera.
Backend *backend();

} // namespace media
