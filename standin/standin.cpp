#include "standin/standin.h"

#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <functional>
#include <memory>

#include "standin/demo_data.h"

using namespace Qt::StringLiterals;
using standin::Reply;

namespace {

constexpr QStringView loginPath = u"webapi/auth/login";
constexpr QStringView tokenPath = u"webapi/auth/session";
constexpr QStringView logoutPath = u"webapi/auth/logout";
constexpr QStringView mePath = u"webapi/me";
constexpr QStringView entitlementsPath = u"webapi/entitlements";
constexpr QStringView prefsPath = u"webapi/prefs";
constexpr QStringView deletePath = u"webapi/auth/delete-account";
constexpr QStringView echoPath = u"webapi/echo";
constexpr QStringView socketPath = u"webapi/ws";
constexpr char receivedBytes[] = "qvReceivedBytes";
constexpr qint64 headroom = 1024 * 1024; // request line and headers on top of the body
constexpr qint64 largestSocketMessage = 8 * 1024 * 1024;
constexpr qsizetype seenKept = 100; // a long demo run must not keep every body it was sent

// Creates each connection itself so that the stand-in sees its bytes before the
// request parser does, which buffers a whole body in memory however large it is.
class GuardedServer final : public QTcpServer
{
public:
    GuardedServer(std::function<void(QTcpSocket *)> watch, QObject *parent)
        : QTcpServer(parent)
        , m_watch(std::move(watch))
    { }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto socket = std::make_unique<QTcpSocket>(this);
        if (!socket->setSocketDescriptor(descriptor))
            return;
        m_watch(socket.get());
        addPendingConnection(socket.release());
    }

private:
    std::function<void(QTcpSocket *)> m_watch;
};

// One form for paths from tests and from the wire: no query, no leading "/", escapes
// decoded except where decoding would change the path ("%2F", "%25").
QString normalPath(QString path)
{
    path = path.section(u'?', 0, 0);
    if (path.startsWith(u'/'))
        path.remove(0, 1);
    QUrl url;
    url.setPath(u'/' + path, QUrl::TolerantMode);
    return url.path(QUrl::PrettyDecoded).mid(1);
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get:
        return "GET";
    case M::Put:
        return "PUT";
    case M::Delete:
        return "DELETE";
    case M::Post:
        return "POST";
    case M::Head:
        return "HEAD";
    case M::Options:
        return "OPTIONS";
    case M::Patch:
        return "PATCH";
    case M::Connect:
        return "CONNECT";
    case M::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

QString randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toHex());
}

QByteArray sessionCookieHeader(const QString &cookie)
{
    return Standin::cookieName.toLatin1() + '=' + cookie.toLatin1() + "; Path=/; HttpOnly; SameSite=Lax";
}

Reply unauthorized()
{
    return Reply::failure(401, u"unauthorized"_s, u"Sign in again."_s);
}

Reply wrongMethod()
{
    return Reply::failure(405, u"method_not_allowed"_s, u"This address does not take that method."_s);
}

Reply badRequest()
{
    return Reply::failure(400, u"bad request"_s);
}

// The body as a JSON object, or nothing when it is not one.
std::optional<QJsonObject> objectOf(const QByteArray &body)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QByteArray Standin::Seen::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Standin::Standin(QObject *parent)
    : Standin(defaultOwner.toString(), defaultPassword.toString(), parent)
{ }

Standin::Standin(const QString &owner, const QString &password, QObject *parent)
    : QAbstractHttpServer(parent)
{
    m_socketPaths.insert(socketPath.toString());
    // Without a receiver of this signal Qt refuses every upgrade.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &Standin::adoptSockets);
    standin::seedDemo(*this, owner, password);
}

Standin::~Standin() = default;

quint16 Standin::start(quint16 port)
{
    if (m_port != 0)
        return m_port;
    auto server = std::make_unique<GuardedServer>([this](QTcpSocket *socket) { watch(socket); }, this);
    if (!server->listen(QHostAddress::LocalHost, port))
        return 0;
    m_port = server->serverPort();
    bind(server.release());
    return m_port;
}

