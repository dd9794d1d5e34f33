/*
 * Makes the demo's task lists, moves them along by an adjustable clock and writes tasks out as
 * JSON. There is no timer: demo() creates a list on first use, and each later call lets settle()
 * catch up with the steps that have come due since. The fixed rows and errands below supply the
 * content, and demoTask dates it back from the moment of creation. stop() and looked() together
 * carry a task from working to cancelled, and firstSeen() remembers times for tasks kept
 * elsewhere.
 */
#include "standin/work/work_state.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "standin/standin.h"

using namespace Qt::StringLiterals;

namespace {

using Task = WorkState::Task;

// The base length of a demo step; demoTask adds up to two seconds for running tasks so that they
// do not all move together.
constexpr double stepSeconds = 20;
// Applied to a task's whole token count in Task::page: 10,000 tokens come to 0.12.
constexpr double dollarsPerToken = 0.000012;

// These names are compared exactly and also go out in the JSON, so the states in the rows below
// must be spelled the same way.
const QString running = u"running"_s;
const QString queued = u"queued"_s;
const QString starting = u"starting"_s;
const QString stopping = u"stopping"_s;
const QString cancelling = u"cancelling"_s;
const QString completed = u"completed"_s;
const QString failed = u"failed"_s;
const QString cancelled = u"cancelled"_s;

// ---- the demo's tasks

struct PlanStep
{
    QString text;
    // Unlike `text`, the result and detail are copied without filling in the subject, so a "%1"
    // here would be shown as it is.
    QString result;
    QString detail; // empty for a step that has nothing more to say
};

// A kind of errand: its texts with "%1" for the subject, its plan and what it leaves behind.
struct Kind
{
    QString title;
    QString request;
    QString outcome;
    // The error, evidence and checks are copied as they stand; only the title, request, outcome
    // and step texts take the subject.
    QString error;
    // Must not be empty: demoTasks takes a row's subject number modulo this list's size.
    QStringList subjects;
    // Needs at least one step, because demoTask caps an unfinished task at one step less than the
    // plan's length.
    std::vector<PlanStep> plan;
    QStringList evidence;
    QStringList checks; // the proof's items, the satisfied ones first
};

// Rows and errands pick a kind by its place in this list, so a kind added in the middle would
// shift the ones after it. The list is built once, and references to it stay valid.
const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all {
        {u"Compare the quotes for %1"_s,
            u"Could you compare the quotes for %1 and tell me which one is the best value? Prices, start "
            "dates and warranties, please."_s,
            u"The middle quote for %1 is the best value: the longest warranty for a fair price."_s,
            u"One of the quotes is a scan too blurred to read; ask the supplier for a clear copy."_s,
            {u"the roof repair"_s, u"the boiler service"_s, u"the new windows"_s, u"the garden fence"_s,
                u"the kitchen tap"_s, u"the driveway"_s},
            {{u"Collect the quotes for %1"_s, u"3 quotes found"_s,
                 u"Two came by e-mail and one as a PDF in the chat."_s},
                {u"Read the prices and what they include"_s, u"VAT included in all three"_s,
                    u"One quote charges materials separately; they are added to its total."_s},
                {u"Check the start dates"_s, u"Earliest start: 2 December"_s,
                    u"The cheapest quote cannot start before the 15th."_s},
                {u"Weigh each price against its warranty"_s, u"Price per year of warranty worked out"_s,
                    u"Ten years for the middle price beats two years for the lowest."_s},
                {u"Write the comparison table"_s, u"Table ready"_s, {}},
                {u"Recommend one"_s, u"Recommendation written"_s,
                    u"With the reasons and the date to book by."_s}},
            {u"Comparison table: [quotes.xlsx](https://example.com/files/quotes.xlsx)"_s,
                u"All three quotes read in full"_s},
            {u"Every price has its quote attached"_s, u"VAT is counted alike in all three"_s,
                u"The start dates are confirmed by the suppliers"_s, u"The warranty terms are in writing"_s,
                u"You were told in the chat"_s}},
        {u"Book %1 for next week"_s, u"Please book %1 for next week, any morning except Wednesday."_s,
            u"Booked %1 for Tuesday at 09:30; it is in the calendar with a reminder the day before."_s,
            u"The booking site kept refusing the card: \"Payment method not accepted\"."_s,
            {u"the car service"_s, u"a dentist check-up"_s, u"the chimney sweep"_s, u"a haircut"_s,
                u"the vet for Luna"_s},
            {{u"Find free mornings in the calendar"_s, u"Monday, Tuesday and Thursday are free"_s,
                 u"Wednesday is kept clear, as you asked."_s},
                {u"Ask for the times they have"_s, u"Tuesday 09:30 or Thursday 10:00"_s,
                    u"They answered within the hour."_s},
                {u"Pick the best slot"_s, u"Tuesday 09:30"_s, u"The earliest slot that changes no plans."_s},
                {u"Confirm the booking"_s, u"Confirmation received"_s,
                    u"Reference QB-4471, sent to your e-mail."_s},
                {u"Add it to the calendar"_s, u"Added with a reminder"_s, {}}},
            {u"Confirmation e-mail, reference QB-4471"_s, u"Calendar entry for Tuesday 09:30"_s},
            {u"The booking is confirmed in writing"_s, u"The calendar has the entry"_s,
                u"Nothing was paid without your approval"_s}},
        {u"Summarise %1"_s, u"Summarise %1 in a few lines and list any dates I need to act on."_s,
            u"Three dates to note, each added to the calendar; the rest needs nothing from you."_s,
            u"The document is password-protected; send the password or an open copy."_s,
            {u"the school newsletter"_s, u"the new lease"_s, u"**the insurance policy**"_s,
                u"[the council letter](https://example.com/letters/council)"_s},
            {{u"Open the document"_s, u"12 pages"_s, u"A scanned PDF; the text was read from the scan."_s},
                {u"Read it section by section"_s, u"6 sections read"_s,
                    u"Two sections are standard terms and were skimmed."_s},
                {u"Pick out the dates and actions"_s, u"3 dates, 1 action"_s,
                    u"The fair on the 5th, the trip on the 12th and the parents' evening on the 19th."_s},
                {u"Write the summary"_s, u"Summary ready"_s, u"Five lines, with the dates first."_s}},
            {u"Summary in the chat"_s, u"Dates added: 5, 12 and 19 December"_s},
            {u"Every date is quoted from the document"_s, u"The dates are in the calendar"_s,
                u"You were told in the chat"_s}},
        {u"הכן רשימת קניות ל%1"_s, u"תכין לי רשימת קניות ל%1 ותשווה מחירים בין שתי החנויות הקרובות."_s,
            u"הרשימה מוכנה: 23 פריטים, והקנייה בחנות השנייה זולה ב-38 ₪."_s,
            u"אתר החנות לא היה זמין, ולא ניתן היה להשוות מחירים."_s,
            {u"שבת"_s, u"יום ההולדת של נועה"_s, u"השבוע"_s, u"הטיול לצפון"_s},
            {{u"בודק מה חסר במזווה"_s, u"חסרים 9 פריטים"_s, u"לפי הרשימה מהשבוע שעבר והתמונה של המקרר."_s},
                {u"משווה מחירים בשתי חנויות"_s, u"החנות השנייה זולה יותר"_s,
                    u"ההפרש העיקרי בירקות ובמוצרי חלב."_s},
                {u"כותב את הרשימה"_s, u"23 פריטים"_s, u"מסודרת לפי המחלקות בחנות."_s},
                {u"שולח את הרשימה"_s, u"נשלחה בוואטסאפ"_s, {}}},
            {u"רשימת הקניות נשלחה בוואטסאפ"_s, u"השוואת מחירים: [טבלה](https://example.com/files/prices)"_s},
            {u"כל פריט במלאי נבדק"_s, u"המחירים מהיום"_s, u"הרשימה נשלחה"_s}},
        {u"Pay the %1 bill"_s,
            u"The %1 bill came in. Check it against last month and pay it if it looks right."_s,
            u"Paid; the amount is within 4% of last month. The receipt is filed under Bills."_s,
            u"The bank asked for a one-time code that never arrived."_s,
            {u"electricity"_s, u"water"_s, u"internet"_s, u"phone"_s, u"council tax"_s},
            {{u"Find the latest bill"_s, u"Found in the inbox"_s, u"Sent on the 3rd, due on the 20th."_s},
                {u"Check the amount against last month"_s, u"Up 4% on last month"_s,
                    u"Within the usual range for the season."_s},
                {u"Ask for your approval"_s, u"Approved"_s, u"You approved the payment in the chat."_s},
                {u"Pay"_s, u"Paid by card"_s, u"Card ending 4417; reference 88120."_s},
                {u"File the receipt"_s, u"Filed under Bills"_s, {}}},
            {u"Receipt, reference 88120"_s, u"Your approval in the chat"_s},
            {u"The amount matches the bill"_s, u"You approved the payment"_s, u"The receipt is filed"_s}},
        {u"Find out %1"_s, u"Can you find out %1? Links to the sources, please."_s,
            u"A short answer with three sources; the two official ones agree."_s,
            u"Every source found was older than a year; none could be trusted."_s,
            {u"when the recycling is collected over the holidays"_s,
                u"whether the passport can be renewed online"_s, u"how much the new parking permit costs"_s,
                u"which house plants are safe for cats"_s},
            {{u"Search the web"_s, u"14 results"_s, u"Official sources first, then forums."_s},
                {u"Read the best sources"_s, u"4 sources read"_s,
                    u"Two official pages, a guide and a forum thread."_s},
                {u"Cross-check the facts"_s, u"The official sources agree"_s,
                    u"The forum thread was out of date."_s},
                {u"Write a short answer with links"_s, u"Answer ready"_s, u"Four lines and three links."_s}},
            {u"[The council's page](https://example.com/council/recycling)"_s,
                u"[The official guide](https://example.com/guide)"_s},
            {u"Every claim has a source"_s, u"Two sources agree"_s, u"The sources are current"_s}},
        {u"תכנן את %1"_s, u"תעזור לי לתכנן את %1: תאריכים, רכבות ומלון, ותקציב משוער."_s,
            u"התוכנית מוכנה: שלושה לילות, רכבת בבוקר ותקציב של כ-2,400 ₪."_s,
            u"כל המלונות באזור מלאים בתאריכים האלה."_s,
            {u"הטיול לגליל"_s, u"סוף השבוע באילת"_s, u"החופשה בירושלים"_s},
            {{u"אוסף תאריכים מתאימים"_s, u"נמצאו שני סופי שבוע"_s, u"לפי היומן המשותף והחגים."_s},
                {u"בודק רכבות ומלונות"_s, u"3 מלונות במחיר סביר"_s, u"כולם במרחק הליכה מהתחנה."_s},
                {u"כותב מסלול"_s, u"מסלול של 3 ימים"_s, u"יום גשום אחד נשאר פתוח למוזיאון."_s},
                {u"מעריך עלות"_s, u"כ-2,400 ₪"_s, u"כולל רכבות, מלון וארוחות."_s},
                {u"משתף את התוכנית"_s, u"נשלחה לכולם"_s, {}}},
            {u"המסלול: [תוכנית הטיול](https://example.com/files/trip)"_s, u"הזמנת המלון ממתינה לאישור"_s},
            {u"התאריכים פנויים ביומן"_s, u"המחירים מהיום"_s, u"לא הוזמן דבר בלי אישור"_s}},
        {u"Sort out %1"_s, u"Please sort out %1 and tell me what is left for me to do."_s,
            u"Done, except one form that needs your signature."_s,
            u"The portal was down for maintenance all afternoon."_s,
            {u"the tax return papers"_s, u"the school registration"_s,
                u"the warranty claim for the dishwasher"_s, u"the parking fine appeal"_s},
            {{u"Gather the papers"_s, u"7 documents found"_s, u"In the inbox, the drive and two photos."_s},
                {u"Fill in the forms"_s, u"2 of 3 forms filled"_s, u"The third needs your signature."_s},
                {u"Send what is ready"_s, u"Sent"_s,
                    u"Through the portal; the confirmation numbers are saved."_s},
                {u"List what is left"_s, u"One signature needed"_s, {}}},
            {u"Portal confirmations 55120 and 55121"_s, u"The unsigned form is in Documents"_s},
            {u"Every form sent has a confirmation"_s, u"Nothing was signed for you"_s,
                u"You were told what is left"_s}},
    };
    return all;
}

