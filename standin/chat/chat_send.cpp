/*
 * Takes the files and messages a client sends, and can play a scripted run for each message. A
 * message is checked, compared with the ones already accepted, given its quote, then stored by
 * take, which hands the run to a timer so that it starts after the post is answered. Uploads and
 * messages are both kept per user under the client_request_id, so a repeated request gets the
 * first answer and stores nothing twice. install must come first, since posting works through the
 * ChatState and ChatLive pointers it sets.
 */
#include "standin/chat/chat_send.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "standin/chat/chat_live.h"
#include "standin/chat/chat_query.h"
#include "standin/chat/chat_state.h"

using namespace Qt::StringLiterals;
using standin::Reply;

namespace {

constexpr QStringView seqPrefix = u"seq:";

// Uploads are refused with ok false and the reason under `error`; messages are refused through
// Reply::failure instead, so the two are not interchangeable.
Reply refusedUpload(const QString &error)
{
    return Reply::json(400, {{u"ok"_s, false}, {u"error"_s, error}});
}

Reply refusedPost(const QString &detail)
{
    return Reply::failure(400, u"bad_request"_s, detail);
}

// The file's own name: a folder the client sent along is no part of it.
QString storedName(const QByteArray &given)
{
    // Both kinds of slash are cut, whatever system the client runs on: `C:\pics\a.png` becomes
    // `a.png`. A name that is empty or only dots for a folder, as in `x/..`, becomes `file`.
    const QString name = QString::fromUtf8(given).section(u'/', -1).section(u'\\', -1).trimmed();
    return name.isEmpty() || name == u"." || name == u".." ? u"file"_s : name;
}

// The text on one line, at most `length` characters, cut between characters rather than inside one.
QString snippet(const QString &text, qsizetype length)
{
    const QString line = text.simplified();
    if (line.size() <= length)
        return line;
    // With length 40, a surrogate pair whose first half is the 40th unit is left out whole, by
    // cutting at 39.
    const qsizetype cut = line.at(length - 1).isHighSurrogate() ? length - 1 : length;
    return line.left(cut) + u'…';
}

// Whole seconds, never before the conversation's last message, so the turn sorts last by time as it
// does by seq.
double postedAt(const ChatState &chats, const QString &user, const QString &conversation)
{
    qint64 at = QDateTime::currentSecsSinceEpoch();
    // Asking for one message after lastSeq - 1 gives the last one. If its created_at is 100.7 and
    // the clock says 100, the new time is 101; a clock already further on is used as it is.
    const QList<QJsonObject> last = chats.after(user, conversation, chats.lastSeq(user, conversation) - 1, 1);
    if (!last.isEmpty())
        at = std::max(at, qint64(std::floor(last.first().value(u"created_at"_s).toDouble())) + 1);
    return double(at);
}

constexpr QStringView postedRunPrefix = u"run_post_";

// The number of a run id this route gave ("run_post_<n>"); 0 for any other id.
qint64 postedRunNumber(const QString &runId)
{
    // `run_post_12` gives 12; a foreign id or `run_post_x` gives 0, which never raises a maximum.
    if (!runId.startsWith(postedRunPrefix))
        return 0;
    return standin::wholeNumber(QStringView(runId).mid(postedRunPrefix.size())).value_or(0);
}

// The highest run number the chats already hold, kept ones of an earlier run of the stand-in
// included: the app finds a task's card by its run id.
qint64 highestPostedRun(const ChatState &chats)
{
    // All users and conversations are read because one counter numbers the runs of them all. Live
    // runs and task states are read besides the messages, since an id may be held there too. With
    // no such id the result is 0 and the first run gets 1.
    qint64 highest = 0;
    for (const auto &conversations : chats.chats) {
        for (const QList<QJsonObject> &messages : conversations) {
            for (const QJsonObject &message : messages)
                highest = std::max(highest, postedRunNumber(message.value(u"run_id"_s).toString()));
        }
    }
    for (const auto &conversations : chats.activities) {
        for (const ChatState::Activity &activity : conversations) {
            for (const ChatState::Run &run : activity.runs)
                highest = std::max(highest, postedRunNumber(run.id));
            for (const ChatState::TaskState &task : activity.tasks)
                highest = std::max(highest, postedRunNumber(task.runId));
        }
    }
    return highest;
}

} // namespace

ChatSend::ChatSend()
    : m_context(std::make_unique<QObject>())
{ }

ChatSend::~ChatSend() = default;

void ChatSend::install(Standin &standin)
{
    m_chats = &standin.state<ChatState>();
    m_live = &standin.state<ChatLive>();
    // The handlers hold `this`, so the object must stay in place as long as the routes can be
    // called.
    standin.route(u"webapi/upload"_s, [this](const Standin::Seen &seen) { return upload(seen); });
    standin.route(u"webapi/chat"_s, [this](const Standin::Seen &seen) { return post(seen); });
}

