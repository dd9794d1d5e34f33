#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "kit/lazy_column.h"
#include "watcher/records/cyber_records.h"

class CyberMachineCard;
class CyberPage;

// The machines world's cards in feed order, one per machine near the visible part of the page: a
// fleet of thousands costs the cards on screen. A machine keeps its card while it stays near, and
// the card takes each new record in place.
class CyberMachineList : public LazyColumn
{
    Q_OBJECT
public:
    explicit CyberMachineList(CyberPage *page, QWidget *parent = nullptr);

    void setMachines(const QList<CyberMachine> &machines);
    const QList<CyberMachine> &machines() const { return m_machines; }
    // The cards that exist now, in feed order.
    QList<CyberMachineCard *> cards() const;
    // Where the card of the machine `deviceId` stands in the list, if the machine is listed.
    QRect placeOf(const QString &deviceId) const;

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    CyberPage *m_page;
    QList<CyberMachine> m_machines;
    // A machine's height follows its whole record: a new record is a new version.
    QHash<QString, CyberMachine> m_before;
    QHash<QString, quint64> m_versions;
};
