// The call's preferences and its memory job, both between calls.
#include "call/call.h"

#include <QJsonValue>
#include <QPointer>

#include <algorithm>

#include "core/clock.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace {

// The wait passed to the clock before each reload of the journal while a memory job runs.
constexpr double memoryPollEvery = 2;

// One value that is not a string makes the whole object unusable, so choose() never takes the
// voice from a reply whose language is a number. An empty object passes, as all_of over nothing is
// true, and then changes nothing.
bool onlyText(const QJsonObject &object)
{
    return std::all_of(
        object.begin(), object.end(), [](const QJsonValue &value) { return value.isString(); });
}

} // namespace

// A preference left out is sent as the one now in m_state, so the post names all three. The state
// changes only from the reply, so a failed post leaves the old choice standing.
QCoro::Task<> Call::choose(
    std::optional<QString> voice, std::optional<QString> language, std::optional<QString> provider)
{
    // The call can be destroyed while the post is awaited. This guard lives in the coroutine's own
    // frame, so it can still be asked afterwards.
    QPointer self(this);
    try {
        if (m_state.phase.live())
            co_return; // preferences change only between calls
        const QJsonObject body {{u"voice"_s, voice.value_or(m_state.voice)},
            {u"language"_s, language.value_or(m_state.language)},
            {u"provider"_s, provider.value_or(m_state.provider)}};
        // Quick choices overlap: an older reply may name a voice the service no longer has.
        const NewestStamp::Ticket ticket = m_choice.next();
        // Both results are kept outside the inner try, so that a failure passes the same guard as
        // a success before a member is touched.
        std::optional<QJsonObject> reply;
        QString failure;
        try {
            reply = co_await API::post(m_scope.path(u"webapi/voice-live/preferences"_s), body);
        } catch (const std::exception &e) {
            failure = Say::failure(e).value_or(QString());
        }
        // self is tested first because m_choice is a member. If A is posted and then B, the reply
        // or failure of A is dropped here, whichever arrives first.
        if (!self || !m_choice.isNewest(ticket))
            co_return;
        if (!reply) {
            m_state.notice = failure;
            Q_EMIT changed();
            co_return;
        }
        if (const QJsonValue value = reply->value(u"preferences"_s);
            value.isObject() && onlyText(value.toObject())) {
            // A key the reply lacks keeps its present value through toString's default.
            m_state.voice = value.toObject().value(u"voice"_s).toString(m_state.voice);
            m_state.language = value.toObject().value(u"language"_s).toString(m_state.language);
            m_state.notice.clear();
        }
        if (const QJsonValue value = reply->value(u"selected_provider"_s); value.isString())
            m_state.provider = value.toString();
        Q_EMIT changed();
        // Nothing after this wait uses the object, so self is not tested again.
        QCoro::Task<> check = checkAvailability();
        co_await check;
    } catch (const std::exception &e) {
        qWarning() << "call preferences:" << e.what();
    }
}

// Posts the job, then reloads the journal until memoryBusy falls. The loop does not lower the flag
// after a good read; it relies on loadJournal(), or other code run during the waits, to do so.
QCoro::Task<> Call::consolidateMemory()
{
    QPointer self(this);
    try {
        if (m_state.memoryBusy)
            co_return; // one job at a time
        std::optional<QJsonObject> reply;
        QString failure;
        try {
            reply = co_await API::post(m_scope.path(u"webapi/voice-live/memory"_s), m_scope.fields());
        } catch (const std::exception &e) {
            failure = Say::failure(e).value_or(QString());
        }
        if (!self)
            co_return;
        if (!reply) {
            m_state.memoryBusy = false;
            m_state.memoryStatus = failure;
            Q_EMIT changed();
            co_return;
        }
        // Only "running" starts the polling. With another status, or none, the loop is skipped and
        // the message stands as the result.
        m_state.memoryBusy = reply->value(u"status"_s).toString() == u"running"_s;
        m_state.memoryStatus = reply->value(u"message"_s).toString();
        Q_EMIT changed();
        const std::stop_token stop = m_stop.get_token();
        while (m_state.memoryBusy) {
            co_await Clock::shared().sleep(memoryPollEvery, stop);
            if (!self || stop.stop_requested())
                co_return; // the call is going: nobody reads its memory status any more
            const bool read = co_await loadJournal();
            if (!self)
                co_return;
            // A failed read ends the polling with no second try. The lowered flag lets a new job
            // be started.
            if (!read) {
                m_state.memoryBusy = false;
                m_state.memoryStatus = m_state.notice;
                Q_EMIT changed();
                co_return;
            }
        }
    } catch (const std::exception &e) {
        qWarning() << "call memory:" << e.what();
    }
}
