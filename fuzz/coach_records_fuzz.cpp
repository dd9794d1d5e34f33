#include "coach/coach_reply_records.h"
#include "coach/coach_session_records.h"
#include "fuzz_check.h"
#include "fuzz_records.h"

// The coach's session records (the list, one session, its parts) and its reply records (a cue,
// a segment's reply, the responses), and the same bytes as the speech stream of a cue: cut into
// lines, each line checked as a frame, while the stream's bounds hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)decodeAsEach<CoachSessionsPayload, CoachSession, CoachSummary, CoachPrep, CoachMetrics, CoachEntry,
        CoachVersion, CoachEvent, CoachLine, CoachCue, CoachSystem2, CoachSegmentReply, CoachResponses,
        CoachSpeechStream::Frame>(data, size);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CoachSpeechLines lines;
    CoachSpeechStream stream;
    try {
        // In two pieces, as a stream arrives: a line may be cut anywhere.
        const qsizetype cut = bytes.size() / 3;
        for (const QByteArray &piece : {bytes.first(cut), bytes.sliced(cut)}) {
            for (const QString &line : lines.feed(piece)) {
                const std::optional<QByteArray> audio = stream.accept(line);
                if (audio && audio->isEmpty() && stream.done)
                    fuzzFail("coach_records", "audio after the end of the stream");
            }
            if (lines.held() > CoachSpeechStream::longestKept)
                fuzzFail("coach_records", "a line held past its bound");
        }
    } catch (const CoachSpeechStream::Invalid &) {
    } catch (const Decode::Error &error) {
        (void)Decode::describe(error);
    }
    if (stream.bytes > CoachSpeechStream::mostAudio)
        fuzzFail("coach_records", "more audio accepted than the stream may carry");
    return 0;
}
