#pragma once

#include <QDateTime>
#include <QString>
#include <QJsonObject>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "connect/accounts/account_page.h"
#include "connect/accounts/account_records.h"

class ClaudeConnect;

// The user's Claude accounts: one card per slot of the pool with the account, its state, weekly
// allowance and request routing, connect, reconnect and remove, and a button to add another
// account while the pool has room. An administrator also picks whose pool to look at and whether
// that seat runs on its own accounts. Linking happens in the link sheet. The page keeps no timer:
// it reads the pool each time it is shown, on refresh and after its writes.
class ClaudeAccountsView : public AccountPage
{
    Q_OBJECT
public:
    explicit ClaudeAccountsView(QWidget *parent = nullptr);

    // Whether the page is offered to this account at all, from the bare pool; false on any failure.
    static QCoro::Task<bool> visible();

    // The pool page of `scope`: the caller's own without one.
    static QString poolPath(const QString &scope);
    // The line under a slot's name: out of quota with its time, not connected, or its plan; then
    // the slot's share of the team's runs.
    static QString subtitle(const ClaudeSlot &slot, const QDateTime &now = QDateTime::currentDateTime());
    // " · " and the share of the team's runs the slot takes, or that it runs every seat; may be empty.
    static QString shareSuffix(const ClaudeSlot &slot);
    // When a walled slot is back: the time alone today, else the day and the time.
    static QString backAt(qint64 seconds, const QDateTime &now = QDateTime::currentDateTime());
    // How many own (not system) slots the pool may hold: at least one.
    static int addLimit(const std::optional<ClaudePool> &pool);
    static int ownSlots(const std::optional<ClaudePool> &pool);

    // Reads the pool of `scope`; of loads that overlap, only the newest one's answer is shown.
    QCoro::Task<> load(QString scope);
    QCoro::Task<> reload() override;
    // Writes, each followed by a reload as the write requires.
    QCoro::Task<> setMode(QString mode);
    // Posts a write about the shown pool (its scope added); a refusal becomes the note.
    QCoro::Task<bool> write(QString path, QJsonObject body);
    QCoro::Task<> setRouting(int slot, QString routing);
    QCoro::Task<> removeAccount(int slot);

    // What a pick in the seat picker does: shows `scope` at once and reads its pool.
    void pickSeat(const QString &scope);

    const std::optional<ClaudePool> &pool() const { return m_pool; }
    const QString &scope() const { return m_scope; }
    std::optional<int> busy() const { return m_busy; }
    ClaudeConnect *sheet() const;

private:
    void take(const Erased &pool) override;
    void fill(QVBoxLayout *column) override;
    QDialog *openSheet(int slot, Done done) override;
    // The routing pickers and the slot spinners follow `busy` without rebuilding the cards.
    void renderBusy();
    // The scope every write names: the shown pool's, else the page's.
    QString writeScope() const;
    QWidget *header() const;
    QWidget *seatPicker(const QList<ClaudeSeat> &seats);
    QWidget *modePicker(const QString &mode);
    QWidget *slotCard(const ClaudeSlot &slot);
    QWidget *addButton();

    std::optional<ClaudePool> m_pool;
    QString m_scope;
    std::optional<int> m_busy;
};
