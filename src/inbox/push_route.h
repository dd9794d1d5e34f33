#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

// Where a notification leads: a task, a project, a chat message or the updates page.
struct PushRoute
{
    enum class Kind { Task, Project, Message, Updates };

    Kind kind = Kind::Updates;
    QString task; // Task: the identifier, with its "p-" or "w-"
    qint64 project = 0; // Project; Message: 0 or less is the main chat
    qint64 seq = 0; // Message

    static PushRoute toTask(QString id) { return {Kind::Task, std::move(id), 0, 0}; }
    static PushRoute toProject(qint64 project) { return {Kind::Project, {}, project, 0}; }
    static PushRoute toMessage(qint64 seq, qint64 project) { return {Kind::Message, {}, project, seq}; }
    static PushRoute toUpdates() { return {}; }

    // The payload of a notification (its "qv" object, every value read as text) as a route;
    // nothing when it names no place.
    static std::optional<PushRoute> from(const QJsonObject &userInfo);

    // Tells one route from another: "task:p-8", "project:12", "message:7:41", "updates".
    QString id() const;
    // A message of the main chat, revealed in the chat rather than in a sheet.
    bool inMainChat() const { return kind == Kind::Message && project < 1; }

    bool operator==(const PushRoute &other) const = default;
};

// The route of the newest notification clicked and not opened yet; a newer click replaces it.
// Main thread only.
class PendingRoute : public QObject
{
    Q_OBJECT
public:
    static PendingRoute &shared();

    const std::optional<PushRoute> &route() const { return m_route; }
    void setRoute(std::optional<PushRoute> route);

Q_SIGNALS:
    void changed();

private:
    PendingRoute() = default;

    std::optional<PushRoute> m_route;
};
