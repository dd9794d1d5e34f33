#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

#include "connect/accounts/account_records.h"

class CodeText;
class QLabel;
class QWidget;
class ToneButton;

// The sheet that links one ChatGPT account into a slot of the Codex pool by the provider's device
// code: the service starts a sign-in, the sheet shows its one-time code and the provider's page,
// and follows the sign-in every 2 s (after each reply) until it is connected or ends. A sign-in
// already pending can be handed over; it is followed without starting a new one. Following stops
// while the app is not active and when the sheet goes away.
class CodexConnect : public QDialog
{
    Q_OBJECT
public:
    using Done = std::function<QCoro::Task<>()>;

    // `slot` 0 lets the service choose; `done` runs once, when the sign-in reports connected.
    CodexConnect(int slot, std::optional<CodexLogin> existing, Done done, QWidget *parent = nullptr);
    ~CodexConnect() override;

    // Shows a sheet over `parent`'s window, window-modal; it deletes itself when closed.
    static CodexConnect *open(int slot, std::optional<CodexLogin> existing, Done done, QWidget *parent);

    static bool waiting(const QString &status); // "starting", "pending", "ready"
    static bool ended(const QString &status); // "error", "expired", "cancelled"

    const std::optional<CodexLogin> &login() const { return m_login; }
    bool busy() const { return m_busy; }
    const QString &failure() const { return m_failure; }
    bool copied() const { return m_copied; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> start();
    void poll(const CodexLogin &login);
    void stopPolling();
    void pressStart();
    void copyCode();
    void openProvider();
    void phaseChanged(bool active);
    void render();
    static QCoro::Task<> follow(QPointer<CodexConnect> self, CodexLogin login, std::stop_token stop);

    int m_slot;
    std::optional<CodexLogin> m_existing;
    Done m_done;

    std::optional<CodexLogin> m_login;
    bool m_busy = false;
    QString m_failure;
    bool m_copied = false;
    std::stop_source m_polling;
    bool m_appeared = false;
    bool m_gone = false; // closed: nothing more is asked of the service

    QWidget *m_codeBlock;
    CodeText *m_code;
    ToneButton *m_copy;
    ToneButton *m_open;
    QWidget *m_waiting;
    QLabel *m_failureText;
    ToneButton *m_start;
};
