#include "api.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>

#include <QCoroFuture>

#include "core/clock.h"
#include "core/guarded.h"
#include "core/lang.h"
#include "net/delete_later.h"
#include "net/reply_finished.h"
#include "net/edge_down.h"
#include "net/session_link.h"
#include "net/shared_network.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcNet, "qv.net")

namespace {

constexpr double resourceTimeout = 120; // seconds a single transfer may take in total

// Measuring the built app: HOLLOWQUAY_SERVICE_URL points it at a service on this machine (a
// stand-in the benchmark started, or a closed port). Read from the environment only and taken
// only for a loopback address, so the session cookie never goes to a host the build does not name.
QUrl loopbackFromEnvironment()
{
    const QUrl url(qEnvironmentVariable("HOLLOWQUAY_SERVICE_URL"), QUrl::StrictMode);
    const QString host = url.host();
    const bool loopback = host == u"127.0.0.1" || host == u"::1" || host == u"localhost";
    if (!url.isValid() || url.scheme() != u"http" || !loopback || url.port() <= 0)
        return {};
    return url;
}

// Read by the page cache's workers too, while a test may set it.
Guarded<QUrl> &baseOverride()
{
    static Guarded<QUrl> url(loopbackFromEnvironment());
    return url;
}

std::optional<std::pair<QString, QString>> &versionOverride()
{
    static std::optional<std::pair<QString, QString>> version;
    return version;
}

API::BackgroundSender &backgroundSender()
{
    static API::BackgroundSender sender;
    return sender;
}

// The session cookie travels only in the header we set by hand; nothing is kept or attached.
class NoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// Either timer running out aborts the reply and says so in timedOut. Not inline in API::send: a
// lambda held there would sit in its coroutine frame, a type without linkage that g++ warns of
// once a unity batch includes this file.
void abortOnTimeout(QTimer &idle, QTimer &total, QNetworkReply *live, bool &timedOut)
{
    const auto expire = [&timedOut, live] {
        timedOut = true;
        live->abort();
    };
    QObject::connect(&idle, &QTimer::timeout, live, expire);
    QObject::connect(&total, &QTimer::timeout, live, expire);
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Percent-encodes every byte outside `allowed`; with keepEscapes, a "%" that starts a valid
// escape stays as it is (the path may carry ids already encoded as one segment).
QByteArray encodePart(const QString &text, QByteArrayView allowed, bool keepEscapes)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || (c != '\0' && allowed.contains(c));
        if (plain) {
            out += c;
        } else if (keepEscapes && c == '%' && i + 2 < utf8.size() && isHex(utf8[i + 1])
            && isHex(utf8[i + 2])) {
            out += c;
        } else {
            out += '%';
            out += hex[(uchar(c) >> 4) & 0xF];
            out += hex[uchar(c) & 0xF];
        }
    }
    return out;
}

} // namespace

// ---- errors

API::Failed::Failed(int status, QString reason, QString code)
    : status(status)
    , reason(std::move(reason))
    , code(std::move(code))
    , m_what(text().toStdString())
{ }

QString API::Failed::text() const
{
    return reason.isEmpty() ? u"HTTP "_s + QString::number(status) : reason;
}

bool API::Failed::unreachable() const
{
    return std::find(EdgeDown::statuses.begin(), EdgeDown::statuses.end(), status)
        != EdgeDown::statuses.end();
}

API::TransportError::TransportError(QNetworkReply::NetworkError code)
    : code(code)
    , m_what("network error " + std::to_string(int(code)))
{ }

bool API::cancelled(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TransportError &transport) {
        return transport.cancelled();
    } catch (...) { }
    return false;
}

// ---- requests and replies

void API::Outgoing::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray API::Outgoing::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool API::Outgoing::hasHeader(QByteArrayView name) const
{
    return std::any_of(headers.begin(), headers.end(), [name](const auto &pair) {
        return QByteArrayView(pair.first).compare(name, Qt::CaseInsensitive) == 0;
    });
}

QByteArray API::Reply::header(QByteArrayView name) const
{
    QByteArray joined;
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0) {
            if (!joined.isEmpty())
                joined += '\n';
            joined += value;
        }
    }
    return joined;
}

// ---- base, paths, user agent

QUrl API::base()
{
    if (const QUrl url = baseOverride().get(); url.isValid())
        return url;
    return QUrl(QString::fromUtf8(HOLLOWQUAY_BASE_URL));
}

