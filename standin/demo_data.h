#pragma once

class Standin;

namespace standin {

// Demo pages of the features whose routes are not written yet: the board and the projects page.
void seedDemo(Standin &standin);

} // namespace standin
