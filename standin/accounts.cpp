#include "standin/accounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSaveFile>

using namespace Qt::StringLiterals;

void Accounts::addUser(const QString &name, const QString &password, const QString &role)
{
    User user;
    user.password = password;
    user.role = role;
    m_users.insert(name, user);
}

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
    m_sessions.removeIf([&name](const auto &session) { return session.value() == name; });
    m_tokens.removeIf([&name](const auto &token) { return token.value() == name; });
    store();
}

namespace {

constexpr auto privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto privateFile = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

bool Accounts::keepIn(const QString &file)
{
    m_keptIn.clear();
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, privateFolder))
        return false;
    QFile stored(file);
    if (stored.open(QIODevice::ReadOnly)) {
        // A torn or foreign file is a fresh start, never a reason not to serve.
        const QJsonObject kept = QJsonDocument::fromJson(stored.read(1 << 20)).object();
        const auto take = [this](const QJsonObject &entries, QHash<QString, QString> &into) {
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                const QString user = entry.value().toString();
                if (!entry.key().isEmpty() && m_users.contains(user))
                    into.insert(entry.key(), user);
            }
        };
        take(kept.value(u"sessions"_s).toObject(), m_sessions);
        take(kept.value(u"tokens"_s).toObject(), m_tokens);
    }
    m_keptIn = file;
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
    const QString user = m_tokens.take(token);
    if (!user.isEmpty())
        store();
    return user;
}

QString Accounts::randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}
