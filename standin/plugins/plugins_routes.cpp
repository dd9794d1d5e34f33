/*
 * Serves the build log at webapi/builds and, before that, lets the payload and benchmark routes
 * register themselves. The JSON body is put together afresh for each GET from the compiled-in
 * build number and the demo clock. Reply::page() then compares its digest with the one the client
 * sends, so two calls must give the same bytes for a 304 to come about.
 */
#include "standin/plugins/plugins_routes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "standin/plugins/benchmark_routes.h"
#include "standin/demo_time.h"
#include "standin/plugins/plugins_payload_routes.h"
#include "standin/reply.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

// An empty request or report leaves its key out altogether. Task 812 therefore has three keys,
// while 791 passes an empty QString as request to reach the report behind it.
QJsonObject change(
    int task, const QString &headline, double at, const QString &request = {}, const QString &report = {})
{
    QJsonObject out {{u"task_id"_s, task}, {u"headline"_s, headline}, {u"at"_s, at}};
    if (!request.isEmpty())
        out.insert(u"request"_s, request);
    if (!report.isEmpty())
        out.insert(u"report"_s, report);
    return out;
}

// Three builds, newest first: one ahead of the app with five changes, one with labels and no
// changes, and the app's own build with its requests and reports.
QByteArray buildsBody()
{
    const qint64 own = QByteArray(HOLLOWQUAY_BUILD_NUMBER).toLongLong();
    // In seconds. With demoNow() at 869000 the whole days are 10, so `shipped` is 10 - 3 + 0.5 =
    // 7.5 days, or 648000.
    const double day = 86400;
    // The app's own build three days before the day the stand-in started, at noon UTC: the page
    // reads the same all that day.
    const double shipped = std::floor(demoNow() / day) * day - 3 * day + day / 2;
    QJsonArray ahead {change(812, u"Voice notes play at **double** speed"_s, shipped + 2 * day - 600),
        change(815, u"The task list keeps its place after a refresh"_s, shipped + 2 * day - 500),
        change(816, u"Skills page: groups sorted by name"_s, shipped + 2 * day - 400),
        change(820, u"Fewer reconnects on a slow network"_s, shipped + 2 * day - 300),
        change(821, u"Dates in Hebrew read right to left"_s, shipped + 2 * day - 200)};
    QJsonArray mine {
        change(790, u"The API portal shows both rails"_s, shipped - 900,
            u"Show me which sites the agents can **sign in** to"_s,
            u"## What changed\n\n- Browser and direct sites on their own rails\n- A card per site with its "
            u"actions\n\n| Rail | Sites |\n|---|---|\n| Browser | 2 |\n| Direct | 2 |\n"_s),
        change(791, u"A build's page lists every change"_s, shipped - 600, QString(),
            u"The build log opens each build on its own page.\n\n- [x] changes in order\n- [x] the install "
            u"page\n"_s)};
    // The task ids stand twice for a build, here and in its changes, and have to be kept in step
    // by hand. The middle build has no `task_ids`, `url` or `changes` key at all, rather than
    // empty ones.
    QJsonArray builds {
        QJsonObject {{u"build"_s, own + 2}, {u"shipped_at"_s, shipped + 2 * day},
            {u"labels"_s, QJsonArray {u"beta"_s, u"preview"_s}},
            {u"task_ids"_s, QJsonArray {812, 815, 816, 820, 821}},
            {u"url"_s, u"https://builds.example/"_s + QString::number(own + 2)}, {u"changes"_s, ahead}},
        QJsonObject {{u"build"_s, own + 1}, {u"shipped_at"_s, shipped + day},
            {u"labels"_s, QJsonArray {u"Store review fix: icons and launch screen"_s, u"store"_s}}},
        QJsonObject {{u"build"_s, own}, {u"shipped_at"_s, shipped}, {u"labels"_s, QJsonArray {u"release"_s}},
            {u"url"_s, u"https://builds.example/"_s + QString::number(own)},
            {u"task_ids"_s, QJsonArray {790, 791}}, {u"changes"_s, mine}}};
    // `count` follows the array, but `latest` repeats the number of the first build and must
    // change with it.
    const QJsonObject reply {{u"count"_s, builds.size()}, {u"latest"_s, own + 2}, {u"builds"_s, builds}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace

void pluginsRoutes(Standin &standin, const Standin::Demo &demo)
{
    pluginsPayloadRoutes(standin, demo);
    benchmarkRoutes(standin);
    standin.route(u"webapi/builds"_s, [](const Standin::Seen &seen) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        return Reply::page(buildsBody(), seen.header("x-qv-have"));
    });
}

} // namespace standin
