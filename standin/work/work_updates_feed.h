#pragma once

#include <QJsonArray>

#include "standin/standin.h"

namespace standin {

// The reports of the updates inbox, newest first; tests change them through
// standin.state<WorkUpdates>().
struct WorkUpdates
{
    QJsonArray reports;
};

// GET webapi/updates?limit=<1…100, default 20>&before=<id>: the reports whose id is below
// `before` (all of them without it), newest first, at most `limit` → {updates, categories,
// next_before}, `next_before` only while older reports remain. A conditional page: X-QV-Have with
// the body's digest gets 304. The demo holds reports of several categories, with actions waiting,
// approved and declined, put in place when the routes are registered.
void workUpdatesFeedRoutes(Standin &standin);

} // namespace standin
