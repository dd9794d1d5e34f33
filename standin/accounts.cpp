/*
 * Holds users, live sessions and sign-in tokens in three hashes, and mirrors the last two to a
 * file once keepIn has succeeded. Sessions and tokens map a random secret to a user name, and
 * changes to them go through store(), which rewrites the whole file. Users are never written, so
 * they must be added before keepIn: it takes over only entries whose user is already known.
 */
#include "standin/accounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>

#include <optional>

#include "standin/kept_file.h"

using namespace Qt::StringLiterals;

// Adding a name again replaces the whole user, including pages and preferences, but leaves the
// sessions and tokens of that name in place.
void Accounts::addUser(const QString &name, const QString &password, const QString &role)
{
    User user;
    user.password = password;
    user.role = role;
    m_users.insert(name, user);
}

// The pointer leads into the hash, so use it at once: adding or removing users may leave it
// dangling.
Accounts::User *Accounts::user(const QString &name)
{
    const auto found = m_users.find(name);
    return found == m_users.end() ? nullptr : &*found;
}

const Accounts::User *Accounts::user(const QString &name) const
{
    const auto found = m_users.constFind(name);
    return found == m_users.cend() ? nullptr : &*found;
}

void Accounts::removeUser(const QString &name)
{
    m_users.remove(name);
    // Sessions and tokens are keyed by their secret, so finding a user's takes a pass over all
    // values. Left behind, they would work again for a later user of the same name.
    m_sessions.removeIf([&name](const auto &session) { return session.value() == name; });
    m_tokens.removeIf([&name](const auto &token) { return token.value() == name; });
    store();
}

namespace {

constexpr auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto privateFile = QFile::ReadOwner | QFile::WriteOwner;

struct KeptLinks
{
    QHash<QString, QString> sessions; // cookie value -> user
    QHash<QString, QString> tokens; // sign-in token -> user
};

// An object of names to user names, as store() writes one; none for any other value.
std::optional<QHash<QString, QString>> linksOf(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    QHash<QString, QString> links;
    const QJsonObject entries = value.toObject();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        // One bad entry, such as {"abc": 5}, rejects the whole object rather than being skipped,
        // so a damaged file is never taken in part.
        if (entry.key().isEmpty() || !entry.value().isString())
            return std::nullopt;
        links.insert(entry.key(), entry.value().toString());
    }
    return links;
}

// The file as store() writes it; none when it is anything else (torn, empty, not ours).
std::optional<KeptLinks> keptLinksOf(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const auto sessions = linksOf(document.object().value(u"sessions"_s));
    const auto tokens = linksOf(document.object().value(u"tokens"_s));
    // Both objects must be there; a missing key reads as undefined, which linksOf refuses. Empty
    // objects are fine.
    if (!sessions || !tokens)
        return std::nullopt;
    return KeptLinks {*sessions, *tokens};
}

} // namespace

bool Accounts::keepIn(const QString &file, QString *note)
{
    // Cleared first, so that each early return below leaves the store memory-only, even if an
    // earlier call had set a file.
    m_keptIn.clear();
    const QString folder = QFileInfo(file).absolutePath();
    // The permissions are set on an existing folder too, so the file should have a folder of its
    // own.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, privateFolder))
        return false;
    QFile stored(file);
    if (stored.exists()) {
        if (!stored.open(QIODevice::ReadOnly))
            return false; // unreadable is not empty: writing over it would lose it
        const std::optional<KeptLinks> kept = keptLinksOf(stored.readAll());
        stored.close();
        if (kept) {
            // Only for users that still exist: a removed account's sessions end with it.
            const auto take = [this](const QHash<QString, QString> &entries, QHash<QString, QString> &into) {
                for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                    if (m_users.contains(entry.value()))
                        into.insert(entry.key(), entry.value());
                }
            };
            take(kept->sessions, m_sessions);
            take(kept->tokens, m_tokens);
        } else {
            // The damaged file has to be moved away before store() writes under its name; if that
            // fails, nothing is kept and the file stays.
            const QString aside = standin::setAside(file, u"damaged"_s);
            if (aside.isEmpty())
                return false;
            if (note)
                *note = standin::setAsideNote(file, u"is damaged"_s, aside, u"the sessions start afresh"_s);
        }
    }
    m_keptIn = file;
    // Writes at once, which creates a missing file and drops entries of users that no longer
    // exist.
    store();
    return true;
}

void Accounts::store() const
{
    if (m_keptIn.isEmpty())
        return;
    const auto object = [](const QHash<QString, QString> &entries) {
        QJsonObject out;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry)
            out.insert(entry.key(), entry.value());
        return out;
    };
    // QSaveFile writes beside the target and replaces it only on commit, so an interrupted write
    // leaves the previous file whole.
    QSaveFile file(m_keptIn);
    // Private before the first byte is written: the file holds live sign-in secrets.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFile))
        return;
    file.write(
        QJsonDocument(QJsonObject {{u"sessions"_s, object(m_sessions)}, {u"tokens"_s, object(m_tokens)}})
            .toJson(QJsonDocument::Compact));
    file.commit();
}

QString Accounts::newSession(const QString &user)
{
    const QString cookie = randomToken();
    m_sessions.insert(cookie, user);
    store();
    return cookie;
}

void Accounts::endSession(const QString &cookie)
{
    // An unknown cookie changes nothing, so the file is not rewritten for it.
    if (m_sessions.remove(cookie))
        store();
}

QString Accounts::mintToken(const QString &user)
{
    // Sign-in tokens carry the service's "pv_" mark, so a pasted bare token is recognised.
    const QString token = u"pv_"_s + randomToken();
    m_tokens.insert(token, user);
    store();
    return token;
}

QString Accounts::takeToken(const QString &token)
{
    // Looks the token up and removes it in one step, which is what makes it single-use; an unknown
    // one yields an empty name.
    const QString user = m_tokens.take(token);
    if (!user.isEmpty())
        store();
    return user;
}

QString Accounts::randomToken()
{
    // 32 bytes from the system's generator become 64 hex characters, which need no escaping in a
    // cookie or in JSON.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}
