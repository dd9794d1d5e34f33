#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>

// GoogleTest prints these as text, so a failing row shows words, not bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}
QT_END_NAMESPACE
