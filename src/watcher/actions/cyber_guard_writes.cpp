/*
 * Sends the two guard writes through one shared coroutine. flip and release only choose the key,
 * path and body; write empties the note, posts, reports a failure through say and then awaits the
 * reload, whether or not the post succeeded.
 */
#include "watcher/actions/cyber_guard_writes.h"

#include <QJsonObject>

#include <stdexcept>

#include "net/act.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace CyberGuardWrites {

namespace {

QCoro::Task<> write(QString path, QJsonObject body, Reload reload, Say say)
{
    say(nullptr);
    std::exception_ptr failed;
    try {
        const QJsonObject reply = co_await API::post(std::move(path), std::move(body));
        Q_UNUSED(reply);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        try {
            std::rethrow_exception(failed);
        } catch (const std::exception &error) {
            say(&error);
        } catch (...) {
            // This error lives only in this block, so say must read it during the call and not
            // keep the pointer.
            const std::runtime_error unknown("unknown failure");
            say(&unknown);
        }
    }
    // The reload keeps its own failure on the feed; the write has said all it has to say.
    try {
        co_await reload();
    } catch (...) { }
}

} // namespace

QString releaseKey(const QString &source)
{
    return u"release-"_s + source;
}

void flip(Act &act, bool on, Reload reload, Say say)
{
    // The lambda is no coroutine itself: it passes copies to write, whose by-value parameters live
    // in the coroutine's own frame.
    act.run(switchKey, [on, reload = std::move(reload), say = std::move(say)]() {
        return write(u"webapi/cyber-watcher/guard"_s, QJsonObject {{u"enabled"_s, on}}, reload, say);
    });
}

void release(Act &act, const QString &source, Reload reload, Say say)
{
    act.run(releaseKey(source), [source, reload = std::move(reload), say = std::move(say)]() {
        return write(
            u"webapi/cyber-watcher/guard/release"_s, QJsonObject {{u"source"_s, source}}, reload, say);
    });
}

} // namespace CyberGuardWrites
