/*
 * Plays a phone service from memory: a call list per user, dialling by the user or by an agent,
 * retried transcriptions, an address book and generated recordings. Calls do not progress by the
 * clock but by polling: POST operations and chat messages only queue work, and each GET moves it
 * one step in advance. One route serves the list and takes all operations, told apart by their op
 * field, and everything below that path is treated as a request for audio. Numbers are brought to
 * one form by normal before they are checked or compared.
 */
#include "standin/system/calls_routes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "standin/chat/chat_state.h"
#include "standin/demo_time.h"
#include "standin/reply.h"
#include "standin/sample_files.h"
#include "standin/work/work_state.h"

using namespace Qt::StringLiterals;

namespace standin {

namespace calls_fixtures {

using Seen = Standin::Seen;

const QString callsPath = u"webapi/calls"_s;

// One user's phone data. retrying and agentCalls hold only rows with work pending; advance removes
// an entry once its row is done.
struct CallsAccount
{
    bool seeded = false;
    // The rows as sent to the client. New calls reach it only through placed, and go in at the
    // front.
    QJsonArray calls;
    // Rows whose retry was asked, by row id: the GETs since.
    QHash<QString, int> retrying;
    // Calls placed and not yet listed: they show at the next GET.
    QJsonArray placed;
    // Starts above the seeded ids c-101 to c-106. Every way of placing a call takes its number
    // here, so row ids stay unique and can serve as keys in the two hashes.
    int nextCall = 200;
    // The last address book sent.
    QJsonArray contacts;
    // The agent's form, to and brief with who saved them and when, together with the last call the
    // agent placed. The two halves are updated separately, so the form can differ from what was
    // last called.
    QJsonObject dialer {{u"to"_s, u"+972541234567"_s},
        {u"brief"_s, u"Book the plumber for Monday morning and confirm the price."_s},
        {u"updated_at"_s, demoSeconds(1797584400.5)}, {u"by"_s, u"demo"_s},
        {u"placed_to"_s, u"+972541234567"_s}, {u"placed_at"_s, demoSeconds(1797584529.0)}};
    // Agent calls placed and not yet done, by row id: the GETs since.
    QHash<QString, int> agentCalls;
    // The last message of the agent project's chat that the agent has read; what the chat held
    // before the first GET is history.
    std::optional<qint64> agentRead;
};

// The project whose chat agentReads follows; the payload also reports it to the client.
constexpr qint64 agentProjectId = 12;

// Written in the form normal produces, since it is compared with normalised numbers to refuse a
// call to itself.
const QString callerId = u"+97237630500"_s;

// The digits of a number, with a leading plus kept: "+972 50-123 4567" reads "+972501234567".
QString normal(const QString &number)
{
    // Digits of any script become ASCII ones, and a plus counts only before the first digit.
    QString out;
    for (const QChar c : number) {
        if (c.isDigit())
            out += QChar(u'0' + c.digitValue());
        else if (c == u'+' && out.isEmpty())
            out += c;
    }
    // A local number gets the country code in place of its zero: "050-123 4567" becomes
    // "+972501234567". A number that starts with 972 but has no plus is left as it is, and the
    // later checks refuse it.
    if (out.startsWith(u'0'))
        out = u"+972"_s + out.mid(1);
    return out;
}

struct CallsState
{
    QHash<QString, CallsAccount> accounts; // by user name
};

// Builds a complete WAV file in memory: a 44-byte header, then a 330 Hz tone as 16-bit mono
// samples. One second makes 8000 samples, 16000 data bytes and a file of 16044 bytes.
QByteArray recordingWav(double seconds)
{
    constexpr quint32 rate = 8000;
    // A negative length is treated as zero and gives a file with a header and no sound.
    const auto samples = quint32(std::max(0.0, seconds) * rate);
    const quint32 dataBytes = samples * 2;
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    out.append("RIFF");
    // RIFF counts what follows this field, so the size is the 44 header bytes less the first 8,
    // plus the data: 16036 for one second.
    SampleFiles::appendLittle(out, 36 + dataBytes, 4);
    out.append("WAVEfmt ");
    // Length of the format block that follows; its fields must add up to these 16 bytes.
    SampleFiles::appendLittle(out, 16, 4);
    SampleFiles::appendLittle(out, 1, 2); // PCM
    SampleFiles::appendLittle(out, 1, 2); // mono
    SampleFiles::appendLittle(out, rate, 4);
    // Bytes per second, then bytes per sample frame and bits per sample. All three follow from
    // mono 16-bit sound and have to change together with it.
    SampleFiles::appendLittle(out, rate * 2, 4);
    SampleFiles::appendLittle(out, 2, 2);
    SampleFiles::appendLittle(out, 16, 2);
    out.append("data");
    SampleFiles::appendLittle(out, dataBytes, 4);
    for (quint32 n = 0; n < samples; ++n) {
        const double wave = std::sin(2 * std::numbers::pi * 330 * double(n) / rate);
        // The casts keep a negative sample's two's complement form in the low two bytes, so -1 is
        // written as FF FF. The peak of 4000 is well inside the 16-bit range.
        SampleFiles::appendLittle(out, quint32(quint16(qint16(std::lround(wave * 4000)))), 2);
    }
    return out;
}

// Every row carries the full set of keys, with empty strings where there is nothing yet. Other
// code depends on that emptiness: an empty retry means nothing to retry and an empty recording
// means no audio.
QJsonObject row(const QString &id, const QString &at, const QString &direction, const QString &other,
    qint64 seconds, const QString &status)
{
    return {{u"id"_s, id}, {u"at"_s, at}, {u"direction"_s, direction}, {u"other"_s, other},
        {u"outcome"_s, seconds > 0 ? u"answered"_s : u"no_answer"_s}, {u"seconds"_s, seconds},
        {u"recording"_s, QString()}, {u"voicemail"_s, false}, {u"status"_s, status},
        {u"transcript"_s, QString()}, {u"summary"_s, QString()}, {u"error"_s, QString()},
        {u"retry"_s, QString()}};
}

// Works on its own copy of the object and returns it, replacing the values row has set to their
// defaults.
QJsonObject with(QJsonObject object, std::initializer_list<std::pair<QString, QJsonValue>> fields)
{
    for (const auto &[key, value] : fields)
        object.insert(key, value);
    return object;
}

// Covers the different shapes a row can take: both directions, an agent call, a voicemail, a
// failed transcription and a missed call. Only c-105 has a retry key, "job-105", which differs
// from its row id.
QJsonArray demoCalls()
{
    return {
        with(row(u"c-101"_s, demoStamp(u"2026-12-18T09:15:00+0200"_s), u"outgoing"_s, u"+972501234567"_s, 65,
                 u"done"_s),
            {{u"recording"_s, u"rec-101"_s},
                {u"summary"_s,
                    u"Confirmed the roof quote with **Dana Levi**: work starts Tuesday at 8.\nShe asked for "
                    u"the invoice by e-mail and a call the evening before.\nNo deposit needed."_s},
                {u"transcript"_s,
                    u"Me: Hi Dana, it's about the roof quote.\nDana: Yes, we can start on Tuesday at 8.\n"
                    u"Me: Great, I'll send the invoice by e-mail."_s}}),
        with(row(u"c-102"_s, demoStamp(u"2026-12-18T07:40:12Z"_s), u"incoming"_s, u"+97236091234"_s, 212,
                 u"done"_s),
            {{u"recording"_s, u"rec-102"_s},
                {u"summary"_s, u"הספק אישר את המשלוח ליום חמישי. צריך לשלוח כתובת מדויקת."_s},
                {u"transcript"_s, u"ספק: שלום, המשלוח יוצא ביום חמישי.\nאני: מצוין, אשלח כתובת."_s}}),
        with(row(u"c-103"_s, demoStamp(u"2026-12-17T16:05:33.250+0200"_s), u"outgoing"_s, u"+972521112233"_s,
                 38, u"done"_s),
            {{u"voicemail"_s, true}, {u"recording"_s, u"rec-103"_s},
                {u"summary"_s, u"Сообщение на автоответчике: перезвонить после шести."_s},
                {u"transcript"_s, u"Здравствуйте, это Олег. Перезвоните, пожалуйста, после шести."_s}}),
        with(row(u"c-104"_s, demoStamp(u"2026-12-17T11:02:09+0200"_s), u"agent"_s, u"+972541234567"_s, 301,
                 u"done"_s),
            {{u"recording"_s, u"rec-104"_s},
                {u"summary"_s,
                    u"The agent booked the plumber for Monday 10:00 and confirmed the price of 450 ₪."_s},
                {u"transcript"_s,
                    u"Agent: Hello, I'm calling for Dana about the leaking pipe.\nPlumber: I can come "
                    u"Monday at ten.\nAgent: Perfect. Is the price still 450?\nPlumber: Yes."_s}}),
        with(row(u"c-105"_s, demoStamp(u"2026-12-16T18:30:00-0500"_s), u"outgoing"_s, u"+14155550123"_s, 94,
                 u"transcript_failed"_s),
            {{u"recording"_s, u"rec-105"_s}, {u"error"_s, u"Transcription timed out after **3 tries**."_s},
                {u"retry"_s, u"job-105"_s}}),
        row(u"c-106"_s, demoStamp(u"2026-12-16T08:12:44+0200"_s), u"incoming"_s, QString(), 0, u"missed"_s),
    };
}

// Gives the user's account and adds the demo calls the first time; the remaining fields start from
// their defaults. The reference points into a hash, so it should not be kept beyond the request.
CallsAccount &accountOf(Standin &standin, const QString &user)
{
    CallsAccount &account = standin.state<CallsState>().accounts[user];
    if (!account.seeded) {
        account.seeded = true;
        account.calls = demoCalls();
    }
    return account;
}

// A retried row moves on at the polls that follow: processing, then done.
void advance(CallsAccount &account)
{
    // Placed calls join the list before the counting below, so the GET that first lists an agent
    // call is also the first one counted for it. Each is put in front, which leaves the last one
    // placed at the top.
    for (const QJsonValue &placed : std::as_const(account.placed))
        account.calls.prepend(placed);
    // Emptied so that each call is listed only once.
    account.placed = {};
    for (qsizetype i = 0; i < account.calls.size(); ++i) {
        QJsonObject call = account.calls.at(i).toObject();
        const QString id = call.value(u"id"_s).toString();
        if (!account.retrying.contains(id))
            continue;
        // The count starts at 0 when the retry is asked. The first GET makes it 1 and shows
        // processing; the second makes it 2 and shows the finished text.
        const int polls = ++account.retrying[id];
        if (polls == 1) {
            call.insert(u"status"_s, u"processing"_s);
        } else {
            call.insert(u"status"_s, u"done"_s);
            call.insert(u"error"_s, QString());
            // With the key emptied, asking for the same retry again finds no row and answers 404.
            call.insert(u"retry"_s, QString());
            call.insert(u"transcript"_s, u"Me: Hello, is this the front desk?\nDesk: Yes, how can I help?"_s);
            call.insert(u"summary"_s, u"Booked a table for four on Friday."_s);
            // Without this the finished row would be rewritten at every later GET.
            account.retrying.remove(id);
        }
        account.calls.replace(i, call);
    }
    // A call the agent placed is answered, then recorded, transcribed and summarised.
    for (qsizetype i = 0; i < account.calls.size(); ++i) {
        QJsonObject call = account.calls.at(i).toObject();
        const QString id = call.value(u"id"_s).toString();
        // Counts only rows with an entry, as the left side is tested first. The GET that lists the
        // call makes the count 1 and still shows it in progress; the next makes it 2 and completes
        // it.
        if (!account.agentCalls.contains(id) || ++account.agentCalls[id] < 2)
            continue;
        call.insert(u"status"_s, u"done"_s);
        call.insert(u"seconds"_s, 95);
        // Derived from the row id, so c-200 gets rec-c-200, and audio can then find the row by it.
        call.insert(u"recording"_s, u"rec-"_s + id);
        call.insert(
            u"transcript"_s, u"Agent: Hello, I'm calling on behalf of Dana.\nThem: Sure, go ahead."_s);
        call.insert(u"summary"_s, u"The agent did what the brief asked and confirmed it."_s);
        account.calls.replace(i, call);
        account.agentCalls.remove(id);
    }
}

// The reply holds neither the placed calls that wait for the next GET nor the contacts, which are
// read through contactsOf.
QJsonObject payload(const CallsAccount &account)
{
    return {{u"calls"_s, account.calls}, {u"number"_s, u"+97233760000"_s}, {u"caller_id"_s, callerId},
        {u"agent_project_id"_s, agentProjectId}, {u"agent_dialer"_s, account.dialer}};
}

// Expects a number already in normal form. The lengths allow +972 with 8 or 9 digits after it:
// +972501234567 has 13 characters. The dial and agent_call operations in write spell out the same
// test, so a change here has to be made there too.
bool israeli(const QString &to)
{
    return to.startsWith(u"+972"_s) && to.size() >= 12 && to.size() <= 13 && to != callerId;
}

// The phone number a message names: the longest run of digits, spaces, dashes, brackets and a
// leading plus holding more than 8 digits, as written; empty when there is none.
QString numberIn(const QString &text)
{
    QString best;
    QString run;
    int digits = 0;
    int bestDigits = 0;
    // Ends the current run and keeps it if it beats the best so far. Being strictly longer is
    // required, so of two numbers with equally many digits the first is used.
    const auto close = [&] {
        if (digits > 8 && digits > bestDigits) {
            best = run.trimmed();
            bestDigits = digits;
        }
        run.clear();
        digits = 0;
    };
    // In "call 050-123 4567 at 10" the run grows to ten digits until the "a" closes it, and the
    // "10" is too short to count. A line break is not among the separators, so it also ends a
    // number.
    for (const QChar c : text) {
        if (c.isDigit()) {
            run += c;
            ++digits;
        } else if ((c == u'+' && digits == 0)
            || ((c == u' ' || c == u'-' || c == u'(' || c == u')') && digits > 0)) {
            run += c;
        } else {
            close();
        }
    }
    // A text that ends in a number has no character after it to close the run.
    close();
    return best;
}

// Whether a message asks the agent to phone someone, in any of the app's languages.
bool asksToCall(const QString &text)
{
    // Matched as parts of words in case-folded text, so "Calling" counts too. Entries have to be
    // in lower case, or they would never match.
    static const QStringList words {u"call"_s, u"phone"_s, u"ring"_s, u"dial"_s, u"התקשר"_s, u"תתקשר"_s,
        u"להתקשר"_s, u"חייג"_s, u"позвони"_s, u"звонок"_s, u"набери"_s};
    const QString folded = text.toCaseFolded();
    return std::any_of(
        words.cbegin(), words.cend(), [&](const QString &word) { return folded.contains(word); });
}

// The agent reads its project's chat: a user message asking it to call a number fills the form
// as the agent's own and places the call at once, so the page sees both at its next poll.
void agentReads(Standin &standin, CallsAccount &account, const Seen &seen)
{
    const ChatState &chats = standin.state<ChatState>();
    const QString conversation = ChatState::projectChat(agentProjectId);
    // The first GET only sets the mark and acts on nothing, so old requests in the chat do not
    // place calls.
    if (!account.agentRead) {
        account.agentRead = chats.lastSeq(seen.user, conversation);
        return;
    }
    const QList<QJsonObject> unread = chats.after(seen.user, conversation, *account.agentRead, 200);
    for (const QJsonObject &message : unread) {
        // Moved forward before the message is judged, so messages that are passed over also count
        // as read. Otherwise a request would place its call again at every GET.
        account.agentRead = std::max(*account.agentRead, message.value(u"seq"_s).toInteger());
        if (message.value(u"role"_s).toString() != u"user")
            continue;
        const QString text = message.value(u"text"_s).toString();
        const QString number = numberIn(text);
        const QString to = normal(number);
        // A message must ask for a call and also name a number that can be called; anything else
        // is ignored without a reply.
        if (number.isEmpty() || !asksToCall(text) || !israeli(to))
            continue;
        const double now = standin.state<WorkState>().now();
        // Replaces the whole form. It keeps the number as the user wrote it, while placed_to holds
        // the normalised one that was called.
        account.dialer = {{u"to"_s, number}, {u"brief"_s, text.trimmed()}, {u"updated_at"_s, now},
            {u"by"_s, u"agent"_s}, {u"placed_to"_s, to}, {u"placed_at"_s, now}};
        const QString id = u"c-%1"_s.arg(account.nextCall++);
        account.placed.append(row(id, offsetStamp(now), u"agent"_s, to, 0, u"in_progress"_s));
        // Has to use the same id as the row above, since advance completes an agent call only if
        // it finds this entry.
        account.agentCalls.insert(id, 0);
    }
}

Reply read(Standin &standin, CallsAccount &account, const Seen &seen)
{
    // The chat is read before the list moves on, so a call asked for there is already listed in
    // this same reply.
    agentReads(standin, account, seen);
    advance(account);
    return Reply::page(compactJson(payload(account)), seen.header("x-qv-have"));
}

// Carries out one operation, chosen by op. Most refusals come back with status 200 and ok false; a
// body that is not an object, an unknown op and an unknown retry get an error status.
Reply write(Standin &standin, CallsAccount &account, const Seen &seen)
{
    const std::optional<QJsonObject> sent = objectOf(seen.body);
    if (!sent)
        return Reply::badRequest();
    const QString op = sent->value(u"op"_s).toString();
    if (op == u"dial") {
        const QString to = normal(sent->value(u"to"_s).toString());
        if (!to.startsWith(u"+972"_s) || to.size() < 12 || to.size() > 13 || to == callerId)
            return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"bad_number"_s}});
        // Nothing is entered in agentCalls here, so advance lists this row but does not complete
        // it.
        account.placed.append(row(u"c-%1"_s.arg(account.nextCall++),
            offsetStamp(standin.state<WorkState>().now()), u"outgoing"_s, to, 0, u"in_progress"_s));
        return Reply::json(200, {{u"ok"_s, true}});
    }
    if (op == u"sip_login") {
        const Accounts::User *user = standin.accounts().user(seen.user);
        // A user the accounts do not know is refused the same way as one who is not the owner.
        if (!user || user->role != u"owner")
            return Reply::json(200, {{u"ok"_s, false}});
        return Reply::json(200,
            {{u"ok"_s, true}, {u"server"_s, u"sip.standin.example"_s}, {u"username"_s, u"demo-7001"_s},
                {u"password"_s, u"Tern-ringing-4417"_s}});
    }
    if (op == u"dialer") {
        const double now = standin.state<WorkState>().now();
        // Saves the form without checking the number. Only these four keys are set, so placed_to
        // and placed_at survive an edit.
        account.dialer.insert(u"to"_s, sent->value(u"to"_s).toString());
        account.dialer.insert(u"brief"_s, sent->value(u"brief"_s).toString());
        account.dialer.insert(u"updated_at"_s, now);
        account.dialer.insert(u"by"_s, seen.user);
        return Reply::json(200, {{u"ok"_s, true}, {u"agent_dialer"_s, account.dialer}});
    }
    if (op == u"agent_call") {
        const QString to = normal(sent->value(u"to"_s).toString());
        if (!to.startsWith(u"+972"_s) || to.size() < 12 || to.size() > 13 || to == callerId)
            return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"bad_number"_s}});
        // Tested after the number, so a request with both wrong reports bad_number. The brief is
        // only tested here; the saved form keeps its own text.
        if (sent->value(u"brief"_s).toString().trimmed().isEmpty())
            return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"no_brief"_s}});
        const QString id = u"c-%1"_s.arg(account.nextCall++);
        account.placed.append(
            row(id, offsetStamp(standin.state<WorkState>().now()), u"agent"_s, to, 0, u"in_progress"_s));
        account.agentCalls.insert(id, 0);
        account.dialer.insert(u"placed_to"_s, to);
        account.dialer.insert(u"placed_at"_s, standin.state<WorkState>().now());
        return Reply::json(200, {{u"ok"_s, true}, {u"to"_s, to}});
    }
    if (op == u"contacts") {
        // Replaces the whole address book. A missing or wrongly typed value reads as an empty
        // array and so clears it.
        account.contacts = sent->value(u"contacts"_s).toArray();
        return Reply::json(200, {{u"ok"_s, true}});
    }
    if (op != u"retry")
        return Reply::failure(400, u"bad_request"_s, u"unknown op"_s);
    // This is the row's retry key, not its id: "job-105" selects the row c-105.
    const QString retry = sent->value(u"id"_s).toString();
    for (const QJsonValue &value : std::as_const(account.calls)) {
        const QJsonObject call = value.toObject();
        // The test for an empty key is needed because rows with nothing to retry hold an empty
        // string and would match it.
        if (!retry.isEmpty() && call.value(u"retry"_s).toString() == retry) {
            // Only the count is set; the row keeps its failed status until the next GET. Asking
            // again while it is processing puts the count back to 0.
            account.retrying.insert(call.value(u"id"_s).toString(), 0);
            return Reply::json(200, {{u"ok"_s, true}});
        }
    }
    return Reply::failure(404, u"not_found"_s, u"No such retry."_s);
}

