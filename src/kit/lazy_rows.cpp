#include "kit/lazy_rows.h"

#include <QVBoxLayout>

#include <utility>

LazyRows::LazyRows(QWidget *parent)
    : LazyColumn(parent)
{ }

void LazyRows::setRows(QList<Row> rows)
{
    m_rows = std::move(rows);
    reload();
}

QWidget *LazyRows::made(const QString &key) const
{
    const QWidget *holder = rowWidget(key);
    if (!holder)
        return nullptr;
    const QList<QWidget *> inside = holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return inside.isEmpty() ? nullptr : inside.first();
}

int LazyRows::rowCount() const
{
    return int(m_rows.size());
}

QString LazyRows::rowKey(int row) const
{
    return m_rows.at(row).key;
}

size_t LazyRows::rowHash(int row) const
{
    return m_rows.at(row).hash;
}

int LazyRows::measureRow(const QWidget *widget, int, int width) const
{
    // A row without wrapping text has no height for a width of its own.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

QWidget *LazyRows::fillRow(int row, QWidget *reused)
{
    QWidget *holder = reused;
    if (!holder) {
        holder = new QWidget(this);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins({});
    }
    // Rows are filled while the column places them, never from a row's own handler, so the widget
    // shown before can go at once.
    for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    const Row &entry = m_rows.at(row);
    holder->setObjectName(entry.key);
    QWidget *widget = entry.make();
    holder->layout()->addWidget(widget);
    // Shown now rather than on the next turn, so that its height is measured with it.
    widget->show();
    return holder;
}
