/*
 * Holds the logic behind the command sheet: what is preselected, when it may be sent, what is sent
 * and which texts go with it. seeded() builds the state from a command and the machine list, the
 * toggles and setMetric() change it, and ready(), actions() and ruleBodies() read it back. The
 * current machine is stored only as an id and looked up in the list on each use, so replacing the
 * list or the id needs no other update. The functions in CyberSheet keep nothing themselves; they
 * work from the state or from the mode and machine they are given.
 */
#include "watcher/actions/cyber_command.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

#include "core/lang.h"
#include "net/api.h"
#include "net/path_segment.h"
#include "watcher/records/cyber_phrases.h"

using namespace Qt::StringLiterals;

namespace {

// A null machine counts as a computer, so callers can pass the result of machine() unchecked.
bool isPhone(const CyberMachine *machine)
{
    return machine && machine->kind == u"phone"_s;
}

// A percentage as a whole number, the fraction dropped; a value no whole number holds is written
// as the real it is.
QString whole(double value)
{
    // Converting a double outside the range of qint64 is undefined in C++, so such values,
    // infinities and NaN are caught first. The largest qint64 rounds up to 2^63 as a double, which
    // is itself too large; hence ">=" and not ">". A usual 91.8 passes and gives "91".
    if (!std::isfinite(value) || std::abs(value) >= double(std::numeric_limits<qint64>::max()))
        return QString::number(value);
    return QString::number(qint64(std::trunc(value)));
}

QString commandName(const CyberMachine &machine)
{
    return machine.label.isEmpty() ? machine.deviceId : machine.label;
}

} // namespace

// Fills the state in two steps: first the machine, then the choices its latest vitals suggest. A
// missing check or missing figure suggests nothing, which leaves the defaults of the struct in
// place.
CyberSheetState CyberSheetState::seeded(
    const CyberCommand &command, QList<CyberMachine> machines, bool canInstruct)
{
    CyberSheetState state;
    state.command = command;
    state.machines = std::move(machines);
    state.canInstruct = canInstruct;
    // Points into the state's own list, not the parameter, which has been moved from by now. It
    // must not be used after that list changes.
    const CyberMachine *seed = nullptr;
    for (const CyberMachine &machine : state.machines) {
        if (machine.deviceId == command.machineId) {
            seed = &machine;
            break;
        }
    }
    if (!seed && !state.machines.isEmpty())
        seed = &state.machines.constFirst();
    // With an empty list the command's id is kept although nothing matches it, and machine() then
    // returns null.
    state.machineId = seed ? seed->deviceId : command.machineId;
    const std::optional<CyberVitals> vitals
        = seed && seed->lastCheck ? seed->lastCheck->vitals : std::optional<CyberVitals>();
    // Used memory is 100 minus the free share. Disk at 93, CPU at 20 and 8 free means 92 used, so
    // both cleaning the disk and stopping hogs are preselected. Each figure is tested for presence
    // before it is read.
    if (command.mode == CyberCommand::Mode::Now && vitals) {
        if (vitals->diskUsedPct && *vitals->diskUsedPct >= 90)
            state.chosen.insert(CyberActions::rawValue(CyberAction::CleanDisk));
        if ((vitals->cpuPct && *vitals->cpuPct >= 90)
            || (vitals->memFreePct && 100 - *vitals->memFreePct >= 90))
            state.chosen.insert(CyberActions::rawValue(CyberAction::StopHogs));
    }
    // The rule editor opens on the CPU only when the CPU is the sole problem of the two. CPU 95
    // with disk 60 gives cpu, 90, 2 checks; CPU 95 with disk 92 stays on the default disk, 85, 1
    // check. These numbers match what setMetric() gives for the same metric.
    if (command.mode == CyberCommand::Mode::Rule && vitals && vitals->cpuPct && *vitals->cpuPct >= 90
        && !(vitals->diskUsedPct && *vitals->diskUsedPct >= 90)) {
        state.metric = u"cpu"_s;
        state.above = 90;
        state.forChecks = 2;
    }
    return state;
}

