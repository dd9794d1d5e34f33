/*
 * Turns the service's JSON answers into records, and gives cues an equality and a hash that look
 * past how their Unicode text is composed. Each decoder wraps the payload in a Fields reader and
 * fills its struct by position; a reply pulls its nested cue and System 2 record in through their
 * own types. Cue comparison and hashing both go through composed(), so a change to one must be
 * made to the other.
 */
#include "coach/coach_reply_records.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace {

// An absent text stays absent and so never equals an empty one. An "e" followed by U+0301 and the
// single U+00E9 both come out as U+00E9.
std::optional<QString> composed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    return text->normalized(QString::NormalizationForm_C);
}

size_t hashText(const std::optional<QString> &text, size_t seed)
{
    const std::optional<QString> form = composed(text);
    // Presence is hashed along with the text, which keeps an absent text apart from an empty one,
    // as == does.
    return form ? qHashMulti(seed, true, *form) : qHash(false, seed);
}

} // namespace

CoachCue CoachCue::decode(const Json &json)
{
    Fields<CoachCue> f(json);
    // The braces fill members in the order the header declares them. Swapping two keys of the same
    // type would still compile and put the values in the wrong fields.
    return {f.opt<QString>(u"id"_s), f.opt<QString>(u"category"_s), f.opt<QString>(u"text"_s),
        f.opt<QString>(u"spoken"_s), f.opt<double>(u"probability"_s)};
}

bool CoachCue::operator==(const CoachCue &other) const
{
    return composed(id) == composed(other.id) && composed(category) == composed(other.category)
        && composed(text) == composed(other.text) && composed(spoken) == composed(other.spoken)
        && probability == other.probability;
}

size_t qHash(const CoachCue &cue, size_t seed)
{
    // Each result seeds the next step, so the same word as id and as category leads to different
    // hash input.
    seed = hashText(cue.id, seed);
    seed = hashText(cue.category, seed);
    seed = hashText(cue.text, seed);
    seed = hashText(cue.spoken, seed);
    return cue.probability ? qHashMulti(seed, true, *cue.probability) : qHash(false, seed);
}

CoachSystem2 CoachSystem2::decode(const Json &json)
{
    Fields<CoachSystem2> f(json);
    return {f.opt<QString>(u"status"_s), f.opt<QString>(u"model"_s), f.opt<qint64>(u"rounds"_s),
        f.opt<qint64>(u"stale_rounds"_s), f.opt<qint64>(u"patience"_s), f.opt<double>(u"last_seconds"_s),
        f.opt<QString>(u"last_error"_s), f.opt<QString>(u"reason"_s)};
}

CoachSegmentReply CoachSegmentReply::decode(const Json &json)
{
    Fields<CoachSegmentReply> f(json);
    return {f.opt<qint64>(u"seq"_s), f.opt<QString>(u"at"_s), f.opt<QString>(u"type"_s),
        f.opt<QString>(u"message"_s), f.opt<CoachCue>(u"cue"_s), f.opt<double>(u"covered"_s),
        f.opt<qint64>(u"dictionary_version"_s), f.opt<CoachSystem2>(u"system2"_s),
        f.opt<qint64>(u"latency_ms"_s), f.opt<bool>(u"duplicate"_s)};
}

CoachResponses CoachResponses::decode(const Json &json)
{
    Fields<CoachResponses> f(json);
    return {f.req<QList<CoachSegmentReply>>(u"responses"_s), f.req<qint64>(u"cursor"_s)};
}

CoachSpeechStream::Frame CoachSpeechStream::Frame::decode(const Json &json)
{
    Fields<Frame> f(json);
    return {f.req<QString>(u"type"_s), f.opt<QString>(u"data"_s)};
}
