#include "feed.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <ctime>

#include "core/clock.h"
#include "net/project_cache.h"
#include "net/session_link.h"

namespace {

constexpr int followUpsInARow = 3;
constexpr double longestAnnouncedWait = 60;

// min(N, 60) + 0.5, never negative and never undefined.
double followUpWait(double announced)
{
    if (std::isnan(announced))
        announced = 0;
    return std::clamp(std::min(announced, longestAnnouncedWait) + 0.5, 0.0, longestAnnouncedWait + 0.5);
}

// Main-thread processor time a page may spend on what changed() told it; a page whose stored copy
// takes longer would freeze the app again at every visit, after a restart too.
double &drawBudgetMs()
{
    static double budget = 200;
    return budget;
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

namespace feed_draw {

// Looks at the account this often once the turn after changed() has run; the spacing is only
// when to look, never what is judged: that is the processor time spent since the draw began.
constexpr int lookEveryMs = 10;
// A look that finds less than this spent since the one before finds the loop idle.
constexpr double idleMs = 1;
// So many idle looks in a row end the draw (a repaint coalesced on a timer has had its turn).
constexpr int idleLooksToClose = 3;
// A loop kept busy by other work still closes the account in the end: within budget so far.
constexpr int mostLooks = 200;

void closeWhenQuiet(
    std::optional<ProjectCache::Draw> draw, double from, double last = -1, int looks = 0, int idle = 0)
{
    QTimer::singleShot(looks == 0 ? 0 : lookEveryMs, QCoreApplication::instance(),
        [draw = std::move(draw), from, last, looks, idle] {
            const double now = threadCpuMs();
            if (now - from > drawBudgetMs()) {
                ProjectCache::drew(draw, false);
                return;
            }
            const int idleNow = last >= 0 && now - last < idleMs ? idle + 1 : 0;
            if (idleNow >= idleLooksToClose || looks + 1 >= mostLooks) {
                ProjectCache::drew(draw, true);
                return;
            }
            closeWhenQuiet(draw, from, now, looks + 1, idleNow);
        });
}

} // namespace feed_draw

namespace FeedWaits {

// Parks an overtaken load until releaseOvertaken() hands it back to the event loop.
struct Overtaken
{
    std::vector<std::coroutine_handle<>> *waiters;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const { waiters->push_back(waiter); }
    void await_resume() const noexcept { }
};

} // namespace FeedWaits

FeedBase::FeedBase(QString path, double every, Decoder decoder, QObject *parent)
    : QObject(parent)
    , m_decoder(decoder)
    , m_path(std::move(path))
    , m_every(every)
{
    const QString user = SessionLink::shared().currentUser();
    if (const auto entry = ProjectCache::remembered(m_path, user, m_decoder)) {
        m_value = entry->value;
        m_shown = entry->digest;
    }
    m_loading = !m_value;
    // A sign-out forgets the pages: the newest load in flight is no one's now.
    connect(&CacheClears::shared(), &CacheClears::cleared, this, [this] {
        m_newestInFlight = false;
        releaseOvertaken();
    });
}

FeedBase::~FeedBase()
{
    m_ticker.request_stop();
    m_followUp.request_stop();
    releaseOvertaken();
}

void FeedBase::releaseOvertaken()
{
    // Resumed from the event loop, never from inside the caller: cancel() or the destructor must
    // not run a waiter's continuation under their feet, and a feed being destroyed is gone (its
    // guards null) by the time its waiters look.
    auto *app = QCoreApplication::instance();
    if (!app)
        return;
    for (const std::coroutine_handle<> waiter : std::exchange(m_overtaken, {}))
        QMetaObject::invokeMethod(
            app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

void FeedBase::setValue(Erased value, const QString &digest)
{
    m_value = std::move(value);
    m_shown = digest;
    // Marked before the draw, so that a kill during a draw that freezes the app leaves a copy the
    // next start drops rather than draws.
    const std::optional<ProjectCache::Draw> draw
        = ProjectCache::drawing(m_path, SessionLink::shared().currentUser(), digest);
    const double from = threadCpuMs();
    Q_EMIT changed();
    // Not kept to be drawn again: neither in the memo nor on disk. The feed may be gone by now.
    if (threadCpuMs() - from > drawBudgetMs()) {
        ProjectCache::drew(draw, false);
        return;
    }
    // Most of a page's drawing runs from the event loop (its layouts, its lazy rows, the paint),
    // and a layout that settles posts its parent's for a later turn: the account stays open until
    // the loop has gone quiet, and closes at once when the budget is spent.
    feed_draw::closeWhenQuiet(draw, from);
}

void FeedBase::setDrawBudgetForTesting(double ms)
{
    drawBudgetMs() = ms;
}

void FeedBase::adopt(Erased value)
{
    // The write's reply is newer than any load sent before it: such a load may land later still.
    m_loads.drop();
    m_newestInFlight = false;
    releaseOvertaken();
    m_value = std::move(value);
    m_shown.clear();
    m_failure.clear();
    m_loading = false;
    Q_EMIT changed();
}

void FeedBase::setFailure(const QString &failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    Q_EMIT changed();
}

void FeedBase::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT changed();
}

QCoro::Task<std::optional<API::Page>> FeedBase::recall()
{
    const auto entry = co_await ProjectCache::load(m_path, m_decoder);
    if (!entry || !entry->value)
        co_return std::nullopt;
    co_return API::Page {entry->value, entry->digest};
}

QCoro::Task<API::Page> FeedBase::fetch()
{
    return API::page(m_path, m_decoder);
}

QCoro::Task<> FeedBase::load()
{
    QPointer self(this);
    const NewestStamp::Ticket ticket = m_loads.next();
    m_newestInFlight = true;
    const int leaves = m_leaves; // the page's leaves so far: one more before the reply means it left
    const QString user = SessionLink::shared().currentUser();
    if (!m_value) {
        const std::optional<API::Page> copy = co_await recall();
        if (!self)
            co_return;
        if (copy && !m_value) {
            m_loading = false;
            setValue(copy->value, copy->digest);
            if (!self) // a page may drop its feed on what changed() told it
                co_return;
        }
    }

    std::optional<API::Page> page;
    std::exception_ptr error;
    try {
        page = co_await fetch();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // An older reply that lands after a newer request was sent publishes nothing. Its caller
    // (a write awaiting its reload) must still find the newer page in the fields on return.
    if (!m_loads.isNewest(ticket)) {
        if (m_newestInFlight)
            co_await FeedWaits::Overtaken {&m_overtaken};
        co_return;
    }
    m_newestInFlight = false;
    // A reply for the account signed in before is no one's now: like a sign-out, it says nothing.
    if (SessionLink::shared().currentUser() != user) {
        setLoading(false);
        if (self)
            Q_EMIT settled(false);
        if (self) // a feed destroyed meanwhile released its waiters itself
            releaseOvertaken();
        co_return;
    }
    // A page that keeps its content shows the copy the device stored for an unreachable service,
    // and says the service was not reached; any other page takes the copy as the page.
    if (page && page->offline && m_keepsContent) {
        error = page->offline;
        if (!m_value || page->digest != m_shown)
            setValue(page->value, page->digest);
        if (!self)
            co_return;
        page.reset();
    }
    // Set: show this text; unset (a sign-out, a cancel, a lost connection over a shown page): say
    // nothing new.
    const std::optional<QString> failure = failureText(error);

    // Every signal below may be the last thing this feed does: a page may drop its feed (or
    // close itself) on what changed() told it.
    if (page) {
        if (!m_value || page->digest.isEmpty() || page->digest != m_shown)
            setValue(page->value, page->digest);
        if (!self)
            co_return;
        setFailure({});
        if (!self)
            co_return;
        // A load that was in flight as its page left still lands, but the refresh it announces is
        // one more poll, which a page that has left does not take.
        if (followsAnnouncements() && leaves == m_leaves)
            followAnnounced();
    } else if (failure) {
        setFailure(*failure);
    }
    if (!self)
        co_return;
    setLoading(false);
    if (self)
        Q_EMIT settled(page.has_value());
    if (self)
        releaseOvertaken();
}

void FeedBase::followAnnounced()
{
    const auto announced = API::due().constFind(m_path);
    if (announced == API::due().constEnd()) {
        m_followUps = 0;
        return;
    }
    const double seconds = *announced;
    API::due().erase(announced);
    if (m_followUps >= followUpsInARow) {
        m_followUps = 0;
        return;
    }
    ++m_followUps;
    m_followUp.request_stop();
    m_followUp = std::stop_source();
    QCoro::connect(followUp(followUpWait(seconds), m_followUp.get_token()), this, [] {});
}

void FeedBase::setRefusalWords(Words words)
{
    if (!words) {
        m_words = {};
        return;
    }
    m_words = [words = std::move(words)](const std::exception &failure) -> std::optional<QString> {
        if (const auto *refusal = dynamic_cast<const API::Failed *>(&failure))
            return words(*refusal);
        return std::nullopt;
    };
}

std::optional<QString> FeedBase::failureText(const std::exception_ptr &error) const
{
    // A sign-out and a cancel say nothing, whatever a page's own words would say.
    if (!error || !Say::failure(error))
        return std::nullopt;
    if (m_words) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &failure) {
            if (std::optional<QString> words = m_words(failure))
                return words;
        } catch (...) { }
    }
    const bool quiet = m_value && !m_keepsContent;
    return Say::failure(error, quiet ? Say::Shown::Content : Say::Shown::Nothing);
}

QCoro::Task<> FeedBase::followUp(double seconds, std::stop_token stop)
{
    QPointer self(this);
    co_await Clock::shared().sleep(seconds, stop);
    if (!self || stop.stop_requested())
        co_return;
    co_await load();
}

void FeedBase::watch()
{
    if (!(m_every > 0) || m_watching)
        return;
    m_watching = true;
    m_ticker = std::stop_source();
    QCoro::connect(tick(m_ticker.get_token()), this, [] {});
}

void FeedBase::stopWatching()
{
    m_starts.drop();
    m_ticker.request_stop();
    // An announced refresh is one more poll: a page that has left does not take it.
    m_followUp.request_stop();
    m_followUps = 0;
    ++m_leaves;
    m_watching = false;
}

void FeedBase::cancel()
{
    stopWatching();
    m_loads.drop();
    m_newestInFlight = false;
    releaseOvertaken();
}

void FeedBase::setPath(QString path)
{
    if (path == m_path)
        return;
    m_path = std::move(path);
    m_loads.drop();
    m_newestInFlight = false;
    releaseOvertaken();
    // An announced refresh of the old page is no reason to read the new one again.
    m_followUp.request_stop();
    m_followUps = 0;
}

void FeedBase::start()
{
    stopWatching();
    const NewestStamp::Ticket ticket = m_starts.next();
    QCoro::connect(load(), this, [this, ticket] {
        if (m_starts.isNewest(ticket))
            watch();
    });
}

QCoro::Task<> FeedBase::tick(std::stop_token stop)
{
    QPointer self(this);
    while (true) {
        co_await Clock::shared().sleep(m_every, stop);
        if (!self || stop.stop_requested())
            co_return;
        // Reloads pause while the session is checking, reconnecting or signed out.
        if (SessionLink::shared().inside()) {
            co_await load();
            if (!self || stop.stop_requested())
                co_return;
        }
    }
}
