/*
 * Packs a run's measurements into JSON and reads the memory, system and machine values from Linux.
 * Readings that fail give a neutral value, 0, 0.0.0 or an empty string, instead of an error.
 */
#include "run_note.h"

#include <QFile>

#include <cmath>
#include <sys/utsname.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

qint64 nearest(double seconds)
{
    return qint64(std::round(std::max(0.0, seconds))); // halves away from zero
}

} // namespace

QJsonObject RunNote::encode() const
{
    // With mainStall 4.6 and worstStall 2, both stall fields become 5, so the worst is never below
    // the main one. Uptime is cut, so 59.9 gives 59.
    return {
        {u"surface"_s, surface},
        {u"foreground"_s, foreground},
        {u"main_stall_s"_s, nearest(mainStall)},
        {u"worst_stall_s"_s, nearest(std::max(worstStall, mainStall))},
        {u"uptime_s"_s, qint64(std::floor(std::max(0.0, uptime)))},
        {u"memory_mb"_s, memory / (1024 * 1024)},
        {u"os"_s, os},
        {u"device"_s, device},
        {u"build"_s, build},
    };
}

qint64 RunNote::memoryFootprint()
{
    // The resident set is the nearest Linux has to a task's physical footprint.
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readLine(256).simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    bool ok = false;
    // The second field counts resident pages, not bytes: 25600 pages of 4096 bytes give 104857600.
    const qint64 pages = fields.at(1).toLongLong(&ok);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return ok && pageSize > 0 ? pages * pageSize : 0;
}

QString RunNote::systemVersion()
{
    utsname names {};
    if (::uname(&names) != 0)
        return u"0.0.0"_s;
    // "6.1.0-18-amd64" → 6.1.0; missing parts count as 0. Read by hand: a regular expression
    // would be compiled for this one string on every start.
    const QString release = QString::fromUtf8(names.release);
    const auto digit = [&release](qsizetype at) {
        return at < release.size() && release.at(at) >= u'0' && release.at(at) <= u'9';
    };
    QStringList parts;
    qsizetype at = 0;
    bool going = true;
    // Once a part is missing, going stays false and the rest become 0: "6.1-rc3" yields 6 and 1,
    // stops at the hyphen and gives 6.1.0. A dot counts only with a digit after it.
    for (int i = 0; i < 3; ++i) {
        if (going && i > 0) {
            going = at < release.size() && release.at(at) == u'.' && digit(at + 1);
            at += going ? 1 : 0;
        }
        qsizetype end = at;
        while (going && digit(end))
            ++end;
        going = going && end > at;
        parts.append(going ? QString::number(release.mid(at, end - at).toLongLong()) : u"0"_s);
        at = end;
    }
    return parts.join(u'.');
}

QString RunNote::machine()
{
    utsname names {};
    return ::uname(&names) == 0 ? QString::fromUtf8(names.machine) : QString();
}
