#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

class QTextCharFormat;

// The marking of a searched phrase inside a found message's text.
namespace SearchMark {

// A span of the text, in UTF-16 units.
struct Range
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Range &) const = default;
};

// Every occurrence of the trimmed query in `text`, ignoring case and diacritics (accents,
// Hebrew points), as whole characters of `text` and never overlapping; none for a blank query.
// The query is one phrase: its words are not looked for on their own.
QList<Range> marked(const QString &text, const QString &query);

// The spans as format ranges of a text layout, each drawn with `format`.
QList<QTextLayout::FormatRange> formats(const QList<Range> &ranges, const QTextCharFormat &format);

} // namespace SearchMark
