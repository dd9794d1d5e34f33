/*
 * Turns the plain words of the fine-tunes reply into what the page shows, in three languages. Text
 * and colour are chosen separately from the same status word, so a new word needs a branch in both
 * status() and tone(). No state is kept: language and skin are asked for at each call, so a stored
 * result doesn't follow a later switch.
 */
#include "decisions/records/fine_tune_text.h"

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace FineTuneText {

QString title()
{
    return L::t(u"כוונון מודלי החלטה"_s, u"Decision Models Fine-Tunes"_s, u"Дообучение моделей решений"_s);
}

QString ours()
{
    return L::t(u"שלנו"_s, u"Ours"_s, u"Наш"_s);
}

QString status(const QString &word)
{
    if (word == u"serving")
        return L::t(u"עובד בפועל"_s, u"Serving"_s, u"Работает"_s);
    if (word == u"shadow")
        return L::t(u"בצל"_s, u"Shadow"_s, u"В тени"_s);
    if (word == u"published")
        return L::t(u"פורסם"_s, u"Published"_s, u"Опубликован"_s);
    if (word == u"offline")
        return L::t(u"נבדק, לא רץ"_s, u"Tested, not live"_s, u"Проверен, не в работе"_s);
    if (word == u"collecting")
        return L::t(u"אוסף נתונים"_s, u"Collecting"_s, u"Сбор данных"_s);
    if (word == u"retired")
        return L::t(u"הוחלף"_s, u"Retired"_s, u"Заменён"_s);
    // Showing the raw word keeps a new service status visible instead of leaving the pill blank.
    return word;
}

Tone tone(const QString &word)
{
    if (word == u"serving")
        return Ink::green();
    if (word == u"shadow" || word == u"collecting")
        return Ink::amber();
    if (word == u"published")
        return Skins::current().accent;
    if (word == u"retired")
        return Skins::current().faint;
    // "offline" has no branch of its own and lands here, sharing its colour with unknown words.
    return Skins::current().accent2;
}

QString source(const std::optional<QString> &label)
{
    // An empty optional equals none of these words, so a missing label passes every test and
    // reaches the last line.
    if (label == u"outcome")
        return L::t(
            u"למד מהתוצאה האמיתית"_s, u"Learned from real outcomes"_s, u"Учится на реальных итогах"_s);
    if (label == u"public")
        return L::t(u"למד מנתונים ציבוריים מתויגים"_s, u"Learned from public labeled data"_s,
            u"Учится на публичных размеченных данных"_s);
    if (label == u"owner")
        return L::t(u"למד מההכרעות שלך"_s, u"Learned from your verdicts"_s, u"Учится на ваших вердиктах"_s);
    return L::t(u"למד מהתשובות של Rux"_s, u"Learned from Rux's answers"_s, u"Учится на ответах Rux"_s);
}

} // namespace FineTuneText
