#pragma once

#include <QList>

#include "watcher/cards/cyber_machine_column.h"

class CyberMachineCard;
class CyberPage;

// The machines world's cards in feed order, one per machine near the visible part of the page: a
// fleet of thousands costs the cards on screen.
class CyberMachineList : public CyberMachineColumn
{
    Q_OBJECT
public:
    explicit CyberMachineList(CyberPage *page, QWidget *parent = nullptr);

    // The cards that exist now, in feed order.
    QList<CyberMachineCard *> cards() const { return rowsInOrder<CyberMachineCard>(); }

protected:
    QWidget *fillRow(int row, QWidget *reused) override;

private:
    CyberPage *m_page;
};
