#include "chat/store/chat_background_transfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>

#include <algorithm>
#include <coroutine>
#include <span>

#include "chat/store/upload_meter.h"
#include "core/app_paths.h"
#include "core/clock.h"
#include "core/decode.h"
#include "core/digest.h"
#include "net/edge_down.h"
#include "net/delete_later.h"
#include "net/reply_finished.h"

using namespace Qt::StringLiterals;

namespace chat_background_transfer_file {

// Held in coroutine frames, so not anonymous (-Wsubobject-linkage in a unity build).

// How a finished copy ended: an HTTP answer, or the network error that kept it from one
// (statuses below 200 are the connection's own; an error with a status is the service's answer).
struct Ending
{
    std::optional<API::Reply> answer;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

namespace {

// Coroutines log through qWarning(lcTransfer) and the like: the loop of qCWarning holds a type of
// Qt's anonymous namespace, which a coroutine frame may not hold in a unity build.
Q_LOGGING_CATEGORY(lcTransfer, "qv.chat.transfer")

constexpr QByteArrayView routeHeader = "X-Palivondra-Route";
constexpr double courierIdle = 60; // seconds without progress before a courier fails
constexpr double courierTotal = 7 * 24 * 3600; // seconds a courier may take in all
constexpr double directTotal = 3600;
constexpr double directIdleJson = 25; // a chat post is small: no reason to wait longer
constexpr double directIdleOther = 45;
constexpr double watchTick = 1; // seconds between two looks of a watcher
constexpr int watchTicks = 45; // looks in one wait period
constexpr double nudgedQuiet = 10; // seconds without progress before a nudge sends again
constexpr double heavyOverlap = 10; // seconds after the direct copy moved in which a heavy courier yields
constexpr char timedOutProperty[] = "qvTimedOut";

// What receipt.json holds: the winning answer's status, body (Base64) and URL.
struct Receipt
{
    static constexpr const char *decodeName = "Receipt";
    int status = 0;
    QString data;
    QString url;
    static Receipt decode(const Json &json)
    {
        Fields<Receipt> f(json);
        return {f.req<int>(u"status"_s), f.req<QString>(u"data"_s), f.req<QString>(u"url"_s)};
    }
};

QString bodyFile(const QString &folder)
{
    return folder + u"/request.body"_s;
}

QString receiptFile(const QString &folder)
{
    return folder + u"/receipt.json"_s;
}

// The caller's method, URL and headers; the cookie travels in its header and nowhere else.
QNetworkRequest networkRequest(const API::Outgoing &out, qint64 length)
{
    QNetworkRequest request(out.url);
    for (const auto &[name, value] : out.headers)
        request.setRawHeader(name, value);
    request.setHeader(QNetworkRequest::ContentLengthHeader, length);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

int interval(double seconds)
{
    return int(std::clamp(seconds * 1000 * Clock::shared().scale(), 0.0, 2e9));
}

int transferLimit(double seconds)
{
    return int(std::clamp(seconds * 1000 * Clock::shared().deadlineScale(), 0.0, 2e9));
}

// A copy fails after `idle` seconds without progress, or `total` seconds in all, on the clock's
// deadline scale.
void armTimeouts(QNetworkReply *reply, double idle, double total)
{
    auto *idleTimer = new QTimer(reply);
    auto *totalTimer = new QTimer(reply);
    for (QTimer *timer : {idleTimer, totalTimer})
        timer->setSingleShot(true);
    idleTimer->setInterval(std::max(transferLimit(idle), 1));
    totalTimer->setInterval(std::max(transferLimit(total), 1));
    const auto expire = [reply] {
        reply->setProperty(timedOutProperty, true);
        reply->abort();
    };
    QObject::connect(idleTimer, &QTimer::timeout, reply, expire);
    QObject::connect(totalTimer, &QTimer::timeout, reply, expire);
    QObject::connect(reply, &QNetworkReply::uploadProgress, idleTimer, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::downloadProgress, idleTimer, qOverload<>(&QTimer::start));
    QObject::connect(reply, &QNetworkReply::finished, idleTimer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::finished, totalTimer, &QTimer::stop);
    idleTimer->start();
    totalTimer->start();
}

Ending endingOf(QNetworkReply *reply)
{
    if (reply->property(timedOutProperty).toBool())
        return {std::nullopt, QNetworkReply::TimeoutError};
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (error != QNetworkReply::NoError && (int(error) < 200 || !status.isValid()))
        return {std::nullopt, error};
    if (!status.isValid())
        return {std::nullopt, QNetworkReply::ProtocolFailure};
    return {API::Reply {reply->readAll(), status.toInt(), reply->rawHeaderPairs()}, QNetworkReply::NoError};
}

std::exception_ptr transportError(QNetworkReply::NetworkError code)
{
    return std::make_exception_ptr(API::TransportError(code));
}

} // namespace

} // namespace chat_background_transfer_file

using namespace chat_background_transfer_file;

// A caller of perform, suspended until the transfer's answer; finished at most once.
struct ChatBackgroundTransfer::Waiter
{
    std::optional<API::Reply> answer;
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> handle;

