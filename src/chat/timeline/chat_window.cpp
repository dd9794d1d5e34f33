#include "chat/timeline/chat_window.h"

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Two scrolls asked for on the same turn: the one dispatched last is where the list ends up.
std::optional<ChatScroll> lastOf(std::optional<ChatScroll> first, std::optional<ChatScroll> then)
{
    return then ? then : first;
}

} // namespace

ChatRows ChatRows::slice(qsizetype lo, qsizetype hi) const
{
    lo = std::clamp<qsizetype>(lo, 0, size());
    hi = std::clamp<qsizetype>(hi, lo, size());
    if (lo == 0 && hi == size())
        return *this; // shared, not copied
    return {rows.mid(lo, hi - lo), ids.mid(lo, hi - lo)};
}

ChatWindow::Span ChatWindow::span(const ChatRows &rows) const
{
    qsizetype hi = rows.size();
    if (m_floor) {
        // The floor sits near the newest rows, so the search starts there; a floor whose row went
        // away draws up to the newest row.
        const qsizetype at = rows.ids.lastIndexOf(*m_floor);
        if (at >= 0)
            hi = at + 1;
    }
    return {std::max<qsizetype>(hi - m_window, 0), hi};
}

ChatRows ChatWindow::shown(const ChatRows &rows) const
{
    if (m_frozen)
        return *m_frozen;
    const Span range = span(rows);
    return rows.slice(range.lo, range.hi);
}

void ChatWindow::draw(Span range, const ChatRows &rows)
{
    const qsizetype n = rows.size();
    const qsizetype hi = std::clamp<qsizetype>(range.hi, 0, n);
    const qsizetype lo = std::clamp<qsizetype>(range.lo, 0, hi);
    qsizetype end = hi;
    if (hi < n) {
        // A live lane changes height with every report: a floor on it would make the list's last
        // drawn row jump, so the range ends on the message before it.
        while (end - 1 > lo && rows.lane(end - 1))
            --end;
    }
    m_window = int(std::max<qsizetype>(end - lo, 1));
    // An empty range over a non-empty chat has no row to rest on: it draws to the newest row.
    if (end < n && end >= 1)
        m_floor = rows.ids.at(end - 1);
    else
        m_floor.reset();
}

void ChatWindow::settle()
{
    // A reveal near the end may have left fewer than 40 rows: back at the end, the list draws
    // its usual 40 again rather than a handful under "Earlier messages".
    if (m_atEnd && !m_moving && !m_floor && m_window != rest)
        m_window = rest;
}

std::optional<ChatScroll> ChatWindow::older(const ChatRows &rows)
{
    m_frozen.reset();
    const Span range = span(rows);
    if (range.lo == 0 || range.lo >= range.hi)
        return std::nullopt;
    const QString first = rows.ids.at(range.lo);
    setAtEnd(false, rows);
    const qsizetype base = std::max<qsizetype>(range.lo, step);
    draw({base - step, std::min<qsizetype>(base + most - step, range.hi)}, rows);
    return ChatScroll {first, ChatScroll::Edge::Top, true};
}

std::optional<ChatScroll> ChatWindow::newer(const ChatRows &rows)
{
    m_frozen.reset();
    if (!m_floor)
        return std::nullopt;
    const Span range = span(rows);
    if (range.lo >= range.hi)
        return std::nullopt;
    const QString last = rows.ids.at(range.hi - 1);
    const qsizetype end = std::min<qsizetype>(range.hi + step, rows.size());
    draw({std::max<qsizetype>(end - most, range.lo), end}, rows);
    return ChatScroll {last, ChatScroll::Edge::Bottom, true};
}

std::optional<ChatScroll> ChatWindow::anchor(const ChatRows &rows, bool again)
{
    if (!again && m_parked)
        return std::nullopt;
    if (rows.isEmpty())
        return std::nullopt;
    m_parked = true;
    // With a floor, arriving at the end pages newer rows in instead; that scroll runs after ours.
    const std::optional<ChatScroll> paged = setAtEnd(true, rows);
    return lastOf(ChatScroll::toEnd(true), paged);
}

std::optional<ChatScroll> ChatWindow::reveal(const ChatRows &rows, qint64 seq)
{
    if (seq <= 0)
        return std::nullopt;
    const QString target = u"seq:"_s + QString::number(seq);
    const qsizetype at = rows.find(target);
    if (at < 0)
        return std::nullopt; // not loaded yet: the request waits for the next page of messages
    m_parked = true;
    setAtEnd(false, rows);
    const Span range = span(rows);
    if (at < range.lo || at >= range.hi || m_floor)
        draw({at, std::min<qsizetype>(at + most, rows.size())}, rows);
    return ChatScroll {target, ChatScroll::Edge::Top, true};
}

