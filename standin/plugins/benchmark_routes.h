#pragma once

#include "standin/standin.h"

namespace standin {

// GET webapi/plugins/benchmarks?lang=: three benchmarks, one timed and priced over 14 days with its
// goals and models, one untimed and unpriced with single steps, and one of 10 patchy days with a
// Hebrew description and failures of every shape. The titles follow `lang` (he, ru, else en).
void benchmarkRoutes(Standin &standin);

// While set, the reply carries a day without its `day`, which a strict reader refuses whole.
void setBenchmarksBroken(Standin &standin, bool broken);

} // namespace standin
