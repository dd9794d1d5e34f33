#pragma once

#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "app/scroll_hitch.h"

// Keeps the reader's place in the chat list while rows above it grow, shrink, arrive or go: it
// records the top edge of every drawn row, remembers the row at the top of the view (the anchor)
// and, when that row moves, moves the scroll offset by the same amount so that nothing moves on
// screen. It never moves anything while the list follows its end. One per chat screen; plain
// state, main thread. Coordinates are the list's content pixels.
class ReadingHold
{
public:
    // The list's vertical scroll bar; weak, the hold never keeps it alive.
    QPointer<QScrollBar> scroller;
    // The list follows its end: no shifts at all.
    bool following = true;
    // Lanes whose bubble asked to stay as they are.
    QSet<QString> pinned;
    // The last known top edge of each drawn row.
    QHash<QString, double> tops;
    std::optional<QString> anchor;
    double anchorTop = 0;
    // The offset the hold set last and has not yet seen come back.
    std::optional<double> ownOffset;
    // All shifts applied so far; never reset, so the reader's own scrolling can be told apart.
    double shifted = 0;

    // A row's top edge is now `top`.
    void rowMoved(const QString &id, double top);
    // The list's offset is now `y`: the hold's own shift coming back, or the reader (or a jump)
    // moving it, which chooses the row at the top of the view as the new anchor.
    void offsetMoved(double y);
    // A row left the list.
    void rowGone(const QString &id);
};

// The phases of a scroll gesture: a finger (or the scroll bar's handle, or a wheel) took the
// list, drags it, lets it run on, and it rests again; animating is scrolling the user did not do.
enum class ScrollPhase { Idle, Tracking, Interacting, Decelerating, Animating };

// The list's geometry when a phase changes, in content pixels.
struct ScrollGeometry
{
    double offset = 0; // the top of the visible rectangle
    double remaining = 0; // still to scroll to reach the end
};

// Decides after each of the reader's gestures whether the list is at its end, says while a
// gesture is under way, asks for older rows when a pull towards them ends near the top, and
// measures each gesture for dropped frames. Plain state, main thread.
class AtEnd
{
public:
    // How far from the end a gesture towards it may stop and still count as at the end.
    static constexpr double slack = 24;
    // How close to the top a pull towards older rows asks for more of them.
    static constexpr double nearTop = 80;

    explicit AtEnd(ReadingHold &hold)
        : m_hold(hold)
    { }

    // What the chat screen hands over: its at-end flag, its moving flag, its older-rows action
    // and the description of itself that the frame measurement files a gesture under.
    std::function<bool()> flag;
    std::function<void(bool)> setFlag;
    std::function<void(bool)> setMoving;
    std::function<void()> top;
    std::function<ScrollHitch::Scene()> scene;

    void phaseChanged(ScrollPhase from, ScrollPhase to, const ScrollGeometry &geometry);
    // Every change of the offset.
    void offsetChanged(double y) { m_hold.offsetMoved(y); }

    bool readerScrolling() const { return m_readerScrolling; }

private:
    ReadingHold &m_hold;
    bool m_readerScrolling = false;
    double m_startY = 0;
    bool m_wasFollowing = true;
    bool m_startKnown = false;
};
