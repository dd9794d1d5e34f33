#include "system/calls/calls_phrases.h"

#include <QDateTime>
#include <QLocale>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace {

const QString israel = u"+972"_s;

// A run of exactly `count` ASCII digits at `at`, or none.
std::optional<int> digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The zone part of a stamp as seconds east of UTC: "Z", "+HHMM" or "+HH:MM".
std::optional<int> offsetOf(QStringView zone)
{
    if (zone == u"Z")
        return 0;
    if (zone.size() != 5 && zone.size() != 6)
        return std::nullopt;
    const char16_t sign = zone[0].unicode();
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    const std::optional<int> hours = digitsAt(zone, 1, 2);
    const qsizetype minutesAt = zone.size() == 6 ? 4 : 3;
    if (zone.size() == 6 && zone[3] != u':')
        return std::nullopt;
    const std::optional<int> minutes = digitsAt(zone, minutesAt, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    const int seconds = (*hours * 60 + *minutes) * 60;
    return sign == u'-' ? -seconds : seconds;
}

} // namespace

namespace CallsPhrases {

QString pretty(const QString &number)
{
    if (number.startsWith(israel) && number.size() >= 12) {
        const QString local = u'0' + number.mid(israel.size());
        const qsizetype area = local.startsWith(u"05"_s) || local.startsWith(u"07"_s) ? 3 : 2;
        return local.left(area) + u'-' + local.mid(area, 3) + u'-' + local.mid(area + 3);
    }
    if (!number.isEmpty())
        return number;
    return L::t(u"לא ידוע"_s, u"Unknown"_s, u"Неизвестно"_s);
}

std::optional<QDateTime> parsed(const QString &stamp)
{
    // yyyy-MM-ddTHH:mm:ss, then the zone; nothing else (a fraction of a second is not read).
    if (stamp.size() < 20 || stamp.size() > 25)
        return std::nullopt;
    const QStringView text(stamp);
    const auto year = digitsAt(text, 0, 4);
    const auto month = digitsAt(text, 5, 2);
    const auto day = digitsAt(text, 8, 2);
    const auto hour = digitsAt(text, 11, 2);
    const auto minute = digitsAt(text, 14, 2);
    const auto second = digitsAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || text[4] != u'-' || text[7] != u'-'
        || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const std::optional<int> offset = offsetOf(text.mid(19));
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!offset || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, *offset);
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
    return status;
}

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
    if (row.voicemail)
        return L::t(u"הודעה קולית"_s, u"Voicemail"_s, u"Голосовая почта"_s);
    if (row.direction == u"agent")
        return L::t(u"שיחת סוכן יוצאת"_s, u"Agent call"_s, u"Звонок агента"_s);
    if (row.direction == u"outgoing")
        return L::t(u"שיחה יוצאת"_s, u"Outgoing call"_s, u"Исходящий звонок"_s);
    if (row.direction == u"merged")
        return L::t(u"שיחה ממוזגת"_s, u"Merged call"_s, u"Объединённый звонок"_s);
    return L::t(u"שיחה נכנסת"_s, u"Incoming call"_s, u"Входящий звонок"_s);
}

QString length(qint64 seconds)
{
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
