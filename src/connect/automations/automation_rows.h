#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include "connect/automations/automation_records.h"
#include "connect/automations/automation_writes.h"
#include "kit/lazy_column.h"

class Act;
class ToneButton;

// What a row of the automations page reaches on its page: the write runner whose busy keys keep
// the row's controls inactive, the writes its controls start, and the delete confirmation.
struct AutomationRowHost
{
    Act *act = nullptr;
    AutomationWrites *writes = nullptr;
    std::function<void(const AutomationDoomed &)> doom;
};

// The cards of the automations page, each drawn from one record and holding no state of its own.
// A control that runs under a busy key carries that key; follow() brings every such control under
// a widget in line with the runner.
namespace AutomationCards {

QWidget *own(const AutomationsFeed::Auto &record, const AutomationRowHost &host);
QWidget *schedule(const AutomationsFeed::Schedule &record, const AutomationRowHost &host);
QWidget *oneOff(const AutomationsFeed::OneOff &record, const AutomationRowHost &host);
QWidget *suggestion(const AutomationsFeed::Recommendation &record, const AutomationRowHost &host);
QWidget *archived(const AutomationsArchive::Row &row);
QWidget *systemJob(const AutomationsFeed::SystemJob &job);
// The System tab's title and the line saying who sees it.
QWidget *systemHeader();

// "Delete": asks the page to confirm; inactive while "del-<id>" is busy.
ToneButton *deleteButton(const QString &id, const QString &name, bool system, const AutomationRowHost &host);

// Makes every keyed control under `root` inactive exactly while its key is busy.
void follow(QWidget *root, const Act *act);

// The system jobs' own texts: the Hebrew fields in Hebrew, else the English twins where sent.
QString chosen(const QString &hebrew, const std::optional<QString> &english);
std::optional<QString> chosen(const std::optional<QString> &hebrew, const std::optional<QString> &english);

} // namespace AutomationCards

// One tab's list: only the cards near the visible part exist.
class AutomationRows : public LazyColumn
{
    Q_OBJECT
public:
    struct Row
    {
        QString key; // the card's identity, also its objectName
        size_t hash = 0; // of what the card's height depends on
        std::function<QWidget *()> make;
        // Everything the card draws (its record): a holder that shows an equal one keeps its card.
        // Empty: drawn anew at every fill.
        QVariant look;
    };

    explicit AutomationRows(const Act *act, QWidget *parent = nullptr);

    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }
    QStringList keys() const;
    // The card of the row known by `key` while it exists.
    QWidget *card(const QString &key) const;
    // Controls follow the runner's busy keys again.
    void followAct();

protected:
    int rowCount() const override;
    QString rowKey(int row) const override;
    size_t rowHash(int row) const override;
    QWidget *fillRow(int row, QWidget *reused) override;
    int measureRow(const QWidget *widget, int row, int width) const override;

private:
    const Act *m_act;
    QList<Row> m_rows;
};
