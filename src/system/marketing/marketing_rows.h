#pragma once

#include <QString>

#include <functional>

#include "kit/lazy_column.h"

// The rows of a marketing list that may run to thousands (a device's waiting line, its session
// log): only those near the visible part exist. A row is rebuilt inside its slot when it is
// placed, so a reply that changed one row costs the rows on screen, not the list.
class MarketingRows final : public LazyColumn
{
    Q_OBJECT
public:
    using Make = std::function<QWidget *(int row)>;
    using Key = std::function<QString(int row)>;
    using Hash = std::function<size_t(int row)>;

    MarketingRows(int spacing, int guess, Key key, Make make, Hash hash, QWidget *parent = nullptr);

    // The list was replaced by one of `count` rows.
    void setCount(int count);
    int count() const { return m_count; }

protected:
    int rowCount() const override { return m_count; }
    QString rowKey(int row) const override { return m_key(row); }
    size_t rowHash(int row) const override { return m_hash(row); }
    int measureRow(const QWidget *widget, int row, int width) const override;
    QWidget *fillRow(int row, QWidget *reused) override;

private:
    int m_count = 0;
    Key m_key;
    Make m_make;
    Hash m_hash;
};