QUrl Standin::base() const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_port);
    return url;
}

void Standin::addUser(const QString &name, const QString &password, const QString &role)
{
    m_users.insert(name, User {password, role, {}, {}, {}, u"personal"_s, {}, false, u"1"_s});
}

void Standin::setLang(const QString &user, const QString &lang)
{
    auto found = m_users.find(user);
    if (found != m_users.end())
        found->lang = lang;
}

void Standin::setAccount(const QString &user, const QStringList &pages, const QString &email, bool voiceLive)
{
    auto found = m_users.find(user);
    if (found == m_users.end())
        return;
    found->pages = pages;
    found->email = email;
    found->voiceLive = voiceLive;
}

QJsonObject Standin::prefsOf(const QString &user) const
{
    return m_users.value(user).prefs;
}

void Standin::setPage(const QString &path, const QByteArray &json)
{
    m_pages.insert(normalPath(path), json);
}

void Standin::removePage(const QString &path)
{
    m_pages.remove(normalPath(path));
}

QByteArray Standin::page(const QString &path) const
{
    return m_pages.value(normalPath(path));
}

void Standin::setRefreshing(const QString &path, const QByteArray &value)
{
    if (value.isEmpty())
        m_refreshing.remove(normalPath(path));
    else
        m_refreshing.insert(normalPath(path), value);
}

void Standin::setDownload(const QString &path, const QByteArray &bytes, const QByteArray &contentDisposition)
{
    m_downloads.insert(normalPath(path), {bytes, contentDisposition});
}

void Standin::addSocketPath(const QString &path)
{
    m_socketPaths.insert(normalPath(path));
}

QString Standin::mintToken(const QString &user)
{
    // Sign-in tokens carry the service's "pv_" mark, so a pasted bare token is recognised.
    const QString token = u"pv_"_s + randomToken();
    m_tokens.insert(token, user);
    return token;
}

QString Standin::sessionFor(const QString &user)
{
    return newSession(user);
}

void Standin::expire(const QString &cookie)
{
    m_sessions.remove(cookie);
}

void Standin::answer(
    const QString &path, int status, const QByteArray &body, const QByteArray &contentType, int times)
{
    if (times == 0)
        return;
    m_steps[normalPath(path)].append({{status, contentType, body, {}, false}, times < 0 ? -1 : times});
}

void Standin::delay(const QString &path, int ms, int times)
{
    if (times == 0)
        return;
    m_holds[normalPath(path)].append({std::max(ms, 0), times < 0 ? -1 : times});
}

void Standin::drop(const QString &path, int times)
{
    if (times == 0)
        return;
    m_steps[normalPath(path)].append({Reply::dropped(), times < 0 ? -1 : times});
}

void Standin::addHeader(const QString &path, const QByteArray &name, const QByteArray &value)
{
    m_extraHeaders[normalPath(path)].append({name, value});
}

void Standin::clearScripts()
{
    m_steps.clear();
    m_holds.clear();
    m_extraHeaders.clear();
}

int Standin::count(const QString &path) const
{
    return m_counts.value(normalPath(path));
}

QList<Standin::Seen> Standin::seen(const QString &path) const
{
    return m_seen.value(normalPath(path));
}

Standin::Seen Standin::last(const QString &path) const
{
    const auto all = m_seen.value(normalPath(path));
    return all.isEmpty() ? Seen {} : all.last();
}

void Standin::clearSeen()
{
    m_seen.clear();
    m_counts.clear();
}

void Standin::broadcast(const QString &text)
{
    for (const auto &socket : m_sockets)
        socket->sendTextMessage(text);
}

void Standin::dropSockets()
{
    auto sockets = std::move(m_sockets);
    m_sockets.clear();
    for (auto &socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket.release()->deleteLater(); // we may be inside one of its own signals
    }
}

