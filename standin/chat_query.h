#pragma once

#include <QString>
#include <QStringView>

#include <optional>

#include "standin/standin.h"

namespace standin {

// Plain decimal digits, as the client writes cursors, ids and task numbers; no sign, no blanks.
std::optional<qint64> wholeNumber(QStringView text);

struct Conversation
{
    QString id; // "main" or "project:<id>"
    std::optional<qint64> project;
};

// The conversation a chat request or socket names in its query: the main chat unless both project
// parameters are given and name the same project. Any other mix is refused (nothing) rather than
// guessed, so an answer never comes from a chat the client did not mean.
std::optional<Conversation> conversationOf(const Standin::Seen &seen);

} // namespace standin
