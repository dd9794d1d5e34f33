#include "lang.h"

#include <QLocale>
#include <QMutex>

#include <atomic>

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

// Moves whenever the device languages a test pretends to have change: the default follows them.
std::atomic<quint64> deviceChanges {0};

// The language as last read, with the counts of writes it was read after. A text is chosen for
// every label of every redraw, thousands in a long list: reading the settings store for each
// showed in every profile. Every writer of the language goes through the store's functions, whose
// count moves with each write, so the next text after a change reads the store again.
struct Kept
{
    QMutex mutex;
    quint64 writes = ~quint64(0);
    quint64 device = ~quint64(0);
    QString code;
    Language language = Language::En;
};

Kept &kept()
{
    static Kept language;
    return language;
}

Language languageOf(const QString &code)
{
    if (code == "he"_L1)
        return Language::He;
    if (code == "ru"_L1)
        return Language::Ru;
    return Language::En;
}

// Holding the lock: the kept language, read again when anything was written since.
Kept &fresh()
{
    Kept &language = kept();
    const quint64 writes = Defaults::writes();
    const quint64 device = deviceChanges.load(std::memory_order_acquire);
    if (writes != language.writes || device != language.device) {
        const QVariant stored = Defaults::value(languageKey);
        language.code = stored.isValid() ? stored.toString() : deviceDefault();
        language.language = languageOf(language.code);
        language.writes = writes;
        language.device = device;
    }
    return language;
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
    Kept &language = kept();
    QMutexLocker lock(&language.mutex);
    return fresh().code;
}

Language current()
{
    Kept &language = kept();
    QMutexLocker lock(&language.mutex);
    return fresh().language;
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
    const Language language = current();
    if (language == Language::He)
        return he;
    if (language == Language::Ru) {
        const QHash<QString, QString> &words = Ru::words();
        const auto found = words.constFind(en);
        return found == words.constEnd() ? en : *found;
    }
    return en;
}

QString t(const QString &he, const QString &en, const QString &ru)
{
    const Language language = current();
    if (language == Language::He)
        return he;
    if (language == Language::Ru)
        return ru;
    return en;
}

void setDeviceLanguagesForTesting(std::optional<QStringList> languages)
{
    DeviceLanguages &device = deviceLanguages();
    QMutexLocker lock(&device.mutex);
    device.forTesting = std::move(languages);
    deviceChanges.fetch_add(1, std::memory_order_release);
}

} // namespace L

namespace Ru {

QString word(const QString &english)
{
    return words().value(english);
}

} // namespace Ru
