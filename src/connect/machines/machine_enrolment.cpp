/*
 * Takes a new machine from the form through installation to a first test. create() posts the name
 * and platform, adopt() keeps the returned command and device id and starts polling, and the first
 * positive poll moves to the test step and probes the machine. The requests run in coroutines that
 * hold the object through a QPointer and look at it again after waiting, since it may be destroyed
 * meanwhile. A stop source ends the polling, and tickets discard the results of superseded tests.
 * Views learn of new state through changed().
 */
#include "connect/machines/machine_enrolment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonValue>

#include <cmath>

#include "core/clock.h"
#include "core/lang.h"
#include "net/api.h"
#include "net/path_segment.h"

using namespace Qt::StringLiterals;

namespace {

const QString createPath = u"webapi/lodestar/machines"_s;
constexpr double checkInPollEvery = 3; // seconds between check-in polls

QString noAnswer()
{
    return L::t(u"המחשב לא ענה."_s, u"The machine did not answer."_s, u"Машина не ответила."_s);
}

// A fact as text: numbers in their plain decimal form; a value that is neither text nor number
// reads as missing, except a flag, which reads as its word.
QString factText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    if (!value.isDouble())
        return {};
    const double number = value.toDouble();
    // Below 2 to the 53rd a double holds whole numbers exactly, so 16.0 can be printed as "16"
    // through an integer; 15.5 takes the line below and stays "15.5".
    if (std::trunc(number) == number && std::abs(number) < 9007199254740992.0)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Blanks and tabs only: a line break inside a reported value stays.
QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString devicePath(const QString &prefix, const QString &deviceId, const QString &suffix)
{
    // An id that cannot be a path segment yields an empty path, which waitForCheckIn() and
    // runTest() take as a reason to send nothing.
    const std::optional<QString> segment = pathSegment(deviceId);
    return segment ? prefix + *segment + suffix : QString();
}

} // namespace

namespace {

struct Device
{
    QString id;

    static constexpr const char *decodeName = "Device";
    static Device decode(const Json &json)
    {
        Fields<Device> f(json);
        return {f.req<QString>(u"id"_s)};
    }
};

} // namespace

MachineEnrolment::Added MachineEnrolment::Added::decode(const Json &json)
{
    Fields<Added> f(json);
    Added added;
    added.deviceId = f.req<Device>(u"device"_s).id;
    added.command = f.req<QString>(u"command"_s);
    // An id that cannot stand in a path would leave the install step waiting for a check-in
    // that can never be asked about: such a reply is as useless as one without an id.
    if (added.deviceId.isEmpty() || !pathSegment(added.deviceId)) {
        // The error carries the position of the offending field: from an empty starting path the
        // text reads "device.id names no machine".
        QStringList path = json.path();
        path << u"device"_s << u"id"_s;
        throw Decode::Error(
            Decode::Error::Kind::Other, path, u"String"_s, path.join(u'.') + u" names no machine"_s);
    }
    return added;
}

MachineEnrolment::Status MachineEnrolment::Status::decode(const Json &json)
{
    Fields<Status> f(json);
    return {f.lax<bool>(u"connected"_s)};
}

MachineEnrolment::MachineEnrolment(QObject *parent)
    : QObject(parent)
{ }

MachineEnrolment::~MachineEnrolment()
{
    m_stop.request_stop();
}

QString MachineEnrolment::display() const
{
    const QString trimmed = m_name.trimmed();
    return trimmed.isEmpty() ? m_kind.namePlaceholder() : trimmed;
}

bool MachineEnrolment::canCreate() const
{
    return !m_creating && !m_name.trimmed().isEmpty();
}

