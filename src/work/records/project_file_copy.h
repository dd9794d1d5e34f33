#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

// Writes a downloaded project file as a private copy for viewing: in the private scratch folder,
// in a folder of its own for the project and file ("<kind>-<project>-<file>", 0700), under
// FileNames::safe of its name ("file" when that gives none; 0600), replacing an earlier copy
// there. The write runs on a worker, so a large file never holds the window. Answers the copy's
// path, empty when it could not be written.
QCoro::Task<QString> writeProjectFileCopy(
    QString kind, qint64 projectId, qint64 fileId, QString name, QByteArray bytes);

// What the user reads when the copy could not be written.
QString projectFileCopyFailed();
