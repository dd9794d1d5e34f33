/*
 * Plays a coaching service with canned answers: sessions can be started, listed, read, ended and
 * fed with text or audio. Two HTTP routes check the caller through refusal and pass the request
 * on, and each session also gets its own audio socket route, registered right after the session is
 * added. The shared state is CoachService, with the sessions, their creation order, one reply
 * counter for all of them and switches that force failures or odd output. Text segments and audio
 * both add to a session's replies, which a client can fetch later by cursor.
 */
#include "standin/coach/coach_routes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

#include "standin/reply.h"
#include "standin/demo_time.h"

using namespace Qt::StringLiterals;

namespace standin {

// A named namespace: unity batches put other route files beside this one.
namespace coach_fixtures {

using Seen = Standin::Seen;

const QString sessionsPath = u"webapi/coach/sessions"_s;

// UTC with milliseconds, so the text ends in "Z" and stamps made here sort by time as plain
// strings.
QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The demo's words in the session's language.
QString inLanguage(const QString &language, const QString &he, const QString &en, const QString &ru)
{
    // Any language other than "he" and "ru" falls through to English, so a session may carry a
    // code the demo has no words for.
    if (language == u"he")
        return he;
    if (language == u"ru")
        return ru;
    return en;
}

// The cue follows from seq alone: seq 7 leaves remainder 1 and gives the pause cue with id
// "cue-7". The three arrays run in parallel, so an added cue needs an entry in each and a new
// divisor.
QJsonObject cueFor(const QString &language, qint64 seq)
{
    const int pick = int(seq % 3);
    const QString ids[] = {u"ask"_s, u"pause"_s, u"anchor"_s};
    const QString texts[] = {inLanguage(language, u"שאל מה הכי חשוב להם"_s,
                                 u"Ask what matters most to them"_s, u"Спроси, что для них важнее всего"_s),
        inLanguage(language, u"עצור ותן להם לסיים"_s, u"Pause and let them finish"_s,
            u"Сделай паузу, дай им договорить"_s),
        inLanguage(
            language, u"נקוב במספר ראשון"_s, u"Name your figure first"_s, u"Назови свою цифру первым"_s)};
    // Only the first cue is spoken in other words than it is shown; the other two reuse their
    // shown text.
    const QString spoken[]
        = {inLanguage(language, u"שאל: מה הכי חשוב לכם?"_s, u"Ask: what matters most to you?"_s,
               u"Спроси: что для вас важнее всего?"_s),
            texts[1], texts[2]};
    return {{u"id"_s, u"cue-%1"_s.arg(seq)}, {u"category"_s, ids[pick]}, {u"text"_s, texts[pick]},
        {u"spoken"_s, spoken[pick]}};
}

// Copies a fixed set of keys, so the bulky parts such as versions, events and the transcript stay
// out of the session list. A key the record lacks is left out, not sent as null.
QJsonObject summaryOf(const QJsonObject &record)
{
    QJsonObject summary;
    for (const QString &key : {u"id"_s, u"goal"_s, u"language"_s, u"status"_s, u"created_at"_s,
             u"updated_at"_s, u"dictionary_version"_s, u"segments"_s, u"cues"_s, u"system2_status"_s})
        if (record.contains(key))
            summary.insert(key, record.value(key));
    return summary;
}

// Progress is driven by how often the session was read, not by time, so a polling client sees the
// same steps on every run. With Rises, reads 1 to 3 report 0.2, 0.4 and 0.6, and read 4 reports
// ready. With Fails, read 1 reports 0.2 and read 2 reports failed.
QJsonObject prepOf(const CoachService::Session &session)
{
    if (!session.preparing)
        return {{u"state"_s, u"ready"_s}, {u"progress"_s, 1.0}, {u"seconds"_s, 12.5}};
    switch (session.prep) {
    case CoachService::Prep::Stays:
        return {{u"state"_s, u"preparing"_s}, {u"progress"_s, 0.1}, {u"seconds"_s, 1.0}};
    case CoachService::Prep::Fails:
        if (session.reads >= 2)
            return {{u"state"_s, u"failed"_s}, {u"progress"_s, 0.4}, {u"seconds"_s, 4.0}};
        break;
    case CoachService::Prep::Rises:
        if (session.reads >= 4)
            return {{u"state"_s, u"ready"_s}, {u"progress"_s, 1.0}, {u"seconds"_s, 8.0}};
        break;
    }
    return {{u"state"_s, u"preparing"_s}, {u"progress"_s, 0.2 * session.reads},
        {u"seconds"_s, 2.0 * session.reads}};
}

// prep is worked out for each answer and put into a copy, so the stored record never holds a stale
// one.
QJsonObject sessionBody(const CoachService::Session &session)
{
    QJsonObject body = session.record;
    body.insert(u"prep"_s, prepOf(session));
    return body;
}

// Files the record under the next id, "cs-1", "cs-2" and so on. The service's prep mode is copied
// into the session, so changing the mode later affects new sessions alone. The id goes to the end
// of order, where coachRoutes picks up the newest one.
CoachService::Session &add(CoachService &service, QJsonObject record, bool preparing)
{
    const QString id = u"cs-%1"_s.arg(++service.made);
    record.insert(u"id"_s, id);
    CoachService::Session &session = service.sessions[id];
    session.record = std::move(record);
    session.preparing = preparing;
    session.prep = service.prep;
    service.order.append(id);
    return session;
}

// The last lines a demo session heard: the tail of its 14 segments, numbered as they came (a
// session that heard nothing yet has none).
QJsonArray demoTail(const QStringList &lines, const QString &created)
{
    QJsonArray tail;
    // Three lines get seq 12, 13 and 14, so the tail ends at the segment count that demoRecord
    // reports.
    const qint64 first = 14 - lines.size() + 1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        tail.append(QJsonObject {{u"seq"_s, first + i}, {u"text"_s, lines.at(i)}, {u"at"_s, created}});
    return tail;
}

// Leaves out the id, which add fills in. Passing no heard lines sets both segment counts to 0 and
// leaves the transcript empty; the 14 used otherwise has to match the one in demoTail.
QJsonObject demoRecord(const QString &goal, const QString &language, const QString &status,
    const QString &created, const QStringList &heard)
{
    return {{u"goal"_s, goal}, {u"language"_s, language}, {u"status"_s, status}, {u"created_at"_s, created},
        {u"updated_at"_s, created}, {u"dictionary_version"_s, 2}, {u"segments"_s, heard.isEmpty() ? 0 : 14},
        {u"cues"_s, 5}, {u"system2_status"_s, status == u"live" ? u"running"_s : u"idle"_s},
        {u"system2"_s,
            QJsonObject {{u"status"_s, u"idle"_s}, {u"model"_s, u"opus"_s}, {u"rounds"_s, 3},
                {u"stale_rounds"_s, 0}, {u"patience"_s, 3}, {u"last_seconds"_s, 2.4}}},
        {u"versions"_s,
            QJsonArray {QJsonObject {{u"version"_s, 1}, {u"source"_s, u"prep"_s}, {u"created_at"_s, created},
                {u"entries"_s,
                    QJsonArray {QJsonObject {{u"id"_s, u"e1"_s}, {u"category"_s, u"opening"_s},
                        {u"text"_s, goal}, {u"when"_s, u"start"_s}}}},
                {u"turns"_s, 6}, {u"coverage"_s, 0.62}, {u"cues"_s, 5}}}},
        {u"events"_s,
            QJsonArray {QJsonObject {
                {u"id"_s, u"ev1"_s}, {u"at"_s, created}, {u"kind"_s, u"started"_s}, {u"version"_s, 1}}}},
        {u"metrics"_s,
            QJsonObject {{u"segments"_s, heard.isEmpty() ? 0 : 14}, {u"cues"_s, 5}, {u"listens"_s, 9},
                {u"gaps"_s, 1}, {u"rux_calls"_s, 20}, {u"rux_ms_p50"_s, 380}, {u"rux_cost_usd"_s, 0.04},
                {u"coverage"_s, 0.62}, {u"best_coverage"_s, 0.7}, {u"dictionary_size"_s, 40}}},
        {u"transcript_tail"_s, demoTail(heard, created)}};
}

// Added oldest first, so list, which walks backwards, puts the live Hebrew session on top. None of
// them is preparing, so their prep reads ready at once.
void addDemo(CoachService &service)
{
    add(service,
        demoRecord(u"Agree a start date for the new hire"_s, u"en"_s, u"ended"_s,
            demoStamp(u"2026-12-14T09:30:00.000Z"_s),
            {u"Could you start on the fifth instead of the twelfth?"_s,
                u"The fifth works if the laptop is ready by then."_s,
                u"I'll ask IT today and confirm by email."_s}),
        false);
    add(service,
        demoRecord(u"Договориться о скидке с поставщиком"_s, u"ru"_s, u"ended"_s,
            demoStamp(u"2026-12-16T15:05:12Z"_s),
            {u"Если возьмём двойной объём, какая будет цена?"_s, u"Могу предложить восемь процентов."_s,
                u"Давайте десять, и подпишем до пятницы."_s}),
        false);
    add(service,
        demoRecord(u"לבקש העלאה בשכר"_s, u"he"_s, u"live"_s, demoStamp(u"2026-12-18T08:00:00.250Z"_s), {}),
        false);
}

Reply coachFailure(int status)
{
    switch (status) {
    case 409:
        return Reply::failure(409, u"conflict"_s, u"This session has ended."_s);
    case 422:
        return Reply::failure(422, u"invalid"_s, u"The segment could not be read."_s);
    case 503:
        return Reply::failure(503, u"busy"_s, u"The coach is busy, try again."_s);
    case 404:
        return Reply::failure(404, u"not_found"_s, u"No such coaching session."_s);
    default:
        // A status without its own wording goes out as it is, with the other fields empty, so a
        // test can queue any number in segmentFailures.
        return Reply {status, {}, {}, {}, false};
    }
}

Reply start(CoachService &service, const Seen &seen)
{
    // A body that is no JSON object is a bad request, while an object with missing or wrong values
    // gets 422. The goal is trimmed first, so one made of blanks counts as missing.
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body)
        return Reply::badRequest();
    const QString goal = body->value(u"goal"_s).toString().trimmed();
    const QJsonValue language = body->value(u"language"_s);
    if (goal.isEmpty() || !language.isString())
        return Reply::failure(422, u"invalid"_s, u"A goal and a language are needed."_s);
    const QString at = now();
    CoachService::Session &session = add(service,
        {{u"goal"_s, goal}, {u"language"_s, language.toString()}, {u"status"_s, u"live"_s},
            {u"created_at"_s, at}, {u"updated_at"_s, at}, {u"dictionary_version"_s, 0}, {u"segments"_s, 0},
            {u"cues"_s, 0}, {u"system2_status"_s, u"preparing"_s}},
        true);
    return Reply::json(200, sessionBody(session));
}

Reply list(const CoachService &service)
{
    QJsonArray rows;
    // order holds ids as they were created, so walking it backwards puts the newest session first.
    for (auto it = service.order.crbegin(); it != service.order.crend(); ++it)
        rows.append(summaryOf(service.sessions.value(*it).record));
    return Reply::json(200, {{u"sessions"_s, rows}});
}

Reply end(CoachService::Session &session)
{
    // Ending twice is a conflict, so the second call leaves updated_at as the first one set it.
    if (session.record.value(u"status"_s).toString() == u"ended")
        return coachFailure(409);
    session.record.insert(u"status"_s, u"ended"_s);
    session.record.insert(u"updated_at"_s, now());
    return Reply::json(200, sessionBody(session));
}

Reply segment(CoachService &service, CoachService::Session &session, const Seen &seen)
{
    // Queued failures come before any other check: each request uses up one, even if its body is
    // broken or the session has ended. With 503 and 409 queued, the third request is the first to
    // be handled normally.
    if (!service.segmentFailures.isEmpty())
        return coachFailure(service.segmentFailures.takeFirst());
    // Checked before the duplicate lookup, so after the end even a repeated request id gets 409.
    if (session.record.value(u"status"_s).toString() == u"ended")
        return coachFailure(409);
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body)
        return Reply::badRequest();
    const QJsonValue requestId = body->value(u"request_id"_s);
    const QJsonValue text = body->value(u"text"_s);
    if (!requestId.isString() || !text.isString())
        return coachFailure(422);
    // A client that resends a request id gets the stored reply marked as duplicate. Returning here
    // keeps the seq counter, the session's counts and the transcript unchanged, so a retry after a
    // lost answer has no second effect.
    if (const auto seenBefore = session.byRequest.constFind(requestId.toString());
        seenBefore != session.byRequest.cend()) {
        QJsonObject again = *seenBefore;
        again.insert(u"duplicate"_s, true);
        return Reply::json(200, again);
    }
    // The counter is shared by all sessions and by the audio sockets, so seqs within one session
    // rise but may have gaps.
    const qint64 seq = service.nextSeq++;
    const QString language = session.record.value(u"language"_s).toString();
    const QJsonObject cue = cueFor(language, seq);
    const QString at = now();
    // The version is one above the stored one and is written back to the record below: a session
    // at 2 answers with 3, and the next segment gives 4.
    const QJsonObject reply {{u"seq"_s, seq}, {u"at"_s, at}, {u"type"_s, u"response"_s}, {u"cue"_s, cue},
        {u"covered"_s, 0.5},
        {u"dictionary_version"_s, session.record.value(u"dictionary_version"_s).toInt() + 1},
        {u"latency_ms"_s, 420}, {u"duplicate"_s, false}};
    // Kept twice: the list serves clients that catch up by cursor, the lookup by request id serves
    // retries.
    session.replies.append(reply);
    session.byRequest.insert(requestId.toString(), reply);
    QJsonObject &record = session.record;
    record.insert(u"segments"_s, record.value(u"segments"_s).toInt() + 1);
    record.insert(u"cues"_s, record.value(u"cues"_s).toInt() + 1);
    record.insert(u"dictionary_version"_s, reply.value(u"dictionary_version"_s));
    record.insert(u"last_cue"_s, cue);
    record.insert(u"updated_at"_s, at);
    QJsonArray tail = record.value(u"transcript_tail"_s).toArray();
    tail.append(QJsonObject {
        {u"seq"_s, seq}, {u"text"_s, text.toString()}, {u"at"_s, at}, {u"cue_id"_s, cue.value(u"id"_s)}});
    // Holds the transcript to its newest 20 lines; the segments count goes on rising.
    while (tail.size() > 20)
        tail.removeFirst();
    record.insert(u"transcript_tail"_s, tail);
    return Reply::json(200, reply);
}

