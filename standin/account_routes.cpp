/*
 * Answers the sign-in and account requests from the shared Accounts store. Each handler gets the
 * store and the request as seen, refuses an unsuitable method or body, and only then reads or
 * changes an account. Password and token sign-in meet in signedIn, which opens the session and
 * hands out its cookie; the signed-in handlers then work with the user or cookie the request
 * carries. accountRoutes ties the handlers to their paths and then adds the demo's two users.
 */
#include "standin/account_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace standin {
namespace {

using Seen = Standin::Seen;

// The cookie has no expiry, so a browser drops it at the end of its own session. HttpOnly keeps it
// from page scripts, and Path=/ sends it to every path of the host.
QByteArray sessionCookieHeader(const QString &cookie)
{
    return Standin::cookieName.toLatin1() + '=' + cookie.toLatin1() + "; Path=/; HttpOnly; SameSite=Lax";
}

// A session may name a user that tests never added.
Accounts::User userOf(const Accounts &accounts, const QString &name)
{
    const auto *known = accounts.user(name);
    // The caller gets a copy, so changing it does not change the account. For an unknown name the
    // defaults of User apply: role "user", plan "personal", no pages.
    return known ? *known : Accounts::User {};
}

// Shared end of both sign-in ways; callers must have proved the user first, as nothing is checked
// here. Each call opens a further session and leaves the user's earlier ones live.
Reply signedIn(Accounts &accounts, const QString &user)
{
    const QString cookie = accounts.newSession(user);
    Reply reply
        = Reply::json(200, {{u"ok"_s, true}, {u"user"_s, user}, {u"role"_s, userOf(accounts, user).role}});
    reply.headers.append({"Set-Cookie", sessionCookieHeader(cookie)});
    return reply;
}

Reply login(Accounts &accounts, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    // The test for a missing body has to come first, since the others read through it. A missing
    // key fails isString just as a number does, so both end as a bad request.
    if (!body || !body->value(u"username"_s).isString() || !body->value(u"password"_s).isString())
        return Reply::badRequest();
    const QString name = body->value(u"username"_s).toString();
    const auto *user = accounts.user(name);
    // An unknown name and a wrong password get the same answer, so the reply does not tell which
    // names exist.
    if (!user || user->password != body->value(u"password"_s).toString())
        return Reply::failure(401, u"Wrong user name or password"_s);
    return signedIn(accounts, name);
}

Reply exchangeToken(Accounts &accounts, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    if (!body || !body->value(u"token"_s).isString())
        return Reply::badRequest();
    // Taking the token uses it up, so this comes after the method and body checks: a malformed
    // request leaves the link usable. A second exchange of the same token finds no user and gets
    // 401.
    const QString user = accounts.takeToken(body->value(u"token"_s).toString());
    if (user.isEmpty())
        return Reply::failure(401, u"This sign-in link is no longer valid"_s);
    return signedIn(accounts, user);
}

Reply me(const Accounts &accounts, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Accounts::User known = userOf(accounts, seen.user);
    // An account stored with an empty role is reported as "user". The workspace's name is fixed;
    // only its id comes from the account.
    return Reply::json(200,
        {{u"ok"_s, true}, {u"authenticated"_s, true}, {u"user"_s, seen.user},
            {u"role"_s, known.role.isEmpty() ? u"user"_s : known.role},
            {u"pages"_s, QJsonArray::fromStringList(known.pages)}, {u"voice_live"_s, known.voiceLive},
            {u"workspace"_s, QJsonObject {{u"id"_s, known.workspace}, {u"name"_s, u"Home"_s}}}});
}

Reply entitlements(const Accounts &accounts, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Accounts::User known = userOf(accounts, seen.user);
    const bool owner = known.role == u"owner"_s;
    // The used counts are fixed figures. An owner's credit limit is sent as JSON null rather than
    // left out, while others get 500; the daily limit is 40 for both.
    return Reply::json(200,
        {{u"plan"_s, owner ? u"team"_s : known.plan}, {u"label"_s, owner ? u"Team"_s : u"Personal"_s},
            {u"credits"_s,
                QJsonObject {{u"used"_s, 42}, {u"limit"_s, owner ? QJsonValue() : QJsonValue(500)}}},
            {u"daily"_s, QJsonObject {{u"used"_s, 3}, {u"limit"_s, 40}}}, {u"email"_s, known.email}});
}

Reply prefs(Accounts &accounts, const Seen &seen)
{
    // This points at the stored user, so a POST changes the account itself. The changes live in
    // memory only, because Accounts writes just sessions and tokens to its file.
    auto *known = accounts.user(seen.user);
    if (!known)
        return Reply::unauthorized();
    if (seen.method == "GET") {
        // Works on a copy: the account's own language fills a missing "lang" in the reply without
        // becoming a stored preference.
        QJsonObject prefs = known->prefs;
        if (!known->lang.isEmpty() && !prefs.contains(u"lang"_s))
            prefs.insert(u"lang"_s, known->lang);
        return Reply::json(200, {{u"prefs"_s, prefs}});
    }
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = objectOf(seen.body);
    if (!body)
        return Reply::badRequest();
    // Preferences are text; anything else is refused the way the service refuses it.
    for (auto it = body->begin(); it != body->end(); ++it) {
        if (!it.value().isString())
            return Reply::badRequest();
        known->prefs.insert(it.key(), it.value());
        // The language is held twice, in the preferences and in the account's lang field; both are
        // set here so that they agree.
        if (it.key() == u"lang"_s)
            known->lang = it.value().toString();
    }
    return Reply::json(200, {{u"ok"_s, true}, {u"prefs"_s, known->prefs}});
}

Reply deleteAccount(Accounts &accounts, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    // This also drops the user's sessions and unused tokens, so the cookie that sent this request
    // is dead afterwards.
    accounts.removeUser(seen.user);
    return Reply::json(200, {{u"ok"_s, true}, {u"deleted"_s, true}});
}

Reply logout(Accounts &accounts, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    // Ends only the session of this request's cookie; the user's sessions on other devices go on.
    accounts.endSession(seen.cookie);
    return Reply::json(200, {{u"ok"_s, true}});
}

} // namespace

