#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

#include "system/marketing/marketing_records.h"

class QLineEdit;
class QListWidget;
class QPushButton;

// The form that attaches one of the offered devices to a platform, with a few words on what it
// does there. It writes nothing and does not close itself on Save: it hands the pick and the role
// to `save`.
class AttachDeviceSheet : public QDialog
{
    Q_OBJECT
public:
    using Save = std::function<void(const QString &device, const QString &role)>;

    AttachDeviceSheet(QList<MarketingPlatform::Choice> choices, Save save, QWidget *parent = nullptr);

    static QString title();

    // The picked choice's id; empty for none. The first choice is picked as the sheet opens.
    const QString &pick() const { return m_pick; }
    void setPick(const QString &id);
    QString role() const;
    void setRole(const QString &role);
    // While a write of the page runs, Save waits: the sheet stays open with its entries.
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QList<MarketingPlatform::Choice> m_choices;
    Save m_save;
    QString m_pick;
    bool m_busy = false;
    QListWidget *m_list;
    QLineEdit *m_role;
    QPushButton *m_saveButton;
};