// A 440 Hz sine at 24000 samples a second, as signed 16-bit samples with the low byte first, two
// bytes each. from is the position of the first sample in the whole tone, so the wave runs on
// without a jump from one piece to the next.
QByteArray toneOf(int samples, int from)
{
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const auto value
            = qint16(std::lround(8000.0 * std::sin(2.0 * M_PI * 440.0 * double(from + i) / 24000.0)));
        pcm[2 * i] = char(value & 0xff);
        pcm[2 * i + 1] = char((value >> 8) & 0xff);
    }
    return pcm;
}

// The JSON is put together by hand, which works because base64 has no character that needs
// escaping. The line break ends the record, one JSON object per line.
QByteArray audioLine(const QByteArray &pcm)
{
    return R"({"type":"audio","data":")" + pcm.toBase64() + "\"}\n";
}

Reply speech(CoachService &service, const Seen &seen)
{
    const std::optional<QJsonObject> body = objectOf(seen.body);
    if (!body || !body->value(u"text"_s).isString())
        return Reply::badRequest();
    // Noted before the forced failures, so a test also sees texts whose request was refused.
    service.spokenTexts.append(body->value(u"text"_s).toString());
    using Speech = CoachService::Speech;
    if (service.speech == Speech::Conflict)
        return coachFailure(409);
    if (service.speech == Speech::Unauthorized)
        return Reply::unauthorized();
    Reply reply;
    reply.contentType = service.speech == Speech::WrongType ? "text/plain" : "application/x-ndjson";
    reply.every = service.speechEvery;
    const QByteArray done = R"({"type":"done"})"
                            "\n";
    const int quarter = 6000; // samples
    // Rounded to quarter seconds and at least one: 1.1 seconds gives 4.4, so 4 pieces, and 0 still
    // gives one.
    const int quarters = std::max(1, int(std::lround(service.speechSeconds * 4)));
    switch (service.speech) {
    case Speech::DoneFirst:
        reply.pieces = {done};
        return reply;
    case Speech::BadBase64:
        reply.pieces = {R"({"type":"audio","data":"@@not base64@@"})"
                        "\n"};
        return reply;
    // The doubled backslash puts a JSON escape on the wire. The line stays one record, and the
    // break shows up inside the base64 text once the JSON is decoded.
    case Speech::LineBreakInBase64: {
        const QByteArray data = toneOf(quarter, 0).toBase64();
        reply.pieces = {R"({"type":"audio","data":")" + data.left(40) + "\\n" + data.mid(40) + "\"}\n"};
        return reply;
    }
    // The length is a multiple of four, so the data is still valid base64 and nothing but the size
    // of the line is unusual.
    case Speech::LongLine:
        reply.pieces = {R"({"type":"audio","data":")" + QByteArray(3840200, 'A') + "\"}\n"};
        return reply;
    case Speech::TooMuch:
        // 31 lines of two seconds make 62 seconds of sound. The interval is set to 1 below,
        // whatever speechEvery says.
        for (int i = 0; i < 31; ++i)
            reply.pieces.append(audioLine(toneOf(48000, i * 48000))); // 2 s a line
        reply.pieces.append(done);
        reply.every = 1;
        return reply;
    default:
        break;
    }
    for (int i = 0; i < quarters; ++i)
        reply.pieces.append(audioLine(toneOf(quarter, i * quarter)));
    // OddTail ends on a single byte, half of a 16-bit sample, and like NoDone it sends no closing
    // line.
    if (service.speech == Speech::OddTail)
        reply.pieces.append(audioLine(QByteArray(1, '\0')));
    else if (service.speech != Speech::NoDone)
        reply.pieces.append(done);
    return reply;
}

