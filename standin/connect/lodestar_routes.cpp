/*
 * Keeps a list of machines per user in LodestarState and answers the fleet, enrolment, status and
 * probe requests from it. enrol() appends a machine that is offline and not enrolled; repeated
 * status polls then check it in, and until that happens its plain dashboard is a 404 and an
 * ordinary probe says it is offline. The lists are created by fleetOf() on first use, so the
 * handlers go through it rather than read the hash. The hooks at the end change how soon a machine
 * checks in and which id the next one gets.
 */
#include "standin/connect/lodestar_routes.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

#include "standin/demo_world.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace {

using Seen = Standin::Seen;

constexpr QStringView machinesPrefix = u"webapi/lodestar/machines/";
constexpr QStringView devicesPrefix = u"webapi/lodestar/devices/";
constexpr QStringView statusSuffix = u"/status";
constexpr QStringView probeSuffix = u"/probe";

// demoFleet() fills this by position, so a new field belongs at the end, or the rows there have to
// change with it.
struct Machine
{
    QString id;
    QString label;
    QString platform; // mac, windows or linux
    QString os;
    QString role; // empty: none sent
    bool online = false;
    bool enrolled = false;
    double lastSeen = 0; // seconds since 1970; 0: never seen
    int polls = 0; // status polls since it was registered
    bool checkedIn = false;
    bool told = false; // a test said it checks in at its next poll
};

// One counter, threshold and next id serve all users; the fleets are separate.
struct LodestarState
{
    QHash<QString, QList<Machine>> fleets;
    int checkInPolls = 3;
    int made = 0;
    QString nextId;
};

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// The owner's computers. Ages are fixed when the fleet is first read, so an unchanged fleet
// answers with the same body (and digest) on every poll.
QList<Machine> demoFleet()
{
    const double at = std::floor(now());
    const world::Computer &mac = world::studioMac();
    const world::Computer &office = world::officePc();
    const world::Computer &home = world::homeServer();
    return {
        {mac.id, mac.label, u"mac"_s, mac.os, u"main"_s, true, true, at - 30, 0, true, false},
        {office.id, office.label, u"windows"_s, office.os, u"development"_s, false, true, at - 3 * 3600, 0,
            true, false},
        {home.id, home.label, u"linux"_s, home.os, u"deployment"_s, true, true, at - 95, 0, true, false},
        {u"mac-air"_s, u"MacBook Air"_s, u"mac"_s, u"macOS 14.6"_s, {}, false, true, at - 2 * 86400, 0, true,
            false},
        {u"linux-lab"_s, {}, u"linux"_s, u"Debian 12"_s, {}, false, false, 0, 0, false, false},
    };
}

// The user's list, made on first access: the demo machines for the owner, an empty list for anyone
// else. The reference points into the hash and adding another user may move its entries, so use it
// at once and don't store it.
QList<Machine> &fleetOf(Standin &standin, const QString &owner, const QString &user)
{
    auto &fleets = standin.state<LodestarState>().fleets;
    auto found = fleets.find(user);
    if (found == fleets.end())
        found = fleets.insert(user, user == owner ? demoFleet() : QList<Machine> {});
    return *found;
}

// Gives the first match or null. The pointer is into the list, so appending or removing machines
// can invalidate it.
Machine *machineOf(QList<Machine> &fleet, const QString &id)
{
    const auto found
        = std::find_if(fleet.begin(), fleet.end(), [&id](const Machine &m) { return m.id == id; });
    return found == fleet.end() ? nullptr : &*found;
}

QJsonObject machineJson(const Machine &machine)
{
    QJsonObject out {{u"id"_s, machine.id}, {u"label"_s, machine.label}, {u"os"_s, machine.os},
        {u"online"_s, machine.online}, {u"enrolled"_s, machine.enrolled}};
    // An absent key stands for no role, and below for a machine not seen yet; a zero last_seen
    // would read as 1970.
    if (!machine.role.isEmpty())
        out.insert(u"role"_s, machine.role);
    if (machine.lastSeen > 0)
        out.insert(u"last_seen"_s, machine.lastSeen);
    return out;
}

Reply fleet(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    QJsonArray devices;
    // Machines that have not checked in are listed too, with the newest enrolment last.
    for (const Machine &machine : fleetOf(standin, owner, seen.user))
        devices.append(machineJson(machine));
    return Reply::page(compactJson({{u"devices"_s, devices}}), seen.header("x-qv-have"));
}

Reply badMachineBody(const QString &detail)
{
    return Reply::failure(400, u"bad request"_s, detail);
}

QString osOf(const QString &platform)
{
    if (platform == u"mac"_s)
        return u"macOS"_s;
    if (platform == u"windows"_s)
        return u"Windows"_s;
    return u"Linux"_s;
}

