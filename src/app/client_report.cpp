#include "client_report.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stop_token>

#include "core/clock.h"
#include "net/api.h"
#include "net/session_link.h"
#include "net/delete_later.h"
#include "net/reply_finished.h"
#include "net/shared_network.h"

using namespace Qt::StringLiterals;

namespace ClientReport {

namespace {

constexpr int attempts = 30;
constexpr double attemptGap = 2.0; // seconds
constexpr double requestTimeout = 60.0;
constexpr qint64 hangThreshold = 3; // seconds of stall that make a kill a hang
const QString crashFile = u"crash.txt"_s;
const QString noteFile = u"run.json"_s;
const QStringList noteKeys {u"surface"_s, u"foreground"_s, u"uptime_s"_s, u"memory_mb"_s, u"os"_s,
    u"device"_s, u"build"_s, u"main_stall_s"_s, u"worst_stall_s"_s};

std::stop_source &pending()
{
    static std::stop_source source;
    return source;
}

// Not the service client's session: a report neither signs anyone out on a 401 nor goes
// through the background sender; its requests neither send nor keep jar cookies.
QNetworkAccessManager &network()
{
    static auto *const shared = new SharedNetwork([](QNetworkAccessManager &made) {
        made.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    });
    return shared->get();
}

QCoro::Task<bool> attempt(QByteArray body, QString cookie)
{
    QNetworkRequest request(API::url(u"webapi/client-report"_s));
    request.setRawHeader("Cookie", "qv_web_session=" + cookie.toUtf8());
    request.setRawHeader("User-Agent", API::userAgent().toUtf8());
    request.setRawHeader("Content-Type", "application/json");
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const double timeout = requestTimeout * 1000 * Clock::shared().deadlineScale();
    request.setTransferTimeout(int(std::clamp(timeout, 1.0, 2e9)));
    std::unique_ptr<QNetworkReply, DeleteLater> reply(network().post(request, body));
    co_await replyFinished(reply.get());
    // A reply cut short after its status line is a transport failure, not an acceptance, even when
    // the network layer reports it finished.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200)
        co_return false;
    co_return !API::bodyCutShort(reply->rawHeaderPairs(), "POST", 200, reply->readAll().size());
}

std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

QString firstLine(const QString &text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.first();
}

QByteArray reportFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `noteRead` is the earlier run's note as it was read. By the time the service answers, this
// run has usually written its own note in the same place, and that one is not ours to delete.
QCoro::Task<> deliver(QJsonObject report, QString folder, QByteArray noteRead)
{
    const bool accepted = co_await post(std::move(report));
    if (!accepted)
        co_return; // both files stay: a crash is reported again at the next launch
    QFile::remove(folder + u'/' + crashFile);
    const QString notePath = folder + u'/' + noteFile;
    if (!noteRead.isEmpty() && reportFileBytes(notePath) == noteRead)
        QFile::remove(notePath);
}

} // namespace

QCoro::Task<bool> post(QJsonObject report)
{
    const std::stop_token stop = pending().get_token();
    const QByteArray body = QJsonDocument(report).toJson(QJsonDocument::Compact);
    for (int tried = 0; tried < attempts && !stop.stop_requested(); ++tried) {
        const QString cookie = SessionLink::shared().currentCookie();
        if (!cookie.isEmpty()) {
            const bool accepted = co_await attempt(body, cookie);
            if (accepted)
                co_return true;
        }
        co_await Clock::shared().sleep(attemptGap);
    }
    co_return false;
}

std::optional<QJsonObject> previousRun(const QString &crashText, const QJsonObject &note)
{
    const QJsonValue foreground = note.value(u"foreground"_s);
    if (crashText.isEmpty() && !(foreground.isBool() && foreground.toBool()))
        return std::nullopt;

    const std::optional<qint64> worst = integer(note.value(u"worst_stall_s"_s));
    const bool hang = worst && *worst >= hangThreshold;
    const QString fallback
        = hang ? u"main thread stuck %1s, then killed"_s.arg(*worst) : u"no signal, killed while in front"_s;
    const QString kind = !crashText.isEmpty() ? u"crash"_s : hang ? u"hang"_s : u"killed_in_foreground"_s;
    const QString line = firstLine(crashText);

    QJsonObject report {
        {u"kind"_s, kind},
        {u"reason"_s, line.isEmpty() ? fallback : line},
        {u"trace"_s, crashText},
    };
    for (const QString &key : noteKeys) {
        if (note.contains(key))
            report.insert(key, note.value(key));
    }
    return report;
}

void deliverPrevious(const QString &folder)
{
    QString crashText;
    QFile crash(folder + u'/' + crashFile);
    // Lenient UTF-8: one bad byte in a symbol name must not hide the crash.
    if (crash.open(QIODevice::ReadOnly))
        crashText = QString::fromUtf8(crash.readAll());

    QJsonObject note;
    const QByteArray noteBytes = reportFileBytes(folder + u'/' + noteFile);
    const QJsonDocument document = QJsonDocument::fromJson(noteBytes);
    if (document.isObject())
        note = document.object();

    const std::optional<QJsonObject> report = previousRun(crashText, note);
    if (!report) {
        settled(folder);
        return;
    }
    deliver(*report, folder, noteBytes); // runs on by itself; arming does not wait for the post
}

void settled(const QString &folder)
{
    QFile::remove(folder + u'/' + noteFile);
}

void cancelPendingForTesting()
{
    pending().request_stop();
    pending() = std::stop_source();
}

} // namespace ClientReport
