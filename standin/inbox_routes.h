#pragma once

#include <QJsonArray>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QString>

#include "standin/standin.h"

namespace standin {

// The update reports of each account's inbox, in any order (the routes sort them newest first);
// tests change them through standin.state<InboxUpdates>() or the helpers below, which hold the
// demo owner's.
struct InboxUpdates
{
    QString owner;
    QJsonArray reports; // the owner's
    // Every other account's own reports: an account listed nowhere has an empty inbox.
    QHash<QString, QJsonArray> others;
    QJsonArray &of(const QString &user) { return user == owner ? reports : others[user]; }
    // The next decision is answered 409, with the report decided by someone else meanwhile as this
    // action (none: declined by "noa" now).
    bool conflictNext = false;
    QJsonObject conflictAction;
};

// The devices registered for push, per user, and how the push routes answer.
struct PushDevices
{
    // Per user, in order of registration: {token, env, device_name, app_build}; a token registered
    // again replaces its entry.
    QHash<QString, QJsonArray> devices;
    // Whether the service can send; `reason` says why not.
    bool configured = true;
    QString reason;
    // The next tests answer {ok: false} with these reasons (in order) instead of sending.
    QStringList testReasons;
    // Tests answered with a delivery.
    int sent = 0;
};

// The update reports and their decisions:
// - GET webapi/updates?section=&category=&before=&limit=&after=: the reports of the section
//   (every section when empty) and category (every category when empty) whose id is below
//   `before` and above `after` (0 or empty: no bound), newest first, at most `limit` (1…200,
//   default 20) → {updates, categories, next_before}: `categories` are the section's categories
//   in order of their newest report, `next_before` is there only while older reports remain. A
//   conditional page: X-QV-Have with the body's digest gets 304.
// - POST webapi/updates/<id>/decision {decision: "approve" | "decline"} → {action}: a pending
//   workspace approval becomes approved or declined; one decided already is 409.
// Push:
// - POST webapi/push/register {token, env, device_name, app_build} → {ok: true}: the device is
//   recorded for the user (a token without hex digits is 400).
// - GET webapi/push/status → {configured, reason, devices: [{token_tail, env, device_name,
//   app_build}]}: the token's last four digits stand for it. A conditional page (X-QV-Have).
// - POST webapi/push/test {} → {ok: true} while the user has a device, {ok: false, results:
//   [{reason: "no_devices"}]} without; {ok: false, results: [{reason}…]} while not configured or
//   while testReasons are set.
// The demo owner holds about 70 reports of both sections, every category, pending and decided
// approvals; the member holds a few of their own. A report is decided only in its account's inbox.
void inboxRoutes(Standin &standin, const Standin::Demo &demo);

// A report of the usual shape, for tests and benchmarks to add.
QJsonObject inboxReport(qint64 id, const QString &section, const QString &category, const QString &title,
    const QString &body, const QString &status, double createdAt);
// Adds the report under an id above every id held (its own id is replaced); answers that id.
qint64 addInboxReport(Standin &standin, QJsonObject report);
// Replaces every report by `count` plain ones, ids 1 to count, in both sections.
void fillInboxReports(Standin &standin, int count);

} // namespace standin
