#include "standin/chat/chat_demo.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "standin/chat/chat_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

constexpr int usualMainMessages = 316; // ends, as ever, on the user's PDF of a round
constexpr int roofMessages = 34;
constexpr int gardenMessages = 26;
constexpr int memberMessages = 6;
constexpr qint64 roofProject = 12;
constexpr qint64 gardenProject = 9;
constexpr int roofCycle = 12;

// What one turn of the owner's main chat is about; the cycle moves to the next topic each round.
struct Topic
{
    QStringView en;
    QStringView he;
    std::array<QStringView, 3> suppliers;
    int price;
};

const std::array<Topic, 5> demoTopics {{
    {u"the roof repair", u"תיקון הגג", {u"North Roofs", u"Ridge Builders", u"Top Tile"}, 4200},
    {u"the boiler service", u"הטיפול בדוד", {u"Warm Home", u"BoilerCare", u"Heat & Co"}, 650},
    {u"the new windows", u"החלונות החדשים", {u"ClearView", u"Frame Masters", u"Glaze Pro"}, 9800},
    {u"the garden fence", u"גדר הגינה", {u"Fence Bros", u"Timber Yard", u"GreenLine"}, 3100},
    {u"the kitchen tap", u"הברז במטבח", {u"Quick Plumb", u"Aqua Fix", u"Tap Doctor"}, 380},
}};

