#pragma once

#include <QString>

#include <optional>

// One lane of a run's progress in the chat: live while the run goes, then kept as history.
// The chat's live lanes fill in the rest of it; the store reads the label (a task number) to
// ask the service about those tasks.
struct ChatLane
{
    QString id; // the run id
    QString label; // "#12", "12" or a word
    QString text;
    std::optional<qint64> after; // the message the lane shows after
    bool finished = false;
    std::optional<qint64> eventCursor;

    bool operator==(const ChatLane &) const = default;
};
