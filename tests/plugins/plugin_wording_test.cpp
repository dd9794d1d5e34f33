/*
 * Pins the exact wording, colour and symbol that PluginText gives for repair and QA records in
 * English, Russian and Hebrew. Three tables of rows feed three parameterised tests: short state
 * labels, paragraphs about a message repair, and paragraphs about an automation repair. A row
 * carries a record and the text expected for it, and the test body calls the PluginText function
 * the row selects and compares. The current language and skin are shared state, so the fixtures
 * return to English after a case and the skin test puts back the skin it found.
 */
#include "plugins/records/plugin_states.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "core/lang.h"
#include "kit/ink.h"
#include "kit/skins.h"
#include "plugins/records/watcher_records.h"
#include "support/printers.h"
#include "support/in_zone.h"

using namespace Qt::StringLiterals;

// The record tables below name only the fields a row is about; every other field keeps its
// default (absent), which is the point of those rows.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// U+2066 opens a left-to-right isolate and U+2069 closes it. Both are invisible, so an expected
// string that lacks them fails although it looks identical in an editor.
const QString lri = QString(QChar(0x2066));
const QString pdi = QString(QChar(0x2069));

// Builds the form in which the long paragraphs embed a number or a name: "#42" becomes five
// characters, the three visible ones between the two marks. English and Russian paragraphs carry
// the marks as well as Hebrew ones. The fixStory sentences do not, so their rows write a plain
// #42.
QString isolated(const QString &text)
{
    return lri + text + pdi;
}

// The colours a state may take, named so a table can say which one it expects; skin colours are
// looked up when compared, so the rows follow whatever skin is current.
enum class Colour { Green, Amber, Pink, Accent, Accent2, Dim };

// Green, amber and pink come from Ink, while the accents and dim are read from the skin in use at
// the call, so those results must not be kept across a change of skin. With no default label, a
// compiler that checks switches over enums can point at a colour added without a case.
Tone toneOf(Colour colour)
{
    switch (colour) {
    case Colour::Green:
        return Ink::green();
    case Colour::Amber:
        return Ink::amber();
    case Colour::Pink:
        return Ink::pink();
    case Colour::Accent:
        return Skins::current().accent;
    case Colour::Accent2:
        return Skins::current().accent2;
    // Leaves the switch so that the return below it serves this case and any value outside the
    // enum, and no path runs off the end of the function. lookUp handles Kind in the same way.
    case Colour::Dim:
        break;
    }
    return Skins::current().dim;
}

// ---- labelled states

enum class Table { Act, TaskCheckAct, AutomationAct, Status, Kind };

// One code with the label expected for it. English text, colour and symbol are compared for each
// row. An empty Russian or Hebrew text means that language is not looked up, so {} there leaves
// the translation unchecked instead of expecting an empty label.
struct StateCase
{
    // Becomes the last part of the test's name through the lambda at the end of the table.
    // GoogleTest accepts only letters, digits and underscores here and refuses duplicates within
    // one instantiation, so a copied row needs a new name.
    const char *name;
    Table table;
    // Absent and empty are different inputs: std::nullopt, as in statusAbsent, is a record with no
    // code at all, while QString() in actEmpty is a code that is present but has no characters.
    // The difference reaches PluginText only for Status and Kind.
    std::optional<QString> code;
    QString en;
    QString ru;
    QString he;
    Colour colour;
    QString symbol;
};

// Brings five lookups to one signature. The three act lookups are handed a plain string, so an
// absent code is turned into an empty one first. status and kind receive the optional itself and
// decide what absence means, which is how statusAbsent gets "PRD pending" and kindAbsent gets
// "Data QA".
PluginText::LabelledState lookUp(Table table, const std::optional<QString> &code)
{
    switch (table) {
    case Table::Act:
        return PluginText::act(code.value_or(QString()));
    case Table::TaskCheckAct:
        return PluginText::taskCheckAct(code.value_or(QString()));
    case Table::AutomationAct:
        return PluginText::automationAct(code.value_or(QString()));
    case Table::Status:
        return PluginText::status(code);
    case Table::Kind:
        break;
    }
    return PluginText::kind(code);
}

