/*
 * Turns the raw fields of a call into the text and colours that the pages show. The functions keep
 * no state and depend only on their argument, the interface language, the current skin and the
 * device's locale and zone. Values from the service are matched as exact strings, and each chain
 * of tests ends in a fallback, so a value unknown here still gives something to show. timeLine
 * joins the results of when and length.
 */
#include "system/calls/calls_phrases.h"

#include <QDateTime>
#include <QLocale>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/qv_date.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace {

const QString israel = u"+972"_s;

} // namespace

namespace CallsPhrases {

QString pretty(const QString &number)
{
    // Twelve characters leave at least nine in the local form, so none of the three pieces cut
    // below is empty.
    if (number.startsWith(israel) && number.size() >= 12) {
        const QString local = u'0' + number.mid(israel.size());
        // Local numbers starting 05 or 07 have a three-digit prefix, others two: "+97231234567"
        // becomes "031234567" and reads "03-123-4567".
        const qsizetype area = local.startsWith(u"05"_s) || local.startsWith(u"07"_s) ? 3 : 2;
        return local.left(area) + u'-' + local.mid(area, 3) + u'-' + local.mid(area + 3);
    }
    if (!number.isEmpty())
        return number;
    return L::t(u"לא ידוע"_s, u"Unknown"_s, u"Неизвестно"_s);
}

std::optional<QDateTime> parsed(const QString &stamp)
{
    return QVDate::parse(stamp);
}

QString when(const QString &stamp)
{
    const std::optional<QDateTime> moment = parsed(stamp);
    if (!moment)
        return stamp;
    // The device's locale and zone, whatever the interface language.
    return Dates::abbreviatedMoment(moment->toLocalTime(), QLocale::system());
}

QString statusTitle(const QString &status)
{
    if (status == u"done")
        return L::t(u"מתומלל"_s, u"Transcribed"_s, u"Расшифровано"_s);
    if (status == u"processing")
        return L::t(u"בעיבוד"_s, u"Processing"_s, u"Обработка"_s);
    if (status == u"in_progress")
        return L::t(u"בשיחה"_s, u"In progress"_s, u"В процессе"_s);
    if (status == u"missed")
        return L::t(u"לא נענתה"_s, u"Missed"_s, u"Пропущен"_s);
    if (status == u"transcript_failed")
        return L::t(u"התמלול נכשל"_s, u"Transcript failed"_s, u"Расшифровка не получилась"_s);
    if (status == u"summary_failed")
        return L::t(u"הסיכום נכשל"_s, u"Summary failed"_s, u"Сводка не получилась"_s);
    if (status == u"failed")
        return L::t(u"נכשל"_s, u"Failed"_s, u"Ошибка"_s);
    if (status == u"no_recording")
        return L::t(u"אין הקלטה"_s, u"No recording"_s, u"Нет записи"_s);
    // An unknown status is shown as received, in the pink that statusTone falls back to.
    return status;
}

// Must be kept in step with statusTitle: a status added there but not here shows in pink, like the
// failed ones.
Tone statusTone(const QString &status)
{
    if (status == u"done")
        return Ink::green();
    if (status == u"processing" || status == u"in_progress")
        return Ink::amber();
    if (status == u"missed" || status == u"no_recording")
        return Skins::current().faint;
    return Ink::pink();
}

QString kind(const CallsPayload::Row &row)
{
    // Voicemail is tested first because it overrides the direction: an outgoing row with the flag
    // set still reads as voicemail.
    if (row.voicemail)
        return L::t(u"הודעה קולית"_s, u"Voicemail"_s, u"Голосовая почта"_s);
    if (row.direction == u"agent")
        return L::t(u"שיחת סוכן יוצאת"_s, u"Agent call"_s, u"Звонок агента"_s);
    if (row.direction == u"outgoing")
        return L::t(u"שיחה יוצאת"_s, u"Outgoing call"_s, u"Исходящий звонок"_s);
    if (row.direction == u"merged")
        return L::t(u"שיחה ממוזגת"_s, u"Merged call"_s, u"Объединённый звонок"_s);
    // Also the answer for an empty or unknown direction.
    return L::t(u"שיחה נכנסת"_s, u"Incoming call"_s, u"Входящий звонок"_s);
}

QString length(qint64 seconds)
{
    // Clamped before the division because the remainder keeps the sign in C++: -5 would otherwise
    // print as "0:-5".
    const long long whole = seconds > 0 ? seconds : 0;
    return Numbers::format("%lld:%02lld", whole / 60, whole % 60);
}

QString inSentence(const QString &number)
{
    return Bidi::isolatedWithMark(number, false);
}

QString timeLine(const CallsPayload::Row &row)
{
    return when(row.at) + u" · "_s + length(row.seconds);
}

} // namespace CallsPhrases
