#pragma once

#include <QLocale>
#include <QString>

#include <ostream>
#include <string>
#include <vector>

#include "core/device_region.h"
#include "core/lang.h"
#include "support/printers.h"

// An interface language on a device region: the decision formats must give the right text in
// each, and money must not follow the region.
struct DecisionLook
{
    const char *name;
    L::Language language;
    QLocale::Language regionLanguage;
    QLocale::Country regionCountry;

    bool german() const { return regionCountry == QLocale::Germany; }
};

using rows::PrintTo; // a failing row prints as its name

inline const std::vector<DecisionLook> &decisionLooks()
{
    static const std::vector<DecisionLook> looks {
        {"en_on_en_US", L::Language::En, QLocale::English, QLocale::UnitedStates},
        {"en_on_de_DE", L::Language::En, QLocale::German, QLocale::Germany},
        {"he_on_en_US", L::Language::He, QLocale::English, QLocale::UnitedStates},
        {"he_on_de_DE", L::Language::He, QLocale::German, QLocale::Germany},
        {"ru_on_en_US", L::Language::Ru, QLocale::English, QLocale::UnitedStates},
        {"ru_on_de_DE", L::Language::Ru, QLocale::German, QLocale::Germany},
    };
    return looks;
}

// Puts the app in a look for as long as it lives; English on the system's region after.
class InLook
{
public:
    explicit InLook(const DecisionLook &look)
    {
        L::setCurrent(look.language);
        DeviceRegion::setLocaleForTesting(QLocale(look.regionLanguage, look.regionCountry));
    }
    InLook(L::Language language, QLocale region)
    {
        L::setCurrent(language);
        DeviceRegion::setLocaleForTesting(region);
    }
    ~InLook()
    {
        DeviceRegion::setLocaleForTesting(std::nullopt);
        L::setCurrent(L::Language::En);
    }
    InLook(const InLook &) = delete;
    InLook &operator=(const InLook &) = delete;
};

inline QString ltrIsolated(const QString &text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// The not-measured phrase in a language.
inline QString notMeasured(L::Language language)
{
    switch (language) {
    case L::Language::He:
        return QStringLiteral("טרם נמדד");
    case L::Language::Ru:
        return QStringLiteral("Нет данных");
    case L::Language::En:
        break;
    }
    return QStringLiteral("Not measured");
}

inline std::string lookName(const DecisionLook &look)
{
    return look.name;
}