class PluginWordingStates : public testing::TestWithParam<StateCase>
{
protected:
    // A case may end in Russian or Hebrew. GoogleTest runs TearDown after a failed expectation as
    // well, so the next case still starts in English. WordsColourAndSymbol depends on that,
    // because it sets no language before its first lookup.
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PluginWordingStates, WordsColourAndSymbol)
{
    const StateCase &row = GetParam();
    const PluginText::LabelledState english = lookUp(row.table, row.code);
    EXPECT_EQ(english.text, row.en);
    EXPECT_EQ(english.tone, toneOf(row.colour));
    EXPECT_EQ(english.symbol, row.symbol);
    if (!row.ru.isEmpty()) {
        L::setCurrent(L::Language::Ru);
        EXPECT_EQ(lookUp(row.table, row.code).text, row.ru);
    }
    if (!row.he.isEmpty()) {
        L::setCurrent(L::Language::He);
        // The code is looked up again after the switch because the words are chosen for the
        // language current at the call. The symbol must keep its English name, so a translation
        // may change the words but not the picture.
        const PluginText::LabelledState hebrew = lookUp(row.table, row.code);
        EXPECT_EQ(hebrew.text, row.he);
        EXPECT_EQ(hebrew.symbol, row.symbol);
    }
}

// Codes are matched exactly, with case. Force_ack does not find the label of force_ack and ends at
// "Opus 5.5 repair", the same as the empty code, and Passed gets "PRD pending" instead of "Passed
// QA". Round and task codes of a check may share a label, as x_round_ok and task_ok do, or differ:
// x_round_complete and task_complete are both amber but have their own words and symbols.
INSTANTIATE_TEST_SUITE_P(Rows, PluginWordingStates,
    testing::Values(
        StateCase {"actForceAck", Table::Act, u"force_ack"_s, u"Said it is in"_s, u"Сообщил, что принято"_s,
            u"אישור שההודעה נקלטה"_s, Colour::Accent, u"checkmark.bubble.fill"_s},
        StateCase {"actRedeliver", Table::Act, u"redeliver"_s, u"Delivered a lost answer"_s, {}, {},
            Colour::Green, u"tray.and.arrow.down.fill"_s},
        StateCase {"actRedispatch", Table::Act, u"redispatch"_s, u"Sent the message again"_s, {}, {},
            Colour::Amber, u"arrow.clockwise.circle.fill"_s},
        StateCase {"actResume", Table::Act, u"resume_task"_s, u"A cut task runs again"_s, {}, {},
            Colour::Green, u"play.circle.fill"_s},
        StateCase {"actCapitalIsAnotherCode", Table::Act, u"Force_ack"_s, u"Opus 5.5 repair"_s,
            u"Исправление Opus 5.5"_s, u"תיקון עם Opus 5.5"_s, Colour::Pink,
            u"wrench.and.screwdriver.fill"_s},
        StateCase {"actEmpty", Table::Act, QString(), u"Opus 5.5 repair"_s, {}, {}, Colour::Pink,
            u"wrench.and.screwdriver.fill"_s},
        StateCase {"checkRoundOk", Table::TaskCheckAct, u"x_round_ok"_s, u"Delivered as asked"_s, {}, {},
            Colour::Green, u"checkmark.seal.fill"_s},
        StateCase {"checkTaskOk", Table::TaskCheckAct, u"task_ok"_s, u"Delivered as asked"_s, {}, {},
            Colour::Green, u"checkmark.seal.fill"_s},
        StateCase {"checkRoundComplete", Table::TaskCheckAct, u"x_round_complete"_s,
            u"Completion round started"_s, {}, {}, Colour::Amber, u"arrow.clockwise.circle.fill"_s},
        StateCase {"checkTaskComplete", Table::TaskCheckAct, u"task_complete"_s, u"Completion task opened"_s,
            {}, {}, Colour::Amber, u"wrench.and.screwdriver.fill"_s},
        StateCase {"checkRoundWait", Table::TaskCheckAct, u"x_round_wait"_s,
            u"Short, waiting on the phone or provider"_s, {}, {}, Colour::Amber, u"hourglass"_s},
        StateCase {"checkRoundOwner", Table::TaskCheckAct, u"x_round_owner"_s,
            u"Stopped by you or a provider"_s, {}, {}, Colour::Accent, u"person.fill.questionmark"_s},
        StateCase {"checkTaskOwner", Table::TaskCheckAct, u"task_owner"_s, u"Stopped by you or a provider"_s,
            {}, {}, Colour::Accent, u"person.fill.questionmark"_s},
        StateCase {"checkDeferred", Table::TaskCheckAct, u"task_deferred_x_round"_s,
            u"Checked on its round"_s, {}, {}, Colour::Accent, u"arrow.turn.down.right"_s},
        StateCase {"checkRuxFailed", Table::TaskCheckAct, u"task_rux_failed"_s, u"Rux did not answer"_s,
            u"Rux не ответил"_s, u"Rux לא ענה"_s, Colour::Pink, u"xmark.octagon.fill"_s},
        StateCase {"checkOther", Table::TaskCheckAct, u"task_short"_s, u"Short, reported"_s,
            u"Недостача, сообщено"_s, u"חסר, דווח"_s, Colour::Pink, u"exclamationmark.triangle.fill"_s},
        StateCase {"autoLaunched", Table::AutomationAct, u"automation_launched"_s,
            u"Started on time, the queue was busy"_s, {}, {}, Colour::Accent, u"play.circle.fill"_s},
        StateCase {"autoRerun", Table::AutomationAct, u"automation_rerun"_s, u"Ran the same slot again"_s, {},
            {}, Colour::Amber, u"arrow.clockwise.circle.fill"_s},
        StateCase {"autoMissed", Table::AutomationAct, u"automation_missed"_s, u"A run that never started"_s,
            u"Запуск, который не начался"_s, u"הרצה שלא התחילה"_s, Colour::Pink,
            u"calendar.badge.exclamationmark"_s},
        StateCase {"autoRearmed", Table::AutomationAct, u"automation_rearmed"_s, u"Set for its next run"_s,
            {}, {}, Colour::Amber, u"calendar.badge.clock"_s},
        StateCase {"autoRecovered", Table::AutomationAct, u"automation_recovered"_s,
            u"Ran clean, alert off"_s, {}, {}, Colour::Green, u"checkmark.seal.fill"_s},
        StateCase {"autoSettled", Table::AutomationAct, u"automation_settled"_s,
            u"No fault, the post was already out"_s, {}, {}, Colour::Green, u"checkmark.seal.fill"_s},
        StateCase {"autoRepair", Table::AutomationAct, u"automation_repair"_s, u"Automatic repair started"_s,
            {}, {}, Colour::Accent, u"wrench.and.screwdriver.fill"_s},
        StateCase {"autoRepaired", Table::AutomationAct, u"automation_repaired"_s,
            u"Automatic repair finished"_s, {}, {}, Colour::Green, u"wrench.and.screwdriver.fill"_s},
        StateCase {"autoEmpty", Table::AutomationAct, QString(), u"Stopped, not retried"_s,
            u"Остановлена, без повтора"_s, u"נעצרה, בלי ניסיון חוזר"_s, Colour::Pink, u"hand.raised.fill"_s},
        StateCase {"statusPassed", Table::Status, u"passed"_s, u"Passed QA"_s, u"QA пройден"_s, u"עבר QA"_s,
            Colour::Green, u"checkmark.seal.fill"_s},
        StateCase {"statusFailing", Table::Status, u"failing"_s, u"QA failing"_s, u"QA не пройден"_s,
            u"בדיקת QA נכשלה"_s, Colour::Pink, u"xmark.octagon.fill"_s},
        StateCase {"statusQaPending", Table::Status, u"qa_pending"_s, u"QA pending"_s, u"Ждёт QA"_s,
            u"ממתין ל-QA"_s, Colour::Amber, u"hourglass"_s},
        StateCase {"statusAbsent", Table::Status, std::nullopt, u"PRD pending"_s, u"Ждёт PRD"_s,
            u"ממתין ל-PRD"_s, Colour::Dim, u"doc.text"_s},
        StateCase {"statusOtherWord", Table::Status, u"Passed"_s, u"PRD pending"_s, {}, {}, Colour::Dim,
            u"doc.text"_s},
        StateCase {"kindVisual", Table::Kind, u"visual"_s, u"Visual QA"_s, u"Визуальный QA"_s,
            u"בדיקה ויזואלית"_s, Colour::Accent2, u"eye"_s},
        StateCase {"kindAbsent", Table::Kind, std::nullopt, u"Data QA"_s, u"QA данных"_s, u"בדיקת נתונים"_s,
            Colour::Accent, u"cylinder.split.1x2"_s},
        StateCase {"kindData", Table::Kind, u"data"_s, u"Data QA"_s, {}, {}, Colour::Accent,
            u"cylinder.split.1x2"_s}),
    [](const auto &row) { return std::string(row.param.name); });

