#include "standin/accounts.h"

#include <QRandomGenerator>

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
}

QString Accounts::newSession(const QString &user)
{
    const QString cookie = randomToken();
    m_sessions.insert(cookie, user);
    return cookie;
}

QString Accounts::mintToken(const QString &user)
{
    // Sign-in tokens carry the service's "pv_" mark, so a pasted bare token is recognised.
    const QString token = u"pv_"_s + randomToken();
    m_tokens.insert(token, user);
    return token;
}

QString Accounts::randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}