QList<ChatSend::Upload> ChatSend::uploads(const QString &user) const
{
    return m_uploads.value(user);
}

int ChatSend::requests(const QString &user, const QString &clientRequestId) const
{
    // Counts uploads and posts together, while posts() counts only messages. An unknown user or id
    // gives 0 and adds no entry.
    return m_requests.value(user).value(clientRequestId);
}

int ChatSend::posts(const QString &user, const QString &clientRequestId) const
{
    return m_posts.value(user).value(clientRequestId);
}

// ---- one file

Reply ChatSend::upload(const Standin::Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto parts = standin::formParts(seen.header("content-type"), seen.body);
    if (!parts)
        return refusedUpload(u"The upload is not a readable form."_s);
    // Points into `parts`, so it is valid only while that list lives unchanged. The first file
    // part is kept, but the last client_request_id wins.
    const standin::FormPart *file = nullptr;
    QString clientRequestId;
    for (const standin::FormPart &part : *parts) {
        const QByteArray name = part.disposition.value("name");
        // A part named `file` without a filename is an ordinary form field and does not count as
        // the file.
        if (name == "file" && part.disposition.contains("filename") && !file)
            file = &part;
        else if (name == "client_request_id")
            clientRequestId = QString::fromUtf8(part.data);
    }
    // Counted before the checks below, so an upload without a file counts as well, and so does
    // each repeat.
    if (!clientRequestId.isEmpty())
        ++m_requests[seen.user][clientRequestId];
    if (!file)
        return refusedUpload(u"The upload carries no file."_s);
    if (clientRequestId.isEmpty())
        return refusedUpload(u"The upload carries no client_request_id."_s);

    QList<Upload> &taken = m_uploads[seen.user];
    auto found = std::find_if(taken.cbegin(), taken.cend(),
        [&clientRequestId](const Upload &each) { return each.clientRequestId == clientRequestId; });
    // A repeated id gets the first file's id and name back, even if the new request carries other
    // data. The number in file_<n> is shared by all users.
    if (found == taken.cend()) {
        Upload kept;
        kept.fileId = u"file_%1"_s.arg(++m_lastFile);
        kept.clientRequestId = clientRequestId;
        kept.name = storedName(file->disposition.value("filename"));
        kept.mime = file->contentType.isEmpty() ? u"application/octet-stream"_s
                                                : QString::fromUtf8(file->contentType);
        kept.size = file->data.size();
        kept.sha256 = QCryptographicHash::hash(file->data, QCryptographicHash::Sha256).toHex();
        taken.append(std::move(kept));
        // Appending can move the list's storage, so the iterator is taken afresh instead of
        // reusing the earlier one.
        found = taken.cend() - 1;
    }
    return Reply::json(200, {{u"ok"_s, true}, {u"file_id"_s, found->fileId}, {u"name"_s, found->name}});
}

// ---- one turn

Reply ChatSend::post(const Standin::Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto body = standin::objectOf(seen.body);
    if (!body)
        return refusedPost(u"The message must be a JSON object."_s);
    const QJsonValue id = body->value(u"client_request_id"_s);
    if (!id.isString() || id.toString().isEmpty())
        return refusedPost(u"client_request_id must be text that is not empty."_s);
    const QString clientRequestId = id.toString();
    // Both counters rise before the rest is checked, so refused and repeated posts count too; only
    // a post without a usable id goes uncounted.
    ++m_requests[seen.user][clientRequestId];
    ++m_posts[seen.user][clientRequestId];

    const QJsonValue text = body->value(u"text"_s);
    if (!text.isString())
        return refusedPost(u"text must be text."_s);
    const QJsonValue replyTo = body->value(u"reply_to_id"_s);
    // Null and absent both mean no reply: toString gives empty text for either, and quoteReply
    // takes that as nothing to quote.
    if (!replyTo.isUndefined() && !replyTo.isNull() && !replyTo.isString())
        return refusedPost(u"reply_to_id must be text."_s);
    const auto conversation = standin::conversationOf(*body);
    if (!conversation)
        return refusedPost(u"conversation_id and project_id do not agree."_s);

    const auto answer = [](const Accepted &accepted) {
        QJsonObject reply {{u"ok"_s, true}, {u"user_seq"_s, accepted.userSeq}};
        if (!accepted.runId.isEmpty())
            reply.insert(u"run_id"_s, accepted.runId);
        return Reply::json(200, reply);
    };
    // A repeat is answered as the first was, even when the chat has changed since.
    const QHash<QString, Accepted> &earlier = m_accepted[seen.user];
    // Looked up before the quote, so a repeat whose quoted message has since gone still gets its
    // first answer and not a 409. The key is the user and the id, not the conversation.
    if (const auto found = earlier.constFind(clientRequestId); found != earlier.cend())
        return answer(*found);

    QJsonObject message {{u"role"_s, u"user"_s}, {u"kind"_s, u"text"_s}, {u"text"_s, text},
        {u"client_request_id"_s, clientRequestId}};
    // A refusal here comes before anything is stored or remembered, so the same id can be sent
    // again and is then tried anew.
    if (!quoteReply(message, seen.user, conversation->id, replyTo.toString()))
        return Reply::failure(
            409, u"reply_target_not_found"_s, u"The message you answered is no longer there."_s);
    const Accepted accepted = take(seen.user, conversation->id, std::move(message));
    m_accepted[seen.user].insert(clientRequestId, accepted);
    return answer(accepted);
}

