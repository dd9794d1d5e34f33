#include "defaults.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/app_paths.h"

using namespace Qt::StringLiterals;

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

// Qt guards each write of the settings with a lock file beside them, which its owner makes and
// then fills with its process id. An app killed in between leaves the file empty, and Qt takes an
// empty lock for a live one until it is 30 s old: the first write of the next start would hold
// the window that long. A live owner holds an flock on its lock file from the moment it made it
// (Qt's own removal of a stale lock relies on that), so an empty lock that nobody holds is a dead
// one and goes, removed while we hold it. A lock that names its owner is Qt's to judge.
void removeDeadLock(const QString &file)
{
    if (file.isEmpty())
        return;
    const QByteArray lock = QFile::encodeName(file + u".lock"_s);
    const int fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat held = {};
    struct stat named = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
        && held.st_size == 0 && ::lstat(lock.constData(), &named) == 0 && named.st_dev == held.st_dev
        && named.st_ino == held.st_ino)
        ::unlink(lock.constData());
    ::close(fd);
}

std::unique_ptr<QSettings> made(const QString &file)
{
    auto store = file.isEmpty() ? std::make_unique<QSettings>()
                                : std::make_unique<QSettings>(file, QSettings::IniFormat);
    // QSettings reads the file only when first asked, so the file is private before any read.
    keepPrivate(store->fileName());
    removeDeadLock(store->fileName());
    return store;
}

std::unique_ptr<QSettings> &settings()
{
    static std::unique_ptr<QSettings> store;
    if (!store)
        store = made({});
    return store;
}

// Counted after each write is done, so a reader that saw the count before it read has read the
// written value or will see the count move.
std::atomic<quint64> writeCount {0};

void wrote()
{
    writeCount.fetch_add(1, std::memory_order_release);
}

std::atomic<quint64> readCount {0};

void read()
{
    readCount.fetch_add(1, std::memory_order_relaxed);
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

// Whole numbers only: text that reads exactly as one counts (the settings file's form after a
// restart); a fraction, a truth value or a word does not.
std::optional<qint64> wholeNumber(const QVariant &item)
{
    switch (item.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return item.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool whole = false;
        const qint64 value = item.toLongLong(&whole);
        return whole ? std::optional<qint64>(value) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QList<qint64> wholeNumbers(const QString &key)
{
    const QVariant stored = value(key);
    QVariantList items;
    if (stored.typeId() == QMetaType::QVariantList || stored.typeId() == QMetaType::QStringList)
        items = stored.toList();
    else if (stored.isValid())
        items.append(stored);
    QList<qint64> numbers;
    numbers.reserve(items.size());
    for (const QVariant &item : std::as_const(items)) {
        const std::optional<qint64> number = wholeNumber(item);
        if (!number)
            return {};
        numbers.append(*number);
    }
    return numbers;
}

std::optional<double> number(const QString &key)
{
    const QVariant stored = value(key);
    double read = 0;
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        read = stored.toDouble();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool whole = false;
        read = stored.toString().trimmed().toDouble(&whole);
        if (!whole)
            return std::nullopt;
        break;
    }
    default:
        return std::nullopt;
    }
    if (!std::isfinite(read))
        return std::nullopt;
    return read;
}

QVariant value(const QString &key, const QVariant &fallback)
{
    read();
    return store()->value(key, fallback);
}

QString text(const QString &key, const QString &fallback)
{
    read();
    return store()->value(key, fallback).toString();
}

bool flag(const QString &key, bool fallback)
{
    read();
    return store()->value(key, fallback).toBool();
}

bool contains(const QString &key)
{
    read();
    return store()->contains(key);
}

void set(const QString &key, const QVariant &value)
{
    store()->setValue(key, value);
    wrote();
}

void remove(const QString &key)
{
    store()->remove(key);
    wrote();
}

quint64 reads()
{
    return readCount.load(std::memory_order_relaxed);
}

quint64 writes()
{
    return writeCount.load(std::memory_order_acquire);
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
    wrote();
}

QString file()
{
    return store()->fileName();
}

void useFileForTesting(const QString &file)
{
    std::lock_guard hold(guard());
    settings() = made(file);
    wrote();
}

} // namespace Defaults
