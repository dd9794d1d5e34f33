#pragma once

#include <QString>

#include <optional>

#include "chat/store/chat_lane.h"

class ChatStore;
class ReadingHold;

// Keeps a long chat light: a row far from the visible part of the list is replaced by empty space
// of its last measured height, so nothing of it is laid out while the list keeps its length. Rows
// whose content matters even off screen (unconfirmed turns, files, videos, route cards, the
// message that plays, a pinned lane) never rest. One per drawn row; plain state, main thread.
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
        bool operator==(const Kept &) const = default;
    };

    // Whether the row may be replaced at all.
    static bool restable(const ChatRow &row, const ChatStore &store, const ReadingHold &hold);
    // The row overlaps the visible span widened by the margin; `minY` and `maxY` are the visible
    // span's edges measured from the row's top.
    static bool near(double minY, double maxY, double height);

    // The row's nearness changed (`restable` as it is now).
    void nearnessChanged(bool near, bool restable) { m_resting = !near && restable; }
    // The real row was laid out at this size.
    void measured(int textSize, double width, double height) { m_kept = Kept {textSize, width, height}; }
    // The row's width is now `width`: a real change drops the measurement.
    void widthChanged(double width);
    // The height of the empty space drawn instead of the row; none when the real row is drawn.
    std::optional<double> space(int textSize) const;

    bool resting() const { return m_resting; }
    const std::optional<Kept> &kept() const { return m_kept; }

private:
    std::optional<Kept> m_kept;
    bool m_resting = false;
};