// Shows that a tone is taken from the skin current at the call and is not fixed once. The expected
// values come from Skins::named, by id, so they do not depend on apply having taken effect; a
// comparison with Skins::current would also pass if apply did nothing.
TEST(PluginWordingSkin, StateColoursFollowTheSkinInUse)
{
    // The id is copied before the first apply, because afterwards current no longer leads back to
    // the skin the test started with.
    const QString before = Skins::current().id;
    const QString other = Skins::all().at(1).id;
    Skins::apply(other);
    EXPECT_EQ(PluginText::act(u"force_ack"_s).tone, Skins::named(other).accent);
    EXPECT_EQ(PluginText::kind(u"visual"_s).tone, Skins::named(other).accent2);
    // Puts the first skin back for the tests that follow, and the last expectation confirms that
    // the colours return with it. The checks above are EXPECT, which do not leave the test on
    // failure, so this line is still reached.
    Skins::apply(before);
    EXPECT_EQ(PluginText::act(u"force_ack"_s).tone, Skins::named(before).accent);
}

// ---- message repairs

enum class Paragraph { Why, What, Story };

struct FixCase
{
    const char *name;
    L::Language language;
    Paragraph paragraph;
    // Rows fill it with designated initialisers, which C++ requires in the order the members are
    // declared, so moving a member of HealthFix can stop this table from compiling. A field left
    // out has its own outcome: no age prints 0s, no status reads as unknown, and no ok is not a
    // failure.
    HealthFix fix;
    // Compared character by character, including isolates and blank lines. An absent task number
    // leaves its place empty while the sentence around it stays, so whyTaskLiveWithoutTask expects
    // "task , which".
    QString shown;
};

