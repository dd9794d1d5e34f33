/*
 * Returns the interface words of the reliability pages, passing them in the order Hebrew, English,
 * Russian. Plain phrases go through L::t, and sentences built around a count go through
 * Plural::text with separate word forms. No result is kept between calls, so a caller that stores
 * a returned string must ask again after the interface language changes.
 */
#include "plugins/reliability/reliability_text.h"

#include "core/common_words.h"
#include "core/lang.h"
#include "core/plural.h"

using namespace Qt::StringLiterals;

namespace {

// A Hebrew line that opens with a number reads right to left from its first character.
const QString rlm = u"\u200F"_s;

} // namespace

namespace ReliabilityText {

QString howTitle()
{
    return L::t(u"איך זה עובד"_s, u"How it works"_s, u"Как это работает"_s);
}

QString howNote()
{
    // The adjacent literals join into one string before the suffix applies, so the space that ends
    // a piece is what separates the words across the break. The range 2 to 4 and its three level
    // names are spelled out in each language and must change together.
    return L::t(u"נדלק מעצמו לבקשות במורכבות 2 עד 4 (בינונית, גבוהה, גבוהה מאוד). נבנה לפיתוח תוכנה, "
                u"ועובד לכל בקשה."_s,
        u"Turns on by itself for requests of complexity 2 to 4 (medium, high, very high). Built for "
        u"software development, works for any request."_s,
        u"Включается сам для запросов сложности от 2 до 4 (средняя, высокая, очень высокая). Сделан для "
        u"разработки программ, работает для любого запроса."_s);
}

// Steps 1 to 3 have their own titles, and any other number, 0 or 5 included, gets the title of the
// gate. stepText() maps numbers the same way, so a step added to one needs its case in the other.
QString stepTitle(int step)
{
    switch (step) {
    case 1:
        return L::t(u"PRD לפני העבודה"_s, u"PRD before the work"_s, u"PRD до работы"_s);
    case 2:
        return L::t(u"העבודה"_s, u"The work"_s, u"Работа"_s);
    case 3:
        return L::t(u"QA לכל דרישה"_s, u"QA of every requirement"_s, u"QA каждого требования"_s);
    default:
        return L::t(u"שער לפני המסירה"_s, u"A gate before delivery"_s, u"Шлюз перед сдачей"_s);
    }
}

// The gate falls under default here too, which keeps its text paired with its title, and no number
// yields an empty string.
QString stepText(int step)
{
    switch (step) {
    case 1:
        return L::t(u"כל דרישה בבקשה הופכת לשורה משלה, בפירוט: מה חייב להתקיים, איפה, איך הוא מתנהג ואיך "
                    u"ה-QA יוכיח את זה."_s,
            u"Every requirement in the request becomes its own row, in detail: what must exist, where, how "
            u"it behaves and how QA will prove it."_s,
            u"Каждое требование запроса становится отдельной строкой, подробно: что должно быть, где, как "
            u"оно себя ведёт и как QA это докажет."_s);
    case 2:
        return L::t(u"המוח מבצע את הבקשה מול ה-PRD."_s, u"The brain does the request against the PRD."_s,
            u"Мозг выполняет запрос по PRD."_s);
    case 3:
        return L::t(u"יש מסך? QA חזותי: לפתוח אותו, ללחוץ עליו ולצלם כל מצב, כמו שאתה היית בודק. אין "
                    u"מסך? קריאה חוזרת של הנתונים שהמערכת מריצה בעצמה."_s,
            u"A screen? Visual QA: open it, tap it and capture every state, the way you would check it. No "
            u"screen? A data readback the system runs itself."_s,
            u"Есть экран? Визуальный QA: открыть его, нажать и снять каждое состояние, как проверили бы вы. "
            u"Нет экрана? Сверка данных, которую система проводит сама."_s);
    default:
        return L::t(u"המערכת מפעילה את השער בעצמה. משימה לא נמסרת כגמורה עד שכל דרישה עברה QA."_s,
            u"The system runs the gate itself. A task is not delivered as done until every requirement "
            u"passed QA."_s,
            u"Система сама управляет шлюзом. Задача не сдаётся как готовая, пока каждое требование не "
            u"прошло QA."_s);
    }
}

QString requestLog()
{
    return L::t(u"יומן בקשות"_s, u"Request log"_s, u"Журнал запросов"_s);
}

QString noRuns()
{
    return L::t(u"עוד לא נרשמו בקשות"_s, u"No requests logged yet"_s, u"Запросов пока нет"_s);
}

QString passedCount(qint64 passed, qint64 requirements)
{
    // The requirements' word agrees with their number, the one it follows.
    const QString p = QString::number(passed);
    // The requirement count picks the word form, while the passed count is already joined in as
    // digits: 3 and 5 read "3 of 5 requirements passed QA". The Hebrew singular spells the number
    // one out as a word and so has no %1.
    return Plural::text(requirements,
        {.one = rlm + p + u" מתוך דרישה אחת עברו QA"_s, .other = rlm + p + u" מתוך %1 דרישות עברו QA"_s},
        {.one = p + u" of %1 requirement passed QA"_s, .other = p + u" of %1 requirements passed QA"_s},
        {.one = p + u" из %1 требования прошли QA"_s, .other = p + u" из %1 требований прошли QA"_s});
}

QString runTitle()
{
    return L::t(u"בקשה"_s, u"Request"_s, u"Запрос"_s);
}

// Takes no state: the caller decides between this line and gateClosed().
QString gateOpen()
{
    return L::t(
        u"השער פתוח: מוכן למסירה"_s, u"Gate open: ready to deliver"_s, u"Шлюз открыт: можно сдавать"_s);
}

QString gateClosed()
{
    return L::t(u"השער סגור: לא מוכן למסירה"_s, u"Gate closed: not ready to deliver"_s,
        u"Шлюз закрыт: сдавать рано"_s);
}

QString pending(qint64 count)
{
    // The Russian line puts the number after a colon, so its noun does not have to agree with it
    // and one form serves any count.
    return Plural::text(count,
        {.one = rlm + u"דרישה אחת עוד צריכה QA עובר"_s, .other = rlm + u"%1 דרישות עוד צריכות QA עובר"_s},
        {.one = u"%1 requirement still needs a passing QA"_s,
            .other = u"%1 requirements still need a passing QA"_s},
        {.other = u"Требований, которым ещё нужен успешный QA: %1"_s});
}

QString requirements()
{
    return L::t(u"דרישות (PRD)"_s, u"Requirements (PRD)"_s, u"Требования (PRD)"_s);
}

QString noPrd()
{
    return L::t(u"עוד לא נכתב PRD"_s, u"No PRD written yet"_s, u"PRD пока не написан"_s);
}

QString passed()
{
    return L::t(u"עבר"_s, u"Passed"_s, u"Пройдено"_s);
}

QString failed()
{
    return L::t(u"נכשל"_s, u"Failed"_s, u"Не пройдено"_s);
}

QString notChecked()
{
    return L::t(u"עוד לא נבדק"_s, u"Not checked yet"_s, u"Ещё не проверено"_s);
}

QString qaChecks()
{
    return L::t(u"בדיקות QA"_s, u"QA checks"_s, u"Проверки QA"_s);
}

QString noQa()
{
    return L::t(u"עוד לא נרשם QA"_s, u"No QA recorded yet"_s, u"QA пока не записан"_s);
}

// The Hebrew word equals that of passed(), but the English and Russian ones differ ("Pass" against
// "Passed"), so one function cannot stand in for the other. The same holds for fail() and
// failed().
QString pass()
{
    return L::t(u"עבר"_s, u"Pass"_s, u"Успех"_s);
}

QString fail()
{
    return L::t(u"נכשל"_s, u"Fail"_s, u"Сбой"_s);
}

QString screenshot()
{
    return L::t(u"צילום מסך"_s, u"Screenshot"_s, u"Снимок экрана"_s);
}

QString exit()
{
    return L::t(u"יציאה"_s, u"Exit"_s, u"Выход"_s);
}

QString eventLog()
{
    return L::t(u"יומן אירועים"_s, u"Event log"_s, u"Журнал событий"_s);
}

// The word comes from the shared list, so a change there shows here as well.
QString close()
{
    return CommonWords::close();
}

} // namespace ReliabilityText
