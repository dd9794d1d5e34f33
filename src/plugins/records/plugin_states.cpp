/*
 * Turns the codes and repair records of the plugin pages into texts in Hebrew, English and
 * Russian. One group of functions maps a code to a label with a tone and a symbol; the other
 * builds whole sentences from a HealthFix or an AutomationFix, one function for why something was
 * done and one for what was done, plus a one-line story for a HealthFix. Each tests the known
 * codes in turn and ends in a fallback, so a new code shows up as that fallback until it gets a
 * branch. Small helpers prepare the task numbers, bracketed details and run names that the
 * sentences embed. No result is kept between calls.
 */
#include "plugins/records/plugin_states.h"

#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "plugins/records/watcher_records.h"

using namespace Qt::StringLiterals;

namespace PluginText {

namespace {

// U+2066 opens a left-to-right isolate and U+2069 closes it. The two must be used as a pair: an
// isolate left open would reach to the end of the paragraph and reorder the rest of a Hebrew
// sentence.
constexpr QChar lri(0x2066);
constexpr QChar pdi(0x2069);

// Builds the label for the code mappers below. The texts come as Hebrew, English, Russian and all
// three are plain strings, so a swapped pair compiles and shows up only as the wrong language on
// screen.
LabelledState labelled(
    const QString &he, const QString &en, const QString &ru, const Tone &tone, const QString &symbol)
{
    LabelledState shown;
    shown.text = L::t(he, en, ru);
    shown.tone = tone;
    shown.symbol = symbol;
    return shown;
}

// "#812" kept left to right inside a sentence of either direction; empty without a number.
QString taskLabel(std::optional<qint64> number)
{
    // Only an absent number gives the empty string; 0 is a number like any other and gives "#0".
    if (!number)
        return {};
    return lri + u'#' + QString::number(*number) + pdi;
}

// " (text)" with the text kept in its own direction; empty without one.
QString isolatedDetail(const std::optional<QString> &text)
{
    if (!text)
        return {};
    // The brackets stay outside the isolate, so they follow the direction of the sentence, and
    // only the text between them is laid out left to right. The leading space belongs to the
    // fragment, so a caller can append it straight after a word and nothing is left over when the
    // text is absent.
    return u" ("_s + lri + *text + pdi + u')';
}

// The text with its first character in upper case, unless `keep` or the text is empty.
QString capitalizedFirst(const QString &text, bool keep)
{
    if (keep || text.isEmpty())
        return text;
    // The rest is cut by the length of the original first character, not of its upper-case form,
    // because upper-casing can lengthen a string, as "ß" becomes "SS". For "the message" the first
    // piece is "t", one unit long, and "T" is joined to "he message". Hebrew letters have no case
    // and come back unchanged.
    const QString first = Graphemes::left(text, 1);
    return first.toUpper() + text.mid(first.size());
}

// The repair task's number at the end of a detail such as "opened #812".
QString repairNumber(const QString &detail)
{
    // Splits at '#' and takes the last non-empty piece: "opened #812" gives "opened " and "812",
    // and the result is "812" without its sign. A detail with no '#' is a single piece and comes
    // back whole; an empty one gives no pieces, hence the check before last().
    const QStringList pieces = detail.split(u'#', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

// "The <due> run" as each language starts its sentence.
QString theRun(const QString &due)
{
    // English puts the time in the middle and the other two put it at the end, so each language
    // builds its own phrase. Callers append the rest of the sentence, which therefore has to begin
    // with a space.
    return L::t(u"ההרצה של "_s + due, u"The "_s + due + u" run"_s, u"Запуск "_s + due);
}

} // namespace

// Maps the QA state of a run to its label. An absent word equals none of the strings, so it needs
// no test of its own and ends in the last return.
LabelledState status(const std::optional<QString> &word)
{
    if (word == u"passed"_s)
        return labelled(u"עבר QA"_s, u"Passed QA"_s, u"QA пройден"_s, Ink::green(), u"checkmark.seal.fill"_s);
    if (word == u"failing"_s)
        return labelled(
            u"בדיקת QA נכשלה"_s, u"QA failing"_s, u"QA не пройден"_s, Ink::pink(), u"xmark.octagon.fill"_s);
    if (word == u"qa_pending"_s)
        return labelled(u"ממתין ל-QA"_s, u"QA pending"_s, u"Ждёт QA"_s, Ink::amber(), u"hourglass"_s);
    // The fallback covers an absent word and any unknown one as well as the PRD state itself, and
    // takes the dim tone of the current skin where the other states use fixed inks.
    return labelled(u"ממתין ל-PRD"_s, u"PRD pending"_s, u"Ждёт PRD"_s, Skins::current().dim, u"doc.text"_s);
}

// Only "visual" is tested; an absent word or any other counts as a data check.
LabelledState kind(const std::optional<QString> &word)
{
    if (word == u"visual"_s)
        return labelled(
            u"בדיקה ויזואלית"_s, u"Visual QA"_s, u"Визуальный QA"_s, Skins::current().accent2, u"eye"_s);
    return labelled(
        u"בדיקת נתונים"_s, u"Data QA"_s, u"QA данных"_s, Skins::current().accent, u"cylinder.split.1x2"_s);
}

// Maps the act of a message repair to its label. The acts tested here are also tested by name in
// fixWhat and fixStory, so a new act needs a branch in all three to read the same everywhere.
LabelledState act(const QString &code)
{
    if (code == u"force_ack"_s)
        return labelled(u"אישור שההודעה נקלטה"_s, u"Said it is in"_s, u"Сообщил, что принято"_s,
            Skins::current().accent, u"checkmark.bubble.fill"_s);
    if (code == u"redeliver"_s)
        return labelled(u"תשובה שאבדה נמסרה"_s, u"Delivered a lost answer"_s, u"Доставил потерянный ответ"_s,
            Ink::green(), u"tray.and.arrow.down.fill"_s);
    if (code == u"redispatch"_s)
        return labelled(u"ההודעה נשלחה שוב"_s, u"Sent the message again"_s, u"Отправил сообщение заново"_s,
            Ink::amber(), u"arrow.clockwise.circle.fill"_s);
    if (code == u"resume_task"_s)
        return labelled(u"משימה שנקטעה רצה שוב"_s, u"A cut task runs again"_s,
            u"Прерванная задача идёт снова"_s, Ink::green(), u"play.circle.fill"_s);
    // Any code not matched above, the empty one included, is labelled as an Opus repair. fixWhat
    // ends in the same reading, while fixStory tests for "repair" by name.
    return labelled(u"תיקון עם Opus 5.5"_s, u"Opus 5.5 repair"_s, u"Исправление Opus 5.5"_s, Ink::pink(),
        u"wrench.and.screwdriver.fill"_s);
}

// Maps the outcome of a delivery check to its label. Codes for a round and for a task share a
// branch where the wording fits both, as with the ok and owner pairs; the two complete codes stay
// apart because one started a round and the other opened a task.
LabelledState taskCheckAct(const QString &code)
{
    if (code == u"x_round_ok"_s || code == u"task_ok"_s)
        return labelled(u"נמסר כמו שביקשת"_s, u"Delivered as asked"_s, u"Сдано, как просили"_s, Ink::green(),
            u"checkmark.seal.fill"_s);
    if (code == u"x_round_complete"_s)
        return labelled(u"התחיל סבב השלמה"_s, u"Completion round started"_s, u"Запущен раунд доделки"_s,
            Ink::amber(), u"arrow.clockwise.circle.fill"_s);
    if (code == u"task_complete"_s)
        return labelled(u"נפתחה משימת השלמה"_s, u"Completion task opened"_s, u"Открыта задача на доделку"_s,
            Ink::amber(), u"wrench.and.screwdriver.fill"_s);
    if (code == u"x_round_wait"_s)
        return labelled(u"חסר, ממתין לטלפון או לספק"_s, u"Short, waiting on the phone or provider"_s,
            u"Недостача, ждём телефон или провайдера"_s, Ink::amber(), u"hourglass"_s);
    if (code == u"x_round_owner"_s || code == u"task_owner"_s)
        return labelled(u"נעצר על ידך או על ידי ספק"_s, u"Stopped by you or a provider"_s,
            u"Остановлено вами или провайдером"_s, Skins::current().accent, u"person.fill.questionmark"_s);
    if (code == u"task_deferred_x_round"_s)
        return labelled(u"נבדק בסבב שלו"_s, u"Checked on its round"_s, u"Проверено в своём раунде"_s,
            Skins::current().accent, u"arrow.turn.down.right"_s);
    if (code == u"task_rux_failed"_s)
        return labelled(u"Rux לא ענה"_s, u"Rux did not answer"_s, u"Rux не ответил"_s, Ink::pink(),
            u"xmark.octagon.fill"_s);
    // The fallback is a warning, not a success: an unknown code reads as a shortfall that was
    // reported.
    return labelled(u"חסר, דווח"_s, u"Short, reported"_s, u"Недостача, сообщено"_s, Ink::pink(),
        u"exclamationmark.triangle.fill"_s);
}

// Maps the act of an automation repair to its label. The matching sentences in automationWhy and
// automationWhat are chosen mainly by the reason, not by this code, so label and sentence come
// from two separate fields of the record.
LabelledState automationAct(const QString &code)
{
    if (code == u"automation_launched"_s)
        return labelled(u"הופעלה בזמן, התור היה עמוס"_s, u"Started on time, the queue was busy"_s,
            u"Запущена вовремя, очередь была занята"_s, Skins::current().accent, u"play.circle.fill"_s);
    if (code == u"automation_rerun"_s)
        return labelled(u"אותה הרצה רצה שוב"_s, u"Ran the same slot again"_s,
            u"Тот же запуск выполнен снова"_s, Ink::amber(), u"arrow.clockwise.circle.fill"_s);
    if (code == u"automation_missed"_s)
        return labelled(u"הרצה שלא התחילה"_s, u"A run that never started"_s, u"Запуск, который не начался"_s,
            Ink::pink(), u"calendar.badge.exclamationmark"_s);
    if (code == u"automation_rearmed"_s)
        return labelled(u"נקבעה להרצה הבאה"_s, u"Set for its next run"_s, u"Назначена на следующий запуск"_s,
            Ink::amber(), u"calendar.badge.clock"_s);
    if (code == u"automation_recovered"_s)
        return labelled(u"רצה תקין, ההתראה כבתה"_s, u"Ran clean, alert off"_s,
            u"Прошла без сбоев, тревога снята"_s, Ink::green(), u"checkmark.seal.fill"_s);
    if (code == u"automation_settled"_s)
        return labelled(u"אין תקלה, הפוסט כבר יצא"_s, u"No fault, the post was already out"_s,
            u"Сбоя нет, публикация уже вышла"_s, Ink::green(), u"checkmark.seal.fill"_s);
    if (code == u"automation_repair"_s)
        return labelled(u"תיקון אוטומטי התחיל"_s, u"Automatic repair started"_s,
            u"Автоисправление запущено"_s, Skins::current().accent, u"wrench.and.screwdriver.fill"_s);
    if (code == u"automation_repaired"_s)
        return labelled(u"תיקון אוטומטי הסתיים"_s, u"Automatic repair finished"_s,
            u"Автоисправление завершено"_s, Ink::green(), u"wrench.and.screwdriver.fill"_s);
    // An unknown code reads as stopped and not retried, which agrees with the closing sentence of
    // automationWhat.
    return labelled(u"נעצרה, בלי ניסיון חוזר"_s, u"Stopped, not retried"_s, u"Остановлена, без повтора"_s,
        Ink::pink(), u"hand.raised.fill"_s);
}

// Explains why a message repair was needed. The reason picks the cause first; then, unless the act
// is a resumed task, a sentence about the waiting time is put in front of it. The cause must
// therefore read well both alone and as a second paragraph.
QString fixWhy(const HealthFix &fix)
{
    const QString label = taskLabel(fix.taskId);
    // An absent reason becomes an empty string, which matches no branch and so gets the general
    // cause at the end of the chain.
    const QString reason = fix.reason.value_or(QString());
    QString because;
    if (reason == u"task_live"_s) {
        // The state word is looked up only here because no other cause says what the task was
        // doing. It lands in the middle of the sentence, so it has to fit there in each language.
        const QString taskWord = taskState(fix.status);
        because = L::t(u"היא נכנסה למשימה "_s + label + u", שבאותו רגע "_s + taskWord
                + u", אבל שום כרטיס או תשובה לא אמרו לך שהיא נקלטה. בלי זה נראה כאילו ההודעה נבלעה."_s,
            u"It had gone into task "_s + label + u", which was "_s + taskWord
                + u" at that moment, but no card or answer told you it had arrived. Without that it looks as if the message was lost."_s,
            u"Оно попало в задачу "_s + label + u", которая в тот момент "_s + taskWord
                + u", но ни карточка, ни ответ не сообщили, что оно принято. Без этого кажется, что сообщение пропало."_s);
    } else if (reason == u"routing"_s) {
        // No task number appears in this cause: the message was still being routed, so the
        // sentence names no task.
        because = L::t(u"הבוט קיבל אותה ועוד החליט לאן לנתב אותה, ושום דבר לא נכתב בצ׳אט."_s,
            u"The bot had it and was still deciding where to route it, and nothing was written in the chat."_s,
            u"Бот получил его и ещё решал, куда его направить, а в чате ничего не было написано."_s);
    } else if (reason == u"finished_undelivered"_s) {
        because = L::t(u"המשימה "_s + label + u" הסתיימה אחרי ההודעה, אבל התשובה שלה לא הגיעה לצ׳אט."_s,
            u"Task "_s + label + u" finished after the message, but its answer never reached the chat."_s,
            u"Задача "_s + label + u" завершилась после сообщения, но её ответ так и не дошёл до чата."_s);
    } else if (reason == u"card_no_run"_s) {
        // The minute past the limit is fixed wording and is not worked out from the record's age
        // and deadline, so a change to that rule has to be made in all three texts.
        because = L::t(u"כרטיס בצ׳אט אמר שההודעה ממשיכה את המשימה "_s + label
                + u", אבל שום הרצה לא התחילה מאחוריו גם דקה אחרי המגבלה. כרטיס הוא הבטחה, לא העבודה."_s,
            u"A card in the chat said the message continues task "_s + label
                + u", but no run started behind it even a minute past the limit. A card is a promise, not the work."_s,
            u"Карточка в чате сообщила, что сообщение продолжает задачу "_s + label
                + u", но за ней не начался ни один запуск даже через минуту после порога. Карточка — это обещание, а не работа."_s);
    } else if (reason == u"not_received"_s) {
        because = L::t(
            u"הבוט לא קיבל את ההודעה, למשל כי הוא הופעל מחדש באותו רגע, ולכן שום דבר לא התחיל לעבוד עליה."_s,
            u"The bot never got the message, for example because it was restarting at that moment, so nothing started working on it."_s,
            u"Бот так и не получил сообщение, например потому, что в тот момент перезапускался, так что над ним никто не начал работать."_s);
    } else if (reason == u"after_redispatch"_s) {
        because = L::t(u"גם אחרי שההודעה עברה שוב במסלול הרגיל, לא הגיעה תשובה. זו תקלה אמיתית, לא עיכוב."_s,
            u"Even after the message went through the normal route again, no answer came. That is a real break, not a delay."_s,
            u"Даже после того как сообщение снова прошло обычным маршрутом, ответ не пришёл. Это настоящий сбой, а не задержка."_s);
    } else if (reason == u"task_dropped_stop"_s) {
        // The task_dropped reasons are compared as whole words, not by their common beginning.
        // Another word of that family would skip these branches and get the general cause in the
        // last else.
        because = L::t(
            u"המשימה נעצרה בכפתור העצירה של האפליקציה בדקות הראשונות שלה, בלי אישור ובלי סיבה. כך נראית לחיצה בטעות."_s,
            u"The task was stopped by the app's stop button in its first minutes, with no confirmation and no reason. That is the pattern of an accidental tap."_s,
            u"Задачу остановили кнопкой «Стоп» в приложении в первые минуты, без подтверждения и без причины. Так выглядит случайное нажатие."_s);
    } else if (reason == u"task_dropped_throttle"_s) {
        because = L::t(u"המשימה נקטעה בגלל מגבלת קצב, מכסה או עומס אצל הספק, בלי תשובה."_s,
            u"The task was cut by a provider rate limit, quota or overload, with no answer."_s,
            u"Задачу оборвал лимит запросов, квота или перегрузка провайдера, и ответа не было."_s);
    } else if (reason == u"task_dropped_crash"_s) {
        because = L::t(u"תהליך העבודה של המשימה קרס באמצע, בלי תשובה."_s,
            u"The task's worker process died midway, with no answer."_s,
            u"Рабочий процесс задачи упал на полпути, и ответа не было."_s);
    } else if (reason == u"task_dropped_unclear"_s) {
        because = L::t(u"המשימה הסתיימה בלי תשובה ובלי סיבה ברורה, ו־Rux קרא אותה והחליט."_s,
            u"The task ended with no answer and no clear reason, and Rux read it and decided."_s,
            u"Задача закончилась без ответа и без ясной причины, и Rux прочитал её и принял решение."_s);
    } else if (reason == u"ack_no_work"_s) {
        // Five minutes is part of the wording here, not a value taken from the record.
        because = L::t(
            u"חמש דקות אחרי הכרטיס שאמר שההודעה נקלטה, עדיין לא הייתה תשובה ושום דבר לא עבד עליה."_s,
            u"Five minutes after the card that said the message was in, there was still no answer and nothing was working on it."_s,
            u"Через пять минут после карточки о том, что сообщение принято, ответа всё ещё не было и над ним никто не работал."_s);
    } else {
        // Reached by an absent reason and by any unknown one, so the text claims no more than that
        // no task was working on the message or had finished it.
        because = L::t(u"הבוט קיבל את ההודעה, אבל אף משימה לא עבדה עליה ולא סיימה אותה."_s,
            u"The bot took the message, but no task was running on it or had finished it."_s,
            u"Бот принял сообщение, но ни одна задача над ним не работала и не завершила его."_s);
    }
    // A task that runs again was not waiting on anyone: only what happened to it is told.
    if (fix.act == u"resume_task"_s)
        return because;
    // Absent numbers are shown as 0, so the sentence below stays complete without them.
    const QString age = QString::number(fix.age.value_or(0));
    const QString deadline = QString::number(fix.deadline.value_or(0));
    // With an age of 90 and a deadline of 75 this reads "Your message waited 90s with no sign in
    // the chat, past the 75s limit". The deadline is printed as it came; the usual time plus 15
    // seconds is only explained in words and is not computed or checked here.
    const QString waited = L::t(u"ההודעה שלך חיכתה "_s + age + u" שנ׳ בלי שום סימן בצ׳אט, מעבר למגבלה של "_s
            + deadline + u" שנ׳ (הזמן הרגיל עד תשובה ראשונה ועוד 15 שנ׳)."_s,
        u"Your message waited "_s + age + u"s with no sign in the chat, past the "_s + deadline
            + u"s limit (the usual time to a first answer plus 15s)."_s,
        u"Ваше сообщение ждало "_s + age + u" с без единого знака в чате, дольше порога "_s + deadline
            + u" с (обычное время первого ответа плюс 15 с)."_s);
    // The blank line makes two paragraphs, the wait first and its cause second.
    return waited + u"\n\n"_s + because;
}

// Tells what the system did about a message. The act chooses the sentence here, where fixWhy goes
// by the reason, so the two texts shown for one record depend on different fields.
QString fixWhat(const HealthFix &fix)
{
    const QString label = taskLabel(fix.taskId);
    if (fix.act == u"force_ack"_s) {
        // The lanes, not the task number, decide between the two cards. An absent list and an
        // empty one are treated alike and give the sentence that promises an answer without naming
        // a task.
        if (fix.lanes && !fix.lanes->isEmpty())
            return L::t(u"המערכת פרסמה בצ׳אט כרטיס שאומר שההודעה נקלטה והמשימה "_s + label
                    + u" ממשיכה איתה, כדי שתדע שהיא הגיעה ולא תשלח אותה שוב. בלי מודל, בלי טוקנים."_s,
                u"The system posted a card in the chat saying the message is in and task "_s + label
                    + u" carries on with it, so you know it arrived and do not send it again. No model, no tokens."_s,
                u"Система опубликовала в чате карточку о том, что сообщение принято и задача "_s + label
                    + u" продолжает работу с ним, чтобы вы знали, что оно дошло, и не отправляли его снова. Без модели, без токенов."_s);
        return L::t(
            u"המערכת פרסמה בצ׳אט כרטיס שאומר שההודעה נקלטה והתשובה תגיע לשם, כדי שתדע שהיא הגיעה ולא תשלח אותה שוב. בלי מודל, בלי טוקנים."_s,
            u"The system posted a card in the chat saying the message is in and the answer will land there, so you know it arrived and do not send it again. No model, no tokens."_s,
            u"Система опубликовала в чате карточку о том, что сообщение принято и ответ придёт туда же, чтобы вы знали, что оно дошло, и не отправляли его снова. Без модели, без токенов."_s);
    }
    if (fix.act == u"redeliver"_s)
        return L::t(u"המערכת לקחה את התשובה שהמשימה "_s + label + u" כבר סיימה ופרסמה אותה בצ׳אט."_s,
            u"The system took the answer task "_s + label
                + u" had already finished and posted it in the chat."_s,
            u"Система взяла ответ, который задача "_s + label
                + u" уже подготовила, и опубликовала его в чате."_s);
    if (fix.act == u"redispatch"_s) {
        // Stays empty when there is no task. The comma is part of the fragment, so the sentence
        // closes cleanly either way: "through the normal route again, continuing task #812. Once
        // only" with task 812, and "through the normal route again. Once only" without one.
        QString continuing;
        if (fix.taskId)
            continuing
                = L::t(u", כהמשך למשימה "_s, u", continuing task "_s, u", как продолжение задачи "_s) + label;
        return L::t(u"המערכת שלחה שוב את ההודעה במסלול הרגיל"_s + continuing
                + u". פעם אחת בלבד, כך ששום משימה לא נפתחת פעמיים."_s,
            u"The system sent the message through the normal route again"_s + continuing
                + u". Once only, so no task ever opens twice."_s,
            u"Система снова отправила сообщение обычным маршрутом"_s + continuing
                + u". Только один раз, чтобы ни одна задача не открылась дважды."_s);
    }
    if (fix.act == u"resume_task"_s)
        return L::t(u"המערכת הפעילה שוב את המשימה "_s + label
                + u" באותו מספר, מהמקום שבו נקטעה, ואמרה זאת בצ׳אט. בלי מודל נוסף ובלי שליחה חוזרת של ההודעה."_s,
            u"The system started task "_s + label
                + u" again on the same number, from where it was cut, and said so in the chat. No extra model and no resent message."_s,
            u"Система снова запустила задачу "_s + label
                + u" под тем же номером, с места, где она прервалась, и сообщила об этом в чате. Без лишней модели и без повторной отправки сообщения."_s);
    // Reached by the repair act, by an absent act and by any unknown one. The space is added
    // together with the number, so without a repair task the words on either side are still parted
    // by exactly one space; with 901 the text reads "repair task #901 with the message's whole
    // timeline".
    const QString repair = fix.repairTask ? u' ' + taskLabel(fix.repairTask) : QString();
    return L::t(u"המערכת פתחה משימת תיקון של Claude Opus 5.5"_s + repair
            + u" עם כל ציר הזמן של ההודעה: למצוא את הסיבה בצינור ההודעות, לתקן אותה בקוד עם בדיקה, להפעיל מחדש ולענות להודעה שלך. השלב היחיד שעולה טוקנים."_s,
        u"The system opened a Claude Opus 5.5 repair task"_s + repair
            + u" with the message's whole timeline: find the cause in the message pipeline, fix it in code with a test, restart and answer your message. The only step that costs tokens."_s,
        u"Система открыла задачу исправления на Claude Opus 5.5"_s + repair
            + u" со всей историей сообщения: найти причину в конвейере сообщений, исправить её в коде с тестом, перезапустить и ответить на ваше сообщение. Единственный шаг, который тратит токены."_s);
}

// Tells a repair in one line. Failure is tested before the act, because the stories below are
// worded as things that did happen and would be false for an action that did not go through.
QString fixStory(const HealthFix &fix)
{
    const QString detail = fix.detail.value_or(QString());
    // Only an explicit false counts as failure. An absent result goes on to the stories below,
    // just as true does.
    if (fix.ok == false) {
        // The server's refusals carry their own prefix; the sentence already says it failed.
        static const QString refused = u"route refused: "_s;
        // "route refused: busy" is cut to "busy"; a detail without that exact beginning is shown
        // whole. The length comes from the same string that is compared, so the two cannot drift
        // apart.
        const QString why = detail.startsWith(refused) ? detail.mid(refused.size()) : detail;
        return L::t(u"הפעולה לא הצליחה: "_s, u"It did not go through: "_s, u"Не получилось: "_s) + why;
    }
    // This is the bare "#812", without the direction marks that taskLabel puts around it. It is
    // empty without a task, which is why the branches for force_ack and redispatch have separate
    // wording for that case.
    const QString reference = fix.taskId ? u'#' + QString::number(*fix.taskId) : QString();
    if (fix.act == u"force_ack"_s) {
        // A task number means something was already running; without one the story is that routing
        // had not ended yet.
        if (fix.taskId)
            return L::t(u"המשימה "_s + reference + u" רצה ושום דבר לא אמר זאת, אז כרטיס אמר שההודעה נקלטה."_s,
                u"Task "_s + reference
                    + u" was running and nothing said so, so a card said the message is in."_s,
                u"Задача "_s + reference
                    + u" выполнялась, но об этом ничего не сообщалось, поэтому карточка сообщила, что сообщение принято."_s);
        return L::t(u"הניתוב עוד רץ, אז כרטיס אמר שההודעה נקלטה."_s,
            u"Routing was still running, so a card said the message is in."_s,
            u"Маршрутизация ещё шла, поэтому карточка сообщила, что сообщение принято."_s);
    }
    if (fix.act == u"redeliver"_s)
        return L::t(u"המשימה "_s + reference + u" הסתיימה אבל התשובה שלה לא הגיעה לצ׳אט, אז היא נמסרה."_s,
            u"Task "_s + reference
                + u" finished but its answer never reached the chat, so it was delivered."_s,
            u"Задача "_s + reference
                + u" завершилась, но её ответ так и не дошёл до чата, поэтому его доставили."_s);
    if (fix.act == u"redispatch"_s) {
        // The beginning of the detail is the only sign here that a card had promised a
        // continuation, so this English text has to stay equal to what the record carries. It is
        // compared, not shown.
        const bool promised = detail.startsWith(u"card said it continues"_s);
        const QString leadIn = promised ? L::t(u"הכרטיס אמר שזה ממשיך אבל שום הרצה לא התחילה, אז "_s,
                                   u"The card said it continues but no run started, so "_s,
                                   u"Карточка сообщила о продолжении, но запуск не начался, поэтому "_s)
                                        : QString();
        // Written in lower case because it may follow a lead-in. The version with a task adds the
        // full stop as a separate character after the number.
        const QString body = fix.taskId
            ? L::t(u"ההודעה עברה שוב במסלול, בהמשך ל־"_s + reference + u'.',
                u"the message went through the route again, continuing "_s + reference + u'.',
                u"сообщение снова прошло по маршруту как продолжение "_s + reference + u'.')
            : L::t(u"ההודעה עברה שוב במסלול."_s, u"the message went through the route again."_s,
                u"сообщение снова прошло по маршруту."_s);
        // After a lead-in the body stays in lower case, as in "The card said it continues but no
        // run started, so the message went through the route again, continuing #812." Without one
        // the body opens the sentence and gets its capital: "The message went through the route
        // again."
        return leadIn + capitalizedFirst(body, promised);
    }
    if (fix.act == u"repair"_s) {
        // The number is taken out of the detail here, while fixWhat reads it from the repairTask
        // field. The split drops the '#', so the sentences below write it themselves: "opened
        // #812" becomes "An Opus 5.5 repair task #812 opened".
        const QString number = repairNumber(detail);
        return L::t(u"נפתחה משימת תיקון Opus 5.5 #"_s + number + u", והתשובה תגיע לצ׳אט."_s,
            u"An Opus 5.5 repair task #"_s + number + u" opened, and the answer lands in the chat."_s,
            u"Открыта задача исправления Opus 5.5 #"_s + number + u", ответ придёт в чат."_s);
    }
    // Acts without a story of their own, resume_task among them, show the detail as it came,
    // untranslated; without a detail the line is empty.
    return detail;
}

// Explains why an automation needed attention, by the reason alone. Most branches name the run by
// its due time; those about a refusal, a block, an outward act, a recovery or a finished repair
// speak of the case without it.
QString automationWhy(const AutomationFix &fix)
{
    const QString reason = fix.reason.value_or(QString());
    // Both forms of the due time are prepared once: the bare time for sentences that place it
    // themselves, and the run phrase for those that start with it.
    const QString due = when(fix.dueAt);
    const QString run = theRun(due);
    if (reason == u"queue_busy"_s) {
        // The wait is given in minutes here, where fixWhy shows seconds. An absent value is shown
        // as 0.
        const QString waited = QString::number(fix.waited.value_or(0));
        return L::t(u"ההרצה הייתה אמורה להתחיל ("_s + due + u"), אבל תור האוטומציות היה עמוס "_s + waited
                + u" דק׳ והיא נשארה לחכות."_s,
            u"The run was due ("_s + due + u"), but the automation queue was busy for "_s + waited
                + u" min and it was left waiting."_s,
            u"Запуск должен был начаться ("_s + due + u"), но очередь автоматизаций была занята "_s + waited
                + u" мин, и он остался ждать."_s);
    }
    // The run phrase is already in the right language, and each continuation starts with a space,
    // giving "The <due> run never started."
    if (reason == u"missed"_s)
        return run
            + L::t(u" לא התחילה. אוטומציה שלא רצה בזמן היא תקלה גם כשאף אחד לא שם לב."_s,
                u" never started. An automation that did not run on time is a fault even when nobody notices."_s,
                u" так и не начался. Автоматизация, которая не выполнилась вовремя, — это сбой, даже если никто не заметил."_s);
    if (reason == u"rerun"_s)
        return run
            + L::t(u" נפלה בתקלה פנימית, לא בסירוב של ספק, ועוד היה זמן להריץ אותה שוב לפני ההרצה הבאה."_s,
                u" died of an internal fault, not a provider refusal, and there was still time to run it again before the next run."_s,
                u" упал из-за внутреннего сбоя, а не отказа провайдера, и ещё оставалось время выполнить его снова до следующего запуска."_s);
    // Same internal fault as for "rerun"; what differs is that the time for repeating the run had
    // passed.
    if (reason == u"too_late"_s)
        return run
            + L::t(u" נפלה בתקלה פנימית, אבל עבר יותר מדי זמן כדי להריץ שוב את אותה הרצה."_s,
                u" died of an internal fault, but too much time had passed to run that same run again."_s,
                u" упал из-за внутреннего сбоя, но прошло слишком много времени, чтобы выполнить его снова."_s);
    // Names no run because the text states a general rule: refusals are not repeated, whichever
    // run met them.
    if (reason == u"provider"_s)
        return L::t(
            u"ספק או חשבון סירבו. סירוב אף פעם לא מנוסה שוב: ניסיון נוסף לא משנה אותו ועלול לפגוע בחשבון."_s,
            u"A provider or an account refused. A refusal is never retried: trying again does not change it and can hurt the account."_s,
            u"Провайдер или аккаунт отказал. Отказ никогда не повторяется: новая попытка его не изменит и может навредить аккаунту."_s);
    if (reason == u"blocked"_s)
        return L::t(u"ההרצה חסומה בגלל תלות חסרה: חיבור, הרשאה או קלט."_s,
            u"The run is blocked on a missing dependency: a connection, a permission or an input."_s,
            u"Запуск заблокирован из-за недостающей зависимости: подключения, разрешения или входных данных."_s);
    if (reason == u"outward"_s) {
        // Says what already went out, in brackets after "outside". With the text "post 12" the
        // sentence reads "had already acted outside (post 12)."; without one the full stop follows
        // directly.
        const QString outward = isolatedDetail(fix.outward);
        return L::t(u"ההרצה שנכשלה כבר פעלה כלפי חוץ"_s + outward
                + u". הרצה חוזרת הייתה שולחת או מפרסמת את זה פעם שנייה."_s,
            u"The failed run had already acted outside"_s + outward
                + u". Running it again would send or publish it a second time."_s,
            u"Неудачный запуск уже успел подействовать снаружи"_s + outward
                + u". Повторный запуск отправил или опубликовал бы это во второй раз."_s);
    }
    if (reason == u"failed_again"_s)
        return run
            + L::t(u" כבר הורצה שוב פעם אחת, ונכשלה שוב."_s,
                u" had already been run again once, and it failed again."_s,
                u" уже выполнялся повторно один раз и снова не удался."_s);
    if (reason == u"too_close"_s) {
        // The next run's time goes inside the sentence, since its closeness is the reason there
        // was no retry.
        const QString next = when(fix.nextAt);
        return run
            + L::t(u" נכשלה, וההרצה הבאה ("_s + next + u") קרובה מדי כדי להספיק ניסיון חוזר לפניה."_s,
                u" failed, and the next run ("_s + next + u") is too close to fit a retry before it."_s,
                u" не удался, а следующий запуск ("_s + next
                    + u") слишком близко, чтобы успеть повторить до него."_s);
    }
    if (reason == u"recovered"_s) {
        // Uses the time of the clean run, not the due time of the one that failed.
        const QString done = when(fix.doneAt);
        return L::t(u"אחרי התקלה, האוטומציה רצה בלי תקלות: "_s + done + u'.',
            u"After the fault, the automation ran clean at "_s + done + u'.',
            u"После сбоя автоматизация прошла без ошибок: "_s + done + u'.');
    }
    if (reason == u"settled"_s)
        return run
            + L::t(u" דווחה כתקלה, אבל היא רק נעצרה כדי לא לפרסם פעמיים. לפי הרישומים שלנו הפוסט באוויר."_s,
                u" was reported as a fault, but it only stopped so it would not post twice. Our own records show the post is live."_s,
                u" был отмечен как сбой, но он лишь остановился, чтобы не опубликовать дважды. По нашим записям публикация на месте."_s);
    if (reason == u"limit_reset"_s) {
        // The moment the provider's limit lifts is a third kind of time, apart from when the run
        // was due and when the next one comes.
        const QString lifted = when(fix.liftedAt);
        return run
            + L::t(u" נתקלה במגבלת הספק, שאמר מתי היא תוסר ("_s + lifted + u"). הזמן הזה עבר."_s,
                u" hit the provider limit, which said when it lifts ("_s + lifted
                    + u"). That time has passed."_s,
                u" упёрся в лимит провайдера, который сообщил, когда он снимется ("_s + lifted
                    + u"). Это время прошло."_s);
    }
    // Uses the bare time because the subject is the fault, not the run: the run phrase would not
    // fit "The <due> fault".
    if (reason == u"repair"_s)
        return L::t(u"התקלה של "_s + due
                + u" אינה כזו שכלל קבוע יכול לפתור: תלות חסרה, הרצה שכבר פעלה כלפי חוץ, ניסיון חוזר שנכשל או תקלה לא ידועה."_s,
            u"The "_s + due
                + u" fault is not one a fixed rule can clear: a missing dependency, a run that already acted outside, a retry that failed, or an unknown fault."_s,
            u"Сбой "_s + due
                + u" не из тех, что снимает готовое правило: недостающая зависимость, запуск, уже подействовавший снаружи, неудачный повтор или неизвестный сбой."_s);
    if (reason == u"repaired"_s)
        return L::t(u"הרצת התיקון שנפתחה לתקלה הזו הסתיימה."_s,
            u"The repair run opened for this fault has finished."_s,
            u"Запуск исправления, открытый для этого сбоя, завершён."_s);
    // An unknown reason falls back to the record's own detail, untranslated, and to an empty text
    // when there is none. fixWhy differs here: it ends in a general sentence.
    return fix.detail.value_or(QString());
}

// Tells what the system did about an automation; the counterpart of automationWhy for the same
// record. Five reasons explained there have no branch here, namely provider, blocked, outward,
// failed_again and too_close: they all end in the last sentence, because each one means stopping
// without a retry.
QString automationWhat(const AutomationFix &fix)
{
    const QString reason = fix.reason.value_or(QString());
    // Prepared before the tests because several branches and the closing sentence name the next
    // run.
    const QString next = when(fix.nextAt);
    if (reason == u"queue_busy"_s)
        return L::t(u"המערכת הפעילה אותה בעצמה, בתהליך משלה, בלי לחכות לתור."_s,
            u"The system started it by itself, in its own worker, without waiting for the queue."_s,
            u"Система запустила его сама, в собственном обработчике, не дожидаясь очереди."_s);
    if (reason == u"missed"_s)
        return L::t(
            u"המערכת סימנה את ההרצה כהחמצה, החזירה את האוטומציה לתזמון והדליקה את הכרטיס. ההרצה הבאה: "_s
                + next + u'.',
            u"The system marked the run as missed, set the automation back to scheduled and lit the card. The next run: "_s
                + next + u'.',
            u"Система отметила запуск как пропущенный, вернула автоматизацию в расписание и подсветила карточку. Следующий запуск: "_s
                + next + u'.');
    if (reason == u"rerun"_s)
        return L::t(
            u"המערכת הריצה שוב את אותה הרצה, מיד, בתהליך משלה. פעם אחת בלבד, ובלי לחזור על מה שכבר נשלח."_s,
            u"The system ran that same run again, at once, in its own worker. Once only, and without repeating anything already sent."_s,
            u"Система сразу же выполнила тот же запуск снова, в собственном обработчике. Только один раз и без повтора уже отправленного."_s);
    // The run itself is not repeated, so the text points to the next one and says the card stays
    // lit until a clean run.
    if (reason == u"too_late"_s)
        return L::t(u"המערכת קבעה את האוטומציה להרצה הבאה שלה ("_s + next
                + u") והשאירה את הכרטיס דולק עד שתרוץ בלי תקלות."_s,
            u"The system set the automation for its next run ("_s + next
                + u") and kept the card lit until it runs clean."_s,
            u"Система назначила автоматизации следующий запуск ("_s + next
                + u") и оставила карточку подсвеченной, пока он не пройдёт без сбоев."_s);
    if (reason == u"recovered"_s)
        return L::t(
            u"המערכת כיבתה את ההתראה."_s, u"The system turned the alert off."_s, u"Система сняла тревогу."_s);
    if (reason == u"settled"_s)
        return L::t(u"המערכת החזירה את האוטומציה למצב תקין וכיבתה את ההתראה."_s,
            u"The system set the automation back to ok and turned the alert off."_s,
            u"Система вернула автоматизации статус «в порядке» и сняла тревогу."_s);
    // The one reason that also looks at the act: once the limit has lifted, the same run was
    // either repeated or left for the next slot. Any act other than automation_rerun, an absent
    // one included, gets the second text.
    if (reason == u"limit_reset"_s) {
        if (fix.act == u"automation_rerun"_s)
            return L::t(u"המערכת הריצה שוב את אותה הרצה, פעם אחת, בלי לחזור על מה שכבר נשלח."_s,
                u"The system ran that same run again, once, without repeating anything already sent."_s,
                u"Система выполнила тот же запуск снова, один раз, без повтора уже отправленного."_s);
        return L::t(u"המערכת החזירה את האוטומציה לתזמון. ההרצה הבאה: "_s + next + u'.',
            u"The system set the automation back to scheduled. The next run: "_s + next + u'.',
            u"Система вернула автоматизацию в расписание. Следующий запуск: "_s + next + u'.');
    }
    if (reason == u"repair"_s) {
        // The repair's id is text, not a number, so it goes in brackets and not behind a '#'.
        // Without an id the colon follows "repair run" directly.
        const QString id = isolatedDetail(fix.repairId);
        return L::t(u"המערכת פתחה הרצת תיקון של Claude Opus 5.5"_s + id
                + u": למצוא את הסיבה, לתקן אותה עם בדיקה, ולעולם לא לחזור על שליחה. אחת בכל פעם, פעם אחת לכל תקלה."_s,
            u"The system opened a Claude Opus 5.5 repair run"_s + id
                + u": find the cause, fix it with a test, and never repeat a send. One at a time, once per fault."_s,
            u"Система открыла запуск исправления на Claude Opus 5.5"_s + id
                + u": найти причину, исправить её с тестом и никогда не повторять отправку. По одному за раз, один раз на сбой."_s);
    }
    if (reason == u"repaired"_s) {
        // Only an explicit true counts as success, so an absent result reads as a repair that did
        // not succeed. fixStory leans the other way and takes an absent result as not failed.
        if (fix.ok == true)
            return L::t(u"התיקון הסתיים בהצלחה. ההתראה תכבה כשהאוטומציה תרוץ בלי תקלות."_s,
                u"The repair finished successfully. The alert goes off once the automation runs clean."_s,
                u"Исправление успешно завершено. Тревога снимется, когда автоматизация пройдёт без сбоев."_s);
        return L::t(u"התיקון לא הצליח, ולכן הכרטיס נשאר דולק. הסיבה מופיעה בדוח שלו בעדכונים."_s,
            u"The repair did not succeed, so the card stays lit. The reason is in its Updates report."_s,
            u"Исправление не удалось, поэтому карточка остаётся подсвеченной. Причина — в его отчёте в «Обновлениях»."_s);
    }
    // Also reached by an absent or unknown reason, for which automationWhy shows the detail. A new
    // reason that does retry needs its own branch above, or this text would deny the retry.
    return L::t(u"המערכת עצרה ולא ניסתה שוב. הכרטיס נשאר דולק עד שהאוטומציה תרוץ בלי תקלות. ההרצה הבאה: "_s
            + next + u'.',
        u"The system stopped and did not retry. The card stays lit until the automation runs clean. The next run: "_s
            + next + u'.',
        u"Система остановилась и не стала повторять. Карточка остаётся подсвеченной, пока автоматизация не пройдёт без сбоев. Следующий запуск: "_s
            + next + u'.');
}

} // namespace PluginText
