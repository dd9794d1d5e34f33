/*
 * Builds the message that asks for a new project out of two parts: a fixed instruction in one of
 * three languages, picked through L::t, and the caller's own text. The text goes in as plain
 * characters after the instruction. Nothing is stored between calls, so the result depends on the
 * argument and on the language L::t picks.
 */
#include "core/project_draft.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

QString ProjectDraft::creationRequest(const QString &text)
{
    // The three versions give the same steps in the same order, so a change to one belongs in the
    // other two as well. Each ends with its heading and a line break, which puts the caller's text
    // on a line of its own.
    const QString instruction = L::t(
        u"הוסף את הבקשה הבאה כפרויקט חדש בעמוד הפרויקטים. בחר אוטומטית את מרחב העבודה המתאים לפי "
        u"ההקשר, והשתמש במרחב קיים כשאפשר. הגדר שם, תיאור, מטרה, דרישות, אבני דרך וצעדים מתוך הבקשה "
        u"והשיחה. בדוק קודם אם הפרויקט כבר קיים כדי למנוע כפילות. צרף קבצים וקשרים רלוונטיים שסופקו. אל "
        u"תמציא פרטים חסרים או התחייבויות, ואל תפעיל עבודה או תזמונים מעצם הוספת הפרויקט. שמור ובדוק את "
        u"התוצאה בעמוד הפרויקטים, ואז אשר בקצרה את שם הפרויקט ומרחב העבודה. אין צורך לפתוח טופס או לבקש "
        u"ממני לבחור מרחב.\n\nהדרישות:\n"_s,
        u"Add the following request as a new project on the Projects page. Choose the appropriate "
        u"workspace automatically from context, reusing an existing workspace where suitable. Set up the "
        u"name, description, goal, requirements, milestones and next actions from the request and "
        u"conversation. Check for an existing matching project first to avoid duplicates. Include "
        u"relevant supplied attachments and relationships. Do not invent missing facts or commitments, or "
        u"start work or schedules merely by adding the project. Save and verify the result on the "
        u"Projects page, then briefly confirm the project name and workspace. Do not open a form or ask "
        u"me to choose a workspace.\n\nRequirements:\n"_s,
        u"Добавь следующий запрос как новый проект на странице проектов. Автоматически выбери подходящее "
        u"рабочее пространство по контексту, используя существующее, если оно подходит. Заполни название, "
        u"описание, цель, требования, этапы и следующие действия из запроса и разговора. Сначала проверь, "
        u"нет ли такого проекта, чтобы избежать дублей. Добавь предоставленные файлы и связи. Не "
        u"придумывай недостающие факты или обязательства и не запускай работы или расписания только из-за "
        u"добавления проекта. Сохрани и проверь результат на странице проектов, затем кратко подтверди "
        u"название и рабочее пространство. Не открывай форму и не проси выбрать пространство.\n\n"
        u"Требования:\n"_s);
    // Line breaks inside the text stay as they are. A text of nothing but blanks leaves the
    // instruction ending at its heading.
    return instruction + text.trimmed();
}
