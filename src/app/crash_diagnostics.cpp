#include "crash_diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QThread>

#include <cmath>

#include "core/app_paths.h"
#include "core/clock.h"
#include "net/api.h"
#include "app/client_report.h"

using namespace Qt::StringLiterals;

namespace Diagnostics {

namespace {

constexpr qsizetype payloadLimit = 400000;

// Files whose post is under way (main thread only), so that a second drain does not send the
// same payload again while the first post of it still waits for a sign-in.
QSet<QString> &posting()
{
    static QSet<QString> files;
    return files;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QCoro::Task<> send(QString file, QJsonObject report)
{
    const bool accepted = co_await ClientReport::post(std::move(report));
    posting().remove(file);
    if (accepted)
        QFile::remove(file); // otherwise it goes out again at the next drain
}

} // namespace

QString folder()
{
    QString root = AppPaths::data();
    if (root.isEmpty())
        root = AppPaths::scratch();
    if (root.isEmpty())
        return {};
    const QString dir = root + u"/diagnostics"_s;
    AppPaths::makePrivateFolder(dir);
    return dir;
}

void receive(DiagnosticsFeed::Kind kind, const QList<QByteArray> &payloads)
{
    if (kind != DiagnosticsFeed::Kind::Diagnostic)
        return;
    const QString dir = folder();
    if (!dir.isEmpty()) {
        const qint64 now = qint64(std::floor(Clock::shared().now()));
        for (qsizetype i = 0; i < payloads.size(); ++i)
            AppPaths::writeWhole(dir + u"/%1-%2.json"_s.arg(now).arg(i), payloads.at(i));
    }
    if (onMainThread())
        drain();
    else if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { drain(); }, Qt::QueuedConnection);
}

void drain()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (QFileInfo(name).suffix() != u"json"_s) // exactly: "JSON" is someone else's
            continue;
        const QString file = dir + u'/' + name;
        if (posting().contains(file))
            continue;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        // One byte past the limit is enough to know the payload was cut.
        const QByteArray content = in.read(payloadLimit + 1);
        in.close();
        posting().insert(file);
        send(file, report(content));
    }
}

QJsonObject report(QByteArray content)
{
    const bool truncated = content.size() > payloadLimit;
    if (truncated)
        content.truncate(payloadLimit);
    const QJsonDocument document = QJsonDocument::fromJson(content);
    const bool parsed = document.isObject();
    return {
        {u"kind"_s, u"metrickit"_s},
        {u"reason"_s, u"on-device diagnostic payload"_s},
        {u"build"_s, API::userAgent()},
        {u"truncated"_s, truncated},
        {u"payload"_s, parsed ? document.object() : QJsonObject()},
        {u"raw"_s, parsed ? QString() : QString::fromUtf8(content)},
    };
}

void resetForTesting()
{
    posting().clear();
}

} // namespace Diagnostics