QString grouped(qint64 number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

QString shekels(qint64 number)
{
    return u"₪"_s + grouped(number);
}

// Run ids as the service gives them; a task's messages and its activity name one run alike.
QString runId(qint64 task, int attempt)
{
    return u"run_%1_%2"_s.arg(task).arg(attempt);
}

QJsonObject said(const QString &role, const QString &text)
{
    return {{u"role"_s, role}, {u"kind"_s, u"text"_s}, {u"text"_s, text}};
}

QJsonObject user(const QString &text)
{
    return said(u"user"_s, text);
}

QJsonObject assistant(const QString &text)
{
    return said(u"assistant"_s, text);
}

QJsonObject onTask(QJsonObject message, qint64 task, int attempt)
{
    message.insert(u"task_no"_s, QString::number(task));
    message.insert(u"run_id"_s, runId(task, attempt));
    return message;
}

// The files the stand-in serves under webapi/files/<id>, so that every attachment of the demo opens
// to real bytes of its kind.
struct ServedFile
{
    QStringView id;
    QStringView mime;
    qint64 size;
};

constexpr ServedFile photoFile {u"demo-photo-jpg", u"image/jpeg", 420};
constexpr ServedFile sketchFile {u"demo-sketch-png", u"image/png", 41961};
constexpr ServedFile quoteFile {u"demo-quote-pdf", u"application/pdf", 671};
constexpr ServedFile noteFile {u"demo-chime-ogg", u"audio/ogg", 236};

// The files as a sent turn carries them: one marker per file after the text, as the client writes
// them, and the service's record of each file under `attachments`.
QJsonObject withFiles(QJsonObject message, const QList<std::pair<ServedFile, QString>> &files)
{
    QString text = message.value(u"text"_s).toString();
    QJsonArray attachments;
    for (const auto &[file, name] : files) {
        text += u" [attachment: "_s + file.id.toString() + u']';
        attachments.append(QJsonObject {{u"file_id"_s, file.id.toString()}, {u"name"_s, name},
            {u"mime"_s, file.mime.toString()}, {u"size"_s, file.size}});
    }
    message.insert(u"text"_s, text);
    message.insert(u"attachments"_s, attachments);
    return message;
}

QJsonObject withFile(QJsonObject message, const ServedFile &file, const QString &name)
{
    return withFiles(std::move(message), {{file, name}});
}

QJsonObject failed(const QString &text)
{
    return {{u"role"_s, u"assistant"_s}, {u"kind"_s, u"error"_s}, {u"text"_s, text}};
}

QJsonObject answering(QJsonObject message, const QString &id, const QString &role, const QString &text)
{
    message.insert(u"reply_to_id"_s, id);
    message.insert(u"reply_to_role"_s, role);
    message.insert(u"reply_to_text"_s, text);
    return message;
}

// A reply to an earlier message of the same mix.
QJsonObject answering(QJsonObject message, ChatMix mix, qint64 seq)
{
    const QJsonObject earlier = demoMessage(mix, seq);
    return answering(std::move(message), u"seq:"_s + QString::number(seq),
        earlier.value(u"role"_s).toString(), earlier.value(u"text"_s).toString());
}

// A reply the service has already spoken: its recording is one of webapi/voice-file's.
QJsonObject spoken(QJsonObject message)
{
    message.insert(u"voice_file"_s, u"demo-note.ogg"_s);
    return message;
}

QJsonObject fromTelegram(QJsonObject message, qint64 id)
{
    message.insert(u"source"_s, u"telegram"_s);
    message.insert(u"tg_message_id"_s, QString::number(id));
    return message;
}

// One round of the main chat's cycle: its topic, the middle quote and the first of its four tasks.
struct MainRound
{
    const Topic &topic;
    qint64 price;
    qint64 task;
};

constexpr int mainCycle = 38;

MainRound mainRound(qint64 round)
{
    const Topic &topic = demoTopics[std::size_t(round % qint64(demoTopics.size()))];
    return {topic, topic.price + round / qint64(demoTopics.size()) * 50, 180 + round * 4};
}

QJsonObject mainMessage(qint64 seq)
{
    constexpr int cycle = mainCycle;
    const qint64 round = (seq - 1) / cycle;
    const MainRound turn = mainRound(round);
    const Topic &topic = turn.topic;
    const QString en = topic.en.toString();
    const QString he = topic.he.toString();
    const QString first = topic.suppliers[0].toString();
    const QString second = topic.suppliers[1].toString();
    const QString third = topic.suppliers[2].toString();
    const qint64 price = turn.price;
    const qint64 dearer = price * 112 / 100;
    const qint64 cheaper = price * 95 / 100;
    const qint64 task = turn.task;

    switch ((seq - 1) % cycle) {
    case 0:
        return user(
            u"Could you compare the quotes for %1 and tell me which one is the best value?"_s.arg(en));
    case 1: {
        // The router's card of the round: the main lane at high; a split at high; the main lane at
        // ultra; and one written with CR LF line ends, whose level then keeps its CR.
        static const std::array<QStringView, 4> cards {u"🧭 ראשי · high",
            u"🧭 מקבילי · high\nפוצל ל-2 משימות", u"🧭 ראשי · ultra",
            u"🧭 ראשי · high\r\nעובר על שלוש ההצעות\r\n"};
        QJsonObject card = assistant(cards[std::size_t(round % qint64(cards.size()))].toString());
        if (round % 3 != 2)
            card.insert(u"route_vote"_s, round % 3 == 0 ? u"up"_s : u"down"_s);
        return card;
    }
    case 2:
        return onTask(assistant(u"On it: collecting the three quotes for %1."_s.arg(en)), task, 1);
    case 3:
        return onTask(assistant(u"Here is the comparison:\n\n"
                                "| Supplier | Price | Start | Warranty |\n"
                                "|---|---:|---|---|\n"
                                "| %1 | %2 | 2 Dec | 10 years |\n"
                                "| %3 | %4 | 8 Dec | 5 years |\n"
                                "| %5 | %6 | 15 Dec | 2 years |\n\n"
                                "**%1** is the best value: the longest warranty for a middle price."_s.arg(
                                    first, shekels(price), second, shekels(dearer), third, shekels(cheaper))),
            task, 1);
    case 4:
        return user(u"תודה! איזו הצעה הכי משתלמת?"_s);
    case 5:
        return assistant(u"לדעתי ההצעה של %1 הכי משתלמת: %2 ₪ כולל מע״מ ואחריות ל-10 שנים. "
                         "כל הפרטים כאן: https://example.com/quotes/%3"_s.arg(first, grouped(price))
                             .arg(task));
    case 6:
        return withFiles(user(u"Here is a photo of it, and the sketch."_s),
            {{photoFile, u"photo-%1.jpg"_s.arg(round + 1)}, {sketchFile, u"sketch-%1.png"_s.arg(round + 1)}});
    case 7:
        return answering(
            assistant(u"Thanks, I've added the photo and the sketch to the notes for %1."_s.arg(en)),
            ChatMix::Main, seq - 1);
    case 8:
        return fromTelegram(
            user(u"Also remind me to call %1 tomorrow at 9"_s.arg(first)), 48000 + round * 17);
    case 9:
        return assistant(u"🧭 מסלול מהיר · low"_s);
    case 10:
        return spoken(assistant(u"Done. I'll remind you tomorrow at 09:00 to call %1."_s.arg(first)));
    case 11:
        return withFile(user(u"מצרף את ההצעה המלאה של %1 ב-PDF 👇"_s.arg(first)), quoteFile,
            u"quote-%1.pdf"_s.arg(round + 1));
    case 12:
        return assistant(u"סיכום ההצעות עבור %1:\n\n"
                         "| ספק | מחיר | תחילת עבודה |\n"
                         "|---|---|---|\n"
                         "| %2 | %3 ₪ | 2 בדצמבר |\n"
                         "| %4 | %5 ₪ | 8 בדצמבר |\n"
                         "| %6 | %7 ₪ | 15 בדצמבר |"_s.arg(
                             he, first, grouped(price), second, grouped(dearer), third, grouped(cheaper)));
    case 13:
        return answering(user(u"Ask them whether the price includes VAT and materials."_s),
            u"task:"_s + QString::number(task), u"task"_s,
            u"#%1 · Compare the quotes for %2"_s.arg(task).arg(en));
    case 14:
        return assistant(u"🧭 המשך משימה · medium\nממשיך את #%1"_s.arg(task));
    case 15:
        return onTask(assistant(u"%1 confirmed: VAT and materials are included. %2 charges ₪350 extra for "
                                "materials."_s.arg(first, second)),
            task, 2);
    case 16:
        return withFile(
            user(u"Voicemail from %1"_s.arg(first)), noteFile, u"voicemail-%1.ogg"_s.arg(round + 1));
    case 17:
        return answering(assistant(u"The voicemail says: “We can start on Monday if the weather holds.”"_s),
            ChatMix::Main, seq - 1);
    case 18:
        return user(u"אפשר לבדוק את התחזית ב-https://example.com/weather?city=Haifa לשבוע הבא?"_s);
    case 19:
        return assistant(
            u"התחזית לחיפה: יום שני 21°C ☀️, יום שלישי 17°C 🌧️. "
            "לפי Weather API הגשם מתחיל ב-14:00, אז עדיף להתחיל ביום שני."_s);
    case 20:
        return user(u"Split this into tasks: order the materials, book a skip, tell the neighbours."_s);
    case 21:
        return assistant(u"🧭 מקבילי · medium\nפוצל ל-3 משימות"_s);
    case 22:
        return onTask(
            assistant(u"Ordering the materials; I'll report back with the order number."_s), task + 1, 1);
    case 23:
        return onTask(assistant(u"Booking a skip for Monday."_s), task + 2, 1);
    case 24:
        return onTask(assistant(u"Writing a short note for the neighbours."_s), task + 3, 1);
    case 25:
        return onTask(
            assistant(u"Ordered the materials from Stone & Slate: delivery on Friday, order SL-%1."_s.arg(
                1000 + round * 37)),
            task + 1, 1);
    case 26:
        return answering(user(u"Great. What does the total come to now?"_s), ChatMix::Main, seq - 1);
    case 27:
        return assistant(u"| Item | Cost |\n"
                         "|---|---:|\n"
                         "| %1 quote | %2 |\n"
                         "| Materials | ₪520 |\n"
                         "| Skip | ₪180 |\n"
                         "| **Total** | **%3** |"_s.arg(first, shekels(price), shekels(price + 700)));
    case 28:
        return user(u"מעולה, תודה רבה 🙏"_s);
    case 29:
        return assistant(u"בשמחה! אעדכן אותך כשכל 3 המשימות יסתיימו."_s);
    case 30:
        return user(u"Is there a short video on what to check when the work is done?"_s);
    case 31:
        return assistant(u"Two worth watching before you sign off %1:\n\n"
                         "- [How to read a roofing quote](https://youtu.be/qvDemo0roof)\n"
                         "- https://www.youtube.com/watch?v=qvDemo2gag-&t=42s"_s.arg(en));
    case 32:
        return user(u"Добавь в мой календарь встречу с %1 в понедельник в 09:00."_s.arg(first));
    case 33:
        return failed(u"The calendar did not answer. Please try again in a minute."_s);
    case 34:
        return user(u"Попробуй ещё раз, пожалуйста."_s);
    case 35:
        return assistant(
            u"Готово: встреча с %1 в понедельник в 09:00 в календаре. Напомню за час до начала."_s.arg(
                first));
    case 36:
        return user(u"Put every detail of the three quotes for %1 side by side, please."_s.arg(en));
    default:
        // Twelve columns: more than a bubble holds, so the grid scrolls sideways.
        return assistant(
            u"All twelve points side by side:\n\n"
            "| Supplier | Price | VAT | Materials | Labour | Start | Finish | Warranty | "
            "Deposit | Insurance | Cancellation | Quote |\n"
            "|---|---:|---|---:|---:|---|---|---|---|---|---|---|\n"
            "| **%1** | %2 | included | %3 | %4 | 2 Dec | 12 Dec | <i>10 years</i> | 30% | "
            "certificate | free until a week before | [PDF](https://example.com/quotes/%11/1) |\n"
            "| %5 | %6 | included | %7 | %8 | 8 Dec | 19 Dec | 5 years | 50% | "
            "certificate | free until 3 days before | `Q-%11-2` |\n"
            "| %9 | %10 | included | — | — | 15 Dec | 23 Dec | 2 years | none | "
            "none | deposit kept | [PDF](https://example.com/quotes/%11/3) |\n\n"
            "Only **%1** gives a written warranty longer than five years."_s.arg(first, shekels(price),
                shekels(price * 35 / 100), shekels(price * 65 / 100), second, shekels(dearer),
                shekels(dearer * 35 / 100), shekels(dearer * 65 / 100), third, shekels(cheaper),
                QString::number(task)));
    }
}

QJsonObject roofMessage(qint64 seq)
{
    constexpr int cycle = roofCycle;
    const qint64 round = (seq - 1) / cycle;
    const qint64 metres = 6 + round;
    switch ((seq - 1) % cycle) {
    case 0:
        return withFile(user(u"Photos from today's inspection, part %1."_s.arg(round + 1)), photoFile,
            u"roof-inspection-%1.jpg"_s.arg(round + 1));
    case 1:
        return answering(
            assistant(u"The flashing around the chimney looks loose; I've added it to the builder's "
                      "list."_s),
            ChatMix::Roof, seq - 1);
    case 2:
        return user(u"כמה יעלה להחליף את ה-flashing סביב הארובה?"_s);
    case 3:
        return assistant(u"בערך 180 ₪ למטר. לארובה שלנו (%1 מטר) זה יוצא %2 ₪ כולל עבודה."_s.arg(metres).arg(
            grouped(metres * 180)));
    case 4:
        return user(u"Please draft an email to North Roofs asking for a start date."_s);
    case 5:
        return assistant(u"🧭 המשך משימה · medium\nממשיך את #311"_s);
    case 6:
        return onTask(
            assistant(u"Draft ready:\n\n> Hello North Roofs, could you confirm a start date for the "
                      "repair? We are free from 1 December.\n\nShall I send it?"_s),
            311, 2);
    case 7:
        return withFile(user(u"North Roofs sent the contract to sign."_s), quoteFile,
            u"roof-contract-v%1.pdf"_s.arg(round + 1));
    case 8:
        return assistant(u"Payment plan from the contract:\n\n"
                         "| Milestone | Date | Amount | Paid |\n"
                         "|---|---|---:|:---:|\n"
                         "| Deposit (30%) | on signing | ₪1,260 | — |\n"
                         "| Scaffolding up | 1 Dec | ₪1,500 | — |\n"
                         "| Completion | 12 Dec | ₪1,440 | — |"_s);
    case 9:
        return answering(
            user(u"Can we move the completion payment to after the inspection?"_s), ChatMix::Roof, seq - 1);
    case 10:
        return assistant(u"כן, אפשר. ביקשתי מ-North Roofs לדחות את התשלום האחרון עד אחרי ה-inspection "
                         "ב-15 בדצמבר. העדכון בחוזה: https://example.com/projects/12/contract"_s);
    default:
        return fromTelegram(
            user(u"The builder just called: scaffolding arrives Monday 08:00"_s), 52000 + round * 9);
    }
}

QJsonObject gardenMessage(qint64 seq)
{
    constexpr int cycle = 10;
    const qint64 round = (seq - 1) / cycle;
    const qint64 plants = 6 + round;
    switch ((seq - 1) % cycle) {
    case 0:
        return user(u"What should I plant along the south fence this spring?"_s);
    case 1:
        return assistant(u"A few that like full sun:\n\n"
                         "| Plant | Sun | Height | Plant in |\n"
                         "|---|---|---:|---|\n"
                         "| Lavender | Full | 60 cm | April |\n"
                         "| Rosemary | Full | 90 cm | March |\n"
                         "| Sunflower | Full | 200 cm | May |"_s);
    case 2:
        return user(u"ומה עם עגבניות שרי? יש שם מספיק שמש?"_s);
    case 3:
        return assistant(u"כן! עגבניות שרי אוהבות 6–8 שעות שמש ביום. לשתול באפריל, במרחק 50 ס״מ. "
                         "מדריך קצר: https://example.com/garden/cherry-tomatoes"_s);
    case 4:
        return withFile(user(u"The bed after weeding 🌱"_s), photoFile, u"garden-bed-%1.jpg"_s.arg(round + 1));
    case 5:
        return answering(assistant(u"Looks ready. Add about 5 cm of compost before planting."_s),
            ChatMix::Garden, seq - 1);
    case 6:
        return withFile(
            user(u"Voice memo from the garden centre"_s), noteFile, u"garden-centre-%1.ogg"_s.arg(round + 1));
    case 7:
        return assistant(u"🧭 מסלול מהיר · low"_s);
    case 8:
        return assistant(u"The garden centre keeps %1 lavender plants for you until Saturday."_s.arg(plants));
    default:
        return user(u"מעולה, תזמין %1 שתילים של Lavender ותשלח לי את ה-receipt למייל"_s.arg(plants));
    }
}

QJsonObject memberMessage(qint64 seq)
{
    switch ((seq - 1) % memberMessages) {
    case 0:
        return user(u"Hi! What can you help me with?"_s);
    case 1:
        return assistant(u"I can answer questions, run tasks for you and keep notes. Try: “Plan my week”."_s);
    case 2:
        return user(u"תכנן לי את השבוע בבקשה"_s);
    case 3:
        return assistant(u"🧭 מסלול מהיר · medium"_s);
    case 4:
        return assistant(u"הנה הצעה:\n\n"
                         "| יום | מה | שעה |\n"
                         "|---|---|---|\n"
                         "| ראשון | קניות בסופר | 18:00 |\n"
                         "| שני | חדר כושר | 07:30 |\n"
                         "| רביעי | ספרייה עם הילדים | 16:00 |"_s);
    default:
        return user(u"Thanks, looks good!"_s);
    }
}

// When a mix's first message was written and how far apart its messages are, in seconds. The
// usual demo's chats end in mid-November 2025, like the task list.
struct Clocking
{
    double start;
    double spacing;
};

Clocking clockingOf(ChatMix mix)
{
    switch (mix) {
    case ChatMix::Main:
        return {1762621500.0, 1931.0};
    case ChatMix::Roof:
        return {1762855800.0, 9007.0};
    case ChatMix::Garden:
        return {1760003600.0, 70001.0};
    case ChatMix::Member:
        return {1763100000.0, 413.0};
    }
    return {1763100000.0, 60.0};
}

// ---- activity

// One item of a quote as the comparison reads it, with its value for each of the three suppliers.
struct QuoteItem
{
    QStringView name;
    std::array<QStringView, 3> values; // empty: the value is a sum worked out from the price
    int percent; // of the supplier's price, for a sum
};

const std::array<QuoteItem, 10> quoteItems {{
    {u"total price", {}, 100},
    {u"VAT", {u"included", u"included", u"included"}, 0},
    {u"materials", {}, 35},
    {u"labour", {}, 65},
    {u"start date", {u"2 Dec", u"8 Dec", u"15 Dec"}, 0},
    {u"finish date", {u"12 Dec", u"19 Dec", u"23 Dec"}, 0},
    {u"warranty", {u"10 years", u"5 years", u"2 years"}, 0},
    {u"payment terms", {u"30% deposit", u"50% deposit", u"no deposit"}, 0},
    {u"insurance", {u"certificate attached", u"certificate attached", u"no certificate"}, 0},
    {u"cancellation", {u"free until a week before", u"free until 3 days before", u"deposit kept"}, 0},
}};

// The finished comparison of the main chat's quotes for round `round`, anchored after the
// round's question: 70 summary lines and 6 tool steps, one record per line or step.
void finishedComparison(ChatState &chats, const QString &owner, qint64 round, qint64 messages)
{
    const QString chat = ChatState::mainChat.toString();
    const MainRound turn = mainRound(round);
    const QString en = turn.topic.en.toString();
    const std::array<qint64, 3> prices {turn.price, turn.price * 112 / 100, turn.price * 95 / 100};
    const QString run = runId(turn.task, 1);
    const auto say = [&](const QString &line) { chats.progress(owner, chat, run, line); };
    const auto step = [&](const QString &name, const QString &summary, const QString &status) {
        chats.tool(owner, chat, run, name, summary, status);
    };
    const QString started = u"started"_s;
    const QString complete = u"complete"_s;

    chats.startRun(owner, chat, run, u"#"_s + QString::number(turn.task), round * mainCycle + 1, 1);
    say(u"Opening the three quotes for %1."_s.arg(en));
    say(u"Found quotes from %1, %2 and %3 in the thread."_s.arg(
        turn.topic.suppliers[0], turn.topic.suppliers[1], turn.topic.suppliers[2]));
    say(u"Checking that every quote covers the same work."_s);
    for (std::size_t s = 0; s < 3; ++s) {
        const QString supplier = turn.topic.suppliers[s].toString();
        const QString file = u"%1 quote (PDF)"_s.arg(supplier);
        step(u"open_file"_s, file, started);
        for (const QuoteItem &item : quoteItems) {
            const QString name = item.name.toString();
            say(u"Reading the %1 in the %2 quote."_s.arg(name, supplier));
            const QString value = item.values[s].isEmpty() ? shekels(prices[s] * item.percent / 100)
                                                           : item.values[s].toString();
            say(u"%1, %2: %3."_s.arg(supplier, name, value));
        }
        step(u"open_file"_s, file, complete);
    }
    const QString first = turn.topic.suppliers[0].toString();
    const QString reviews = u"%1 reviews"_s.arg(first);
    step(u"search"_s, reviews, started);
    say(u"Reading what other customers say about %1."_s.arg(first));
    step(u"search"_s, reviews, complete);
    const QString perYear = u"price per year of warranty"_s;
    step(u"calculator"_s, perYear, started);
    say(u"Weighing each price against its warranty."_s);
    say(u"Checking the payment terms against the start dates."_s);
    step(u"calculator"_s, perYear, complete);
    say(u"%1 gives the longest warranty for a middle price."_s.arg(first));
    const QString table = u"comparison of 3 quotes"_s;
    step(u"write_table"_s, table, started);
    say(u"מכין טבלת השוואה של שלוש ההצעות."_s);
    say(u"בודק שוב את המחירים מול קובצי ה-PDF."_s);
    step(u"write_table"_s, table, complete);
    say(u"The comparison is ready."_s);
    chats.endRun(owner, chat, run, u"completed"_s);
    // The chat goes on with a second attempt at the task (the VAT question); the task reports that one.
    if (messages >= round * mainCycle + 16)
        chats.setTaskState(owner, chat, turn.task, runId(turn.task, 2), u"completed"_s, 2);
}

// Moves on whenever the demo's chats change in what they lay out (messages, runs, task numbers), so
// that a chats file kept over the earlier ones is set aside rather than mixed in.
constexpr int demoEdition = 2;

// The report's times: the wait for the bank's export it shows when the demo starts, how long it has
// worked by then, and how long it writes once the export is in.
constexpr int reportWait = 45;
constexpr int reportWorkedBefore = 80;
constexpr int reportWriting = 40;
const QString reportStarted = u"Collecting this quarter's invoices\nאוסף את החשבוניות של הרבעון"_s;

QString workedFor(int seconds)
{
    const int minutes = seconds / 60;
    return minutes > 0 ? u"%1m %2s"_s.arg(minutes).arg(seconds % 60) : u"%1s"_s.arg(seconds);
}

// The report's progress while it waits `left` seconds more for the bank, having worked `worked`.
QString reportWaiting(int left, int worked)
{
    return reportStarted
        + u"\n✓ read_sheet ← invoices-q4.xlsx\n🔧 search ← quarterly report\nWaiting for the bank's export\n⏳ "_s
        + u"%1:%2"_s.arg(left / 60, 2, 10, QChar(u'0')).arg(left % 60, 2, 10, QChar(u'0')) + u'\n'
        + workedFor(worked) + u" · 2 tools"_s;
}

// A report still being written, under the last question of the main chat: a status line in each
// language, tool steps, a countdown and the time so far. DemoReport moves it on.
DemoReport runningReport(ChatState &chats, const QString &owner, qint64 task, qint64 after)
{
    const QString chat = ChatState::mainChat.toString();
    const QString run = runId(task, 1);
    chats.startRun(owner, chat, run, u"#"_s + QString::number(task), after, 1);
    chats.progress(owner, chat, run, u"Collecting this quarter's invoices"_s);
    chats.tool(owner, chat, run, u"read_sheet"_s, u"invoices-q4.xlsx"_s, u"complete"_s);
    chats.progress(owner, chat, run, reportStarted + u"\n✓ read_sheet ← invoices-q4.xlsx\n45s · 1 tool"_s);
    chats.tool(owner, chat, run, u"search"_s, u"quarterly report"_s, u"started"_s);
    chats.progress(owner, chat, run, reportWaiting(reportWait, reportWorkedBefore));
    DemoReport report;
    report.owner = owner;
    report.run = run;
    report.task = task;
    return report;
}

// The email draft of project 12's task #311, second attempt, finished.
void roofDraft(ChatState &chats, const QString &owner, qint64 after)
{
    const QString chat = ChatState::projectChat(roofProject);
    const QString run = runId(311, 2);
    chats.startRun(owner, chat, run, u"#311"_s, after, 2);
    chats.progress(owner, chat, run, u"Reading the contract with North Roofs"_s);
    chats.tool(owner, chat, run, u"read_pdf"_s, u"roof-contract-v2.pdf"_s, u"complete"_s);
    chats.progress(owner, chat, run, u"מנסח מייל ל-North Roofs על תאריך התחלה"_s);
    chats.tool(owner, chat, run, u"draft_email"_s, u"North Roofs: start date"_s, u"complete"_s);
    chats.progress(owner, chat, run, u"Draft ready for your approval"_s);
    chats.endRun(owner, chat, run, u"completed"_s);
}

// The seq of the last user message among the first `count` of the mix; 0 when there is none.
qint64 lastQuestion(ChatMix mix, qint64 count)
{
    for (qint64 seq = count; seq >= 1; --seq) {
        if (demoMessage(mix, seq).value(u"role"_s).toString() == u"user"_s)
            return seq;
    }
    return 0;
}

} // namespace

