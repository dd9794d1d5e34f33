#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "connect/accounts/account_page.h"
#include "connect/accounts/account_records.h"

class CodexConnect;
class QMessageBox;

// The user's ChatGPT (Codex) accounts: one card per slot of the pool with the account, its state
// and weekly allowance, connect, reconnect and remove, and a button to add another account.
// Linking happens in the link sheet. The page keeps no timer: it reads the pool again when it
// first shows, when the app becomes active again, when the sheet closes, after a link and after
// a removal.
class CodexAccountsView : public AccountPage
{
    Q_OBJECT
public:
    explicit CodexAccountsView(QWidget *parent = nullptr);

    // Whether the page is offered to this account at all; false on any failure.
    static QCoro::Task<bool> visible();

    // The slot's state line: a needed reconnection, then a sign-in in progress, then a usage
    // limit, then not connected, then its plan and "Connected".
    static QString accountStatus(const ClaudeSlot &slot, const QList<CodexLogin> &pending);
    // The slot's name: its e-mail, else "System account", else "Account" and its number.
    static QString accountName(const ClaudeSlot &slot);
    // The pending sign-in that the sheet for `slot` resumes: for 0 (the add button) the first of
    // any slot, else the first of that slot.
    static std::optional<CodexLogin> pendingFor(int slot, const QList<CodexLogin> &pending);

    // Reads the pool; of loads that overlap, only the newest one's answer is shown.
    QCoro::Task<> load();
    QCoro::Task<> reload() override;
    // Removes the account in slot `slot`, then reads the pool again.
    QCoro::Task<> remove(int slot);

    const std::optional<CodexPool> &pool() const { return m_pool; }
    CodexConnect *sheet() const;
    QMessageBox *confirmation() const;

    // Asks whether to remove the slot's account (what a remove button does).
    void confirmRemoval(const ClaudeSlot &slot);

private:
    void take(const Erased &pool) override;
    void fill(QVBoxLayout *column) override;
    QDialog *openSheet(int slot, Done done) override;
    // Closed by any means: the pool is read again.
    void sheetClosed() override;
    QWidget *header(const CodexPool &pool) const;
    QWidget *slotCard(const ClaudeSlot &slot, const QList<CodexLogin> &pending);

    std::optional<CodexPool> m_pool;
    std::optional<ClaudeSlot> m_removing;
    QPointer<QMessageBox> m_confirmation;
};