bool ChatSend::quoteReply(
    QJsonObject &message, const QString &user, const QString &conversation, const QString &replyId) const
{
    if (replyId.isEmpty())
        return true;
    message.insert(u"reply_to_id"_s, replyId);
    // Only the service's own message ids are looked up; any other id is the client's to keep.
    const auto target = replyId.startsWith(seqPrefix)
        ? standin::wholeNumber(QStringView(replyId).mid(seqPrefix.size()))
        : std::nullopt;
    if (!target)
        return true;
    // Asks for the first message past the one before the target. For `seq:12` with 12 missing,
    // this could give 13, so the seq must be compared before anything is quoted.
    const QList<QJsonObject> found = m_chats->after(user, conversation, *target - 1, 1);
    if (found.isEmpty() || found.first().value(u"seq"_s).toInteger() != *target)
        return false;
    // The role and text are copied into the new message, so the quote is stored with it. An id
    // without a readable number never gets here and keeps only its reply_to_id.
    message.insert(u"reply_to_role"_s, found.first().value(u"role"_s));
    message.insert(u"reply_to_text"_s, found.first().value(u"text"_s));
    return true;
}

ChatSend::Accepted ChatSend::take(const QString &user, const QString &conversation, QJsonObject message)
{
    message.insert(u"created_at"_s, postedAt(*m_chats, user, conversation));
    Accepted accepted;
    // Without startRuns the run id stays empty, which later means no run_id on the message or in
    // the answer, and no timer.
    if (startRuns) {
        // Counted on from the kept chats, read once they are in (before the first post is taken):
        // a number given before a restart of the stand-in is never given again.
        if (!m_runsCounted) {
            // Done once, since m_lastRun alone keeps count afterwards. If the chats hold
            // run_post_7, the next run is run_post_8.
            m_lastRun = std::max(m_lastRun, highestPostedRun(*m_chats));
            m_runsCounted = true;
        }
        accepted.runId = postedRunPrefix.toString() + QString::number(++m_lastRun);
        message.insert(u"run_id"_s, accepted.runId);
    }
    // Read out before the message is moved into the chat; afterwards its members can no longer be
    // relied on.
    const QString clientRequestId = message.value(u"client_request_id"_s).toString();
    const QString text = message.value(u"text"_s).toString();
    accepted.userSeq = m_chats->append(user, conversation, std::move(message));
    if (!accepted.runId.isEmpty()) {
        // A zero delay waits for the event loop, so the post is answered before the run begins.
        // The values are captured by copy because the references end with this call.
        QTimer::singleShot(0, m_context.get(), [this, user, conversation, clientRequestId, accepted, text] {
            startRun(user, conversation, clientRequestId, accepted.userSeq, accepted.runId, text);
        });
    }
    return accepted;
}

void ChatSend::startRun(const QString &user, const QString &conversation, const QString &clientRequestId,
    qint64 userSeq, const QString &runId, const QString &text)
{
    ChatLive::Script script;
    script.runId = runId;
    // Taken now rather than when the post was accepted: a run started just before holds its number.
    script.laneNo = standin::nextTaskNumber(*m_chats, user, conversation);
    script.userSeq = userSeq;
    script.clientRequestId = clientRequestId;
    script.attempt = 1;
    script.paceMs = runPaceMs;
    const QString topic = snippet(text, 40);
    const QString reading = topic.isEmpty() ? u"Reading your message"_s : u"Reading your message: "_s + topic;
    // The last thought is what a finished card keeps as its preview: it says the work is done.
    const QString written = reading + u"\nLooking through your notes\nWriting the answer"_s;
    // Each entry is the whole thought so far and not just the added piece, so every one begins
    // with the text of the one before.
    script.deltas
        = {reading, reading + u"\nLooking through your notes"_s, written, written + u"\nAnswer written"_s};
    script.tools = {{0, {u"notes.search"_s, topic, u"done"_s}}};
    // Cut separately from the topic because the answer may quote more of the message: 60 against
    // 40. A message of blanks alone leaves nothing to quote and gives "Done."
    const QString done = snippet(text, 60);
    script.finalText = done.isEmpty() ? u"Done."_s : u"Done: "_s + done;
    m_live->play(user, conversation, std::move(script));
}
