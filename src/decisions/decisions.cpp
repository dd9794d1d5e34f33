#include "decisions/decisions.h"

#include "decisions/route_vote.h"

namespace decisions {

void install()
{
    // The shell's placeholder stands in for the decision systems' page.
    RouteVote::install();
}

} // namespace decisions