class PluginWordingFix : public testing::TestWithParam<FixCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

TEST_P(PluginWordingFix, Paragraph)
{
    // Has to come before the call, since the PluginText functions take only the record and word it
    // in whatever language is current.
    L::setCurrent(GetParam().language);
    const HealthFix &fix = GetParam().fix;
    switch (GetParam().paragraph) {
    // For force_ack the text opens with how long the message waited, then a blank line, then the
    // cause. age and deadline are printed as stored and do not change the wording: 40 and 25 give
    // "waited 40s" and "past the 25s limit", and the Russian row with 30 and 45 uses the same
    // sentence. resume_task rows have no wait sentence, even in whyResumeHasNoWait where both
    // numbers are present.
    case Paragraph::Why:
        EXPECT_EQ(PluginText::fixWhy(fix), GetParam().shown);
        break;
    // The act chooses the paragraph, and for force_ack the lanes choose its ending. With lanes {4}
    // the text says task #42 carries on with the message; with an empty list it says the answer
    // will land in the chat, and task 42 is not mentioned although it is set. An act that is not
    // recognised, such as Force_ack, gets the repair paragraph, which names repairTask 812 and not
    // taskId 5. Redispatch without a task drops the whole "continuing task" phrase.
    case Paragraph::What:
        EXPECT_EQ(PluginText::fixWhat(fix), GetParam().shown);
        break;
    // Failure is decided before the act: ok set to false gives the "did not go through" sentence
    // for redispatch, force_ack and repair alike. A leading "route refused: " is cut from the
    // detail, so "route refused: no lane" shows as "no lane", but the match depends on case and
    // "Route refused: busy" stays whole. resume_task has no story of its own and returns the
    // detail unchanged, or an empty string when there is none.
    case Paragraph::Story:
        EXPECT_EQ(PluginText::fixStory(fix), GetParam().shown);
        break;
    }
}

// The cause given when the reason is absent or not matched. Routing with a capital R arrives here
// too, because reasons are compared with case. The text stands alone for resume_task and follows
// the wait sentence for force_ack.
const QString fallbackWhy = u"The bot took the message, but no task was running on it or had finished it."_s;
// The wait sentence when age and deadline are both absent: each prints as 0. The 15s belongs to
// the fixed wording and is not added to the deadline shown.
const QString zeroWait
    = u"Your message waited 0s with no sign in the chat, past the 0s limit (the usual time to a first answer plus 15s)."_s;