// The pointer leads into `machines`, so it holds only until that list is changed. Null means that
// the current id is not in the list.
const CyberMachine *CyberSheetState::machine() const
{
    for (const CyberMachine &each : machines) {
        if (each.deviceId == machineId)
            return &each;
    }
    return nullptr;
}

// Looks on the machine selected now, which need not be the one the command named. The finding is
// returned as a copy, so it outlives a change of the list.
std::optional<CyberFinding> CyberSheetState::finding() const
{
    const CyberMachine *on = machine();
    if (!on || !on->lastCheck)
        return std::nullopt;
    for (const CyberFinding &each : on->lastCheck->findings) {
        if (each.id == command.findingId)
            return each;
    }
    return std::nullopt;
}

QString CyberSheetState::instruction() const
{
    return words.trimmed();
}

// Sending and dictation both block the button, which keeps a command from going out twice or with
// half its words. After that, either a pick or some words are enough: in mode treat the pick is a
// treatment option, in the other modes an action. Words of white space alone do not count, since
// instruction() trims them.
bool CyberSheetState::ready() const
{
    if (sending || hearing)
        return false;
    if (command.mode == CyberCommand::Mode::Treat) {
        if (pickedOption)
            return true;
    } else if (!chosen.isEmpty()) {
        return true;
    }
    return !instruction().isEmpty();
}

// Walks the offered actions and not the set, because a QSet has no stable order. It also filters:
// "stop_emulators" chosen on a computer stays in the set after a switch to a phone but is left out
// here, and returns with the computer.
QStringList CyberSheetState::actions() const
{
    QStringList out;
    for (CyberAction action : CyberActions::options(machine())) {
        const QString raw = CyberActions::rawValue(action);
        if (chosen.contains(raw))
            out << raw;
    }
    return out;
}

void CyberSheetState::setMetric(const QString &next)
{
    // Picking the current metric again must not wipe a threshold or a number of checks that was
    // set by hand.
    if (next == metric)
        return;
    metric = next;
    // Any metric other than "disk" takes the values of the CPU. The same pairs, 85 with 1 and 90
    // with 2, are written out in ruleBodies() and have to be kept in step.
    above = next == u"disk"_s ? 85 : 90;
    forChecks = next == u"disk"_s ? 1 : 2;
}

void CyberSheetState::toggleAction(const QString &raw)
{
    // remove() reports whether the value was there, so one call both tests and unselects.
    if (!chosen.remove(raw))
        chosen.insert(raw);
}

// At most one option is picked: a tap on another replaces it, and a tap on the same one clears it.
void CyberSheetState::toggleOption(const QString &id)
{
    if (pickedOption == id)
        pickedOption.reset();
    else
        pickedOption = id;
}

bool CyberSheetState::picks() const
{
    return command.mode == CyberCommand::Mode::Rule && machines.size() >= 2;
}

