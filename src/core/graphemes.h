#pragma once

#include <QString>

// Counts of user-perceived characters: a letter with its combining marks, an emoji with its
// modifiers and joiners, a CR LF pair each count as one. Every length limit on typed text
// counts with these, never with QString::size().
namespace Graphemes {

qsizetype count(const QString &text);
// The first `n` user-perceived characters of `text`; a shorter text whole.
QString left(const QString &text, qsizetype n);
// `text` cut to at most `most` code units at the end of a character, with "…" after it when
// cut. Only the beginning is read, so a text of megabytes costs what a short one does.
QString shortened(const QString &text, qsizetype most);

} // namespace Graphemes
