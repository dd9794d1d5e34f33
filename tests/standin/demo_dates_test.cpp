#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "standin/demo_time.h"
#include "support/printers.h"
#include "route_test.h"

using namespace Qt::StringLiterals;

namespace demo_dates_test {

namespace {

// How far from the day it starts the demo's story reaches: its oldest history (a chat of many
// weeks, a skill made months ago) and its furthest plan (a milestone next quarter).
constexpr double reachBack = 200 * 86400.0;
constexpr double reachAhead = 120 * 86400.0;
// Seconds since 1970 from 2017 to 2033: a count or a size of the demo is never this large.
constexpr double epochFrom = 1.5e9;
constexpr double epochTo = 2.0e9;

// A chart of decisions day by day over 400 days, up to today.
const QString longRun = u"webapi/learning-loops/long-run"_s;
// Keys that name things: a memory's remembered date is a name, not a time the demo tells.
const QSet<QString> names {u"id"_s, u"name"_s, u"label"_s, u"source"_s, u"target"_s, u"from"_s, u"to"_s};

struct Stray
{
    QString path;
    QString where;
    QString value;
};

// Every time a reply holds, ISO text or seconds since 1970, that lies outside the demo's reach.
void walk(const QJsonValue &value, const QString &where, double now, const QString &path, QList<Stray> &out)
{
    if (names.contains(where.section(u'.', -1)))
        return;
    const double back = path == longRun ? 400 * 86400.0 : reachBack;
    static const QRegularExpression isoDay(uR"(^(\d{4}-\d{2}-\d{2})([T ]\d{2}:\d{2}.*)?$)"_s);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            walk(it.value(), where + u'.' + it.key(), now, path, out);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            walk(array.at(i), where + u'.' + QString::number(i), now, path, out);
    } else if (value.isString()) {
        const QRegularExpressionMatch match = isoDay.match(value.toString());
        if (!match.hasMatch())
            return;
        QDateTime at = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!at.isValid())
            at = QDateTime(QDate::fromString(match.captured(1), Qt::ISODate), QTime(12, 0), QTimeZone::utc());
        const double seconds = double(at.toMSecsSinceEpoch()) / 1000.0;
        if (!at.isValid() || seconds < now - back || seconds > now + reachAhead)
            out.append({path, where, value.toString()});
    } else if (value.isDouble()) {
        const double seconds = value.toDouble();
        if (seconds >= epochFrom && seconds <= epochTo
            && (seconds < now - back || seconds > now + reachAhead))
            out.append({path, where, QString::number(seconds, 'f', 1)});
    }
}

} // namespace

class DemoDates : public RouteTest
{
};

// A demo started on any day showed times of the day its data was written: a year back, or
// months ahead.
TEST_F(DemoDates, EveryTimeAPageSendsLiesNearTheDayTheStandinStarted)
{
    const double now = standin::demoNow();
    QStringList paths = standin().routePaths();
    paths.sort();
    QList<Stray> strays;
    int pages = 0;
    for (const QString &path : std::as_const(paths)) {
        for (const QString &user : {u"demo"_s, u"member"_s}) {
            const Answer answer = send("GET", path, user);
            if (answer.status != 200 || !answer.type.startsWith("application/json"))
                continue;
            const QJsonDocument json = QJsonDocument::fromJson(answer.body);
            ++pages;
            walk(json.isArray() ? QJsonValue(json.array()) : QJsonValue(json.object()), user, now, path,
                strays);
        }
    }
    EXPECT_GT(pages, 40); // the walk reached the demo's pages
    QStringList found;
    for (const Stray &stray : std::as_const(strays))
        found << stray.path + u' ' + stray.where + u" = "_s + stray.value;
    EXPECT_EQ(found, QStringList());
}

} // namespace demo_dates_test