void accountRoutes(Standin &standin, const Standin::Demo &demo)
{
    using Access = Standin::Access;
    // The handlers below hold this reference, so the accounts must live as long as the routes can
    // be called.
    Accounts &accounts = standin.accounts();
    // A signed-in route runs only for a live session, whose user exists: deleting an account
    // ends its sessions.
    standin.route(
        u"webapi/auth/login"_s, [&accounts](const Seen &seen) { return login(accounts, seen); },
        Access::Anyone);
    standin.route(
        u"webapi/auth/session"_s, [&accounts](const Seen &seen) { return exchangeToken(accounts, seen); },
        Access::Anyone);
    standin.route(u"webapi/auth/logout"_s, [&accounts](const Seen &seen) { return logout(accounts, seen); });
    standin.route(u"webapi/auth/delete-account"_s,
        [&accounts](const Seen &seen) { return deleteAccount(accounts, seen); });
    standin.route(u"webapi/me"_s, [&accounts](const Seen &seen) { return me(accounts, seen); });
    standin.route(
        u"webapi/entitlements"_s, [&accounts](const Seen &seen) { return entitlements(accounts, seen); });
    standin.route(u"webapi/prefs"_s, [&accounts](const Seen &seen) { return prefs(accounts, seen); });
    standin.addSink(u"webapi/client-report"_s);

    standin.addUser(Standin::memberName.toString(), Standin::memberPassword.toString(), u"user"_s);
    standin.addUser(demo.owner, demo.password, u"owner"_s); // last: an owner named "member" wins
    standin.setAccount(Standin::memberName.toString(),
        {u"chat"_s, u"tasks"_s, u"projects"_s, u"board"_s, u"memory"_s, u"loops"_s}, u"member@example.com"_s);
    standin.setAccount(demo.owner, {}, u"owner@example.com"_s, true);
}

} // namespace standin
