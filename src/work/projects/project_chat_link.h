#pragma once

#include <QString>

#include <optional>

class QWidget;

// Opens a project's chat over the page stack that holds `from`, optionally with a task to
// continue (its composer then replies to that task).
namespace ProjectChatLink {

struct Continuing
{
    qint64 number = 0;
    QString text;

    bool operator==(const Continuing &) const = default;
};

void open(QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing);

} // namespace ProjectChatLink
