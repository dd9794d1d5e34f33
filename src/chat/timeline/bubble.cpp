/*
 * Works out what one chat row shows from a message and the delivery state of its turn, without
 * drawing anything. `sections` gathers the attachment ids once, cleans the text according to them
 * and derives the parts of the bubble from both; `attachmentIds` and `cleanText` give other
 * callers the same intermediate results. Days are plain integers counted from 1970 in local time.
 */
#include "chat/timeline/bubble.h"

#include <QDateTime>

#include <algorithm>

#include "chat/store/attachment_marker.h"
#include "chat/timeline/video_links.h"

using namespace Qt::StringLiterals;

Bubble::Bubble(ChatMessage message_, ChatStore::PendingTurn pending_, qint64 day_)
    : message(std::move(message_))
    , pending(std::move(pending_))
    , day(day_)
{ }

qint64 Bubble::dayOf(qint64 secondsSince1970, int offsetFromGmt)
{
    // Floor division: a moment before 1970 belongs to the day before, not to day 0.
    const qint64 local = secondsSince1970 + offsetFromGmt;
    // Division truncates towards zero, so the magnitude is rounded up before negating: -1 gives
    // -(86400 / 86400) = -1, and -86401 gives -2.
    return local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
}

qint64 Bubble::today()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both values come from one `now`, so the offset belongs to that very moment, even around a
    // clock change.
    return dayOf(now.toSecsSinceEpoch(), now.offsetFromUtc());
}

QStringList Bubble::attachmentIds() const
{
    QStringList ids = AttachmentMarker::ids(message.text);
    if (message.attachments) {
        for (const ChatAttachment &attachment : *message.attachments)
            ids.append(attachment.fileId);
    }
    std::sort(ids.begin(), ids.end());
    // `unique` drops neighbouring equals only, so the sort must come first.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

namespace {

QString cleanOf(const QString &text, const QStringList &ids)
{
    return ids.isEmpty() ? text : AttachmentMarker::without(text).trimmed();
}

} // namespace

QString Bubble::cleanText() const
{
    return cleanOf(message.text, attachmentIds());
}

Bubble::Sections Bubble::sections(bool owner) const
{
    Sections out;
    const QStringList ids = attachmentIds();
    const QString clean = cleanOf(message.text, ids);
    const bool isError = message.kind == u"error"_s;
    const bool mine = own();

    if (message.replyToText && !message.replyToText->isEmpty())
        out.quote = *message.replyToText;
    out.task = message.taskNumber();
    if (!clean.isEmpty()) {
        out.text = clean;
        out.error = isError;
    }
    if (!mine && !isError)
        out.videos = VideoLinks::ids(clean);

    for (const QString &id : ids) {
        RemoteImage::Source source;
        source.fileID = id;
        if (message.attachments) {
            const auto entry = std::find_if(message.attachments->cbegin(), message.attachments->cend(),
                [&](const ChatAttachment &attachment) { return attachment.fileId == id; });
            // An id known only from a marker in the text has no entry here and keeps the default
            // label, type and size.
            if (entry != message.attachments->cend()) {
                source.label = entry->name.value_or(QString());
                source.mime = entry->mime.value_or(QString());
                source.size = entry->size;
            }
        }
        out.remote.append(source);
    }

    for (const ChatOutbox::File &file : pending.files) {
        Local local {file, std::nullopt};
        if (pending.error.isEmpty() && pending.uploads.contains(file.id))
            local.upload = pending.uploads.value(file.id);
        out.local.append(local);
    }
    if (pending.error.isEmpty() && !pending.processing && !pending.voiceUpload.isEmpty())
        out.voiceUpload = pending.voiceUpload;

    // This needs seq 0 and `listen` needs at least 1, so the two never show together.
    out.status = mine && message.seq == 0;

    bool audioAttached = false;
    if (message.attachments) {
        audioAttached = std::any_of(
            message.attachments->cbegin(), message.attachments->cend(), [](const ChatAttachment &attachment) {
                return attachment.mime && attachment.mime->startsWith(u"audio/"_s);
            });
    }
    const bool voiced = message.voiceFile && !message.voiceFile->isEmpty();
    // A message without text can still be listened to if it names a voice file; attached audio
    // rules the control out.
    out.listen = message.seq >= 1 && !isError && !audioAttached && (!clean.isEmpty() || voiced);
    out.routeVote = message.isRouteCard() && owner;
    out.telegram = message.source == u"telegram"_s;
    return out;
}
