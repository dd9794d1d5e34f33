#pragma once

class QWidget;

namespace Divider {

// A one-pixel line across the width in the skin's line colour.
QWidget *make();

} // namespace Divider
