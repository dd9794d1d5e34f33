#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The stand-in's accounts: users with their pages and preferences, the live session cookies and
// the single-use sign-in tokens. The router asks it who a cookie belongs to; the account routes
// change it. Main thread only.
class Accounts
{
public:
    struct User
    {
        QString password;
        QString role = QStringLiteral("user");
        QString lang;
        QStringList pages;
        QString email;
        QString plan = QStringLiteral("personal");
        QJsonObject prefs;
        bool voiceLive = false;
        QString workspace = QStringLiteral("1");
    };

    void addUser(const QString &name, const QString &password, const QString &role);
    bool hasUser(const QString &name) const { return m_users.contains(name); }
    // Null when there is no such user.
    User *user(const QString &name);
    const User *user(const QString &name) const;
    // The user and every session of theirs.
    void removeUser(const QString &name);

    // Keeps the live sessions and unused sign-in tokens in `file` from now on, so that a later
    // run of the stand-in knows them: a demo stays signed in across restarts and a link printed
    // by one run still works in the next. What the file already holds is taken first, for users
    // that exist; a file that is not one this class writes is set aside beside it (`note` tells
    // where) and the sessions start afresh. The file is the user's alone (0600, in a folder of
    // theirs, 0700); false when it cannot be kept there, and then nothing is kept.
    bool keepIn(const QString &file, QString *note = nullptr);

    // A new session cookie value for the user.
    QString newSession(const QString &user);
    void endSession(const QString &cookie);
    // The user a live session cookie belongs to; empty for none.
    QString userOf(const QString &cookie) const { return m_sessions.value(cookie); }
    bool isLive(const QString &cookie) const { return m_sessions.contains(cookie); }

    // A single-use sign-in token with the service's "pv_" mark.
    QString mintToken(const QString &user);
    // The token's user, once; empty when the token is unknown or used.
    QString takeToken(const QString &token);

    static QString randomToken();

private:
    void store() const;

    QString m_keptIn;
    QHash<QString, User> m_users;
    QHash<QString, QString> m_sessions; // cookie value -> user
    QHash<QString, QString> m_tokens; // sign-in token -> user
};
