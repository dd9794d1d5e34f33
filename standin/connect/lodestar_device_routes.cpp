/*
 * Builds machine dashboards as JSON and serves them as fixed bodies. At registration one clock
 * reading feeds the builders of the owner's records, each record is serialised once, and its
 * handler keeps those bytes and checks the user before answering. fullDashboard assembles the
 * richest record from the small list builders; homeServer starts from it and swaps the device,
 * while officePc and sparseDashboard build shorter ones. Records set through setDashboard go
 * another way: they sit in DashboardState and are looked up at request time, without the owner
 * check.
 */
#include "standin/connect/lodestar_device_routes.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>
#include <memory>

#include "standin/demo_world.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

const QString dashboardsPrefix = u"webapi/lodestar/devices/"_s;

struct DashboardState
{
    // Keyed by the full encoded path from pathOf, not by the bare id.
    QHash<QString, QByteArray> shared; // set by tests, answered to everyone
};

// The exact path of one id's dashboard: the id as one encoded segment.
QString pathOf(const QString &id)
{
    // Encoding keeps an id with a slash in one segment: "a/b" becomes "a%2Fb", and "my mac"
    // becomes "my%20mac".
    return dashboardsPrefix + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Fourteen days, oldest first and ending today. `busy` scales the tables in halves: 2 gives them
// as written, 1 halves them with the fraction dropped, so 7 runs with 1 failure become 3 runs with
// none.
QJsonArray history(double now, int busy)
{
    QJsonArray days;
    // The calendar day in the local time zone, so the same moment can give another date on another
    // machine.
    const QDate today = QDateTime::fromSecsSinceEpoch(qint64(now)).date();
    // Two quiet days a week, a slow start and a failure now and then.
    const int runs[14] = {4, 7, 0, 12, 9, 15, 3, 0, 11, 18, 22, 6, 14, 9};
    // Kept at or below the runs of the same index, so a day can't show more failures than runs,
    // scaled or not.
    const int failed[14] = {0, 1, 0, 2, 0, 1, 0, 0, 0, 3, 1, 0, 2, 1};
    for (int i = 0; i < 14; ++i) {
        const int n = runs[i] * busy / 2;
        days.append(QJsonObject {{u"day"_s, today.addDays(i - 13).toString(Qt::ISODate)}, {u"runs"_s, n},
            {u"failed"_s, failed[i] * busy / 2}, {u"ms"_s, n * 4200}});
    }
    return days;
}

QJsonArray kindRows()
{
    const char *rows[][3] = {{"shell", "64", "2300"}, {"file", "31", "450"}, {"browser", "18", "12800"},
        {"screenshot", "9", "900"}, {"script", "4", "61000"}};
    QJsonArray out;
    for (const auto &row : rows) {
        // The count is held as text and parsed here. The ok figure drops a tenth, rounded down: 64
        // gives 58, while 9 and 4 stay whole and show no failure.
        const int n = QByteArray(row[1]).toInt();
        out.append(QJsonObject {{u"kind"_s, QString::fromUtf8(row[0])}, {u"n"_s, n}, {u"ok"_s, n - n / 10},
            {u"avg_ms"_s, QByteArray(row[2]).toInt()}});
    }
    return out;
}

// Newest first, 1900 seconds apart: the last of the 25 is 300 + 24 * 1900 = 45900 seconds old. The
// first one's time equals last_ts in fullDashboard's lifetime, so change both offsets together.
QJsonArray recent(double now)
{
    const char *rows[][2]
        = {{"shell", "git pull --rebase origin main"}, {"shell", "npm test -- --watch=false"},
            {"file", "Read ~/projects/site/package.json"}, {"browser", "Open https://status.example.com"},
            {"shell", "docker compose ps"}, {"screenshot", "Screen of the build dashboard"},
            {"shell", "df -h /"}, {"file", "Write ~/notes/release-checklist.md"},
            {"script", "backup-photos.sh --dry-run"}, {"shell", "brew upgrade --quiet"}};
    QJsonArray out;
    for (int i = 0; i < 25; ++i) {
        const auto &row = rows[i % 10];
        // Fails at i = 3, 10, 17 and 24. The cycle of seven does not line up with the ten titles,
        // so the failures fall on different rows.
        const bool ok = i % 7 != 3;
        QJsonObject action {{u"ts"_s, now - 300.0 - 1900.0 * i}, {u"kind"_s, QString::fromUtf8(row[0])},
            {u"title"_s, QString::fromUtf8(row[1])}, {u"ok"_s, ok ? 1 : 0}, {u"ms"_s, 120 + 913 * (i % 9)}};
        // A successful action has no exit_code key at all, rather than a zero.
        if (!ok)
            action.insert(u"exit_code"_s, 1);
        out.append(action);
    }
    return out;
}

// Ages are 3, 26 and 50 hours. The browser entry has no exit_code, so a reader of this list has to
// cope with the key missing.
QJsonArray failures(double now)
{
    return {
        QJsonObject {{u"ts"_s, now - 3 * 3600.0}, {u"kind"_s, u"shell"_s}, {u"title"_s, u"npm run deploy"_s},
            {u"ok"_s, 0}, {u"ms"_s, 48200}, {u"exit_code"_s, 1}},
        QJsonObject {{u"ts"_s, now - 26 * 3600.0}, {u"kind"_s, u"shell"_s},
            {u"title"_s, u"pg_dump shop > /backups/shop.sql"_s}, {u"ok"_s, 0}, {u"ms"_s, 310},
            {u"exit_code"_s, 127}},
        QJsonObject {{u"ts"_s, now - 50 * 3600.0}, {u"kind"_s, u"browser"_s},
            {u"title"_s, u"Sign in to the router page"_s}, {u"ok"_s, 0}, {u"ms"_s, 30000}},
    };
}

QJsonArray memories(double now)
{
    const char *texts[] = {"Projects live in ~/projects; the site is a Next.js app.",
        "Backups go to the NAS at 02:00; the NAS sleeps after midnight.",
        "Dana prefers pnpm over npm for new projects.", "The VPN must be on to reach the staging database.",
        "המחשב הזה משמש גם לעריכת וידאו, אז לא להריץ בנייה כבדה בערב.",
        "Docker Desktop needs 8 GB of memory for the shop stack.", "Photos are under ~/Pictures/Library.",
        "The printer is on 192.168.1.40.", "Time Machine runs hourly to the external disk.",
        "Homebrew is in /opt/homebrew.", "SSH keys are in the keychain, not on disk.",
        "The shop's tests take about four minutes.", "Never restart during a client call (calendar).",
        "The music library syncs with the living-room speaker.", "Disk cleanup: ~/Library/Caches first."};
    QJsonArray out;
    // The bound repeats the number of texts above; a larger one would read past the array. Entry 0
    // is one day old, entry 14 fifteen.
    for (int i = 0; i < 15; ++i)
        out.append(
            QJsonObject {{u"ts"_s, now - 86400.0 * (i + 1)}, {u"text"_s, QString::fromUtf8(texts[i])}});
    return out;
}

QJsonArray skills()
{
    QJsonArray out;
    for (const char *name :
        {"Deploy the shop", "Weekly backup check", "Clean the caches", "Renew certificates"})
        out.append(QJsonObject {{u"name"_s, QString::fromUtf8(name)}});
    return out;
}

// Oldest turn first, unlike recent() and memories(): the first is 660 seconds old and the last 60.
// The row count also has to match the turns figure in fullDashboard.
QJsonArray session(double now)
{
    const char *turns[][2] = {{"user", "Is the shop's test suite green?"},
        {"assistant", "Running the tests now."}, {"assistant", "All 412 tests pass."},
        {"user", "Deploy it to staging then."}, {"assistant", "Deploying: building the image first."},
        {"assistant", "The deploy failed: the registry refused the push (401)."},
        {"user", "Log in to the registry again and retry."}, {"assistant", "Logged in; pushing again."},
        {"assistant", "Staging runs the new build."}, {"user", "תודה! תבדוק גם את הדיסק."},
        {"assistant", "The disk is 91% full: time to clear some space."}};
    QJsonArray out;
    for (int i = 0; i < 11; ++i)
        out.append(QJsonObject {{u"ts"_s, now - 60.0 * (11 - i)}, {u"role"_s, QString::fromUtf8(turns[i][0])},
            {u"text"_s, QString::fromUtf8(turns[i][1])}});
    return out;
}

// The disk's figures as the machine reports them in its facts: texts, as it sends every fact.
void insertDisk(QJsonObject &facts, const world::Computer &computer)
{
    facts.insert(u"disk_free_gb"_s, QString::number(computer.diskFreeGb));
    facts.insert(u"disk_total_gb"_s, QString::number(computer.diskTotalGb));
    facts.insert(u"disk_used_pct"_s, QString::number(std::lround(computer.diskUsedPct())));
}

// Puts the Studio Mac's hardware and facts under whatever id, label and online flag the caller
// passes, so a dashboard made for a test id still describes that Mac.
QJsonObject device(const QString &id, const QString &label, double now, bool online)
{
    const world::Computer &mac = world::studioMac();
    // On mains and charging, as the watcher's check of it says.
    QJsonObject facts {{u"battery"_s, QString::number(mac.batteryPct)}, {u"load"_s, u"1.42"_s},
        {u"power"_s, mac.charging ? u"ac"_s : u"battery"_s}, {u"uptime_s"_s, mac.uptimeS},
        {u"tools"_s, QJsonArray {u"git"_s, u"node"_s, u"python3"_s, u"docker"_s, u"brew"_s}},
        {u"_ts"_s, qint64(now) - 120}};
    insertDisk(facts, mac);
    return {{u"id"_s, id}, {u"label"_s, label}, {u"os"_s, mac.os}, {u"model"_s, mac.model},
        {u"cpu"_s, mac.cpu}, {u"arch"_s, mac.arch}, {u"host"_s, u"studio.local"_s},
        {u"ssh_user"_s, u"dana"_s}, {u"cores"_s, mac.cores}, {u"ram_gb"_s, mac.memoryGb}, {u"shell"_s, 1},
        {u"online"_s, online}, {u"role"_s, u"main"_s}, {u"transport"_s, u"ssh"_s}, {u"last_seen"_s, now - 30},
        {u"enrolled_at"_s, now - 41 * 86400.0}, {u"facts"_s, facts}};
}

// Takes the full record for its work and lists, then replaces the machine's description. Fields
// not set here, such as transport, ssh_user and enrolled_at, keep the values device() gave them.
QJsonObject homeServer(double now)
{
    const world::Computer &home = world::homeServer();
    QJsonObject record = fullDashboard(home.id, home.label, now);
    // toObject() gives a copy: the changes reach the record when it is inserted again below.
    QJsonObject machine = record.value(u"device"_s).toObject();
    machine.insert(u"os"_s, home.os);
    machine.insert(u"model"_s, home.model);
    machine.insert(u"cpu"_s, home.cpu);
    machine.insert(u"arch"_s, home.arch);
    machine.insert(u"host"_s, u"192.168.1.20"_s);
    machine.insert(u"cores"_s, home.cores);
    machine.insert(u"ram_gb"_s, home.memoryGb);
    machine.insert(u"role"_s, u"deployment"_s);
    machine.insert(u"last_seen"_s, now - 95);
    // A server on mains power has no battery.
    QJsonObject facts {{u"load"_s, u"0.31"_s}, {u"power"_s, u"ac"_s}, {u"uptime_s"_s, home.uptimeS},
        {u"tools"_s, QJsonArray {u"git"_s, u"docker"_s}}, {u"_ts"_s, qint64(now) - 600}};
    insertDisk(facts, home);
    // Replaces the whole facts object; merging would leave the Mac's battery figure in place.
    machine.insert(u"facts"_s, facts);
    record.insert(u"device"_s, machine);
    record.insert(u"busiest_hour"_s, 3);
    return record;
}

// An office machine that only takes actions it fetches itself, offline now, with a little work.
QJsonObject officePc(double now)
{
    const world::Computer &office = world::officePc();
    const QJsonObject machine {{u"id"_s, office.id}, {u"label"_s, office.label}, {u"os"_s, office.os},
        {u"model"_s, office.model}, {u"cpu"_s, office.cpu}, {u"arch"_s, office.arch},
        {u"cores"_s, office.cores}, {u"ram_gb"_s, office.memoryGb}, {u"online"_s, false},
        {u"role"_s, u"development"_s}, {u"transport"_s, u"pull"_s}, {u"last_seen"_s, now - 3 * 3600.0},
        {u"enrolled_at"_s, now - 9 * 86400.0}};
    QJsonArray days = history(now, 1);
    return {{u"device"_s, machine},
        {u"work"_s, QJsonObject {{u"today"_s, 0}, {u"week"_s, 6}, {u"avg_ms"_s, 850}}}, {u"memories"_s, 0},
        {u"skills"_s, 0}, {u"history"_s, days}};
}

Reply dashboard(const QByteArray &body, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    return Reply::page(body, seen.header("x-qv-have"));
}

} // namespace

