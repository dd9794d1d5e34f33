#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as the chat shows them.
namespace Dates {

// The time of a message (`seconds` since 1970) in the device's time zone: "HH:mm" when it falls on
// today's date, otherwise "d MMM HH:mm" with the month's short name in `locale`.
QString stamp(double seconds, const QDateTime &now = QDateTime::currentDateTime(),
    const QLocale &locale = QLocale::system());

// A moment (`seconds` since 1970) in the device's time zone, in a fixed pattern and locale
// ("d/M HH:mm" in en_GB gives 5/3 14:07), whatever the interface language.
QString fixed(double seconds, const QString &pattern, const QLocale &locale);

} // namespace Dates