// A one-line install command holding a fresh enrolment key.
QString commandFor(const Standin &standin, const QString &platform)
{
    QString key = u"lsk_"_s;
    // Four 64-bit numbers as hex. Padding keeps leading zeros, so ff becomes 00000000000000ff and
    // the key has 64 digits after its prefix. It goes into the command and is not stored on the
    // machine.
    for (int i = 0; i < 4; ++i)
        key += QString::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, u'0');
    const QString base = standin.base().toString();
    if (platform == u"windows"_s)
        return u"$env:LODESTAR_KEY='"_s + key + u"'; irm "_s + base + u"/lodestar/install.ps1 | iex"_s;
    return u"curl -fsSL "_s + base + u"/lodestar/install.sh | LODESTAR_KEY="_s + key + u" sh"_s;
}

// The checks run before the state changes, so a refused request uses up neither a number nor the
// id set by a test.
Reply enrol(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body)
        return badMachineBody(u"The body must be a JSON object."_s);
    const QString label = body->value(u"label"_s).toString().trimmed();
    const QString platform = body->value(u"platform"_s).toString();
    if (label.isEmpty())
        return badMachineBody(u"Give the machine a name."_s);
    if (platform != u"mac"_s && platform != u"windows"_s && platform != u"linux"_s)
        return badMachineBody(u"platform is mac, windows or linux."_s);
    // Two whole names, in upper or lower case, script a refusal: "Full" gives 403 and "crash"
    // below gives 500 with an empty body, while "full house" is enrolled normally.
    if (label.compare(u"full"_s, Qt::CaseInsensitive) == 0)
        return Reply::failure(403, u"forbidden"_s, u"Your plan allows no more machines."_s);
    if (label.compare(u"crash"_s, Qt::CaseInsensitive) == 0)
        return {500, "text/plain", {}, {}, false};
    LodestarState &state = standin.state<LodestarState>();
    Machine made;
    // The counter is raised before use, giving m-0001, then m-0002; it pads to four digits and
    // grows beyond them. An id set by a test leaves it unchanged.
    made.id = state.nextId.isEmpty() ? u"m-%1"_s.arg(++state.made, 4, 10, QChar(u'0')) : state.nextId;
    // Good for one enrolment: otherwise the same user's next machine would replace this one.
    state.nextId.clear();
    made.label = label;
    made.platform = platform;
    made.os = osOf(platform);
    QList<Machine> &fleet = fleetOf(standin, owner, seen.user);
    // A test may reuse an id. The old entry has to go, since machineOf() returns the first match
    // and would hide the new machine behind it.
    fleet.removeIf([&made](const Machine &m) { return m.id == made.id; });
    fleet.append(made);
    const QJsonObject device {{u"id"_s, made.id}, {u"label"_s, made.label}, {u"platform"_s, platform}};
    return Reply::json(200, {{u"device"_s, device}, {u"command"_s, commandFor(standin, platform)}});
}

Reply noSuchMachine()
{
    return Reply::failure(404, u"not_found"_s, u"No such machine."_s);
}

// The id between a prefix and a suffix, escapes decoded; nothing when the path has another shape.
std::optional<QString> idBetween(const QString &path, QStringView prefix, QStringView suffix)
{
    const QStringView view(path);
    // The length check rejects an empty id and a slash shared by prefix and suffix:
    // "webapi/lodestar/machines/status" has 31 characters, under 25 + 7, though it passes both
    // other tests.
    if (!view.startsWith(prefix) || !view.endsWith(suffix) || view.size() <= prefix.size() + suffix.size())
        return std::nullopt;
    return QUrl::fromPercentEncoding(view.mid(prefix.size()).chopped(suffix.size()).toUtf8());
}

Reply status(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const std::optional<QString> id = idBetween(seen.path, machinesPrefix, statusSuffix);
    Machine *machine = id ? machineOf(fleetOf(standin, owner, seen.user), *id) : nullptr;
    if (!machine)
        return noSuchMachine();
    // Raised before the test, so with the default of 3 the third poll checks the machine in.
    ++machine->polls;
    if (!machine->checkedIn
        && (machine->told || machine->polls >= standin.state<LodestarState>().checkInPolls)) {
        machine->checkedIn = true;
        machine->enrolled = true;
        machine->online = true;
        machine->lastSeen = std::floor(now());
        // Replaces a more exact name: the lab machine goes from Debian 12 to Linux here.
        machine->os = osOf(machine->platform);
    }
    return Reply::page(compactJson({{u"connected"_s, machine->checkedIn}}), seen.header("x-qv-have"));
}

// The Linux branch sends its figures as text and the other two as numbers, so a reader has to
// accept both.
QJsonObject factsOf(const Machine &machine)
{
    if (machine.platform == u"mac"_s)
        return {{u"os"_s, u"macOS 15.2 (24C101)"_s}, {u"model"_s, u"MacBook Pro (14-inch, 2023)"_s},
            {u"cpu"_s, u"Apple M3 Pro"_s}, {u"cores"_s, 12}, {u"ram_gb"_s, 36}, {u"disk_free_gb"_s, 412.5},
            {u"disk_total_gb"_s, 1000}, {u"user"_s, u"dana"_s}};
    if (machine.platform == u"windows"_s)
        return {{u"os"_s, u"Windows 11 Pro 23H2"_s}, {u"model"_s, u"OptiPlex 7010"_s},
            {u"cpu"_s, u"Intel Core i7-13700"_s}, {u"cores"_s, 16}, {u"ram_gb"_s, 32},
            {u"disk_free_gb"_s, 220}, {u"disk_total_gb"_s, 512}, {u"user"_s, u"DANA-PC\\dana"_s}};
    // A home-built box reports no model.
    return {{u"os"_s, u"Ubuntu 24.04.1 LTS"_s}, {u"model"_s, u"-"_s}, {u"cpu"_s, u"AMD Ryzen 7 5800U"_s},
        {u"cores"_s, u"8"_s}, {u"ram_gb"_s, u"16"_s}, {u"disk_free_gb"_s, u"88.2"_s},
        {u"disk_total_gb"_s, u"250"_s}, {u"user"_s, u"dana"_s}};
}

