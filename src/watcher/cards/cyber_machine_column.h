#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include "kit/lazy_column.h"
#include "watcher/records/cyber_records.h"

// A column of one row per machine, in feed order, for a fleet of any size: only the rows near
// the visible part of the page exist. A machine keeps its row while it stays near, and the row
// takes each new record in place; a subclass makes and fills the rows.
class CyberMachineColumn : public LazyColumn
{
public:
    explicit CyberMachineColumn(QWidget *parent = nullptr);

    void setMachines(QList<CyberMachine> machines);
    const QList<CyberMachine> &machines() const { return m_machines; }
    // Where the row of the machine `deviceId` stands in the column, if the machine is listed.
    QRect placeOf(const QString &deviceId) const;

protected:
    // The row widgets that exist now, in feed order.
    template <typename W> QList<W *> rowsInOrder() const
    {
        QList<W *> out;
        for (QWidget *widget : rowWidgetsInOrder())
            out.append(static_cast<W *>(widget));
        return out;
    }

    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    QList<CyberMachine> m_machines;
    // A row's height follows its machine's whole record.
    RowVersions<CyberMachine> m_versions;
};
