#pragma once

#include <QString>

// What the stand-in keeps on disk between runs (sessions, what users write, chats) is never written
// over when it cannot be read as ours: it is moved beside itself and the stand-in starts afresh.
namespace standin {

// Moves `file` beside itself as "<file>.<why>-<UTC date and time>", with "-2", "-3", ... when that
// name is taken, so nothing a user kept is lost; the new path, empty when it could not be moved
// (and then it must not be written over either).
QString setAside(const QString &file, const QString &why);
// The one line that tells where it went: "<file> <what>; it was set aside as <name> and <afresh>".
QString setAsideNote(const QString &file, const QString &what, const QString &aside, const QString &afresh);

} // namespace standin