    void finish(const std::optional<API::Reply> &reply, std::exception_ptr failure)
    {
        if (done)
            return;
        done = true;
        answer = reply;
        error = std::move(failure);
        if (handle)
            std::exchange(handle, {}).resume();
    }

    struct Awaiter
    {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
        API::Reply await_resume() const
        {
            if (waiter->error)
                std::rethrow_exception(waiter->error);
            return *waiter->answer;
        }
    };
};

// One courier copy: waits out its delay, then uploads the body file with the caller's request.
struct ChatBackgroundTransfer::Courier
{
    QString key;
    double delay = 0;
    State state = State::Suspended;
    API::Outgoing head; // the caller's request without its body
    QString file;
    std::unique_ptr<QTimer> wait;
    QPointer<QNetworkReply> reply;
};

// ---- the instance, keys and files

ChatBackgroundTransfer &ChatBackgroundTransfer::shared()
{
    static ChatBackgroundTransfer *transfer = new ChatBackgroundTransfer;
    return *transfer;
}

QString ChatBackgroundTransfer::key(const QString &id)
{
    return sha256Hex(id.toUtf8());
}

QString ChatBackgroundTransfer::folderOf(const QString &key)
{
    const QString data = AppPaths::data();
    return data.isEmpty() ? QString() : data + u"/background-chat/"_s + key;
}

QString ChatBackgroundTransfer::folder(const QString &key) const
{
    const QString folder = folderOf(key);
    if (folder.isEmpty())
        throw WriteFailed("no folder for application data");
    if (!AppPaths::makePrivateFolder(QFileInfo(folder).path()) || !AppPaths::makePrivateFolder(folder))
        throw WriteFailed("cannot create the transfer's folder");
    return folder;
}

std::optional<API::Reply> ChatBackgroundTransfer::stored(const QString &folder) const
{
    const QString path = receiptFile(folder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Receipt receipt;
    QByteArray data;
    try {
        receipt = Receipt::decode(Json::parse(file.readAll()));
        auto decoded = QByteArray::fromBase64Encoding(
            receipt.data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt; // unreadable: left for what it is
        data = *decoded;
    } catch (const Decode::Error &) {
        return std::nullopt;
    }
    file.close();
    // A sign-in that expired or a proxy's page is no answer to keep giving: send again.
    if (receipt.status == 401 || EdgeDown::speaks(receipt.status, data)) {
        QFile::remove(path);
        return std::nullopt;
    }
    if (!QUrl(receipt.url, QUrl::StrictMode).isValid())
        return std::nullopt;
    return API::Reply {data, receipt.status, {}};
}

void ChatBackgroundTransfer::keep(const API::Reply &answer, const QUrl &url, const QString &key) const
{
    if (answer.status == 401)
        return;
    const QString folder = folderOf(key);
    // A copy that answers after the caller acknowledged the transfer leaves no folder behind.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QJsonObject receipt {{u"status"_s, answer.status},
        {u"data"_s, QString::fromLatin1(answer.data.toBase64())},
        {u"url"_s, url.isValid() ? url.toString(QUrl::FullyEncoded) : QString()}};
    if (!AppPaths::writeWhole(receiptFile(folder), QJsonDocument(receipt).toJson(QJsonDocument::Compact)))
        qCWarning(lcTransfer) << "could not keep the receipt of" << key.left(12);
}

void ChatBackgroundTransfer::discard(const QString &id)
{
    const QString folder = folderOf(key(id));
    if (!folder.isEmpty())
        QFile::remove(receiptFile(folder));
}

void ChatBackgroundTransfer::acknowledged(const QString &id)
{
    const QString key = ChatBackgroundTransfer::key(id);
    UploadMeter::shared().clear(key);
    // The body goes with the folder, so a courier still booked could only fail or send a
    // turn the service has already answered.
    cancelCouriers(key, nullptr);
    m_couriers.remove(key);
    {
        QMutexLocker locker(&m_lock);
        m_directMoved.remove(key);
    }
    AppPaths::removeFolder(folderOf(key));
}

// ---- perform

QCoro::Task<API::Reply> ChatBackgroundTransfer::perform(API::Outgoing request, QString id)
{
    const QString scope = id.section(u':', 0, 0);
    const QString key = ChatBackgroundTransfer::key(id);
    const QString folder = this->folder(key);
    if (auto answer = stored(folder))
        co_return *answer;
    co_await book(request, key, folder);
    completeRegistration(scope);

    auto waiter = std::make_shared<Waiter>();
    bool first = false;
    {
        QMutexLocker locker(&m_lock);
        auto &waiting = m_waiters[key];
        first = waiting.isEmpty();
        waiting.append(waiter);
    }
    if (first) {
        if (auto answer = stored(folder)) {
            settle(key, answer, nullptr); // a courier answered while we were booking
        } else {
            rebook(request, key, folder);
            request.body.clear(); // the watcher's copies read the body file
            const NewestStamp::Ticket ticket = m_watcherTickets.next();
            m_watchers.insert(key, ticket);
            watch(request, key, ticket);
        }
    }
    // Named, not a temporary: g++ 12 releases the shared pointer of a temporary awaitable twice,
    // which frees the waiter while it is still in use.
    Waiter::Awaiter resumed {waiter};
    co_return co_await resumed;
}

QCoro::Task<> ChatBackgroundTransfer::book(API::Outgoing request, QString key, QString folder)
{
    if (anyLive(key, nullptr))
        co_return; // already booked: the body on disk is the one the couriers carry
    const NewestStamp::Ticket generation = m_generation.current();
    if (const auto pending = m_booking.constFind(key); pending != m_booking.cend()) {
        // Another perform of the id is writing the body: its booking is ours too.
        QFuture<bool> writing = *pending;
        const bool written = co_await writing;
        if (!written)
            throw WriteFailed("cannot write the request body");
        co_return;
    }

    const QString file = bodyFile(folder);
    QFuture<bool> writing = QtConcurrent::run(&AppPaths::writeWhole, file, request.body);
    m_booking.insert(key, writing);
    const bool written = co_await writing;
    if (!m_generation.isNewest(generation))
        throw API::TransportError(QNetworkReply::OperationCanceledError);
    m_booking.remove(key);
    if (!written)
        throw WriteFailed("cannot write the request body");

    bookCouriers(request, key, file);
}

void ChatBackgroundTransfer::bookCouriers(
    const API::Outgoing &request, const QString &key, const QString &file)
{
    auto &booked = m_couriers[key];
    booked.removeIf([](const auto &courier) {
        return courier->state == State::Done || courier->state == State::Cancelled;
    });
    const std::span<const double> delays = request.body.size() > heavyBody
        ? std::span<const double>(heavySpares)
        : std::span<const double>(spares);
    API::Outgoing head = request;
    head.body.clear();
    for (const double delay : delays) {
        auto courier = std::make_shared<Courier>();
        courier->key = key;
        courier->delay = delay;
        courier->head = head;
        courier->head.setHeader(routeHeader.toByteArray(), "courier+" + QByteArray::number(qint64(delay)));
        courier->file = file;
        courier->wait = std::make_unique<QTimer>();
        courier->wait->setSingleShot(true);
        courier->wait->setInterval(interval(delay));
        connect(courier->wait.get(), &QTimer::timeout, this, [this, courier] { start(courier); });
        courier->wait->start();
        booked.append(courier);
    }
}

QCoro::Task<> ChatBackgroundTransfer::rebook(API::Outgoing request, QString key, QString folder)
{
    std::exception_ptr failure;
    try {
        co_await book(std::move(request), key, folder);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        settle(key, std::nullopt, failure);
}

// ---- the watcher and the direct copies

QCoro::Task<> ChatBackgroundTransfer::watch(API::Outgoing request, QString key, NewestStamp::Ticket ticket)
{
    const NewestStamp::Ticket generation = m_generation.current();
    try {
        if (!hasWaiters(key))
            co_return;
        directCopy(request, key);
        while (true) {
            bool nudged = false;
            for (int ticks = 0; ticks < watchTicks;) {
                {
                    QMutexLocker locker(&m_lock);
                    if (m_nudged.remove(key)) {
                        nudged = true;
                        break;
                    }
                    if (!m_waiters.contains(key))
                        break;
                }
                co_await Clock::shared().sleep(watchTick);
                if (!m_generation.isNewest(generation) || m_watchers.value(key) != ticket)
                    co_return;
                ++ticks;
            }
            if (!hasWaiters(key)) {
                m_watchers.remove(key);
                co_return;
            }
            // In the background the couriers carry the transfer; in front, a copy that does not
            // move is helped by a fresh one.
            const double quiet = nudged ? nudgedQuiet : watchTicks * watchTick;
            if (active() && !UploadMeter::shared().moving(key, quiet))
                directCopy(request, key);
        }
    } catch (const std::exception &error) {
        qWarning(lcTransfer) << "watcher stopped:" << error.what();
    }
}

QCoro::Task<> ChatBackgroundTransfer::directCopy(API::Outgoing request, QString key)
{
    std::optional<API::Reply> answer;
    try {
        answer = co_await direct(std::move(request), key);
    } catch (const std::exception &error) {
        qWarning(lcTransfer) << "direct copy failed:" << error.what();
    }
    if (answer)
        settle(key, answer, nullptr);
}

QCoro::Task<std::optional<API::Reply>> ChatBackgroundTransfer::direct(API::Outgoing request, QString key)
{
    const NewestStamp::Ticket generation = m_generation.current();
    const QString folder = folderOf(key);
    if (folder.isEmpty())
        co_return std::nullopt;
    auto file = std::make_unique<QFile>(bodyFile(folder));
    if (!file->open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const double idle
        = request.header("Content-Type").startsWith("application/json") ? directIdleJson : directIdleOther;
    request.body.clear();
    request.setHeader(routeHeader.toByteArray(), "direct");
    const QNetworkRequest out = networkRequest(request, file->size());
    // Streamed from the file, so a large body is not held in memory a second time.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        API::network().sendCustomRequest(out, request.method, file.get()));
    QNetworkReply *live = reply.get();
    file.release()->setParent(live);
    armTimeouts(live, idle, directTotal);
    m_directs[key].append(live);
    followDirect(live, key);

    co_await replyFinished(live);
    if (!m_generation.isNewest(generation))
        co_return std::nullopt;
    if (auto found = m_directs.find(key); found != m_directs.end()) {
        found->removeAll(live);
        if (found->isEmpty())
            m_directs.erase(found);
    }
    const Ending ending = endingOf(live);
    // Silent on purpose: the couriers and the next direct copy carry on.
    if (!ending.answer || EdgeDown::speaks(ending.answer->status, ending.answer->data))
        co_return std::nullopt;
    cancelCouriers(key, nullptr);
    keep(*ending.answer, live->url(), key);
    co_return ending.answer;
}

void ChatBackgroundTransfer::followDirect(QNetworkReply *reply, const QString &key)
{
    connect(reply, &QNetworkReply::uploadProgress, this, [this, key](qint64 sent, qint64 total) {
        {
            QMutexLocker locker(&m_lock);
            m_directMoved.insert(key, Clock::shared().now());
        }
        UploadMeter::shared().report(key, sent, total);
    });
}

bool ChatBackgroundTransfer::active() const
{
    if (m_activeOverride)
        return *m_activeOverride;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// ---- couriers

void ChatBackgroundTransfer::start(const std::shared_ptr<Courier> &courier)
{
    if (courier->state != State::Suspended)
        return;
    courier->wait.release()->deleteLater(); // we are inside its timeout
    courier->state = State::Running;
    auto file = std::make_unique<QFile>(courier->file);
    if (!file->open(QIODevice::ReadOnly)) {
        courier->state = State::Done;
        qCWarning(lcTransfer) << "a courier found no body for" << courier->key.left(12);
        settle(courier->key, std::nullopt, transportError(QNetworkReply::UnknownNetworkError));
        return;
    }
    const QNetworkRequest out = networkRequest(courier->head, file->size());
    QNetworkReply *reply = API::network().sendCustomRequest(out, courier->head.method, file.get());
    file.release()->setParent(reply);
    courier->reply = reply;
    armTimeouts(reply, courierIdle, courierTotal);
    connect(reply, &QNetworkReply::uploadProgress, this,
        [this, courier](qint64 sent, qint64 total) { progressed(courier, sent, total); });
    connect(reply, &QNetworkReply::finished, this, [this, courier] { completed(courier); });
}

void ChatBackgroundTransfer::progressed(const std::shared_ptr<Courier> &courier, qint64 sent, qint64 total)
{
    if (courier->state != State::Running)
        return;
    std::optional<double> directMoved;
    {
        QMutexLocker locker(&m_lock);
        if (const auto found = m_directMoved.constFind(courier->key); found != m_directMoved.cend())
            directMoved = *found;
    }
    // A large body must not travel twice side by side: while the direct copy moves, it goes alone.
    if (total > heavyBody && directMoved && Clock::shared().now() - *directMoved < heavyOverlap) {
        courier->state = State::Cancelled;
        // Not from inside the reply's own progress signal.
        QMetaObject::invokeMethod(courier->reply, &QNetworkReply::abort, Qt::QueuedConnection);
        return;
    }
    UploadMeter::shared().report(courier->key, sent, total);
}

void ChatBackgroundTransfer::completed(const std::shared_ptr<Courier> &courier)
{
    QNetworkReply *reply = courier->reply;
    if (!reply)
        return;
    reply->deleteLater();
    if (courier->state != State::Running)
        return; // cancelled: a cancelled copy never ends a transfer
    const Ending ending = endingOf(reply);
    if (ending.error == QNetworkReply::OperationCanceledError) {
        courier->state = State::Cancelled;
        return;
    }
    courier->state = State::Done;
    if (!ending.answer) {
        qCInfo(lcTransfer) << "courier" << courier->delay << "failed with" << int(ending.error);
        settle(courier->key, std::nullopt, transportError(ending.error));
        return;
    }
    if (EdgeDown::speaks(ending.answer->status, ending.answer->data)) {
        if (anyLive(courier->key, courier.get()))
            return; // a later courier may still get through
        settle(courier->key, std::nullopt, transportError(QNetworkReply::ProtocolFailure));
        return;
    }
    cancelCouriers(courier->key, courier.get());
    keep(*ending.answer, reply->url(), courier->key);
    settle(courier->key, ending.answer, nullptr);
}

void ChatBackgroundTransfer::cancel(Courier &courier)
{
    switch (courier.state) {
    case State::Suspended:
        courier.wait.reset();
        courier.state = State::Cancelled;
        break;
    case State::Running:
        // An answer already in hand is not thrown away: it is kept like any later answer.
        if (courier.reply && courier.reply->isFinished())
            break;
        courier.state = State::Cancelled;
        if (courier.reply)
            courier.reply->abort();
        break;
    case State::Done:
    case State::Cancelled:
        break;
    }
}

void ChatBackgroundTransfer::cancelCouriers(const QString &key, const Courier *except)
{
    const QList<std::shared_ptr<Courier>> booked = m_couriers.value(key);
    for (const auto &courier : booked) {
        if (courier.get() != except)
            cancel(*courier);
    }
}

bool ChatBackgroundTransfer::anyLive(const QString &key, const Courier *except) const
{
    const auto booked = m_couriers.constFind(key);
    if (booked == m_couriers.cend())
        return false;
    return std::any_of(booked->cbegin(), booked->cend(), [except](const auto &courier) {
        return courier.get() != except
            && (courier->state == State::Suspended || courier->state == State::Running);
    });
}

// ---- waiters

void ChatBackgroundTransfer::settle(
    const QString &key, std::optional<API::Reply> answer, std::exception_ptr error)
{
    QList<std::shared_ptr<Waiter>> waiting;
    {
        QMutexLocker locker(&m_lock);
        waiting = m_waiters.take(key);
        m_nudged.remove(key);
    }
    for (const auto &waiter : std::as_const(waiting))
        waiter->finish(answer, error);
}

bool ChatBackgroundTransfer::hasWaiters(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_waiters.contains(key);
}

void ChatBackgroundTransfer::nudge(const QStringList &ids)
{
    QMutexLocker locker(&m_lock);
    for (const QString &id : ids) {
        const QString key = ChatBackgroundTransfer::key(id);
        // Only a running watcher takes a nudge; one left lying would make the next transfer of
        // the key send its body twice at once.
        if (m_waiters.contains(key))
            m_nudged.insert(key);
    }
}

void ChatBackgroundTransfer::nudgeWaiting()
{
    QMutexLocker locker(&m_lock);
    for (auto waiting = m_waiters.cbegin(); waiting != m_waiters.cend(); ++waiting)
        m_nudged.insert(waiting.key());
}

// ---- registrations of a start-up re-drive

void ChatBackgroundTransfer::expectRegistrations(QSet<QString> scopes, std::function<void()> done)
{
    {
        QMutexLocker locker(&m_lock);
        m_registrationScopes = std::move(scopes);
        m_registration = std::move(done);
    }
    completeRegistration(std::nullopt);
}

void ChatBackgroundTransfer::completeRegistration(std::optional<QString> scope)
{
    std::function<void()> done;
    {
        QMutexLocker locker(&m_lock);
        if (scope)
            m_registrationScopes.remove(*scope);
        if (!m_registrationScopes.isEmpty())
            return;
        done = std::exchange(m_registration, {});
    }
    if (done)
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
}

void ChatBackgroundTransfer::confirmRegisteredTransfer(const QString &scope)
{
    for (auto booked = m_couriers.cbegin(); booked != m_couriers.cend(); ++booked) {
        if (anyLive(booked.key(), nullptr)) {
            completeRegistration(scope);
            return;
        }
    }
}

// ---- tests

QList<ChatBackgroundTransfer::Booked> ChatBackgroundTransfer::couriers(const QString &key) const
{
    QList<Booked> booked;
    for (const auto &courier : m_couriers.value(key))
        booked.append({courier->delay, courier->state});
    return booked;
}

int ChatBackgroundTransfer::directCopies(const QString &key) const
{
    const auto live = m_directs.value(key);
    return int(std::count_if(live.cbegin(), live.cend(), [](const auto &reply) { return !reply.isNull(); }));
}

void ChatBackgroundTransfer::setActiveForTesting(std::optional<bool> active)
{
    m_activeOverride = active;
}

void ChatBackgroundTransfer::resetForTesting()
{
    m_generation.drop();
    const auto couriers = std::exchange(m_couriers, {});
    for (const auto &booked : couriers) {
        for (const auto &courier : booked)
            cancel(*courier);
    }
    const auto directs = std::exchange(m_directs, {});
    for (const auto &live : directs) {
        for (const auto &reply : live) {
            if (reply)
                reply->abort();
        }
    }
    m_booking.clear();
    m_watchers.clear();
    m_activeOverride.reset();
    QHash<QString, QList<std::shared_ptr<Waiter>>> waiting;
    {
        QMutexLocker locker(&m_lock);
        waiting = std::exchange(m_waiters, {});
        m_nudged.clear();
        m_directMoved.clear();
        m_registration = {};
        m_registrationScopes.clear();
    }
    for (const auto &list : std::as_const(waiting)) {
        for (const auto &waiter : list)
            waiter->finish(std::nullopt, transportError(QNetworkReply::OperationCanceledError));
    }
}
