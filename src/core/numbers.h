#pragma once

#include <QString>

// Numbers as text, the same in every locale.
namespace Numbers {

// The shortest decimal text that reads back as the same 32-bit float, always with a fraction
// or an exponent ("0.0", "1.5", "1e-07"); "nan", "inf" and "-inf" for the special values.
QString shortestFloat(float value);

} // namespace Numbers