Reply audio(CallsAccount &account, const Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    // webapi/calls/<one segment>/audio, the segment decoded; a "/" inside stays in the id.
    const QStringList segments = seen.path.mid(callsPath.size() + 1).split(u'/');
    // An empty name is refused here, since the rows without a recording hold an empty string and
    // would be found by it.
    if (segments.size() != 2 || segments.at(1) != u"audio" || segments.at(0).isEmpty())
        return Reply::failure(404, u"not_found"_s);
    const QString recording = QUrl::fromPercentEncoding(segments.at(0).toUtf8());
    for (const QJsonValue &value : std::as_const(account.calls)) {
        const QJsonObject call = value.toObject();
        if (call.value(u"recording"_s).toString() == recording) {
            Reply reply;
            reply.contentType = "audio/wav";
            // The tone is a sample and not the call's real length: a call of 65 seconds gets 4
            // seconds, and one of 0 would get 1.
            reply.body = recordingWav(std::clamp(double(call.value(u"seconds"_s).toInteger()), 1.0, 4.0));
            return reply;
        }
    }
    return Reply::failure(404, u"not_found"_s, u"No such recording."_s);
}

} // namespace calls_fixtures

// Gives other code the address book last sent, or an empty array before that. Asking for a new
// user creates and seeds the account.
QJsonArray contactsOf(Standin &standin, const QString &user)
{
    return calls_fixtures::accountOf(standin, user).contacts;
}

void callsRoutes(Standin &standin, const Standin::Demo &)
{
    namespace f = calls_fixtures;
    standin.route(f::callsPath, [&standin](const Standin::Seen &seen) {
        f::CallsAccount &account = f::accountOf(standin, seen.user);
        if (seen.method == "GET")
            return f::read(standin, account, seen);
        if (seen.method == "POST")
            return f::write(standin, account, seen);
        return Reply::wrongMethod();
    });
    // Takes every path below the list; audio itself checks the method and the shape of the path.
    standin.route(f::callsPath + u"/*"_s,
        [&standin](const Standin::Seen &seen) { return f::audio(f::accountOf(standin, seen.user), seen); });
}

} // namespace standin
