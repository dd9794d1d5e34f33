#include "kit/measure_cut.h"

#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace MeasureCut {

QString head(const QString &text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    // Graphemes of the beginning only: finding them in the whole text would read all of it.
    const QString start = text.left(most + 1);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, start);
    graphemes.setPosition(most);
    if (!graphemes.isAtBoundary())
        graphemes.toPreviousBoundary();
    return start.left(std::max<qsizetype>(graphemes.position(), 0)) + u'…';
}

} // namespace MeasureCut