void Standin::watch(QTcpSocket *socket)
{
    socket->setProperty(receivedBytes, qint64(0));
    // Connected before the request parser's own slot, so it runs first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { guard(socket); });
}

void Standin::guard(QTcpSocket *socket)
{
    const qint64 received = socket->property(receivedBytes).toLongLong() + socket->bytesAvailable();
    socket->setProperty(receivedBytes, received);
    if (received <= m_bodyLimit + headroom)
        return;
    // Stop feeding the parser, stop reading, answer and close.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->setReadBufferSize(64 * 1024);
    standin::writeReply(socket, Reply::failure(413, u"too_large"_s, u"The request is too large."_s));
}

void Standin::adoptSockets()
{
    while (auto socket = nextPendingWebSocketConnection()) {
        socket->setMaxAllowedIncomingMessageSize(largestSocketMessage);
        socket->setMaxAllowedIncomingFrameSize(largestSocketMessage);
        QWebSocket *raw = socket.get();
        connect(raw, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            if (m_socketMessages.size() == seenKept)
                m_socketMessages.removeFirst();
            m_socketMessages.append(text);
            Q_EMIT socketMessage(text);
        });
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            const auto found = std::find_if(
                m_sockets.begin(), m_sockets.end(), [raw](const auto &held) { return held.get() == raw; });
            if (found == m_sockets.end())
                return;
            found->release()->deleteLater(); // inside its own signal: not deleted here
            m_sockets.erase(found);
        });
        m_sockets.push_back(std::move(socket));
    }
}

bool Standin::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    socket->setProperty(receivedBytes, qint64(0)); // the next request starts counting afresh
    Seen seen;
    seen.method = methodName(request.method());
    seen.path = normalPath(request.url().path(QUrl::FullyEncoded));
    seen.query = request.url().query(QUrl::FullyEncoded);
    seen.headers = request.headers();
    seen.body = request.body();
    ++m_counts[seen.path];
    auto &kept = m_seen[seen.path];
    if (kept.size() == seenKept)
        kept.removeFirst();
    kept.append(seen);

    bool handled = true;
    if (seen.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        handled = acceptUpgrade(seen); // true without writing: Qt hands the socket over
    else
        dispatch(socket, seen);
    Q_EMIT requestSeen(seen.path);
    return handled;
}

void Standin::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    const Reply reply = m_refusal.value_or(Reply::failure(404, u"not_found"_s, u"No such page"_s));
    m_refusal.reset();
    standin::writeReply(socket, reply);
}

bool Standin::acceptUpgrade(const Seen &seen)
{
    if (auto step = takeStep(seen.path))
        m_refusal = std::move(step);
    else if (!m_socketPaths.contains(seen.path))
        m_refusal = Reply::failure(404, u"not_found"_s, u"No such page"_s);
    else if (userOf(seen).isEmpty())
        m_refusal = unauthorized();
    else
        return true;
    return false;
}

void Standin::dispatch(QTcpSocket *socket, const Seen &seen)
{
    const auto step = takeStep(seen.path);
    Reply reply = step ? *step : route(seen);
    reply.headers.append(m_extraHeaders.value(seen.path));
    const int ms = takeHold(seen.path);
    if (ms <= 0) {
        standin::writeReply(socket, reply);
        return;
    }
    // The client may give up meanwhile; its socket is then gone and nothing is written.
    QTimer::singleShot(
        ms, this, [socket = QPointer<QTcpSocket>(socket), reply] { standin::writeReply(socket, reply); });
}

std::optional<Reply> Standin::takeStep(const QString &path)
{
    auto found = m_steps.find(path);
    if (found == m_steps.end() || found->isEmpty())
        return std::nullopt;
    Step &step = found->first();
    Reply reply = step.reply;
    if (step.times > 0 && --step.times == 0)
        found->removeFirst();
    return reply;
}

