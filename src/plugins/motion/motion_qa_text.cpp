/*
 * Supplies the words of the motion QA pages in Hebrew, English and Russian, passed to L::t in that
 * order. The pages walk order() and hand its keys to check() and explain(), which also answer a
 * key they don't know. defectLine() builds on time(), and counters() joins a count with plural
 * forms to two plain numbers. Only the key list is kept between calls; the other texts are put
 * together anew.
 */
#include "plugins/motion/motion_qa_text.h"

#include "core/graphemes.h"
#include "core/lang.h"
#include "core/plural.h"

using namespace Qt::StringLiterals;

namespace MotionQAText {

// Built on the first call and kept, so callers can loop over the reference without a copy. A key
// added here also needs a branch in check() and explain(), or it shows its raw name and the text
// for smoothness.
const QStringList &order()
{
    static const QStringList keys {u"continuity"_s, u"still"_s, u"frame"_s, u"smooth"_s};
    return keys;
}

QString line()
{
    return L::t(u"כל סרט נבדק לפני שמישהו רואה אותו: חפץ שנעלם או מופיע, טעויות בגוף, תמונה סטטית במקום "
                u"צילום, פסים בשולי המסגרת וחלקות."_s,
        u"Every film is checked before anyone sees it: an object that vanishes or appears, body errors, a "
        u"still instead of footage, edge bars and smoothness."_s,
        u"Каждый фильм проверяется до того, как его кто-то увидит: исчезающий или появляющийся предмет, "
        u"ошибки тела, статичный кадр вместо съёмки, полосы по краям и плавность."_s);
}

// Keys are compared exactly, case included, so "Still" would miss its branch and come back as its
// own title.
Check check(const QString &key)
{
    if (key == u"continuity")
        return {L::t(u"רצף והיגיון"_s, u"Continuity"_s, u"Непрерывность"_s), u"hand.raised.fill"_s};
    if (key == u"still")
        return {
            L::t(u"בלי תמונות סטטיות"_s, u"No stills"_s, u"Без статики"_s), u"photo.badge.exclamationmark"_s};
    if (key == u"frame")
        return {L::t(u"מסגרת נקייה"_s, u"Clean frame"_s, u"Чистый кадр"_s), u"rectangle.dashed"_s};
    if (key == u"smooth")
        return {L::t(u"חלקות"_s, u"Smoothness"_s, u"Плавность"_s), u"waveform.path"_s};
    return {key, u"checkmark.circle"_s};
}

// For 3.5 this gives "3.50" and then the unit, which stands outside the isolate. The two marks
// must stay paired: an isolate left open would reach to the end of the paragraph and reorder the
// words after it.
QString time(std::optional<double> seconds)
{
    if (!seconds)
        return {};
    // "%.2f" without the locale: a point, never a comma, and no grouping.
    return u"\u2066"_s + QString::number(*seconds, 'f', 2) + u"\u2069"_s + L::t(u" שנ׳"_s, u" s"_s, u" с"_s);
}

QString explain(const QString &key)
{
    if (key == u"continuity")
        return L::t(u"כל שנייה נשלחת ל־Gemini 3.8 Flash כגיליון פריימים: מה כל יד מחזיקה, והאם משהו נעלם, "
                    u"מופיע או משתנה בלי סיבה. כל ממצא נבדק פעם שנייה לפני שהוא עוצר סרט."_s,
            u"Every second goes to Gemini 3.8 Flash as a frame sheet: what each hand holds, and whether "
            u"anything vanishes, appears or changes without cause. Every finding is checked a second time "
            u"before it stops a film."_s,
            u"Каждая секунда уходит в Gemini 3.8 Flash листом кадров: что держит каждая рука и не исчезает "
            u"ли, "
            u"не появляется ли, не меняется ли что-то без причины. Каждая находка проверяется повторно."_s);
    if (key == u"still")
        return L::t(u"תמונה שרק המצלמה זזה עליה נתפסת ונעצרת. בסרטים שלנו כל רגע הוא צילום או עיצוב "
                    u"תנועה."_s,
            u"A picture with only a camera move on it is caught and stopped. In our films every moment is "
            u"footage or motion design."_s,
            u"Картинка, на которой движется только камера, ловится и останавливается."_s);
    if (key == u"frame")
        return L::t(u"פסים, ריפוד או רצועה משוקפת בשול העליון או התחתון."_s,
            u"Bars, pads or a mirrored strip at the top or bottom edge."_s,
            u"Полосы, поля или зеркальная полоска у верхнего или нижнего края."_s);
    // "smooth" has no branch of its own and arrives here too.
    return L::t(u"כל פריים זז, בלי עצירות ובלי פריימים שנפלו."_s,
        u"Every frame moves, no stalls and no dropped frames."_s,
        u"Каждый кадр движется, без остановок и выпавших кадров."_s);
}

QString motionDesign()
{
    return u"Motion Design"_s;
}

QString filmsChecked()
{
    return L::t(u"סרטים שנבדקו"_s, u"Films checked"_s, u"Проверенные фильмы"_s);
}

QString noFilm()
{
    return L::t(u"עוד לא נבדק אף סרט"_s, u"No film checked yet"_s, u"Ещё ни одного фильма"_s);
}

QString pluginOn()
{
    return L::t(u"התוסף פעיל"_s, u"Plugin on"_s, u"Плагин включён"_s);
}

// With 12, 11 and 1 the English reads "12 films checked · 11 passed · 1 stopped". The three
// numbers are shown as given; nothing makes the last two add up to the first.
QString counters(qint64 runs, qint64 passed, qint64 failing)
{
    const QString p = QString::number(passed);
    const QString f = QString::number(failing);
    // Only the number of runs chooses a plural form; the Russian wording puts the number after a
    // colon and so needs just one. The Hebrew forms open with a right-to-left mark, because a
    // digit at the start would not set the line's direction.
    return Plural::text(runs, {.one = u"\u200Fסרט אחד נבדק · "_s, .other = u"\u200F%1 סרטים נבדקו · "_s},
               {.one = u"%1 film checked · "_s, .other = u"%1 films checked · "_s},
               {.other = u"Проверено фильмов: %1 · "_s})
        + L::t(p + u" עברו · "_s + f + u" נעצרו"_s, p + u" passed · "_s + f + u" stopped"_s,
            u"прошли: "_s + p + u" · остановлены: "_s + f);
}

// The limit applies to the words alone, so the whole line can be longer by the time and the
// separator. Without a time the line starts at the separator, and without words it ends there.
QString defectLine(std::optional<double> t, const std::optional<QString> &what, qsizetype limit)
{
    QString said = what.value_or(QString());
    said = Graphemes::shortened(said, limit);
    return time(t) + u" · "_s + said;
}

// This and stopped() are the verdict on a whole run; clean() and problemFound() are the verdict on
// a single check.
QString passed()
{
    return L::t(u"עבר"_s, u"Passed"_s, u"Прошёл"_s);
}

QString stopped()
{
    return L::t(u"נעצר"_s, u"Stopped"_s, u"Остановлен"_s);
}

QString clean()
{
    return L::t(u"נקי"_s, u"Clean"_s, u"Чисто"_s);
}

QString problemFound()
{
    return L::t(u"נמצאה בעיה"_s, u"Problem found"_s, u"Найдена проблема"_s);
}

// Any review that is not marked a false alarm reads as confirmed. The film page appends the note
// directly, so each translation has to keep its closing space.
QString reviewed(bool falseAlarm)
{
    if (falseAlarm)
        return L::t(u"נבדק פריים אחר פריים: אזעקת שווא. "_s, u"Checked frame by frame: false alarm. "_s,
            u"Проверено по кадрам: ложная тревога. "_s);
    return L::t(u"נבדק פריים אחר פריים: אושר. "_s, u"Checked frame by frame: confirmed. "_s,
        u"Проверено по кадрам: подтверждено. "_s);
}

} // namespace MotionQAText
