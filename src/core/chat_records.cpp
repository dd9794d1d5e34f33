/*
 * Turns chat messages and their attachments from the service's JSON into records and back, and
 * works out what a record implies: a message's row identity, its task number and whether it is a
 * routing card. Both directions use the same keys, so decode() can read what encode() wrote, apart
 * from the local name. That name is made afresh on each decode and kept as raw bytes until its
 * text is asked for.
 */
#include "chat_records.h"

#include <QRandomGenerator>
#include <QUuid>

#include <array>

#include "core/numbers.h"

using namespace Qt::StringLiterals;

namespace {

bool isBlankOrTab(QChar c)
{
    // Tab is a control character, so the space category misses it; line feeds are control
    // characters too and stay excluded, while no-break and other Unicode spaces count as blanks.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

ChatAttachment ChatAttachment::decode(const Json &json)
{
    Fields<ChatAttachment> f(json);
    // Filled by position: the order must match the declared fields, since several share a type and
    // a swap would still compile.
    return {f.req<QString>(u"file_id"_s), f.opt<QString>(u"name"_s), f.opt<QString>(u"mime"_s),
        f.opt<qint64>(u"size"_s), f.opt<QString>(u"url"_s), f.opt<QString>(u"download_url"_s)};
}

QJsonObject ChatAttachment::encode() const
{
    QJsonObject out {{u"file_id"_s, fileId}};
    encodeOptional(out, u"name"_s, name);
    encodeOptional(out, u"mime"_s, mime);
    encodeOptional(out, u"size"_s, size);
    encodeOptional(out, u"url"_s, url);
    encodeOptional(out, u"download_url"_s, downloadUrl);
    return out;
}

LocalId LocalId::fresh()
{
    // From the process's seeded generator rather than the system's: a long chat decodes one per
    // message, and the system's costs a system call each time.
    LocalId id;
    QRandomGenerator::global()->fillRange(id.m_random.data(), qsizetype(id.m_random.size()));
    auto *bytes = reinterpret_cast<unsigned char *>(id.m_random.data());
    // Each mask keeps the random low bits and sets the fixed high ones: 0xAB becomes 0x4B here.
    // The set bits also keep the array from being all zero, which marks a given name.
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // the RFC 4122 variant
    return id;
}

QString LocalId::text() const
{
    if (m_random == std::array<quint32, 4> {})
        return m_text;
    const QByteArrayView bytes(reinterpret_cast<const char *>(m_random.data()), qsizetype(sizeof m_random));
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

bool operator==(const LocalId &a, const LocalId &b)
{
    const std::array<quint32, 4> given {};
    // Two random names compare as bytes, with no text made.
    if (a.m_random != given && b.m_random != given)
        return a.m_random == b.m_random;
    if (a.m_random == given && b.m_random == given)
        return a.m_text == b.m_text;
    // One random, one given: a given name that spells out the same UUID in upper case is equal.
    return a.text() == b.text();
}

ChatMessage ChatMessage::decode(const Json &json)
{
    Fields<ChatMessage> f(json);
    return {f.lax<qint64>(u"seq"_s), f.lax<QString>(u"role"_s), f.lax<QString>(u"kind"_s),
        f.lax<QString>(u"text"_s), f.opt<QString>(u"voice_file"_s), f.opt<QString>(u"run_id"_s),
        f.lax<double>(u"created_at"_s), f.opt<QString>(u"source"_s), f.opt<QString>(u"client_request_id"_s),
        f.opt<QString>(u"tg_message_id"_s), f.opt<QList<ChatAttachment>>(u"attachments"_s),
        f.opt<QString>(u"reply_to_id"_s), f.opt<QString>(u"reply_to_role"_s),
        f.opt<QString>(u"reply_to_text"_s), f.opt<QString>(u"reply_ref"_s), f.opt<QString>(u"task_no"_s),
        f.opt<QString>(u"route_vote"_s), LocalId::fresh()};
}

QJsonObject ChatMessage::encode() const
{
    // These five are written even when empty or 0; the optional ones below only when present.
    QJsonObject out {{u"seq"_s, seq}, {u"role"_s, role}, {u"kind"_s, kind}, {u"text"_s, text},
        {u"created_at"_s, createdAt}};
    encodeOptional(out, u"voice_file"_s, voiceFile);
    encodeOptional(out, u"run_id"_s, runId);
    encodeOptional(out, u"source"_s, source);
    encodeOptional(out, u"client_request_id"_s, clientRequestId);
    encodeOptional(out, u"tg_message_id"_s, tgMessageId);
    encodeOptional(out, u"attachments"_s, attachments);
    encodeOptional(out, u"reply_to_id"_s, replyToId);
    encodeOptional(out, u"reply_to_role"_s, replyToRole);
    encodeOptional(out, u"reply_to_text"_s, replyToText);
    encodeOptional(out, u"reply_ref"_s, replyRef);
    encodeOptional(out, u"task_no"_s, taskNo);
    encodeOptional(out, u"route_vote"_s, routeVote);
    return out;
}

QString ChatMessage::id() const
{
    if (seq >= 1)
        return u"seq:"_s + QString::number(seq);
    if (replyRef)
        return *replyRef;
    return localID;
}

std::optional<qint64> ChatMessage::taskNumber() const
{
    if (role != u"assistant"_s || kind == u"error"_s)
        return std::nullopt;
    if (!taskNo || taskNo->isEmpty())
        return std::nullopt;
    const std::optional<qint64> number = Numbers::decimal(*taskNo);
    if (!number || *number <= 0)
        return std::nullopt;
    return number;
}

bool ChatMessage::isRouteCard() const
{
    if (role != u"assistant"_s || seq < 1)
        return false;
    // Blanks and tabs only: a card whose compass sits after a line break is a plain reply.
    qsizetype start = 0;
    while (start < text.size() && isBlankOrTab(text[start]))
        ++start;
    // The compass takes two UTF-16 units, so it is matched as a string, not as one QChar.
    return QStringView(text).mid(start).startsWith(u"\U0001F9ED");
}

ChatMessage ChatMessage::taskTarget(qint64 number, const QString &text)
{
    // For number 7 and a text whose first line is "Fix login", the target reads "#7 · Fix login";
    // a blank first line leaves "#7" alone. seq stays 0, so id() gives "task:7".
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString firstLine = (lineEnd < 0 ? text : text.left(lineEnd)).trimmed();
    ChatMessage target;
    target.role = u"task"_s;
    target.kind = u"text"_s;
    target.text = u"#"_s + QString::number(number);
    if (!firstLine.isEmpty())
        target.text += u" \u00B7 "_s + firstLine;
    target.replyRef = u"task:"_s + QString::number(number);
    return target;
}