// In the task_live rows the status is put into words: delivery_pending reads as running, queued as
// in the queue, completed as finished. A redispatch story gets a lead-in when the detail is "card
// said it continues #42, no run"; otherwise the sentence starts at "The message" and needs its
// capital. Repair stories take their number from the detail, and the rows fit the last non-empty
// piece between hashes: "opened #812" and "opened #812#" both give 812, "812" is used whole, and
// "##" leaves a bare hash.
INSTANTIATE_TEST_SUITE_P(Rows, PluginWordingFix,
    testing::Values(FixCase {"whyResumeHasNoWait", L::Language::En, Paragraph::Why,
                        HealthFix {.act = u"resume_task"_s, .age = 40, .deadline = 25}, fallbackWhy},
        FixCase {"whyAbsentNumbersWaitZero", L::Language::En, Paragraph::Why,
            HealthFix {.act = u"force_ack"_s}, zeroWait + u"\n\n"_s + fallbackWhy},
        FixCase {"whyTaskLive", L::Language::En, Paragraph::Why,
            HealthFix {.act = u"force_ack"_s,
                .taskId = 42,
                .age = 40,
                .deadline = 25,
                .reason = u"task_live"_s,
                .status = u"delivery_pending"_s},
            u"Your message waited 40s with no sign in the chat, past the 25s limit (the usual time to a first answer plus 15s).\n\nIt had gone into task "_s
                + isolated(u"#42"_s)
                + u", which was running at that moment, but no card or answer told you it had arrived. Without that it looks as if the message was lost."_s},
        FixCase {"whyTaskLiveWithoutTask", L::Language::En, Paragraph::Why,
            HealthFix {.act = u"resume_task"_s, .reason = u"task_live"_s},
            u"It had gone into task , which was unknown at that moment, but no card or answer told you it had arrived. Without that it looks as if the message was lost."_s},
        FixCase {"whyTaskLiveRussian", L::Language::Ru, Paragraph::Why,
            HealthFix {.act = u"force_ack"_s,
                .taskId = 7,
                .age = 30,
                .deadline = 45,
                .reason = u"task_live"_s,
                .status = u"queued"_s},
            u"Ваше сообщение ждало 30 с без единого знака в чате, дольше порога 45 с (обычное время первого ответа плюс 15 с).\n\nОно попало в задачу "_s
                + isolated(u"#7"_s)
                + u", которая в тот момент в очереди, но ни карточка, ни ответ не сообщили, что оно принято. Без этого кажется, что сообщение пропало."_s},
        FixCase {"whyTaskLiveHebrew", L::Language::He, Paragraph::Why,
            HealthFix {
                .act = u"resume_task"_s, .taskId = 7, .reason = u"task_live"_s, .status = u"completed"_s},
            u"היא נכנסה למשימה "_s + isolated(u"#7"_s)
                + u", שבאותו רגע הושלמה, אבל שום כרטיס או תשובה לא אמרו לך שהיא נקלטה. בלי זה נראה כאילו ההודעה נבלעה."_s},
        FixCase {"whyCardNoRun", L::Language::En, Paragraph::Why,
            HealthFix {.act = u"resume_task"_s, .taskId = 9, .reason = u"card_no_run"_s},
            u"A card in the chat said the message continues task "_s + isolated(u"#9"_s)
                + u", but no run started behind it even a minute past the limit. A card is a promise, not the work."_s},
        FixCase {"whyFinishedUndelivered", L::Language::En, Paragraph::Why,
            HealthFix {.act = u"resume_task"_s, .taskId = 9, .reason = u"finished_undelivered"_s},
            u"Task "_s + isolated(u"#9"_s)
                + u" finished after the message, but its answer never reached the chat."_s},
        FixCase {"whyReasonCaseMatters", L::Language::En, Paragraph::Why,
            HealthFix {.act = u"resume_task"_s, .reason = u"Routing"_s}, fallbackWhy},
        FixCase {"whatForceAckLanesWithoutTask", L::Language::En, Paragraph::What,
            HealthFix {.act = u"force_ack"_s, .lanes = QList<qint64> {4}},
            u"The system posted a card in the chat saying the message is in and task  carries on with it, so you know it arrived and do not send it again. No model, no tokens."_s},
        FixCase {"whatForceAckLanes", L::Language::En, Paragraph::What,
            HealthFix {.act = u"force_ack"_s, .taskId = 42, .lanes = QList<qint64> {4}},
            u"The system posted a card in the chat saying the message is in and task "_s + isolated(u"#42"_s)
                + u" carries on with it, so you know it arrived and do not send it again. No model, no tokens."_s},
        FixCase {"whatForceAckEmptyLanes", L::Language::En, Paragraph::What,
            HealthFix {.act = u"force_ack"_s, .taskId = 42, .lanes = QList<qint64> {}},
            u"The system posted a card in the chat saying the message is in and the answer will land there, so you know it arrived and do not send it again. No model, no tokens."_s},
        FixCase {"whatRedeliver", L::Language::En, Paragraph::What,
            HealthFix {.act = u"redeliver"_s, .taskId = 5},
            u"The system took the answer task "_s + isolated(u"#5"_s)
                + u" had already finished and posted it in the chat."_s},
        FixCase {"whatRedispatchContinues", L::Language::En, Paragraph::What,
            HealthFix {.act = u"redispatch"_s, .taskId = 5},
            u"The system sent the message through the normal route again, continuing task "_s
                + isolated(u"#5"_s) + u". Once only, so no task ever opens twice."_s},
        FixCase {"whatRedispatchAlone", L::Language::En, Paragraph::What, HealthFix {.act = u"redispatch"_s},
            u"The system sent the message through the normal route again. Once only, so no task ever opens twice."_s},
        FixCase {"whatRedispatchHebrew", L::Language::He, Paragraph::What,
            HealthFix {.act = u"redispatch"_s, .taskId = 5},
            u"המערכת שלחה שוב את ההודעה במסלול הרגיל, כהמשך למשימה "_s + isolated(u"#5"_s)
                + u". פעם אחת בלבד, כך ששום משימה לא נפתחת פעמיים."_s},
        FixCase {"whatRedispatchRussian", L::Language::Ru, Paragraph::What,
            HealthFix {.act = u"redispatch"_s, .taskId = 5},
            u"Система снова отправила сообщение обычным маршрутом, как продолжение задачи "_s
                + isolated(u"#5"_s) + u". Только один раз, чтобы ни одна задача не открылась дважды."_s},
        FixCase {"whatRepairNumbered", L::Language::En, Paragraph::What,
            HealthFix {.act = u"Force_ack"_s, .taskId = 5, .repairTask = 812},
            u"The system opened a Claude Opus 5.5 repair task "_s + isolated(u"#812"_s)
                + u" with the message's whole timeline: find the cause in the message pipeline, fix it in code with a test, restart and answer your message. The only step that costs tokens."_s},
        FixCase {"whatRepairUnnumbered", L::Language::En, Paragraph::What, HealthFix {.act = u"repair"_s},
            u"The system opened a Claude Opus 5.5 repair task with the message's whole timeline: find the cause in the message pipeline, fix it in code with a test, restart and answer your message. The only step that costs tokens."_s},
        FixCase {"storyFailedStripsRefusal", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"redispatch"_s, .ok = false, .detail = u"route refused: no lane"_s},
            u"It did not go through: no lane"_s},
        FixCase {"storyFailedRefusalAlone", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"force_ack"_s, .ok = false, .detail = u"route refused: "_s},
            u"It did not go through: "_s},
        FixCase {"storyFailedOtherDetail", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"force_ack"_s, .ok = false, .detail = u"Route refused: busy"_s},
            u"It did not go through: Route refused: busy"_s},
        FixCase {"storyFailedNoDetail", L::Language::Ru, Paragraph::Story,
            HealthFix {.act = u"force_ack"_s, .ok = false}, u"Не получилось: "_s},
        FixCase {"storyFailedHebrew", L::Language::He, Paragraph::Story,
            HealthFix {.act = u"repair"_s, .ok = false, .detail = u"route refused: no lane"_s},
            u"הפעולה לא הצליחה: no lane"_s},
        FixCase {"storyForceAckTask", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"force_ack"_s, .ok = true, .taskId = 42},
            u"Task #42 was running and nothing said so, so a card said the message is in."_s},
        FixCase {"storyForceAckRouting", L::Language::En, Paragraph::Story, HealthFix {.act = u"force_ack"_s},
            u"Routing was still running, so a card said the message is in."_s},
        FixCase {"storyRedeliverWithoutTask", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"redeliver"_s},
            u"Task  finished but its answer never reached the chat, so it was delivered."_s},
        FixCase {"storyRedispatchLeadIn", L::Language::En, Paragraph::Story,
            HealthFix {
                .act = u"redispatch"_s, .detail = u"card said it continues #42, no run"_s, .taskId = 42},
            u"The card said it continues but no run started, so the message went through the route again, continuing #42."_s},
        FixCase {"storyRedispatchCapitalised", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"redispatch"_s, .detail = u"routed again"_s},
            u"The message went through the route again."_s},
        FixCase {"storyRedispatchRussianCapitalised", L::Language::Ru, Paragraph::Story,
            HealthFix {.act = u"redispatch"_s, .taskId = 3},
            u"Сообщение снова прошло по маршруту как продолжение #3."_s},
        FixCase {"storyRedispatchHebrew", L::Language::He, Paragraph::Story,
            HealthFix {.act = u"redispatch"_s}, u"ההודעה עברה שוב במסלול."_s},
        FixCase {"storyRepairNumber", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"repair"_s, .detail = u"opened #812"_s},
            u"An Opus 5.5 repair task #812 opened, and the answer lands in the chat."_s},
        FixCase {"storyRepairTrailingHash", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"repair"_s, .detail = u"opened #812#"_s},
            u"An Opus 5.5 repair task #812 opened, and the answer lands in the chat."_s},
        FixCase {"storyRepairOnlyHashes", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"repair"_s, .detail = u"##"_s},
            u"An Opus 5.5 repair task # opened, and the answer lands in the chat."_s},
        FixCase {"storyRepairNoHash", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"repair"_s, .detail = u"812"_s},
            u"An Opus 5.5 repair task #812 opened, and the answer lands in the chat."_s},
        FixCase {"storyOtherIsDetail", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"resume_task"_s, .detail = u"resumed #9 on lane 2"_s},
            u"resumed #9 on lane 2"_s},
        FixCase {"storyOtherWithoutDetailIsEmpty", L::Language::En, Paragraph::Story,
            HealthFix {.act = u"resume_task"_s}, QString()}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- automation repairs