// One demo task's state and facts; times count back from when the list was made. `kind` and
// `subject` pick the errand of the owner's main list (a subject by its place in the kind's list);
// other lists bring errands of their own and take only the rest of the row.
struct Row
{
    int kind;
    int subject;
    QStringView state;
    // A task without a number keeps its made run id and gets a "w-" key; the others get a "p-"
    // key.
    bool numbered;
    QStringView engine; // empty: none
    QStringView effort; // empty: none
    QStringView source;
    bool attention;
    int minutesAgo; // for a task that is not running: when it was made
    int done; // steps done; -1: all of them
    int followups;
    QStringView lane;
};

// A row's place matters beyond its own values: it also feeds the token rate, the step timing and
// the number of checks. The first 22 rows serve the projects too, so the last four appear only in
// the owner's main list.
constexpr std::array<Row, 26> mainRows {{
    {0, 0, u"running", true, u"claude", u"high", u"chat", false, 0, 2, 0, u"main"},
    {1, 0, u"running", true, u"codex", u"medium", u"chat", false, 0, 1, 1, u"main"},
    {5, 0, u"running", false, u"opus55", u"low", u"schedule", false, 0, 0, 0, u"parallel"},
    {3, 0, u"running", true, u"claude", u"medium", u"chat", false, 0, 1, 0, u"main"},
    {6, 0, u"queued", true, u"morrow", u"medium", u"chat", false, 3, 0, 0, u"main"},
    {2, 1, u"queued", false, u"claude", u"low", u"split", false, 2, 0, 0, u"parallel"},
    {4, 0, u"starting", true, u"codex", u"low", u"schedule", false, 1, 0, 0, u"main"},
    {7, 0, u"stopping", true, u"claude", u"high", u"chat", false, 40, 1, 0, u"main"},
    {0, 1, u"cancelling", true, u"codex", u"medium", u"split", false, 35, 2, 0, u"main"},
    {2, 0, u"completed", true, u"claude", u"medium", u"chat", false, 180, -1, 1, u"main"},
    {1, 1, u"completed", true, u"codex", u"low", u"chat", false, 300, -1, 0, u"main"},
    {4, 1, u"completed", false, u"claude", u"low", u"schedule", false, 1440, -1, 0, u"parallel"},
    {5, 1, u"completed", true, u"opus55", u"xhigh", u"chat", false, 2880, -1, 2, u"main"},
    {3, 1, u"completed", true, u"claude", u"medium", u"chat", false, 4320, -1, 0, u"main"},
    {0, 2, u"completed", true, u"codex", u"high", u"project", true, 6000, -1, 1, u"main"},
    {6, 1, u"completed", true, u"morrow", u"medium", u"chat", false, 7200, -1, 0, u"main"},
    {2, 2, u"completed", false, u"claude", u"low", u"auto", false, 9000, -1, 0, u"parallel"},
    {7, 1, u"failed", true, u"codex", u"medium", u"chat", true, 600, 2, 0, u"main"},
    {1, 2, u"failed", true, u"claude", u"low", u"schedule", false, 3000, 1, 0, u"main"},
    {4, 2, u"failed", false, u"opus55", u"medium", u"auto", false, 8000, 3, 0, u"parallel"},
    {5, 2, u"cancelled", true, u"claude", u"low", u"chat", false, 900, 1, 0, u"main"},
    {6, 2, u"cancelled", true, u"codex", u"medium", u"split", false, 5000, 2, 0, u"main"},
    {2, 3, u"completed", true, u"claude", u"max", u"chat", false, 10000, -1, 3, u"main"},
    {0, 3, u"running", true, u"claude", u"xhigh", u"chat", false, 0, 3, 0, u"main"},
    {4, 3, u"queued", true, u"", u"", u"schedule", false, 5, 0, 0, u"main"},
    {1, 3, u"completed", true, u"zephyr", u"turbo", u"chat", false, 11000, -1, 0, u"main"},
}};

