#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Opens a project's chat over the page stack that holds `from`, optionally with a task to
// continue (its composer then replies to that task). The chat screen belongs to the projects wing,
// above the tasks that open it: work's install() sets the opener, and until then open does nothing.
namespace ProjectChatLink {

struct Continuing
{
    qint64 number = 0;
    QString text;

    bool operator==(const Continuing &) const = default;
};

using Opener = std::function<void(
    QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing)>;

void setOpener(Opener opener);

void open(QWidget *from, qint64 projectId, const QString &title, std::optional<Continuing> continuing);

} // namespace ProjectChatLink
