#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "core/decode.h"

class QNetworkAccessManager;
class QWebSocket;

// A decoded record of any type, shared between the page cache's memo and the screens.
using Erased = std::shared_ptr<const void>;

// Decodes a reply body into one record type; runs on any thread.
struct Decoder
{
    std::type_index type;
    Erased (*decode)(const QByteArray &bytes);
    // For a decoder that must know whose read it decodes: called instead of `decode`, with the
    // caller's `token`.
    Erased (*decodeFor)(const QByteArray &bytes, quint64 token) = nullptr;
    quint64 token = 0;

    Erased operator()(const QByteArray &bytes) const
    {
        return decodeFor ? decodeFor(bytes, token) : decode(bytes);
    }

    template <typename T> static Decoder of()
    {
        return {typeid(T), [](const QByteArray &bytes) -> Erased {
                    return std::make_shared<const T>(decodeReply<T>(bytes));
                }};
    }
};

// The HTTP client of the service: the base URL, one shared network session, the single send
// point and the request calls. Everything runs on the main thread; waits are coroutines.
class API
{
public:
    // A reply that the service answered with a status other than success.
    class Failed : public std::exception
    {
    public:
        Failed(int status, QString reason, QString code);
        int status;
        QString reason;
        QString code;
        // The reason, or "HTTP <status>" when there is none.
        QString text() const;
        // The service's edge proxy failed to reach the service: treat like a lost connection.
        bool unreachable() const;
        const char *what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // No session cookie, or the service answered 401. Never shown to the user.
    class Unauthorized : public std::exception
    {
    public:
        const char *what() const noexcept override { return "unauthorized"; }
    };

    // The request never got an HTTP answer: not connected, timed out, lost, cancelled.
    class TransportError : public std::exception
    {
    public:
        explicit TransportError(QNetworkReply::NetworkError code);
        QNetworkReply::NetworkError code;
        bool cancelled() const { return code == QNetworkReply::OperationCanceledError; }
        const char *what() const noexcept override { return m_what.c_str(); }

    private:
        std::string m_what;
    };

    // Whether `error` is a cancelled request, which no one reports.
    static bool cancelled(const std::exception_ptr &error);

    // A fully prepared request: the send point adds or changes nothing.
    struct Outgoing
    {
        QUrl url;
        QByteArray method = "GET";
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool hasBody = false;
        double timeout = 60; // seconds without progress before the request fails

        void setHeader(const QByteArray &name, const QByteArray &value);
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
    };

    struct Reply
    {
        QByteArray data;
        int status = 0; // 0: not an HTTP reply
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray header(QByteArrayView name) const;
    };

    // The result of a page fetch: the decoded value and the digest of its body (empty where the
    // fetch was told not to hash it).
    struct Page
    {
        Erased value;
        QString digest;
        // Set on the copy stored on the device that stood in for an unreachable service: the
        // failure it stands in for.
        std::exception_ptr offline = nullptr;
    };
    template <typename T> struct Typed
    {
        std::shared_ptr<const T> value;
        QString digest;
    };

    struct Socket
    {
        std::unique_ptr<QWebSocket> socket;
        QNetworkRequest request;
        std::chrono::milliseconds timeout {15000};
    };

    static QUrl base();
    static QString baseText(); // scheme, host and port, no trailing slash
    static void setBaseForTesting(const QUrl &base);

    static QUrl url(const QString &path);
    static QString userAgent();
    // The app's short version and build number ("0" when missing), as the user agent names them.
    static QString version();
    static QString build();
    static void setVersionForTesting(const QString &version, const QString &build);
    static bool isEncoded(const QString &query);

    static QNetworkAccessManager &network();
    // Start-up: requests made while held wait and go out once released, so that the network
    // session, its thread and the first requests are set up after the first page has painted.
    // Requests made once released go out at once. Main thread.
    static void holdRequests();
    static void releaseRequests();

    // The single send point.
    static QCoro::Task<Reply> exchange(Outgoing request, QString backgroundId = {});
    // Chat delivery installs its background sender here; without one, background ids are ignored.
    using BackgroundSender = std::function<QCoro::Task<Reply>(Outgoing, QString)>;
    static void setBackgroundSender(BackgroundSender sender);