QJsonObject demoMessage(ChatMix mix, qint64 seq)
{
    seq = std::max<qint64>(seq, 1);
    QJsonObject message;
    switch (mix) {
    case ChatMix::Main:
        message = mainMessage(seq);
        break;
    case ChatMix::Roof:
        message = roofMessage(seq);
        break;
    case ChatMix::Garden:
        message = gardenMessage(seq);
        break;
    case ChatMix::Member:
        message = memberMessage(seq);
        break;
    }
    // A fraction below one second on top of a step of many seconds: times grow strictly with seq.
    const Clocking clocking = clockingOf(mix);
    const double fraction = double((seq * 7919) % 1000) / 1000.0;
    message.insert(u"seq"_s, seq);
    message.insert(u"created_at"_s, clocking.start + double(seq - 1) * clocking.spacing + fraction);
    return message;
}

DemoReport seedChats(ChatState &chats, const Standin::Demo &demo)
{
    const auto fill = [&chats](const QString &user, const QString &conversation, ChatMix mix, qint64 count,
                          qint64 usual) {
        chats.clear(user, conversation);
        QList<QJsonObject> &chat = chats.chats[user][conversation];
        chat.reserve(count);
        for (qint64 seq = 1; seq <= count; ++seq)
            chat.append(demoMessage(mix, seq)); // already in seq order: no search per message
        // The demo's clock is moved by whole days, so the usual chat's last message is of the last
        // day: what it calls today is today, and each message keeps its time of day. A longer chat
        // for a benchmark moves by the same days, so it starts as the usual one does.
        if (!chat.isEmpty()) {
            const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
            const double last = demoMessage(mix, usual).value(u"created_at"_s).toDouble();
            const double shift = std::floor((now - last) / 86400.0) * 86400.0;
            for (QJsonObject &message : chat)
                message.insert(u"created_at"_s, message.value(u"created_at"_s).toDouble() + shift);
        }
    };
    // An owner named "member" keeps the owner's chats.
    if (demo.owner != u"member"_s)
        fill(u"member"_s, ChatState::mainChat.toString(), ChatMix::Member, memberMessages, memberMessages);
    const QString owner = demo.owner;
    const qint64 mainMessages = demo.chatMessages > 0 ? demo.chatMessages : usualMainMessages;
    chats.setEdition(u"chats %1 of %2, %3 messages"_s.arg(demoEdition).arg(owner).arg(mainMessages));
    fill(owner, ChatState::mainChat.toString(), ChatMix::Main, mainMessages, usualMainMessages);
    fill(owner, ChatState::projectChat(roofProject), ChatMix::Roof, roofMessages, roofMessages);
    fill(owner, ChatState::projectChat(gardenProject), ChatMix::Garden, gardenMessages, gardenMessages);

    // The last round that has begun holds the finished comparison; the report runs as the next
    // round's first task.
    const qint64 round = (mainMessages - 1) / mainCycle;
    finishedComparison(chats, owner, round, mainMessages);
    DemoReport report
        = runningReport(chats, owner, mainRound(round + 1).task, lastQuestion(ChatMix::Main, mainMessages));
    // Under the last request for the email (the fifth message of each round).
    roofDraft(chats, owner, (roofMessages - 5) / roofCycle * roofCycle + 5);
    return report;
}

