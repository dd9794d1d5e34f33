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

} // namespace Dates
