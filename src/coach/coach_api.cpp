/*
 * Builds the request paths of the live coach and refuses a call when no login cookie is held. An
 * id is turned into a path segment before it is joined in, so a bad one throws while the path is
 * being built. The speech stream gets a network manager of its own.
 */
#include "coach/coach_api.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QUrl>

#include "net/path_segment.h"
#include "net/session_link.h"
#include "net/shared_network.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int speechTransferTimeoutMs = 35000;

// Keeps nothing and gives nothing: the speech request carries the cookie in its own header.
class NoCookies final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

} // namespace

void CoachAPI::requireCookie()
{
    if (SessionLink::shared().currentCookie().isEmpty())
        throw API::Unauthorized();
}

QString CoachAPI::sessionsPath()
{
    return u"webapi/coach/sessions"_s;
}

QString CoachAPI::sessionPath(const QString &id, const QString &tail)
{
    // The id is the one part that comes from outside; `tail` is joined as it stands, so callers
    // pass fixed words.
    const std::optional<QString> segment = pathSegment(id);
    if (!segment)
        throw Decode::Error(
            Decode::Error::Kind::Other, {u"id"_s}, u"String"_s, u"id cannot stand in a request path"_s);
    QString path = sessionsPath() + u'/' + *segment;
    if (!tail.isEmpty())
        path += u'/' + tail;
    return path;
}

QString CoachAPI::responsesPath(const QString &id, qint64 cursor)
{
    return sessionPath(id, u"responses"_s) + u"?after="_s + QString::number(cursor);
}

QNetworkAccessManager &CoachAPI::speech()
{
    // Configured inside the factory, so a manager gets its jar and timeout before its first
    // request; the jar is the manager's child.
    static auto *const shared = new SharedNetwork([](QNetworkAccessManager &made) {
        made.setCookieJar(new NoCookies(&made));
        made.setTransferTimeout(speechTransferTimeoutMs);
    });
    return shared->get();
}
