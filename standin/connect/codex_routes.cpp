/*
 * Serves a Codex account pool for each user, built on that user's first request and kept in
 * CodexState, so later requests see earlier changes. The link handler records a pending Login and
 * leaves the slot alone; the client then polls loginState, and those polls move the sign-in along
 * through advance. When a sign-in connects, fill writes the account into its slot, where the pool
 * listing shows it. A user without a pool reads `null` from the listing, and the other handlers
 * refuse them.
 */
#include "standin/connect/codex_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <optional>

#include "standin/connect/account_pools.h"

using namespace Qt::StringLiterals;

namespace standin {

// The two account pools answer the same shapes with helpers of the same names: each file keeps
// its own in a namespace of its own, so that a unity batch holding both keeps them apart.
namespace codex_routes {
namespace {

using Seen = Standin::Seen;
using account_pools::dateTimeText;
using account_pools::Slot;
using account_pools::slotJson;
using account_pools::slotOf;
using account_pools::Usage;
using account_pools::wholeIn;

constexpr int systemSlot = 100;
// Reads of a new sign-in that answer "pending" before the one that finds it connected.
constexpr int pendingReads = 2;
// Slots whose sign-ins end at once, for the endings the link sheet must show.
constexpr int expiringSlot = 98;
constexpr int rejectedSlot = 99;
// Counted from the moment the owner's pool is built, so the wall ends 10800 seconds after the
// owner's first request.
constexpr qint64 wallSeconds = 3 * 3600;
// Used both to register the route and to cut the id out of the path, so the closing "/" must stay:
// without it the id would begin with one and be refused.
constexpr QStringView loginPrefix = u"webapi/codex-accounts/login/";

// One sign-in. Its status starts as "pending" and changes once, to "connected", "expired", "error"
// or "cancelled". Ended sign-ins stay in the pool's list, so their ids still get an answer.
struct Login
{
    QString id;
    int slot = 0;
    QString status = u"pending"_s;
    QString url;
    QString code;
    QString error;
    // Counts polls of this sign-in through loginState; listing the pool does not add to it.
    int reads = 0;
};

struct Pool
{
    bool visible = false;
    QList<Slot> slots;
    QList<Login> logins; // every sign-in started, in the order they were
};

struct CodexState
{
    // An entry holding nothing differs from a missing entry: the first records that the user has
    // no pool, the second that none has been decided yet.
    QHash<QString, std::optional<Pool>> users; // nothing: the user has no Codex pool (`null`)
};

Slot emptySlot(int number)
{
    Slot slot;
    slot.number = number;
    slot.status = u"empty"_s;
    return slot;
}

Pool ownerPool()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Pool pool;
    pool.visible = true;

    const Slot system = account_pools::systemSlot(systemSlot, u"pro"_s);

    const Slot dana = account_pools::connectedSlot(1, u"dana@example.com"_s, u"plus"_s,
        Usage {42.5, dateTimeText(now.addDays(3).addSecs(5 * 3600 + 17 * 60).addMSecs(250))});

    // Still connected, but without usage figures. walledUntil is in whole seconds since the epoch,
    // unlike the reset time above, which is text.
    Slot walled;
    walled.number = 2;
    walled.connected = true;
    walled.email = u"omer@example.com"_s;
    walled.plan = u"plus"_s;
    walled.status = u"walled"_s;
    walled.walledUntil = now.toSecsSinceEpoch() + wallSeconds;
    walled.usageStatus = u"reconnect"_s;

    Slot stale;
    stale.number = 3;
    stale.email = u"lior@example.com"_s;
    stale.plan = u"plus"_s;
    stale.status = u"reconnect"_s;

