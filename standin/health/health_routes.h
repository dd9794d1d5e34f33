#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include "standin/standin.h"

namespace standin {

// The Health link's service, with data per user:
// - GET webapi/health: {health:{connected, device, last_sync_at, total_workouts, streak, week,
//   month, by_activity, workouts}}; an account that never uploaded gets {}. The demo owner starts
//   with five workouts of three activities and a recent upload.
// - POST webapi/health/sync {device, workouts, deleted, days}: {ok:true}; workouts merge by uuid,
//   deletions apply, the summary follows. Every body is kept in `bodies`.
// - POST webapi/health/disconnect {forget}: {health}; forget wipes the account's data.
struct HealthState
{
    struct Account
    {
        bool connected = false;
        QString device;
        double lastSyncAt = 0;
        QMap<QString, QJsonObject> workouts; // by uuid
        QMap<QString, QJsonObject> days; // by day text
    };
    QHash<QString, Account> accounts;
    QList<QJsonObject> bodies;
    int syncRequests = 0;
    int failSyncAt = 0; // the n-th sync request (from 1) answers 500; 0 for none

    // The account's summary as webapi/health gives it, at `now` (seconds since 1970).
    static QJsonObject summary(const Account &account, double now);
};

void healthRoutes(Standin &standin, const Standin::Demo &demo);

} // namespace standin
