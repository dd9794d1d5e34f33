/*
 * Answers uploads of recorded voice notes and the polls that follow them. A post is parsed,
 * checked and, with submit "1", opens a round in m_rounds; whichever request finds that round with
 * no polls left, the post itself or a status query, calls finish. There the message goes to
 * ChatSend once per user and id, and the outcome stays in m_taken, from which repeats are
 * answered. install must come before any request, since it sets the m_send pointer that both
 * routes rely on.
 */
#include "standin/chat/chat_voice.h"

#include <QByteArray>

#include <utility>

#include "standin/chat/chat_query.h"

using namespace Qt::StringLiterals;
using standin::Reply;

namespace {

Reply refused(const QString &error)
{
    return Reply::json(400, {{u"ok"_s, false}, {u"error"_s, error}});
}

Reply processing()
{
    return Reply::json(200, {{u"ok"_s, true}, {u"processing"_s, true}});
}

// The answer carries only what it has: no empty text, no run when none was started.
QJsonObject heard(const QString &text)
{
    QJsonObject answer {{u"ok"_s, true}};
    if (!text.isEmpty())
        answer.insert(u"text"_s, text);
    return answer;
}

} // namespace

void ChatVoice::install(Standin &standin)
{
    m_send = &standin.state<ChatSend>();
    // The handlers capture this, so the ChatVoice must live as long as the routes can be called.
    standin.route(u"webapi/voice"_s, [this](const Standin::Seen &seen) { return post(seen); });
    standin.route(u"webapi/voice/status"_s, [this](const Standin::Seen &seen) { return status(seen); });
}

void ChatVoice::forgetNext(const QString &clientRequestId)
{
    m_forget.insert(clientRequestId);
}

QList<ChatVoice::Note> ChatVoice::notes(const QString &user) const
{
    return m_notes.value(user);
}

int ChatVoice::posts(const QString &user, const QString &clientRequestId) const
{
    return m_posts.value(user).value(clientRequestId);
}

int ChatVoice::statusQueries(const QString &user, const QString &clientRequestId) const
{
    return m_statusQueries.value(user).value(clientRequestId);
}

