/*
 * Uploads workouts and daily activity totals from the device's health store to the server, and
 * keeps the link between one account and this device. The link is the user name kept in Defaults,
 * with a saved anchor marking how far the store's changes have been sent. Linking asks the store
 * for access, records the user, starts watching for new workouts and runs a first upload; later
 * notices from the store arrive on the main thread and run the same upload. An upload sends
 * changes page by page, moves the anchor after each accepted page, then fetches the server's view
 * again. Listeners learn of new state through `changed`, and the pages that show it are supplied
 * from outside as maker functions.
 */
#include "app/health_sync.h"

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QSysInfo>
#include <QTimeZone>

#include "core/clock.h"
#include "core/defaults.h"
#include "core/health_activity.h"
#include "core/lang.h"
#include "app/placeholder_page.h"
#include "net/api.h"
#include "net/session_link.h"
#include "platform/health_store.h"

using namespace Qt::StringLiterals;

namespace {

// A function-local static, so the maker exists from the first call on, whichever code asks first.
// It stays empty until installPage fills it.
HealthSync::PageMaker &installed()
{
    static HealthSync::PageMaker make;
    return make;
}

HealthSync::PanelMaker &installedPanel()
{
    static HealthSync::PanelMaker make;
    return make;
}

QString storedUser()
{
    return Defaults::text(QString::fromLatin1(HealthSync::userKey));
}

// Empty when the link has no user function set; sameAccount reads an empty name as "not known"
// rather than as another account.
QString signedInUser()
{
    const SessionLink &link = SessionLink::shared();
    return link.user ? link.user() : QString();
}

// Nothing comes back when the anchor is missing, is not valid base64, is empty, or is one the
// store says it cannot read. The query then runs without an anchor, as on a first sync, and
// syncOnce takes the longer span of daily totals.
std::optional<QByteArray> loadAnchor()
{
    const QString key = HealthSync::anchorKey();
    if (!Defaults::contains(key))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        Defaults::text(key).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || !health::store().readsAnchor(decoded.decoded))
        return std::nullopt;
    return decoded.decoded;
}

void saveAnchor(const QByteArray &anchor)
{
    // An empty anchor would be read back as none, so the last usable one is kept instead.
    if (anchor.isEmpty())
        return;
    Defaults::set(HealthSync::anchorKey(), QString::fromLatin1(anchor.toBase64()));
}

QDateTime nowDate()
{
    return QDateTime::fromMSecsSinceEpoch(qint64(Clock::shared().now() * 1000));
}

// Milliseconds survive as the fraction: 1500 ms since the epoch becomes 1.5.
double seconds(const QDateTime &at)
{
    return double(at.toMSecsSinceEpoch()) / 1000.0;
}

constexpr const char *syncPath = "webapi/health/sync";
constexpr const char *pagePath = "webapi/health";

QJsonObject pageBody(const QJsonArray &workouts, const QJsonArray &deleted, const QJsonArray &days)
{
    return QJsonObject {{u"device"_s, HealthSync::deviceName()}, {u"workouts"_s, workouts},
        {u"deleted"_s, deleted}, {u"days"_s, days}};
}

// A day as the service keys it, in the device's zone.
QString dayText(const QDateTime &at)
{
    return at.toLocalTime().date().toString(u"yyyy-MM-dd"_s);
}

constexpr const char *disconnectPath = "webapi/health/disconnect";

QJsonObject forgetBody(bool forget)
{
    return QJsonObject {{u"forget"_s, forget}};
}

QString linkFailureText()
{
    return L::t(u"לא הצלחנו לפתוח את Apple Health: "_s, u"Could not open Apple Health: "_s,
        u"Не удалось открыть Apple Health: "_s);
}

QString unreachableText()
{
    return L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s);
}

QString httpText(int status)
{
    return u"HTTP "_s + QString::number(status);
}

