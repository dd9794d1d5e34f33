#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <stop_token>

#include "system/calls/calls_sheets.h"

class QLabel;
class QLineEdit;
class Spinner;
class ToneButton;

// Asks the service to place a recorded call: the service rings the user's own phone from its
// recording line, then calls the number from the account's line `from`. The sheet collects the
// number, sends one write and says what came back. A request outlives the sheet: an accepted call
// still calls `placed` when the sheet was closed meanwhile.
class DialSheet final : public QDialog
{
    Q_OBJECT
public:
    static constexpr double ringingSeconds = 2.5;

    DialSheet(DialTarget target, QString from, std::function<void()> placed, QWidget *parent = nullptr);
    ~DialSheet() override;

    // Characters with the Unicode numeric property: digits of any script; a plus, spaces, dashes
    // and marks do not count.
    static int numerals(const QString &number);
    // The service's recording line as the English explanation names it.
    static QString recordingLine();
    // The words for a refusal code; empty for none.
    static QString refusal(const QString &code, const QString &from);

    QString number() const;
    bool busy() const { return m_busy; }
    bool ringing() const { return m_ringing; }
    const QString &failure() const { return m_failure; }

    // Sends the number as it stands, whatever the call button would allow.
    void place();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void pickContact();
    void settle(bool busy, bool ringing, QString failure);

    QString m_from;
    std::function<void()> m_placed;
    bool m_busy = false;
    bool m_ringing = false;
    QString m_failure;
    bool m_presetDue = true;
    std::stop_source m_closing;

    QLineEdit *m_number;
    // The call button in its three states, one shown at a time and named "calls.dial.go": a
    // button draws the one symbol it was made with.
    ToneButton *m_call;
    ToneButton *m_ringingGo;
    ToneButton *m_busyGo;
    Spinner *m_spinner;
    QLabel *m_failureLine;

    friend struct DialSheetRequest;
};