// The member's own few tasks, of the week its chat plans.
constexpr std::array<Row, 5> memberRows {{
    {0, 0, u"running", true, u"claude", u"medium", u"chat", false, 0, 1, 0, u"main"},
    {0, 0, u"queued", true, u"claude", u"low", u"chat", false, 4, 0, 0, u"main"},
    {0, 0, u"completed", true, u"claude", u"low", u"chat", false, 1500, -1, 0, u"main"},
    {0, 0, u"completed", true, u"codex", u"medium", u"schedule", false, 4300, -1, 1, u"main"},
    {0, 0, u"failed", true, u"claude", u"low", u"chat", false, 2900, 2, 0, u"main"},
}};

// A project's task list takes the first rows of the main list, each with an errand of the project.
constexpr int projectRows = 22;

// An errand of a list: the kind's texts about this subject.
struct Errand
{
    // A place in kinds(), not in the list of kinds that fit a project.
    int kind;
    QString subject;
};

// Paired with memberRows by position, so it needs an errand for each row. The kind and subject
// numbers in those rows are not read.
QList<Errand> memberErrands()
{
    return {{1, u"a gym induction"_s}, {3, u"יום ראשון"_s}, {5, u"when the library opens on Wednesdays"_s},
        {2, u"the gym's membership terms"_s}, {4, u"gym membership"_s}};
}

