#include "kit/lazy_rows.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr const char *hashProperty = "lazyRowHash";
constexpr const char *setRowsProperty = "lazyRowSetRows";

} // namespace

LazyRows::LazyRows(QWidget *parent)
    : LazyColumn(parent)
{ }

void LazyRows::setRows(QList<Row> rows)
{
    setRows(std::move(rows), {});
}

void LazyRows::setRows(QList<Row> rows, std::function<QWidget *(int row)> make)
{
    m_rows = std::move(rows);
    m_make = std::move(make);
    ++m_setRowsCount;
    reload();
}

void LazyRows::remeasure()
{
    reload();
}

QList<LazyRows::Row> LazyRows::byPosition(int count, const std::function<QString(int row)> &key,
    const std::function<size_t(int row)> &hash, const std::function<QWidget *(int row)> &make)
{
    QList<Row> rows;
    rows.reserve(std::max(count, 0));
    for (int row = 0; row < count; ++row)
        rows.append({key(row), hash(row), [make, row] { return make(row); }});
    return rows;
}

QStringList LazyRows::keys() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out.append(row.key);
    return out;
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

int LazyRows::estimateRow(int row, int) const
{
    const int guess = m_rows.at(row).guess;
    return guess > 0 ? guess : -1;
}

int LazyRows::measureRow(const QWidget *widget, int, int width) const
{
    // A row without wrapping text has no height for a width of its own.
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}

QWidget *LazyRows::fillRow(int row, QWidget *reused)
{
    const Row &entry = m_rows.at(row);
    // The row shown there already, unchanged: its widget stays as it is (its focus, its state).
    if (reused && reused->objectName() == entry.key && reused->property(hashProperty).isValid()
        && reused->property(hashProperty).toULongLong() == qulonglong(entry.hash)
        && (!m_remakeOnSetRows || reused->property(setRowsProperty).toULongLong() == m_setRowsCount))
        return reused;
    QWidget *holder = reused;
    if (!holder) {
        holder = new QWidget(this);
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins({});
    }
    // The part that has the keyboard's focus, by name: its namesake in the new widget takes it over,
    // so a row drawn anew under the user's key press keeps the focus.
    QString focused;
    if (QWidget *focus = QApplication::focusWidget();
        focus && holder->isAncestorOf(focus) && holder->objectName() == entry.key)
        focused = focus->objectName();
    // Rows are filled while the column places them, never from a row's own handler, so the widget
    // shown before can go at once.
    for (QWidget *old : holder->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    holder->setObjectName(entry.key);
    holder->setProperty(hashProperty, qulonglong(entry.hash));
    holder->setProperty(setRowsProperty, qulonglong(m_setRowsCount));
    QWidget *widget = entry.make ? entry.make() : m_make(row);
    holder->layout()->addWidget(widget);
    // Shown now rather than on the next turn, so that its height is measured with it.
    widget->show();
    if (!focused.isEmpty()) {
        if (QWidget *heir = widget->findChild<QWidget *>(focused))
            heir->setFocus(Qt::OtherFocusReason);
    }
    return holder;
}
