/*
 * Turns a model system's counts, times and names into phrases in Hebrew, English or Russian, and
 * maps a family id to its colour and symbol. Nothing here keeps state between calls except
 * constants, so text already handed out does not follow a later change of language. summary() is
 * the one composed line: it falls back to noLog() or idle(), and otherwise joins a run count with
 * the results of percent() and seconds().
 */
#include "plugins/models/model_systems_text.h"

#include <QLocale>

#include <cmath>

#include "core/bidi.h"
#include "core/lang.h"
#include "core/plugin_text.h"
#include "core/plural.h"
#include "kit/ink.h"
#include "kit/skins.h"

using namespace Qt::StringLiterals;

namespace {

const QString summaryDot = u" \u00B7 "_s;

// Keeps a Latin name in one piece within a Hebrew line.
QString textLtr(const QString &text)
{
    return Bidi::leftToRightIsolate + text + Bidi::popIsolate;
}

} // namespace

namespace ModelSystemsText {

// The three texts go in as Hebrew, English, Russian, here and in every phrase below. All are plain
// strings, so a swapped pair would compile and show the wrong language.
QString section()
{
    return L::t(u"מערכות לפי מודל"_s, u"Systems by model"_s, u"Системы по моделям"_s);
}

QString sectionLine()
{
    return L::t(u"כל מערכת שרצה על Claude Haiku, Sonnet או Opus, במקום שלה, עם המספרים של השבוע."_s,
        u"Every system that runs on Claude Haiku, Sonnet or Opus, in its place, with this week's numbers."_s,
        u"Каждая система на Claude Haiku, Sonnet или Opus на своём месте, с цифрами этой недели."_s);
}

// Stands for missing stats; idle() is for stats that are there but count no run.
QString noLog()
{
    return L::t(u"עדיין אין יומן ריצות"_s, u"No run log yet"_s, u"Журнала запусков пока нет"_s);
}

QString idle()
{
    return L::t(u"אין ריצות השבוע"_s, u"No runs this week"_s, u"На этой неделе запусков не было"_s);
}

// Russian needs three forms, as in 1 файл, 3 файла, 5 файлов, where the other two languages manage
// with two. The mark in front of the Hebrew forms fixes the line's direction before the digits.
QString unplaced(qsizetype count)
{
    // The count stays in front of the words in every language.
    return Plural::text(count,
        {.one = Bidi::rightToLeftMark + u"%1 קובץ מריץ מודל Claude בלי מקום כאן"_s,
            .other = Bidi::rightToLeftMark + u"%1 קבצים מריצים מודל Claude בלי מקום כאן"_s},
        {.one = u"%1 file runs a Claude model with no place here"_s,
            .other = u"%1 files run a Claude model with no place here"_s},
        {.one = u"%1 файл с моделью Claude без места здесь"_s,
            .few = u"%1 файла с моделью Claude без места здесь"_s,
            .many = u"%1 файлов с моделью Claude без места здесь"_s});
}

QString seconds(double value)
{
    // A fixed locale keeps the decimal point and the thousands comma the same in every language:
    // 12.34 gives "12.3 s" and 1234.2 gives "1,234 s" in English.
    static const QLocale digits(QLocale::English, QLocale::UnitedStates);
    // The test is on the value as given: 99.96 keeps its decimal and reads 100.0.
    const QString number = digits.toString(value, 'f', value < 100 ? 1 : 0);
    return number + L::t(u" שנ׳"_s, u" s"_s, u" с"_s);
}

std::optional<QString> percent(const ModelSystems::Stats &stats)
{
    // Keeps a zero or negative run count out of the division; callers get no value rather than 0%.
    if (!stats.runs7d || *stats.runs7d < 1)
        return std::nullopt;
    // Both counts become doubles first, as whole-number division would turn 13 of 14 into 0. Here
    // it is 0.9286, shown as 93%. A missing ok count is taken as 0 and gives 0%.
    const double share = double(stats.ok7d.value_or(0)) / double(*stats.runs7d);
    // std::round takes halves away from zero; 'f' with no decimals writes any size of whole number.
    return QString::number(std::round(share * 100), 'f', 0) + u'%';
}

QString summary(const std::optional<ModelSystems::Stats> &stats)
{
    if (!stats)
        return noLog();
    // The same test as in percent(), so the share is present for every line that gets past it.
    if (!stats->runs7d || *stats->runs7d < 1)
        return idle();
    // The Hebrew singular spells the number out as a word and so has no %1.
    QStringList parts {
        Plural::text(*stats->runs7d, {.one = u"ריצה אחת השבוע"_s, .other = u"%1 ריצות השבוע"_s},
            {.one = u"%1 run this week"_s, .other = u"%1 runs this week"_s},
            {.one = u"%1 запуск за неделю"_s,
                .few = u"%1 запуска за неделю"_s,
                .many = u"%1 запусков за неделю"_s})};
    if (const std::optional<QString> share = percent(*stats))
        parts.append(L::t(*share + u" הצליחו"_s, *share + u" ok"_s, *share + u" успешно"_s));
    if (stats->medianS)
        parts.append(seconds(*stats->medianS));
    // Joining only the parts that exist leaves no stray dot when the median is missing. With 14
    // runs, 13 ok and a median of 12.34 the English line is "14 runs this week · 93% ok · 12.3 s".
    const QString line = parts.join(summaryDot);
    return L::current() == L::Language::He ? Bidi::rightToLeftMark + line : line;
}

// Each name is isolated before the join, so the commas stay outside and follow the direction of
// the line. An empty list would give the bare prefix; the system page checks for that before
// calling.
QString alsoUses(const QStringList &models)
{
    QStringList shown;
    for (const QString &model : models)
        shown.append(textLtr(model));
    return L::t(u"מודלים נוספים: "_s, u"Also uses: "_s, u"Также использует: "_s) + shown.join(u", "_s);
}

QString builtIn(qint64 task)
{
    // Written without a thousands separator, so task 12345 stays "#12345".
    const QString n = QString::number(task);
    return L::t(u"נבנה במשימה #"_s + n, u"Built in task #"_s + n, u"Создана в задаче #"_s + n);
}

QString thisWeek()
{
    return L::t(u"השבוע"_s, u"This week"_s, u"На этой неделе"_s);
}

QString today()
{
    return L::t(u"היום"_s, u"Today"_s, u"Сегодня"_s);
}

QString inSevenDays()
{
    return L::t(u"ב־7 ימים"_s, u"In 7 days"_s, u"За 7 дней"_s);
}

QString wentThrough()
{
    return L::t(u"עברו"_s, u"Went through"_s, u"Прошли"_s);
}

QString failed()
{
    return L::t(u"נכשלו"_s, u"Failed"_s, u"С ошибкой"_s);
}

QString medianTime()
{
    return L::t(u"זמן חציוני"_s, u"Median time"_s, u"Медианное время"_s);
}

QString cost()
{
    return L::t(u"עלות"_s, u"Cost"_s, u"Стоимость"_s);
}

QString lastRun(double at)
{
    return L::t(u"ריצה אחרונה: "_s, u"Last run: "_s, u"Последний запуск: "_s) + PluginText::date(at);
}

QString whereTheCodeLives()
{
    return L::t(u"איפה הקוד נמצא"_s, u"Where the code lives"_s, u"Где лежит код"_s);
}

} // namespace ModelSystemsText

ModelFamilyLook ModelFamilyLook::of(const QString &familyId)
{
    if (familyId == u"haiku")
        return {Ink::green(), u"hare.fill"_s};
    if (familyId == u"sonnet")
        return {Skins::current().accent, u"text.book.closed.fill"_s};
    // Unknown ids end here without any sign of it, so a new family needs its own branch above to
    // look different.
    return {Skins::current().accent2, u"crown.fill"_s};
}

QString shortModelLabel(const QString &label)
{
    static const QString claude = u"Claude "_s;
    // "Claude Haiku" becomes "Haiku", while "claude haiku" comes back unchanged.
    return label.startsWith(claude, Qt::CaseSensitive) ? label.mid(claude.size()) : label;
}