Reply ChatVoice::post(const Standin::Seen &seen)
{
    if (seen.method != "POST")
        return Reply::wrongMethod();
    const auto parts = standin::formParts(seen.header("content-type"), seen.body);
    if (!parts)
        return refused(u"The upload is not a readable form."_s);
    const standin::FormPart *audio = nullptr;
    QHash<QByteArray, QString> fields; // the first of each name
    for (const standin::FormPart &part : *parts) {
        const QByteArray name = part.disposition.value("name");
        // A part with a filename parameter counts as a file whatever its name, so a text field
        // sent that way reads as absent.
        if (part.disposition.contains("filename")) {
            if (name == "audio" && !audio)
                audio = &part;
        } else if (!fields.contains(name)) {
            fields.insert(name, QString::fromUtf8(part.data));
        }
    }
    // Tells an absent field (nullopt) from one sent empty; the Note keeps that difference.
    const auto field = [&fields](const QByteArray &name) {
        const auto found = fields.constFind(name);
        return found == fields.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    // Counted ahead of the checks below so that refused posts show up too. A form that could not
    // be parsed is not counted, as its id was never read.
    const QString clientRequestId = field("client_request_id").value_or(QString());
    if (!clientRequestId.isEmpty())
        ++m_posts[seen.user][clientRequestId];
    if (!audio)
        return refused(u"The upload carries no recording."_s);
    const QString submit = field("submit").value_or(QString());
    // An absent submit reads as an empty string and is refused here as well.
    if (submit != u"0"_s && submit != u"1"_s)
        return refused(u"submit must be \"1\" or \"0\"."_s);
    const auto conversation = standin::conversationOf(seen);

    Note note;
    note.conversation = conversation ? conversation->id : QString();
    note.clientRequestId = field("client_request_id");
    note.submit = field("submit");
    note.reprocess = field("reprocess");
    note.peak = field("peak");
    note.queuedAt = field("queued_at");
    note.voiceReply = field("voice_reply");
    note.replyToId = field("reply_to_id");
    note.device = field("device");
    note.earlyAck = field("early_ack");
    note.name = QString::fromUtf8(audio->disposition.value("filename"));
    note.mime = QString::fromUtf8(audio->contentType);
    note.size = audio->data.size();

    // Transcription alone ends here: it needs no id, opens no round and accepts a post whose
    // conversation did not resolve, noting it with an empty one.
    if (submit == u"0"_s) {
        m_notes[seen.user].append(std::move(note));
        return Reply::json(200, heard(transcription));
    }
    // A turn of its own is kept by its id, so a post without one could never be told from its repeat.
    if (clientRequestId.isEmpty())
        return refused(u"A voice note carries no client_request_id."_s);
    if (!conversation)
        return refused(u"conversation_id and project_id do not agree."_s);

    QHash<QString, Round> &rounds = m_rounds[seen.user];
    auto round = rounds.find(clientRequestId);
    // A plain repeat keeps the existing round and its remaining polls; reprocess "1" replaces it,
    // with the full number of polls again.
    if (round == rounds.end() || note.reprocess == u"1"_s) {
        Round fresh {conversation->id, {}, processingPolls};
        // Once the note is taken, finish no longer reads the round's message, so it stays empty
        // and the quoted message is not looked up again.
        if (!m_taken.value(seen.user).contains(clientRequestId)) {
            fresh.message = {
                {u"role"_s, u"user"_s}, {u"kind"_s, u"voice"_s}, {u"client_request_id"_s, clientRequestId}};
            // Failing here leaves no new round and no note behind, so the same id can be posted
            // again.
            if (!m_send->quoteReply(
                    fresh.message, seen.user, conversation->id, note.replyToId.value_or(QString())))
                return Reply::failure(
                    409, u"reply_target_not_found"_s, u"The message you answered is no longer there."_s);
        }
        round = rounds.insert(clientRequestId, std::move(fresh));
    }
    m_notes[seen.user].append(std::move(note));
    if (round->pollsLeft > 0)
        return processing();
    return Reply::json(200, finish(seen.user, clientRequestId, *round));
}

Reply ChatVoice::status(const Standin::Seen &seen)
{
    if (seen.method != "GET")
        return Reply::wrongMethod();
    const QString clientRequestId = seen.queryItem(u"client_request_id"_s);
    if (clientRequestId.isEmpty())
        return Reply::failure(400, u"bad_request"_s, u"client_request_id is missing."_s);
    ++m_statusQueries[seen.user][clientRequestId];
    QHash<QString, Round> &rounds = m_rounds[seen.user];
    // remove is true only once per forgetNext, so a single query uses the mark up, and only the
    // asking user's round is dropped. A later post with that id opens a new round.
    if (m_forget.remove(clientRequestId))
        rounds.remove(clientRequestId);
    const auto round = rounds.find(clientRequestId);
    if (round == rounds.end())
        return Reply::json(200, {{u"ok"_s, false}, {u"error"_s, u"unknown_request"_s}});
    // With processingPolls 2, the post and the next two queries answer processing (pollsLeft 2,
    // then 1, then 0), and the third query gets the final answer.
    if (round->pollsLeft > 0) {
        --round->pollsLeft;
        return processing();
    }
    return Reply::json(200, finish(seen.user, clientRequestId, *round));
}

QJsonObject ChatVoice::finish(const QString &user, const QString &clientRequestId, const Round &round)
{
    QHash<QString, Taken> &taken = m_taken[user];
    auto found = taken.find(clientRequestId);
    // The entry in m_taken is what keeps a reprocessed or repeated note from being appended twice.
    // It also fixes the text: changing transcription later does not alter the answer for a note
    // already taken.
    if (found == taken.end()) {
        QJsonObject message = round.message;
        message.insert(u"text"_s, transcription);
        found = taken.insert(clientRequestId,
            Taken {m_send->take(user, round.conversation, std::move(message)), transcription});
    }
    QJsonObject answer = heard(found->text);
    answer.insert(u"user_seq"_s, found->accepted.userSeq);
    if (!found->accepted.runId.isEmpty())
        answer.insert(u"run_id"_s, found->accepted.runId);
    return answer;
}
