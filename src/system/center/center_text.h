#pragma once

#include <QString>

#include "core/bidi.h"
#include "core/lang.h"

namespace CenterText {
// A figure with its sign or unit ("97.5%", "-3%") as the page shows it. In Hebrew it goes into a
// left-to-right isolate led by a left-to-right mark: the text engine of our Qt release lays an
// isolate out as plain neutrals, so without the mark the "%" and the minus land on the wrong side
// of the digits. Other languages read left to right already and get the figure as it is.
inline QString figure(const QString &text)
{
    if (text.isEmpty() || L::current() != L::Language::He)
        return text;
    return Bidi::isolated(QChar(Bidi::leftToRightMark) + text, false);
}
} // namespace CenterText