int Standin::takeHold(const QString &path)
{
    auto found = m_holds.find(path);
    if (found == m_holds.end() || found->isEmpty())
        return 0;
    Hold &hold = found->first();
    const int ms = hold.ms;
    if (hold.times > 0 && --hold.times == 0)
        found->removeFirst();
    return ms;
}

Reply Standin::route(const Seen &seen)
{
    if (seen.path == loginPath)
        return seen.method == "POST" ? login(seen) : wrongMethod();
    if (seen.path == tokenPath)
        return seen.method == "POST" ? exchangeToken(seen) : wrongMethod();

    const QString user = userOf(seen);
    if (user.isEmpty())
        return unauthorized();
    if (seen.path == echoPath)
        return echo(seen);
    if (seen.path == mePath)
        return seen.method == "GET" ? me(user) : wrongMethod();
    if (seen.path == entitlementsPath)
        return seen.method == "GET" ? entitlements(user) : wrongMethod();
    if (seen.path == prefsPath)
        return prefs(seen, user);
    if (seen.path == deletePath)
        return seen.method == "POST" ? deleteAccount(user) : wrongMethod();
    if (seen.path == logoutPath) {
        if (seen.method != "POST")
            return wrongMethod();
        m_sessions.remove(sessionOf(seen));
        return Reply::json(200, {{u"ok"_s, true}});
    }
    if (const auto download = m_downloads.constFind(seen.path); download != m_downloads.cend()) {
        if (seen.method != "GET")
            return wrongMethod();
        Reply reply {200, "application/octet-stream", download->bytes, {}, false};
        if (!download->contentDisposition.isEmpty())
            reply.headers.append({"Content-Disposition", download->contentDisposition});
        return reply;
    }
    if (m_pages.contains(seen.path))
        return seen.method == "GET" ? servePage(seen) : wrongMethod();
    if (m_sinks.contains(seen.path))
        return seen.method == "POST" ? Reply::json(200, {{u"ok"_s, true}}) : wrongMethod();
    if (m_socketPaths.contains(seen.path))
        return Reply::failure(400, u"bad request"_s, u"Open this address as a WebSocket."_s);
    return Reply::failure(404, u"not_found"_s, u"No such page"_s);
}

Reply Standin::login(const Seen &seen)
{
    const auto body = objectOf(seen.body);
    if (!body || !body->value(u"username"_s).isString() || !body->value(u"password"_s).isString())
        return badRequest();
    const QString name = body->value(u"username"_s).toString();
    const auto user = m_users.constFind(name);
    if (user == m_users.cend() || user->password != body->value(u"password"_s).toString())
        return Reply::failure(401, u"Wrong user name or password"_s);
    return signedIn(name);
}

Reply Standin::exchangeToken(const Seen &seen)
{
    const auto body = objectOf(seen.body);
    if (!body || !body->value(u"token"_s).isString())
        return badRequest();
    const QString user = m_tokens.take(body->value(u"token"_s).toString());
    if (user.isEmpty())
        return Reply::failure(401, u"This sign-in link is no longer valid"_s);
    return signedIn(user);
}

Reply Standin::signedIn(const QString &user)
{
    const QString cookie = newSession(user);
    Reply reply
        = Reply::json(200, {{u"ok"_s, true}, {u"user"_s, user}, {u"role"_s, m_users.value(user).role}});
    reply.headers.append({"Set-Cookie", sessionCookieHeader(cookie)});
    return reply;
}

Reply Standin::me(const QString &user) const
{
    const User known = m_users.value(user);
    return Reply::json(200,
        {{u"ok"_s, true}, {u"authenticated"_s, true}, {u"user"_s, user},
            {u"role"_s, known.role.isEmpty() ? u"user"_s : known.role},
            {u"pages"_s, QJsonArray::fromStringList(known.pages)}, {u"voice_live"_s, known.voiceLive},
            {u"workspace"_s, QJsonObject {{u"id"_s, known.workspace}, {u"name"_s, u"Home"_s}}}});
}

