#pragma once

#include <QByteArray>
#include <QString>

// Where the app keeps its files: the app data folder ("Application Support") and a private
// scratch folder under the cache location. Tests point both at a temporary folder.
namespace AppPaths {

// The app data folder, created when missing; empty when the platform has none.
QString data();
// A private (0700) scratch folder for temporary files, created when missing.
QString scratch();

void setDataForTesting(const QString &folder);

// Creates `folder` (and missing parents) and makes the last level private (0700).
bool makePrivateFolder(const QString &folder);
// The same for every level of `folder` below `base` (which is made if missing but left as it is),
// existing levels included; a `folder` outside `base` is made as makePrivateFolder makes it.
bool makePrivateFolders(const QString &base, const QString &folder);
// Writes the file whole or not at all, created 0600 from the start.
bool writeWhole(const QString &file, const QByteArray &bytes);
// Removes a folder with everything in it, never following a link: a link in the folder's place is
// removed itself, links inside are removed, not followed. Failures are ignored.
void removeFolder(const QString &folder);

} // namespace AppPaths