// The errands of the demo projects that have tasks: the kinds that fit a project in turn (no
// shopping lists or trips), each kind's subjects one after another, so no two tasks of a project
// ask the same.
QList<Errand> projectErrands(qint64 project)
{
    // Places in kinds(). The subject lists below follow this order, so the fourth list belongs to
    // kind 4, not to kind 3.
    static const QList<int> fitting {0, 1, 2, 4, 5, 7};
    QList<QStringList> subjects;
    switch (project) {
    case 12: // Roof repair
        subjects = {
            {u"the roof tiles"_s, u"the gutters"_s, u"the scaffolding"_s, u"the chimney flashing"_s},
            {u"the builder's visit"_s, u"the gutter cleaner"_s, u"a skip for the old tiles"_s,
                u"the roof inspection"_s},
            {u"the builder's contract"_s, u"**the roof insurance policy**"_s,
                u"[the council's scaffolding letter](https://example.com/letters/council)"_s,
                u"the roof warranty"_s},
            {u"scaffolding"_s, u"skip hire"_s, u"drone survey"_s, u"gutter cleaning"_s},
            {u"whether the scaffolding needs a permit"_s, u"how long new flashing takes to settle"_s,
                u"which tiles match the old ones"_s, u"whether the insurance covers the leak"_s},
            {u"the insurance claim for the leak"_s, u"the scaffolding permit"_s,
                u"the warranty papers for the roof"_s, u"the builder's invoice"_s},
        };
        break;
    case 9: // Garden
        subjects = {
            {u"the garden gate"_s, u"the raised beds"_s, u"a garden shed"_s, u"the tree surgery"_s},
            {u"the tree surgeon"_s, u"a soil test"_s, u"the garden centre delivery"_s,
                u"the green waste collection"_s},
            {u"the soil test report"_s, u"the planting guide"_s, u"**the allotment rules**"_s,
                u"the seed catalogue"_s},
            {u"irrigation"_s, u"garden centre"_s, u"tree surgeon"_s, u"green waste"_s},
            {u"when to plant the tomatoes"_s, u"how often to water the seedlings"_s,
                u"which plants like the south fence"_s, u"when the last frost is due"_s},
            {u"the hosepipe warranty claim"_s, u"the seed order refund"_s, u"the allotment application"_s,
                u"the green waste permit"_s},
        };
        break;
    case 23: // Online pottery shop
        subjects = {
            {u"the product photos"_s, u"the kiln repair"_s, u"the shipping boxes"_s, u"the clay delivery"_s},
            {u"a product photographer"_s, u"the kiln engineer"_s, u"a stall at the craft fair"_s,
                u"the courier pickup"_s},
            {u"the marketplace terms"_s, u"**the kiln manual**"_s, u"the shipping rules"_s,
                u"the customer reviews"_s},
            {u"clay supplier"_s, u"shop hosting"_s, u"courier"_s, u"packaging"_s},
            {u"how much shipping to Europe costs"_s, u"whether glazes need a safety label"_s,
                u"which marketplace takes the smallest fee"_s, u"how to price a set of bowls"_s},
            {u"the shop's tax registration"_s, u"the returns policy"_s, u"the payment provider sign-up"_s,
                u"the broken-mug refund"_s},
        };
        break;
    default:
        // An empty result means the project has no tasks; demo() and hasProjectTasks both rely on
        // it.
        return {};
    }
    QList<Errand> errands;
    for (int at = 0; at < projectRows; ++at) {
        // The kind changes with each task and the subject after each full round. Task 13 takes
        // kind 1 (13 % 6) and its third subject (13 / 6 = 2). Six kinds with four subjects give 24
        // pairs, enough for 22 tasks without a repeat.
        const int turn = at % int(fitting.size());
        errands.append(
            {fitting.at(turn), subjects.at(turn).at((at / fitting.size()) % subjects.at(turn).size())});
    }
    return errands;
}

