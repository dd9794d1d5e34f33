#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

#include "decisions/records/rux_records.h"

// Whether a decision system is wired to a live process that calls it, and to what. Compact
// (lists) or full (the detail page: the file links and the last call too). Screen readers hear
// it as one, named "learning-loop.connection.<status word>".
class RuxConnectionLine : public QWidget
{
    Q_OBJECT
public:
    RuxConnectionLine(std::optional<RuxConnection> connection, std::optional<bool> live,
        std::optional<QString> note, bool full, QWidget *parent = nullptr);

    // The service's status word (an empty one included), else "connected" for a live system,
    // else "not_connected".
    static QString statusWord(const std::optional<RuxConnection> &connection, std::optional<bool> live);
    // "Connected to a live process", "Off: makes no decisions" or "Not connected to a live process".
    static QString statusText(const QString &word);
    // The titles of the links that are not files and not disconnected, in the service's order.
    static QStringList liveTitles(const std::optional<RuxConnection> &connection);
    // "Connected to: " and the first three live titles; none without live titles.
    static std::optional<QString> connectedTo(const std::optional<RuxConnection> &connection);
    // The note, unless the system is connected.
    static std::optional<QString> noteLine(const QString &word, const std::optional<QString> &note);
    // "Last Rux call: " and its date, with a last call.
    static std::optional<QString> lastCall(const std::optional<RuxConnection> &connection);
    // The file links, in the service's order.
    static QList<RuxConnection::Link> files(const std::optional<RuxConnection> &connection);
};
