#pragma once

#include <QList>
#include <QStringList>

// Which categories of a long daily chart get a label: every third from the second (positions
// p with p mod 3 = 1, counted from 0), and the last, so the newest day is always named.
namespace SparseLabels {

QList<qsizetype> positions(qsizetype count);
// `labels` with every text off those positions emptied (a chart draws no label for an empty one).
QStringList thinned(const QStringList &labels);

} // namespace SparseLabels
