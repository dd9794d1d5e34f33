#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <stop_token>
#include <utility>

#include "net/feed.h"
#include "system/calls/calls_record.h"

class ChatStore;
class ChatView;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class Recorder;
class RecordingBar;
class Spinner;
class VoiceAgentBrief;
class SymbolButton;

// The voice agent's project chat with the dialer form pinned above it: a number and a brief that
// keep in step with the dialer the service saved (taken over when newer, never while a field has
// the focus; saved 0.6 s after the last change), the agent's call placed on Call, the brief
// dictated through the microphone, and the way to the agent's call history.
class VoiceAgentChat final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double saveAfter = 0.6;
    using Pair = std::pair<QString, QString>;

    VoiceAgentChat(qint64 projectId, Feed<CallsPayload> &feed, QWidget *parent = nullptr);
    ~VoiceAgentChat() override;

    qint64 projectId() const { return m_projectId; }
    ChatStore &chat() const { return *m_chat; }
    QString number() const;
    QString brief() const;
    bool busy() const { return m_busy; }
    bool hearing() const { return m_hearing; }
    const QString &placed() const { return m_placed; }
    const QString &failure() const { return m_failure; }
    double seen() const { return m_seen; }
    const Pair &synced() const { return m_synced; }
    bool typing() const;
    bool ready() const;
    // The rows of the page whose direction is exactly "agent".
    QList<CallsPayload::Row> agentCalls() const;
    static QList<CallsPayload::Row> agentCalls(const CallsPayload *page);

    // Takes over the saved dialer when it is newer than what the form holds and no field has
    // the focus.
    void take();
    void save();
    void place();
    void speakBrief();
    void showHistory();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeForm();
    void render();
    void edited();
    QCoro::Task<> saveLater(std::stop_token stop);
    QCoro::Task<> call(QString number, QString brief);
    QCoro::Task<> hear(QByteArray bytes, float peak);
    QCoro::Task<> startRecording();
    QCoro::Task<> startUp();
    void setFields(const QString &number, const QString &brief);

    qint64 m_projectId;
    ChatStore *m_chat;
    QPointer<Feed<CallsPayload>> m_feed;
    std::unique_ptr<Recorder> m_recorder;
    bool m_busy = false;
    bool m_hearing = false;
    QString m_placed;
    QString m_failure;
    double m_seen = 0;
    Pair m_synced;
    std::stop_source m_saving;
    std::stop_source m_page;
    qsizetype m_messageCount = 0;
    bool m_presetSent = false;

    ChatView *m_view;
    QLineEdit *m_number = nullptr;
    VoiceAgentBrief *m_brief = nullptr;
    RecordingBar *m_level = nullptr;
    QAbstractButton *m_call = nullptr;
    Spinner *m_callSpinner = nullptr;
    SymbolButton *m_mic = nullptr;
    Spinner *m_micSpinner = nullptr;
    QPushButton *m_history = nullptr;
    QLabel *m_placedLine = nullptr;
    QLabel *m_failureLine = nullptr;
};
