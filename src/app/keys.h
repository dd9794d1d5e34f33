#pragma once

#include <QString>

#include <optional>

// The private key store: one file "key-<name>" per key in the folder "Palivondra" of the app
// data folder. The folder is 0700 and every file is created 0600 from the start.
namespace Keys {

void write(const QString &name, const QString &value);
void remove(const QString &name);
// The stored text; none when the file is missing, unreadable or not UTF-8.
std::optional<QString> read(const QString &name);
// The file that holds a key (for tests and diagnostics of permissions).
QString fileOf(const QString &name);

} // namespace Keys
