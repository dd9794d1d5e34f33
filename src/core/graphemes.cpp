/*
 * Walks Qt's grapheme boundaries to count characters or to cut text without splitting one.
 */
#include "graphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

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
    // Taking fewer than n means the finder ran out and left -1 in `end`, so the text is returned
    // whole.
    return taken < n ? text : text.left(end);
}

QString shortened(const QString &text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    // One unit past the limit shows whether a character continues across the cut: with `most` 1,
    // "e" plus a combining accent falls back to 0, leaving only "…".
    const QString head = text.left(std::max<qsizetype>(most, 0) + 1);
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, head);
    boundaries.setPosition(std::max<qsizetype>(most, 0));
    if (!boundaries.isAtBoundary())
        boundaries.toPreviousBoundary();
    return head.left(std::max<qsizetype>(boundaries.position(), 0)) + u'…';
}

} // namespace Graphemes
