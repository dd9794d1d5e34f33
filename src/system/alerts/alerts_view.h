#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>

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
class AlertsStepper;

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

    const Feed<Payload> &feed() const { return m_feed; }
    const Act &act() const { return m_act; }
    bool editingPhone() const { return m_editingPhone; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeAgentCard();
    QWidget *makeSourcesCard();
    void render();
    void openPhoneEditor();
    void askTestCall();
    void copy(const QString &id);

    Feed<Payload> m_feed;
    Act m_act;
    QString m_phone;
    bool m_editingPhone = false;
    bool m_showToken = false;
    QString m_copied;

    Screen *m_screen;
    OnOffSwitch *m_enabled = nullptr;
    Pill *m_callingPill = nullptr;
    Pill *m_hoursPill = nullptr;
    Pill *m_minutesPill = nullptr;
    QPushButton *m_phoneEdit = nullptr;
    QLineEdit *m_phoneField = nullptr;
    QPushButton *m_phoneSave = nullptr;
    AlertsStepper *m_from = nullptr;
    AlertsStepper *m_to = nullptr;
    QPushButton *m_test = nullptr;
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
};