// The dashboard of a machine that has none of its own (one enrolled during the session): the
// device as the fleet knows it, with nothing done on it yet.
Reply plainDashboard(Standin &standin, const QString &owner, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const std::optional<QString> id = idBetween(seen.path, devicesPrefix, u"");
    const Machine *machine = id ? machineOf(fleetOf(standin, owner, seen.user), *id) : nullptr;
    // A machine still waiting to check in gets the same 404 as an unknown one.
    if (!machine || !machine->enrolled)
        return noSuchMachine();
    QJsonObject device {{u"id"_s, machine->id}, {u"label"_s, machine->label}, {u"os"_s, machine->os},
        {u"online"_s, machine->online}};
    if (machine->lastSeen > 0)
        device.insert(u"last_seen"_s, machine->lastSeen);
    return Reply::json(200, {{u"device"_s, device}});
}

// Handles what arrives under the devices wildcard: a path without the probe ending goes to
// plainDashboard(), which wants GET, so the POST check has to come after that choice.
Reply probe(Standin &standin, const QString &owner, const Seen &seen)
{
    const std::optional<QString> id = idBetween(seen.path, devicesPrefix, probeSuffix);
    if (!id)
        return plainDashboard(standin, owner, seen);
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const Machine *machine = machineOf(fleetOf(standin, owner, seen.user), *id);
    if (!machine)
        return noSuchMachine();
    // Words in the name script failures. The first hit wins, so "Mute gateway" gives 502, and they
    // are tested before the online flag so that an offline machine can show them too.
    const QString label = machine->label.toLower();
    if (label.contains(u"gateway"_s))
        return {502, "text/html", "<html><body><h1>502 Bad Gateway</h1></body></html>\n", {}, false};
    if (label.contains(u"garbled"_s))
        return {200, "text/plain", "agent: ok\n", {}, false};
    if (label.contains(u"mute"_s))
        return Reply::json(200, {{u"ok"_s, false}});
    if (label.contains(u"silent"_s))
        return Reply::json(
            200, {{u"ok"_s, false}, {u"error"_s, u"The agent did not answer within 30 seconds."_s}});
    if (!machine->online)
        return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"The machine is offline."_s}});
    return Reply::json(200, {{u"ok"_s, true}, {u"facts"_s, factsOf(*machine)}});
}

} // namespace

QList<FleetMachine> fleetMachines(Standin &standin, const QString &owner, const QString &user)
{
    QList<FleetMachine> out;
    // Going through fleetOf() means this call can create the list, which fixes the ages of the
    // demo machines.
    for (const Machine &machine : fleetOf(standin, owner, user))
        out.append({machine.id, machine.label, machine.platform, machine.os, machine.online, machine.enrolled,
            machine.lastSeen});
    return out;
}

void lodestarRoutes(Standin &standin, const Standin::Demo &demo)
{
    const QString owner = demo.owner;
    standin.route(u"webapi/lodestar/fleet"_s,
        [&standin, owner](const Seen &seen) { return fleet(standin, owner, seen); });
    standin.route(u"webapi/lodestar/machines"_s,
        [&standin, owner](const Seen &seen) { return enrol(standin, owner, seen); });
    standin.route(machinesPrefix.toString() + u'*',
        [&standin, owner](const Seen &seen) { return status(standin, owner, seen); });
    standin.route(devicesPrefix.toString() + u'*',
        [&standin, owner](const Seen &seen) { return probe(standin, owner, seen); });
}

void checkIn(Standin &standin, const QString &user, const QString &id)
{
    auto &fleets = standin.state<LodestarState>().fleets;
    const auto fleet = fleets.find(user);
    // Does not create a fleet: a user without one is ignored, as is an unknown id below. The flag
    // is acted on by the next status() poll.
    if (fleet == fleets.end())
        return;
    if (Machine *machine = machineOf(*fleet, id))
        machine->told = true;
}

void setCheckInPolls(Standin &standin, int polls)
{
    // Negative values become 0, which acts like 1 because a poll is counted before the comparison.
    // A change also applies to machines already waiting.
    standin.state<LodestarState>().checkInPolls = std::max(polls, 0);
}

void setNextMachineId(Standin &standin, const QString &id)
{
    // An empty id returns naming to the counter.
    standin.state<LodestarState>().nextId = id;
}

} // namespace standin
