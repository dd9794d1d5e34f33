#pragma once

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/chat_records.h"
#include "kit/tone.h"
#include "chat/timeline/resting_row.h"

class ChatListModel;
class ChatStore;
class QListView;
class QWheelEvent;
class ReadingHold;
class SpinTurn;
class ThinkingBubble;
class VoiceBar;

// Draws the chat's rows: a message as a framed bubble (the user's own at the right edge, the
// agent's at the left, in every language) holding, top to bottom, the quoted message, the task
// row, the text, video cards, the service's files, files still being sent with their upload bars,
// the delivery line of an unconfirmed turn, the listen control, the route card's thumbs (see
// route_thumbs.h) and the time; a run's lane as its summary. Controls are painted and hit-tested
// here; each is also an accessible child of its row (see controls()). The message the voice
// player serves shows the voice bar, a live widget laid over its row where the listen control
// (or an audio file's control) stands otherwise. What the user asks of a row that changes the
// chat or the clipboard is signalled for the view to carry out.
//
// A row's laid-out content (text layouts, file and video state) is kept while the row is near the
// visible span; a restable row 900 px or more away drops it and keeps only its measured height,
// so the list's length never changes when rows rest or come back.
class BubbleDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    BubbleDelegate(QListView *view, ChatListModel &model, ChatStore &store, const ReadingHold &hold);
    ~BubbleDelegate() override;

    // What a bubble lays out of a message's text: all of it up to `shownChars`, or else its start,
    // cut at a line or word end, with an ellipsis. Laying out megabytes of one message would hold
    // the whole list up; copying the message still gives all of it.
    static constexpr qsizetype shownChars = 6000;
    static QString shownText(const QString &text);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A run's lane is a live widget of its row (its panels scroll inside), opened while the row
    // is near and closed when it rests; so is the voice bar of the message that plays.
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void updateEditorGeometry(
        QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // What the list does when a lane asks to be brought into view, and when a lane's panels open
    // or all close (`pinned`), by the lane row's id.
    std::function<void(const QString &id)> onExpand;
    std::function<void(const QString &id, bool pinned)> onPin;
    // The lane widget of row `id`, while it is open.
    ThinkingBubble *lane(const QString &id) const;
    // The voice bar over row `id`, while the player serves its message or one of its files.
    VoiceBar *bar(const QString &id) const;
    // The row that holds the voice player's message `active` (a message's own row, or the row
    // of the file that plays); empty when no drawn row does.
    QString rowPlaying(const QString &active) const;

    // One painted control: what a click inside `rect` (viewport coordinates) does, and what the
    // screen reader is told of it.
    struct Control
    {
        QString identifier;
        QString label;
        QAccessible::Role role = QAccessible::Button;
        QRect rect;
        std::function<void()> press; // empty for what only shows
        // A control drawn as a symbol alone (the route card's thumbs): its name and tone.
        QString symbol = {};
        Tone tone = {};
        bool selected = false;
    };
    // The controls of the row at `index`, as laid out now; empty for a resting row.
    QList<Control> controls(const QModelIndex &index) const;
    // The identifier of a message row: "chat.message.<id>".
    static QString rowIdentifier(const QString &id);

    // Works out which rows are near the visible span again, dropping far rows' content and
    // giving it back to rows that came near. Called after every layout and scroll of the list.
    void settle();
    // Whether the row of `id` rests now (tests and benchmarks).
    bool resting(const QString &id) const;
    // Whether the row of `id` stands at an estimated height, not yet laid out (tests).
    bool guessed(const QString &id) const;
    // Whether rows that stood at an estimate came near since the last ask: the list must be laid
    // out again for them to be measured before they are drawn.
    bool takeGuessesNear();

    // The text the user selected by dragging; empty when there is none.
    QString selectedText() const;
    // The context menu of the row under a viewport point: "Reply" and "Copy".
    void showMenu(const QPoint &viewportPoint, const QPoint &globalPoint);
    // What the menu does, for tests: asks for a reply to the row's message, or for its text on
    // the clipboard.
    void reply(const QModelIndex &index);
    void copy(const QModelIndex &index);

Q_SIGNALS:
    // A reply to `target` in the composer: a message, or the thread of a task.
    void replyRequested(const ChatMessage &target);
    void copyRequested(const QString &text);
    // The delivery line's button, for the turn it speaks for.
    void retryRequested(const QString &turnId);
    void resendRequested(const QString &turnId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;
    struct Geometry;

    Row *rowOf(const QModelIndex &index) const;
    const Geometry &geometryOf(Row &row, int width) const;
    void layOut(Row &row, int width) const;
    void drop(const QString &id) const;
    void appear(const QString &id) const;
    void redrawRow(const QString &id) const;
    void remeasure(const QString &id) const;
    void scheduleRedraw() const;
    int rowWidth() const;
    // The estimated height of a long message's row that may stand in for its measure; none for
    // rows that are measured at once.
    std::optional<int> guessFor(const QModelIndex &index, const QString &id, int width) const;
    // The message whose bar the row shows now, if any.
    std::optional<ChatMessage> barMessage(Row &row) const;
    // Where the row's bar stands, in row coordinates; empty when it shows none.
    QRect barRect(Row &row, const Geometry &geometry) const;
    // The thumbs under a route card, from the hook the decisions feature fills; empty without it.
    QList<Control> routeThumbs(const ChatMessage &message) const;
    // Opens the bar over the row the player serves and closes the others; rows whose bar comes or
    // goes are measured again.
    void syncBars() const;
    // Scrolls the table under the wheel sideways; false when there is none or it did not move.
    bool scrollTable(const QWheelEvent &wheel);

    // The view is being destroyed: its viewport, the widgets over its rows and this delegate go
    // next, as its children. Nothing of the view is called from here on.
    void detach();

    // A live widget over a row, kept by the pointer it was made with. Whether it lives is asked of
    // a guard of its QObject, so that a widget being destroyed is never downcast.
    template <typename W> struct Editor
    {
        W *widget = nullptr;
        QPointer<QObject> alive;
        W *get() const { return alive ? widget : nullptr; }
    };

    QListView *m_view;
    // Set at creation: events are told apart by it without asking a view that may be going.
    QPointer<QWidget> m_viewport;
    QPointer<ChatListModel> m_model;
    QPointer<ChatStore> m_store;
    const ReadingHold &m_hold;
    mutable QHash<QString, std::shared_ptr<Row>> m_rows;
    mutable QHash<QString, RestingRow> m_resting;
    mutable QHash<QString, Editor<ThinkingBubble>> m_lanes;
    mutable QHash<QString, Editor<VoiceBar>> m_bars;
    // Spinners turn and delivery lines pass their thresholds while they are on screen.
    SpinTurn *m_turn;
    mutable QTimer m_statusTimer;
    mutable QTimer m_midnight;
    struct Selection
    {
        QString row;
        int anchor = 0;
        int cursor = 0;
        bool dragging = false;
    };
    std::optional<Selection> m_selection;
    bool m_guessesNear = false;
};
