#pragma once

// How many times dearer each step is in this build than in an ordinary one: the sanitizers'
// checks make every memory access cost several times more. Limits on CPU time, and waits that end
// when their event comes, grow by this much there; the ordinary build keeps its own figures.
#if defined(__SANITIZE_ADDRESS__)
constexpr int buildSlowdown = 4;
#else
constexpr int buildSlowdown = 1;
#endif
