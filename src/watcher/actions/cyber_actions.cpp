/*
 * Maps the Watcher's actions between enum values, wire names and wording in three languages, and
 * turns the report of a finished run into short texts for display. A run's lines go through
 * shownLines(), which sorts them by their opening words and hands each kept one to human(), where
 * patterns pick out the name and the figures and a new sentence is built around them. Sizes in
 * human() and freed() have to pass sizable() before size() writes them. Nothing is kept between
 * calls except constant tables and patterns built on first use, so the functions need no
 * particular order.
 */
#include "watcher/actions/cyber_actions.h"

#include <QRegularExpression>

#include <array>

#include "core/bidi.h"
#include "core/decode/lenient.h"
#include "core/lang.h"
#include "core/numbers.h"
#include "core/since.h"
#include "watcher/records/cyber_numbers.h"
#include "watcher/records/cyber_records.h"

using namespace Qt::StringLiterals;

namespace CyberActions {

// The list lives until the program ends, so the reference stays valid. Its order is also the one
// options() hands out. fromRawValue() searches it, so an action left out here would not be
// recognised by its wire name.
const QList<CyberAction> &all()
{
    static const QList<CyberAction> actions {
        CyberAction::CleanDisk, CyberAction::StopHogs, CyberAction::StopEmulators};
    return actions;
}

QString rawValue(CyberAction action)
{
    // Without a default branch, a compiler with switch warnings on can point out an action that
    // has no name. Only a value outside the named ones reaches the empty string at the end.
    switch (action) {
    case CyberAction::CleanDisk:
        return u"clean_disk"_s;
    case CyberAction::StopHogs:
        return u"stop_hogs"_s;
    case CyberAction::StopEmulators:
        return u"stop_emulators"_s;
    }
    return {};
}

// Inverts rawValue() by trying each action, which keeps the spelling of the names in one place.
// The comparison is exact: "Clean_Disk" gives none.
std::optional<CyberAction> fromRawValue(const QString &raw)
{
    for (CyberAction action : all()) {
        if (rawValue(action) == raw)
            return action;
    }
    return std::nullopt;
}

QString title(CyberAction action, bool phone)
{
    switch (action) {
    case CyberAction::CleanDisk:
        return phone
            ? L::t(u"פינוי מקום בטלפון"_s, u"Free space on the phone"_s, u"Освободить место на телефоне"_s)
            : L::t(u"פינוי מקום בדיסק"_s, u"Free disk space"_s, u"Освободить место на диске"_s);
    case CyberAction::StopHogs:
        return phone ? L::t(u"הרגעת הטלפון"_s, u"Calm the phone"_s, u"Разгрузить телефон"_s)
                     : L::t(u"הרגעת המעבד"_s, u"Calm the CPU"_s, u"Разгрузить процессор"_s);
    case CyberAction::StopEmulators:
        return L::t(u"עצירת אמולטורים וסימולטורים"_s, u"Stop emulators and simulators"_s,
            u"Остановить эмуляторы и симуляторы"_s);
    }
    return {};
}

QString detail(CyberAction action, bool phone)
{
    switch (action) {
    case CyberAction::CleanDisk:
        return phone ? L::t(u"מנקה רק מטמוני אפליקציות. תמונות, הודעות ואפליקציות נשארות."_s,
                   u"Clears app caches only. Photos, messages and apps stay."_s,
                   u"Очищает только кэши приложений. Фото, сообщения и приложения остаются."_s)
                     : L::t(u"מטמונים, תוצרי בנייה, סימולטורים ישנים והאשפה. רק מה שנבנה מחדש מעצמו."_s,
                         u"Caches, build output, old simulators and the Trash. Only what rebuilds itself."_s,
                         u"Кэши, результаты сборки, старые симуляторы и Корзина. Только то, что "
                         u"восстанавливается само."_s);
    case CyberAction::StopHogs:
        // The 1.5 cores are plain text, repeated in each language, so a new limit has to be
        // written into all three strings.
        return phone ? L::t(u"סוגר אפליקציות שרצות ברקע. מה שעל המסך ממשיך לרוץ."_s,
                   u"Closes apps running in the background. What is on screen keeps running."_s,
                   u"Закрывает приложения в фоне. То, что на экране, продолжает работать."_s)
                     : L::t(u"עוצר תהליכים שלך שתופסים יותר מ־1.5 ליבות."_s,
                         u"Stops your processes that run away with more than 1.5 cores."_s,
                         u"Останавливает ваши процессы, которые занимают больше 1.5 ядра."_s);
    case CyberAction::StopEmulators:
        return L::t(u"אמולטורים של Android וסימולטורים של iOS שרצים ברקע."_s,
            u"Android emulators and iOS simulators running in the background."_s,
            u"Эмуляторы Android и симуляторы iOS, работающие в фоне."_s);
    }
    return {};
}

QList<CyberAction> options(const CyberMachine *machine)
{
    // A null machine is allowed and falls through to the full list. The kind is compared exactly,
    // so "Phone" would be treated as a computer.
    if (machine && machine->kind == u"phone")
        return {CyberAction::CleanDisk, CyberAction::StopHogs};
    return all();
}

} // namespace CyberActions

