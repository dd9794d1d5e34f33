/*
 * Keeps a list of row ids compactly: "seq:" followed by a plain positive number is held as the
 * number alone, any other id as its text. rowOf() decides which for ids given as text, and at()
 * rebuilds the same text. Searches convert the id sought the same way, then compare rows.
 */
#include "chat/store/row_ids.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Ids of 18 figures and fewer are numbers; longer ones (none the service gives) stay text.
constexpr qsizetype mostFigures = 18;
constexpr qint64 firstTooLong = 1'000'000'000'000'000'000;

} // namespace

RowIds::RowIds(const QStringList &ids)
{
    m_rows.reserve(ids.size());
    for (const QString &id : ids)
        append(id);
}

QString RowIds::at(qsizetype i) const
{
    const Row &row = m_rows.at(i);
    return row.seq > 0 ? u"seq:"_s + QString::number(row.seq) : row.text;
}

RowIds::Row RowIds::rowOf(const QString &id)
{
    const QStringView digits = QStringView(id).mid(4);
    // A leading zero stays text: "seq:007" held as 7 would come back as "seq:7".
    if (!id.startsWith(u"seq:") || digits.isEmpty() || digits.size() > mostFigures || digits.front() == u'0')
        return {0, id};
    if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {0, id};
    return {digits.toLongLong(), {}};
}

// One id has one row form, so rows compare as their ids do.
qsizetype RowIds::indexOf(const QString &id) const
{
    return m_rows.indexOf(rowOf(id));
}

qsizetype RowIds::lastIndexOf(const QString &id) const
{
    return m_rows.lastIndexOf(rowOf(id));
}

RowIds RowIds::mid(qsizetype pos, qsizetype length) const
{
    RowIds part;
    part.m_rows = m_rows.mid(pos, length);
    return part;
}

QStringList RowIds::toList() const
{
    QStringList ids;
    ids.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        ids.append(at(i));
    return ids;
}

void RowIds::append(const QString &id)
{
    m_rows.append(rowOf(id));
}

void RowIds::appendSeq(qint64 seq)
{
    // Zero, negative and 19-figure numbers end up as text rows, since a row's seq of 0 marks text.
    m_rows.append(seq > 0 && seq < firstTooLong ? Row {seq, {}} : rowOf(u"seq:"_s + QString::number(seq)));
}
