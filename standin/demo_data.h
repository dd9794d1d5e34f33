#pragma once

class Standin;

namespace standin {

// Demo pages of the features whose routes are not written yet; every feature built so far serves its
// own, so there are none at the moment.
void seedDemo(Standin &standin);

} // namespace standin
