#include "standin/connect/account_pools.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace standin::account_pools {

QString dateTimeText(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject slotJson(const Slot &slot, bool withUsage)
{
    QJsonObject out {{u"slot"_s, slot.number}, {u"system"_s, slot.system}, {u"connected"_s, slot.connected},
        {u"email"_s, slot.email}, {u"plan"_s, slot.plan}, {u"status"_s, slot.status},
        {u"removable"_s, !slot.system}};
    if (slot.walledUntil != 0)
        out.insert(u"walled_until"_s, slot.walledUntil);
    // A usage without a status is not sent; a status without a usage goes out alone.
    if (withUsage && !slot.usageStatus.isEmpty()) {
        QJsonObject usage {{u"status"_s, slot.usageStatus}};
        if (slot.usage) {
            usage.insert(u"remaining_percent"_s, slot.usage->remainingPercent);
            usage.insert(u"resets_at"_s, slot.usage->resetsAt);
        }
        out.insert(u"weekly_usage"_s, usage);
    }
    return out;
}

std::optional<int> wholeIn(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The range is checked before the cast, as converting a double that int cannot hold is
    // undefined: 2.0 gives 2, while 1.5 and 2e9 give nothing.
    if (std::trunc(number) != number || std::abs(number) > 1e9)
        return std::nullopt;
    return int(number);
}

void route(Standin &standin, const QString &owner, const QList<std::pair<QString, Handler>> &routes)
{
    for (const auto &[path, handler] : routes) {
        // The handler is copied into the lambda, because the list may be gone when a request
        // comes.
        standin.route(path, [&standin, owner, handler = handler](const Standin::Seen &seen) {
            return handler(standin, owner, seen);
        });
    }
}

void browserPage(Standin &standin, const QString &path, const QByteArray &html)
{
    standin.route(
        path,
        [html](const Standin::Seen &seen) -> Reply {
            if (seen.method != "GET")
                return Reply::wrongMethod();
            return {200, "text/html; charset=utf-8", html, {}, false};
        },
        Standin::Access::Anyone);
}

} // namespace standin::account_pools
