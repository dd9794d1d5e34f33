#pragma once

#include <QString>

#include <optional>

#include "kit/tone.h"
#include "system/calls/calls_record.h"

class QDateTime;

// The call phrases that every phone-call page shares: a number, a time stamp, a status and a kind
// of call as display text. Pure, never failing: what they cannot read they show as received.
namespace CallsPhrases {

// "+972" numbers of 12 characters or more in the Israeli local form ("+972501234567" reads
// "050-123-4567"); any other non-empty text unchanged; an empty one "Unknown".
QString pretty(const QString &number);
// The moment of an internet date-time ("+0200", "+02:00" or "Z", with or without a fraction), as
// the device's locale writes a medium date and a short time in the device's zone; else the stamp
// as received (an empty text, anything else).
QString when(const QString &stamp);
// The moment such a stamp names, or none.
std::optional<QDateTime> parsed(const QString &stamp);
QString statusTitle(const QString &status);
Tone statusTone(const QString &status);
QString kind(const CallsPayload::Row &row);
// Whole minutes and the remaining seconds, "%d:%02d" (65 reads 1:05, 3600 reads 60:00); a
// negative length reads 0:00.
QString length(qint64 seconds);
// A number or caller id for a sentence of either direction, in a left-to-right isolate led by its
// mark (Bidi::isolatedWithMark); an empty one gives the bare isolate pair.
QString inSentence(const QString &number);
// The time line of a row and of the detail: when, " · " and the length.
QString timeLine(const CallsPayload::Row &row);

} // namespace CallsPhrases
