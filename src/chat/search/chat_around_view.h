#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <optional>

#include "core/chat_records.h"

class ChatStore;
class QAbstractButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class TaskThreadRow;

// The found message among its neighbours, read from the service apart from the chat's own list:
// the page pages further back or forward and offers the thread of a task. It only reads.
class ChatAroundView : public QWidget
{
    Q_OBJECT
public:
    // Messages asked for on each side of the found one, and per page.
    static constexpr int side = 20;

    // `phrase` is marked in the found message, as the search hits mark it.
    ChatAroundView(ChatStore &store, qint64 seq, std::optional<qint64> task, QString phrase = {},
        QWidget *parent = nullptr);
    ~ChatAroundView() override;

    QString title() const;

    // The messages shown, in the order they are listed.
    const QList<ChatMessage> &rows() const { return m_rows; }
    bool hasEarlier() const { return m_earlier; }
    bool hasLater() const { return m_later; }
    bool failed() const { return m_failed; }
    // Why the first window could not be read, in the user's words; empty for a sign-out.
    const QString &failure() const { return m_failure; }
    bool paging() const { return m_paging; }
    // The row of the found message, once listed.
    TaskThreadRow *hitRow() const;

    // The task number of a message: its task_no as a whole number above zero.
    static std::optional<qint64> taskOf(const ChatMessage &message);

Q_SIGNALS:
    void openTask(qint64 number);
    // The rows or the flags changed.
    void changed();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Fire and forget: never throws.
    QCoro::Task<> load(qint64 seq, int before, int after);
    void pageEarlier();
    void pageLater();
    void place(const QList<ChatMessage> &fresh, bool front);
    QWidget *rowItem(const ChatMessage &message);
    void showState();
    void centreOnce();

    QPointer<ChatStore> m_store;
    qint64 m_seq;
    std::optional<qint64> m_task;
    QString m_phrase;

    QList<ChatMessage> m_rows;
    bool m_earlier = false;
    bool m_later = false;
    bool m_failed = false;
    QString m_failure;
    bool m_paging = false;
    bool m_centred = false;

    QAbstractButton *m_thread = nullptr;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    QWidget *m_spinner;
    QLabel *m_missing;
    QLabel *m_cause;
    QAbstractButton *m_earlierButton;
    QAbstractButton *m_laterButton;
    QHash<qint64, QWidget *> m_items;
};
