#pragma once

#include "standin/standin.h"

namespace standin {

// The video service's picture host: GET vi/<id>/hqdefault.jpg answers a real JPEG, open to
// anyone (the host knows nothing of our sessions). Point the app's thumbnail setting at the
// stand-in's base address to have the demo's video cards show pictures.
void videoRoutes(Standin &standin);

} // namespace standin
