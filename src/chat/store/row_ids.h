#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The list ids of a chat's rows, in order. A stored message's id, "seq:<n>", is held as its
// number and the few others (lanes, messages made on the device) as their text: a long chat's
// ids as strings took about 70 bytes a row, all made afresh at every change of the rows.
class RowIds
{
public:
    RowIds() = default;
    explicit RowIds(const QStringList &ids);

    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QString at(qsizetype i) const;
    QString constFirst() const { return at(0); }
    // The first or the last row with this id; -1 when there is none.
    qsizetype indexOf(const QString &id) const;
    qsizetype lastIndexOf(const QString &id) const;
    RowIds mid(qsizetype pos, qsizetype length = -1) const;
    QStringList toList() const;

    void reserve(qsizetype size) { m_rows.reserve(size); }
    void append(const QString &id);
    // Appends "seq:<seq>".
    void appendSeq(qint64 seq);

    friend bool operator==(const RowIds &a, const RowIds &b) { return a.m_rows == b.m_rows; }
    friend bool operator==(const RowIds &a, const QStringList &b) { return a == RowIds(b); }

private:
    struct Row
    {
        // Above 0 for "seq:<seq>", else the id is `text`.
        qint64 seq = 0;
        QString text;
        bool operator==(const Row &) const = default;
    };
    // The id's row form: "seq:" and a number as QString::number writes one above 0 become the
    // number, so that one id always has one form.
    static Row rowOf(const QString &id);

    QList<Row> m_rows;
};
