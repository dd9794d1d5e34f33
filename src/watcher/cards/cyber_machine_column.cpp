/*
 * Holds the machine records behind a lazy column and answers its questions about rows by device
 * id, so a row belongs to its machine even when the feed order changes.
 */
#include "watcher/cards/cyber_machine_column.h"

CyberMachineColumn::CyberMachineColumn(QWidget *parent)
    : LazyColumn(parent)
{
    setSpacing(12);
}

void CyberMachineColumn::setMachines(QList<CyberMachine> machines)
{
    // The versions read the list before the next line moves it away, and rowHash answers from them
    // by device id.
    m_versions.take(machines, [](const CyberMachine &machine) { return machine.deviceId; });
    m_machines = std::move(machines);
    reload();
}

QRect CyberMachineColumn::placeOf(const QString &deviceId) const
{
    for (int row = 0; row < m_machines.size(); ++row) {
        if (m_machines.at(row).deviceId == deviceId)
            return rowRect(row);
    }
    return {};
}

int CyberMachineColumn::rowCount() const
{
    return int(m_machines.size());
}

QString CyberMachineColumn::rowKey(int row) const
{
    return m_machines.at(row).deviceId;
}

size_t CyberMachineColumn::rowHash(int row) const
{
    return m_versions.hash(m_machines.at(row).deviceId);
}

int CyberMachineColumn::measureRow(const QWidget *widget, int, int width) const
{
    return naturalHeight(widget, width);
}