    // The request calls.
    static QCoro::Task<QJsonObject> post(QString path, QJsonObject body);
    static QCoro::Task<QJsonObject> post(
        QString path, QJsonObject body, QString cookie, QString backgroundId);
    static QCoro::Task<Erased> post(QString path, QJsonObject body, Decoder decoder);
    template <typename T> static QCoro::Task<std::shared_ptr<const T>> postAs(QString path, QJsonObject body)
    {
        Erased value = co_await post(std::move(path), std::move(body), Decoder::of<T>());
        co_return std::static_pointer_cast<const T>(value);
    }
    // A public GET: the user agent only (no session cookie, no conditional header), 60 s, the
    // body decoded off the main thread. A 401 to it ends no session, since it carries no cookie.
    static QCoro::Task<Erased> open(QString path, Decoder decoder);
    template <typename T> static QCoro::Task<std::shared_ptr<const T>> openAs(QString path)
    {
        Erased value = co_await open(std::move(path), Decoder::of<T>());
        co_return std::static_pointer_cast<const T>(value);
    }
    static QCoro::Task<QJsonObject> remove(QString path);
    static QCoro::Task<QJsonObject> raw(
        QString path, QByteArray method, double timeout, std::optional<QJsonObject> body = std::nullopt);
    static QCoro::Task<QByteArray> fetch(QString path);
    struct Named
    {
        QByteArray data;
        QString fileName;
    };
    static QCoro::Task<Named> fetchNamed(QString path);
    // Must be called on the main thread; the socket is not opened yet.
    static Socket socket(const QString &path);
    struct Login
    {
        QString cookie;
        QString user;
        QString role;
    };
    static QCoro::Task<Login> login(QString username, QString password);
    static QCoro::Task<QString> exchangeToken(QString token);

    static QCoro::Task<Erased> upload(QString path, QString part, QByteArray data, QString filename,
        QString mime, QList<std::pair<QString, QString>> fields, std::optional<QString> cookie,
        QString backgroundId, Decoder decoder);
    // The multipart body and its boundary, exposed for the upload's own tests.
    static QByteArray multipartBody(const QString &boundary, const QString &part, const QByteArray &data,
        const QString &filename, const QString &mime, const QList<std::pair<QString, QString>> &fields);
    static QString safeFileName(const QString &filename);

    // Which bodies a page fetch hashes on its worker. A page the cache keeps is always hashed: the
    // cache and the conditional header go by its digest. The body of any other page is hashed only
    // for a caller that compares the pages it gets by their digests (Feed); a caller that reads
    // the value alone asks for KeptOnly and is given an empty digest for such a page.
    enum class Digest { Always, KeptOnly };

    // The conditional page fetch. The typed form reads the value alone: its digest is empty for a
    // page the cache does not keep.
    static QCoro::Task<Page> page(QString path, Decoder decoder, Digest digest = Digest::Always);
    template <typename T> static QCoro::Task<Typed<T>> page(QString path)
    {
        Page page = co_await API::page(std::move(path), Decoder::of<T>(), Digest::KeptOnly);
        co_return Typed<T> {std::static_pointer_cast<const T>(page.value), page.digest};
    }

    // Announced refreshes (X-QV-Refreshing), by page path. Main thread only.
    static QHash<QString, double> &due();

    // Whether a reply's body came short of the Content-Length its headers announced (a body
    // with a Content-Encoding is not measured; nor are replies that carry none: HEAD, 1xx, 204
    // and 304).
    static bool bodyCutShort(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView method,
        int status, qsizetype received);

    // The failure body's reason and code, as the send point reads them.
    static std::pair<std::optional<QString>, std::optional<QString>> errorBody(const QByteArray &bytes);

    // A request of a service path with the user agent and that session cookie, for exchange().
    static Outgoing build(const QString &path, const QByteArray &method, const QString &cookie);
    // What a 401 to `request` does: it ends the session only when the request carried the current
    // session's cookie, so a call made before a new sign-in cannot end the new session.
    static void applyExpiryRule(const Outgoing &request);
    // The file name a Content-Disposition header gives (the UTF-8 form first), else `suggested`.
    static QString nameFromDisposition(const QByteArray &disposition, const QString &suggested);

private:
    static QCoro::Task<Reply> send(Outgoing request);
    static QCoro::Task<Reply> runGet(Outgoing request);
    static QString requireCookie();
};

// The user's words for what stopped a request, in one place for every loader and page.
namespace Say {
QString cannotReach();
QString unexpectedShape(const Decode::Error &error);

// What the page already shows when the request fails.
enum class Shown { Nothing, Content };

// The one mapping from a failure to its text:
// - a sign-out (API::Unauthorized) and a cancelled request: none, the session or the canceller
//   deals with them;
// - a refusal (API::Failed): the service's own words, else "HTTP <status>";
// - a decoding error: its Decode::describe text;
// - a lost connection (a transport error of any kind, or anything else): "Cannot reach the server.".
// With content shown, a lost connection and the edge proxy's own failure say nothing either: the
// page on screen is still the best there is.
std::optional<QString> failure(const std::exception_ptr &error, Shown shown = Shown::Nothing);
std::optional<QString> failure(const std::exception &error, Shown shown = Shown::Nothing);
} // namespace Say