QJsonObject fullDashboard(const QString &id, const QString &label, double now)
{
    // Whole seconds keep the derived ages free of fractions: 1000.7 becomes 1000, so last_seen is
    // 970.
    now = std::floor(now);
    const QJsonObject work {{u"today"_s, 9}, {u"week"_s, 71}, {u"avg_ms"_s, 2340}, {u"success_rate"_s, 93}};
    // first_ts lies 41 days back, like enrolled_at in device(), so the machine's work starts when
    // it was enrolled.
    const QJsonObject lifetime {{u"events"_s, 1843}, {u"busy_ms"_s, qint64(3600) * 1000 * 27 + 1999},
        {u"first_ts"_s, qint64(now) - 41 * 86400}, {u"last_ts"_s, qint64(now) - 300}};
    return {{u"device"_s, device(id, label, now, true)}, {u"work"_s, work}, {u"memories"_s, 240},
        {u"skills"_s, 4}, {u"turns"_s, 11}, {u"busiest_hour"_s, 14}, {u"lifetime"_s, lifetime},
        {u"history"_s, history(now, 2)}, {u"kinds"_s, kindRows()}, {u"recent"_s, recent(now)},
        {u"failures"_s, failures(now)}, {u"memory_list"_s, memories(now)}, {u"skill_list"_s, skills()},
        {u"session"_s, session(now)}};
}