namespace {

// Without the slashes that end it: QUrl keeps the one of a bare host ("http://h:1/"), and a path
// joined to that would start with two.
QString withoutEndSlashes(QString text)
{
    const qsizetype scheme = text.indexOf(u"//"_s);
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 2;
    while (text.size() > hostStart && text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace

QString API::baseText()
{
    return withoutEndSlashes(base().toString(QUrl::StripTrailingSlash));
}

void API::setBaseForTesting(const QUrl &base)
{
    baseOverride().set(base);
}

QUrl API::url(const QString &path)
{
    QString rest = path.startsWith(u'/') ? path.mid(1) : path;
    const qsizetype mark = rest.indexOf(u'?');
    const QString pathPart = mark < 0 ? rest : rest.left(mark);
    const QString query = mark < 0 ? QString() : rest.mid(mark + 1);

    QByteArray encoded
        = withoutEndSlashes(QString::fromLatin1(base().toEncoded(QUrl::StripTrailingSlash))).toLatin1();
    if (!pathPart.isEmpty() && !pathPart.startsWith(u'/'))
        encoded += '/';
    encoded += encodePart(pathPart, "-._~!$&'()*+,;=:@/", true);
    if (!query.isEmpty()) {
        encoded += '?';
        // An already encoded query goes in byte for byte; a plain one is escaped only where
        // a query may not hold the character (a space becomes %20, & = + / ? : stay).
        encoded += isEncoded(query) ? query.toLatin1() : encodePart(query, "-._~!$&'()*+,;=:@/?", false);
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    return url.isValid() ? url : base();
}

QString API::version()
{
    const QString version
        = versionOverride() ? versionOverride()->first : QString::fromUtf8(HOLLOWQUAY_VERSION);
    return version.isEmpty() ? u"0"_s : version;
}

QString API::build()
{
    const QString build
        = versionOverride() ? versionOverride()->second : QString::fromUtf8(HOLLOWQUAY_BUILD_NUMBER);
    return build.isEmpty() ? u"0"_s : build;
}

QString API::userAgent()
{
    return u"HollowquayApp/"_s + version() + u'.' + build() + u" (iOS; native)"_s;
}

void API::setVersionForTesting(const QString &version, const QString &build)
{
    versionOverride() = std::pair {version, build};
}

bool API::isEncoded(const QString &query)
{
    if (!query.contains(u'%'))
        return false;
    static const QRegularExpression encoded(uR"(^(?:[A-Za-z0-9\-._~!$&'()*+,;=:@/?]|%[0-9A-Fa-f]{2})*$)"_s);
    return encoded.match(query).hasMatch();
}

// ---- the send point

namespace {

// While start-up holds the requests: what they wait for.
std::unique_ptr<QPromise<void>> &heldRequests()
{
    static std::unique_ptr<QPromise<void>> held;
    return held;
}

} // namespace

void API::holdRequests()
{
    if (heldRequests())
        return;
    heldRequests() = std::make_unique<QPromise<void>>();
    heldRequests()->start();
}

void API::releaseRequests()
{
    if (const std::unique_ptr<QPromise<void>> held = std::move(heldRequests()))
        held->finish();
}

QNetworkAccessManager &API::network()
{
    static auto *const shared = new SharedNetwork([](QNetworkAccessManager &made) {
        made.setCookieJar(new NoCookies(&made));
        made.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    });
    return shared->get();
}

void API::setBackgroundSender(BackgroundSender sender)
{
    backgroundSender() = std::move(sender);
}

QCoro::Task<API::Reply> API::send(Outgoing out)
{
    if (heldRequests()) {
        QFuture<void> released = heldRequests()->future();
        co_await released;
    }
    QNetworkRequest request(out.url);
    for (const auto &[name, value] : out.headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(out.hasBody
            ? network().sendCustomRequest(request, out.method, out.body)
            : network().sendCustomRequest(request, out.method));
    QNetworkReply *live = reply.get();

    // The request's own time-out counts from the last progress; the resource time-out caps
    // the whole transfer. Both run on the clock's deadline scale so tests of a time-out can
    // shorten them.
    const double scale = Clock::shared().deadlineScale();
    bool timedOut = false;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(int(std::clamp(out.timeout * 1000 * scale, 1.0, 2e9)));
    QTimer total;
    total.setSingleShot(true);
    total.setInterval(int(std::clamp(resourceTimeout * 1000 * scale, 1.0, 2e9)));
    abortOnTimeout(idle, total, live, timedOut);
    QObject::connect(live, &QNetworkReply::downloadProgress, &idle, qOverload<>(&QTimer::start));
    QObject::connect(live, &QNetworkReply::uploadProgress, &idle, qOverload<>(&QTimer::start));
    idle.start();
    total.start();

    co_await replyFinished(live);
    idle.stop();
    total.stop();

    const QNetworkReply::NetworkError error = live->error();
    if (timedOut)
        throw TransportError(QNetworkReply::TimeoutError);
    const QVariant status = live->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are the connection's own (refused, closed, lost, proxy): the body,
    // if any, is incomplete and the status means nothing.
    if (error != QNetworkReply::NoError && (int(error) < 200 || !status.isValid()))
        throw TransportError(error);
    Reply result;
    result.status = status.isValid() ? status.toInt() : 0;
    result.data = live->readAll();
    result.headers = live->rawHeaderPairs();
    // Now and then the network layer reports a connection closed in the middle of the body as a
    // finished reply: a body shorter than its announced length was cut, whatever the reply says.
    if (bodyCutShort(result.headers, out.method, result.status, result.data.size()))
        throw TransportError(QNetworkReply::RemoteHostClosedError);
    co_return result;
}

bool API::bodyCutShort(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView method, int status,
    qsizetype received)
{
    if (method == "HEAD" || status < 200 || status == 204 || status == 304)
        return false;
    std::optional<qint64> announced;
    for (const auto &[name, value] : headers) {
        if (name.compare("Content-Encoding", Qt::CaseInsensitive) == 0
            && value.trimmed().compare("identity", Qt::CaseInsensitive) != 0)
            return false;
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = value.trimmed().toLongLong(&ok);
            if (ok && length >= 0)
                announced = length;
        }
    }
    return announced && received < *announced;
}

std::pair<std::optional<QString>, std::optional<QString>> API::errorBody(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue detail = object.value(u"detail"_s);
    const QJsonValue error = object.value(u"error"_s);
    // A non-string in either key means the body does not decode at all.
    const auto ok
        = [](const QJsonValue &value) { return value.isString() || value.isNull() || value.isUndefined(); };
    if (!ok(detail) || !ok(error))
        return {};
    const auto text = [](const QJsonValue &value) {
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    return {text(detail), text(error)};
}

void API::applyExpiryRule(const Outgoing &request)
{
    SessionLink &session = SessionLink::shared();
    const QString cookie = session.currentCookie();
    if (cookie.isEmpty())
        return;
    if (!request.hasHeader("Cookie"))
        return;
    // A 401 to a request made with an older session must not end the new one.
    if (request.header("Cookie") != "qv_web_session=" + cookie.toUtf8())
        return;
    if (session.closeCoach)
        session.closeCoach();
    if (!session.out() && session.expire)
        session.expire();
}

QCoro::Task<API::Reply> API::exchange(Outgoing request, QString backgroundId)
{
    Reply reply;
    if (!backgroundId.isEmpty() && backgroundSender())
        reply = co_await backgroundSender()(request, backgroundId);
    else
        reply = co_await send(request);

    if (reply.status == 401) {
        applyExpiryRule(request);
        throw Unauthorized();
    }
    if (reply.status == 304 && request.hasHeader("X-QV-Have")) {
        reply.data.clear();
        co_return reply;
    }
    if (reply.status >= 200 && reply.status <= 299)
        co_return reply;
    const auto [detail, error] = errorBody(reply.data);
    throw Failed(reply.status, detail.value_or(error.value_or(QString())), error.value_or(QString()));
}

QHash<QString, double> &API::due()
{
    static QHash<QString, double> announced;
    return announced;
}

namespace Say {

QString cannotReach()
{
    return L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s);
}

QString unexpectedShape(const Decode::Error &error)
{
    return L::t(u"השרת ענה במבנה לא צפוי: "_s, u"The server answered in an unexpected shape: "_s)
        + Decode::describe(error);
}

std::optional<QString> failure(const std::exception_ptr &error, Shown shown)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return failure(caught, shown);
    } catch (...) {
        if (shown == Shown::Content)
            return std::nullopt;
        return cannotReach();
    }
}

std::optional<QString> failure(const std::exception &error, Shown shown)
{
    const bool quiet = shown == Shown::Content;
    if (dynamic_cast<const API::Unauthorized *>(&error))
        return std::nullopt;
    if (const auto *refusal = dynamic_cast<const API::Failed *>(&error)) {
        if (refusal->unreachable() && quiet)
            return std::nullopt;
        return refusal->text();
    }
    if (const auto *decoding = dynamic_cast<const Decode::Error *>(&error))
        return unexpectedShape(*decoding);
    if (const auto *transport = dynamic_cast<const API::TransportError *>(&error);
        transport && transport->cancelled())
        return std::nullopt;
    if (quiet)
        return std::nullopt;
    return cannotReach();
}

} // namespace Say
