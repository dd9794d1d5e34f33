#pragma once

#include <QString>

#include <optional>

#include "kit/tone.h"

// The board's own words and small formats, in the interface language at each call.
namespace BoardText {

// An agent's status word; a word the table lacks is shown as sent.
QString status(const QString &word);
// A note kind's label and the colour of its pill; every unknown kind reads as a note.
QString kind(const QString &word);
Tone kindTone(const QString &word);
// A model identifier's short name ("claude-opus-4-5-2025" → "Opus 4.5"); empty for none.
QString model(const std::optional<QString> &identifier);
// How long an agent has been at work: "42s", "5m", "1h 05m".
QString elapsed(std::optional<double> seconds);
// The part of a service text that a card shows: at most `most` characters, cut between two
// graphemes and ended with "…". A card is read, not searched, and a text of megabytes would take
// seconds to lay out on every reload.
QString shownPart(const QString &text, qsizetype most = 4000);

} // namespace BoardText
