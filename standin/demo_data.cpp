#include "standin/demo_data.h"

#include "standin/standin.h"

namespace standin {

void seedDemo(Standin &) { }

} // namespace standin
