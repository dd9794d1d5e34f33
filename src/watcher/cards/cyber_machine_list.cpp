#include "watcher/cards/cyber_machine_list.h"

#include "watcher/cards/cyber_machine_card.h"

using namespace Qt::StringLiterals;

CyberMachineList::CyberMachineList(CyberPage *page, QWidget *parent)
    : LazyColumn(parent)
    , m_page(page)
{
    setObjectName(u"cyber.machines.list"_s);
    setSpacing(12);
    setFirstGuess(260);
}

void CyberMachineList::setMachines(const QList<CyberMachine> &machines)
{
    QHash<QString, CyberMachine> shown;
    shown.reserve(machines.size());
    for (const CyberMachine &machine : machines) {
        const auto before = m_before.constFind(machine.deviceId);
        if (before == m_before.cend() || !(*before == machine))
            ++m_versions[machine.deviceId];
        shown.insert(machine.deviceId, machine);
    }
    for (auto it = m_versions.begin(); it != m_versions.end();)
        it = shown.contains(it.key()) ? std::next(it) : m_versions.erase(it);
    m_before = std::move(shown);
    m_machines = machines;
    reload();
}

QList<CyberMachineCard *> CyberMachineList::cards() const
{
    QList<CyberMachineCard *> out;
    for (QWidget *widget : rowWidgetsInOrder())
        out.append(static_cast<CyberMachineCard *>(widget));
    return out;
}

QRect CyberMachineList::placeOf(const QString &deviceId) const
{
    for (int row = 0; row < m_machines.size(); ++row) {
        if (m_machines.at(row).deviceId == deviceId)
            return rowRect(row);
    }
    return {};
}

int CyberMachineList::rowCount() const
{
    return int(m_machines.size());
}

QString CyberMachineList::rowKey(int row) const
{
    return m_machines.at(row).deviceId;
}

size_t CyberMachineList::rowHash(int row) const
{
    const QString &id = m_machines.at(row).deviceId;
    return qHashMulti(0, id, m_versions.value(id));
}

QWidget *CyberMachineList::fillRow(int row, QWidget *reused)
{
    auto *card = reused ? static_cast<CyberMachineCard *>(reused)
                        : new CyberMachineCard(m_page, CyberMachine(), this);
    card->refresh(m_machines.at(row));
    return card;
}

int CyberMachineList::measureRow(const QWidget *widget, int, int width) const
{
    const int height = widget->heightForWidth(width);
    return height >= 0 ? height : widget->sizeHint().height();
}
