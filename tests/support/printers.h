#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <ostream>
#include <string>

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

// The rows of a table of cases print as their name, so a failing row reads "where GetParam() =
// empty title" rather than as bytes. GoogleTest finds a printer by argument-dependent lookup, so a
// test brings this one in beside its rows: `using rows::PrintTo;` in the rows' namespace. A row
// type with a printer of its own keeps that one (an exact overload wins over this template).
namespace rows {
inline std::string nameText(const char *name)
{
    return name;
}
inline std::string nameText(const std::string &name)
{
    return name;
}
inline std::string nameText(const QString &name)
{
    return name.toStdString();
}

// A row whose name one of these turns into text.
template <typename Row>
concept Named = requires(const Row &row)
{
    nameText(row.name);
};

template <Named Row> void PrintTo(const Row &row, std::ostream *out)
{
    *out << nameText(row.name);
}
} // namespace rows
