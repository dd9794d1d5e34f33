/*
 * Builds the messages of four scripted chats in English and Hebrew and fills a ChatState with
 * them. A message follows from its mix and seq alone: a per-mix function picks a text by the
 * position in a repeating cycle, and the number of finished cycles varies prices, file names and
 * ids. demoMessage then stamps seq and time, and some replies call it again to quote the message
 * before them. Small helpers add their keys to a message passed by value, so they can be nested.
 * seedChats writes in ascending seq order, which ChatState's binary searches rely on.
 */
#include "standin/chat_demo.h"

#include <QJsonArray>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <array>

#include "standin/chat_state.h"

using namespace Qt::StringLiterals;

namespace standin {
namespace {

// 300 messages are ten full rounds of the 30-message cycle, so the five topics each come up twice.
constexpr int usualMainMessages = 300;
// Two full rounds of twelve and ten more, so the chat stops on the user's reply that quotes the
// payment plan.
constexpr int roofMessages = 34;
// Two full rounds of ten and six more, so the chat stops on the reply to the garden bed photo.
constexpr int gardenMessages = 26;
// Also the cycle length in memberMessage, which has one case per message: a larger value sends the
// extra positions to the default text, a smaller one leaves the later cases unused.
constexpr int memberMessages = 6;
// The contract link in roofMessage repeats this number as plain text, so the two have to change
// together.
constexpr qint64 roofProject = 12;
constexpr qint64 gardenProject = 9;

// What one turn of the owner's main chat is about; the cycle moves to the next topic each round.
struct Topic
{
    // Goes into the middle of sentences, so it carries its own article and starts in lower case.
    QStringView en;
    QStringView he;
    // The order matters: the first is quoted at the base price and recommended, the second costs
    // 12% more and the third 5% less.
    std::array<QStringView, 3> suppliers;
    // The first supplier's quote in whole shekels; mainMessage raises it by 50 each time the topic
    // comes round again.
    int price;
};

const std::array<Topic, 5> topics {{
    {u"the roof repair", u"תיקון הגג", {u"North Roofs", u"Ridge Builders", u"Top Tile"}, 4200},
    {u"the boiler service", u"הטיפול בדוד", {u"Warm Home", u"BoilerCare", u"Heat & Co"}, 650},
    {u"the new windows", u"החלונות החדשים", {u"ClearView", u"Frame Masters", u"Glaze Pro"}, 9800},
    {u"the garden fence", u"גדר הגינה", {u"Fence Bros", u"Timber Yard", u"GreenLine"}, 3100},
    {u"the kitchen tap", u"הברז במטבח", {u"Quick Plumb", u"Aqua Fix", u"Tap Doctor"}, 380},
}};

// The locale is fixed so that 4200 becomes "4,200" whatever the machine is set to.
QString grouped(qint64 number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

QString shekels(qint64 number)
{
    return u"₪"_s + grouped(number);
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

// The task number is stored as a string, and the run id joins it to the attempt: task 180, attempt
// 2 gives "r-180-2". Messages with the same task and attempt share one run id.
QJsonObject onTask(QJsonObject message, qint64 task, int attempt)
{
    message.insert(u"task_no"_s, QString::number(task));
    message.insert(u"run_id"_s, u"r-%1-%2"_s.arg(task).arg(attempt));
    return message;
}

// The file id joins seq and the part of the name after its last dot: seq 7 with "photo-1.jpg"
// gives "f-7-jpg". The insert sets the whole attachments array, so a message carries one file.
QJsonObject withFile(QJsonObject message, qint64 seq, const QString &name, const QString &mime, qint64 size)
{
    const QJsonObject file {{u"file_id"_s, u"f-%1-%2"_s.arg(seq).arg(name.section(u'.', -1))},
        {u"name"_s, name}, {u"mime"_s, mime}, {u"size"_s, size}};
    message.insert(u"attachments"_s, QJsonArray {file});
    return message;
}

// Role and text are copied into the reply, so the quote can be shown without looking up its
// target. The id may stand for a message ("seq:7") or a task ("task:180").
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
    // Rebuilds the earlier message instead of searching a chat, so nothing has to be seeded yet.
    // Callers pass the seq just before their own, and none of those messages quotes by seq itself,
    // so the recursion stops after one step.
    const QJsonObject earlier = demoMessage(mix, seq);
    return answering(std::move(message), u"seq:"_s + QString::number(seq),
        earlier.value(u"role"_s).toString(), earlier.value(u"text"_s).toString());
}

QJsonObject fromTelegram(QJsonObject message, qint64 id)
{
    message.insert(u"source"_s, u"telegram"_s);
    message.insert(u"tg_message_id"_s, QString::number(id));
    return message;
}

// Seq counts from 1, so seq 1 to 30 form round 0. Seq 34 is round 1, position 3: the comparison
// table for the boiler service, under task 184.
QJsonObject mainMessage(qint64 seq)
{
    constexpr int cycle = 30;
    const qint64 round = (seq - 1) / cycle;
    const Topic &topic = topics[std::size_t(round % qint64(topics.size()))];
    const QString en = topic.en.toString();
    const QString he = topic.he.toString();
    const QString first = topic.suppliers[0].toString();
    const QString second = topic.suppliers[1].toString();
    const QString third = topic.suppliers[2].toString();
    // The division comes first, so the price rises by 50 once in five rounds: rounds 0 to 4 use
    // the topic's own price, and round 5 quotes 4250 for the roof.
    const qint64 price = topic.price + round / qint64(topics.size()) * 50;
    // Integer arithmetic drops the fraction: 4200 gives 4704 and 3990, while 4250 gives 4760 here
    // and 4037 below.
    const qint64 dearer = price * 112 / 100;
    const qint64 cheaper = price * 95 / 100;
    // A round uses four numbers, task to task + 3: round 0 has 180 to 183 and round 1 starts at
    // 184. A smaller step would let neighbouring rounds share task numbers.
    const qint64 task = 180 + round * 4;

    switch ((seq - 1) % cycle) {
    case 0:
        return user(
            u"Could you compare the quotes for %1 and tell me which one is the best value?"_s.arg(en));
    case 1: {
        QJsonObject card = assistant(u"🧭 ראשי · high"_s);
        // Rounds 0, 3 and 6 are voted up, rounds 1, 4 and 7 down, and rounds 2, 5 and 8 lack the
        // key, so a chat of three rounds shows both votes and an unrated card.
        if (round % 3 != 2)
            card.insert(u"route_vote"_s, round % 3 == 0 ? u"up"_s : u"down"_s);
        return card;
    }
    case 2:
        return onTask(assistant(u"On it: collecting the three quotes for %1."_s.arg(en)), task, 1);
    case 3:
        // One arg call with all six strings fills the text in a single pass; %1 occurs twice and
        // gets the first supplier in both places.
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
        // The first arg call fills %1 and %2 and leaves %3, which the second one fills with the
        // task number.
        return assistant(u"לדעתי ההצעה של %1 הכי משתלמת: %2 ₪ כולל מע״מ ואחריות ל-10 שנים. "
                         "כל הפרטים כאן: https://example.com/quotes/%3"_s.arg(first, grouped(price))
                             .arg(task));
    case 6:
        return withFile(user(u"Here is a photo of it."_s), seq, u"photo-%1.jpg"_s.arg(round + 1),
            u"image/jpeg"_s, 482133 + round * 911);
    case 7:
        // Quotes the photo message by position, so this case has to stay directly after it.
        return answering(assistant(u"Thanks, I've added the photo to the notes for %1."_s.arg(en)),
            ChatMix::Main, seq - 1);
    case 8:
        return fromTelegram(
            user(u"Also remind me to call %1 tomorrow at 9"_s.arg(first)), 48000 + round * 17);
    case 9:
        return assistant(u"🧭 מסלול מהיר · low"_s);
    case 10:
        return assistant(u"Done. I'll remind you tomorrow at 09:00 to call %1."_s.arg(first));
    case 11:
        return withFile(user(u"מצרף את ההצעה המלאה של %1 ב-PDF 👇"_s.arg(first)), seq,
            u"quote-%1.pdf"_s.arg(round + 1), u"application/pdf"_s, 181204 + round * 77);
    case 12:
        return assistant(u"סיכום ההצעות עבור %1:\n\n"
                         "| ספק | מחיר | תחילת עבודה |\n"
                         "|---|---|---|\n"
                         "| %2 | %3 ₪ | 2 בדצמבר |\n"
                         "| %4 | %5 ₪ | 8 בדצמבר |\n"
                         "| %6 | %7 ₪ | 15 בדצמבר |"_s.arg(
                             he, first, grouped(price), second, grouped(dearer), third, grouped(cheaper)));
    case 13:
        // Quotes a task, not a message, so id, role and title are passed by hand: in round 0 the
        // id is "task:180".
        return answering(user(u"Ask them whether the price includes VAT and materials."_s),
            u"task:"_s + QString::number(task), u"task"_s,
            u"#%1 · Compare the quotes for %2"_s.arg(task).arg(en));
    case 14:
        return assistant(u"🧭 המשך משימה · medium\nממשיך את #%1"_s.arg(task));
    case 15:
        // The same task as the comparison but attempt 2, so its run id is "r-180-2" next to the
        // earlier "r-180-1".
        return onTask(assistant(u"%1 confirmed: VAT and materials are included. %2 charges ₪350 extra for "
                                "materials."_s.arg(first, second)),
            task, 2);
    case 16:
        return withFile(user(u"Voicemail from %1"_s.arg(first)), seq, u"voicemail-%1.m4a"_s.arg(round + 1),
            u"audio/mp4"_s, 96512 + round * 1000);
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
        // The three parts take the numbers after the round's main task. Case 25 returns to task +
        // 1 with the same attempt, so the order confirmation joins this run.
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
        // The 700 added to the total is the 520 for materials plus the 180 for the skip, so 4,200
        // becomes 4,900. A change to either row needs the same change in that sum.
        return assistant(u"| Item | Cost |\n"
                         "|---|---:|\n"
                         "| %1 quote | %2 |\n"
                         "| Materials | ₪520 |\n"
                         "| Skip | ₪180 |\n"
                         "| **Total** | **%3** |"_s.arg(first, shekels(price), shekels(price + 700)));
    case 28:
        return user(u"מעולה, תודה רבה 🙏"_s);
    default:
        return assistant(u"בשמחה! אעדכן אותך כשכל 3 המשימות יסתיימו."_s);
    }
}

QJsonObject roofMessage(qint64 seq)
{
    constexpr int cycle = 12;
    const qint64 round = (seq - 1) / cycle;
    // The chimney grows by one metre a round: case 3 quotes 6 × 180 = 1,080 in round 0 and 7 × 180
    // = 1,260 in round 1.
    const qint64 metres = 6 + round;
    switch ((seq - 1) % cycle) {
    case 0:
        return withFile(user(u"Photos from today's inspection, part %1."_s.arg(round + 1)), seq,
            u"roof-inspection-%1.jpg"_s.arg(round + 1), u"image/jpeg"_s, 1204551 + round * 313);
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
        // Task 311 is the same in every round, and case 5 names it in its text, so both places
        // have to change together.
        return onTask(
            assistant(u"Draft ready:\n\n> Hello North Roofs, could you confirm a start date for the "
                      "repair? We are free from 1 December.\n\nShall I send it?"_s),
            311, 2);
    case 7:
        return withFile(user(u"Signed contract attached."_s), seq, u"roof-contract-v%1.pdf"_s.arg(round + 1),
            u"application/pdf"_s, 254870 + round * 55);
    case 8:
        // The three payments add up to 4,200, the roof price in the first round of the main chat,
        // so the two chats tell the same story.
        return assistant(u"Payment plan from the contract:\n\n"
                         "| Milestone | Date | Amount | Paid |\n"
                         "|---|---|---:|:---:|\n"
                         "| Deposit | 20 Nov | ₪1,000 | ✅ |\n"
                         "| Scaffolding up | 1 Dec | ₪1,500 | — |\n"
                         "| Completion | 12 Dec | ₪1,700 | — |"_s);
    case 9:
        // The quoted text is the whole payment plan, table included, because answering copies it
        // uncut.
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
    // Used by the last two positions, so the number ordered matches the number kept: 6 in the
    // first round, 7 in the second.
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
        return withFile(user(u"The bed after weeding 🌱"_s), seq, u"garden-bed-%1.jpg"_s.arg(round + 1),
            u"image/jpeg"_s, 733042 + round * 401);
    case 5:
        return answering(assistant(u"Looks ready. Add about 5 cm of compost before planting."_s),
            ChatMix::Garden, seq - 1);
    case 6:
        return withFile(user(u"Voice memo from the garden centre"_s), seq,
            u"garden-centre-%1.m4a"_s.arg(round + 1), u"audio/mp4"_s, 64230 + round * 120);
    case 7:
        return assistant(u"🧭 מסלול מהיר · low"_s);
    case 8:
        return assistant(u"The garden centre keeps %1 lavender plants for you until Saturday."_s.arg(plants));
    default:
        return user(u"מעולה, תזמין %1 שתילים של Lavender ותשלח לי את ה-receipt למייל"_s.arg(plants));
    }
}

// Has no round number, so seq 7 would repeat the text of seq 1 and differ in seq and time alone.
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
    // Seconds since the Unix epoch, for seq 1.
    double start;
    double spacing;
};

// With 300 messages the main chat spans 299 × 1931 = 577369 seconds and ends at about 1763198869,
// shortly before the moment at which ChatState starts the clock of an empty chat. The start is
// fixed, so a longer chat ends later.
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
    // Placed after the switch and not in a default case, so compilers can still warn about an
    // enumerator that has no case.
    return {1763100000.0, 60.0};
}

} // namespace

