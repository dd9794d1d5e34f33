#pragma once

#include <QString>
#include <QStringList>

// The crash file's path kept where a signal handler may read it, and the two writers of the
// crash record: the fatal-signal handler and the uncaught-exception handler.
namespace CrashPath {

// Copies the path into the fixed buffer; a path of 1024 UTF-8 bytes or more leaves the buffer
// empty (no crash record is then made). Arming only.
bool set(const QString &path);
// The path as stored (empty when it did not fit).
QString path();

// The signal form of the record: "signal <n>" and the symbolised frames of this thread. Only
// async-signal-safe calls, no allocation. When an exception record was just written (the abort
// that follows an uncaught exception), the signal record is appended to it instead of
// replacing it, so the exception's name and reason survive.
void writeFromSignal(int signal);
// The exception form, "exception <name>: <reason>" and the stack lines, written whole.
void writeException(const QString &name, const QString &reason, const QStringList &stack);

// Installs the handlers of the fatal signals and of uncaught exceptions, once per process.
void install();

} // namespace CrashPath
