#include "api.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QUuid>
#include <QWebSocket>
#include <QUnhandledException>
#include <QtConcurrent>

#include <QCoroFuture>

#include "net/project_cache.h"
#include "net/session_link.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 largestSocketMessage = 8 * 1024 * 1024;

QByteArray cookieHeader(const QString &cookie)
{
    return "qv_web_session=" + cookie.toUtf8();
}

// A map reply: a JSON object as it is, any other JSON (or none) as the empty map.
QJsonObject mapOf(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? document.object() : QJsonObject();
}

void setJsonBody(API::Outgoing &request, const QJsonObject &body)
{
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.hasBody = true;
    request.setHeader("Content-Type", "application/json");
}

// A reply's body decoded on a worker thread, so a large page never stalls the window.
QCoro::Task<Erased> decodedAway(Decoder decoder, QByteArray bytes)
{
    // A named future: g++ 12 mishandles a capturing lambda temporary inside co_await.
    QFuture<Erased> decoded = QtConcurrent::run(
        [](const Decoder &decoder, const QByteArray &bytes) { return decoder(bytes); }, decoder, bytes);
    try {
        co_return co_await decoded;
    } catch (const QUnhandledException &wrapped) {
        // A decoding error crosses the worker thread wrapped; callers tell it by its own type.
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

bool isProjectPage(const QString &path)
{
    return path.startsWith(u"webapi/projects/"_s);
}

// The cookie of a sign-in reply: the first "qv_web_session=" up to ";" or the end of that header.
std::optional<QString> sessionCookie(const API::Reply &reply)
{
    const QByteArray setCookie = reply.header("Set-Cookie");
    const qsizetype at = setCookie.indexOf("qv_web_session=");
    if (at < 0)
        return std::nullopt;
    QByteArray value = setCookie.mid(at + qsizetype(sizeof("qv_web_session=") - 1));
    for (const char end : {';', '\n'}) {
        const qsizetype cut = value.indexOf(end);
        if (cut >= 0)
            value.truncate(cut);
    }
    return QString::fromUtf8(value);
}

// Undoes percent escapes; none when an escape is broken or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QByteArray &text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        bool ok = false;
        const int byte = i + 2 < text.size() ? text.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (!ok)
            return std::nullopt;
        out += char(byte);
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(out);
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

QString API::nameFromDisposition(const QByteArray &disposition, const QString &suggested)
{
    static const QByteArray encodedMark = "filename*=UTF-8''";
    const qsizetype encoded = disposition.toLower().indexOf(encodedMark.toLower());
    if (encoded >= 0) {
        QByteArray value = disposition.mid(encoded + encodedMark.size());
        const qsizetype end = value.indexOf(';');
        if (end >= 0)
            value.truncate(end);
        return percentDecoded(value).value_or(suggested);
    }
    const qsizetype quoted = disposition.indexOf("filename=\"");
    if (quoted >= 0) {
        QByteArray value = disposition.mid(quoted + qsizetype(sizeof("filename=\"") - 1));
        const qsizetype end = value.indexOf('"');
        if (end >= 0)
            value.truncate(end);
        return QString::fromUtf8(value);
    }
    return suggested;
}

API::Outgoing API::build(const QString &path, const QByteArray &method, const QString &cookie)
{
    Outgoing request;
    request.url = url(path);
    request.method = method;
    request.setHeader("User-Agent", userAgent().toUtf8());
    request.setHeader("Cookie", cookieHeader(cookie));
    return request;
}

QString API::requireCookie()
{
    const QString cookie = SessionLink::shared().currentCookie();
    if (cookie.isEmpty())
        throw Unauthorized();
    return cookie;
}

QCoro::Task<QJsonObject> API::post(QString path, QJsonObject body)
{
    Outgoing request = build(path, "POST", requireCookie());
    setJsonBody(request, body);
    const Reply reply = co_await exchange(std::move(request));
    co_return mapOf(reply.data);
}

QCoro::Task<QJsonObject> API::post(QString path, QJsonObject body, QString cookie, QString backgroundId)
{
    // The cookie was captured when the turn was queued; it is used as given.
    Outgoing request = build(path, "POST", cookie);
    setJsonBody(request, body);
    const Reply reply = co_await exchange(std::move(request), backgroundId);
    // Unlike the plain form, an unreadable reply is an error here: the turn must not count as
    // delivered on a body nobody could read.
    const Json json = Json::parse(reply.data);
    co_return json.value().isObject() ? json.value().toObject() : QJsonObject();
}

QCoro::Task<Erased> API::post(QString path, QJsonObject body, Decoder decoder)
{
    Outgoing request = build(path, "POST", requireCookie());
    setJsonBody(request, body);
    const Reply reply = co_await exchange(std::move(request));
    co_return co_await decodedAway(decoder, reply.data);
}

QCoro::Task<Erased> API::open(QString path, Decoder decoder)
{
    Outgoing request;
    request.url = url(path);
    request.setHeader("User-Agent", userAgent().toUtf8());
    const Reply reply = co_await exchange(std::move(request));
    co_return co_await decodedAway(decoder, reply.data);
}

QCoro::Task<QJsonObject> API::remove(QString path)
{
    const Reply reply = co_await exchange(build(path, "DELETE", requireCookie()));
    co_return mapOf(reply.data);
}

QCoro::Task<QJsonObject> API::raw(
    QString path, QByteArray method, double timeout, std::optional<QJsonObject> body)
{
    Outgoing request = build(path, method, requireCookie());
    request.timeout = timeout;
    if (body)
        setJsonBody(request, *body);
    const Reply reply = co_await exchange(std::move(request));
    co_return mapOf(reply.data);
}

QCoro::Task<QByteArray> API::fetch(QString path)
{
    SessionLink &session = SessionLink::shared();
    const QString user = session.currentUser();
    const QString cookie = requireCookie();
    const bool project = isProjectPage(path);

    std::exception_ptr failure;
    bool offline = false;
    try {
        const Reply reply = co_await exchange(build(path, "GET", cookie));
        if (project && session.signedInAs(user, cookie))
            ProjectCache::write(reply.data, path, user);
        co_return reply.data;
    } catch (const TransportError &) {
        failure = std::current_exception();
        offline = true;
    }
    // Offline, a project page may come from the copy stored for this very user and cookie.
    if (offline && project) {
        QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(&ProjectCache::read, path, user);
        const auto copy = co_await reading;
        if (copy && session.signedInAs(user, cookie))
            co_return *copy;
    }
    std::rethrow_exception(failure);
}

QCoro::Task<API::Named> API::fetchNamed(QString path)
{
    const Outgoing request = build(path, "GET", requireCookie());
    const Reply reply = co_await send(request);
    if (reply.status == 0)
        throw Failed(0, {}, {});
    if (reply.status == 401) {
        // The same rule as the send point: a download started before a new sign-in must not
        // end the new session.
        applyExpiryRule(request);
        throw Unauthorized();
    }
    if (reply.status < 200 || reply.status > 299)
        throw Failed(reply.status, {}, {});
    const QString suggested = QFileInfo(request.url.path(QUrl::FullyDecoded)).fileName();
    co_return Named {reply.data, nameFromDisposition(reply.header("Content-Disposition"), suggested)};
}

API::Socket API::socket(const QString &path)
{
    const QString cookie = requireCookie();
    QUrl address = url(path);
    address.setScheme(address.scheme() == u"https"_s ? u"wss"_s : u"ws"_s);
    QNetworkRequest request(address);
    request.setRawHeader("Cookie", cookieHeader(cookie));
    request.setRawHeader("User-Agent", userAgent().toUtf8());
    Socket socket;
    socket.socket = std::make_unique<QWebSocket>();
    socket.socket->setMaxAllowedIncomingMessageSize(largestSocketMessage);
    socket.socket->setMaxAllowedIncomingFrameSize(largestSocketMessage);
    socket.request = request;
    return socket;
}

namespace {

// The reply handling shared by the two sign-in exchanges.
QString signedInCookie(const API::Reply &reply)
{
    if (reply.status != 200) {
        const auto [detail, error] = API::errorBody(reply.data);
        Q_UNUSED(detail);
        throw API::Failed(reply.status, error.value_or(QString()), {});
    }
    const auto cookie = sessionCookie(reply);
    if (!cookie)
        throw API::Failed(200, u"no session cookie in the reply"_s, {});
    return *cookie;
}

} // namespace

QCoro::Task<API::Login> API::login(QString username, QString password)
{
    Outgoing request;
    request.url = url(u"webapi/auth/login"_s);
    request.method = "POST";
    request.setHeader("User-Agent", userAgent().toUtf8());
    setJsonBody(request, {{u"username"_s, username}, {u"password"_s, password}});
    const Reply reply = co_await send(std::move(request));
    Login login;
    login.cookie = signedInCookie(reply);
    const QJsonObject body = mapOf(reply.data);
    login.user = body.value(u"user"_s).isString() ? body.value(u"user"_s).toString() : username;
    login.role = body.value(u"role"_s).isString() ? body.value(u"role"_s).toString() : u"user"_s;
    co_return login;
}

QCoro::Task<QString> API::exchangeToken(QString token)
{
    Outgoing request;
    request.url = url(u"webapi/auth/session"_s);
    request.method = "POST";
    request.setHeader("User-Agent", userAgent().toUtf8());
    setJsonBody(request, {{u"token"_s, token}});
    const Reply reply = co_await send(std::move(request));
    co_return signedInCookie(reply);
}

// ---- multipart upload

QString API::safeFileName(const QString &filename)
{
    QString name = filename.section(u'/', -1);
    if (name.isEmpty())
        name = filename;
    for (QChar &c : name) {
        if (c == u'"' || c == u'\r' || c == u'\n')
            c = u'_';
    }
    return name;
}

QByteArray API::multipartBody(const QString &boundary, const QString &part, const QByteArray &data,
    const QString &filename, const QString &mime, const QList<std::pair<QString, QString>> &fields)
{
    const QByteArray b = boundary.toUtf8();
    QByteArray body;
    body.reserve(data.size() + 512);
    for (const auto &[name, value] : fields) {
        body += "--" + b + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
        body += value.toUtf8() + "\r\n";
    }
    body += "--" + b + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.toUtf8() + "\"; filename=\""
        + safeFileName(filename).toUtf8() + "\"\r\n";
    body += "Content-Type: " + mime.toUtf8() + "\r\n\r\n";
    body += data;
    body += "\r\n--" + b + "--\r\n";
    return body;
}

QCoro::Task<Erased> API::upload(QString path, QString part, QByteArray data, QString filename, QString mime,
    QList<std::pair<QString, QString>> fields, std::optional<QString> cookie, QString backgroundId,
    Decoder decoder)
{
    const QString sessionCookie = cookie ? *cookie : requireCookie();
    const QString boundary = u"qvp-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    Outgoing request = build(path, "POST", sessionCookie);
    request.timeout = 120;
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    request.body = multipartBody(boundary, part, data, filename, mime, fields);
    request.hasBody = true;
    data.clear(); // the body holds the one copy we keep while sending
    const Reply reply = co_await exchange(std::move(request), backgroundId);
    co_return decoder(reply.data);
}
