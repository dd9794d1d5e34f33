#pragma once

#include <QHash>
#include <QString>

// The page reads under way (API::page), from their start to their return. A read looks up the
// device's copy and decodes the reply off the main thread, and waits before it asks again after a
// dropped connection: for those stretches nothing of it is on the network, yet it will still land
// or send. Each read has a number of its own while it runs. Main thread only.
namespace PageReads {

using Id = quint64;

// Each read under way with its path as the service names it: no leading slash, no query.
const QHash<Id, QString> &underWay();

} // namespace PageReads