QString syncFailureText()
{
    return L::t(u"הסנכרון נכשל, ננסה שוב בפעם הבאה."_s, u"Sync failed, it will try again next time."_s,
        u"Синхронизация не удалась, повторим в следующий раз."_s);
}

} // namespace

namespace healthwake {

// Pairs a store metric with the field name its value gets in a day's JSON object.
struct DayMetric
{
    health::Metric metric;
    const char *key;
};

// The daily totals, queried in this order.
constexpr DayMetric dayMetrics[]
    = {{health::Metric::Steps, "steps"}, {health::Metric::ActiveKcal, "active_kcal"},
        {health::Metric::ExerciseMin, "exercise_min"}, {health::Metric::RestingHr, "resting_hr"}};

// A woken upload: the store's completion is called once `sync` has returned.
QCoro::Task<> syncThen(std::function<void()> done)
{
    // Every exception is swallowed here so that `done` is reached after a failed upload too.
    // `done` is taken by value and so lives in the coroutine's frame across the wait.
    try {
        co_await HealthSync::shared().sync();
    } catch (...) { }
    done();
}

} // namespace healthwake

HealthSync &HealthSync::shared()
{
    static HealthSync *sync = new HealthSync;
    return *sync;
}

HealthSync::HealthSync()
{
    m_linked = Defaults::contains(QString::fromLatin1(userKey));
}

// The key contains the stored user, so it changes with userKey: code that removes or sets both has
// to mind the order.
QString HealthSync::anchorKey()
{
    return QString::fromLatin1(anchorPrefix) + storedUser();
}

QString HealthSync::deviceName()
{
    return QSysInfo::prettyProductName();
}

void HealthSync::setFailure(const QString &failure)
{
    // An unchanged text emits nothing; an empty one clears the failure.
    if (failure == m_failure)
        return;
    m_failure = failure;
    Q_EMIT changed();
}

// Has a side effect: when another user is signed in than the one linked, the link is dropped
// before false is returned. With nobody known to be signed in, the link stays and the answer is
// true.
bool HealthSync::sameAccount()
{
    const QString user = signedInUser();
    if (!user.isEmpty() && user != storedUser()) {
        unlinkLocally();
        return false;
    }
    return true;
}

void HealthSync::arm()
{
    if (!health::store().available())
        return;
    if (!Defaults::contains(QString::fromLatin1(userKey)))
        return;
    if (!sameAccount())
        return;
    if (!m_linked) {
        m_linked = true;
        Q_EMIT changed();
    }
    startObserving();
}

void HealthSync::unlinkLocally()
{
    if (m_observing)
        health::store().disableBackgroundDelivery();
    m_observing = false;
    // The anchor goes first, because its key is built from the stored user that the next line
    // removes.
    Defaults::remove(anchorKey());
    Defaults::remove(QString::fromLatin1(userKey));
    if (m_linked) {
        m_linked = false;
        Q_EMIT changed();
    }
}

void HealthSync::startObserving()
{
    if (m_observing)
        return;
    // Set before registering, so calling both arm and connect does not add a second observer.
    m_observing = true;
    health::store().observeWorkouts([](std::function<void()> done) {
        // The store's notice starts an upload on the main thread; its completion follows it.
        QMetaObject::invokeMethod(
            qApp, [done = std::move(done)]() mutable { healthwake::syncThen(std::move(done)); },
            Qt::QueuedConnection);
    });
    health::store().enableBackgroundDelivery();
}

QCoro::Task<> HealthSync::connect()
{
    if (!health::store().available())
        co_return;
    setFailure(QString());
    // The object may be destroyed while a coroutine is suspended, so `self` is checked after a
    // wait before members are touched again.
    QPointer<HealthSync> self(this);
    try {
        co_await health::store().requestAccess();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        setFailure(linkFailureText() + QString::fromUtf8(error.what()));
        co_return;
    }
    if (!self)
        co_return;
    // Reached only once the access request has returned without throwing, so a failed request
    // leaves the stored link as it was. The user is written before anchorKey is used, which makes
    // the next line drop this account's old anchor and the first upload start afresh.
    Defaults::set(QString::fromLatin1(userKey), signedInUser());
    Defaults::remove(anchorKey());
    if (!m_linked) {
        m_linked = true;
        Q_EMIT changed();
    }
    startObserving();
    co_await sync();
}

