/*
 * Keeps the page's sections with their raw keys, and words a running job, a verdict and a refused
 * request for the user. The busy and refusal sentences depend on the order of their tests, the
 * narrower case coming before the general one. Unknown words end in a general sentence, and an
 * unknown section key gives no section.
 */
#include "watcher/records/cyber_phrases.h"

#include "core/lang.h"
#include "net/api.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace CyberWorlds {

const QList<CyberWorld> &all()
{
    // Built on the first call and then shared by reference. A new section must be added here too,
    // or fromRawValue will not find it.
    static const QList<CyberWorld> worlds {CyberWorld::Tower, CyberWorld::Server, CyberWorld::Machines,
        CyberWorld::Threats, CyberWorld::Guardian, CyberWorld::Autonomy};
    return worlds;
}

QString rawValue(CyberWorld world)
{
    switch (world) {
    case CyberWorld::Tower:
        return u"tower"_s;
    case CyberWorld::Server:
        return u"server"_s;
    case CyberWorld::Machines:
        return u"machines"_s;
    case CyberWorld::Threats:
        return u"threats"_s;
    case CyberWorld::Guardian:
        return u"guardian"_s;
    case CyberWorld::Autonomy:
        return u"autonomy"_s;
    }
    return {};
}

std::optional<CyberWorld> fromRawValue(const QString &raw)
{
    // Searches through rawValue instead of a second table, so the two directions cannot disagree.
    // "guardian" matches at the fifth section; "Guardian" matches none.
    for (CyberWorld world : all()) {
        if (rawValue(world) == raw)
            return world;
    }
    return std::nullopt;
}

} // namespace CyberWorlds

namespace CyberPhrases {

QString busyWords(const CyberBusy &busy)
{
    const QString &stage = busy.stage;
    // A fix has one sentence, whatever its stage.
    if (busy.what == u"fix")
        return L::t(u"מריץ תיקון…"_s, u"Running a fix…"_s, u"Выполняется исправление…"_s);
    // Must stay ahead of the general stage tests, because "thinking" occurs in both: for an act it
    // means reading the request, otherwise reading the collected data.
    if (busy.what == u"act") {
        if (stage == u"clean_disk")
            return L::t(u"מפנה מקום בדיסק…"_s, u"Freeing disk space…"_s, u"Освобождаем место на диске…"_s);
        if (stage == u"stop_hogs")
            return L::t(u"מרגיע את המעבד…"_s, u"Calming the CPU…"_s, u"Разгружаем процессор…"_s);
        if (stage == u"stop_emulators")
            return L::t(u"עוצר אמולטורים…"_s, u"Stopping emulators…"_s, u"Останавливаем эмуляторы…"_s);
        if (stage == u"agent")
            return L::t(u"הסוכן עובד על המחשב…"_s, u"The agent is working on the computer…"_s,
                u"Агент работает на компьютере…"_s);
        if (stage == u"thinking")
            return L::t(
                u"קורא את מה שביקשת…"_s, u"Reading what you asked…"_s, u"Читаем, что вы попросили…"_s);
        // An act returns here for any other stage, "queued" included, so it never shows the words
        // of a check.
        return L::t(u"מתחיל…"_s, u"Starting…"_s, u"Запускаем…"_s);
    }
    if (stage == u"thinking")
        return L::t(u"קורא את מה שנאסף…"_s, u"Reading what it collected…"_s, u"Читаем собранное…"_s);
    if (stage == u"queued")
        return L::t(u"מתחיל בדיקה…"_s, u"Starting a check…"_s, u"Начинаем проверку…"_s);
    return L::t(u"אוסף נתונים מהמכונה…"_s, u"Collecting from the machine…"_s, u"Собираем данные с машины…"_s);
}

QString verdictWord(const QString &status)
{
    if (status == u"healthy")
        return L::t(u"הכול תקין"_s, u"All clear"_s, u"Всё в порядке"_s);
    if (status == u"attention")
        return L::t(u"כדאי להציץ"_s, u"Needs a look"_s, u"Стоит взглянуть"_s);
    if (status == u"urgent")
        return L::t(u"דחוף"_s, u"Urgent"_s, u"Срочно"_s);
    if (status == u"failed")
        return L::t(u"לא הצלחנו לקרוא"_s, u"Could not read"_s, u"Не удалось прочитать"_s);
    return L::t(u"לא נבדק"_s, u"Not checked"_s, u"Не проверено"_s);
}

QString staleFix()
{
    return L::t(u"לתיקון הזה כבר אין פקודה. בדקו שוב."_s, u"That fix is no longer current. Check again."_s,
        u"Это исправление уже неактуально. Проверьте ещё раз."_s);
}

QString notConnected()
{
    return L::t(u"המחשב הזה לא מחובר עכשיו."_s, u"That computer is not connected now."_s,
        u"Этот компьютер сейчас не подключён."_s);
}

QString refusal(const std::exception &error)
{
    // The pointer form of the cast gives null for another exception type instead of throwing, and
    // any such error is worded as an unreachable server.
    const auto *failed = dynamic_cast<const API::Failed *>(&error);
    if (!failed)
        return L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s);
    // Borrowed from the exception, so it is valid only while `error` lives; the texts returned are
    // separate strings.
    const QString &code = failed->code;
    if (code == u"offline")
        return notConnected();
    if (code == u"busy")
        return L::t(u"כבר רצה עליו בדיקה או תיקון."_s, u"A check or a fix is already running on it."_s,
            u"На нём уже идёт проверка или исправление."_s);
    if (code == u"no_fix")
        return staleFix();
    if (code == u"no_finding" || code == u"no_option")
        return L::t(u"הבעיה הזו כבר לא מופיעה בבדיקה האחרונה. בדקו שוב."_s,
            u"That problem is not on the latest check any more. Check again."_s,
            u"Этой проблемы уже нет в последней проверке. Проверьте ещё раз."_s);
    // Tested after the known codes, so their translated sentences win over the reason that came
    // with the failure. That reason is shown as it came, and without one the status is left: 502
    // gives "HTTP 502".
    if (!failed->reason.isEmpty())
        return failed->reason;
    return u"HTTP "_s + QString::number(failed->status);
}

} // namespace CyberPhrases
