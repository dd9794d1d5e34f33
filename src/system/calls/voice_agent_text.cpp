/*
 * Each call picks its wording afresh by language, so nothing here holds a translated text; two of
 * the functions also depend on their argument, a number or a refusal code.
 */
#include "system/calls/voice_agent_text.h"

#include "core/lang.h"
#include "system/calls/calls_phrases.h"

using namespace Qt::StringLiterals;

namespace VoiceAgentText {

QString title()
{
    return L::t(u"סוכן קול סלולרי"_s, u"Mobile Voice Agent"_s, u"Мобильный голосовой агент"_s);
}

QString historyTitle()
{
    return L::t(u"היסטוריית שיחות"_s, u"Call history"_s, u"История звонков"_s);
}

QString placed(const QString &number)
{
    const QString x = CallsPhrases::pretty(number);
    // Inside the Hebrew sentence the number keeps its digit order.
    return L::t(
        u"הסוכן מתקשר ל-"_s + CallsPhrases::inSentence(x) + u". ההקלטה, התמלול והסיכום יופיעו בהיסטוריה."_s,
        u"The agent is calling "_s + x + u". Recording, transcript and summary land in History."_s,
        u"Агент звонит "_s + x + u". Запись, расшифровка и итог появятся в «Истории»."_s);
}

// Codes are compared exactly, case included. "no_brief" becomes a sentence telling the user what
// to write, while a code matching neither test comes back unchanged, so the caller gets the raw
// code and an empty code stays empty.
QString refusal(const QString &code)
{
    if (code == u"bad_number")
        return L::t(u"אפשר להתקשר רק למספר ישראלי אחר."_s, u"Only another Israeli number."_s,
            u"Только другой израильский номер."_s);
    if (code == u"no_brief")
        return L::t(u"כתבו מה הסוכן צריך להשיג בשיחה."_s, u"Write what the call is for."_s,
            u"Напишите цель звонка."_s);
    return code;
}

} // namespace VoiceAgentText
