/*
 * Turns raw task values into short display texts, choosing the language at each call. Engine,
 * effort and source words go through fixed tables and come back unchanged when no entry matches.
 * The time functions cut down to whole units instead of rounding, and answer an absent or unusable
 * time with a dash or an empty text.
 */
#include "work/tasks/task_text.h"

#include <QHash>
#include <QLocale>

#include <cmath>

#include "core/dates.h"
#include "core/lang.h"

using namespace Qt::StringLiterals;

namespace {

const QString dash = u"—"_s;

// One word in three languages. The static tables hold these rather than finished texts, so they
// still fit after the language changes.
struct Three
{
    QString he, en, ru;
    QString shown() const { return L::t(he, en, ru); }
};

} // namespace

QString TaskText::duration(std::optional<qint64> seconds)
{
    if (!seconds)
        return dash;
    const qint64 s = *seconds;
    // Compact and alike in English and Hebrew; Russian writes its own units ("7 мин", never "7m").
    const bool russian = L::current() == L::Language::Ru;
    const QString second = russian ? u" с"_s : u"s"_s;
    const QString minute = russian ? u" мин"_s : u"m"_s;
    // The hour unit carries its own trailing space, since the minutes are appended directly to it.
    const QString hour = russian ? u" ч "_s : u"h "_s;
    if (s < 60)
        return QString::number(s) + second;
    if (s < 3600)
        return QString::number(s / 60) + minute;
    // 3725 s gives 1 hour and 125 s left, shown as "1h 2m"; the last 5 s are dropped.
    return QString::number(s / 3600) + hour + QString::number((s % 3600) / 60) + minute;
}

QString TaskText::engine(const QString &word)
{
    static const QHash<QString, QString> names {{u"opus55"_s, u"Opus 5.5"_s}, {u"claude"_s, u"Claude"_s},
        {u"morrow"_s, u"Morrow"_s}, {u"codex"_s, u"Codex"_s}};
    // Only the lookup is in lower case; an unknown word keeps its own capitals.
    return names.value(word.toLower(), word);
}

QString TaskText::effort(const QString &word, bool isShort)
{
    static const QHash<QString, Three> levels {{u"low"_s, {u"נמוך"_s, u"Low"_s, u"Низкое"_s}},
        {u"medium"_s, {u"בינוני"_s, u"Medium"_s, u"Среднее"_s}},
        {u"high"_s, {u"גבוה"_s, u"High"_s, u"Высокое"_s}},
        {u"xhigh"_s, {u"גבוה מאוד"_s, u"Extra high"_s, u"Очень высокое"_s}},
        {u"max"_s, {u"מרבי"_s, u"Max"_s, u"Максимальное"_s}}};
    const auto found = levels.constFind(word.toLower());
    if (found == levels.cend())
        return word;
    if (isShort)
        return found->shown();
    // Hebrew puts the word for effort before the level, the other two after it, so each phrase is
    // built on its own.
    return L::t(u"מאמץ "_s + found->he, found->en + u" effort"_s, found->ru + u" усилие"_s);
}

QString TaskText::source(const QString &word)
{
    static const QHash<QString, Three> sources {{u"chat"_s, {u"מהצ׳אט"_s, u"From the chat"_s, u"Из чата"_s}},
        {u"split"_s, {u"פיצול של בקשה"_s, u"Split from a request"_s, u"Часть запроса"_s}},
        {u"project"_s, {u"מפרויקט"_s, u"From a project"_s, u"Из проекта"_s}},
        {u"schedule"_s, {u"מתוזמנת"_s, u"Scheduled"_s, u"По расписанию"_s}},
        {u"auto"_s,
            {u"אוטומטית (תיקון או המשך)"_s, u"Automatic (repair or resume)"_s,
                u"Автоматически (починка или продолжение)"_s}}};
    // Unlike engine() and effort(), this lookup minds the case: "Chat" is returned as it came.
    const auto found = sources.constFind(word);
    return found == sources.cend() ? word : found->shown();
}

QString TaskText::ago(double time, double now)
{
    // Written as a negation so that a NaN is turned away too.
    if (!(time > 0))
        return {};
    const double passed = std::trunc(now - time);
    // A difference no clock can show (a time far outside this era) reads as nothing.
    if (!std::isfinite(passed))
        return {};
    // 59.9 s is cut to 59 and still counts as now, as does a time ahead of `now`, whose difference
    // is negative.
    if (passed <= 59)
        return L::t(u"עכשיו"_s, u"just now"_s, u"только что"_s);
    // Floored first because the formatting would round: 3599 s is 59.98 minutes and must read 59,
    // not 60.
    const auto count = [](double n) { return QString::number(std::floor(n), 'f', 0); };
    if (passed < 3600) {
        const QString n = count(passed / 60);
        return L::t(u"לפני "_s + n + u" דק׳"_s, n + u"m ago"_s, n + u" мин назад"_s);
    }
    if (passed < 86400) {
        const QString n = count(passed / 3600);
        return L::t(u"לפני "_s + n + u" שע׳"_s, n + u"h ago"_s, n + u" ч назад"_s);
    }
    const QString n = count(passed / 86400);
    return L::t(u"לפני "_s + n + u" ימים"_s, n + u"d ago"_s, n + u" дн назад"_s);
}

QString TaskText::stamp(double time)
{
    if (!(time > 0))
        return dash;
    const QString shown
        = Dates::fixed(time, u"d/M HH:mm"_s, QLocale(QLocale::English, QLocale::UnitedKingdom));
    return shown.isEmpty() ? dash : shown;
}
