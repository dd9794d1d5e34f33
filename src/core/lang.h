#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The interface language and the choice of every visible text. A text is written where it is used
// as a Hebrew and English pair; its Russian comes from the table keyed by the exact English text.
// The language is kept as read from the defaults and read again after any write to them, so a
// change shows on the next redraw.
namespace L {

enum class Language { He, En, Ru };

// The stored code under `qv.lang`, else deviceDefault(). It may be a value nobody expects
// (an older build, a hand-edited file): callers treat anything but "he" and "ru" as English.
QString code();
Language current();

// Stores `code` when it is exactly "he", "en" or "ru"; anything else stores deviceDefault().
void set(const QString &code);
void setCurrent(Language language);

// The interface language's locale, for the month and day names, the clock and the patterns of what
// is written in that language whatever the device's own region says: he_IL, ru_RU, and en_GB for
// English (as for a code nobody expects).
QLocale locale();

QString deviceDefault();
// The rule on its own: the first preferred language (he-IL, ru, pt-BR …) picks he, ru or en.
QString deviceDefault(const QStringList &preferredLanguages);

QString t(const QString &he, const QString &en);
// All three texts given: no table lookup.
QString t(const QString &he, const QString &en, const QString &ru);

// Tests: pretend the device prefers these languages (std::nullopt goes back to the system's).
void setDeviceLanguagesForTesting(std::optional<QStringList> languages);

} // namespace L

namespace Ru {

// English text → Russian text, built once on first use.
const QHash<QString, QString> &words();
// The Russian text for an English one, or empty when the table has none.
QString word(const QString &english);

} // namespace Ru
