#include "chat/store/here.h"

#include <QPromise>
#include <QRegularExpression>
#include <QStringList>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>
#include <stop_token>
#include <utility>

#include "core/clock.h"

using namespace Qt::StringLiterals;

namespace {

constexpr double freshFor = 180; // seconds a position stays good enough to send again
constexpr double fixLimit = 8; // seconds a question waits for a position

// No word boundaries on purpose: "ближайш" must match every ending, and a hit inside a longer
// word costs no more than a position sent along.
const QRegularExpression &placeQuestion()
{
    static const QRegularExpression pattern(
        QStringList {
            u"near ?by|near me|around me|closest|nearest|where am i|how (?:do i|to) get to|how far (?:is|am)"_s,
            u"directions to|walking distance|my location|current location|around here|next to me"_s,
            u"לידי|בסביבה|קרוב אלי|הכי קרוב|איפה אני|קרוב לכאן|ליד הבית"_s,
            u"איך מגיעים|איך להגיע|המיקום שלי|מיקום נוכחי|באזור שלי|סביבי|מסביבי"_s,
            u"рядом со мной|поблизости|ближайш|где я|как добраться|моё местоположение|мое местоположение|рядом здесь"_s,
        }
            .join(u'|'),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QJsonObject denial()
{
    return {{u"denied"_s, true}};
}

} // namespace

// One question waiting for a position. Whichever comes first, the position or the time limit,
// resolves it; the other finds it done. The question resumes from the event loop through the
// future, never from inside whoever resolved it.
struct Here::Waiter
{
    Waiter() { promise.start(); }

    void release(Next fix)
    {
        if (done)
            return;
        done = true;
        promise.addResult(fix);
        promise.finish();
        // The limit's wait ends with the question: no frame stays asleep for a question answered.
        limit.request_stop();
    }

    QPromise<Next> promise;
    double deadline = 0; // app clock
    bool done = false;
    std::stop_source limit;
};

Here &Here::shared()
{
    static Here *here = new Here; // lives to the end of the process
    return *here;
}

Here::Here()
{
    source();
}

bool Here::asksAboutPlace(const QString &text)
{
    const QRegularExpression &pattern = placeQuestion();
    // A pattern that does not compile turns the feature off rather than asking about everything.
    return pattern.isValid() && pattern.match(text).hasMatch();
}

QCoro::Task<std::optional<QJsonObject>> Here::geo(QString text)
{
    if (!asksAboutPlace(text))
        co_return std::nullopt;
    if (m_denied)
        co_return denial();
    if (m_fix && Clock::shared().now() - m_fix->timestamp < freshFor)
        co_return snapshot(*m_fix);

    LocationSource &location = source();
    switch (location.authorization()) {
    case LocationSource::Authorization::Restricted:
    case LocationSource::Authorization::Denied:
        setDenied(true);
        co_return denial();
    case LocationSource::Authorization::NotDetermined:
        // The position follows from the authorization callback once the user agrees.
        location.requestWhenInUse();
        break;
    case LocationSource::Authorization::Authorized:
        location.requestLocation();
        break;
    }

    QFuture<Next> next = nextFix();
    const Next fix = co_await next;
    // Here lives to the end of the process, so reading it after the wait is safe.
    if (fix)
        co_return snapshot(*fix);
    if (m_denied)
        co_return denial();
    co_return std::nullopt;
}

void Here::checkAuthorization()
{
    const auto status = source().authorization();
    if (status == LocationSource::Authorization::Restricted
        || status == LocationSource::Authorization::Denied)
        setDenied(true);
}

void Here::resetForTesting()
{
    for (const auto &waiter : std::exchange(m_waiting, {}))
        waiter->release(std::nullopt);
    m_fix.reset();
    setDenied(false);
    source();
}

LocationSource &Here::source()
{
    LocationSource &current = LocationSource::shared();
    if (m_source.data() == &current)
        return current;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = &current;
    // Queued: the source may call from its own thread, and one that answers inside
    // requestLocation() must not settle before the question has started waiting.
    connect(&current, &LocationSource::located, this, &Here::locationsUpdated, Qt::QueuedConnection);
    connect(&current, &LocationSource::failed, this, &Here::locationFailed, Qt::QueuedConnection);
    connect(&current, &LocationSource::authorizationChanged, this, &Here::authorizationChanged,
        Qt::QueuedConnection);
    return current;
}

QFuture<Here::Next> Here::nextFix()
{
    auto waiter = std::make_shared<Waiter>();
    waiter->deadline = Clock::shared().now() + fixLimit;
    m_waiting.push_back(waiter);
    QFuture<Next> next = waiter->promise.future();
    endAtLimit(waiter);
    return next;
}

QCoro::Task<> Here::endAtLimit(std::shared_ptr<Waiter> waiter)
{
    try {
        co_await Clock::shared().sleep(fixLimit, waiter->limit.get_token());
    } catch (...) {
        // Nobody awaits this; the question is let go below either way.
    }
    waiter->release(std::nullopt);
}

void Here::settle(Next fix)
{
    const double now = Clock::shared().now();
    for (const auto &waiter : std::exchange(m_waiting, {})) {
        // The limit's timer may fire a little late; the clock says whether the question has
        // already given up, and one that has gets no position.
        waiter->release(now < waiter->deadline ? fix : std::nullopt);
    }
}

QJsonObject Here::snapshot(const LocationSource::Fix &fix)
{
    // A negative accuracy means the source does not know it; NaN fails the test just as well.
    const double accuracy = fix.horizontalAccuracy;
    const qint64 metres = accuracy > 0 ? qint64(std::min(accuracy, 1e15)) : 0;
    return {{u"lat"_s, fix.latitude}, {u"lon"_s, fix.longitude}, {u"accuracy_m"_s, metres}};
}

void Here::setDenied(bool denied)
{
    if (m_denied == denied)
        return;
    m_denied = denied;
    Q_EMIT changed();
}

void Here::locationsUpdated(QList<LocationSource::Fix> fixes)
{
    if (fixes.isEmpty())
        return;
    m_fix = fixes.last();
    setDenied(false);
    settle(m_fix);
}

void Here::locationFailed(bool refused)
{
    if (refused)
        setDenied(true);
    settle(std::nullopt);
}

void Here::authorizationChanged()
{
    switch (source().authorization()) {
    case LocationSource::Authorization::Authorized:
        setDenied(false);
        source().requestLocation();
        break;
    case LocationSource::Authorization::Restricted:
    case LocationSource::Authorization::Denied:
        setDenied(true);
        settle(std::nullopt);
        break;
    case LocationSource::Authorization::NotDetermined:
        break;
    }
}