// Serves the replies with a seq above after, so a client passes the returned cursor back to get
// the next ones. With replies 4, 6 and 9, after=5 gives 6 and 9 and cursor 9; asking again with 9
// gives none and cursor 9.
Reply responses(const CoachService &service, const CoachService::Session &session, const Seen &seen)
{
    bool ok = false;
    const qint64 after = seen.queryItem(u"after"_s).toLongLong(&ok);
    if (!ok)
        return Reply::failure(422, u"invalid"_s, u"after must be a whole number."_s);
    QList<QJsonObject> due;
    qint64 cursor = after;
    for (const QJsonObject &reply : session.replies) {
        const qint64 seq = reply.value(u"seq"_s).toInteger();
        if (seq <= after)
            continue;
        due.append(reply);
        // Taken as a maximum while collecting, so reversing the replies afterwards does not change
        // it.
        cursor = std::max(cursor, seq);
    }
    if (service.shuffled)
        std::reverse(due.begin(), due.end());
    QJsonArray page;
    for (const QJsonObject &reply : due)
        page.append(reply);
    return Reply::json(200, {{u"responses"_s, page}, {u"cursor"_s, cursor}});
}

Reply below(CoachService &service, const Seen &seen)
{
    // Splits what follows the sessions path and its slash: "cs-1/segments" gives the id and the
    // action. The id is percent-decoded after the split, so an encoded slash stays part of the id.
    const QStringList segments = seen.path.mid(sessionsPath.size() + 1).split(u'/');
    const QString id = QUrl::fromPercentEncoding(segments.first().toUtf8());
    const auto found = service.sessions.find(id);
    if (segments.size() > 2 || found == service.sessions.end())
        return coachFailure(404);
    CoachService::Session &session = *found;
    if (segments.size() == 1) {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        // Moves the preparation on and has to come before the body is built: the first read
        // already reports 0.2. Listing the sessions does not count as a read.
        ++session.reads;
        return Reply::json(200, sessionBody(session));
    }
    const QString action = segments.at(1);
    if (action == u"responses") {
        if (seen.method != "GET")
            return Reply::wrongMethod();
        return responses(service, session, seen);
    }
    // Unknown actions are refused before the method is looked at, so they get 404 for any method,
    // while a known action with the wrong one gets wrongMethod.
    if (action != u"end" && action != u"segments" && action != u"speech")
        return coachFailure(404);
    if (seen.method != "POST")
        return Reply::wrongMethod();
    if (action == u"speech")
        return speech(service, seen);
    return action == u"end" ? end(session) : segment(service, session, seen);
}

