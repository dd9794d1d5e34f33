#pragma once

#include <QString>

#include <functional>

// What the server access layer needs of the signed-in session. The session (a higher layer)
// installs these at start-up; until then nobody is signed in. Main thread only.
struct SessionLink
{
    std::function<QString()> user; // the signed-in user's name, empty when none
    std::function<QString()> cookie; // the session cookie's value, empty when none
    std::function<bool()> isInside; // the gate lets pages poll
    std::function<bool()> isOut; // the gate is already out
    std::function<void()> closeCoach; // ends the live coach at once
    std::function<void()> expire; // signs out with the "expired" reason

    static SessionLink &shared();

    QString currentUser() const { return user ? user() : QString(); }
    QString currentCookie() const { return cookie ? cookie() : QString(); }
    // The same user is still signed in with the same, non-empty cookie.
    bool signedInAs(const QString &signedUser, const QString &signedCookie) const
    {
        const QString now = currentCookie();
        return currentUser() == signedUser && !now.isEmpty() && now == signedCookie;
    }
    bool inside() const { return isInside && isInside(); }
    bool out() const { return !isOut || isOut(); }
};
