/*
 * Gives each row near the view a machine card, where a reused card and a new one, which starts
 * from an empty record, are both filled by the same refresh.
 */
#include "watcher/cards/cyber_machine_list.h"

#include "watcher/cards/cyber_machine_card.h"

using namespace Qt::StringLiterals;

CyberMachineList::CyberMachineList(CyberPage *page, QWidget *parent)
    : CyberMachineColumn(parent)
    , m_page(page)
{
    setObjectName(u"cyber.machines.list"_s);
    setFirstGuess(260);
}

QWidget *CyberMachineList::fillRow(int row, QWidget *reused)
{
    auto *card = reused ? static_cast<CyberMachineCard *>(reused)
                        : new CyberMachineCard(m_page, CyberMachine(), this);
    card->refresh(machines().at(row));
    return card;
}
