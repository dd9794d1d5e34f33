#include "decisions/decisions.h"

namespace decisions {

void install()
{
    // No page yet: the shell keeps its placeholder for the decision systems until their list
    // page registers here.
}

} // namespace decisions
