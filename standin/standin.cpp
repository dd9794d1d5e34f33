/*
 * Runs a local HTTP and WebSocket server whose answers can be scripted. A request passes guard(),
 * which limits its size, then handleRequest(), which records it, then dispatch(), which takes a
 * scripted step or asks answerOf() and sends the reply at once or after a hold. Upgrades go
 * through acceptUpgrade() and adoptSockets() instead. The tables are looked up by the form
 * normalPath() gives. keepWritesIn() replays stored writes through answerOf(), so routes and users
 * must be in place before it is called.
 */
#include "standin/standin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "standin/kept_file.h"
#include "standin/routes.h"

using namespace Qt::StringLiterals;
using standin::Reply;

namespace {

constexpr QStringView echoPath = u"webapi/echo";
constexpr QStringView socketPath = u"webapi/ws";
// The name of a property on each TCP socket that holds the bytes received for the current request.
constexpr char receivedBytes[] = "qvReceivedBytes";
constexpr qint64 headroom = 1024 * 1024; // request line and headers on top of the body
constexpr qint64 largestSocketMessage = 8 * 1024 * 1024;
constexpr qsizetype seenKept = 100; // a long demo run must not keep every body it was sent
constexpr qint64 largestKeptWrite = 1024 * 1024; // uploads are not kept among the writes
// keptWritesOf() reads files up to this number and reports higher ones as newer, so a change to
// the file's form has to raise it.
constexpr int writesVersion = 1;
// A folder needs the execute right to be entered, even by its owner.
constexpr auto writesFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr auto writesFile = QFile::ReadOwner | QFile::WriteOwner;
// Writes kept elsewhere or not at all: sign-in (the sessions file), the chat's sends (the chats
// file; a replayed send would say every message twice) and the voice memory's organising, a job
// that a restart would only start again.
const QStringList unkeptWrites {u"webapi/auth/"_s, u"webapi/chat"_s, u"webapi/upload"_s, u"webapi/voice"_s,
    u"webapi/voice-live/memory"_s};

bool isWrite(const QByteArray &method)
{
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

bool isText(const QByteArray &bytes)
{
    // Stateless, so a character cut off at the end counts as an error instead of waiting for more
    // bytes. Bodies are kept as JSON strings, and bytes that are not UTF-8 would come back from
    // there changed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return !utf8.hasError() && !text.contains(QChar(0));
}

// What a kept writes file holds, as storeWrites() writes it: none for a file that is anything else
// (torn, empty, not ours); `newer` for one a later stand-in wrote, which is left as it is.
struct KeptWrites
{
    // An empty list is a sound file without writes; only nullopt means that the file could not be
    // read as ours.
    std::optional<QList<QJsonObject>> writes;
    bool newer = false;
};

KeptWrites keptWritesOf(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject whole = document.object();
    const QJsonValue version = whole.value(u"version"_s);
    const QJsonValue writes = whole.value(u"writes"_s);
    // The version must be a whole number from 1 up: for 1.5 toInteger() gives 0, which differs
    // from 1.5, so the file counts as damaged.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !version.isDouble()
        || version.toDouble() != double(version.toInteger()) || version.toInteger() < 1)
        return {};
    // Tested before `writes` is looked at, since a later version may store them in another shape
    // and must not pass for damaged.
    if (version.toInteger() > writesVersion)
        return {std::nullopt, true};
    if (!writes.isArray())
        return {};
    QList<QJsonObject> kept;
    for (const QJsonValue &write : writes.toArray()) {
        const QJsonObject entry = write.toObject();
        // A needed key must hold a string; an optional one may be missing but may not hold another
        // type. One entry that fails rejects the whole file, not just that entry.
        const auto text = [&entry](const QString &key, bool needed) {
            const QJsonValue value = entry.value(key);
            return value.isString() || (!needed && value.isUndefined());
        };
        if (!write.isObject() || !text(u"method"_s, true) || !text(u"path"_s, true) || !text(u"user"_s, true)
            || !text(u"query"_s, false) || !text(u"body"_s, false))
            return {};
        kept.append(entry);
    }
    return {kept, false};
}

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
        // The watch must come before addPendingConnection(), which makes the socket known to the
        // HTTP server: slots run in the order they were connected, and guard() has to be first.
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
    // "/webapi/a%20b?x=1" and "webapi/a b" both become "webapi/a b", so a path set by a test meets
    // the one on the wire. The slash is put in front for QUrl and taken off again at the end.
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

QString queryItemOf(const QString &query, const QString &name)
{
    return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

// The live session cookie among the request's cookies: every Cookie header counts, and the
// session cookie may sit among others.
QString liveCookie(const Accounts &accounts, const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    for (const auto &[name, value] : headers) {
        if (QByteArrayView(name).compare("cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : value.split(';')) {
            const QByteArray pair = part.trimmed();
            // Split at the first "=", so the value may contain more of them. A cookie with the
            // right name that is no longer live is passed over, and a live one further on still
            // counts.
            const qsizetype equals = pair.indexOf('=');
            if (equals < 0 || pair.left(equals) != Standin::cookieName.toLatin1())
                continue;
            const QString cookie = QString::fromLatin1(pair.mid(equals + 1));
            if (accounts.isLive(cookie))
                return cookie;
        }
    }
    return {};
}

Reply echo(const Standin::Seen &seen)
{
    QJsonObject headers;
    for (const auto &[name, value] : seen.headers) {
        const QString key = QString::fromLatin1(name).toLower();
        const QString text = QString::fromLatin1(value);
        // A JSON object holds one value a key, so repeated headers are joined: "X-A: 1" and "x-a:
        // 2" give "x-a": "1, 2".
        headers.insert(key, headers.contains(key) ? headers.value(key).toString() + u", "_s + text : text);
    }
    return Reply::json(200,
        {{u"method"_s, QString::fromLatin1(seen.method)}, {u"path"_s, seen.path}, {u"query"_s, seen.query},
            {u"headers"_s, headers}, {u"body"_s, QString::fromUtf8(seen.body)}});
}

} // namespace

QByteArray Standin::Seen::header(QByteArrayView name) const
{
    // The first header of that name wins. A missing header and an empty one look the same to the
    // caller.
    for (const auto &[key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString Standin::Seen::queryItem(const QString &name) const
{
    return queryItemOf(query, name);
}

Standin::Standin(QObject *parent)
    : Standin(defaultOwner.toString(), defaultPassword.toString(), parent)
{ }

Standin::Standin(const QString &owner, const QString &password, QObject *parent)
    : Standin(Demo {owner, password, 0}, parent)
{ }

Standin::Standin(const Demo &demo, QObject *parent)
    : QAbstractHttpServer(parent)
{
    m_socketPaths.insert(socketPath.toString());
    // Without a receiver of this signal Qt refuses every upgrade.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &Standin::adoptSockets);
    // Registered before the route files, so one of them that registers the same path replaces it.
    route(echoPath.toString(), echo);
    standin::installRoutes(*this, demo);
}

Standin::~Standin() = default;

quint16 Standin::start(quint16 port)
{
    // Once started, a further call returns the port in use, whatever port it asks for.
    if (m_port != 0)
        return m_port;
    auto server = std::make_unique<GuardedServer>([this](QTcpSocket *socket) { watch(socket); }, this);
    // Port 0 lets the system choose a free one, and a return of 0 means that listening failed.
    // Only this machine can connect.
    if (!server->listen(QHostAddress::LocalHost, port))
        return 0;
    m_port = server->serverPort();
    // The server is a child of this object, so letting go of the pointer does not leak it.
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

void Standin::route(const QString &path, Handler handler, Access access)
{
    if (!path.endsWith(u"/*"_s)) {
        m_routes.insert(normalPath(path), {std::move(handler), access});
        return;
    }
    const QString prefix = normalPath(path.chopped(2)) + u'/';
    // The same prefix registered again replaces the earlier route. This must come before the
    // search below, whose iterator a removal would make invalid.
    m_wildcards.removeIf([&prefix](const auto &held) { return held.first == prefix; });
    // Keeps the longest prefix first, so that the first match in routeOf() is the most specific:
    // with "webapi/x/" held, "webapi/x/y/" goes in ahead of it.
    const auto at = std::find_if(m_wildcards.begin(), m_wildcards.end(),
        [&prefix](const auto &held) { return held.first.size() < prefix.size(); });
    m_wildcards.insert(at, {prefix, {std::move(handler), access}});
}

void Standin::socketRoute(const QString &path, SocketHandler handler)
{
    const QString normal = normalPath(path);
    // Both tables are needed: acceptUpgrade() lets through only the paths in this one, and
    // adoptSockets() finds the handler in the other.
    m_socketPaths.insert(normal);
    m_socketRoutes.insert(normal, std::move(handler));
}

void Standin::setLang(const QString &user, const QString &lang)
{
    if (auto *known = m_accounts.user(user))
        known->lang = lang;
}

// An unknown user is ignored, not created. The three values are replaced together, so a caller has
// to pass on those that should stay.
void Standin::setAccount(const QString &user, const QStringList &pages, const QString &email, bool voiceLive)
{
    auto *known = m_accounts.user(user);
    if (!known)
        return;
    known->pages = pages;
    known->email = email;
    known->voiceLive = voiceLive;
}

QJsonObject Standin::prefsOf(const QString &user) const
{
    const auto *known = m_accounts.user(user);
    return known ? known->prefs : QJsonObject();
}

// For a signed-in user a page hides the handler registered on the same path with SignedIn access,
// for all methods: answerOf() then answers anything but GET with 405.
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

void Standin::answer(
    const QString &path, int status, const QByteArray &body, const QByteArray &contentType, int times)
{
    // Zero times adds nothing, and a negative number is stored as -1, which never runs out. Steps
    // form a queue for each path, so those added after an endless one wait until clearScripts().
    if (times == 0)
        return;
    m_steps[normalPath(path)].append({{status, contentType, body, {}, false}, times < 0 ? -1 : times});
}

void Standin::delay(const QString &path, int ms, int times)
{
    if (times == 0)
        return;
    // A hold of 0 ms still takes its turn: 0 ms once and then 500 ms once sends the first reply at
    // once and the second after half a second.
    m_holds[normalPath(path)].append({std::max(ms, 0), times < 0 ? -1 : times});
}

void Standin::drop(const QString &path, int times)
{
    if (times == 0)
        return;
    // In the same queue as answer(), so drops and scripted answers come in the order they were
    // added.
    m_steps[normalPath(path)].append({Reply::dropped(), times < 0 ? -1 : times});
}

void Standin::addHeader(const QString &path, const QByteArray &name, const QByteArray &value)
{
    // Unlike steps and holds these are not used up; they go on each reply for the path until
    // clearScripts().
    m_extraHeaders[normalPath(path)].append({name, value});
}

// Replies already held keep their timers and still go out as they were.
void Standin::clearScripts()
{
    m_steps.clear();
    m_holds.clear();
    m_extraHeaders.clear();
}

// Goes up when a request arrives, while answered() goes up when its reply is written, so held
// requests show in the difference. Upgrades are counted here only.
int Standin::count(const QString &path) const
{
    return m_counts.value(normalPath(path));
}

int Standin::answered(const QString &path) const
{
    return m_answered.value(normalPath(path));
}

QList<Standin::Seen> Standin::seen(const QString &path) const
{
    // At most the last 100 requests, where count() goes on beyond that.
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
    m_answered.clear();
}

void Standin::broadcast(const QString &text)
{
    for (const auto &socket : m_sockets)
        socket->sendTextMessage(text);
}

void Standin::dropSockets()
{
    // The list is emptied first and each socket is cut off from this object before the abort, so
    // the handler for `disconnected` does not run for sockets that are no longer listed.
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
    // Adds what is waiting at each signal, which relies on the parser having emptied the buffer
    // since the last one.
    const qint64 received = socket->property(receivedBytes).toLongLong() + socket->bytesAvailable();
    socket->setProperty(receivedBytes, received);
    // A body limit of 10 MiB lets a request reach 11 MiB, headers included, before it is refused.
    if (received <= m_bodyLimit + headroom)
        return;
    // Stop feeding the parser, stop reading, answer and close.
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // Holds at most 64 KiB of what the client goes on sending until the connection is closed.
    socket->setReadBufferSize(64 * 1024);
    standin::writeReply(socket, Reply::failure(413, u"too_large"_s, u"The request is too large."_s));
}

void Standin::adoptSockets()
{
    while (auto socket = nextPendingWebSocketConnection()) {
        // A socket let go waits for the event loop to delete it; as a child it goes with the
        // stand-in at the latest, also when no event loop runs again.
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(largestSocketMessage);
        socket->setMaxAllowedIncomingFrameSize(largestSocketMessage);
        QWebSocket *raw = socket.get();
        connect(raw, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            // Keeps the newest 100 messages; the signal below still goes out for each one.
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
        // Listed before the route's handler runs, so a broadcast() from there reaches this socket
        // too. `socket` is empty after the move, hence `raw` from here on.
        m_sockets.push_back(std::move(socket));
        // The upgrade request as the socket kept it, for the route that takes the socket.
        const QNetworkRequest &upgrade = raw->request();
        Seen seen;
        seen.method = "GET";
        seen.path = normalPath(upgrade.url().path(QUrl::FullyEncoded));
        seen.query = upgrade.url().query(QUrl::FullyEncoded);
        for (const QByteArray &name : upgrade.rawHeaderList())
            seen.headers.append({name, upgrade.rawHeader(name)});
        seen.cookie = liveCookie(m_accounts, seen.headers);
        seen.user = m_accounts.userOf(seen.cookie);
        // A path without a handler keeps its socket open all the same, and broadcast() reaches it.
        if (const auto handler = m_socketRoutes.constFind(seen.path); handler != m_socketRoutes.cend())
            (*handler)(raw, seen);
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
    seen.cookie = liveCookie(m_accounts, seen.headers);
    seen.user = m_accounts.userOf(seen.cookie);
    // Recorded before the answer is made, so a handler that looks at seen() finds its own request
    // there.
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
    // Sent after dispatch(), so a reply without a hold is already counted in answered(). A false
    // return makes Qt call missingHandler(), which writes the refusal.
    Q_EMIT requestSeen(seen.path);
    return handled;
}

void Standin::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    const Reply reply = m_refusal.value_or(Reply::failure(404, u"not_found"_s, u"No such page"_s));
    // Cleared so that the refusal of one upgrade is not sent for a later request.
    m_refusal.reset();
    standin::writeReply(socket, reply);
}

bool Standin::acceptUpgrade(const Seen &seen)
{
    // A scripted step comes first, so an upgrade can be made to fail on a known path as well. An
    // unknown path gets 404 even without a session, and only then is the user asked for.
    if (auto step = takeStep(seen.path))
        m_refusal = std::move(step);
    else if (!m_socketPaths.contains(seen.path))
        m_refusal = Reply::failure(404, u"not_found"_s, u"No such page"_s);
    else if (seen.user.isEmpty())
        m_refusal = Reply::unauthorized();
    else
        return true;
    return false;
}

bool Standin::keepWritesIn(const QString &file, QString *note)
{
    // Keeping stays off until the end of this method, so each early return leaves it off and the
    // file unwritten by storeWrites().
    m_writesIn.clear();
    const QString folder = QFileInfo(file).absolutePath();
    // The whole folder is closed to other users, so the file needs one that nothing else shares.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, writesFolder))
        return false;
    QList<QJsonObject> kept;
    QFile stored(file);
    if (stored.exists()) {
        if (!stored.open(QIODevice::ReadOnly))
            return false; // unreadable is not empty: writing over it would lose it
        const KeptWrites read = keptWritesOf(stored.readAll());
        stored.close();
        // Left as it is, and nothing is kept in this run, since storing would replace the newer
        // file.
        if (read.newer)
            return false;
        if (read.writes) {
            kept = *read.writes;
        } else {
            const QString aside = standin::setAside(file, u"damaged"_s);
            // When the damaged file cannot be moved away, keeping stays off instead of writing
            // over it.
            if (aside.isEmpty())
                return false;
            if (note)
                *note = standin::setAsideNote(
                    file, u"is damaged"_s, aside, u"what users write starts afresh"_s);
        }
    }
    // Replayed as they came, so each write meets the state it was made in (ids counted alike).
    for (const QJsonObject &write : std::as_const(kept)) {
        // Goes to answerOf() directly, past scripts, holds and counts. The user comes from the
        // file in place of a session, so handlers see an empty cookie, and no headers but the
        // content type set below.
        Seen seen;
        seen.method = write.value(u"method"_s).toString().toLatin1();
        seen.path = normalPath(write.value(u"path"_s).toString());
        seen.query = write.value(u"query"_s).toString();
        seen.user = write.value(u"user"_s).toString();
        seen.body = write.value(u"body"_s).toString().toUtf8();
        if (!seen.body.isEmpty())
            seen.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        // Writes of a user who no longer exists are skipped, and the storeWrites() below then
        // leaves them out of the file.
        if (!isWrite(seen.method) || seen.path.isEmpty() || !m_accounts.hasUser(seen.user))
            continue;
        const Reply reply = answerOf(seen);
        // A write that a handler now refuses is not kept for the next start either.
        if (reply.status >= 200 && reply.status < 300)
            m_writes.append(write);
    }
    // From here on keepWrite() and storeWrites() take effect. The first store already leaves out
    // what the replay skipped.
    m_writesIn = file;
    storeWrites();
    return QFileInfo::exists(file);
}

void Standin::filterKeptWrites(const QString &path, WriteFilter filter)
{
    m_writeFilters.append({path, std::move(filter)});
}

void Standin::keepWrite(const Seen &seen, const Reply &reply)
{
    if (m_writesIn.isEmpty() || !isWrite(seen.method) || seen.user.isEmpty() || reply.status < 200
        || reply.status >= 300 || seen.body.size() > largestKeptWrite || !isText(seen.body))
        return;
    // Only writes that a handler for signed-in users answered are kept. Pages and downloads are
    // left out because answerOf() serves them ahead of such a handler.
    const Route *route = routeOf(seen.path);
    if (!route || route->access != Access::SignedIn || m_pages.contains(seen.path)
        || m_downloads.contains(seen.path))
        return;
    for (const QString &unkept : unkeptWrites) {
        // An entry ending in a slash covers all that starts with it, such as "webapi/auth/x"; one
        // without a slash, like "webapi/chat", covers that path alone.
        if (unkept.endsWith(u'/') ? seen.path.startsWith(unkept) : seen.path == unkept)
            return;
    }
    QByteArray body = seen.body;
    // Filters run in the order they were added, each on the result of the one before. They change
    // the stored copy only: the handler has already had the full body, and the replay will give it
    // the filtered one.
    for (const auto &[path, filter] : std::as_const(m_writeFilters)) {
        const bool below = path.endsWith(u"/*"_s) && seen.path.startsWith(path.chopped(1));
        if (seen.path == path || below)
            body = filter(body);
    }
    m_writes.append(QJsonObject {{u"method"_s, QString::fromLatin1(seen.method)}, {u"path"_s, seen.path},
        {u"query"_s, seen.query}, {u"user"_s, seen.user}, {u"body"_s, QString::fromUtf8(body)}});
    storeWrites();
}

void Standin::storeWrites() const
{
    if (m_writesIn.isEmpty())
        return;
    QJsonArray writes;
    for (const QJsonObject &write : m_writes)
        writes.append(write);
    // Writes to a temporary file that takes the old one's place in commit(), so a failure on the
    // way leaves the earlier file whole.
    QSaveFile file(m_writesIn);
    // Private before the first byte is written: the file holds what users wrote.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(writesFile))
        return;
    file.write(QJsonDocument(QJsonObject {{u"version"_s, writesVersion}, {u"writes"_s, writes}})
                   .toJson(QJsonDocument::Compact));
    file.commit();
}

void Standin::dispatch(QTcpSocket *socket, const Seen &seen)
{
    const auto step = takeStep(seen.path);
    // A scripted step replaces the handler, which then does not run and changes nothing. That is
    // why such a write is not kept: the replay would carry out what never happened.
    Reply reply = step ? *step : answerOf(seen);
    if (!step)
        keepWrite(seen, reply);
    reply.headers.append(m_extraHeaders.value(seen.path));
    // The handler has already run, so a hold delays the reply but not the change it made.
    const int ms = takeHold(seen.path);
    if (ms <= 0) {
        standin::writeReply(socket, reply);
        ++m_answered[seen.path];
        return;
    }
    // The client may give up meanwhile; its socket is then gone and nothing is written.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The reply is copied into the lambda because this call returns long before the timer fires.
    // The QPointer turns null if the socket is deleted first, and such a request is not counted as
    // answered.
    connect(timer, &QTimer::timeout, this,
        [this, timer, path = seen.path, socket = QPointer<QTcpSocket>(socket), reply] {
            m_held.removeAll(timer);
            timer->deleteLater();
            if (!socket)
                return;
            standin::writeReply(socket, reply);
            ++m_answered[path];
        });
    m_held.append(timer);
    timer->start(ms);
}

void Standin::releaseHeld()
{
    for (const QPointer<QTimer> &timer : std::as_const(m_held)) {
        if (timer)
            timer->start(0);
    }
}

void Standin::releaseFirstHeld()
{
    // Timers are listed in the order their requests came, so this is the oldest still waiting. It
    // leaves the list only when it fires, so a second call before the event loop runs picks the
    // same one.
    for (const QPointer<QTimer> &timer : std::as_const(m_held)) {
        if (timer) {
            timer->start(0);
            return;
        }
    }
}

std::optional<Reply> Standin::takeStep(const QString &path)
{
    auto found = m_steps.find(path);
    if (found == m_steps.end() || found->isEmpty())
        return std::nullopt;
    Step &step = found->first();
    // Copied before the step may be removed below. A step with 2 times goes to 1 and then to 0,
    // where it leaves the queue; -1 is never counted down.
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
    // Counted down like a step. A return of 0 means no hold, which dispatch() treats like a hold
    // of 0 ms.
    const int ms = hold.ms;
    if (hold.times > 0 && --hold.times == 0)
        found->removeFirst();
    return ms;
}

Reply Standin::answerOf(const Seen &seen)
{
    // The order decides who wins: a route open to anyone comes before the sign-in check, then
    // downloads, pages, other routes, sinks and socket paths. Without a session an unknown path
    // therefore gives 401, and 404 is seen only by signed-in users.
    const Route *found = routeOf(seen.path);
    if (found && found->access == Access::Anyone)
        return found->handler(seen);
    if (seen.user.isEmpty())
        return Reply::unauthorized();
    if (const auto download = m_downloads.constFind(seen.path); download != m_downloads.cend()) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        Reply reply {200, "application/octet-stream", download->bytes, {}, false};
        if (!download->contentDisposition.isEmpty())
            reply.headers.append({"Content-Disposition", download->contentDisposition});
        return reply;
    }
    if (m_pages.contains(seen.path))
        return seen.method == "GET" ? servePage(seen) : Reply::wrongMethod();
    if (found)
        return found->handler(seen);
    // A sink says ok to a POST without acting on it; what was sent can still be read through
    // seen().
    if (m_sinks.contains(seen.path))
        return seen.method == "POST" ? Reply::json(200, {{u"ok"_s, true}}) : Reply::wrongMethod();
    if (m_socketPaths.contains(seen.path))
        return Reply::failure(400, u"bad request"_s, u"Open this address as a WebSocket."_s);
    return Reply::failure(404, u"not_found"_s, u"No such page"_s);
}

const Standin::Route *Standin::routeOf(const QString &path) const
{
    // An exact path comes before the wildcards. The pointer leads into the route tables, so it
    // must not be held across a call to route().
    if (const auto exact = m_routes.constFind(path); exact != m_routes.cend())
        return &*exact;
    for (const auto &[prefix, route] : m_wildcards) {
        if (path.startsWith(prefix) && path.size() > prefix.size())
            return &route;
    }
    return nullptr;
}

Reply Standin::servePage(const Seen &seen) const
{
    Reply reply = Reply::page(m_pages.value(seen.path), seen.header("x-qv-have"));
    // Added to a 304 as well, so a client whose copy is current still learns of the refresh.
    if (const auto refreshing = m_refreshing.constFind(seen.path); refreshing != m_refreshing.cend())
        reply.headers.append({"X-QV-Refreshing", *refreshing});
    return reply;
}
