#include "standin/connect/claude_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>

#include "standin/connect/account_pools.h"

using namespace Qt::StringLiterals;

namespace standin {

// The two account pools answer the same shapes with helpers of the same names: each file keeps
// its own in a namespace of its own, so that a unity batch holding both keeps them apart.
namespace claude_routes {
namespace {

using Seen = Standin::Seen;
using account_pools::dateTimeText;
using account_pools::slotOf;
using account_pools::Usage;
using account_pools::wholeIn;

constexpr int systemSlot = 100;
constexpr qint64 wallSeconds = 2 * 3600;
// The code the authorization page shows, and the one that answers ok false.
constexpr QStringView goodCode = u"QUAY-CODE-1234";
constexpr QStringView expiredCode = u"REFUSE-OK-FALSE";
// The scope by which an administrator names their own pool in the seat list.
constexpr QStringView ownerScope = u"owner";

struct Slot : account_pools::Slot
{
    QString routing = u"all"_s;
    QString lastError;
    bool runsSystem = false;
    std::optional<double> teamShare;
};

struct Pool
{
    QString mode;
    int maxSlots = 0;
    QList<Slot> slots;
    QList<int> linking; // new slot numbers that a link has handed out and no connect has filled
};

struct Seat
{
    QString scope;
    QString username;
    QString mode;
    std::optional<Pool> pool; // nothing: the seat is the administrator's own pool
};

struct Holder
{
    bool visible = false;
    bool admin = false;
    Pool own;
    QList<Seat> seats; // administrators only
};

struct ClaudeState
{
    QHash<QString, Holder> users;
};

// One pool as a request names it, with the scope the replies give it.
struct Target
{
    Pool *pool = nullptr;
    Seat *seat = nullptr;
    QString scope;
};

Slot connectedSlot(int number, const QString &email, const QString &plan, double remaining)
{
    return account_pools::connectedSlot<Slot>(
        number, email, plan, Usage {remaining, dateTimeText(QDateTime::currentDateTimeUtc().addDays(4))});
}

Pool seatPool(const QString &mode, const QString &email)
{
    return {mode, 3, {connectedSlot(1, email, u"pro"_s, 80)}, {}};
}

Holder ownerHolder()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Holder holder;
    holder.visible = true;
    holder.admin = true;

    Slot system = account_pools::systemSlot<Slot>(systemSlot, u"max"_s);
    system.runsSystem = true;
    system.teamShare = 0.4;

    Slot noa = connectedSlot(1, u"noa@example.com"_s, u"pro"_s, 63);
    noa.teamShare = 0.016;
    noa.usage->resetsAt = dateTimeText(now.addDays(2).addSecs(7 * 3600 + 40 * 60).addMSecs(500));

    Slot walled = connectedSlot(2, u"omer@example.com"_s, u"max"_s, 0);
    walled.status = u"walled"_s;
    walled.walledUntil = now.toSecsSinceEpoch() + wallSeconds;
    walled.routing = u"morrow_only"_s;
    walled.usageStatus = u"reconnect"_s;
    walled.usage.reset();

    Slot stale;
    stale.number = 3;
    stale.email = u"lior@example.com"_s;
    stale.plan = u"pro"_s;
    stale.status = u"reconnect"_s;
    stale.lastError = u"Token expired"_s;

