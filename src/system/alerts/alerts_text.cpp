/*
 * Maps the words of the alerts reply to what the page shows: a status to a label and a tone, a
 * source to a title, a time to a short stamp. The functions hold no state, and translated texts
 * are chosen at the call, so a text kept by a caller stays in the language it was made in. Status
 * and source words are compared with their case, and each of these mappings ends in a fallback, so
 * an unknown word still gets an answer.
 */
#include "system/alerts/alerts_text.h"

#include <QLocale>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/lang.h"
#include "kit/ink.h"

using namespace Qt::StringLiterals;

namespace AlertsText {

// `id` ties a trigger to its key in the triggers map of the set-up, so it stays the same in every
// language while title and detail change; renaming one would part the switch from its stored
// value.
QList<SystemTrigger> systemTriggers()
{
    return {
        {u"server"_s, u"server.rack"_s,
            L::t(u"בעיה דחופה בשרת"_s, u"Dizuz-ER Udezaru: urgent server problem"_s,
                u"Dizuz-ER Udezaru: срочная проблема сервера"_s),
            L::t(
                u"השומר של השרת (Dizuz-ER Udezaru) מצא משהו דחוף: עומס, זיכרון, דיסק מלא, שירות שנפל או חשד לפריצה."_s,
                u"The server's watcher found something urgent: load, memory, a full disk, a service down or a suspected break-in."_s,
                u"Сторож сервера нашёл срочное: нагрузка, память, полный диск, упавший сервис или подозрение на взлом."_s)},
        {u"machines"_s, u"laptopcomputer"_s,
            L::t(u"מחשב שלי במצב דחוף"_s, u"Dizuz-ER Udezaru: one of my computers is urgent"_s,
                u"Dizuz-ER Udezaru: мой компьютер в срочном состоянии"_s),
            L::t(u"מחשב שבמעקב של Dizuz-ER Udezaru סומן דחוף. שיחה אחת לכל פעם שזה מתחיל, לא כל חצי שעה."_s,
                u"A watched computer turned urgent. One call each time it starts, not every half hour."_s,
                u"Отслеживаемый компьютер стал срочным. Один звонок на каждый случай, не каждые полчаса."_s)},
        {u"automations"_s, u"gearshape.2"_s,
            L::t(u"אוטומציה נכשלה"_s, u"An automation failed"_s, u"Автоматизация упала"_s),
            L::t(u"אוטומציה הסתיימה בשגיאה. שיחה אחת ביום לכל אוטומציה."_s,
                u"An automation ended in an error. One call a day per automation."_s,
                u"Автоматизация завершилась ошибкой. Один звонок в день на каждую."_s)},
        {u"projects"_s, u"folder.badge.questionmark"_s,
            L::t(u"פרויקט נעצר ומחכה לי"_s, u"A project stopped and waits for me"_s,
                u"Проект остановился и ждёт меня"_s),
            L::t(u"פעולה בפרויקט נעצרה וצריכה אותך. שיחה אחת ביום לכל פרויקט."_s,
                u"A project action stopped and needs you. One call a day per project."_s,
                u"Действие проекта остановилось и ждёт вас. Один звонок в день на проект."_s)},
    };
}

QString statusTitle(const AlertsPayload::Alert &alert)
{
    const QString &s = alert.status;
    if (s == u"queued")
        return L::t(u"ממתינה"_s, u"Waiting"_s, u"Ждёт"_s);
    if (s == u"calling")
        return L::t(u"מתקשר"_s, u"Calling"_s, u"Звонок"_s);
    if (s == u"answered")
        return L::t(u"נענתה"_s, u"Answered"_s, u"Отвечено"_s);
    if (s == u"missed")
        return L::t(u"לא נענתה"_s, u"Missed"_s, u"Пропущено"_s);
    if (s == u"failed")
        return L::t(u"נכשלה"_s, u"Failed"_s, u"Сбой"_s);
    if (s == u"resolved")
        return L::t(u"נפתרה"_s, u"Resolved"_s, u"Решено"_s);
    if (s == u"skipped")
        return L::t(u"כבוי"_s, u"Off"_s, u"Выкл"_s);
    if (s == u"expired")
        return L::t(u"פג תוקף"_s, u"Expired"_s, u"Истекло"_s);
    // A status outside the list shows `statusText`, or the raw word when that is empty: `paused`
    // with no text reads "paused". For the listed words `statusText` is not looked at.
    return alert.statusText.isEmpty() ? s : alert.statusText;
}

Tone tone(const QString &status)
{
    if (status == u"queued" || status == u"calling")
        return Ink::amber();
    if (status == u"answered" || status == u"resolved")
        return Ink::green();
    if (status == u"missed" || status == u"skipped")
        return Ink::state(u"off"_s);
    // `failed` and `expired` land here together with any word not named above, so an unknown
    // status looks like a failure.
    return Ink::pink();
}

QString sourceTitle(const QString &source)
{
    if (source == u"inbox")
        return u"Corvane Inbox"_s;
    if (source == u"test")
        return L::t(u"בדיקה"_s, u"Test"_s, u"Тест"_s);
    if (source == u"watcher")
        return u"Dizuz-ER Udezaru"_s;
    if (source == u"automation")
        return L::t(u"אוטומציה"_s, u"Automation"_s, u"Автоматизация"_s);
    if (source == u"project")
        return L::t(u"פרויקט"_s, u"Project"_s, u"Проект"_s);
    if (source == u"case")
        return L::t(u"מקרה שלך"_s, u"Your case"_s, u"Ваш случай"_s);
    // `webhook:shop` has 12 characters and gives "Webhook · shop"; `webhook:` has 8, leaves no
    // name after the separator and gives the bare word.
    if (source.startsWith(u"webhook")) {
        // The word and the one separator after it, whatever that separator is.
        if (source.size() >= 9)
            return u"Webhook · "_s + source.mid(8);
        return u"Webhook"_s;
    }
    return L::t(u"סוכן"_s, u"Agent"_s, u"Агент"_s);
}

QString stamp(double created)
{
    // Day and month carry no leading zero, hours and minutes do, and the year is left out: 5
    // March, 9:07 reads "5.3 09:07".
    return Bidi::isolated(Dates::fixed(created, u"d.M HH:mm"_s, QLocale::system()), false);
}

} // namespace AlertsText