QJsonObject sparseDashboard(const QString &id)
{
    return {{u"device"_s, QJsonObject {{u"id"_s, id}}}};
}

void lodestarDeviceRoutes(Standin &standin, const Standin::Demo &demo)
{
    const QString owner = demo.owner;
    const double now = std::floor(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    // The home and office paths use written-out ids while their records take the id from the demo
    // world. The two must stay equal, or a dashboard would answer under a path other than its own
    // id.
    const QList<std::pair<QString, QJsonObject>> owned {
        {world::studioMac().id, fullDashboard(world::studioMac().id, world::studioMac().label, now)},
        {u"linux-home"_s, homeServer(now)},
        {u"win-office"_s, officePc(now)},
        {u"mac-air"_s, sparseDashboard(u"mac-air"_s)},
        {u"linux-lab"_s, sparseDashboard(u"linux-lab"_s)},
    };
    // The owner's machines are the owner's; a test's dashboard (setDashboard) is anyone's.
    for (const auto &[id, record] : owned) {
        const QByteArray body = compactJson(record);
        // Captures copies of the owner's name and the bytes, since the loop's variables are gone
        // when a request comes. Another user gets 404 whatever the method; the owner goes on to
        // the method check in dashboard().
        standin.route(pathOf(id), [owner, body](const Seen &seen) {
            if (seen.user != owner)
                return Reply::failure(404, u"not_found"_s, u"No such machine."_s);
            return dashboard(body, seen);
        });
    }
}

// Keeps a serialised copy, so changing `record` afterwards has no effect.
void setDashboard(Standin &standin, const QString &id, const QJsonObject &record)
{
    const QString path = pathOf(id);
    const QByteArray body = compactJson(record);
    standin.state<DashboardState>().shared.insert(path, body);
    // Looks the body up on each request, so a second call for the same id changes what an already
    // registered handler answers.
    standin.route(path, [&standin, path](const Seen &seen) {
        return dashboard(standin.state<DashboardState>().shared.value(path), seen);
    });
}

} // namespace standin
