#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "kit/lazy_column.h"

// A page's column of cards made from records, of any length: only the cards in or near the
// visible part of the scroll area exist, each made again from its record when it comes into view.
class BuiltRows : public LazyColumn
{
    Q_OBJECT
public:
    struct Row
    {
        QString key; // the card's identity, also the objectName of its holder
        size_t hash = 0; // of what the card's height depends on
        std::function<QWidget *()> make;
        // The card's height before it was ever measured; 0 takes the measured rows as the guess.
        int guess = 0;
    };

    explicit BuiltRows(int spacing, QWidget *parent = nullptr);

    void setRows(QList<Row> rows);
    QStringList keys() const;
    // The card of the row known by `key` while it exists.
    QWidget *card(const QString &key) const;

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