QCoro::Task<> HealthSync::sync()
{
    if (!m_linked || !health::store().available())
        co_return;
    // An upload goes under the signed-in account's cookie, so it must be the linked account's.
    if (!sameAccount())
        co_return;
    // One upload runs at a time. A call arriving while the loop below uploads returns at once and
    // leaves a flag; however many such calls come, the loop makes one more pass for them, unless
    // the session was rejected.
    if (m_syncing) {
        m_again = true;
        co_return;
    }
    m_syncing = true;
    m_again = false;
    Q_EMIT changed();
    QPointer<HealthSync> self(this);
    for (;;) {
        bool unauthorized = false;
        // Starts from the present text so that an Unauthorized reply, which sets none, leaves the
        // shown failure unchanged.
        QString failure = m_failure;
        try {
            co_await syncOnce();
            failure.clear();
        } catch (const API::Unauthorized &) {
            unauthorized = true;
        } catch (const API::Failed &error) {
            // The server's own reason wins; with an empty reason and status 503 the text is "HTTP
            // 503".
            failure = error.reason.isEmpty() ? httpText(error.status) : error.reason;
        } catch (...) {
            failure = syncFailureText();
        }
        if (!self)
            co_return;
        setFailure(failure);
        if (unauthorized || !m_again)
            break;
        m_again = false;
    }
    m_again = false;
    co_await refresh();
    if (!self)
        co_return;
    m_syncing = false;
    Q_EMIT changed();
}

QCoro::Task<> HealthSync::disconnect(bool forget)
{
    setFailure(QString());
    QPointer<HealthSync> self(this);
    // The outer optional tells whether the server answered at all, the inner one whether its
    // answer held a health view. An answer without one still replaces m_view.
    std::optional<std::optional<HealthView>> reply;
    try {
        std::shared_ptr<const HealthView::Reply> answer = co_await API::postAs<HealthView::Reply>(
            QString::fromLatin1(disconnectPath), forgetBody(forget));
        reply.emplace(answer->health);
    } catch (...) { }
    if (!self)
        co_return;
    if (reply) {
        m_view = *reply;
        Q_EMIT changed();
    } else {
        setFailure(unreachableText());
    }
    // Runs whether or not the server answered, so the local link ends offline too, with the
    // unreachable text left showing.
    unlinkLocally();
}

QCoro::Task<> HealthSync::refresh()
{
    co_await refresh(std::stop_token());
}

QCoro::Task<> HealthSync::refresh(std::stop_token stop)
{
    QPointer<HealthSync> self(this);
    std::optional<HealthView> health;
    try {
        const API::Typed<HealthView::Wire> page
            = co_await API::page<HealthView::Wire>(QString::fromLatin1(pagePath));
        if (page.value)
            health = page.value->health;
    } catch (...) { }
    // A failed or empty reply keeps the view already held. The stop token is looked at only here,
    // after the reply: it discards the result but does not cut the request short.
    if (!self || !health || stop.stop_requested())
        co_return;
    m_view = std::move(health);
    Q_EMIT changed();
}

