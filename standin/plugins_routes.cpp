/*
 * Passes both arguments on to pluginsPayloadRoutes() and registers nothing itself.
 */
#include "standin/plugins_payload_routes.h"
#include "standin/standin.h"

namespace standin {

void pluginsRoutes(Standin &standin, const Standin::Demo &demo)
{
    pluginsPayloadRoutes(standin, demo);
}

} // namespace standin
