#include "coach/coach.h"

namespace coach {

void install()
{
    // Registers nothing: the live coach has no page of its own yet.
}

} // namespace coach