namespace CyberSheet {

QString title(CyberCommand::Mode mode)
{
    switch (mode) {
    case CyberCommand::Mode::Rule:
        return L::t(u"אוטומציה חדשה"_s, u"New automation"_s, u"Новая автоматизация"_s);
    case CyberCommand::Mode::Treat:
        return L::t(u"איך לטפל בזה?"_s, u"How to treat it?"_s, u"Как это вылечить?"_s);
    case CyberCommand::Mode::Now:
        break;
    }
    return L::t(u"מה לעשות?"_s, u"What should we do?"_s, u"Что сделать?"_s);
}

QString vitalsLine(const CyberMachine *machine)
{
    if (!machine || !machine->lastCheck || !machine->lastCheck->vitals)
        return L::t(u"עוד לא נבדק"_s, u"Not checked yet"_s, u"Ещё не проверялся"_s);
    const CyberVitals &vitals = *machine->lastCheck->vitals;
    QStringList parts;
    if (vitals.diskUsedPct)
        parts << (isPhone(machine) ? L::t(u"אחסון "_s, u"Storage "_s, u"Хранилище "_s)
                                   : L::t(u"דיסק "_s, u"Disk "_s, u"Диск "_s))
                + whole(*vitals.diskUsedPct) + u'%';
    if (vitals.cpuPct)
        parts << L::t(u"מעבד "_s, u"CPU "_s, u"ЦП "_s) + whole(*vitals.cpuPct) + u'%';
    // The check reports free memory but the line shows used memory, as the other figures do. The
    // subtraction comes before the fraction is dropped, so 30.4 free gives 69.6 and reads "69%".
    if (vitals.memFreePct)
        parts << L::t(u"זיכרון "_s, u"Memory "_s, u"Память "_s) + whole(100 - *vitals.memFreePct) + u'%';
    // Vitals that hold none of the three figures give an empty string, not the text for an
    // unchecked machine.
    return parts.join(u" · "_s);
}

QString placeholder(CyberCommand::Mode mode, const CyberMachine *machine)
{
    if (mode == CyberCommand::Mode::Treat)
        return L::t(u"למשל: לסגור את התוכנה ולהסיר אותה לגמרי"_s,
            u"e.g. quit the program and uninstall it completely"_s,
            u"например: закрыть программу и полностью удалить её"_s);
    if (mode == CyberCommand::Mode::Rule)
        return L::t(u"למשל: כשהדיסק מעל 85%, לנקות כל מה שלא בשימוש"_s,
            u"e.g. when the disk is over 85%, clear everything we don't use"_s,
            u"например: когда диск заполнен больше чем на 85%, удалить всё ненужное"_s);
    // Reached only in mode now; the other two modes have one example for phones and computers
    // alike.
    if (isPhone(machine))
        return L::t(u"למשל: לפנות מקום ולסגור אפליקציות ברקע"_s,
            u"e.g. free some space and close background apps"_s,
            u"например: освободить место и закрыть фоновые приложения"_s);
    return L::t(u"למשל: לפנות כמה שיותר מקום ולעצור את האמולטור"_s,
        u"e.g. free as much space as you can and stop the emulator"_s,
        u"например: освободить как можно больше места и остановить эмулятор"_s);
}

QString caption(bool canInstruct, const CyberMachine *machine)
{
    // Both conditions are needed for the promise about the agent: a phone gets the text about
    // matching even when instructions are allowed.
    if (canInstruct && !isPhone(machine))
        return L::t(
            u"המילים שלך הולכות לסוכן על המחשב הזה. הוא אף פעם לא מוחק מסמכים או תמונות, ומגבה עבודה לשרת לפני שהוא מוחק אותה."_s,
            u"Your words go to an agent on that computer. It never deletes documents or photos, and backs work up to the server before deleting it."_s,
            u"Ваши слова получит агент на этом компьютере. Он никогда не удаляет документы и фото и сохраняет работу на сервере, прежде чем её удалить."_s);
    return L::t(u"המילים שלך מותאמות לפעולות שברשימה."_s,
        u"Your words are matched to the actions in the list."_s,
        u"Ваши слова сопоставляются с действиями из списка."_s);
}

QStringList suggestions(CyberCommand::Mode mode, const CyberMachine *machine)
{
    if (mode == CyberCommand::Mode::Treat)
        return {};
    if (mode == CyberCommand::Mode::Rule)
        return {
            L::t(u"כשהדיסק מעל 85%, לנקות כל מה שלא בשימוש ולגבות לשרת לפני מחיקה"_s,
                u"When the disk is over 85%, clear everything we don't use and back up to the server before deleting"_s,
                u"Когда диск заполнен больше чем на 85%, удалить всё ненужное и перед удалением сохранить на сервер"_s),
            L::t(u"כשהמעבד נשאר גבוה יותר משעה, לברר למה ולעצור את מה שברח"_s,
                u"When the CPU stays high for over an hour, find out why and stop what ran away"_s,
                u"Когда процессор загружен дольше часа, выяснить почему и остановить то, что вышло из-под контроля"_s)};
    if (isPhone(machine))
        return {L::t(u"לפנות מקום בטלפון"_s, u"Free space on the phone"_s, u"Освободить место на телефоне"_s),
            L::t(u"לסגור אפליקציות שרצות ברקע"_s, u"Close apps running in the background"_s,
                u"Закрыть приложения, работающие в фоне"_s)};
    return {L::t(u"לפנות כמה שיותר מקום בדיסק"_s, u"Free as much disk space as you can"_s,
                u"Освободить как можно больше места на диске"_s),
        L::t(u"לעצור את מה שמעמיס על המעבד, כמו אמולטור"_s,
            u"Stop what is loading the CPU, like an emulator"_s,
            u"Остановить то, что нагружает процессор, например эмулятор"_s)};
}

QString withSuggestion(const QString &words, const QString &sentence)
{
    // The separator is added only after existing words, so the first suggestion does not start
    // with an empty line.
    return words.isEmpty() ? sentence : words + u'\n' + sentence;
}

QString withDictated(const QString &words, const QString &text)
{
    return words.isEmpty() ? text : words + u' ' + text;
}

// Picks one of three shapes: free words, the edited rule, or fixed rules made from the chosen
// actions. An empty list means there is nothing to send, either because the machine is not in the
// list or because, outside mode rule, there are neither words nor actions.
QList<QJsonObject> ruleBodies(const CyberSheetState &state)
{
    const CyberMachine *machine = state.machine();
    if (!machine)
        return {};
    const QStringList actions = state.actions();
    const QString words = state.instruction();
    const QJsonValue device = machine->deviceId;
    // Words win in every mode. The chosen actions go along with them, but the metric, threshold
    // and checks of the editor are left out.
    if (!words.isEmpty())
        return {QJsonObject {{u"device_id"_s, device}, {u"text"_s, words},
            {u"actions"_s, QJsonArray::fromStringList(actions)}}};
    if (state.command.mode == CyberCommand::Mode::Rule)
        return {QJsonObject {{u"device_id"_s, device}, {u"metric"_s, state.metric}, {u"above"_s, state.above},
            {u"for_checks"_s, state.forChecks}, {u"actions"_s, QJsonArray::fromStringList(actions)}}};
    // Without words or an editor, the actions are split by what should trigger them. Choosing
    // clean_disk and stop_hogs gives two bodies: disk above 85 for 1 check with clean_disk, then
    // cpu above 90 for 2 checks with stop_hogs. Stopping emulators joins the CPU body.
    QList<QJsonObject> out;
    const QString disk = CyberActions::rawValue(CyberAction::CleanDisk);
    if (actions.contains(disk))
        out << QJsonObject {{u"device_id"_s, device}, {u"metric"_s, u"disk"_s}, {u"above"_s, 85},
            {u"for_checks"_s, 1}, {u"actions"_s, QJsonArray {disk}}};
    QStringList others = actions;
    others.removeAll(disk);
    if (!others.isEmpty())
        out << QJsonObject {{u"device_id"_s, device}, {u"metric"_s, u"cpu"_s}, {u"above"_s, 90},
            {u"for_checks"_s, 2}, {u"actions"_s, QJsonArray::fromStringList(others)}};
    return out;
}

// Only the device id is checked as a segment; `what` is appended as given, so callers must pass
// text that already fits in a path.
std::optional<QString> machinePath(const CyberMachine &machine, const QString &what)
{
    const std::optional<QString> device = pathSegment(machine.deviceId);
    if (!device)
        return std::nullopt;
    return u"webapi/cyber-watcher/machines/"_s + *device + u'/' + what;
}

QString refusal(const std::exception &error)
{
    // The sheet's own words for what only its writes are refused for; the page's for the rest.
    const auto *failed = dynamic_cast<const API::Failed *>(&error);
    // The cast gives null for any other kind of exception. The code is then empty, matches none of
    // the cases below and leaves the wording to CyberPhrases.
    const QString code = failed ? failed->code : QString();
    if (code == u"busy")
        return L::t(u"משהו כבר רץ עליו. רגע אחד."_s, u"Something is already running on it. One moment."_s,
            u"На нём уже что-то выполняется. Минуту."_s);
    if (code == u"unclear")
        return L::t(u"מהמילים לא ברור מתי ומה לעשות. נסו שוב, או בחרו מהרשימה."_s,
            u"The words did not say when and what to do. Try again, or pick from the list."_s,
            u"Из слов непонятно, когда и что делать. Попробуйте ещё раз или выберите из списка."_s);
    if (code == u"nothing" || code == u"bad_rule")
        return L::t(u"בחרו פעולה או אמרו מה לעשות."_s, u"Pick an action or say what to do."_s,
            u"Выберите действие или скажите, что сделать."_s);
    if (code == u"no_idea" || code == u"no_machine")
        return L::t(u"הרעיון הזה כבר לא מוצע."_s, u"That idea is not offered any more."_s,
            u"Эта идея больше не предлагается."_s);
    return CyberPhrases::refusal(error);
}

QString startedOn(const CyberMachine &machine)
{
    // A machine without a label is named by its device id, so the sentence does not end in a gap.
    const QString name = commandName(machine);
    return L::t(
        u"התחיל על "_s + name + u'.', u"Started on "_s + name + u'.', u"Запущено на "_s + name + u'.');
}

QString automationOn()
{
    return L::t(u"האוטומציה פועלת. היא למטה, ב־Zuvorizavu Dizav IR Ededoroz."_s,
        u"The automation is on. It is below, in Zuvorizavu Dizav IR Ededoroz."_s,
        u"Автоматизация включена. Она ниже, в Zuvorizavu Dizav IR Ededoroz."_s);
}

QString startedTreating(const CyberFinding &finding)
{
    return L::t(u"התחיל טיפול: "_s, u"Started treating: "_s, u"Лечение запущено: "_s) + finding.title;
}

QString nothingHeard()
{
    return L::t(u"לא נשמע כלום. נסו שוב."_s, u"Nothing was heard. Try again."_s,
        u"Ничего не слышно. Попробуйте ещё раз."_s);
}

QString noMicrophone()
{
    return L::t(u"אין גישה למיקרופון. אפשר להפעיל אותה בהגדרות."_s,
        u"No microphone access. It can be turned on in Settings."_s,
        u"Нет доступа к микрофону. Его можно включить в настройках."_s);
}

QString notWritten()
{
    return L::t(u"לא הצלחנו לרשום את זה. אפשר להקליד."_s, u"Could not write it down. You can type it."_s,
        u"Не удалось записать. Можно напечатать."_s);
}

std::optional<QString> offlineNote(CyberCommand::Mode mode, const CyberMachine *machine)
{
    // No machine at all is treated like one that is offline. A connected machine needs no note in
    // any mode, so this comes before the modes.
    if (machine && machine->online)
        return std::nullopt;
    if (mode == CyberCommand::Mode::Now)
        return L::t(u"המחשב לא מחובר עכשיו; עדיין אפשר להגדיר אוטומציה."_s,
            u"The computer is not connected now; an automation can still be set."_s,
            u"Компьютер сейчас не подключён; автоматизацию всё равно можно настроить."_s);
    if (mode == CyberCommand::Mode::Treat)
        return CyberPhrases::notConnected();
    return std::nullopt;
}

} // namespace CyberSheet
