#include "defaults.h"

#include <QSettings>

#include <memory>

namespace Defaults {

namespace {

std::unique_ptr<QSettings> &store()
{
    static std::unique_ptr<QSettings> settings;
    if (!settings)
        settings = std::make_unique<QSettings>();
    return settings;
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
    store() = file.isEmpty() ? std::make_unique<QSettings>()
                             : std::make_unique<QSettings>(file, QSettings::IniFormat);
}

} // namespace Defaults
