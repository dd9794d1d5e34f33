#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>

#include <QCoroTask>

#include <functional>

#include "net/feed.h"
#include "system/board/forum_record.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Placeholder;
class Spinner;
namespace forum_topic_page {
class PostColumn;
}

// One forum topic with its posts, a vote and a reply. It loads once when shown, and again after
// a vote or an accepted reply, then reloads the board; only its newest load is shown. Votes and
// replies outlive the sheet and reach it only through guarded pointers.
class TopicPage : public QDialog
{
    Q_OBJECT
public:
    using Reload = std::function<QCoro::Task<>()>;

    TopicPage(qint64 topicId, Reload reload, QWidget *parent = nullptr);
    ~TopicPage() override;

    static QString path(qint64 topicId);

    const TopicThread *thread() const { return m_feed.value(); }
    const QString &failure() const { return m_failure; }
    bool voting() const { return m_voting; }
    bool sending() const { return m_sending; }
    QString replyText() const;

    void vote();
    void send();
    QCoro::Task<> load();

protected:
    void showEvent(QShowEvent *event) override;

private:
    friend struct TopicPageWrites;
    void render();
    void renderComposer();

    qint64 m_topicId;
    Reload m_reload;
    Feed<TopicThread> m_feed;
    QString m_failure;
    bool m_voting = false;
    bool m_sending = false;

    QLabel *m_title;
    QWidget *m_content;
    QLabel *m_category;
    QLabel *m_pinned;
    QLabel *m_topicTitle;
    QToolButton *m_vote;
    QLabel *m_replies;
    QLabel *m_views;
    forum_topic_page::PostColumn *m_posts;
    QPlainTextEdit *m_text;
    QToolButton *m_send;
    Spinner *m_sendSpinner;
    QLabel *m_failureLine;
    Placeholder *m_failed;
    Spinner *m_loading;
};
