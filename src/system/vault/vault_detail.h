#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

#include "system/vault/vault_item.h"

class QDialog;
class QLabel;
class QVBoxLayout;
class VaultStore;

// The page of one vault item: header, field rows with reveal and copy, the signature card, Edit,
// delete and make primary. Secret values are asked of the service only when needed and live in
// this page alone; the page closes as soon as the vault locks, taking them with it. Main thread.
class VaultDetail : public QWidget
{
    Q_OBJECT
public:
    VaultDetail(VaultStore &store, VaultItem item, std::function<void()> close, QWidget *parent = nullptr);
    ~VaultDetail() override;

    // The fields shown for `item`: its kind's (a note's for an unknown kind) without the title, a
    // secret one only when `has` names it, a plain one only when its value is not empty.
    static QList<VaultField> rows(const VaultItem &item);

    const VaultItem &item() const { return m_item; }
    const std::optional<VaultItem> &revealed() const { return m_revealed; }
    const QSet<QString> &shown() const { return m_shown; }
    const QImage &ink() const { return m_ink; }
    const QString &note() const { return m_note; }
    VaultKind kind() const { return m_item.shownKind(); }

    // Reveals the item once; a failure changes nothing.
    QCoro::Task<> fetch();
    // The eye of a secret field: reveals, then shows or hides the value.
    QCoro::Task<> toggle(QString key);
    // Copies a field's value (a secret one after revealing) to the clipboard.
    QCoro::Task<> copyField(QString key);
    // Reveals, then opens the editor sheet on the revealed item (the page's own when none).
    QCoro::Task<> edit();
    QCoro::Task<> makePrimary();
    // Deletes the item and closes the page; a refusal keeps the page and says why.
    QCoro::Task<> deleteItem();
    // Asks first, then deletes.
    void askDelete();
    // The action that removes this page, given by whoever shows it.
    void setClose(std::function<void()> close) { m_close = std::move(close); }
    // What the editor calls with the item the service saved.
    void saved(const VaultItem &item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void closeNow();
    void setNote(QString text, bool failed);
    QWidget *header();
    QWidget *signatureCard();
    QWidget *fieldRow(const VaultField &field);

    VaultStore &m_store;
    VaultItem m_item;
    std::function<void()> m_close;
    std::optional<VaultItem> m_revealed;
    QImage m_ink;
    QSet<QString> m_shown;
    QString m_note;
    bool m_noteFailed = false;
    bool m_closed = false;
    QPointer<QDialog> m_sheet;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
};