QString filled(const QString &text, const QString &subject)
{
    // QString::arg prints a warning when the text has no place for the argument, hence the check.
    return text.contains(u"%1"_s) ? text.arg(subject) : text;
}

// Numbers below the ones the demo chats use in that conversation, so a chat task keeps its own.
qint64 firstNumber(std::optional<qint64> project)
{
    // The owner's main list has 21 numbered rows and so runs from 140 to 160. A project's list has
    // 17, giving 280 to 296 for project 12 and 40 to 56 for the others.
    if (!project)
        return 140;
    return *project == 12 ? 280 : 40;
}

// A run id of the demo's own making, the same for the same task every time.
QString madeRunId(qint64 project, int index)
{
    // Unsigned arithmetic wraps around, which is harmless here as only a repeatable value is
    // wanted. Index 0 without a project gives "9e3779b1". demoTasks replaces the id of a numbered
    // task later.
    const quint32 mixed = quint32(index + 1) * 2654435761u ^ quint32(project) * 40503u;
    return u"%1"_s.arg(mixed, 8, 16, QChar(u'0'));
}

// Builds one task as it stands at `origin`. The index replaces chance: it varies times, token
// rates and check counts, yet gives the same task for the same place in the list.
Task demoTask(const Row &row, const Errand &errand, int index, double origin, std::optional<qint64> project)
{
    const Kind &kind = kinds().at(std::size_t(errand.kind));
    const QString &subject = errand.subject;
    Task task;
    task.runId = madeRunId(project.value_or(0), index);
    if (row.numbered)
        task.number = 0; // the real one once the tasks are in order
    task.lane = row.lane.toString();
    task.title = filled(kind.title, subject);
    task.request = filled(kind.request, subject);
    task.state = row.state.toString();
    task.engine = row.engine.toString();
    task.effort = row.effort.toString();
    task.source = row.source.toString();
    task.attention = row.attention;
    task.followups = row.followups;
    // Spreads the rate between 2400 and 7599. Index 9 gives 2400 + 5517 % 5200 = 2717.
    task.tokensPerStep = 2400 + (index * 613) % 5200;
    int stepNo = 0;
    for (const PlanStep &step : kind.plan) {
        ++stepNo;
        task.steps.append({u"s%1"_s.arg(stepNo), filled(step.text, subject), step.result, step.detail});
    }
    const qsizetype all = task.steps.size();
    // A negative count means the whole plan. Otherwise at least one step stays open, which also
    // keeps `done` a valid place for the current step.
    task.done = row.done < 0 ? all : std::min<qsizetype>(row.done, all - 1);
    // Takes the first `satisfied` checks as met and lists the rest as missing. `total` must not
    // exceed the kind's number of checks.
    const auto checks = [&](qsizetype total, qsizetype satisfied, const QString &status) {
        WorkState::Proof proof {satisfied, total, status, {}};
        for (qsizetype at = satisfied; at < total; ++at)
            proof.missing.append(kind.checks.at(at));
        task.proof = proof;
    };
    // Between three and five checks, but no more than the kind has: a kind with three gives three
    // at any index.
    const qsizetype checkCount = std::min<qsizetype>(3 + index % 3, kind.checks.size());
    // The odd seconds keep the times from falling on whole minutes. Index 9 at 180 minutes is
    // 10,800 + 333 % 60 = 10,833 seconds ago.
    const double ago = double(row.minutesAgo) * 60 + double((index * 37) % 60);

    if (task.state == running) {
        task.stepSeconds = stepSeconds + double(index % 3);
        // At most 14 seconds back, which is less than a step, so a new list does not move on its
        // very first read.
        task.stepFrom = origin - double((index * 7) % 15);
        // Counted back from the current step. Row 1 has one step of 21 seconds done and its
        // current step began 7 seconds ago, so it started 38 seconds before `origin`.
        task.startedAt = task.stepFrom - double(task.done) * task.stepSeconds - 10;
        task.createdAt = task.startedAt - 25;
        // Held apart from the shown outcome until settle() completes the task; until then the page
        // must not give the result away.
        task.outcomeOnceDone = filled(kind.outcome, subject);
        task.evidenceOnceDone = kind.evidence;
        checks(checkCount, std::min<qsizetype>(task.done, checkCount), u"Collecting"_s);
    } else if (task.state == starting) {
        task.stepSeconds = stepSeconds;
        // Leaves 16 of the 20 seconds to wait before settle() turns the task into a running one.
        task.stepFrom = origin - 4;
        task.startedAt = task.stepFrom;
        task.createdAt = task.stepFrom - 30;
        task.outcomeOnceDone = filled(kind.outcome, subject);
        task.evidenceOnceDone = kind.evidence;
    } else if (task.state == queued) {
        // A positive step length is also what lets nextInLine pick the task. Its start is left
        // unset until then.
        task.stepSeconds = stepSeconds; // once a running task leaves it room
        task.createdAt = origin - ago;
        task.outcomeOnceDone = filled(kind.outcome, subject);
        task.evidenceOnceDone = kind.evidence;
    } else if (task.state == stopping || task.state == cancelling) {
        // No step length, held outcome or stop request is given here: the task is shown in the
        // middle of stopping and has nothing to continue with.
        task.startedAt = origin - ago;
        task.createdAt = task.startedAt - 40;
        task.stepFrom = origin - 30;
        checks(checkCount, std::min<qsizetype>(task.done, checkCount), u"Collecting"_s);
    } else {
        task.createdAt = origin - ago;
        task.startedAt = task.createdAt + 15;
        // Between 60 and 299 seconds a step. Index 9 gives 60 + 477 % 240 = 297, so its four steps
        // take 1188 seconds.
        const double stepLength = 60 + double((index * 53) % 240);
        // Counting at least one step puts the finish after the start even when nothing was done.
        task.finishedAt = task.startedAt + double(std::max<qsizetype>(task.done, 1)) * stepLength;
        if (task.state == completed) {
            task.outcome = filled(kind.outcome, subject);
            task.evidence = kind.evidence;
            // A completed task that wants attention keeps its last check open, so its proof agrees
            // with the flag.
            checks(checkCount, row.attention ? checkCount - 1 : checkCount,
                row.attention ? u"One check is still open"_s : u"All checks passed"_s);
        } else if (task.state == failed) {
            task.error = kind.error;
            // A failed task has one check met and the others missing, however many steps it got
            // through.
            checks(checkCount, std::min<qsizetype>(1, checkCount), u"Not proven"_s);
        }
    }
    // Includes the start of the current step, since for a working task that is the latest thing
    // that happened.
    task.updatedAt = std::max({task.createdAt, task.startedAt, task.finishedAt, task.stepFrom});
    return task;
}

