#include "decisions/cards/built_rows.h"

#include <QLayout>
#include <QVBoxLayout>

BuiltRows::BuiltRows(int spacing, QWidget *parent)
    : LazyColumn(parent)
{
    setSpacing(spacing);
    setFirstGuess(120);
}

void BuiltRows::setRows(QList<Row> rows)
{
    m_rows = std::move(rows);
    reload();
}

QStringList BuiltRows::keys() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.append(row.key);
    return out;
}

QWidget *BuiltRows::card(const QString &key) const
{
    QWidget *holder = rowWidget(key);
    if (!holder || !holder->layout() || holder->layout()->count() == 0)
        return nullptr;
    return holder->layout()->itemAt(0)->widget();
}

int BuiltRows::rowCount() const
{
    return int(m_rows.size());
}

QString BuiltRows::rowKey(int row) const
{
    return m_rows.at(row).key;
}

size_t BuiltRows::rowHash(int row) const
{
    return m_rows.at(row).hash;
}

int BuiltRows::estimateRow(int row, int) const
{
    const int guess = m_rows.at(row).guess;
    return guess > 0 ? guess : -1;
}

int BuiltRows::measureRow(const QWidget *widget, int, int width) const
{
    // A card without wrapping text has no height for a width of its own.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

QWidget *BuiltRows::fillRow(int row, QWidget *reused)
{
    QWidget *holder = reused;
    if (!holder) {
        holder = new QWidget(this);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins({});
    }
    // The card shown before goes; rows are filled while the column places them, never from a
    // card's own handler.
    for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    const Row &entry = m_rows.at(row);
    holder->setObjectName(entry.key);
    QWidget *card = entry.make();
    holder->layout()->addWidget(card);
    // Shown now rather than on the next turn, so that its height is measured with it.
    card->show();
    return holder;
}
