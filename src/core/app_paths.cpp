#include "app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/guarded.h"

using namespace Qt::StringLiterals;

namespace AppPaths {

namespace {

// Read by the page cache's workers too, while a test may set it.
Guarded<QString> &dataOverride()
{
    static Guarded<QString> folder;
    return folder;
}

constexpr auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

QString data()
{
    QString folder = dataOverride().get();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty())
        return {};
    if (!QDir(folder).exists() && !makePrivateFolder(folder))
        return {};
    return folder;
}

QString scratch()
{
    const QString data = dataOverride().get();
    QString root = data.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                  : data + u"/cache"_s;
    if (root.isEmpty())
        return {};
    const QString folder = root + u"/scratch"_s;
    makePrivateFolder(folder);
    return folder;
}

void setDataForTesting(const QString &folder)
{
    dataOverride().set(folder);
}

bool makePrivateFolder(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        return QFile::setPermissions(folder, privateFolder);
    const QString parent = QFileInfo(dir.absolutePath()).path();
    if (!QDir().mkpath(parent))
        return false;
    // Created private in one step, so there is no moment where others could enter it.
    return QDir().mkdir(dir.absolutePath(), privateFolder) || dir.exists();
}

bool writeWhole(const QString &file, const QByteArray &bytes)
{
    // A save follows a link to its target; a link found in the file's place is removed, so
    // the bytes land in this folder and nowhere a planted link points.
    if (QFileInfo(file).isSymLink() && !QFile::remove(file))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The temporary file gets owner-only rights before any byte is written.
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace AppPaths

void AppPaths::removeFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfo info(folder);
    if (info.isSymLink())
        QFile::remove(folder);
    else if (info.isDir())
        QDir(folder).removeRecursively();
}
