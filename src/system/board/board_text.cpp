/*
 * Turns the service's words, model identifiers and second counts into what the board displays. The
 * word functions compare exact, case-sensitive strings and end in a fallback, so a word they lack
 * still gets a result. The model and elapsed formats lean on the helpers in board_text, a separate
 * namespace from BoardText. Nothing is kept between calls: labels go through L::t and skin colours
 * through Skins::current() each time.
 */
#include "system/board/board_text.h"

#include <QStringList>

#include <cmath>
#include <limits>

#include "core/graphemes.h"
#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace board_text {

// At most two characters, an optional sign and then only digits.
bool shortWhole(const QString &piece)
{
    if (piece.isEmpty() || piece.size() > 2)
        return false;
    qsizetype digits = 0;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const QChar c = piece.at(i);
        if (i == 0 && (c == u'+' || c == u'-'))
            continue;
        if (c < u'0' || c > u'9')
            return false;
        ++digits;
    }
    // A lone sign gets through the loop, so "+" is refused here while "+5" passes.
    return digits > 0;
}

// Whole seconds toward zero; a value no 64-bit count holds is clamped, one that is not a
// number counts as none.
qint64 wholeSeconds(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    constexpr double highest = 9223372036854775807.0; // rounds up to 2^63
    // The bound is 2^63 itself, one past the largest qint64, so equality must clamp too: casting
    // an out-of-range double is undefined.
    if (seconds >= highest)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -highest)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(seconds));
}

} // namespace board_text

namespace BoardText {

QString status(const QString &word)
{
    if (word == u"running")
        return L::t(u"עובד"_s, u"Working"_s, u"Работает"_s);
    if (word == u"completed" || word == u"ok" || word == u"done")
        return L::t(u"הושלם"_s, u"Done"_s, u"Готово"_s);
    if (word == u"blocked")
        return L::t(u"חסום"_s, u"Blocked"_s, u"Заблокирован"_s);
    if (word == u"wall")
        return L::t(u"הגיע למכסה"_s, u"Hit a limit"_s, u"Лимит"_s);
    if (word == u"error" || word == u"failed")
        return L::t(u"נכשל"_s, u"Failed"_s, u"Ошибка"_s);
    if (word == u"cancelled")
        return L::t(u"בוטל"_s, u"Cancelled"_s, u"Отменён"_s);
    if (word == u"queued" || word == u"waiting")
        return L::t(u"ממתין"_s, u"Waiting"_s, u"Ждёт"_s);
    return word;
}

QString kind(const QString &word)
{
    if (word == u"question")
        return L::t(u"שאלה"_s, u"Question"_s, u"Вопрос"_s);
    if (word == u"claim")
        return L::t(u"תופס"_s, u"Claim"_s, u"Занимаю"_s);
    if (word == u"handoff")
        return L::t(u"העברה"_s, u"Handoff"_s, u"Передача"_s);
    if (word == u"done")
        return L::t(u"סיימתי"_s, u"Done"_s, u"Готово"_s);
    if (word == u"blocker")
        return L::t(u"חוסם"_s, u"Blocker"_s, u"Блокер"_s);
    return L::t(u"הערה"_s, u"Note"_s, u"Заметка"_s);
}

// A kind added to kind() needs its branch here as well, or its pill gets the accent of a plain
// note.
Tone kindTone(const QString &word)
{
    if (word == u"question")
        return Ink::amber();
    if (word == u"claim")
        return Skins::current().accent2;
    if (word == u"handoff" || word == u"done")
        return Ink::green();
    if (word == u"blocker")
        return Ink::pink();
    return Skins::current().accent;
}

QString model(const std::optional<QString> &identifier)
{
    if (!identifier || identifier->isEmpty())
        return {};
    QString rest = *identifier;
    rest.remove(u"claude-"_s);
    const QStringList pieces = rest.split(u'-', Qt::SkipEmptyParts);
    // Input such as "claude-" leaves no pieces. Returning here keeps first() valid below, and
    // SkipEmptyParts does the same for name.at(0).
    if (pieces.isEmpty())
        return *identifier;
    QStringList version;
    // Takes the pieces after the name until one is not a short number: "claude-opus-4-5-2025"
    // splits into opus, 4, 5 and 2025, and 2025 is too long, which leaves "4.5".
    for (qsizetype i = 1; i < pieces.size() && board_text::shortWhole(pieces.at(i)); ++i)
        version.append(pieces.at(i));
    QString name = pieces.first();
    name[0] = name.at(0).toUpper();
    if (version.isEmpty())
        return name;
    return name + u' ' + version.join(u'.');
}

QString elapsed(std::optional<double> seconds)
{
    const qint64 s = board_text::wholeSeconds(seconds.value_or(0));
    if (s < 60)
        return QString::number(s) + u's';
    if (s < 3600)
        return QString::number(s / 60) + u'm';
    // For 3900 seconds, 3900 / 3600 gives 1 hour and the remaining 300 / 60 gives 5, padded to
    // "05". Hours have no cap, so 90000 reads "25h 00m".
    return u"%1h %2m"_s.arg(s / 3600).arg(qint64((s % 3600) / 60), 2, 10, QChar(u'0'));
}

QString shownPart(const QString &text, qsizetype most)
{
    return Graphemes::shortened(text, most);
}

} // namespace BoardText
