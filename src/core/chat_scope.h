#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Which conversation a piece of chat work belongs to: the main chat (no project) or one
// project's chat. Requests about the main chat name no conversation at all.
struct ChatScope
{
    std::optional<qint64> projectID;

    // The key that names the chat's files: the account for the main chat, the account and
    // "project-<id>" after a separator for a project. An account name's own separator characters
    // are doubled, so no name reads as another account's project ("alice-project-3" is not
    // alice's project 3).
    QString storageKey(const QString &base) const;
    // The key earlier versions used, base + "-project-<id>", which a user named so could share:
    // read once to move a project chat's files to its own key.
    QString legacyStorageKey(const QString &base) const;
    // path with "conversation_id=project:<id>&project_id=<id>" added for a project.
    QString path(const QString &path) const;
    // {"conversation_id": "project:<id>", "project_id": <id>} for a project, empty for main.
    QJsonObject fields() const;

    bool operator==(const ChatScope &) const = default;
};

size_t qHash(const ChatScope &scope, size_t seed = 0) noexcept;