struct AutomationCase
{
    const char *name;
    L::Language language;
    // Selects the function under test: true calls automationWhy, false calls automationWhat.
    bool why;
    // Times are held as text, so a row can carry one that cannot be read. The dueAt of
    // whyUnreadableDue has a space where the T belongs and no zone, and the paragraph shows a dash
    // in its place. An absent time shows the same dash, as nextAt does in whatTooCloseStops.
    AutomationFix fix;
    QString shown;
};

class PluginWordingAutomation : public testing::TestWithParam<AutomationCase>
{
protected:
    void TearDown() override { L::setCurrent(L::Language::En); }
};

// The zone object is a local that lives until the comparison is done, so the times are formatted
// while it is in place. Names under Etc have their sign reversed, which is why GMT-2 lies east.
// The expected strings hold fixed clock times that match the UTC inputs only at this offset.
TEST_P(PluginWordingAutomation, Paragraph)
{
    // Two hours east of UTC all year: 14:07Z reads 16:07.
    const InZone zone("Etc/GMT-2");
    L::setCurrent(GetParam().language);
    const AutomationFix &fix = GetParam().fix;
    EXPECT_EQ(
        GetParam().why ? PluginText::automationWhy(fix) : PluginText::automationWhat(fix), GetParam().shown);
}