    holder.own = {u"system"_s, 3, {system, noa, walled, stale}, {}};
    holder.seats = {
        {ownerScope.toString(), u"demo"_s, u"byo"_s, std::nullopt},
        {u"seat-member"_s, u"member"_s, u"byo"_s, seatPool(u"byo"_s, u"member@example.com"_s)},
        {u"seat-ops & sales=1+2 #east"_s, u"ops"_s, u"shared"_s, seatPool(u"shared"_s, u"ops@example.com"_s)},
    };
    return holder;
}

Holder memberHolder()
{
    Holder holder;
    holder.visible = true;
    holder.own = {u"byo"_s, 2, {connectedSlot(1, u"member@example.com"_s, u"pro"_s, 80)}, {}};
    return holder;
}

Holder &holderOf(Standin &standin, const QString &owner, const QString &user)
{
    auto &users = standin.state<ClaudeState>().users;
    auto found = users.find(user);
    if (found == users.end()) {
        Holder start;
        if (user == owner)
            start = ownerHolder();
        else if (user == u"member"_s)
            start = memberHolder();
        found = users.insert(user, start);
    }
    return *found;
}

// The pool a scope names for this user: the own pool by the empty scope (an administrator's also
// by "owner"), a seat's pool by its scope for administrators; nothing for anything else.
std::optional<Target> targetOf(Holder &holder, const QString &scope)
{
    if (scope.isEmpty() || (holder.admin && scope == ownerScope))
        return Target {&holder.own, nullptr, QString()};
    if (!holder.admin)
        return std::nullopt;
    for (Seat &seat : holder.seats) {
        if (seat.scope == scope && seat.pool)
            return Target {&*seat.pool, &seat, seat.scope};
    }
    return std::nullopt;
}

int ownSlots(const Pool &pool)
{
    return int(
        std::count_if(pool.slots.cbegin(), pool.slots.cend(), [](const Slot &slot) { return !slot.system; }));
}

// The lowest slot number the pool does not use.
int firstFree(const Pool &pool)
{
    int number = 1;
    while (slotOf(pool.slots, number))
        ++number;
    return number;
}

QJsonObject slotJson(const Slot &slot, bool withUsage)
{
    QJsonObject out = account_pools::slotJson(slot, withUsage);
    out.insert(u"label"_s, QString());
    out.insert(u"routing"_s, slot.routing);
    out.insert(u"last_error"_s, slot.lastError);
    out.insert(u"runs_system"_s, slot.runsSystem);
    if (slot.teamShare)
        out.insert(u"team_share"_s, *slot.teamShare);
    return out;
}

Reply noSuchPool()
{
    return Reply::failure(404, u"not_found"_s, u"No such Claude pool."_s);
}

Reply noSuchSlot()
{
    return Reply::failure(404, u"not_found"_s, u"No such Claude slot."_s);
}

Reply notOffered()
{
    return Reply::failure(403, u"forbidden"_s, u"Claude accounts are not offered to this account."_s);
}

Reply pool(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    Holder &holder = holderOf(standin, owner, seen.user);
    // Decoded from %XX only: a "+" stays a plus.
    const std::optional<Target> target = targetOf(holder, seen.queryItem(u"scope"_s));
    if (!target)
        return noSuchPool();
    const bool withUsage = seen.queryItem(u"usage"_s) == u"1"_s;
    QJsonArray slots;
    for (const Slot &slot : target->pool->slots)
        slots.append(slotJson(slot, withUsage));
    QJsonArray seats;
    for (const Seat &seat : holder.seats)
        seats.append(
            QJsonObject {{u"scope"_s, seat.scope}, {u"username"_s, seat.username}, {u"mode"_s, seat.mode}});
    const QJsonObject body {{u"visible"_s, holder.visible}, {u"admin"_s, holder.admin},
        {u"scope"_s, target->scope}, {u"mode"_s, target->pool->mode}, {u"slots"_s, slots},
        {u"max_slots"_s, target->pool->maxSlots}, {u"seats"_s, seats}};
    return Reply::page(QJsonDocument(body).toJson(QJsonDocument::Compact), seen.header("x-qv-have"));
}

// What every write starts with: the method, a JSON object that names a scope as text, a user to
// whom the pools are offered, and a pool that the scope names. Either the reply to give at once,
// or the body and the pool.
struct Write
{
    std::optional<Reply> refusal;
    QJsonObject body;
    Holder *holder = nullptr;
    Target target;
};

Write writeOf(Standin &standin, const QString &owner, const Seen &seen)
{
    Write write;
    if (seen.method != "POST") {
        write.refusal = Reply::wrongMethod();
        return write;
    }
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body || !body->value(u"scope"_s).isString()) {
        write.refusal = Reply::failure(400, u"bad request"_s, u"scope must be text."_s);
        return write;
    }
    write.body = *body;
    write.holder = &holderOf(standin, owner, seen.user);
    if (!write.holder->visible) {
        write.refusal = notOffered();
        return write;
    }
    const std::optional<Target> target = targetOf(*write.holder, body->value(u"scope"_s).toString());
    if (!target)
        write.refusal = noSuchPool();
    else
        write.target = *target;
    return write;
}

Reply ok()
{
    return Reply::json(200, {{u"ok"_s, true}});
}

Reply setMode(Standin &standin, const QString &owner, const Seen &seen)
{
    Write write = writeOf(standin, owner, seen);
    if (write.refusal)
        return *write.refusal;
    const QString mode = write.body.value(u"mode"_s).toString();
    if (mode != u"byo"_s && mode != u"shared"_s)
        return Reply::failure(400, u"bad request"_s, u"mode must be \"byo\" or \"shared\"."_s);
    if (!write.holder->admin)
        return Reply::failure(403, u"forbidden"_s, u"Only an administrator chooses a seat's mode."_s);
    // The system account's own pool runs every seat; it has no mode to choose.
    if (!write.target.seat)
        return Reply::failure(400, u"bad request"_s, u"Only a seat has a mode."_s);
    write.target.seat->mode = mode;
    write.target.pool->mode = mode;
    return ok();
}

Reply setRouting(Standin &standin, const QString &owner, const Seen &seen)
{
    Write write = writeOf(standin, owner, seen);
    if (write.refusal)
        return *write.refusal;
    const std::optional<int> number = wholeIn(write.body, u"slot"_s);
    const QString routing = write.body.value(u"routing"_s).toString();
    if (!number || (routing != u"all"_s && routing != u"morrow_only"_s))
        return Reply::failure(
            400, u"bad request"_s, u"slot must be a whole number, routing \"all\" or \"morrow_only\"."_s);
    Slot *slot = slotOf(write.target.pool->slots, *number);
    if (!slot)
        return noSuchSlot();
    slot->routing = routing;
    return ok();
}

Reply disconnect(Standin &standin, const QString &owner, const Seen &seen)
{
    Write write = writeOf(standin, owner, seen);
    if (write.refusal)
        return *write.refusal;
    const std::optional<int> number = wholeIn(write.body, u"slot"_s);
    if (!number)
        return Reply::failure(400, u"bad request"_s, u"slot must be a whole number."_s);
    Pool &pool = *write.target.pool;
    const Slot *slot = slotOf(pool.slots, *number);
    // The service's own account is not the user's to remove.
    if (!slot || slot->system)
        return noSuchSlot();
    pool.slots.removeIf([&](const Slot &each) { return each.number == *number; });
    return ok();
}

// The slot a link or connect is for: an existing user's slot, a new number that a link handed
// out, or for 0 the first free number; a new slot only while the pool has room for it.
std::optional<int> slotFor(const Pool &pool, int asked, Reply &refusal)
{
    if (const Slot *found = slotOf(pool.slots, asked); found && !found->system)
        return asked;
    if (asked != 0 && !pool.linking.contains(asked)) {
        refusal = noSuchSlot();
        return std::nullopt;
    }
    if (ownSlots(pool) >= pool.maxSlots) {
        refusal = Reply::failure(409, u"pool_full"_s, u"This pool has no room for another account."_s);
        return std::nullopt;
    }
    return asked == 0 ? firstFree(pool) : asked;
}

Reply link(Standin &standin, const QString &owner, const Seen &seen)
{
    Write write = writeOf(standin, owner, seen);
    if (write.refusal)
        return *write.refusal;
    const std::optional<int> asked = wholeIn(write.body, u"slot"_s);
    if (!asked || *asked < 0)
        return Reply::failure(400, u"bad request"_s, u"slot must be a whole number, 0 or more."_s);
    Reply refusal;
    const std::optional<int> number = slotFor(*write.target.pool, *asked, refusal);
    if (!number)
        return refusal;
    // The connect step comes back with this number before any slot holds it.
    if (!slotOf(write.target.pool->slots, *number) && !write.target.pool->linking.contains(*number))
        write.target.pool->linking.append(*number);
    const QString state = QString::number(QRandomGenerator::global()->generate64(), 16);
    return Reply::json(200,
        {{u"ok"_s, true}, {u"slot"_s, *number},
            {u"url"_s, standin.base().toString() + u"/claude/authorize?state="_s + state}});
}

Reply connect(Standin &standin, const QString &owner, const Seen &seen)
{
    Write write = writeOf(standin, owner, seen);
    if (write.refusal)
        return *write.refusal;
    const std::optional<int> asked = wholeIn(write.body, u"slot"_s);
    const QJsonValue code = write.body.value(u"code"_s);
    if (!asked || *asked < 0 || !code.isString())
        return Reply::failure(400, u"bad request"_s, u"slot must be a whole number, 0 or more, code text."_s);
    Pool &pool = *write.target.pool;
    Reply refusal;
    const std::optional<int> number = slotFor(pool, *asked, refusal);
    if (!number)
        return refusal;
    if (code.toString() == expiredCode)
        return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"The code has expired."_s}});
    if (code.toString() != goodCode)
        return Reply::failure(400, u"bad_code"_s, u"That code is not valid."_s);

    const Slot linked = connectedSlot(*number, u"linked@example.com"_s, u"pro"_s, 100);
    if (Slot *slot = slotOf(pool.slots, *number))
        *slot = linked;
    else
        pool.slots.append(linked);
    pool.linking.removeAll(*number);
    return Reply::json(200, {{u"ok"_s, true}, {u"account"_s, slotJson(linked, true)}});
}

// The authorization page, which shows the code to paste.
QByteArray authorizationHtml()
{
    return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>Authorization</title></head>\n"
           "<body><h1>Authorization approved</h1><p>Paste this code into the app:</p>\n"
           "<p><code>"
        + goodCode.toString().toUtf8() + "</code></p></body></html>\n";
}

} // namespace
} // namespace claude_routes

void claudeRoutes(Standin &standin, const Standin::Demo &demo)
{
    account_pools::route(standin, demo.owner,
        {
            {u"webapi/claude-accounts"_s, claude_routes::pool},
            {u"webapi/claude-accounts/mode"_s, claude_routes::setMode},
            {u"webapi/claude-accounts/routing"_s, claude_routes::setRouting},
            {u"webapi/claude-accounts/disconnect"_s, claude_routes::disconnect},
            {u"webapi/claude-accounts/link"_s, claude_routes::link},
            {u"webapi/claude-accounts/connect"_s, claude_routes::connect},
        });
    account_pools::browserPage(standin, u"claude/authorize"_s, claude_routes::authorizationHtml());
}

} // namespace standin
