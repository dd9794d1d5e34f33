/*
 * Turns the raw words of the records into what the page shows: an icon, a tone, a translated word,
 * a section's title and the colours of its sky. Apart from the platform's prefix, words are
 * compared exactly, and one that is not listed falls through to the last return of its function
 * instead of failing. Nothing is cached here: L::t and the current skin are asked again on each
 * call.
 */
#include <QColor>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "watcher/records/cyber_phrases.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

QString CyberMachine::icon() const
{
    // The kind is tested ahead of the platform, so a phone keeps its icon whatever platform it
    // reports.
    if (kind == u"phone")
        return u"iphone"_s;
    const QString family = platform.toLower();
    // A prefix test on lowered text: "Windows 11" gives the pc, while "darwin", which merely
    // contains "win", goes on to the laptop.
    if (family.startsWith(u"win"))
        return u"pc"_s;
    if (family.startsWith(u"linux"))
        return u"terminal"_s;
    return u"laptopcomputer"_s;
}

Tone CyberMachine::tone() const
{
    // Faint at once for a machine that is offline and was never checked. One that is offline but
    // has a check goes on, and keeps the colour of its last verdict.
    if (!online && !lastCheck)
        return Skins::current().faint;
    const QString status = lastCheck ? lastCheck->status : QString();
    if (status == u"healthy")
        return Ink::green();
    if (status == u"attention")
        return Ink::amber();
    if (status == u"urgent")
        return Ink::red();
    if (status == u"failed")
        return Ink::pink();
    // Reached without a check, or with a status not listed above: offline is faint, online is
    // light blue.
    if (!online)
        return Skins::current().faint;
    const QColor lightBlue = QColor::fromRgb(125, 211, 252);
    return Tone(lightBlue, lightBlue);
}

QList<CyberFinding> CyberMachine::openFindings() const
{
    QList<CyberFinding> open;
    if (!lastCheck)
        return open;
    // A finding is dropped only when it has a fix and that fix is ok, so one whose fix failed
    // stays open. The check's order is kept.
    for (const CyberFinding &finding : lastCheck->findings) {
        if (!(finding.fix && finding.fix->ok))
            open.append(finding);
    }
    return open;
}

QString CyberFinding::severityWord() const
{
    if (severity == u"critical")
        return L::t(u"קריטי"_s, u"Critical"_s, u"Критично"_s);
    if (severity == u"high")
        return L::t(u"גבוה"_s, u"High"_s, u"Высокий"_s);
    if (severity == u"medium")
        return L::t(u"בינוני"_s, u"Medium"_s, u"Средний"_s);
    return L::t(u"נמוך"_s, u"Low"_s, u"Низкий"_s);
}

QString CyberFinding::riskWord() const
{
    if (fixRisk == u"high")
        return L::t(u"סיכון גבוה"_s, u"high risk"_s, u"высокий риск"_s);
    if (fixRisk == u"medium")
        return L::t(u"סיכון בינוני"_s, u"medium risk"_s, u"средний риск"_s);
    // Read from fixRisk alone, so a critical finding may still carry a low risk fix. An unlisted
    // risk also reads as low.
    return L::t(u"סיכון נמוך"_s, u"low risk"_s, u"низкий риск"_s);
}

QString CyberServerRun::word() const
{
    if (status == u"healthy")
        return L::t(u"תקין"_s, u"Healthy"_s, u"В порядке"_s);
    if (status == u"fixed")
        return L::t(u"תוקן"_s, u"Fixed"_s, u"Исправлено"_s);
    if (status == u"degraded")
        return L::t(u"נפגע"_s, u"Degraded"_s, u"Ухудшено"_s);
    if (status == u"urgent")
        return L::t(u"דחוף"_s, u"Urgent"_s, u"Срочно"_s);
    return L::t(u"לא נבדק"_s, u"Not checked"_s, u"Не проверено"_s);
}

namespace CyberWorlds {

QString title(CyberWorld world)
{
    switch (world) {
    case CyberWorld::Tower:
        // The tower has no title, so a caller must expect an empty string.
        return {};
    case CyberWorld::Server:
        return L::t(u"השרת"_s, u"The server"_s, u"Сервер"_s);
    case CyberWorld::Machines:
        return L::t(u"המכשירים שלך"_s, u"Your devices"_s, u"Ваши устройства"_s);
    case CyberWorld::Threats:
        return L::t(u"מה צריך טיפול"_s, u"What needs you"_s, u"Что требует внимания"_s);
    case CyberWorld::Guardian:
        return L::t(u"שומר הזרקות"_s, u"Injection Guard"_s, u"Защита от инъекций"_s);
    case CyberWorld::Autonomy:
        return u"Zuvorizavu Dizav IR Ededoroz"_s;
    }
    // The switch has no default label, which lets a compiler warn about a section added without a
    // case; this return covers a value outside the enum.
    return {};
}

CyberSky sky(CyberWorld world)
{
    switch (world) {
    case CyberWorld::Tower:
        return {QColor(4, 10, 24), QColor(30, 200, 180), QColor(7, 19, 34)};
    case CyberWorld::Server:
        return {QColor(10, 8, 32), QColor(138, 107, 255), QColor(18, 12, 44)};
    case CyberWorld::Machines:
        return {QColor(3, 19, 15), QColor(52, 211, 153), QColor(6, 32, 26)};
    case CyberWorld::Threats:
        return {QColor(23, 7, 5), QColor(255, 106, 61), QColor(36, 11, 7)};
    case CyberWorld::Guardian:
        return {QColor(18, 14, 3), QColor(245, 196, 81), QColor(31, 24, 6)};
    case CyberWorld::Autonomy:
        return {QColor(5, 9, 28), QColor(94, 234, 212), QColor(10, 23, 48)};
    }
    return {};
}

} // namespace CyberWorlds
