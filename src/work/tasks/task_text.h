#pragma once

#include <QString>

#include <optional>

// The short texts of the task screens, in the interface language: durations, engine, effort and
// source names, "ago" phrases and date stamps.
namespace TaskText {

// "42s", "1m", "1h 1m"; "—" when absent.
QString duration(std::optional<qint64> seconds);
// "Claude" for "claude" in any case; an unknown word as given.
QString engine(const QString &word);
// The effort level ("High"), or with `short` false its phrase ("High effort"); an unknown word
// as given in both forms.
QString effort(const QString &word, bool isShort);
// Where the task came from ("From the chat"); an unknown word as given.
QString source(const QString &word);
// "just now", "5m ago", "3h ago", "2d ago" for a time (seconds since 1970) seen at `now`; empty
// for a time of 0 or less.
QString ago(double time, double now);
// "5/3 14:07" in the device's time zone; "—" for a time of 0 or less.
QString stamp(double time);

} // namespace TaskText
