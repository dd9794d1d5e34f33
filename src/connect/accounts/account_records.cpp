/*
 * Turns the JSON answers about the two account pools into plain structs. Each decode() puts a
 * Fields reader over the object and builds its record in one braced return. A pool decodes its
 * slots, seats or logins as lists, and a slot decodes its weekly usage when there is one.
 */
#include "connect/accounts/account_records.h"

using namespace Qt::StringLiterals;

// Every record reads its fields in declaration order, so a failure names the first bad field.

AccountWeeklyUsage AccountWeeklyUsage::decode(const Json &json)
{
    Fields<AccountWeeklyUsage> f(json);
    // Braced values are evaluated left to right and matched to the members by position, not by
    // key. Reordering only the struct or only this list swaps values of the same type without a
    // compile error.
    return {
        f.lax<QString>(u"status"_s), f.opt<double>(u"remaining_percent"_s), f.opt<QString>(u"resets_at"_s)};
}

ClaudeSlot ClaudeSlot::decode(const Json &json)
{
    Fields<ClaudeSlot> f(json);
    return {f.lax<QString>(u"routing"_s), f.lax<int>(u"slot"_s), f.lax<bool>(u"system"_s),
        f.lax<bool>(u"connected"_s), f.lax<QString>(u"email"_s), f.lax<QString>(u"plan"_s),
        f.lax<QString>(u"label"_s), f.lax<QString>(u"status"_s), f.lax<qint64>(u"walled_until"_s),
        f.lax<qint64>(u"expires_at"_s), f.lax<QString>(u"last_error"_s), f.lax<bool>(u"removable"_s),
        f.lax<bool>(u"runs_system"_s), f.opt<double>(u"team_share"_s),
        f.opt<AccountWeeklyUsage>(u"weekly_usage"_s)};
}

ClaudeSeat ClaudeSeat::decode(const Json &json)
{
    Fields<ClaudeSeat> f(json);
    return {f.lax<QString>(u"scope"_s), f.lax<QString>(u"username"_s), f.lax<QString>(u"mode"_s)};
}

ClaudePool ClaudePool::decode(const Json &json)
{
    Fields<ClaudePool> f(json);
    return {f.lax<bool>(u"visible"_s), f.lax<bool>(u"admin"_s), f.lax<QString>(u"scope"_s),
        f.lax<QString>(u"mode"_s), f.lax<QList<ClaudeSlot>>(u"slots"_s), f.lax<int>(u"max_slots"_s),
        f.lax<QList<ClaudeSeat>>(u"seats"_s)};
}

CodexLogin CodexLogin::decode(const Json &json)
{
    Fields<CodexLogin> f(json);
    return {f.lax<QString>(u"id"_s), f.lax<int>(u"slot"_s), f.lax<QString>(u"status"_s),
        f.lax<QString>(u"url"_s), f.lax<QString>(u"code"_s), f.lax<QString>(u"error"_s)};
}

CodexPool CodexPool::decode(const Json &json)
{
    Fields<CodexPool> f(json);
    // admin comes before visible here, the reverse of ClaudePool, and both are bool.
    return {f.lax<bool>(u"admin"_s), f.lax<bool>(u"visible"_s), f.lax<QList<ClaudeSlot>>(u"slots"_s),
        f.lax<QList<CodexLogin>>(u"pending_logins"_s)};
}
