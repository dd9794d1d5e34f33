/*
 * Registers nothing: the call leaves both of its arguments untouched.
 */
#include "standin/plugins_payload_routes.h"

namespace standin {

void pluginsPayloadRoutes(Standin &, const Standin::Demo &)
{
}

} // namespace standin
