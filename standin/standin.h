#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "standin/accounts.h"
#include "standin/reply.h"

class QHttpServerRequest;
class QTcpSocket;
class QWebSocket;

// The local stand-in of the service: plain HTTP and WebSocket on 127.0.0.1 with
// in-memory users, sessions and pages, scriptable by tests. Main thread only.
//
// Paths are compared without the query and without a leading "/", with percent
// escapes normalised (so "webapi/x/%D7%A9" and "webapi/x/ש" are one path, while an
// escaped "/" stays part of its segment).
//
// This file is the router, the pages, the scripting and the inspection. The service's own
// endpoints live in route files (standin/<feature>_routes.cpp), each registering its paths
// with route() and socketRoute() and keeping its data in state<T>().
class Standin final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Seen
    {
        QByteArray method;
        QString path;
        QString query; // as sent, still percent-encoded
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QString cookie; // the live session cookie the request carries; empty for none
        QString user; // whom that cookie signs in
        // The first header of that name in any case; empty when absent.
        QByteArray header(QByteArrayView name) const;
        // A query item, decoded; empty when absent.
        QString queryItem(const QString &name) const;
    };

    using Handler = std::function<standin::Reply(const Seen &request)>;
    // `request` is the upgrade request: path, query, headers, cookie and user.
    using SocketHandler = std::function<void(QWebSocket *socket, const Seen &request)>;
    enum class Access { SignedIn, Anyone };

    // What the demo starts with, as the stand-in's command line gives it.
    struct Demo
    {
        QString owner = defaultOwner.toString();
        QString password = defaultPassword.toString();
        // Messages in the owner's main chat; 0 for the usual demo (benchmarks ask for thousands).
        int chatMessages = 0;
        bool liveRun = false; // the demo streams one run when the owner's main chat first goes live
    };

    static constexpr QStringView defaultOwner = u"demo";
    static constexpr QStringView defaultPassword = u"demo-pass";
    static constexpr QStringView memberName = u"member";
    static constexpr QStringView memberPassword = u"member-pass";
    static constexpr QStringView cookieName = u"qv_web_session";
    static constexpr qint64 defaultBodyLimit = 64 * 1024 * 1024;

    // Starts with every route file's routes and demo data: the owner given here, a member
    // "member" / "member-pass" and a few pages.
    explicit Standin(QObject *parent = nullptr);
    Standin(const QString &owner, const QString &password, QObject *parent = nullptr);
    explicit Standin(const Demo &demo, QObject *parent = nullptr);
    ~Standin() override;

    // Listens on 127.0.0.1 only; 0 picks a free port. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl base() const;

    // Routes. `path` is exact, or ends in "/*" for every path below it ("webapi/chats/*"); an
    // exact route wins over a wildcard, a longer wildcard over a shorter one. A route answers
    // only signed-in requests unless it is for anyone. A page or download set for a path
    // answers before any route, so a test can pin what a path returns.
    void route(const QString &path, Handler handler, Access access = Access::SignedIn);
    // A WebSocket path (exact); the upgraded socket of a signed-in client is handed to the handler,
    // which connects to its signals. The stand-in keeps the socket (broadcast, dropSockets).
    void socketRoute(const QString &path, SocketHandler handler);
    // One object of T per stand-in, made on first use: the data a route file keeps, which
    // other route files may read too.
    template <typename T> T &state()
    {
        auto &slot = m_states[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    // Accounts.
    Accounts &accounts() { return m_accounts; }
    void addUser(const QString &name, const QString &password, const QString &role = QStringLiteral("user"))
    {
        m_accounts.addUser(name, password, role);
    }
    void setLang(const QString &user, const QString &lang);
    // The account's granted pages, e-mail and live-voice grant, as webapi/me and
    // webapi/entitlements report them.
    void setAccount(
        const QString &user, const QStringList &pages, const QString &email, bool voiceLive = false);
    // The account's stored preferences (webapi/prefs).
    QJsonObject prefsOf(const QString &user) const;
    bool hasUser(const QString &user) const { return m_accounts.hasUser(user); }
    // A single-use sign-in token for webapi/auth/session.
    QString mintToken(const QString &user) { return m_accounts.mintToken(user); }
    // A valid session cookie value for the user, as if they had signed in.
    QString sessionFor(const QString &user) { return m_accounts.newSession(user); }

    // Pages.
    // POSTs to this path are taken with {"ok":true} (reports and other fire-and-forget writes);
    // tests read what came with seen().
    void addSink(const QString &path) { m_sinks.insert(path); }
    void setPage(const QString &path, const QByteArray &json);
    void removePage(const QString &path);
    QByteArray page(const QString &path) const;
    // Raw value of X-QV-Refreshing on the page's 200 and 304 replies; empty removes it.
    void setRefreshing(const QString &path, const QByteArray &value);
    void setDownload(const QString &path, const QByteArray &bytes, const QByteArray &contentDisposition);
    // A path that accepts a WebSocket upgrade from a signed-in client ("webapi/ws" is one).
    void addSocketPath(const QString &path);
    // That cookie now gets 401 everywhere.
    void expire(const QString &cookie) { m_accounts.endSession(cookie); }
    // Keeps what signed-in users write through the routes (every POST, PUT, PATCH and DELETE a
    // route takes with a 2xx answer) in `file`, written whole at each write, after replaying in
    // order what the file holds, as each user: a restarted stand-in still holds the tasks, notes,
    // settings and decisions users made. Sign-in and the chat's own sends are left out (the
    // sessions and the chats are kept on their own), and so is a body that is not text. The file
    // is the user's alone (0600); false when it cannot be kept there, and then nothing is kept. A
    // file that is not one this writes is set aside beside it (`note` tells where) and the writes
    // start afresh; one a newer stand-in wrote is left as it is, and then nothing is kept.
    bool keepWritesIn(const QString &file, QString *note = nullptr);
    // What of a write's body to `path` (or below it, for "prefix/*") the kept writes hold: a route
    // file takes secrets out here, so they never reach the disk.
    using WriteFilter = std::function<QByteArray(const QByteArray &body)>;
    void filterKeptWrites(const QString &path, WriteFilter filter);

    // Requests larger than this are refused with 413 and their connection is closed.
    void setBodyLimit(qint64 bytes) { m_bodyLimit = bytes; }

    // Scripting. Scripted answers and drops of one path form one queue, used in the
    // order given; `times` -1 means until clearScripts(). Delays form a queue of their
    // own and hold whatever reply is due, scripted or not. On a WebSocket path a
    // scripted answer or drop refuses the upgrade; a delay does not apply there.
    void answer(const QString &path, int status, const QByteArray &body,
        const QByteArray &contentType = "application/json", int times = -1);
    void delay(const QString &path, int ms, int times = -1);
    // The connection is lost before the reply's body: the client gets RemoteHostClosedError.
    void drop(const QString &path, int times = -1);
    void addHeader(const QString &path, const QByteArray &name, const QByteArray &value);
    void clearScripts();
    // Every reply a delay still holds goes out at the event loop's next turn, as if its time had
    // come: a test holds a reply for as long as it likes without waiting for it.
    void releaseHeld();
    // The same for the reply held longest alone.
    void releaseFirstHeld();

    // Inspection of what clients sent; seen() keeps the latest 100 requests of a path.
    int count(const QString &path) const;
    // Replies written to the path so far; one held by a delay counts once it is written.
    int answered(const QString &path) const;
    QList<Seen> seen(const QString &path) const;
    // The exact paths routes answer (wildcard routes left out), in no particular order.
    QStringList routePaths() const { return m_routes.keys(); }
    Seen last(const QString &path) const;
    void clearSeen();

    // WebSocket clients.
    void broadcast(const QString &text);
    int socketCount() const { return int(m_sockets.size()); }
    // Closes every socket without a closing handshake, as a lost connection would.
    void dropSockets();
    // The latest 100 text messages clients sent.
    QStringList socketMessages() const { return m_socketMessages; }

Q_SIGNALS:
    void requestSeen(const QString &path);
    void socketMessage(const QString &text);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Step
    {
        standin::Reply reply;
        int times = -1;
    };
    struct Hold
    {
        int ms = 0;
        int times = -1;
    };
    struct Download
    {
        QByteArray bytes;
        QByteArray contentDisposition;
    };

    void watch(QTcpSocket *socket);
    void guard(QTcpSocket *socket);
    void adoptSockets();
    void dispatch(QTcpSocket *socket, const Seen &seen);
    struct Route
    {
        Handler handler;
        Access access = Access::SignedIn;
    };

    std::optional<standin::Reply> takeStep(const QString &path);
    int takeHold(const QString &path);
    bool acceptUpgrade(const Seen &seen);
    standin::Reply answerOf(const Seen &seen);
    const Route *routeOf(const QString &path) const;
    void keepWrite(const Seen &seen, const standin::Reply &reply);
    void storeWrites() const;
    standin::Reply servePage(const Seen &seen) const;

    quint16 m_port = 0;
    qint64 m_bodyLimit = defaultBodyLimit;
    Accounts m_accounts;
    QHash<QString, Route> m_routes; // exact paths
    QList<std::pair<QString, Route>> m_wildcards; // "prefix/" for "prefix/*", longest first
    QHash<QString, SocketHandler> m_socketRoutes;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, QByteArray> m_refreshing;
    QHash<QString, Download> m_downloads;
    QSet<QString> m_socketPaths;
    QSet<QString> m_sinks;
    QHash<QString, QList<Step>> m_steps;
    QHash<QString, QList<Hold>> m_holds;
    QHash<QString, QList<std::pair<QByteArray, QByteArray>>> m_extraHeaders;
    QHash<QString, QList<Seen>> m_seen;
    QHash<QString, int> m_counts;
    QHash<QString, int> m_answered;
    QString m_writesIn; // empty: writes are not kept
    QList<QJsonObject> m_writes;
    QList<std::pair<QString, WriteFilter>> m_writeFilters;
    std::optional<standin::Reply> m_refusal; // the answer to an upgrade refused in handleRequest
    QList<QPointer<QTimer>> m_held; // the timers of replies a delay holds
    std::vector<std::unique_ptr<QWebSocket>> m_sockets;
    QStringList m_socketMessages;
};