// The demo list of a scope: `rows` with `errands` (the main list's own when empty), oldest first.
QList<Task> demoTasks(
    double origin, std::optional<qint64> project, const Row *rows, int count, const QList<Errand> &errands)
{
    // `rows` must hold at least `count` entries, and `errands` must be either empty or just as
    // long, as both are read by the same index.
    QList<Task> tasks;
    for (int index = 0; index < count; ++index) {
        const Row &row = rows[index];
        const Errand errand = errands.isEmpty()
            ? Errand {row.kind,
                kinds()
                    .at(std::size_t(row.kind))
                    .subjects.at(row.subject % kinds().at(std::size_t(row.kind)).subjects.size())}
            : errands.at(index);
        tasks.append(demoTask(row, errand, index, origin, project));
    }
    // The order is more than looks: numbers are handed out along it, and settle() finds the
    // longest-waiting task by taking the first queued one.
    std::stable_sort(
        tasks.begin(), tasks.end(), [](const Task &a, const Task &b) { return a.createdAt < b.createdAt; });
    // Numbered as the service numbers its tasks: in the order they were asked for. A numbered task's
    // run is named the way the chat's runs are.
    qint64 number = firstNumber(project);
    // Tasks without a number are passed over and use none up, so the numbers have no gaps.
    for (Task &task : tasks) {
        if (!task.number)
            continue;
        task.number = number++;
        // Replaces the made id, so task 140 runs as "run_140_1".
        task.runId = u"run_%1_1"_s.arg(*task.number);
    }
    return tasks;
}

bool isLive(const QString &state)
{
    return state == running || state == queued || state == starting || state == stopping
        || state == cancelling;
}

// The text of the step a working task is on; empty for a task that is not working.
QString currentOf(const Task &task)
{
    // A queued task is live but has no current step, as nobody works on it yet.
    const bool working = task.state == running || task.state == starting || task.state == stopping
        || task.state == cancelling;
    // The bound keeps at() within the plan when all steps are done.
    return working && task.done < task.steps.size() ? task.steps.at(task.done).text : QString();
}

qint64 elapsedOf(const Task &task, double now)
{
    if (task.startedAt <= 0)
        return 0;
    // A finished task keeps a fixed duration, while an unfinished one grows with the clock. A
    // start later than `now` gives 0 rather than a negative time.
    const double end = task.finishedAt > 0 ? task.finishedAt : now;
    return qint64(std::max(0.0, std::floor(end - task.startedAt)));
}

// Leaves the key out instead of sending an empty string, so a reader can tell that nothing is
// known.
void insertText(QJsonObject &object, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        object.insert(key, value);
}

} // namespace

// The forms here must match what lookup in the task routes takes apart. The number comes first, so
// a numbered task shows its run id only as run_id.
QString Task::key() const
{
    return number ? u"p-"_s + QString::number(*number) : u"w-"_s + runId;
}

bool Task::live() const
{
    return isLive(state);
}