QJsonObject demoMessage(ChatMix mix, qint64 seq)
{
    // Seq 0 and below count as 1. Without this, seq -29 would give round -1 in the main chat and a
    // topic index far outside the array.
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
    // Seq 1 gets .919 and seq 2 gets .838, so the times have uneven fractions that are still the
    // same on every run.
    const double fraction = double((seq * 7919) % 1000) / 1000.0;
    // Stamped here for all mixes, so the per-mix functions need not know about seq or time keys.
    message.insert(u"seq"_s, seq);
    message.insert(u"created_at"_s, clocking.start + double(seq - 1) * clocking.spacing + fraction);
    return message;
}

void seedChats(ChatState &chats, const Standin::Demo &demo)
{
    const auto fill = [&chats](const QString &user, const QString &conversation, ChatMix mix, qint64 count) {
        chats.clear(user, conversation);
        // Creates the user and conversation entries if needed. The reference stays good through
        // the loop because nothing else is added to either hash meanwhile.
        QList<QJsonObject> &chat = chats.chats[user][conversation];
        chat.reserve(count);
        for (qint64 seq = 1; seq <= count; ++seq)
            chat.append(demoMessage(mix, seq)); // already in seq order: no search per message
    };
    // An owner named "member" keeps the owner's chats.
    if (demo.owner != u"member"_s)
        fill(u"member"_s, ChatState::mainChat.toString(), ChatMix::Member, memberMessages);
    const QString owner = demo.owner;
    // A count of zero or below means no special length was asked for, and the usual 300 is used.
    fill(owner, ChatState::mainChat.toString(), ChatMix::Main,
        demo.chatMessages > 0 ? demo.chatMessages : usualMainMessages);
    fill(owner, ChatState::projectChat(roofProject), ChatMix::Roof, roofMessages);
    fill(owner, ChatState::projectChat(gardenProject), ChatMix::Garden, gardenMessages);
}

} // namespace standin
