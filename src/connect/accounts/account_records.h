#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "core/decode.h"

// The outside AI account pools as the service describes them (webapi/claude-accounts and
// webapi/codex-accounts). Read-only: only ever decoded. Lenient fields take their fallback when
// missing or null; optional ones are absent then; a value of the wrong JSON type (text for a
// number, 1.5 for an integer) fails the record and so everything that holds it.

// The weekly allowance of one linked account.
struct AccountWeeklyUsage
{
    QString status; // "available", "reconnect", or any other word: not available
    std::optional<double> remainingPercent; // remaining_percent
    std::optional<QString> resetsAt; // resets_at, an internet date-time

    static constexpr const char *decodeName = "AccountWeeklyUsage";
    static AccountWeeklyUsage decode(const Json &json);

    bool operator==(const AccountWeeklyUsage &) const = default;
};

// One slot of either pool, known by its number.
struct ClaudeSlot
{
    QString routing;
    int slot = 0;
    bool system = false;
    bool connected = false;
    QString email;
    QString plan;
    QString label;
    QString status; // "empty", "walled", "reconnect", or an ordinary state word
    qint64 walledUntil = 0; // walled_until, seconds since 1970
    qint64 expiresAt = 0; // expires_at
    QString lastError; // last_error
    bool removable = false;
    bool runsSystem = false; // runs_system
    std::optional<double> teamShare; // team_share
    std::optional<AccountWeeklyUsage> weeklyUsage; // weekly_usage

    static constexpr const char *decodeName = "ClaudeSlot";
    static ClaudeSlot decode(const Json &json);

    bool operator==(const ClaudeSlot &) const = default;
};

// A seat whose pool an administrator may look at, known by its scope.
struct ClaudeSeat
{
    QString scope;
    QString username;
    QString mode; // "byo" or "shared"

    static constexpr const char *decodeName = "ClaudeSeat";
    static ClaudeSeat decode(const Json &json);

    bool operator==(const ClaudeSeat &) const = default;
};

// The Claude pool of one scope.
struct ClaudePool
{
    bool visible = false;
    bool admin = false;
    QString scope;
    QString mode;
    QList<ClaudeSlot> slots;
    int maxSlots = 0; // max_slots
    QList<ClaudeSeat> seats;

    static constexpr const char *decodeName = "ClaudePool";
    static ClaudePool decode(const Json &json);
};

// A device-code sign-in started for a Codex slot, known by its id.
struct CodexLogin
{
    QString id;
    int slot = 0;
    QString status; // "connected" when finished; "error", "expired", "cancelled" when ended
    QString url; // the sign-in page on which the code is entered
    QString code; // the one-time code: the user's own data
    QString error;

    static constexpr const char *decodeName = "CodexLogin";
    static CodexLogin decode(const Json &json);
};

// The Codex pool.
struct CodexPool
{
    bool admin = false;
    bool visible = false;
    QList<ClaudeSlot> slots;
    QList<CodexLogin> pendingLogins; // pending_logins

    static constexpr const char *decodeName = "CodexPool";
    static CodexPool decode(const Json &json);
};
