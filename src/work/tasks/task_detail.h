#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include <memory>
#include <optional>

#include "core/chat_scope.h"
#include "net/load.h"

class Act;

// The page of one task: what the service reports about it, kept current while shown, with its
// stop and its continuation. It is pushed onto the nearest page stack and pops itself when the
// task is continued in the main chat.
class TaskDetail : public QWidget
{
    Q_OBJECT
public:
    // `id` is the service's task key ("p-12", "w-<run>"); it only ever goes into a path as one
    // encoded segment.
    TaskDetail(QString id, ChatScope scope, QString projectTitle, QWidget *parent = nullptr);
    ~TaskDetail() override;

    const QString &id() const { return m_id; }

    // The page's bar title.
    static QString title();

    // The service's last reply, read loosely: a field of an unexpected kind counts as missing.
    const QJsonObject &body() const { return m_body; }
    // The reply's "task" object when it has one, else the reply itself.
    QJsonObject task() const;
    // Until the first load ends, whatever its outcome, unless the page shows the task from memory.
    bool loading() const { return m_load.loading(); }
    // The service accepted a stop and the task has not been seen out of its live states since.
    bool cancellationRequested() const { return m_cancellationRequested; }
    // The banner's text: the stop's failure first, else the load's.
    QString failure() const;
    const Act &act() const { return *m_act; }
    // The 3 s loop runs: the page is shown and the application is active.
    bool polling() const { return m_polling; }

    // One fetch of the task; never throws. A reply that arrives after the signed-in user
    // changed, or after the page stopped polling, is dropped.
    QCoro::Task<> load();
    // The stop button: asks the service to cancel (once) and polls until it confirms.
    void stop();
    // The continue button: hands the task back to the chat it belongs to.
    void continueTask(qint64 number);

    static QString loadFailureText();
    static QString pendingText();
    static QString stopText(bool cancellationRequested);
    static QString continueText();

Q_SIGNALS:
    // Any change of what the page shows.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Widgets;

    std::optional<QString> taskPath() const;
    std::optional<QString> stopPath() const;
    static QCoro::Task<> confirmStop(QPointer<TaskDetail> self);
    void loaded(bool fetched);
    void take(const QJsonObject &body);
    void restartPolling();
    void stopPolling();
    void render();

    QString m_id;
    ChatScope m_scope;
    QString m_projectTitle;
    Act *m_act;
    // The polled reads; the stop's own polls write m_body too, and the last write wins.
    Load<QJsonObject> m_load;
    QJsonObject m_body;
    bool m_cancellationRequested = false;
    Qt::ApplicationState m_phase;
    bool m_polling = false;
    std::unique_ptr<Widgets> m_widgets;
};
