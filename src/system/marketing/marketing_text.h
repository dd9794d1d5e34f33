#pragma once

#include <QString>

#include <optional>

class QWidget;

// The phrases the marketing pages share. Each reads the interface language afresh.
namespace Marketing {

// The Hebrew twin in a Hebrew interface when it is there and not empty, else the plain text.
QString he(const std::optional<QString> &hebrew, const QString &plain);
// An automation's state word in the interface language; a word it does not know, unchanged.
QString stateWord(const QString &state);
// A moment (whole seconds since 1970) in the device's zone: the time alone today, else the day,
// the month and the time; empty for 0 or less.
QString clock(qint64 seconds);
// A section's header line: the title, then the count in the faint colour when one is given.
QWidget *sectionTitle(const QString &title, std::optional<qint64> count, QWidget *parent = nullptr);

} // namespace Marketing