    pool.slots = {system, dana, walled, stale, emptySlot(4)};
    return pool;
}

// The pool of the signed-in user, made on first use; null when the user has none.
Pool *poolOf(Standin &standin, const QString &owner, const QString &user)
{
    // The result points into the hash, so use it within the request and do not hold it across an
    // insert for another user.
    auto &users = standin.state<CodexState>().users;
    auto found = users.find(user);
    if (found == users.end()) {
        std::optional<Pool> start;
        if (user == owner)
            start = ownerPool();
        else if (user == u"member"_s)
            start = Pool {};
        found = users.insert(user, start);
    }
    return found->has_value() ? &**found : nullptr;
}

QJsonObject loginJson(const Login &login)
{
    QJsonObject out {{u"id"_s, login.id}, {u"slot"_s, login.slot}, {u"status"_s, login.status},
        {u"url"_s, login.url}, {u"code"_s, login.code}};
    // The error key is present for each ended sign-in that did not connect, even when its text is
    // empty, as for "expired" and "cancelled".
    if (login.status != u"pending"_s && login.status != u"connected"_s)
        out.insert(u"error"_s, login.error);
    return out;
}

Reply pool(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const Pool *held = poolOf(standin, owner, seen.user);
    if (!held)
        return Reply::page("null", seen.header("x-qv-have"));
    const bool withUsage = seen.queryItem(u"usage"_s) == u"1"_s;
    QJsonArray slots;
    for (const Slot &slot : held->slots)
        slots.append(slotJson(slot, withUsage));
    QJsonArray pending;
    for (const Login &login : held->logins) {
        if (login.status == u"pending"_s)
            pending.append(loginJson(login));
    }
    const QJsonObject body {{u"visible"_s, held->visible}, {u"admin"_s, false}, {u"slots"_s, slots},
        {u"pending_logins"_s, pending}};
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

Reply noSuchSlot()
{
    return Reply::failure(404, u"not_found"_s, u"No such Codex slot."_s);
}

// Empties the slot in place instead of removing it, so the number stays listed and a link for slot
// 0 can pick it again. The account's address is lost with it.
Reply disconnect(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    const std::optional<int> number = body ? wholeIn(*body, u"slot"_s) : std::nullopt;
    if (!number)
        return Reply::failure(400, u"bad request"_s, u"slot must be a whole number."_s);
    Pool *held = poolOf(standin, owner, seen.user);
    Slot *slot = held ? slotOf(held->slots, *number) : nullptr;
    // The service's own accounts are not the user's to remove.
    if (!slot || slot->system)
        return noSuchSlot();
    *slot = emptySlot(slot->number);
    return Reply::json(200, {{u"ok"_s, true}});
}

// Slot 0 asks for any slot: the first empty one, else a new number past the user's last.
int slotForLink(const Pool &pool)
{
    // In the owner's starting pool this gives 4, the empty slot. Once 4 is filled, last is 4 and
    // the answer is 5; counting the system slot 100 would have made it 101. A pool with no slots
    // gives 1.
    int last = 0;
    for (const Slot &slot : pool.slots) {
        if (slot.system)
            continue;
        if (slot.status == u"empty"_s)
            return slot.number;
        last = std::max(last, slot.number);
    }
    int next = last + 1;
    // The scan passed over system slots, so the next number may be one of theirs and has to be
    // stepped past.
    while (slotOf(pool.slots, next))
        ++next;
    return next;
}

QString newLoginId(const Pool &pool)
{
    // Compared with ended sign-ins too, because loginState looks an id up among all of them.
    for (;;) {
        const QString id = u"cx-"_s + QString::number(QRandomGenerator::global()->generate64(), 16);
        if (std::none_of(pool.logins.cbegin(), pool.logins.cend(),
                [&id](const Login &login) { return login.id == id; }))
            return id;
    }
}

QString newCode()
{
    static constexpr char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    QString code;
    for (int at = 0; at < 4; ++at)
        code += QChar::fromLatin1(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    code += u'-';
    for (int at = 0; at < 4; ++at)
        code += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return code;
}

Reply link(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    const std::optional<int> asked = body ? wholeIn(*body, u"slot"_s) : std::nullopt;
    if (!asked || *asked < 0)
        return Reply::failure(400, u"bad request"_s, u"slot must be a whole number, 0 or more."_s);
    Pool *held = poolOf(standin, owner, seen.user);
    if (!held)
        return Reply::failure(403, u"forbidden"_s, u"Codex accounts are not offered to this account."_s);
    // A number the pool does not hold is accepted: linking 7 starts a sign-in, and slot 7 appears
    // when that connects. This is also how slots 98 and 99 are reached.
    const int number = *asked == 0 ? slotForLink(*held) : *asked;
    if (const Slot *slot = slotOf(held->slots, number); slot && slot->system)
        return noSuchSlot();

    // One sign-in per slot: a newer one replaces the one still waiting.
    for (Login &older : held->logins) {
        if (older.slot == number && older.status == u"pending"_s) {
            older.status = u"cancelled"_s;
            older.error.clear();
        }
    }
    Login login;
    login.id = newLoginId(*held);
    login.slot = number;
    login.url = standin.base().toString() + u"/codex/device"_s;
    login.code = newCode();
    held->logins.append(login);
    return Reply::json(200, loginJson(login));
}

// The sign-in's slot takes the new account; a slot relinked keeps its account's address.
void fill(Pool &pool, int number)
{
    // The pointer is taken again after an append, since it was null. The address is copied out
    // before the whole slot is overwritten.
    Slot *slot = slotOf(pool.slots, number);
    if (!slot) {
        pool.slots.append(emptySlot(number));
        slot = &pool.slots.last();
    }
    const QString email = slot->email.isEmpty() ? u"new.account@example.com"_s : slot->email;
    *slot = account_pools::connectedSlot(
        number, email, u"plus"_s, Usage {100, dateTimeText(QDateTime::currentDateTimeUtc().addDays(7))});
}

// Ended sign-ins are left as they are; otherwise a late poll of a connected one would fill its
// slot again after a disconnect.
void advance(Pool &pool, Login &login)
{
    if (login.status != u"pending"_s)
        return;
    // Counted before the comparison: reads 1 and 2 answer "pending" and read 3 connects. Slots 98
    // and 99 end on read 1.
    ++login.reads;
    if (login.slot == expiringSlot) {
        login.status = u"expired"_s;
        login.error.clear();
    } else if (login.slot == rejectedSlot) {
        login.status = u"error"_s;
        login.error = u"Device code was rejected."_s;
    } else if (login.reads > pendingReads) {
        login.status = u"connected"_s;
        fill(pool, login.slot);
    }
}

// A GET that changes state: each poll of a pending sign-in counts, and the reply shows the status
// after that step.
Reply loginState(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString rest = seen.path.mid(loginPrefix.size());
    const Reply unknown = Reply::failure(404, u"not_found"_s, u"No such sign-in."_s);
    // One segment only; an escaped "/" inside it is part of the id.
    if (rest.contains(u'/'))
        return unknown;
    // Decoded only after the check for "/", so that "%2F" passes as part of the id while a bare
    // slash is refused.
    const QString id = QUrl::fromPercentEncoding(rest.toUtf8());
    Pool *held = poolOf(standin, owner, seen.user);
    if (!held)
        return unknown;
    const auto found = std::find_if(
        held->logins.begin(), held->logins.end(), [&id](const Login &login) { return login.id == id; });
    if (found == held->logins.end())
        return unknown;
    // Advancing may append to the pool's slots but never to its logins, so the iterator is still
    // good for the reply.
    advance(*held, *found);
    return Reply::json(200, loginJson(*found));
}

// The page on which the code is entered.
constexpr QByteArrayView deviceHtml
    = "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Device sign-in</title></head>\n"
      "<body><h1>Device sign-in</h1><p>Enter the one-time code shown in the app, then approve the "
      "sign-in. You can close this window and go back to the app.</p></body></html>\n";

} // namespace
} // namespace codex_routes

void codexRoutes(Standin &standin, const Standin::Demo &demo)
{
    account_pools::route(standin, demo.owner,
        {
            {u"webapi/codex-accounts"_s, codex_routes::pool},
            {u"webapi/codex-accounts/disconnect"_s, codex_routes::disconnect},
            {u"webapi/codex-accounts/link"_s, codex_routes::link},
            {codex_routes::loginPrefix.toString() + u'*', codex_routes::loginState},
        });
    // The path must match the one that link puts into a sign-in's url.
    account_pools::browserPage(standin, u"codex/device"_s, codex_routes::deviceHtml.toByteArray());
}

} // namespace standin