// The short form for lists: optional texts, an unset number and zero times are left out, while
// outcome and error are sent even when empty.
QJsonObject Task::row(double now) const
{
    QJsonObject row {{u"id"_s, key()}, {u"kind"_s, kind}, {u"lane"_s, lane}, {u"title"_s, title},
        {u"state"_s, state}, {u"attention"_s, attention}, {u"created_at"_s, createdAt},
        {u"updated_at"_s, updatedAt}, {u"elapsed_sec"_s, elapsedOf(*this, now)}, {u"outcome"_s, outcome},
        {u"error"_s, error}, {u"run_id"_s, runId}, {u"followups"_s, followups}};
    if (number)
        row.insert(u"number"_s, *number);
    insertText(row, u"engine"_s, engine);
    insertText(row, u"effort"_s, effort);
    insertText(row, u"source"_s, source);
    if (startedAt > 0)
        row.insert(u"started_at"_s, startedAt);
    if (finishedAt > 0)
        row.insert(u"finished_at"_s, finishedAt);
    // Only the counts; the page replaces this with a proof that also names its status and missing
    // items.
    if (proof)
        row.insert(u"proof"_s, QJsonObject {{u"satisfied"_s, proof->satisfied}, {u"total"_s, proof->total}});
    if (!steps.isEmpty()) {
        QJsonObject tracker {{u"done"_s, qint64(done)}, {u"total"_s, qint64(steps.size())}};
        insertText(tracker, u"current"_s, currentOf(*this));
        row.insert(u"tracker"_s, tracker);
    }
    return row;
}

QJsonObject Task::page(double now) const
{
    const bool working = !currentOf(*this).isEmpty();
    QJsonArray list;
    for (qsizetype at = 0; at < steps.size(); ++at) {
        const Step &step = steps.at(at);
        QJsonObject shown {{u"id"_s, step.id}, {u"text"_s, step.text}};
        // Results and details exist for the whole plan from the start, so they are given out only
        // for steps already done.
        if (at < done) {
            shown.insert(u"state"_s, u"done"_s);
            insertText(shown, u"result"_s, step.result);
            insertText(shown, u"detail"_s, step.detail);
        } else {
            shown.insert(u"state"_s, at == done && working ? u"active"_s : u"todo"_s);
        }
        list.append(shown);
    }
    QJsonObject tracker {{u"done"_s, qint64(done)}, {u"total"_s, qint64(steps.size())}, {u"steps"_s, list}};
    insertText(tracker, u"current"_s, currentOf(*this));

    // Starts from the row and overwrites some of its keys. The tracker gains its steps, and the
    // start and finish times are sent even when they are 0.
    QJsonObject task = row(now);
    task.insert(u"tracker"_s, tracker);
    task.insert(u"request"_s, request);
    task.insert(u"started_at"_s, startedAt);
    task.insert(u"finished_at"_s, finishedAt);
    if (proof) {
        task.insert(u"proof"_s,
            QJsonObject {{u"satisfied"_s, proof->satisfied}, {u"total"_s, proof->total},
                {u"status"_s, proof->status}, {u"missing"_s, QJsonArray::fromStringList(proof->missing)}});
    }
    task.insert(u"evidence"_s, QJsonArray::fromStringList(evidence));

    // A started task is charged for at least one step, a task not yet started for none. Four steps
    // at 2717 tokens make 10,868.
    const qint64 tokens = tokensPerStep * std::max<qint64>(done, startedAt > 0 ? 1 : 0);
    // The whole count goes to one of the two keys; an engine other than codex, or none, is counted
    // under claude_tokens.
    const bool codex = engine.compare(u"codex"_s, Qt::CaseInsensitive) == 0;
    // Rounded to whole cents: 10,868 tokens cost 0.130416 and are shown as 0.13.
    const QJsonObject usage {{u"cost_usd"_s, std::round(double(tokens) * dollarsPerToken * 100) / 100},
        {u"claude_tokens"_s, codex ? 0 : tokens}, {u"codex_tokens"_s, codex ? tokens : 0}};
    return {{u"task"_s, task}, {u"usage"_s, usage}};
}

// The wall clock is read once, here. From then on time comes from m_real, so a change of the
// system time does not move the tasks.
WorkState::WorkState()
    : m_anchor(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0)
{
    m_real.start();
}

double WorkState::now() const
{
    // Elapsed milliseconds become seconds and are then scaled. With the anchor at 1000 and a pace
    // of 60, five real seconds later it is 1300.
    return m_anchor + double(m_real.elapsed()) / 1000.0 * m_pace;
}

void WorkState::setPace(double pace)
{
    // The time so far must be fixed at the old pace before the timer and the pace change;
    // otherwise the elapsed part would be scaled anew and the clock would jump.
    m_anchor = now();
    m_real.restart();
    // A negative pace becomes 0, which makes the clock stand still instead of running backwards.
    m_pace = std::max(pace, 0.0);
}

void WorkState::advance(double seconds)
{
    // The seconds are the clock's own and are not scaled by the pace. Zero and negative values are
    // ignored, so time does not go back. Tasks catch up at the next demo() call.
    if (seconds > 0)
        m_anchor += seconds;
}

QList<Task> &WorkState::demo(const QString &user, const QString &conversation, std::optional<qint64> project)
{
    // A project's tasks are the project's, whoever looks; a main list is the account's own.
    const QString key = project ? conversation : user + u'\n' + conversation;
    auto found = m_demo.find(key);
    if (found == m_demo.end()) {
        QList<Task> made;
        if (project) {
            const QList<Errand> errands = projectErrands(*project);
            // Must be checked here, because demoTasks takes an empty errand list as a request for
            // the main list's own errands.
            if (!errands.isEmpty())
                made = demoTasks(now(), project, mainRows.data(), projectRows, errands);
        } else if (!m_owner.isEmpty() && user == m_owner) {
            made = demoTasks(now(), project, mainRows.data(), int(mainRows.size()), {});
        } else if (user == Standin::memberName) {
            made = demoTasks(now(), project, memberRows.data(), int(memberRows.size()), memberErrands());
        }
        // An empty list is stored as well, so an account or project without tasks is not worked
        // out again at each read.
        found = m_demo.insert(key, made);
    }
    // Done at each call, so callers get tasks that are up to date. The returned reference is the
    // stored list, and changes made through it last.
    settle(*found);
    return *found;
}

