#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "kit/keyed_rows.h"
#include "net/act.h"
#include "net/feed.h"
#include "system/alerts/alerts_record.h"
#include "system/alerts/alerts_text.h"

class OnOffSwitch;
class Pill;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class Screen;
class AlertsCaseField;
class AlertsNumberButton;
class AlertsRecentList;
class AlertsRoundButton;
class AlertsStepper;
class AlertsTestButton;
class PushStatusSheet;
class QVBoxLayout;
class Recorder;

// The alerts page: when the voice agent may phone the user and what makes it phone. It polls
// its one reply and sends every change as its own write through the one "save" lane, so a
// control shows only what the service holds.
class AlertsView : public QWidget
{
    Q_OBJECT
public:
    using Payload = AlertsPayload;
    static constexpr double pollEvery = 10;

    explicit AlertsView(QWidget *parent = nullptr);
    ~AlertsView() override;

    static QString title();
    static QString hoursLabel(qint64 hour);

    // One change with op "save"; after success and the reload that follows, `then` runs.
    void save(QJsonObject changes, std::function<void()> then = {});
    void testCall();
    // Loads the reply once, as pull to refresh does.
    QCoro::Task<> reload();

    // Sends the typed case, trimmed; after success and the reload the field empties.
    void addCase();
    bool caseReady() const;
    // The speak button: starts a recording, or stops it and transcribes what was said.
    void speakCase();

    const Feed<Payload> &feed() const { return m_feed; }
    const Act &act() const { return m_act; }
    bool editingPhone() const { return m_editingPhone; }
    const QString &caseText() const { return m_caseText; }
    bool hearing() const { return m_hearing; }
    const QString &micFailure() const { return m_micFailure; }
    bool pushSheet() const { return m_pushSheet; }
    Recorder *recorderForTesting() const { return m_recorder.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeAgentCard();
    QWidget *makeSourcesCard();
    QWidget *makeSystemCard();
    QWidget *makeRecentCard();
    QWidget *makePushCard();
    QWidget *makeTeamCard();
    void render();
    void renderSystem(const Payload *reply, const Payload::Config &config, bool saving);
    QWidget *caseRow();
    static void fillCaseRow(QWidget *row, const Payload::Case &one);
    void renderSpeaking();
    void renderRecent(const Payload *reply);
    void renderNotifications(const Payload *reply);
    void heard(std::optional<QString> transcript);
    void startedRecording(bool started);
    void openPushSheet();
    void toggleAlert(qint64 id);
    void openPhoneEditor();
    void askTestCall();
    void copy(const QString &id);

    Feed<Payload> m_feed;
    Act m_act;
    QString m_phone;
    bool m_editingPhone = false;
    bool m_showToken = false;
    QString m_copied;
    QString m_caseText;
    bool m_hearing = false;
    QString m_micFailure;
    QSet<qint64> m_opened;
    bool m_pushSheet = false;
    std::unique_ptr<Recorder> m_recorder;

    Screen *m_screen;
    OnOffSwitch *m_enabled = nullptr;
    Pill *m_callingPill = nullptr;
    Pill *m_hoursPill = nullptr;
    Pill *m_minutesPill = nullptr;
    AlertsNumberButton *m_phoneEdit = nullptr;
    QLineEdit *m_phoneField = nullptr;
    QPushButton *m_phoneSave = nullptr;
    AlertsStepper *m_from = nullptr;
    AlertsStepper *m_to = nullptr;
    AlertsTestButton *m_test = nullptr;
    QDialog *m_confirm = nullptr;

    OnOffSwitch *m_inbox = nullptr;
    QLabel *m_inboxLine = nullptr;
    AlertsStepper *m_delay = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_url = nullptr;
    QLabel *m_token = nullptr;
    QToolButton *m_copyUrl = nullptr;
    QToolButton *m_copyToken = nullptr;
    QPushButton *m_showTokenButton = nullptr;
    QPushButton *m_rotate = nullptr;

    QHash<QString, OnOffSwitch *> m_triggers;
    QLabel *m_sourcesError = nullptr;
    KeyedRows<QWidget, Payload::Case> *m_casesColumn = nullptr;
    AlertsCaseField *m_caseField = nullptr;
    AlertsRoundButton *m_mic = nullptr;
    AlertsRoundButton *m_add = nullptr;
    QLabel *m_speakLine = nullptr;

    QLabel *m_recentEmpty = nullptr;
    AlertsRecentList *m_recentRows = nullptr;

    Pill *m_pushPill = nullptr;
    QLabel *m_pushWarning = nullptr;
    Pill *m_teamPill = nullptr;
    QLabel *m_teamLine = nullptr;
    QPointer<PushStatusSheet> m_sheet;
};
