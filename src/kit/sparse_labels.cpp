/*
 * Picks label positions and blanks the other texts; the list keeps its length, so indices still
 * match.
 */
#include "kit/sparse_labels.h"

namespace SparseLabels {

QList<qsizetype> positions(qsizetype count)
{
    QList<qsizetype> out;
    for (qsizetype p = 0; p < count; ++p) {
        // Count 8 gives 1, 4, 7; count 9 adds 8.
        if (p % 3 == 1 || p == count - 1)
            out.append(p);
    }
    return out;
}

QStringList thinned(const QStringList &labels)
{
    QStringList out(labels.size(), QString());
    for (const qsizetype p : positions(labels.size()))
        out[p] = labels.at(p);
    return out;
}

} // namespace SparseLabels
