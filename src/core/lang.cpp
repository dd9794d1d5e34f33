#include "lang.h"

#include <QLocale>
#include <QMutex>

#include "core/defaults.h"

using namespace Qt::StringLiterals;

namespace L {

namespace {

const QString languageKey = u"qv.lang"_s;

struct DeviceLanguages
{
    QMutex mutex;
    std::optional<QStringList> forTesting;
};

DeviceLanguages &deviceLanguages()
{
    static DeviceLanguages languages;
    return languages;
}

QStringList preferredLanguages()
{
    DeviceLanguages &device = deviceLanguages();
    {
        QMutexLocker lock(&device.mutex);
        if (device.forTesting)
            return *device.forTesting;
    }
    return QLocale::system().uiLanguages();
}

QString codeOf(Language language)
{
    switch (language) {
    case Language::He:
        return u"he"_s;
    case Language::Ru:
        return u"ru"_s;
    case Language::En:
        break;
    }
    return u"en"_s;
}

} // namespace

QLocale locale()
{
    switch (current()) {
    case Language::He:
        return QLocale(QLocale::Hebrew, QLocale::Israel);
    case Language::Ru:
        return QLocale(QLocale::Russian, QLocale::Russia);
    case Language::En:
        break;
    }
    return QLocale(QLocale::English, QLocale::UnitedKingdom);
}

QString code()
{
    // One read of the store: this runs for every text on every redraw.
    const QVariant stored = Defaults::value(languageKey);
    return stored.isValid() ? stored.toString() : deviceDefault();
}

Language current()
{
    const QString stored = code();
    if (stored == "he"_L1)
        return Language::He;
    if (stored == "ru"_L1)
        return Language::Ru;
    return Language::En;
}

void set(const QString &code)
{
    const bool known = code == "he"_L1 || code == "en"_L1 || code == "ru"_L1;
    Defaults::set(languageKey, known ? code : deviceDefault());
}

void setCurrent(Language language)
{
    Defaults::set(languageKey, codeOf(language));
}

QString deviceDefault()
{
    return deviceDefault(preferredLanguages());
}

QString deviceDefault(const QStringList &preferredLanguages)
{
    const QString first = preferredLanguages.isEmpty() ? u"en"_s : preferredLanguages.first().toLower();
    // "iw" is the old code for Hebrew that some systems still report.
    if (first.startsWith("he"_L1) || first.startsWith("iw"_L1))
        return u"he"_s;
    if (first.startsWith("ru"_L1))
        return u"ru"_s;
    return u"en"_s;
}

QString t(const QString &he, const QString &en)
{
    const QString language = code();
    if (language == "he"_L1)
        return he;
    if (language == "ru"_L1) {
        const QHash<QString, QString> &words = Ru::words();
        const auto found = words.constFind(en);
        return found == words.constEnd() ? en : *found;
    }
    return en;
}

QString t(const QString &he, const QString &en, const QString &ru)
{
    const QString language = code();
    if (language == "he"_L1)
        return he;
    if (language == "ru"_L1)
        return ru;
    return en;
}

void setDeviceLanguagesForTesting(std::optional<QStringList> languages)
{
    DeviceLanguages &device = deviceLanguages();
    QMutexLocker lock(&device.mutex);
    device.forTesting = std::move(languages);
}

} // namespace L

namespace Ru {

QString word(const QString &english)
{
    return words().value(english);
}

} // namespace Ru
