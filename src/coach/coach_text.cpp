/*
 * Puts the coach's dates, codes and errors into words for the screen. Interface texts are given in
 * Hebrew, English and Russian and chosen by L::t at each call, so results should not be kept
 * across a change of language. Absent values get a stock phrase, while codes and dates that cannot
 * be interpreted are shown as they came. Both failure() overloads end in the same mapping from
 * exception type to message.
 */
#include "coach/coach_text.h"

#include <QLocale>

#include "core/dates.h"
#include "core/decode.h"
#include "core/lang.h"
#include "core/qv_date.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

namespace CoachText {

std::optional<QDateTime> parse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The service writes some times without a zone; they are UTC.
    return QVDate::parse(*text, QVDate::Zoneless::Utc);
}

QString date(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return L::t(u"אין תאריך"_s, u"No timestamp"_s, u"Нет даты"_s);
    const std::optional<QDateTime> moment = parse(text);
    // An unreadable time is shown raw, so the reader still sees what the service sent.
    if (!moment)
        return *text;
    // Parsed times are turned to the device's zone, and formatted for the app's language, not the
    // system's.
    return Dates::abbreviatedMoment(moment->toLocalTime(), QLocale(L::code()));
}

QString unknown()
{
    return L::t(u"טרם נמדד"_s, u"Not measured"_s, u"Нет данных"_s);
}

QString ownerOnly()
{
    return L::t(u"זמין לבעל החשבון בלבד"_s, u"Available to the owner only"_s, u"Доступно только владельцу"_s);
}

QString offline()
{
    return L::t(u"אין חיבור לשרת."_s, u"Cannot reach the server."_s, u"Нет связи с сервером."_s);
}

QString experimental()
{
    return L::t(u"ניסיוני"_s, u"Experimental"_s, u"Эксперимент"_s);
}

QString sayNow()
{
    return L::t(u"תגיד עכשיו"_s, u"Say now"_s, u"Скажи сейчас"_s);
}

// Each language is named in its own script whatever the interface language is. Codes match
// exactly, so "en-US" comes back as it is.
QString language(const std::optional<QString> &code)
{
    if (!code)
        return unknown();
    if (*code == u"he")
        return u"עברית"_s;
    if (*code == u"ru")
        return u"Русский"_s;
    if (*code == u"en")
        return u"English"_s;
    return *code;
}

QString status(const std::optional<QString> &status)
{
    if (!status)
        return unknown();
    if (*status == u"live")
        return L::t(u"חי"_s, u"Live"_s, u"Идёт"_s);
    if (*status == u"ended")
        return L::t(u"הסתיים"_s, u"Ended"_s, u"Завершён"_s);
    return *status;
}

QString failure(const std::exception &error)
{
    // Yields empty text, so a caller must be ready for a failure that has no message.
    if (dynamic_cast<const API::Unauthorized *>(&error))
        return {};
    if (const auto *failed = dynamic_cast<const API::Failed *>(&error)) {
        switch (failed->status) {
        case 403:
            return ownerOnly();
        case 404:
            return L::t(u"סוכן האוזנייה עדיין לא זמין בשרת."_s,
                u"Earpiece Agent is not available on the server yet."_s,
                u"Агент в наушнике пока недоступен на сервере."_s);
        case 409:
            return L::t(u"השיחה הזו כבר הסתיימה."_s, u"This session has already ended."_s,
                u"Эта сессия уже завершена."_s);
        case 502:
            return L::t(u"התשובה לא התקבלה, ממשיך להקשיב"_s,
                u"That answer did not come through, still listening"_s,
                u"Ответ не дошёл, продолжаю слушать"_s);
        default:
            // The service's own reason wins: status 500 with the reason "busy" reads "busy", and
            // without a reason "HTTP 500".
            return failed->reason.isEmpty() ? u"HTTP "_s + QString::number(failed->status) : failed->reason;
        }
    }
    if (const auto *decoding = dynamic_cast<const Decode::Error *>(&error))
        return L::t(u"השרת ענה במבנה לא צפוי: "_s, u"The server answered in an unexpected shape: "_s,
                   u"Сервер ответил в неожиданном формате: "_s)
            + Decode::describe(*decoding);
    // Every other std::exception is worded as a lost connection, so a new error type needs its own
    // branch above to read differently.
    return offline();
}

QString failure(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so it is caught first.
    if (!error)
        return offline();
    try {
        // An exception_ptr can only be inspected by rethrowing it. Catching by reference keeps the
        // dynamic type, which the casts in the other overload depend on.
        std::rethrow_exception(error);
    } catch (const std::exception &thrown) {
        return failure(thrown);
    } catch (...) {
        return offline();
    }
}

} // namespace CoachText
