#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "chat/store/chat_lane.h"
#include "chat/store/row_ids.h"

// The rows a window is cut from: a chat's rows with their list ids, side by side.
struct ChatRows
{
    QList<ChatRow> rows;
    RowIds ids;

    qsizetype size() const { return ids.size(); }
    bool isEmpty() const { return ids.isEmpty(); }
    bool lane(qsizetype at) const { return rows.at(at).isLane(); }
    // The first row with this id, from the front; -1 when there is none.
    qsizetype find(const QString &id) const { return ids.indexOf(id); }
    // The rows lo to hi - 1.
    ChatRows slice(qsizetype lo, qsizetype hi) const;
};

// A scroll the chat list is asked for: a row (or "bottom", the end marker) brought to an edge of
// the view, at once or on the next turn of the event loop, so that the rows of a new range exist
// before the list scrolls; an animated scroll eases out over `animateMs`.
struct ChatScroll
{
    enum class Edge { Top, Bottom, Nearest };
    QString id;
    Edge edge = Edge::Bottom;
    bool later = false;
    int animateMs = 0;
    bool operator==(const ChatScroll &) const = default;

    static ChatScroll toEnd(bool later = false, int animateMs = 0)
    {
        return {QStringLiteral("bottom"), Edge::Bottom, later, animateMs};
    }
};

// Which rows of a chat the list draws, and how it follows the conversation. The list never draws
// the whole chat: it draws a run of consecutive rows that ends at the newest row or at a floor
// row, 40 rows at rest and at most 80, paged 20 at a time. The chat screen feeds the window its
// events (rows arriving, a send, the reader's gestures) and performs the scrolls it asks for.
// No widgets: plain state, main thread.
class ChatWindow
{
public:
    static constexpr int rest = 40;
    static constexpr int most = 80;
    static constexpr int step = 20;
    // The end marker under the last row.
    static constexpr auto bottomId = "bottom";

    struct Span
    {
        qsizetype lo = 0;
        qsizetype hi = 0;
        bool operator==(const Span &) const = default;
    };

    // The list shows the end of the conversation and follows it.
    bool atEnd() const { return m_atEnd; }
    // Messages that arrived while the list was not at the end.
    int unseen() const { return m_unseen; }
    // The list was positioned once (at the end, or on a revealed message).
    bool parked() const { return m_parked; }
    // How many rows to draw.
    int window() const { return m_window; }
    // The newest row to draw; none draws up to the newest row.
    const std::optional<QString> &floor() const { return m_floor; }
    // The drawn rows are a snapshot while the reader's gesture moves the list.
    bool frozen() const { return m_frozen.has_value(); }
    // A gesture (drag or deceleration) is under way.
    bool moving() const { return m_moving; }

    // The range lo..hi (half open) of `rows` to draw.
    Span span(const ChatRows &rows) const;
    // The rows to draw: the snapshot while frozen, else the span of `rows`.
    ChatRows shown(const ChatRows &rows) const;
    // Records lo..hi as the drawn range: sets the window and the floor. A floor never rests on a
    // live lane unless the range would shrink to one row.
    void draw(Span range, const ChatRows &rows);
    // The window goes back to 40 rows once the list rests at the end without a floor.
    void settle();

    // "Earlier messages", and a gesture towards older rows ending near the top: 20 rows more at
    // the top, at most 80 drawn; the row that was first stays at the top.
    std::optional<ChatScroll> older(const ChatRows &rows);
    // "Newer messages", and reaching the bottom of a floored list: 20 rows more at the bottom.
    std::optional<ChatScroll> newer(const ChatRows &rows);
    // Parks the list at the end (once, unless `again`).
    std::optional<ChatScroll> anchor(const ChatRows &rows, bool again);
    // Positions the list on message `seq` (the store's reveal request); none when it did not,
    // and the request stays pending. The caller clears the request when it did.
    std::optional<ChatScroll> reveal(const ChatRows &rows, qint64 seq);

    // Following: the end-of-gesture decision and every other change of `atEnd`. Reaching the end
    // of a floored list pages newer rows in instead.
    std::optional<ChatScroll> setAtEnd(bool atEnd, const ChatRows &rows);
    // A gesture started or ended: the drawn rows freeze while it lasts (the screen thaws them
    // after 4 s at the latest).
    void setMoving(bool moving, const ChatRows &rows);
    void thaw() { m_frozen.reset(); }

    // The number of rows went from `before` to the number of `rows` now. Rows that came in above
    // all the rows there were (older messages joining) leave the drawn rows as they are.
    void rowCountChanged(qsizetype before, const ChatRows &rows);
    // The number of messages went from `before` to `after`; `seq` is the pending reveal request.
    // Older messages joining above count as nothing unseen and scroll nowhere.
    std::optional<ChatScroll> messageCountChanged(
        qsizetype before, qsizetype after, const ChatRows &rows, qint64 seq, bool &revealed);
    // The live lanes changed.
    std::optional<ChatScroll> lanesChanged() const;
    // A turn was queued (animated 0.2 s) or the end was asked for (0.25 s): back to the end.
    std::optional<ChatScroll> sent(const ChatRows &rows) { return toEnd(rows, 200); }
    std::optional<ChatScroll> jumped(const ChatRows &rows) { return toEnd(rows, 250); }
    // The app came back to the front and the store was reopened.
    std::optional<ChatScroll> activated(const ChatRows &rows, qint64 seq);
    // The list came on screen: parked at the end, then a pending reveal.
    std::optional<ChatScroll> appeared(const ChatRows &rows, qint64 seq, bool &revealed);
    // The composer is about to take the keyboard, and has it.
    void keyboardComing() { m_followKeyboard = m_atEnd; }
    std::optional<ChatScroll> keyboardShown() const;
    // A voice note started playing in message row `id`.
    std::optional<ChatScroll> voiceStarted(const QString &id) const;
    // The slash menu opened or closed.
    std::optional<ChatScroll> menuToggled() const;
    // The readout was tapped: only messages unseen make it a jump.
    bool jumpWanted() const { return m_unseen > 0; }

private:
    // What is kept of the rows to tell later whether rows came in above them alone: the first
    // id, the newest ids and the count.
    struct Outline
    {
        QString first;
        RowIds newest;
        qsizetype size = 0;

        static Outline of(const ChatRows &rows);
        // `rows` are these rows with others above them.
        bool below(const ChatRows &rows) const;
    };

    std::optional<ChatScroll> toEnd(const ChatRows &rows, int animateMs);

    Outline m_rowsBefore;
    Outline m_messagesBefore;

    bool m_atEnd = true;
    int m_unseen = 0;
    bool m_followKeyboard = false;
    bool m_parked = false;
    int m_window = rest;
    std::optional<QString> m_floor;
    std::optional<ChatRows> m_frozen;
    bool m_moving = false;
};
