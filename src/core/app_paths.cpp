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

// The folders of ours under a platform location ("Palivondra" and "Hollowquay" under the shared
// data or cache folder), checked once per process: the organisation's folder came out 0755 beside
// the settings' private one.
Guarded<QStringList> &madeOwn()
{
    static Guarded<QStringList> folders;
    return folders;
}

QString ownUnder(QStandardPaths::StandardLocation app, QStandardPaths::StandardLocation shared)
{
    const QString folder = QStandardPaths::writableLocation(app);
    if (folder.isEmpty())
        return {};
    if (madeOwn().get().contains(folder))
        return folder;
    if (!makePrivateFolders(QStandardPaths::writableLocation(shared), folder))
        return {};
    QStringList made = madeOwn().get();
    made.append(folder);
    madeOwn().set(made);
    return folder;
}

} // namespace

QString data()
{
    const QString folder = dataOverride().get();
    if (folder.isEmpty())
        return ownUnder(QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation);
    if (!QDir(folder).exists() && !makePrivateFolder(folder))
        return {};
    return folder;
}

QString scratch()
{
    const QString data = dataOverride().get();
    QString root = data.isEmpty()
        ? ownUnder(QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation)
        : data + u"/cache"_s;
    if (root.isEmpty())
        return {};
    const QString folder = root + u"/scratch"_s;
    makePrivateFolder(folder);
    return folder;
}

bool makePrivateFolders(const QString &base, const QString &folder)
{
    const QString top = QDir(base).absolutePath();
    const QString own = QDir(folder).absolutePath();
    if (base.isEmpty() || !own.startsWith(top + u'/'))
        return makePrivateFolder(folder);
    if (!QDir().mkpath(top))
        return false;
    // Each level in turn, from the one just under `base` down to `folder`.
    QString level = top;
    for (const QString &part : own.mid(top.size() + 1).split(u'/', Qt::SkipEmptyParts)) {
        level += u'/' + part;
        if (!makePrivateFolder(level))
            return false;
    }
    return true;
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