void sendFrame(QWebSocket *socket, const QJsonObject &frame)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void audioMessage(
    CoachService &service, const std::shared_ptr<CoachService::AudioLine> &line, const QString &text)
{
    QWebSocket *socket = line->socket.data();
    // The line outlives its socket, so the pointer can be null by now.
    if (!socket)
        return;
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(u"type"_s).toString();
    // Counted under its type before any filtering, so unknown types are recorded too, and text
    // that is no JSON object counts under the empty type.
    ++service.audioFrames[type];
    if (type == u"end_audio") {
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        return;
    }
    if (type != u"audio")
        return;
    const qint64 before = line->bytes;
    line->bytes += QByteArray::fromBase64(frame.value(u"data"_s).toString().toLatin1()).size();
    ++line->audioFrames;
    const CoachService::Session session = service.sessions.value(line->session);
    const QString language = session.record.value(u"language"_s).toString();
    // Integer division shows whether this frame crossed a multiple of 32000 bytes: going from
    // 31000 to 33000 changes 0 to 1 and sends a transcript. A frame that crosses several multiples
    // still sends one pair, first the interim text, then the final one.
    if (line->bytes / 32000 > before / 32000) {
        const QString heard = inLanguage(
            language, u"אז מה לגבי המחיר"_s, u"so what about the price"_s, u"так что насчёт цены"_s);
        sendFrame(socket, {{u"type"_s, u"transcript"_s}, {u"text"_s, heard}, {u"final"_s, false}});
        sendFrame(socket, {{u"type"_s, u"transcript"_s}, {u"text"_s, heard}, {u"final"_s, true}});
    }
    // Each multiple of 96000 is also one of 32000, so a reply always follows a transcript sent for
    // the same frame.
    if (line->bytes / 96000 > before / 96000) {
        const qint64 seq = service.nextSeq++;
        QJsonObject reply {{u"seq"_s, seq}, {u"at"_s, now()}, {u"type"_s, u"response"_s},
            {u"cue"_s, cueFor(language, seq)}, {u"duplicate"_s, false}};
        // Goes through the stored session because the one above is a copy. Kept there, the reply
        // can also be fetched over HTTP by a client that missed the frame.
        service.sessions[line->session].replies.append(reply);
        sendFrame(socket, reply);
    }
    // Asks for a new connection once per line, and not at all when rotateAfter is 0. Each
    // connection has its own AudioLine, so the count starts again after a reconnect.
    if (service.rotateAfter > 0 && !line->rotated && line->audioFrames >= service.rotateAfter) {
        line->rotated = true;
        sendFrame(socket, {{u"type"_s, u"rotate"_s}});
    }
}