QCoro::Task<> HealthSync::syncOnce()
{
    // With an anchor the query still reaches a year back: the anchor alone decides what is new,
    // so a workout dated earlier but added late (an import, a late watch sync) is not missed.
    const bool anchored = loadAnchor().has_value();
    const QDateTime now = nowDate();
    const QDateTime start = now.addDays(-365);
    const QJsonArray days = co_await dailyTotals(anchored ? 14 : 30);
    bool first = true;
    for (;;) {
        // The anchor is loaded anew for each page, so each query continues from what the previous
        // pass saved.
        const health::StorePage page = co_await health::store().workouts(start, loadAnchor(), pageLimit);
        QJsonArray workouts;
        for (const health::StoreWorkout &workout : page.added)
            workouts.append(row(workout));
        QJsonArray deleted;
        for (const QString &uuid : page.deleted)
            deleted.append(uuid);
        const QJsonObject body = pageBody(workouts, deleted, first ? days : QJsonArray());
        const QJsonObject accepted = co_await API::post(QString::fromLatin1(syncPath), body);
        Q_UNUSED(accepted);
        // Saved only after the post has succeeded; if it throws, the old anchor stands and the
        // next sync sends the same changes again.
        saveAnchor(page.newAnchor);
        // A page below the limit, counting additions and deletions together, is the last. The
        // check comes after the post, so the daily totals are sent even when no workout changed.
        if (page.added.size() + page.deleted.size() < pageLimit)
            co_return;
        first = false;
    }
}

QJsonObject HealthSync::row(const health::StoreWorkout &workout)
{
    // Takes the largest of the sums present, not their total: 500 m on foot and 12000 m cycled
    // give 12000, and no sums give 0.
    double distance = 0;
    for (const std::optional<double> &sum : {workout.walkingRunningM, workout.cyclingM, workout.swimmingM})
        if (sum)
            distance = std::max(distance, *sum);
    return QJsonObject {{u"uuid"_s, workout.uuid}, {u"activity"_s, HealthActivity::key(workout.type)},
        {u"start"_s, seconds(workout.start)}, {u"end"_s, seconds(workout.end)},
        {u"duration_s"_s, workout.durationS}, {u"kcal"_s, workout.kcal.value_or(0)},
        {u"distance_m"_s, distance}, {u"avg_hr"_s, workout.avgHr.value_or(0)},
        {u"max_hr"_s, workout.maxHr.value_or(0)}, {u"source"_s, workout.source}};
}

QCoro::Task<QJsonArray> HealthSync::dailyTotals(int days)
{
    // Today counts as one of the days, hence the 1: for 14 days on 20 June the span starts at
    // local midnight on 7 June.
    const QDateTime from = nowDate().toLocalTime().date().addDays(1 - days).startOfDay();
    QMap<QString, QJsonObject> table;
    for (const healthwake::DayMetric &each : healthwake::dayMetrics) {
        const health::Metric metric = each.metric;
        const QString key = QString::fromLatin1(each.key);
        QList<health::DayStatistic> values;
        try {
            values = co_await health::store().daily(metric, from);
        } catch (...) {
            // A metric that cannot be read is left out of the days, and the others are still sent.
            continue;
        }
        for (const health::DayStatistic &value : values) {
            const QString day = dayText(value.start);
            table[day].insert(key, value.value);
        }
    }
    QJsonArray out;
    // The map is sorted by its yyyy-MM-dd keys, so the days come out in date order.
    for (auto it = table.begin(); it != table.end(); ++it) {
        QJsonObject day = it.value();
        day.insert(QString::fromLatin1("day"), it.key());
        out.append(day);
    }
    co_return out;
}

void HealthSync::installPage(PageMaker make)
{
    installed() = std::move(make);
}

QWidget *HealthSync::page(QWidget *parent)
{
    if (const PageMaker &make = installed())
        return make(parent);
    return new PlaceholderPage(u"heart.fill"_s, u"Apple Health"_s, u"health"_s, parent);
}

void HealthSync::installPanel(PanelMaker make)
{
    installedPanel() = std::move(make);
}

bool HealthSync::hasPanel()
{
    return bool(installedPanel());
}

// Unlike page, there is no placeholder: without an installed maker the caller gets null, which
// hasPanel tells beforehand.
QWidget *HealthSync::panel(std::optional<HealthView> seed, bool explain, QWidget *parent)
{
    if (const PanelMaker &make = installedPanel())
        return make(std::move(seed), explain, parent);
    return nullptr;
}
