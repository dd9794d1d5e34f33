#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

#include "watcher/actions/cyber_command.h"

class CapsuleChip;
class ClampedText;
class CyberCardButton;
class CyberChoiceRow;
class CyberCommandSheet;
class CyberGlass;
class QLabel;
class QPlainTextEdit;
class QAbstractButton;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;
class Recorder;
class SegmentedPicker;
class Spinner;

namespace cyber_command_sheet {
// The sheet's writes and its dictation, as tasks that may outlive the sheet.
// The one post of a command or a treatment: a refusal stays on the sheet, which can be sent
// again; on success the sheet closes with `started` in the page's done line.
QCoro::Task<> postOnce(QPointer<CyberCommandSheet> sheet, QString path, QJsonObject body, QString started);
QCoro::Task<> doNow(QPointer<CyberCommandSheet> sheet);
QCoro::Task<> makeRules(QPointer<CyberCommandSheet> sheet);
QCoro::Task<> doTreat(QPointer<CyberCommandSheet> sheet);
QCoro::Task<> record(QPointer<CyberCommandSheet> sheet);
} // namespace cyber_command_sheet

// The sheet through which the user tells the Watcher what to do about one machine: act on it now,
// make an automation, or treat a finding, by chosen actions, typed words or dictation. A command
// that was accepted closes the sheet and hands the page its words through `done`; a refusal stays
// in the sheet with everything entered. Window-modal, opened with open(); it deletes itself.
class CyberCommandSheet : public QDialog
{
    Q_OBJECT
public:
    using Done = std::function<QCoro::Task<>(QString)>;

    CyberCommandSheet(const CyberCommand &command, const QList<CyberMachine> &machines, bool canInstruct,
        Done done, QWidget *parent = nullptr);
    ~CyberCommandSheet() override;

    const CyberSheetState &state() const { return m_state; }
    // A new feed value: the machines and whether instructions are free; the user's entries stay.
    void setMachines(const QList<CyberMachine> &machines, bool canInstruct);
    void setWords(const QString &words);
    void pickMachine(const QString &deviceId);
    void setMetric(const QString &metric);
    void setAbove(double above);
    void setForChecks(int checks);
    Recorder *recorder() const { return m_recorder.get(); }

    // Bodies the service accepted while the sheet is open, as sent: a second tap after a refusal
    // does not make the accepted ones again.
    QSet<QByteArray> &accepted() { return m_accepted; }

    void done(int result) override;

private:
    friend QCoro::Task<> cyber_command_sheet::postOnce(
        QPointer<CyberCommandSheet>, QString, QJsonObject, QString);
    friend QCoro::Task<> cyber_command_sheet::doNow(QPointer<CyberCommandSheet>);
    friend QCoro::Task<> cyber_command_sheet::makeRules(QPointer<CyberCommandSheet>);
    friend QCoro::Task<> cyber_command_sheet::doTreat(QPointer<CyberCommandSheet>);
    friend QCoro::Task<> cyber_command_sheet::record(QPointer<CyberCommandSheet>);

    void build();
    void render();
    // Whether the button of that name can act on the machine now (a machine that is not
    // connected cannot act at once).
    bool acts(const QString &button) const;
    void renderHeader();
    void renderChips();
    void renderTreat();
    void renderButtons();
    void setSending(bool sending);
    void setHearing(bool hearing);
    void setFailure(const QString &failure);
    // Closes the sheet after an accepted command, then awaits the page's `done`.
    QCoro::Task<> succeed(QString text);

    CyberSheetState m_state;
    Done m_done;
    std::unique_ptr<Recorder> m_recorder;
    QSet<QByteArray> m_accepted;
    bool m_closing = false;

    QVBoxLayout *m_column = nullptr;
    CyberGlass *m_header = nullptr;
    QWidget *m_badge = nullptr;
    QLabel *m_name = nullptr;
    QToolButton *m_picker = nullptr;
    QLabel *m_vitals = nullptr;
    QWidget *m_when = nullptr;
    SegmentedPicker *m_metric = nullptr;
    QLabel *m_phrase = nullptr;
    QSlider *m_above = nullptr;
    SegmentedPicker *m_checks = nullptr;
    QWidget *m_treat = nullptr;
    QVBoxLayout *m_treatColumn = nullptr;
    QWidget *m_chips = nullptr;
    QVBoxLayout *m_chipColumn = nullptr;
    QList<CapsuleChip *> m_chipList;
    QPlainTextEdit *m_words = nullptr;
    CyberCardButton *m_mic = nullptr;
    QWidget *m_level = nullptr;
    QLabel *m_caption = nullptr;
    QList<QAbstractButton *> m_suggestions;
    QWidget *m_failureLine = nullptr;
    QLabel *m_failureText = nullptr;
    QList<CyberCardButton *> m_buttons;
    Spinner *m_spinner = nullptr;
    QLabel *m_offline = nullptr;
};
