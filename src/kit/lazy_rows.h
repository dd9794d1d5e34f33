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
        std::function<QWidget *()> make;
        // The row's height before it was ever measured; 0 takes the measured rows as the guess.
        int guess = 0;
    };

    explicit LazyRows(QWidget *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }
    QStringList keys() const;
    using LazyColumn::setFirstGuess;
    using LazyColumn::setSpacing;
    // The widget the row known by `key` made, while it exists.
    QWidget *made(const QString &key) const;

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int estimateRow(int row, int width) const override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    QList<Row> m_rows;
};
