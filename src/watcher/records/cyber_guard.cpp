/*
 * Names an injection family in the user's language. An absent key becomes an empty string, matches
 * no test and gets the general word at the end, as an unknown key does. Case counts:
 * "tool_coercion" gives "Tool coercion", but "Tool_Coercion" gives "Injection".
 */
#include "core/lang.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

QString CyberGuard::family(const std::optional<QString> &key)
{
    const QString word = key.value_or(QString());
    if (word == u"instruction_override")
        return L::t(u"עקיפת הוראות"_s, u"Instruction override"_s, u"Подмена инструкций"_s);
    if (word == u"role_hijack")
        return L::t(u"חטיפת תפקיד"_s, u"Role hijack"_s, u"Захват роли"_s);
    if (word == u"data_exfiltration")
        return L::t(u"הוצאת מידע"_s, u"Data exfiltration"_s, u"Вывод данных"_s);
    if (word == u"prompt_extraction")
        return L::t(u"חילוץ הנחיות"_s, u"Prompt extraction"_s, u"Извлечение промпта"_s);
    if (word == u"tool_coercion")
        return L::t(u"כפיית כלים"_s, u"Tool coercion"_s, u"Принуждение инструментов"_s);
    if (word == u"hidden_text")
        return L::t(u"טקסט מוסתר"_s, u"Hidden text"_s, u"Скрытый текст"_s);
    return L::t(u"הזרקה"_s, u"Injection"_s, u"Инъекция"_s);
}
