#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands a file on this device to the desktop's own program for its type. It judges nothing: the
// caller decides which files may go (StoredFiles keeps executables and scripts back).
namespace DesktopFiles {

// False when the desktop has no program for it or refused to start one.
bool open(const QString &path);

// Tests: `opener` is asked in place of the desktop; an empty function brings the desktop back.
void setOpenerForTesting(std::function<bool(const QUrl &)> opener);

} // namespace DesktopFiles