// A Thursday, used by rows in all three languages, so the day and month names and their order vary
// around the same 16:07.
const QString due = u"2026-03-05T14:07:00Z"_s;
const QString next = u"2026-03-06T14:07:00.125Z"_s;

// The reason picks the paragraph, and a few fields change it. For limit_reset the act decides:
// automation_rerun says the same run ran again and leaves out the next run although nextAt is set,
// while automation_rearmed names it. For repaired only ok set to true is a success; an absent ok
// reads as failed, the reverse of fixStory. provider and too_close share the paragraph about
// stopping. An absent outward or repairId drops its brackets, and an unknown reason returns the
// detail, or an empty string when that is absent too.
INSTANTIATE_TEST_SUITE_P(Rows, PluginWordingAutomation,
    testing::Values(
        AutomationCase {"whyQueueBusyWaitsZero", L::Language::En, true,
            AutomationFix {.reason = u"queue_busy"_s, .dueAt = due},
            u"The run was due (Thu, 5 Mar, 16:07), but the automation queue was busy for 0 min and it was left waiting."_s},
        AutomationCase {"whyMissed", L::Language::En, true,
            AutomationFix {.reason = u"missed"_s, .dueAt = due},
            u"The Thu, 5 Mar, 16:07 run never started. An automation that did not run on time is a fault even when nobody notices."_s},
        AutomationCase {"whyMissedRussian", L::Language::Ru, true,
            AutomationFix {.reason = u"missed"_s, .dueAt = due},
            u"Запуск чт, 5 мар., 16:07 так и не начался. Автоматизация, которая не выполнилась вовремя, — это сбой, даже если никто не заметил."_s},
        AutomationCase {"whyMissedHebrew", L::Language::He, true,
            AutomationFix {.reason = u"missed"_s, .dueAt = due},
            u"ההרצה של יום ה׳, 5 במרץ, 16:07 לא התחילה. אוטומציה שלא רצה בזמן היא תקלה גם כשאף אחד לא שם לב."_s},
        AutomationCase {"whyUnreadableDue", L::Language::En, true,
            AutomationFix {.reason = u"failed_again"_s, .dueAt = u"2026-03-05 14:07"_s},
            u"The – run had already been run again once, and it failed again."_s},
        AutomationCase {"whyOutward", L::Language::En, true,
            AutomationFix {.reason = u"outward"_s, .outward = u"posted to X"_s},
            u"The failed run had already acted outside ("_s + isolated(u"posted to X"_s)
                + u"). Running it again would send or publish it a second time."_s},
        AutomationCase {"whyOutwardUnknown", L::Language::En, true, AutomationFix {.reason = u"outward"_s},
            u"The failed run had already acted outside. Running it again would send or publish it a second time."_s},
        AutomationCase {"whyTooClose", L::Language::En, true,
            AutomationFix {.reason = u"too_close"_s, .dueAt = due, .nextAt = next},
            u"The Thu, 5 Mar, 16:07 run failed, and the next run (Fri, 6 Mar, 16:07) is too close to fit a retry before it."_s},
        AutomationCase {"whyRecovered", L::Language::En, true,
            AutomationFix {.reason = u"recovered"_s, .doneAt = u"2026-03-05T15:00:00+00:00"_s},
            u"After the fault, the automation ran clean at Thu, 5 Mar, 17:00."_s},
        AutomationCase {"whyLimitReset", L::Language::En, true,
            AutomationFix {.reason = u"limit_reset"_s, .dueAt = due, .liftedAt = next},
            u"The Thu, 5 Mar, 16:07 run hit the provider limit, which said when it lifts (Fri, 6 Mar, 16:07). That time has passed."_s},
        AutomationCase {"whyRepairRussian", L::Language::Ru, true,
            AutomationFix {.reason = u"repair"_s, .dueAt = due},
            u"Сбой чт, 5 мар., 16:07 не из тех, что снимает готовое правило: недостающая зависимость, запуск, уже подействовавший снаружи, неудачный повтор или неизвестный сбой."_s},
        AutomationCase {"whyRepairHebrew", L::Language::He, true, AutomationFix {.reason = u"repair"_s},
            u"התקלה של – אינה כזו שכלל קבוע יכול לפתור: תלות חסרה, הרצה שכבר פעלה כלפי חוץ, ניסיון חוזר שנכשל או תקלה לא ידועה."_s},
        AutomationCase {"whyUnknownIsDetail", L::Language::En, true,
            AutomationFix {.detail = u"quota hit"_s, .reason = u"weird"_s}, u"quota hit"_s},
        AutomationCase {"whyAbsentIsEmpty", L::Language::En, true, AutomationFix {}, QString()},
        AutomationCase {"whatLimitResetRanAgain", L::Language::En, false,
            AutomationFix {.act = u"automation_rerun"_s, .reason = u"limit_reset"_s, .nextAt = next},
            u"The system ran that same run again, once, without repeating anything already sent."_s},
        AutomationCase {"whatLimitResetScheduled", L::Language::En, false,
            AutomationFix {.act = u"automation_rearmed"_s, .reason = u"limit_reset"_s, .nextAt = next},
            u"The system set the automation back to scheduled. The next run: Fri, 6 Mar, 16:07."_s},
        AutomationCase {"whatRepairedOk", L::Language::En, false,
            AutomationFix {.ok = true, .reason = u"repaired"_s},
            u"The repair finished successfully. The alert goes off once the automation runs clean."_s},
        AutomationCase {"whatRepairedWithoutOk", L::Language::En, false,
            AutomationFix {.reason = u"repaired"_s},
            u"The repair did not succeed, so the card stays lit. The reason is in its Updates report."_s},
        AutomationCase {"whatRepairedNotOk", L::Language::En, false,
            AutomationFix {.ok = false, .reason = u"repaired"_s},
            u"The repair did not succeed, so the card stays lit. The reason is in its Updates report."_s},
        AutomationCase {"whatRepairNamed", L::Language::En, false,
            AutomationFix {.reason = u"repair"_s, .repairId = u"rp-17"_s},
            u"The system opened a Claude Opus 5.5 repair run ("_s + isolated(u"rp-17"_s)
                + u"): find the cause, fix it with a test, and never repeat a send. One at a time, once per fault."_s},
        AutomationCase {"whatRepairUnnamed", L::Language::En, false, AutomationFix {.reason = u"repair"_s},
            u"The system opened a Claude Opus 5.5 repair run: find the cause, fix it with a test, and never repeat a send. One at a time, once per fault."_s},
        AutomationCase {"whatMissed", L::Language::En, false,
            AutomationFix {.reason = u"missed"_s, .nextAt = next},
            u"The system marked the run as missed, set the automation back to scheduled and lit the card. The next run: Fri, 6 Mar, 16:07."_s},
        AutomationCase {"whatProviderStops", L::Language::En, false,
            AutomationFix {.reason = u"provider"_s, .nextAt = next},
            u"The system stopped and did not retry. The card stays lit until the automation runs clean. The next run: Fri, 6 Mar, 16:07."_s},
        AutomationCase {"whatTooCloseStops", L::Language::Ru, false, AutomationFix {.reason = u"too_close"_s},
            u"Система остановилась и не стала повторять. Карточка остаётся подсвеченной, пока автоматизация не пройдёт без сбоев. Следующий запуск: –."_s}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