std::optional<ChatScroll> ChatWindow::setAtEnd(bool atEnd, const ChatRows &rows)
{
    if (atEnd == m_atEnd)
        return std::nullopt;
    m_atEnd = atEnd;
    if (!atEnd)
        return std::nullopt;
    if (m_floor) {
        // The bottom of a floored list is not the end of the chat: the next rows come in and the
        // list keeps reading.
        m_atEnd = false;
        return newer(rows);
    }
    m_unseen = 0;
    settle();
    return std::nullopt;
}

void ChatWindow::setMoving(bool moving, const ChatRows &rows)
{
    if (moving == m_moving)
        return;
    m_moving = moving;
    if (moving) {
        m_frozen = shown(rows);
    } else {
        m_frozen.reset();
        settle();
    }
}

ChatWindow::Outline ChatWindow::Outline::of(const ChatRows &rows)
{
    // The newest rows as far as the list may draw them, and some.
    constexpr qsizetype kept = 2 * most;
    const qsizetype size = rows.size();
    return {
        size ? rows.ids.constFirst() : QString(), rows.ids.mid(std::max<qsizetype>(size - kept, 0)), size};
}

bool ChatWindow::Outline::below(const ChatRows &rows) const
{
    const qsizetype shift = rows.size() - size;
    if (size == 0 || shift <= 0 || rows.ids.at(shift) != first)
        return false;
    for (qsizetype i = 0; i < newest.size(); ++i) {
        if (rows.ids.at(rows.size() - newest.size() + i) != newest.at(i))
            return false;
    }
    return true;
}

void ChatWindow::rowCountChanged(qsizetype before, const ChatRows &rows)
{
    const bool above = m_rowsBefore.below(rows);
    m_rowsBefore = Outline::of(rows);
    // Drawn from the newest row or from a floor, the same window holds the same rows.
    if (m_atEnd || m_floor || above)
        return;
    const qsizetype now = rows.size();
    const qsizetype added = now - before;
    const qsizetype grown = m_window + added;
    if (grown > most && added > 0) {
        // Wider than the list may draw: keep the size and hold the old newest row as the floor,
        // with the new rows behind "Newer messages".
        const qsizetype oldEnd = now - added;
        if (oldEnd >= 1)
            draw({std::max<qsizetype>(oldEnd - m_window, 0), oldEnd}, rows);
        return;
    }
    m_window = int(std::max<qsizetype>(grown, rest));
}

std::optional<ChatScroll> ChatWindow::messageCountChanged(
    qsizetype before, qsizetype after, const ChatRows &rows, qint64 seq, bool &revealed)
{
    const bool above = m_messagesBefore.below(rows);
    m_messagesBefore = Outline::of(rows);
    std::optional<ChatScroll> revealing = reveal(rows, seq);
    revealed = revealing.has_value();
    if (revealed)
        return revealing;
    if (!m_parked)
        return anchor(rows, false);
    if (above)
        return std::nullopt;
    if (m_atEnd)
        return ChatScroll::toEnd(false, 200);
    if (after > before) {
        const qsizetype unseen = qsizetype(m_unseen) + (after - before);
        m_unseen = int(std::min<qsizetype>(unseen, std::numeric_limits<int>::max()));
    }
    return std::nullopt;
}

std::optional<ChatScroll> ChatWindow::lanesChanged() const
{
    if (m_atEnd)
        return ChatScroll::toEnd();
    return std::nullopt;
}

std::optional<ChatScroll> ChatWindow::activated(const ChatRows &rows, qint64 seq)
{
    // A pending reveal owns the first positioning; re-anchoring would throw it away.
    if (!m_atEnd || seq > 0)
        return std::nullopt;
    settle();
    return anchor(rows, true);
}

std::optional<ChatScroll> ChatWindow::appeared(const ChatRows &rows, qint64 seq, bool &revealed)
{
    const std::optional<ChatScroll> anchored = anchor(rows, false);
    const std::optional<ChatScroll> revealing = reveal(rows, seq);
    revealed = revealing.has_value();
    return lastOf(anchored, revealing);
}

std::optional<ChatScroll> ChatWindow::keyboardShown() const
{
    if (m_followKeyboard)
        return ChatScroll::toEnd();
    return std::nullopt;
}

std::optional<ChatScroll> ChatWindow::voiceStarted(const QString &id) const
{
    if (id.isEmpty())
        return std::nullopt;
    if (m_atEnd)
        return ChatScroll::toEnd(true, 200);
    return ChatScroll {id, ChatScroll::Edge::Nearest, true, 200};
}

std::optional<ChatScroll> ChatWindow::menuToggled() const
{
    if (m_atEnd)
        return ChatScroll::toEnd(true);
    return std::nullopt;
}

std::optional<ChatScroll> ChatWindow::toEnd(const ChatRows &rows, int animateMs)
{
    m_floor.reset();
    setAtEnd(true, rows);
    return ChatScroll::toEnd(false, animateMs);
}
