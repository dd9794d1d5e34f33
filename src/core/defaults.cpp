#include "defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <mutex>

#include "core/app_paths.h"

namespace Defaults {

namespace {

// One QSettings object is not safe to share between threads; texts are chosen from worker
// threads too, so every access holds this lock.
std::recursive_mutex &guard()
{
    static std::recursive_mutex lock;
    return lock;
}

// The settings hold what the user wrote and saw (task titles, chat places): they are the user's
// alone from the moment the file exists, in a folder of theirs, whatever modes an earlier run
// left. A link in the file's place is removed, never followed; the settings are written whole
// (Qt replaces the file by a renamed copy, which keeps the mode set here).
void keepPrivate(const QString &file)
{
    if (file.isEmpty())
        return;
    AppPaths::makePrivateFolder(QFileInfo(file).absolutePath());
    if (QFileInfo(file).isSymLink())
        QFile::remove(file);
    constexpr auto owner = QFile::ReadOwner | QFile::WriteOwner;
    QFile settingsFile(file);
    if (settingsFile.exists())
        settingsFile.setPermissions(owner);
    else if (settingsFile.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner))
        settingsFile.close();
}

std::unique_ptr<QSettings> made(const QString &file)
{
    auto store = file.isEmpty() ? std::make_unique<QSettings>()
                                : std::make_unique<QSettings>(file, QSettings::IniFormat);
    // QSettings reads the file only when first asked, so the file is private before any read.
    keepPrivate(store->fileName());
    return store;
}

std::unique_ptr<QSettings> &settings()
{
    static std::unique_ptr<QSettings> store;
    if (!store)
        store = made({});
    return store;
}

struct Locked
{
    std::lock_guard<std::recursive_mutex> hold {guard()};
    QSettings *operator->() { return settings().get(); }
};

Locked store()
{
    return {};
}

} // namespace

QVariant value(const QString &key, const QVariant &fallback)
{
    return store()->value(key, fallback);
}

QString text(const QString &key, const QString &fallback)
{
    return store()->value(key, fallback).toString();
}

bool flag(const QString &key, bool fallback)
{
    return store()->value(key, fallback).toBool();
}

bool contains(const QString &key)
{
    return store()->contains(key);
}

void set(const QString &key, const QVariant &value)
{
    store()->setValue(key, value);
}

void remove(const QString &key)
{
    store()->remove(key);
}

void removeStartingWith(const QString &prefix)
{
    if (prefix.isEmpty())
        return;
    Locked settings = store();
    const QStringList keys = settings->allKeys();
    for (const QString &key : keys) {
        if (key.startsWith(prefix))
            settings->remove(key);
    }
    settings->sync();
}

QString file()
{
    return store()->fileName();
}

void useFileForTesting(const QString &file)
{
    std::lock_guard hold(guard());
    settings() = made(file);
}

} // namespace Defaults
