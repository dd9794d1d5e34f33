/*
 * Cancels the movement of rows by shifting the scroll bar, and judges from each gesture whether
 * the list is at its end. rowMoved leaves the offset it expects in ownOffset; offsetMoved
 * recognises it and keeps the anchor, while a different offset picks a new one.
 */
#include "chat/timeline/reading_hold.h"

#include <cmath>

namespace {

// Moves smaller than this are rounding, not content changing.
constexpr double unmoved = 0.5;
// A tap or a tiny drag changes nothing.
constexpr double tap = 2;
// A fling that began while the list still ran on counts as at the end only right there.
constexpr double flingSlack = 4;

} // namespace

void ReadingHold::rowMoved(const QString &id, double top)
{
    tops.insert(id, top);
    if (!anchor || *anchor != id)
        return;
    const double delta = top - anchorTop;
    anchorTop = top;
    if (following || std::abs(delta) <= unmoved || !scroller)
        return;
    const double y = scroller->value();
    shifted += delta;
    // Recorded before setValue, which can report the new value before it returns.
    ownOffset = y + delta;
    scroller->setValue(int(std::lround(y + delta)));
}

void ReadingHold::offsetMoved(double y)
{
    if (ownOffset && std::abs(*ownOffset - y) < unmoved) {
        ownOffset.reset();
        return;
    }
    ownOffset.reset();
    anchor.reset();
    anchorTop = 0;
    // The lowest top edge not below the view's top wins: with edges 0, 120 and 300 and y = 200,
    // the row at 120.
    for (auto it = tops.cbegin(); it != tops.cend(); ++it) {
        if (it.value() <= y + 1 && (!anchor || it.value() > anchorTop)) {
            anchor = it.key();
            anchorTop = it.value();
        }
    }
}

void ReadingHold::rowGone(const QString &id)
{
    tops.remove(id);
    if (anchor && *anchor == id)
        anchor.reset();
}

void AtEnd::phaseChanged(ScrollPhase from, ScrollPhase to, const ScrollGeometry &geometry)
{
    // Without the hold's shifts only the reader's scrolling is left: a drag from 500 to 600 during
    // which the hold added 60 counts as 40.
    const double corrected = geometry.offset - m_hold.shifted;
    if (to == ScrollPhase::Idle)
        ScrollHitch::ended();
    else
        ScrollHitch::began(scene ? scene() : ScrollHitch::Scene {});

    if (to == ScrollPhase::Tracking || to == ScrollPhase::Interacting || to == ScrollPhase::Decelerating) {
        if (!m_readerScrolling) {
            m_readerScrolling = true;
            m_wasFollowing = flag();
            m_startY = corrected;
            m_startKnown = from == ScrollPhase::Idle && to == ScrollPhase::Tracking;
            setMoving(true);
        }
        setFlag(false);
        return;
    }
    if (to != ScrollPhase::Idle || !m_readerScrolling)
        return;
    m_readerScrolling = false;
    setMoving(false);
    const double moved = corrected - m_startY;
    bool atEnd = geometry.remaining <= flingSlack;
    // With a known start, 30 towards the end with 20 remaining counts as at the end; 30 away from
    // it does not.
    if (m_startKnown)
        atEnd = std::abs(moved) <= tap ? m_wasFollowing : moved > 0 && geometry.remaining <= slack;
    setFlag(atEnd);
    if (m_startKnown && moved < -tap && geometry.offset <= nearTop && top)
        top();
}
