#include "core/loop_text.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <cmath>

#include "core/bidi.h"
#include "core/dates.h"
#include "core/device_region.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/qv_date.h"

using namespace Qt::StringLiterals;

namespace {

struct Phrase
{
    QString he;
    QString en;
    QString ru;
};

// A row of the table owns its words: a braced list inside a braced list lives only as long as
// the expression that builds the table, so the loop below must not walk one.
struct PhraseRow
{
    QStringList words;
    Phrase phrase;
};

// The table's rows in its order, each word pointing at its row's phrase. No word is listed
// twice, so the first row that lists a word is the only one.
const QHash<QString, Phrase> &statePhrases()
{
    static const QHash<QString, Phrase> phrases = [] {
        const QList<PhraseRow> rows {
            {{u"monitoring"_s},
                {u"יציבה, RUX מנטר"_s, u"Stable, RUX is watching"_s, u"Стабильна, RUX наблюдает"_s}},
            {{u"running"_s, u"active"_s}, {u"משתפרת כעת"_s, u"Improving now"_s, u"Улучшается сейчас"_s}},
            {{u"system1"_s, u"baseline"_s, u"rebaseline"_s},
                {u"RUX מבצע"_s, u"RUX executes"_s, u"RUX выполняет"_s}},
            {{u"system2"_s, u"review"_s, u"improve"_s, u"revising"_s, u"revision"_s},
                {u"מערכת 2 משפרת"_s, u"System 2 is improving"_s, u"Система 2 улучшает"_s}},
            {{u"evaluate"_s, u"evaluating"_s},
                {u"מודד איכות"_s, u"Measuring quality"_s, u"Измерение качества"_s}},
            {{u"promote"_s, u"promoting"_s},
                {u"בוחר את הטוב ביותר"_s, u"Keeping the best"_s, u"Выбор лучшего"_s}},
            {{u"waiting"_s, u"collect_more"_s},
                {u"ממתין לראיות"_s, u"Waiting for evidence"_s, u"Ожидание данных"_s}},
            {{u"blocked"_s, u"error"_s, u"failed"_s},
                {u"דורש בדיקה"_s, u"Needs attention"_s, u"Нужна проверка"_s}},
            {{u"frozen"_s}, {u"הגרסה קובעה"_s, u"Version pinned"_s, u"Версия закреплена"_s}},
            {{u"external"_s}, {u"מנוהל חיצונית"_s, u"Externally managed"_s, u"Внешнее управление"_s}},
            {{u"paused"_s}, {u"מושהה"_s, u"Paused"_s, u"Приостановлено"_s}},
            {{u"installed"_s}, {u"הותקנה"_s, u"Installed"_s, u"Установлена"_s}},
            {{u"switched_on"_s}, {u"הודלקה"_s, u"Switched on"_s, u"Включена"_s}},
            {{u"switched_off"_s}, {u"כובתה"_s, u"Switched off"_s, u"Выключена"_s}},
            {{u"improvement_building"_s},
                {u"מערכת שיפור בבנייה"_s, u"Improvement system being built"_s,
                    u"Система улучшения строится"_s}},
            {{u"improvement_installed"_s},
                {u"מערכת שיפור הותקנה"_s, u"Improvement system installed"_s,
                    u"Система улучшения установлена"_s}},
            {{u"improvement_none"_s},
                {u"מערכת שיפור לא הותקנה"_s, u"Improvement system not installed"_s,
                    u"Система улучшения не установлена"_s}},
            {{u"open"_s, u"ready"_s, u"idle"_s}, {u"מוכן"_s, u"Ready"_s, u"Готово"_s}},
            {{u"converged"_s, u"completed"_s}, {u"הושלם"_s, u"Completed"_s, u"Завершено"_s}},
        };
        QHash<QString, Phrase> out;
        for (const PhraseRow &row : rows)
            for (const QString &word : row.words)
                out.insert(word, row.phrase);
        return out;
    }();
    return phrases;
}

} // namespace

namespace LoopText {

QString unknown()
{
    return L::t(u"טרם נמדד"_s, u"Not measured"_s, u"Нет данных"_s);
}

QString refresh()
{
    return L::t(u"רענון"_s, u"Refresh"_s, u"Обновить"_s);
}

QString system2()
{
    return L::t(u"מערכת 2"_s, u"System 2"_s, u"Система 2"_s);
}

QString improving()
{
    return L::t(u"משפרת עכשיו"_s, u"Improving now"_s, u"Улучшает сейчас"_s);
}

QString resting()
{
    return L::t(u"נחה"_s, u"Resting"_s, u"Отдыхает"_s);
}

std::optional<QString> percent(double percent, int fractionDigits)
{
    const std::optional<QString> written
        = Numbers::regionPercent(percent, fractionDigits, DeviceRegion::locale());
    if (!written || L::current() != L::Language::He)
        return written;
    return Bidi::isolated(*written, false);
}

QString score(std::optional<double> value)
{
    if (!value)
        return unknown();
    return percent(*value * 100, 1).value_or(unknown());
}

QString date(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return L::t(u"אין תאריך"_s, u"No timestamp"_s, u"Нет даты"_s);
    // A date and time without a zone, as some records carry, is the server's UTC.
    const std::optional<QDateTime> moment = QVDate::parse(*text, QVDate::Zoneless::Utc);
    if (!moment)
        return *text;
    return Dates::abbreviatedMoment(moment->toTimeZone(DeviceRegion::zone()), DeviceRegion::locale());
}

QString state(const std::optional<QString> &word)
{
    if (!word)
        return unknown();
    const QHash<QString, Phrase> &phrases = statePhrases();
    const auto found = phrases.constFind(*word);
    if (found != phrases.constEnd())
        return L::t(found->he, found->en, found->ru);
    // A word the table lacks reads as a phrase, not as a code: spaces for "_", a capital first.
    QString shown = QString(*word).replace(u'_', u' ');
    if (!shown.isEmpty())
        shown[0] = shown[0].toUpper();
    return shown;
}

QString autoDirection(const QString &text)
{
    return Bidi::isolatedByHebrew(text);
}

} // namespace LoopText
