#pragma once

#include <QPointer>
#include <QWidget>

class ChatListModel;
class ChatStore;
class QLabel;
class QListView;

// The chat's page in the shell: the store's trouble line, then its messages as a list that
// starts at the newest one, a spinner while the first page loads and a placeholder for a chat
// without messages. While the page is on screen nothing in it counts as unread.
class ChatPage : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPage(ChatStore &store, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void jumpToEnd();
    void scrolled(int value);
    void rangeChanged(int maximum);

    QPointer<ChatStore> m_store;
    ChatListModel *m_model;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QListView *m_list;
    QWidget *m_blank;
    QWidget *m_loading;
    QWidget *m_empty;
    int m_jumpTick = 0;
    // The list stays at its end as rows come and widths change, until the reader scrolls up.
    bool m_pinned = true;
    bool m_adjusting = false;
};
