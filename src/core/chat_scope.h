#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Which conversation a piece of chat work belongs to: the main chat (no project) or one
// project's chat. Requests about the main chat name no conversation at all.
struct ChatScope
{
    std::optional<qint64> projectID;

    // base for the main chat; base + "-project-<id>" for a project.
    QString storageKey(const QString &base) const;
    // path with "conversation_id=project:<id>&project_id=<id>" added for a project.
    QString path(const QString &path) const;
    // {"conversation_id": "project:<id>", "project_id": <id>} for a project, empty for main.
    QJsonObject fields() const;

    bool operator==(const ChatScope &) const = default;
};

size_t qHash(const ChatScope &scope, size_t seed = 0) noexcept;
