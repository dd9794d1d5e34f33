#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

#include "standin/standin.h"

// What the Claude and the Codex account pools answer alike: their slots, the slot's JSON and the
// body's numbers, and how their routes reach the pools of the signed-in user.
namespace standin::account_pools {

// The weekly allowance of a linked account.
struct Usage
{
    double remainingPercent = 0;
    QString resetsAt;
};

// One slot of either pool, known by its number.
struct Slot
{
    int number = 0;
    bool system = false;
    bool connected = false;
    QString email;
    QString plan;
    QString status;
    qint64 walledUntil = 0;
    QString usageStatus; // empty: the slot has no weekly allowance to tell
    std::optional<Usage> usage;
};

// An internet date-time in UTC with milliseconds, as the pools send their times.
QString dateTimeText(const QDateTime &at);

// A connected account in slot `number`, in use.
template <typename Each> Each activeSlot(int number, const QString &plan)
{
    Each slot;
    slot.number = number;
    slot.connected = true;
    slot.plan = plan;
    slot.status = QStringLiteral("active");
    return slot;
}

// The service's own account in slot `number`.
template <typename Each = Slot> Each systemSlot(int number, const QString &plan)
{
    Each slot = activeSlot<Each>(number, plan);
    slot.system = true;
    return slot;
}

// A user's account linked into slot `number`, with its weekly allowance told.
template <typename Each = Slot>
Each connectedSlot(int number, const QString &email, const QString &plan, Usage usage)
{
    Each slot = activeSlot<Each>(number, plan);
    slot.email = email;
    slot.usageStatus = QStringLiteral("available");
    slot.usage = std::move(usage);
    return slot;
}

// The fields both pools send of a slot; the weekly allowance only `withUsage`.
QJsonObject slotJson(const Slot &slot, bool withUsage);

// A whole number of the body as a JSON integer; nothing for anything else (text, 1.5, missing).
std::optional<int> wholeIn(const QJsonObject &body, const QString &key);

// The slot numbered `number`, or null.
template <typename Slots> auto slotOf(Slots &slots, int number) -> decltype(&*slots.begin())
{
    const auto found = std::find_if(
        slots.begin(), slots.end(), [number](const auto &slot) { return slot.number == number; });
    return found == slots.end() ? nullptr : &*found;
}

// A pool route: the stand-in, the demo's owner (whose pools start full) and the request.
using Handler = Reply (*)(Standin &standin, const QString &owner, const Standin::Seen &seen);
void route(Standin &standin, const QString &owner, const QList<std::pair<QString, Handler>> &routes);
// The provider's page that a sign-in opens in the browser: plain HTML for anyone, read only.
void browserPage(Standin &standin, const QString &path, const QByteArray &html);

} // namespace standin::account_pools
