#include "decisions/decisions.h"

namespace decisions {

void install()
{
    // Registers nothing: the shell's placeholder stands in for the decision systems' page.
}

} // namespace decisions
