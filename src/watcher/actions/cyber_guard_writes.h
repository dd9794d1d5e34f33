#pragma once

#include <QString>

#include <QCoroTask>

#include <exception>
#include <functional>

class Act;

// The guard panel's two writes. Each runs in the page's Act under its own key, empties the
// page's note when it starts, hands a failure to the note instead of the Act, and ends by
// awaiting the feed's reload, so that its key stays busy until the reload has returned.
namespace CyberGuardWrites {

using Reload = std::function<QCoro::Task<>()>;
// Given no error: empty the note; given one: show its refusal text.
using Say = std::function<void(const std::exception *error)>;

inline const QString switchKey = QStringLiteral("guard");
// "release-" and the source exactly as sent, so that entries of one source share the key.
QString releaseKey(const QString &source);

// POST webapi/cyber-watcher/guard {enabled: on}.
void flip(Act &act, bool on, Reload reload, Say say);
// POST webapi/cyber-watcher/guard/release {source}.
void release(Act &act, const QString &source, Reload reload, Say say);

} // namespace CyberGuardWrites