void MachineEnrolment::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void MachineEnrolment::setKind(MachineKind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void MachineEnrolment::create()
{
    const QString label = m_name.trimmed();
    // Checked here as well as in canCreate(), with the step added: a second call during the
    // request or after it succeeded would register another machine.
    if (label.isEmpty() || m_creating || m_step != Step::Form)
        return;
    m_creating = true;
    m_failure.clear();
    Q_EMIT changed();
    // Called back only while the enrolment lives; the request itself runs to its end regardless.
    QCoro::connect(send(this, label, m_kind.raw()), this, [] {});
}

// The arguments are taken by value because the coroutine outlives the call that started it;
// references could dangle once it suspends.
QCoro::Task<> MachineEnrolment::send(QPointer<MachineEnrolment> self, QString label, QString platform)
{
    QJsonObject body;
    body.insert(u"label"_s, label);
    body.insert(u"platform"_s, platform);
    std::shared_ptr<const Added> added;
    std::exception_ptr error;
    try {
        added = co_await API::postAs<Added>(createPath, body);
    } catch (...) {
        error = std::current_exception();
    }
    // This test must come before any use of the object. The error is kept until here so that both
    // outcomes pass through it and clear the creating flag, which lets a failed form be sent
    // again.
    if (!self)
        co_return;
    self->m_creating = false;
    if (error)
        self->fail(error);
    else
        self->adopt(*added);
}

void MachineEnrolment::fail(const std::exception_ptr &error)
{
    // A reply of the wrong shape reads as such: the machine may well be registered, so "cannot
    // reach" would mislead.
    m_failure = Say::failure(error).value_or(QString());
    Q_EMIT changed();
}

void MachineEnrolment::adopt(const Added &added)
{
    m_command = added.command;
    m_deviceId = added.deviceId;
    m_step = Step::Install;
    Q_EMIT changed();
    // A stop source cannot be reset once stopped, so the old loop is told to end and the new one
    // gets a token from a fresh source.
    m_stop.request_stop();
    m_stop = std::stop_source();
    QCoro::connect(waitForCheckIn(this, statusPath(m_deviceId), m_stop.get_token()), this, [] {});
}

QCoro::Task<> MachineEnrolment::waitForCheckIn(
    QPointer<MachineEnrolment> self, QString path, std::stop_token stop)
{
    if (path.isEmpty())
        co_return;
    // There is no limit on the number of polls: the loop runs until the machine checks in, a stop
    // is requested or the object is gone.
    while (!stop.stop_requested()) {
        bool connected = false;
        try {
            const API::Typed<Status> status = co_await API::page<Status>(path);
            connected = status.value && status.value->connected;
        } catch (...) {
            // A failed poll is not news: the next one follows.
        }
        // Looked at again because both may have changed during the request; an answer that arrives
        // after stop() must not move the step.
        if (!self || stop.stop_requested())
            co_return;
        if (connected) {
            // No signal is sent here: runTest() emits changed() once the new step and the emptied
            // test are both in place. Its path cannot be empty, as Added::decode has refused ids
            // that give none.
            self->m_connected = true;
            self->m_step = Step::Test;
            self->runTest();
            co_return;
        }
        // The pause starts after the answer, so a request that takes 1 second puts polls 4 seconds
        // apart.
        co_await Clock::shared().sleep(checkInPollEvery);
        if (!self)
            co_return;
    }
}

void MachineEnrolment::runTest()
{
    const QString path = probePath(m_deviceId);
    if (path.isEmpty())
        return;
    // The previous result is dropped before the signal, so a repeated test does not show the old
    // outcome while it runs. The ticket taken next makes an earlier probe still under way stale.
    m_test = Test {};
    const NewestStamp::Ticket ticket = m_tests.next();
    Q_EMIT changed();
    QCoro::connect(probe(this, path, ticket), this, [] {});
}

QCoro::Task<> MachineEnrolment::probe(
    QPointer<MachineEnrolment> self, QString path, NewestStamp::Ticket ticket)
{
    QJsonObject empty;
    QJsonObject reply;
    std::exception_ptr error;
    try {
        reply = co_await API::post(path, empty);
    } catch (...) {
        error = std::current_exception();
    }
    if (self)
        self->finishTest(ticket, reply, error);
}

void MachineEnrolment::finishTest(
    NewestStamp::Ticket ticket, const QJsonObject &reply, const std::exception_ptr &error)
{
    if (!m_tests.isNewest(ticket))
        return; // a newer test is under way
    Test test;
    // Failure is the starting point, and one branch below turns it into a pass, so an unexpected
    // reply counts as failed.
    test.state = Test::State::Failed;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const API::Failed &refusal) {
            // The edge proxy's own failure: the check never reached the machine.
            test.message = refusal.unreachable() ? Say::cannotReach() : refusal.text();
        } catch (...) {
            test.message = Say::failure(std::current_exception()).value_or(QString());
        }
    } else if (reply.value(u"ok"_s) == QJsonValue(true)) {
        // Reached when "ok" is the JSON value true; a 1 or the text "true" goes to the failure
        // branch. A reply without a facts object still passes, with no rows.
        const QJsonValue facts = reply.value(u"facts"_s);
        test.state = Test::State::Passed;
        test.rows = readable(facts.isObject() ? facts.toObject() : QJsonObject());
    } else {
        const QJsonValue reason = reply.value(u"error"_s);
        test.message = reason.isString() && !reason.toString().isEmpty() ? reason.toString() : noAnswer();
    }
    m_test = test;
    Q_EMIT changed();
}

