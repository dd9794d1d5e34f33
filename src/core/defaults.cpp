#include "defaults.h"

#include <QSettings>

#include <memory>
#include <mutex>

namespace Defaults {

namespace {

// One QSettings object is not safe to share between threads; texts are chosen from worker
// threads too, so every access holds this lock.
std::recursive_mutex &guard()
{
    static std::recursive_mutex lock;
    return lock;
}

std::unique_ptr<QSettings> &settings()
{
    static std::unique_ptr<QSettings> store;
    if (!store)
        store = std::make_unique<QSettings>();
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

void useFileForTesting(const QString &file)
{
    std::lock_guard hold(guard());
    settings() = file.isEmpty() ? std::make_unique<QSettings>()
                                : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace Defaults
