#include "graphemes.h"

#include <QTextBoundaryFinder>

namespace Graphemes {

qsizetype count(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at the boundary before the first character; each step reaches the end
    // of one more.
    while (boundaries.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString left(const QString &text, qsizetype n)
{
    if (n <= 0)
        return {};
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype end = 0;
    while (taken < n && (end = boundaries.toNextBoundary()) >= 0)
        ++taken;
    return taken < n ? text : text.left(end);
}

} // namespace Graphemes
