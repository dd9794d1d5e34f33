#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/decode.h"
#include "kit/tone.h"
#include "connect/accounts/account_records.h"

class QLabel;
class QLineEdit;
class QWidget;
class Spinner;
class ToneButton;

// The sheet that links one Claude account into a slot of the Claude pool in two steps: the
// service starts an authorization (link) and names its page and the slot; the user approves
// there and pastes the code the page shows; the sheet hands that code to the service (connect).
// The code is sent once per press of Connect and kept nowhere else.
class ClaudeConnect : public QDialog
{
    Q_OBJECT
public:
    using Done = std::function<QCoro::Task<>()>;

    // The answer of the link step.
    struct Link
    {
        bool ok = false;
        int slot = 0; // the slot the account will fill; sent back with the code
        QString url; // the authorization page
        QString error;

        static constexpr const char *decodeName = "Link";
        static Link decode(const Json &json);
        bool operator==(const Link &) const = default;
    };

    // The answer of the connect step.
    struct Result
    {
        bool ok = false;
        std::optional<ClaudeSlot> account;
        QString error;

        static constexpr const char *decodeName = "Result";
        static Result decode(const Json &json);
    };

    // `slot` 0 asks for a new account; `done` runs when the sheet is finished with (Close, or a
    // completed link), at most once, and is awaited before the sheet goes.
    ClaudeConnect(QString scope, int slot, Done done, QWidget *parent = nullptr);

    // Opens window-modal over `parent` for `slot` of the pool `scope` (0 = a new account); `done`
    // runs when the sheet is finished with (Close, or a completed link) and is awaited. The sheet
    // deletes itself when it closes.
    static ClaudeConnect *open(
        QWidget *parent, const QString &scope, int slot, std::function<QCoro::Task<>()> done);

    // The code as it is sent: white space and line breaks removed at both ends only.
    static QString trimmed(const QString &code);

    const std::optional<Link> &link() const { return m_link; }
    const QString &status() const { return m_status; }
    const Tone &statusTone() const { return m_tone; }
    bool busy() const { return m_busy; }
    bool settled() const { return m_settled; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the link's address reads as an address at all (the open button and code field show).
    bool linkReads() const;
    void pressConnect();
    void pressClose();
    void openAuthorization();
    void render();

    static QCoro::Task<> mint(QPointer<ClaudeConnect> self, QString scope, int slot);
    static QCoro::Task<> connectCode(QPointer<ClaudeConnect> self, QString scope, int slot, QString code,
        Done done, std::shared_ptr<bool> finished);
    static QCoro::Task<> finish(QPointer<ClaudeConnect> self, Done done, std::shared_ptr<bool> finished);

    QString m_scope;
    int m_slot;
    Done m_done;
    // Set once `done` has been started, by Close or by a completed link; shared with the tasks
    // that outlive the sheet, so `done` never runs twice.
    std::shared_ptr<bool> m_finished = std::make_shared<bool>(false);

    std::optional<Link> m_link;
    QString m_status;
    Tone m_tone;
    bool m_busy = false;
    bool m_settled = false;
    bool m_minted = false;

    QLabel *m_instruction;
    QWidget *m_opening;
    ToneButton *m_open;
    QWidget *m_codePanel;
    QLineEdit *m_code;
    QWidget *m_statusRow;
    Spinner *m_statusSpinner;
    QLabel *m_statusText;
    ToneButton *m_submit;
};
