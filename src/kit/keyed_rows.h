#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

#include "kit/lazy_column.h"

// keyedColumn for a list that may run to thousands: one widget per row near the visible part of
// the enclosing scroll area, kept by key while the row stays and given its row again whenever it
// is placed, so a poll that changed one row costs the rows on screen. `hashOf` covers what a
// row's height depends on; an unchanged hash keeps the height measured for the row.
template <typename W, typename Row> class KeyedRows : public LazyColumn
{
public:
    using KeyOf = std::function<QString(const Row &row)>;
    using HashOf = std::function<size_t(const Row &row)>;
    using Make = std::function<W *()>;
    using Give = std::function<void(W *widget, const Row &row)>;

    KeyedRows(KeyOf keyOf, HashOf hashOf, Make make, Give give, QWidget *parent = nullptr)
        : LazyColumn(parent)
        , m_keyOf(std::move(keyOf))
        , m_hashOf(std::move(hashOf))
        , m_make(std::move(make))
        , m_give(std::move(give))
    { }

    void setRows(QList<Row> rows)
    {
        m_rows = std::move(rows);
        reload();
    }
    const QList<Row> &rows() const { return m_rows; }
    // The widgets that exist now, in the order their rows stand.
    QList<W *> widgets() const
    {
        QList<W *> out;
        for (QWidget *widget : rowWidgetsInOrder())
            out.append(static_cast<W *>(widget));
        return out;
    }
    using LazyColumn::setFirstGuess;
    using LazyColumn::setPadding;
    using LazyColumn::setSpacing;

protected:
    int rowCount() const override { return int(m_rows.size()); }
    QString rowKey(int row) const override { return m_keyOf(m_rows.at(row)); }
    size_t rowHash(int row) const override { return m_hashOf(m_rows.at(row)); }
    QWidget *fillRow(int row, QWidget *reused) override
    {
        W *widget = reused ? static_cast<W *>(reused) : m_make();
        m_give(widget, m_rows.at(row));
        // A widget set aside loses its name; one given the same row again may not name itself anew.
        static constexpr const char *named = "keyedRowName";
        if (widget->objectName().isEmpty())
            widget->setObjectName(widget->property(named).toString());
        widget->setProperty(named, widget->objectName());
        return widget;
    }
    int measureRow(const QWidget *widget, int, int width) const override
    {
        return naturalHeight(widget, width);
    }

private:
    QList<Row> m_rows;
    KeyOf m_keyOf;
    HashOf m_hashOf;
    Make m_make;
    Give m_give;
};
