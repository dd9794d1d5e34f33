#pragma once

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <optional>

#include "core/decode.h"

// The lenient reader: whole numbers in the shapes the service sends them, beside the strict
// decoder. Each reading answers none for a value it cannot take; the field readers below turn
// that none into the strict decoder's one text for the kind ("<path> is not Int"), so a record
// reads a loose field and still fails the whole reply on a wrong kind.
//
// Three readings, because three contracts stand on them:
//   whole      an integer as sent keeps its exact value beyond 2^53 (ids, counts)
//   wholeReal  any finite number without a fraction, kept as a real (counts written back as sent)
//   wholes     an object of whole numbers a real holds exactly, or none at all (figure tables)
// and the plain readers of a member as it stands in a loose object (text, number), which never
// fail: a member of another kind reads as absent.
namespace Lenient {

// A whole number that 64 bits hold exactly: an integer as sent, or a real without a fraction
// (3.0 is 3); none for a fraction, a number past 64 bits, text or any other kind.
std::optional<qint64> whole(const QJsonValue &value);

// A finite number without a fraction, of any size, kept as a real; none for anything else.
std::optional<double> wholeReal(const QJsonValue &value);

// Every member of an object whose members are all whole numbers of at most 2^53 either way; none
// when the value is no object or any member is anything else.
std::optional<QHash<QString, qint64>> wholes(const QJsonValue &value);

// A member that is text; the fallback when it is missing or of any other kind.
QString text(const QJsonObject &object, const QString &key, const QString &fallback = {});

// A member that is a number, of any value; none when it is missing or of any other kind.
std::optional<double> number(const QJsonObject &object, const QString &key);

// A real truncated towards zero and held within 64 bits (NaN is 0): converting a double outside
// that range to an integer is undefined, and the service's figures are not checked on their way.
qint64 truncated(double value);

// A real truncated towards zero when that whole number fits in 64 bits; none beyond the range
// or for a value that is not finite, for a caller that says so rather than show a clamped figure.
std::optional<qint64> truncatedWithin(double value);

// A number as sent: exact when it is a whole number 64 bits hold, else truncated as above; 0 for
// anything that is not a number.
qint64 wholeOrTruncated(const QJsonValue &value);

// A write's reply as the service words it, {"ok": true} or {"ok": false, "error": "why"}: whether
// "ok" is the boolean true, and otherwise why not: the reply's "error" when it is text, else
// `fallback`. A reply without "ok", or with "ok" of another kind, is refused.
bool accepted(const QJsonObject &reply);
std::optional<QString> refusal(const QJsonObject &reply, const QString &fallback);

// A record's field read through wholeReal: missing or null is 0, any other value that is not a
// whole number fails as "<path> is not Int".
double laxWholeReal(const Json &object, const QString &key, const char *owner);

template <typename Owner> double laxWholeReal(const Fields<Owner> &fields, const QString &key)
{
    return laxWholeReal(fields.json(), key, Owner::decodeName);
}

} // namespace Lenient