namespace CyberActionWords {

namespace {

// A value from the machine inside a sentence, kept in its order inside Hebrew.
QString machineText(const QString &text)
{
    return Bidi::isolatedByHebrew(text);
}

// One name in all three languages. The table is built once, so it keeps every wording and leaves
// the choice to L::t at each lookup.
struct Cleaned
{
    QString en;
    QString he;
    QString ru;
};

// The names an agent writes at the end of a "cleaned" line; the English one is also the key.
const std::array<Cleaned, 9> &knownCleaned()
{
    static const std::array<Cleaned, 9> items {{
        {u"app caches"_s, u"מטמוני אפליקציות"_s, u"кэши приложений"_s},
        {u"Xcode build output"_s, u"תוצרי הבנייה של Xcode"_s, u"результаты сборки Xcode"_s},
        {u"simulator caches"_s, u"מטמוני סימולטורים"_s, u"кэши симуляторов"_s},
        {u"crash reports"_s, u"דוחות קריסה"_s, u"отчёты о сбоях"_s},
        {u"the Trash"_s, u"האשפה"_s, u"Корзина"_s},
        {u"npm cache"_s, u"מטמון npm"_s, u"кэш npm"_s},
        {u"pip cache"_s, u"מטמון pip"_s, u"кэш pip"_s},
        {u"Gradle build cache"_s, u"מטמון הבנייה של Gradle"_s, u"кэш сборки Gradle"_s},
        {u"thumbnails"_s, u"תמונות ממוזערות"_s, u"миниатюры"_s},
    }};
    return items;
}

// Translates by exact match on the English name. "App caches" with a capital, or a name the table
// lacks, comes back in the agent's own words, so a name changed in the agent needs the same change
// in the table.
QString cleanedLabel(const QString &label)
{
    for (const Cleaned &item : knownCleaned()) {
        if (item.en == label)
            return L::t(item.he, item.en, item.ru);
    }
    return machineText(label);
}

// Together with beginsCleaned() this decides which lines are shown at all. No line can open both
// ways, so the order of the two tests does not matter. A new kind of report line needs its opening
// in one of them, besides a pattern in human().
bool beginsStopped(const QString &line)
{
    return line.startsWith(u"stopped"_s) || line.startsWith(u"shut down"_s);
}

bool beginsCleaned(const QString &line)
{
    return line.startsWith(u"cleaned"_s) || line.startsWith(u"removed"_s);
}

} // namespace

bool sizable(double megabytes)
{
    return Lenient::truncatedWithin(megabytes).has_value();
}

// The unit follows the amount: 512 gives "512 MB", 1536 gives 1536 / 1024 = "1.5 GB", and from
// 10240 on the decimal is dropped, so 15360 gives "15 GB".
QString size(double megabytes)
{
    QString text;
    // This test has to come first: a huge value would also pass the 10240 comparison and be sent
    // to the whole-number text.
    if (!sizable(megabytes))
        text = QString::number(megabytes) + u" MB"_s;
    else if (megabytes >= 10240)
        text = CyberNumbers::wholeText(megabytes / 1024) + u" GB"_s;
    else if (megabytes >= 1024)
        text = Numbers::format("%.1f", megabytes / 1024) + u" GB"_s;
    else
        text = CyberNumbers::wholeText(megabytes) + u" MB"_s;
    return Bidi::isolated(text, false);
}

// Tries the known line shapes in turn and rebuilds the first that fits: "cleaned 2048MB npm cache"
// becomes "Cleaned 2.0 GB: npm cache". A line whose shape fits but whose figure is out of range
// does not go on to the later patterns; it drops to the last return and is shown as written.
QString human(const QString &line)
{
    // The anchors make each pattern answer for the whole line: "shut down 2 iOS simulators now"
    // fits none of them and is shown as written.
    static const QRegularExpression cleaned(u"^cleaned (\\d+)MB (.+)$"_s);
    static const QRegularExpression emulator(u"^stopped Android emulator (.+)$"_s);
    static const QRegularExpression simulators(u"^shut down (\\d+) iOS simulators$"_s);
    static const QRegularExpression process(u"^stopped (.+) \\(pid \\d+, ([\\d.]+)% CPU\\)$"_s);

    if (const QRegularExpressionMatch m = cleaned.match(line); m.hasMatch()) {
        const double megabytes = m.captured(1).toDouble();
        if (sizable(megabytes)) {
            const QString said = size(megabytes) + u": "_s + cleanedLabel(m.captured(2));
            return L::t(u"נוקו "_s + said, u"Cleaned "_s + said, u"Очищено "_s + said);
        }
    } else if (line.startsWith(u"removed simulators"_s)) {
        return L::t(u"הוסרו סימולטורים של גרסאות iOS שכבר לא מותקנות"_s,
            u"Removed simulators of iOS versions no longer installed"_s,
            u"Удалены симуляторы версий iOS, которые больше не установлены"_s);
    } else if (const QRegularExpressionMatch m = emulator.match(line); m.hasMatch()) {
        // The emulator shape is tried before the general process shape because both begin with
        // "stopped"; whatever follows the fixed words is taken as the name.
        const QString name = machineText(m.captured(1));
        return L::t(u"נעצר אמולטור Android "_s + name, u"Stopped Android emulator "_s + name,
            u"Остановлен эмулятор Android "_s + name);
    } else if (const QRegularExpressionMatch m = simulators.match(line); m.hasMatch()) {
        // The count stays text, since it is only put back into a sentence, and so needs no range
        // check.
        const QString count = m.captured(1);
        return L::t(u"כובו "_s + count + u" סימולטורים של iOS"_s,
            u"Shut down "_s + count + u" iOS simulators"_s, u"Выключено симуляторов iOS: "_s + count);
    } else if (const QRegularExpressionMatch m = process.match(line); m.hasMatch()) {
        bool number = false;
        const double cpu = m.captured(2).toDouble(&number);
        // The pattern accepts digits and dots in any mix, so the conversion can fail; "1.2.3" then
        // counts as 0. A proper number loses its fraction, 180.5 becoming 180, and one too large
        // for a whole number leaves this empty, which sends the line to the last return.
        const std::optional<qint64> whole = number ? Lenient::truncatedWithin(cpu) : std::optional<qint64>(0);
        if (whole) {
            const QString name = machineText(m.captured(1));
            const QString used = QString::number(*whole) + u"%"_s;
            return L::t(u"נעצר "_s + name + u", שצרך "_s + used + u" מהמעבד"_s,
                u"Stopped "_s + name + u", which used "_s + used + u" CPU"_s,
                u"Остановлен "_s + name + u", который занимал "_s + used + u" CPU"_s);
        }
    }
    return machineText(line);
}

// Gathers the lines of all results into two groups, each in report order, before any is worded.
// Three stopped and two cleaned lines give the three stopped ones and the first cleaned one.
QList<Shown> shownLines(const CyberActionRun &run)
{
    QStringList stopped;
    QStringList cleaned;
    for (const CyberActionResult &result : run.results) {
        for (const QString &line : result.lines) {
            if (beginsStopped(line))
                stopped.append(line);
            else if (beginsCleaned(line))
                cleaned.append(line);
        }
    }
    QList<Shown> shown;
    for (const QString &line : stopped + cleaned) {
        // The limit is counted over the joined list, so cleaned lines get only the room that
        // stopped ones leave; four stopped lines push out every cleaned one.
        if (shown.size() == 4)
            break;
        // The symbol is read from the raw line, because the sentence human() returns may be in
        // another language.
        shown.append({beginsCleaned(line) ? u"trash"_s : u"stop.circle"_s, human(line)});
    }
    return shown;
}

bool byAutomation(const CyberActionRun &run)
{
    return run.source.startsWith(u"automation"_s);
}

QString headerSymbol(const CyberActionRun &run)
{
    return byAutomation(run) ? u"bolt.badge.automatic.fill"_s : u"hand.tap.fill"_s;
}

QString header(const CyberActionRun &run)
{
    // A run without a finish time is dated by its other time stamp.
    const QString ago = Since::when(run.doneAt > 0 ? run.doneAt : run.at);
    if (byAutomation(run))
        return L::t(u"אוטומציה פעלה "_s, u"An automation acted "_s, u"Автоматизация сработала "_s) + ago;
    return L::t(u"פעולה אחרונה "_s, u"Last action "_s, u"Последнее действие "_s) + ago;
}

std::optional<QString> freed(const CyberActionRun &run)
{
    // Written as a negated "greater than" so that NaN is refused along with zero and negative
    // amounts; a plain "<= 0" would let NaN through.
    if (!run.freedMb || !(*run.freedMb > 0) || !sizable(*run.freedMb))
        return std::nullopt;
    const QString amount = size(*run.freedMb);
    if (!run.freeGb)
        return L::t(u"פונו "_s + amount, u"Freed "_s + amount, u"Освобождено "_s + amount);
    // size() expects megabytes, so 0.5 GB becomes 512 and reads "512 MB".
    const double freeMb = *run.freeGb * 1024;
    // A free-space figure that cannot be sized drops the whole text, the freed amount included,
    // whereas a missing one only shortens it.
    if (!sizable(freeMb))
        return std::nullopt;
    const QString left = size(freeMb);
    return L::t(u"פונו "_s + amount + u", "_s + left + u" פנויים עכשיו"_s,
        u"Freed "_s + amount + u", "_s + left + u" free now"_s,
        u"Освобождено "_s + amount + u", сейчас свободно "_s + left);
}

QString unclear()
{
    return L::t(u"מהמילים לא ברור מה לעשות. נסו את הרשימה."_s,
        u"The words did not say what to do. Try the list."_s,
        u"Из ваших слов непонятно, что делать. Попробуйте список."_s);
}

QString nothingToDo()
{
    return L::t(u"לא היה מה לעשות."_s, u"There was nothing to do."_s, u"Делать было нечего."_s);
}

} // namespace CyberActionWords
