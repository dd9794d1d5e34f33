#pragma once

#include <QString>

#include <optional>

#include "chat/store/chat_lane.h"

class ChatStore;
class ReadingHold;

// Keeps a long chat light: a row far from the visible part of the list is replaced by empty space
// of its last measured height, so nothing of it is laid out while the list keeps its length. Rows
// whose content matters even off screen (unconfirmed turns, files, videos, route cards, the
// message that plays, a pinned lane) never rest. A long row never measured and not known to be
// near stands at an estimate of its height (a guess) until it comes near, so that opening a chat
// of long messages lays out only the rows around the view. One per drawn row; plain state, main
// thread.
class RestingRow
{
public:
    // How far outside the visible span a row must lie to rest.
    static constexpr double margin = 900;
    // Width changes up to this much keep the measurement.
    static constexpr double widthSlack = 0.5;

    struct Kept
    {
        int textSize = 0; // the user's text size when the row was measured
        double width = 0;
        double height = 0;
        bool guessed = false; // estimated from the text's length, not laid out
        bool operator==(const Kept &) const = default;
    };

    // Whether the row may be replaced at all.
    static bool restable(const ChatRow &row, const ChatStore &store, const ReadingHold &hold);
    // The row overlaps the visible span widened by the margin; `minY` and `maxY` are the visible
    // span's edges measured from the row's top.
    static bool near(double minY, double maxY, double height);

    // The row's nearness changed (`restable` as it is now).
    void nearnessChanged(bool near, bool restable)
    {
        m_near = near;
        m_resting = !near && restable;
    }
    // The real row was laid out at this size.
    void measured(int textSize, double width, double height) { m_kept = Kept {textSize, width, height}; }
    // The row stands at an estimated height for now.
    void guessed(int textSize, double width, double height) { m_kept = Kept {textSize, width, height, true}; }
    // Whether an estimate may stand in for the row: it is not known to be near.
    bool mayGuess() const { return !m_near; }
    // The estimate the row stands at while it may; none once it is known near or was measured.
    std::optional<double> guess(int textSize) const;
    // The row stood at an estimate and is now known to be near: it must be measured.
    bool guessCameNear() const { return m_near && m_kept && m_kept->guessed; }
    // The row's width is now `width`: a real change drops the measurement.
    void widthChanged(double width);
    // The height of the empty space drawn instead of the row; none when the real row is drawn.
    std::optional<double> space(int textSize) const;

    bool resting() const { return m_resting; }
    const std::optional<Kept> &kept() const { return m_kept; }

private:
    std::optional<Kept> m_kept;
    bool m_resting = false;
    bool m_near = false;
};
