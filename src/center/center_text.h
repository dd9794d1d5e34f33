#pragma once

#include <QString>

#include "core/bidi.h"
#include "core/lang.h"

namespace CenterText {
// A figure with its sign or unit ("97.5%", "-3%") as the page shows it. In Hebrew it goes into a
// left-to-right isolate led by its mark (Bidi::isolatedWithMark), so the minus and the "%" keep
// their sides of the digits in a Hebrew sentence. Other languages read left to right already and
// get the figure as it is.
inline QString figure(const QString &text)
{
    if (text.isEmpty() || L::current() != L::Language::He)
        return text;
    return Bidi::isolatedWithMark(text, false);
}
} // namespace CenterText
