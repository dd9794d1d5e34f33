/*
 * Formats a local model's figures and names for display. Numbers go through the same steps: a
 * missing value becomes the shared unknown text, the rest is rounded, given its unit and then
 * isolated as one piece. Names go the other way, from known service words to translated text, with
 * unknown words passed on as they came.
 */
#include "decisions/records/local_model_text.h"

#include <cmath>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/loop_text.h"
#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace LocalModelText {

namespace {

// Number and unit are joined before this call, so that they stay together inside a Hebrew line.
QString leftToRight(const QString &text)
{
    return Bidi::isolated(text, false);
}

} // namespace

QString percent(std::optional<double> fraction)
{
    if (!fraction)
        return LoopText::unknown();
    // The upper bound avoids "100.0%": 0.9996 is 99.96 and shows as "100%", while 0.99 shows as
    // "99.0%". Only an exact 0 loses its decimal, so a tiny share such as 0.0004 reads "0.0%" and
    // can be told from none.
    const int digits = *fraction == 0 || *fraction >= 0.995 ? 0 : 1;
    const std::optional<QString> number = Numbers::usFixed(*fraction * 100, digits);
    if (!number)
        return LoopText::unknown();
    return leftToRight(*number + u'%');
}

QString seconds(std::optional<double> value)
{
    if (!value)
        return LoopText::unknown();
    // The unit is picked before rounding, so 0.9996 gives "1000 ms" and 1.0 gives "1.0 s". The
    // std:: on round is needed, because a bare round in this namespace finds the function that
    // names training rounds.
    if (*value < 1) {
        // Half away from zero, and plain digits at any size; adding 0 turns a rounded -0 into 0.
        return leftToRight(Numbers::format("%.0f", std::round(*value * 1000) + 0.0) + u" ms"_s);
    }
    const std::optional<QString> number = Numbers::usFixed(*value, 1);
    if (!number)
        return LoopText::unknown();
    return leftToRight(*number + u" s"_s);
}

QString round(const LocalModel::Benchmark &benchmark)
{
    const QString &version = benchmark.version;
    // The Hebrew text starts with a Latin name, so a right-to-left mark comes first to keep the
    // line's direction Hebrew.
    if (version == u"base")
        return L::t(u"\u200FNessa כפי שהיא, בלי אימון"_s, u"Nessa as shipped, no training"_s,
            u"Nessa как есть, без обучения"_s);
    if (version == u"tuned")
        return L::t(
            u"סבב 1: צעדי הטלפון שלנו"_s, u"Round 1: our phone steps"_s, u"Раунд 1: наши шаги на телефоне"_s);
    if (version == u"tuned2")
        return L::t(
            u"סבב 2: כפתורים שנראים דומים"_s, u"Round 2: look-alike buttons"_s, u"Раунд 2: похожие кнопки"_s);
    if (version == u"tuned3")
        return L::t(u"סבב 3: יותר שכבות, שני מעברים"_s, u"Round 3: more layers, two passes"_s,
            u"Раунд 3: больше слоёв, два прохода"_s);
    // The label counts only here; a built-in version ignores it. A present but empty label wins
    // over the version and gives an empty name.
    return Bidi::isolatedByHebrew(benchmark.label.value_or(version));
}

QString host(const QString &host)
{
    if (host == u"server-cpu")
        return L::t(u"המעבד של השרת שלנו"_s, u"Our server's CPU"_s, u"Процессор нашего сервера"_s);
    if (host == u"mac-mini-mps")
        return L::t(u"הגרפיקה של ה-Mac mini שלנו"_s, u"Our Mac mini's GPU"_s, u"GPU нашего Mac mini"_s);
    return Bidi::isolatedByHebrew(host);
}

// Just two outcomes: a missing status, or a word other than "serving", gets the second text.
QString status(const LocalModel &model)
{
    if (model.serving())
        return L::t(u"עונה בטלפון, Rux מגבה"_s, u"Answering on the phone, Rux backs it up"_s,
            u"Отвечает на телефоне, Rux страхует"_s);
    return L::t(u"מאומנת, עוד לא עונה בטלפון"_s, u"Trained, not answering on the phone yet"_s,
        u"Обучена, на телефоне пока не отвечает"_s);
}

} // namespace LocalModelText