void MachineEnrolment::copy()
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_command);
    m_copied = true;
    Q_EMIT changed();
}

void MachineEnrolment::stop()
{
    // This interrupts neither a request nor a pause in progress; the loop ends at its next check.
    // Creation and probes do not look at this token.
    m_stop.request_stop();
}

QList<std::pair<QString, QString>> MachineEnrolment::readable(const QJsonObject &facts)
{
    // A missing key, a null and a lone "-" all come out empty, and the rows below are skipped on
    // empty.
    const auto value = [&facts](const QString &key) -> QString {
        if (!facts.contains(key))
            return {};
        const QString text = factText(facts.value(key));
        return text == u"-"_s ? QString() : trimmedBlanks(text);
    };
    QList<std::pair<QString, QString>> rows;
    const QString os = value(u"os"_s);
    if (!os.isEmpty())
        rows.append({L::t(u"מערכת"_s, u"System"_s, u"Система"_s), os});
    const QString model = value(u"model"_s);
    if (!model.isEmpty())
        rows.append({L::t(u"דגם"_s, u"Model"_s, u"Модель"_s), model});
    const QString cpu = value(u"cpu"_s);
    const QString cores = value(u"cores"_s);
    // Either half is enough for the row: with both it reads like "X1 · 8 cores", with one there is
    // no separator.
    if (!cpu.isEmpty() || !cores.isEmpty()) {
        QStringList parts;
        if (!cpu.isEmpty())
            parts.append(cpu);
        if (!cores.isEmpty())
            parts.append(L::t(cores + u" ליבות"_s, cores + u" cores"_s, u"ядер: "_s + cores));
        rows.append({L::t(u"מעבד"_s, u"Processor"_s, u"Процессор"_s), parts.join(u" · "_s)});
    }
    const QString ram = value(u"ram_gb"_s);
    // A reported 0 is treated as unknown memory, whether it came as a number or as text.
    if (!ram.isEmpty() && ram != u"0"_s)
        rows.append({L::t(u"זיכרון"_s, u"Memory"_s, u"Память"_s), ram + u" GB"_s});
    const QString free = value(u"disk_free_gb"_s);
    const QString total = value(u"disk_total_gb"_s);
    if (!free.isEmpty() && !total.isEmpty())
        rows.append({L::t(u"דיסק"_s, u"Disk"_s, u"Диск"_s),
            L::t(free + u" GB פנויים מתוך "_s + total, free + u" GB free of "_s + total,
                u"свободно "_s + free + u" из "_s + total + u" GB"_s)});
    const QString user = value(u"user"_s);
    if (!user.isEmpty())
        rows.append({L::t(u"משתמש"_s, u"User"_s, u"Пользователь"_s), user});
    return rows;
}

QString MachineEnrolment::statusPath(const QString &deviceId)
{
    return devicePath(u"webapi/lodestar/machines/"_s, deviceId, u"/status"_s);
}

QString MachineEnrolment::probePath(const QString &deviceId)
{
    return devicePath(u"webapi/lodestar/devices/"_s, deviceId, u"/probe"_s);
}
