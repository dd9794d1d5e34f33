#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The device settings ("defaults"): one QSettings store under their given keys (`qv.lang`,
// `qv.skin`, …). Tests point it at a file of their own.
namespace Defaults {

QVariant value(const QString &key, const QVariant &fallback = {});
QString text(const QString &key, const QString &fallback = {});
bool flag(const QString &key, bool fallback = false);
bool contains(const QString &key);
// A stored list of whole numbers, as written or as the settings file gives it back after a
// restart (each number as text, a one-element list as a plain text, an empty list as nothing).
// Empty when the key is missing or anything in it is not a whole number.
QList<qint64> wholeNumbers(const QString &key);
// A stored finite number, as written or as the settings file gives it back after a restart (as
// text). None when the key is missing or its text does not read whole as a number.
std::optional<double> number(const QString &key);
void set(const QString &key, const QVariant &value);
void remove(const QString &key);
// How many times the store was written through this file's functions (a value set or removed,
// another file taken): whoever keeps a value it read knows it is stale once this has moved.
quint64 writes();
// How many times the store was read through this file's functions: what keeps a value so as not
// to read it again and again can be held to that.
quint64 reads();
// Removes every key that starts with `prefix` (what one account or task kept) and writes the file
// out at once, so what is gone from the settings is gone from the disk too.
void removeStartingWith(const QString &prefix);

// The file the settings are kept in; it and its folder are the user's alone (0600 in 0700).
QString file();

// Tests: keep the settings in this file (an empty path goes back to the user's settings).
void useFileForTesting(const QString &file);

} // namespace Defaults