// Asks the same table that demo() fills the list from, so the two cannot disagree.
bool WorkState::hasProjectTasks(qint64 project)
{
    return !projectErrands(project).isEmpty();
}

// Replays what came due since the last read. The result depends on the due times and not on how
// often the list is read, so one late read ends where many early ones would.
void WorkState::settle(QList<Task> &tasks) const
{
    const double at = now();
    // A finished task leaves its room to the task that has waited longest, from the moment it finished.
    const auto nextInLine = [&tasks]() -> Task * {
        for (Task &task : tasks) {
            // The list is oldest first, so the first queued task is the one that has waited
            // longest.
            if (task.state == queued && task.stepSeconds > 0)
                return &task;
        }
        return nullptr;
    };
    bool moved = true;
    // One pass may not be enough: a finished task can start a queued one in the past, with steps
    // already due, and that one may stand earlier in the list. Passes repeat until nothing moves.
    while (moved) {
        moved = false;
        for (Task &task : tasks) {
            // Skips tasks without a step length, such as stopped ones, and those whose next step
            // is not due yet.
            if (task.stepSeconds <= 0 || at < task.stepFrom + task.stepSeconds)
                continue;
            // The first interval is the start-up itself. The task then goes straight on to the
            // running part below, so steps due since then count in this pass.
            if (task.state == starting) {
                task.state = running;
                task.stepFrom += task.stepSeconds;
                task.updatedAt = task.stepFrom;
                moved = true;
            }
            if (task.state != running)
                continue;
            // After 65 seconds at 20 a step this is 3. The next line caps it at the steps left, so
            // a long absence does not run past the plan.
            const auto steps = qsizetype(std::floor((at - task.stepFrom) / task.stepSeconds));
            const qsizetype taken = std::min(steps, task.steps.size() - task.done);
            if (taken <= 0)
                continue;
            task.done += taken;
            // Moves on by whole steps only: of 65 seconds, 60 are used and 5 stay counted towards
            // the next step. Setting it to the current time would lose them.
            task.stepFrom += double(taken) * task.stepSeconds;
            task.updatedAt = task.stepFrom;
            if (task.proof)
                task.proof->satisfied = std::min<qint64>(task.done, task.proof->total);
            moved = true;
            if (task.done < task.steps.size())
                continue;
            task.state = completed;
            // The moment the last step was due, not the moment of this read.
            task.finishedAt = task.stepFrom;
            // Takes the task out of later passes.
            task.stepSeconds = 0;
            task.outcome = task.outcomeOnceDone;
            task.evidence = task.evidenceOnceDone;
            if (task.proof) {
                task.proof->satisfied = task.proof->total;
                task.proof->status = u"All checks passed"_s;
                task.proof->missing.clear();
            }
            // One finished task starts one queued task. It is dated from the finish, so if that
            // was 100 seconds ago, a 20-second task has five steps due in the next pass.
            if (Task *next = nextInLine()) {
                next->state = running;
                next->startedAt = task.finishedAt;
                next->stepFrom = task.finishedAt;
                next->updatedAt = task.finishedAt;
            }
        }
    }
}

void WorkState::looked(Task &task)
{
    // Only a stop asked for through stop() is confirmed by looking; a task that was made as
    // stopping stays as it is.
    if (!task.stopAsked || task.state != stopping)
        return;
    ++task.looksSinceStop;
    // The current look is already counted. While confirmations are switched off the count goes on
    // but the task stays in stopping.
    if (!m_stopsConfirm || task.looksSinceStop < stopLooks)
        return;
    task.state = cancelled;
    task.stopAsked = false;
    // The task ends when the stop is confirmed, not when it was asked for, so its elapsed time
    // runs on while it is stopping.
    task.finishedAt = now();
    task.updatedAt = task.finishedAt;
}

WorkState::Stop WorkState::stop(Task &task)
{
    // Asking again is accepted but does not reset the count of looks, so repeated requests cannot
    // put off the confirmation.
    if (task.state == stopping || task.state == cancelling)
        return Stop::Stopping;
    if (task.state != running && task.state != queued && task.state != starting)
        return Stop::Finished;
    // Stopping does not start the next queued task; settle() does that only when a task completes.
    task.state = stopping;
    task.stepSeconds = 0; // it works no further
    task.stopAsked = true;
    task.looksSinceStop = 0;
    task.updatedAt = now();
    return Stop::Stopping;
}

double WorkState::firstSeen(const QString &user, const QString &conversation, const QString &run)
{
    // The line breaks keep the three parts apart, so that different combinations do not run
    // together into one key.
    const QString key = user + u'\n' + conversation + u'\n' + run;
    auto found = m_seen.find(key);
    // Only the first call records the time. A run first seen at 1000 still gives 1000 when asked
    // at 1600, which keeps its start steady while its elapsed time grows.
    if (found == m_seen.end())
        found = m_seen.insert(key, now());
    return *found;
}
