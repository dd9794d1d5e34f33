#pragma once

#include <QHash>
#include <QString>

#include <functional>

#include "kit/lazy_column.h"

// The rows of a section that may run to thousands (versions, events, log entries): only those
// near the visible part exist, each with a divider under it.
class LoopRows : public LazyColumn
{
    Q_OBJECT
public:
    using Make = std::function<QWidget *(int row)>;
    using Key = std::function<QString(int row)>;
    using Hash = std::function<size_t(int row)>;

    LoopRows(int count, Key key, Make make, Hash hash, QWidget *parent = nullptr);

    // Row `row` shows new content (its height may change).
    void changed(int row);

protected:
    int rowCount() const override { return m_count; }
    QString rowKey(int row) const override { return m_key(row); }
    size_t rowHash(int row) const override { return m_hash(row); }
    int measureRow(const QWidget *widget, int row, int width) const override;
    QWidget *fillRow(int row, QWidget *reused) override;

private:
    int m_count;
    Key m_key;
    Make m_make;
    Hash m_hash;
    // By key, how often the row was changed: a slot that made the row at its present version keeps it.
    QHash<QString, int> m_versions;
};
