#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "kit/lazy_column.h"
#include "system/calls/calls_record.h"

// The call rows of the calls page: only the rows near the visible part exist as widgets, so a
// list of thousands of calls costs what a screenful does. A row is a button "calls.row.<id>".
class CallsRows final : public LazyColumn
{
    Q_OBJECT
public:
    explicit CallsRows(QWidget *parent = nullptr);

    // Rows that show the same calls as before keep their widgets and heights.
    void setCalls(QList<CallsPayload::Row> calls);
    const QList<CallsPayload::Row> &calls() const { return m_calls; }
    // Pressing a row.
    std::function<void(const CallsPayload::Row &row)> opened;

    using LazyColumn::rowWidget;
    using LazyColumn::rowWidgets;

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int estimateRow(int row, int width) const override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    QList<CallsPayload::Row> m_calls;
};
