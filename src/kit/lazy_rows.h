#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "kit/lazy_column.h"

// A lazy column of rows that each know how to make their widget: only the rows near the visible
// part of the enclosing scroll area are made. A row whose key and hash are unchanged keeps its
// widget across setRows (and its measured height); a changed one is made anew, the focus passing
// to the part of the new widget with the same name.
class LazyRows : public LazyColumn
{
    Q_OBJECT
public:
    struct Row
    {
        QString key; // the row's identity, also the objectName of its holder
        size_t hash = 0; // of what the row's height depends on
        std::function<QWidget *()> make; // empty: the column's maker makes it

        // The row's height before it was ever measured; 0 takes the measured rows as the guess.
        int guess = 0;
    };

    explicit LazyRows(QWidget *parent = nullptr);

    void setRows(QList<Row> rows);
    // The same with one maker for the rows whose own `make` is empty, given the row's place: a
    // list of thousands holds one function, not one per row.
    void setRows(QList<Row> rows, std::function<QWidget *(int row)> make);
    // The same rows again: those near sight are measured and placed anew (a card grew or shrank,
    // the column moved in its page), their widgets kept.
    void remeasure();
    // The rows of a list by position: `key`, `hash` and `make` are asked for rows 0 to count - 1,
    // `make` only once the row comes into view.
    static QList<Row> byPosition(int count, const std::function<QString(int row)> &key,
        const std::function<size_t(int row)> &hash, const std::function<QWidget *(int row)> &make);
    const QList<Row> &rows() const { return m_rows; }
    QStringList keys() const;
    using LazyColumn::setFirstGuess;
    using LazyColumn::setSpacing;
    // The widget the row known by `key` made, while it exists.
    QWidget *made(const QString &key) const;
    // For rows whose widget shows more than their key and hash say (its place in the list, a time
    // read from the clock): each setRows makes the rows on screen anew, unchanged ones too; between
    // two setRows a row keeps its widget as ever.
    void setRemakeOnSetRows(bool remake) { m_remakeOnSetRows = remake; }

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int estimateRow(int row, int width) const override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    QList<Row> m_rows;
    std::function<QWidget *(int row)> m_make;
    bool m_remakeOnSetRows = false;
    quint64 m_setRowsCount = 0;
};
