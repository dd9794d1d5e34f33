#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "chat/timeline/chat_window.h"
#include "chat/timeline/reading_hold.h"

class BubbleDelegate;
class ChatListModel;
class ChatListView;
class ChatReadout;
class ChatStore;
class ComposerBar;
class QLabel;
class QListView;
class QPropertyAnimation;
class QVBoxLayout;
class ScrollPhases;
class TitleBar;

// The screen of one chat: its title with the live readout, the store's trouble line and the
// conversation as a list that draws a window of at most 80 rows, follows the end while the
// reader is there and keeps the reader's place while they read further up. The main chat has no
// title of its own; a project's chat is shown with the project's title.
class ChatView : public QWidget
{
    Q_OBJECT
public:
    explicit ChatView(
        ChatStore &store, std::optional<QString> title = std::nullopt, QWidget *parent = nullptr);
    ~ChatView() override;

    // "↓ 5 new", "3 waiting", "Live", "Syncing" or "Offline".
    QString readout() const;
    // The readout's text: what is new first, then what waits, then the line to the service.
    static QString readoutOf(int unseen, int queued, bool networkAvailable, bool connected);
    // The readout was tapped: with unseen messages, back to the end.
    void readoutTapped();

    // The bar over the chat, for a screen that wraps the chat to add its own controls.
    TitleBar *titleBar() const { return m_titleBar; }
    // A row pinned between the bar and the messages (the project chat's context bar).
    void setTopInset(QWidget *inset);

    // What the bar of the untitled main chat carries at its leading end while the account may see
    // projects: made by a feature that lives above the chat (the favourite projects link).
    using LeadingLink = std::function<QWidget *(QWidget *parent)>;
    static void setLeadingLink(LeadingLink make);

    // Tests and benchmarks.
    const ChatWindow &chatWindow() const { return m_window; }
    const ReadingHold &hold() const { return m_hold; }
    QListView *list() const;
    ChatListModel *model() const { return m_model; }
    BubbleDelegate *delegate() const { return m_delegate; }
    ScrollPhases *phases() const { return m_phases; }
    ComposerBar *composer() const { return m_composer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The store's rows with their ids.
    ChatRows rows() const;
    // Brings everything in line with the store: ticks, counts and lanes (each with its reaction),
    // the drawn rows, the banner, the spinner and the readout.
    void sync();
    // Pushes the rows to draw into the list.
    void redraw();
    // After a change of the window: the hold learns whether the list follows, the rows are
    // redrawn, and the scroll asked for (if any) is done at once or on the next turn.
    void perform(std::optional<ChatScroll> scroll);
    void scrollNow(const ChatScroll &scroll);
    void setMoving(bool moving);
    // Every drawn row's top edge, after each layout of the list.
    void laidOut();
    void rangeChanged(int maximum);
    // Upload bars of visible rows, redrawn once a second and on every reading of the meter.
    void uploadsMoved();
    void reopen();
    // The voice player took up a message: its row comes into view, unless the list follows the end.
    void voiceChanged();

    QPointer<ChatStore> m_store;
    std::optional<QString> m_title;
    ChatWindow m_window;
    ReadingHold m_hold;
    AtEnd m_atEnd;
    ChatListModel *m_model;
    BubbleDelegate *m_delegate = nullptr;
    TitleBar *m_titleBar;
    QVBoxLayout *m_column = nullptr;
    ChatReadout *m_readout;
    QWidget *m_banner;
    QLabel *m_bannerText;
    ChatListView *m_list;
    ScrollPhases *m_phases;
    QWidget *m_blank;
    QWidget *m_loading;
    QWidget *m_empty;
    ComposerBar *m_composer;
    QPropertyAnimation *m_animation;
    QTimer m_thaw;
    QTimer m_uploadTick;
    // What the store showed last, to tell its changes apart.
    qsizetype m_rowCount = 0;
    qsizetype m_messageCount = 0;
    QList<ChatLane> m_lanes;
    int m_sentTick = 0;
    int m_jumpTick = 0;
    qint64 m_revealSeq = 0;
    // The message the voice player served when last looked at.
    QString m_voiceActive;
    bool m_syncing = false;
};
