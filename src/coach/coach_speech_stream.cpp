/*
 * Takes a cue's speech from raw network bytes to buffers ready for playing. CoachSpeechLines cuts
 * the bytes into lines, accept() checks a line and decodes its audio, and pour() releases
 * collected audio in pieces. Each stage keeps its own progress between calls: the unfinished line,
 * the audio total with the done flag, and the scheduled offset.
 */
#include "coach/coach_reply_records.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// 24,000 samples of 2 bytes make 48,000 bytes a second.
constexpr qsizetype cueSecond = 48000;
constexpr qsizetype cueHalfSecond = 24000;

} // namespace

std::optional<QByteArray> CoachSpeechStream::accept(const QString &line)
{
    // Nothing may follow the final frame, not even a blank line.
    if (done)
        throw Invalid();
    const QByteArray utf8 = line.toUtf8();
    if (utf8.size() > longestLine)
        throw Invalid();
    const Frame frame = decodeReply<Frame>(utf8);
    if (frame.type == u"audio") {
        if (!frame.data)
            throw Invalid();
        const QByteArray encoded = frame.data->toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        // Latin-1 turns what is not Latin-1 into "?", which strict base64 refuses too.
        if (!decoded || decoded.decoded.isEmpty())
            throw Invalid();
        // Tested before the total grows, so a refused frame is not counted. Exactly 2,880,000
        // bytes still pass.
        if (bytes + decoded.decoded.size() > mostAudio)
            throw Invalid();
        bytes += decoded.decoded.size();
        return decoded.decoded;
    }
    if (frame.type == u"done") {
        if (bytes <= 0)
            throw Invalid();
        done = true;
        return std::nullopt;
    }
    throw Invalid();
}

// Bytes after the last line feed wait in m_line: feeding "ab" and then "c\nd" returns "abc" and
// holds "d". A last line without a line feed is never returned.
QList<QString> CoachSpeechLines::feed(const QByteArray &bytes)
{
    QList<QString> lines;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype feed = bytes.indexOf('\n', from);
        const qsizetype end = feed < 0 ? bytes.size() : feed;
        // The limit is checked before anything of the line is kept.
        if (m_line.size() + (end - from) > CoachSpeechStream::longestKept)
            throw CoachSpeechStream::Invalid();
        m_line.append(bytes.constData() + from, end - from);
        if (feed < 0)
            break;
        // Decoded only once the line is whole, so a UTF-8 character split between two calls
        // survives.
        lines.append(QString::fromUtf8(m_line));
        m_line.clear();
        from = feed + 1;
    }
    return lines;
}

QList<QByteArray> CoachCueAudio::pour(double now)
{
    QList<QByteArray> buffers;
    while (true) {
        const qsizetype available = pcm.size() - scheduled;
        if (available <= 0)
            break;
        // With 60,000 bytes waiting, the first piece is 24,000 and the second the remaining
        // 36,000, as less than a second is left. This holds while streaming too, once the start
        // threshold is met.
        qsizetype chunk = available < cueSecond ? available : cueHalfSecond;
        if (!ended) {
            if (!started) {
                if (available < cueSecond)
                    break;
                chunk = cueHalfSecond;
                startedAt = now;
            } else if (available < cueHalfSecond) {
                break;
            }
        } else if (!started && scheduled == 0) {
            // A cue that ended before reaching one second starts here, with whatever it has.
            startedAt = now;
        }
        started = true;
        buffers.append(pcm.mid(scheduled, chunk));
        scheduled += chunk;
    }
    return buffers;
}
