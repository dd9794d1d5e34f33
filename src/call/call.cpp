#include "call/call.h"

namespace call {

void install()
{
    // No page yet: Voice and the project chat's call link keep their not-available page.
}

} // namespace call