void DemoReport::settle(ChatState &chats)
{
    if (m_stage == Stage::Ended || run.isEmpty())
        return;
    const QString chat = ChatState::mainChat.toString();
    const ChatState::Activity activity = chats.activity(owner, chat);
    const bool live = std::any_of(activity.runs.cbegin(), activity.runs.cend(),
        [this](const ChatState::Run &held) { return held.id == run; });
    if (!live) { // stopped meanwhile: it says no more
        m_stage = Stage::Ended;
        return;
    }
    const double now = clock ? clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (m_started <= 0)
        m_started = now;
    const int passed = int(std::clamp(std::floor(now - m_started), 0.0, double(reportWait + reportWriting)));
    if (m_stage == Stage::Waiting) {
        const int left = std::max(reportWait - passed, 0);
        if (m_left < 0)
            m_left = reportWait;
        if (left > 0) {
            if (left != m_left)
                chats.progress(owner, chat, run, reportWaiting(left, reportWorkedBefore + passed));
            m_left = left;
            return;
        }
        chats.tool(owner, chat, run, u"search"_s, u"quarterly report"_s, u"complete"_s);
        chats.progress(owner, chat, run,
            reportStarted
                + u"\n✓ read_sheet ← invoices-q4.xlsx\n✓ search ← quarterly report\nThe bank's export came "
                  u"in\n"
                  "Writing the quarterly report\n"_s
                + workedFor(reportWorkedBefore + reportWait) + u" · 2 tools"_s);
        m_stage = Stage::Writing;
    }
    if (passed < reportWait + reportWriting)
        return;
    chats.append(owner, chat,
        onTask(assistant(u"The quarterly report is ready: 214 invoices from October to December, ₪86,400 in "
                         "all, with the bank's export matched line by line. Two invoices are still unpaid; "
                         "they are marked in the sheet."_s),
            task, 1));
    chats.endRun(owner, chat, run, u"completed"_s);
    m_stage = Stage::Ended;
}

} // namespace standin
