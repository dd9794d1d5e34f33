#include "net/logo_cache.h"

#include <QBuffer>
#include <QFuture>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <memory>

#include "core/clock.h"
#include "net/api.h"
#include "net/delete_later.h"
#include "net/reply_finished.h"

namespace {

Q_LOGGING_CATEGORY(lcLogo, "qv.net.logo")

constexpr double timeout = 60.0; // app seconds without progress

// Log lines of the coroutines below, written from plain functions: a logging macro leaves a value
// of Qt's own anonymous type in a coroutine frame, which g++ warns of once a unity batch includes
// this file.
void logUnreached(QNetworkReply::NetworkError error)
{
    qCDebug(lcLogo) << "logo not reached, asked again later:" << int(error);
}

void logNotAnImage(const QString &path)
{
    qCDebug(lcLogo) << "logo answer is not an image:" << path;
}

void logFetchFailed(const std::exception &e)
{
    qCWarning(lcLogo) << "logo fetch failed:" << e.what();
}

// Off the main thread: null when the bytes are not a picture (an error page, an empty body).
QImage decode(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return reader.read();
}

// A reply that never got as far as an HTTP answer: the network, a proxy, a time-out or a cancel.
// Its path must stay unmarked, or one blip would leave letters for the whole process.
bool unanswered(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    const bool transport = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    return transport || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

LogoCache &LogoCache::shared()
{
    static LogoCache *cache = new LogoCache;
    return *cache;
}

LogoCache::LogoCache() = default;

// The key of a path: where it is fetched from, base included.
QString LogoCache::address(const QString &path)
{
    return API::url(path).toString(QUrl::FullyEncoded);
}

std::optional<QImage> LogoCache::cached(const QString &path) const
{
    const auto hit = m_images.constFind(address(path));
    if (hit == m_images.cend())
        return std::nullopt;
    return *hit;
}

QCoro::Task<std::optional<QImage>> LogoCache::image(QString path)
{
    const QUrl url = API::url(path);
    const QString asked = url.toString(QUrl::FullyEncoded); // as address() makes it
    if (const auto hit = m_images.constFind(asked); hit != m_images.cend())
        co_return *hit;
    if (m_dead.contains(asked))
        co_return std::nullopt;
    // Every caller of an address waits on its one fetch, so simultaneous icons all end with the
    // logo.
    QFuture<void> done = m_fetching.value(asked);
    if (!m_fetching.contains(asked)) {
        QPromise<void> promise;
        promise.start();
        done = promise.future();
        m_fetching.insert(asked, done);
        fetch(url, asked, std::move(promise)); // runs to its end even when every caller has stopped waiting
    }
    co_await done;
    const auto hit = m_images.constFind(asked); // the service asked of, even if it changed since
    if (hit == m_images.cend())
        co_return std::nullopt;
    co_return *hit;
}

QCoro::Task<> LogoCache::fetch(QUrl url, QString address, QPromise<void> done)
{
    try {
        // A public file: none of the service's headers, and no cookie to anyone.
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setTransferTimeout(
            int(std::clamp(timeout * 1000 * Clock::shared().deadlineScale(), 1.0, 2e9)));
        std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network.get().get(request));
        co_await replyFinished(reply.get());
        if (unanswered(*reply)) {
            logUnreached(reply->error());
        } else {
            // The status is not looked at: an image is used whatever it says, anything else is dead.
            QFuture<QImage> decoding = QtConcurrent::run(&decode, reply->readAll());
            reply.reset();
            const QImage image = co_await decoding;
            if (image.isNull()) {
                logNotAnImage(address);
                m_dead.insert(address);
            } else {
                m_images.insert(address, image);
            }
        }
    } catch (const std::exception &e) {
        logFetchFailed(e);
    }
    m_fetching.remove(address);
    done.finish();
}
