#pragma once

#include <QList>
#include <QString>

#include "kit/tone.h"
#include "system/board/forum_record.h"

// The forum's words for the keys the service sends: categories and authors, in the interface
// language at each call.
namespace ForumText {

// A category's title, symbol and colour; an unknown key (letter case counts) is shown as sent.
QString category(const QString &key);
QString icon(const QString &key);
Tone tone(const QString &key);
// An author key: the owner's name, "Curator", else the key with "task:" written "#".
QString author(const QString &key);

} // namespace ForumText

namespace Forum {

inline const QString sortKey = QStringLiteral("board.forum.sort");

// The topics of one category (all for an empty key), pinned first, then by the order: "new" by
// creation time, newest first, ties in the server's order; "top", and "hot" for any other
// value, by score, ties to the greater id.
QList<BoardTopic> shown(const QList<BoardTopic> &topics, const QString &category, const QString &sort);
// The summary of the curator's last run, with its finish time as a relative phrase.
QString opened(const BoardCurator &curator);

} // namespace Forum
