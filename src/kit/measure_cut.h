#pragma once

#include <QString>

// What a widget measures of a text it can show only in part: shaping costs as much as the text is
// long, and a label of one line or a few never shows more than its beginning.
namespace MeasureCut {

// Texts on one line are cut to this many characters before they are measured.
constexpr qsizetype oneLine = 400;

// The first `most` characters of `text`, ending on a whole grapheme, with an ellipsis when cut;
// a shorter text whole. Reads only the beginning, however long the text.
QString head(const QString &text, qsizetype most = oneLine);

} // namespace MeasureCut