// The path contains the id, so every session needs its own call. The id is captured by value
// because the handler runs long after this function has returned.
void audioRoute(Standin &standin, const QString &id)
{
    standin.socketRoute(
        sessionsPath + u'/' + id + u"/audio"_s, [&standin, id](QWebSocket *socket, const Seen &) {
            CoachService &service = standin.state<CoachService>();
            auto line = std::make_shared<CoachService::AudioLine>();
            line->socket = socket;
            line->session = id;
            service.lines.append(line);
            // The socket is also the context object, so the connection ends with it. The handler
            // shares ownership of the line with service.lines, which keeps the line and its counts
            // after the socket is gone.
            QObject::connect(
                socket, &QWebSocket::textMessageReceived, socket, [&standin, line](const QString &text) {
                    audioMessage(standin.state<CoachService>(), line, text);
                });
            // Without the ready frame the socket stays open and audio is still handled, so a
            // client's wait for ready can be tested.
            if (!service.neverReady)
                sendFrame(socket, {{u"type"_s, u"ready"_s}});
        });
}

// The coach answers the owner alone, and nobody at all where the service has none.
std::optional<Reply> refusal(Standin &standin, const CoachService &service, const Seen &seen)
{
    // Checked before the role, so an absent service answers 404 to the owner as well. An empty
    // result means the request may go on.
    if (service.absent)
        return Reply {404, {}, {}, {}, false};
    const Accounts::User *user = standin.accounts().user(seen.user);
    if (!user || user->role != u"owner")
        return Reply {403, {}, {}, {}, false};
    return std::nullopt;
}

} // namespace coach_fixtures

void coachRoutes(Standin &standin, const Standin::Demo &)
{
    using namespace coach_fixtures;
    // Has to come before the loop, which registers an audio route for each session found in order.
    addDemo(standin.state<CoachService>());
    for (const QString &id : standin.state<CoachService>().order)
        audioRoute(standin, id);
    standin.route(sessionsPath, [&standin](const Seen &seen) {
        CoachService &service = standin.state<CoachService>();
        if (const std::optional<Reply> refused = refusal(standin, service, seen))
            return *refused;
        if (seen.method == "POST") {
            Reply made = start(service, seen);
            // start has just put its session at the end of order. After a refused start the last
            // entry is an older session whose route exists already, hence the check for 200.
            if (made.status == 200)
                audioRoute(standin, service.order.last());
            return made;
        }
        if (seen.method == "GET")
            return list(service);
        return Reply::wrongMethod();
    });
    standin.route(sessionsPath + u"/*"_s, [&standin](const Seen &seen) {
        CoachService &service = standin.state<CoachService>();
        if (const std::optional<Reply> refused = refusal(standin, service, seen))
            return *refused;
        return below(service, seen);
    });
}

} // namespace standin