Reply Standin::entitlements(const QString &user) const
{
    const User known = m_users.value(user);
    const bool owner = known.role == u"owner"_s;
    return Reply::json(200,
        {{u"plan"_s, owner ? u"team"_s : known.plan}, {u"label"_s, owner ? u"Team"_s : u"Personal"_s},
            {u"credits"_s,
                QJsonObject {{u"used"_s, 42}, {u"limit"_s, owner ? QJsonValue() : QJsonValue(500)}}},
            {u"daily"_s, QJsonObject {{u"used"_s, 3}, {u"limit"_s, 40}}}, {u"email"_s, known.email}});
}

Reply Standin::prefs(const Seen &seen, const QString &user)
{
    auto known = m_users.find(user);
    if (known == m_users.end())
        return unauthorized();
    if (seen.method == "GET") {
        QJsonObject prefs = known->prefs;
        if (!known->lang.isEmpty() && !prefs.contains(u"lang"_s))
            prefs.insert(u"lang"_s, known->lang);
        return Reply::json(200, {{u"prefs"_s, prefs}});
    }
    if (seen.method != "POST")
        return wrongMethod();
    const auto body = objectOf(seen.body);
    if (!body)
        return badRequest();
    // Preferences are text; anything else is refused the way the service refuses it.
    for (auto it = body->begin(); it != body->end(); ++it) {
        if (!it.value().isString())
            return badRequest();
        known->prefs.insert(it.key(), it.value());
        if (it.key() == u"lang"_s)
            known->lang = it.value().toString();
    }
    return Reply::json(200, {{u"ok"_s, true}, {u"prefs"_s, known->prefs}});
}

Reply Standin::deleteAccount(const QString &user)
{
    m_users.remove(user);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it.value() == user)
            it = m_sessions.erase(it);
        else
            ++it;
    }
    return Reply::json(200, {{u"ok"_s, true}, {u"deleted"_s, true}});
}

Reply Standin::echo(const Seen &seen) const
{
    QJsonObject headers;
    for (const auto &[name, value] : seen.headers) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromLatin1(value);
        headers.insert(key, headers.contains(key) ? headers.value(key).toString() + u", "_s + text : text);
    }
    return Reply::json(200,
        {{u"method"_s, QString::fromLatin1(seen.method)}, {u"path"_s, seen.path}, {u"query"_s, seen.query},
            {u"headers"_s, headers}, {u"body"_s, QString::fromUtf8(seen.body)}});
}

Reply Standin::servePage(const Seen &seen) const
{
    const QByteArray body = m_pages.value(seen.path);
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    Reply reply {200, "application/json", body, {}, false};
    if (seen.header("x-qv-have") == digest)
        reply = {304, {}, {}, {}, false};
    if (const auto refreshing = m_refreshing.constFind(seen.path); refreshing != m_refreshing.cend())
        reply.headers.append({"X-QV-Refreshing", *refreshing});
    return reply;
}

QString Standin::userOf(const Seen &seen) const
{
    return m_sessions.value(sessionOf(seen));
}

QString Standin::sessionOf(const Seen &seen) const
{
    // Every Cookie header counts, and the session cookie may sit among others.
    for (const auto &[name, value] : seen.headers) {
        if (QByteArrayView(name).compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : value.split(';')) {
            const QByteArray pair = part.trimmed();
            const qsizetype equals = pair.indexOf('=');
            if (equals < 0 || pair.left(equals) != cookieName.toLatin1())
                continue;
            const QString cookie = QString::fromLatin1(pair.mid(equals + 1));
            if (m_sessions.contains(cookie))
                return cookie;
        }
    }
    return {};
}

QString Standin::newSession(const QString &user)
{
    const QString cookie = randomToken();
    m_sessions.insert(cookie, user);
    return cookie;
}
