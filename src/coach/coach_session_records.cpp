/*
 * Decodes the service's descriptions of coaching sessions, from the sessions list down to single
 * dictionary entries and transcript lines. A full session reaches its versions, events, metrics,
 * last cue and preparation through those types' own decoders, and a version does the same for its
 * entries. Values are taken as sent, without range checks or parsing of times. The id of a session
 * or list row is the one field required here.
 */
#include "coach/coach_session_records.h"

using namespace Qt::StringLiterals;

CoachPrep CoachPrep::decode(const Json &json)
{
    Fields<CoachPrep> f(json);
    // Progress is not clamped to 0 to 1 here; whoever draws it has to cope with other values.
    return {f.opt<QString>(u"state"_s), f.opt<double>(u"progress"_s), f.opt<double>(u"seconds"_s)};
}

CoachMetrics CoachMetrics::decode(const Json &json)
{
    Fields<CoachMetrics> f(json);
    // Filled by position: the first six values share a type, so a swapped pair would compile and,
    // say, report cues as listens. A new member needs its key at the same place in this list.
    return {f.opt<qint64>(u"segments"_s), f.opt<qint64>(u"cues"_s), f.opt<qint64>(u"listens"_s),
        f.opt<qint64>(u"gaps"_s), f.opt<qint64>(u"rux_calls"_s), f.opt<qint64>(u"rux_ms_p50"_s),
        f.opt<double>(u"rux_cost_usd"_s), f.opt<double>(u"coverage"_s), f.opt<double>(u"best_coverage"_s),
        f.opt<qint64>(u"dictionary_size"_s)};
}

CoachEntry CoachEntry::decode(const Json &json)
{
    Fields<CoachEntry> f(json);
    return {f.opt<QString>(u"id"_s), f.opt<QString>(u"category"_s), f.opt<QString>(u"text"_s),
        f.opt<QString>(u"when"_s)};
}

CoachVersion CoachVersion::decode(const Json &json)
{
    Fields<CoachVersion> f(json);
    // An absent entries list stays distinct from an empty one, and the two compare unequal.
    return {f.opt<qint64>(u"version"_s), f.opt<QString>(u"source"_s), f.opt<QString>(u"created_at"_s),
        f.opt<QList<CoachEntry>>(u"entries"_s), f.opt<QString>(u"note"_s), f.opt<qint64>(u"turns"_s),
        f.opt<double>(u"coverage"_s), f.opt<qint64>(u"cues"_s)};
}

CoachEvent CoachEvent::decode(const Json &json)
{
    Fields<CoachEvent> f(json);
    return {f.opt<QString>(u"id"_s), f.opt<QString>(u"at"_s), f.opt<QString>(u"kind"_s),
        f.opt<QString>(u"message"_s), f.opt<qint64>(u"version"_s)};
}

CoachLine CoachLine::decode(const Json &json)
{
    Fields<CoachLine> f(json);
    return {f.opt<qint64>(u"seq"_s), f.opt<QString>(u"text"_s), f.opt<QString>(u"at"_s),
        f.opt<QString>(u"cue_id"_s)};
}

CoachSession CoachSession::decode(const Json &json)
{
    Fields<CoachSession> f(json);
    // The strict rules reach down the nesting: one wrongly typed field in a single transcript line
    // or version entry fails the whole session.
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"goal"_s), f.opt<QString>(u"language"_s),
        f.opt<QString>(u"status"_s), f.opt<QString>(u"created_at"_s), f.opt<QString>(u"updated_at"_s),
        f.opt<qint64>(u"dictionary_version"_s), f.opt<qint64>(u"segments"_s), f.opt<qint64>(u"cues"_s),
        f.opt<QString>(u"system2_status"_s), f.opt<CoachSystem2>(u"system2"_s),
        f.opt<QList<CoachVersion>>(u"versions"_s), f.opt<QList<CoachEvent>>(u"events"_s),
        f.opt<CoachMetrics>(u"metrics"_s), f.opt<CoachCue>(u"last_cue"_s),
        f.opt<QList<CoachLine>>(u"transcript_tail"_s), f.opt<CoachPrep>(u"prep"_s)};
}

CoachSummary CoachSummary::decode(const Json &json)
{
    Fields<CoachSummary> f(json);
    // Keys and order match the start of CoachSession. As the nested records are not read, a
    // malformed one cannot fail the list.
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"goal"_s), f.opt<QString>(u"language"_s),
        f.opt<QString>(u"status"_s), f.opt<QString>(u"created_at"_s), f.opt<QString>(u"updated_at"_s),
        f.opt<qint64>(u"dictionary_version"_s), f.opt<qint64>(u"segments"_s), f.opt<qint64>(u"cues"_s),
        f.opt<QString>(u"system2_status"_s)};
}

CoachSessionsPayload CoachSessionsPayload::decode(const Json &json)
{
    Fields<CoachSessionsPayload> f(json);
    // A body without "sessions" decodes to an absent list, while a single row without an id fails
    // the whole body.
    return {f.opt<QList<CoachSummary>>(u"sessions"_s)};
}
