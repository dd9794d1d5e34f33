/*
 * Derives from one optional project id the storage keys, request path, JSON fields and hash of a
 * chat; without an id, paths and the legacy key pass through unchanged.
 */
#include "chat_scope.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {

constexpr QChar scopeSeparator = QChar(0x1f); // the unit separator: no one types it in a name

} // namespace

QString ChatScope::storageKey(const QString &base) const
{
    QString account = base;
    // Doubling must come before the single separator is appended below, or that one would be
    // doubled too.
    account.replace(scopeSeparator, QString(2, scopeSeparator));
    if (!projectID)
        return account;
    return account + scopeSeparator + u"project-"_s + QString::number(*projectID);
}

QString ChatScope::legacyStorageKey(const QString &base) const
{
    if (!projectID)
        return base;
    return base + u"-project-"_s + QString::number(*projectID);
}

QString ChatScope::path(const QString &path) const
{
    if (!projectID)
        return path;
    const QString id = QString::number(*projectID);
    // "/chat?limit=5" already has a query, so the pair joins with "&".
    const QChar separator = path.contains(u'?') ? u'&' : u'?';
    return path + separator + u"conversation_id=project:"_s + id + u"&project_id="_s + id;
}

QJsonObject ChatScope::fields() const
{
    if (!projectID)
        return {};
    return {
        {u"conversation_id"_s, u"project:"_s + QString::number(*projectID)}, {u"project_id"_s, *projectID}};
}

size_t qHash(const ChatScope &scope, size_t seed) noexcept
{
    // The flag keeps the main chat's hash input distinct from project 0's.
    return scope.projectID ? qHashMulti(seed, true, *scope.projectID) : qHashMulti(seed, false);
}
