#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

#include "core/chat_records.h"
#include "core/chat_scope.h"
#include "core/newest_stamp.h"

// What the sheet of a task's starting message shows: the message that started the task and the
// task's thread, loaded once from the service, with the texts the sheet is drawn with. It lives
// as long as the sheet is shown. Main thread.
class TaskThread : public QObject
{
    Q_OBJECT
public:
    // Loading until an answer or a failure; then shown when there is a starting message to show.
    enum class State { Loading, Shown, Unavailable };

    TaskThread(qint64 number, ChatScope scope, QObject *parent = nullptr);

    qint64 number() const { return m_number; }
    // The one request, with the scope's project query for a project chat.
    QString path() const;

    // Never throws: any failure of the request ends in failed().
    QCoro::Task<> load();

    // None until the first answer; after one always present, empty when the task has no text.
    const std::optional<QString> &request() const { return m_request; }
    // The task's messages in the service's order.
    const QList<ChatMessage> &thread() const { return m_thread; }
    bool failed() const { return m_failed; }
    // Why the load failed, in the user's words; empty while it has not, and for a sign-out.
    const QString &failure() const { return m_failure; }
    State state() const;

    // The thread as the sheet lists it under the starting message: the thread's first message is
    // left out when it is the user's and repeats the starting message.
    QList<ChatMessage> history() const;
    // The time of the starting message: that of the thread's first message of the user.
    std::optional<double> requestWhen() const;

    // A text as two texts are compared for "the same message": without attachment markers,
    // white space and direction marks, cut to its first 60 characters.
    static QString reduced(const QString &text);

    // "What started #12".
    QString title() const;
    // "Task history · 4", counting history().
    QString historyHeading() const;
    static QString startedHeading();
    static QString missingText();
    static QString closeText();
    // The author line of a row: the user's own message, or any other.
    static QString author(bool mine);
    // The small button that opens the sheet: its title (drawn as the icon alone) and the label
    // screen readers hear.
    static QString buttonTitle();
    static QString buttonLabel();

Q_SIGNALS:
    void changed();

private:
    void apply(const QJsonObject &answer);

    qint64 m_number;
    ChatScope m_scope;
    std::optional<QString> m_request;
    QList<ChatMessage> m_thread;
    bool m_failed = false;
    QString m_failure;
    // Only the newest load's outcome lands.
    NewestStamp m_loads;
};
