#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

// While it lives, a widget shown in `column` lays out none of the widgets around it: Qt lays out
// the column's widget and every one around it on screen at each child it shows, which would have
// a page given hundreds of new widgets laid out once per widget. When it ends they are laid out
// once, as after a single show; the focus and the widgets' visibility are left alone.
class ColumnBatch
{
public:
    explicit ColumnBatch(QLayout *column);
    ~ColumnBatch();
    ColumnBatch(const ColumnBatch &) = delete;
    ColumnBatch &operator=(const ColumnBatch &) = delete;

private:
    QList<QPointer<QLayout>> m_paused;
};

// Lays out one widget per row of a list that a poll sends again and again: a row keeps the
// widget it had by key (a key sent twice keeps a widget for each), new rows get a widget from
// `make`, every widget is given its row through `give`, and widgets whose rows are gone are
// removed. The column is reordered only when the order changed, and the page is laid out once,
// not once per widget shown or drawn anew. The column holds nothing but these widgets.
template <typename W, typename Row, typename KeyOfWidget, typename KeyOfRow, typename Make, typename Give>
QList<W *> keyedColumn(QBoxLayout *column, const QList<W *> &shown, const QList<Row> &rows,
    KeyOfWidget widgetKey, KeyOfRow rowKey, Make make, Give give)
{
    // Cards drawn anew, shown and reordered lay the page out once, when all are in place.
    const ColumnBatch batch(column);
    QHash<QString, QList<W *>> spare;
    for (W *widget : shown)
        spare[widgetKey(widget)].append(widget);
    QList<W *> widgets;
    widgets.reserve(rows.size());
    for (const Row &row : rows) {
        W *widget = nullptr;
        const auto found = spare.find(rowKey(row));
        if (found != spare.end() && !found->isEmpty())
            widget = found->takeFirst();
        else
            widget = make();
        give(widget, row);
        widgets.append(widget);
    }
    for (const QList<W *> &left : std::as_const(spare)) {
        for (W *widget : left) {
            column->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
    }
    bool same = widgets.size() == column->count();
    for (qsizetype i = 0; same && i < widgets.size(); ++i)
        same = column->itemAt(int(i))->widget() == widgets.at(i);
    if (!same) {
        for (W *widget : std::as_const(widgets))
            column->removeWidget(widget);
        // A new widget takes the column's width before it is shown: laid out at once at the size
        // the page will give it, not at its first size and then again.
        const int width = column->contentsRect().width();
        for (W *widget : std::as_const(widgets)) {
            column->addWidget(widget);
            // In a column that is not on screen a widget comes up with the column, laid out then at
            // the column's size; shown now, it would be laid out at once at whatever size it has.
            if (const QWidget *plain = widget; plain->isVisibleTo(column->parentWidget()))
                continue;
            if (const QWidget *plain = widget; plain->isHidden() && width > 0)
                widget->resize(width,
                    plain->hasHeightForWidth() ? plain->heightForWidth(width) : plain->sizeHint().height());
            widget->show();
        }
    }
    return widgets;
}
