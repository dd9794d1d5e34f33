#pragma once

#include <QString>
#include <QStringView>

class QFont;

// What a widget measures of a text it can show only in part: shaping costs as much as the text is
// long, and a label of one line or a few never shows more than its beginning. Every text widget
// of the kit cuts what it lays out here, so none shapes a megabyte to show a few lines of it.
namespace MeasureCut {

// Texts on one line are cut to this many characters before they are measured.
constexpr qsizetype oneLine = 400;
// What a text that takes as many lines as it needs lays out at most: a few thousand pixels of
// lines at the widths pages give it, more than a window shows at once.
constexpr qsizetype tallest = 12000;

// The first `most` characters of `text`, ending on a whole grapheme, with an ellipsis when cut
// and the isolates the cut left open closed after it; a shorter text whole. Reads only the
// beginning, however long the text.
QString head(const QString &text, qsizetype most = oneLine);

// The most characters `lines` lines `width` wide can show in `font`: no character is narrower
// than the font's narrowest, and twice that many allow for marks that take no width; `tallest`
// for no limit (`lines` 0 or less).
qsizetype fitting(const QFont &font, qreal width, int lines);

// `text` cut to what `lines` lines `width` wide can show in `font` (see fitting).
QString shown(const QString &text, const QFont &font, qreal width, int lines);

// Whether `text` fits one line `width` wide, measuring no more of it than such a line can hold.
bool fitsOneLine(const QString &text, const QFont &font, int width);

// The width a text on one line asks for: its own advance when it fits in `widest` pixels of
// `font`, else `widest`, measuring no more of it than such a line can hold.
int oneLineWidth(const QString &text, const QFont &font, int widest);
// The same, up to `columns` average characters of `font`.
int hintWidth(const QString &text, const QFont &font, int columns);

// How many lines the first `most` characters of `text` are taken to need wrapped at `width`,
// laying none of it out: each line break starts a line, and every character is `average` wide
// (a font's average character width). What a list answers for a long row not laid out yet.
qsizetype guessedLines(QStringView text, qreal average, qreal width, qsizetype most = tallest);

} // namespace MeasureCut
