/*
 * Turns the JSON of reliability runs into typed values, either a flat summary or a payload holding
 * one run in full. Decoding the payload works from the outside in: the run names the PRD, QA,
 * event and gate types as field types, and those name requirements and screenshots in turn. Each
 * decode wraps its object in a Fields reader and fills the result by position, so the order of the
 * reads must follow the order of the members.
 */
#include "plugins/records/run_records.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

ReliabilityRunSummary ReliabilityRunSummary::decode(const Json &json)
{
    // Swapping two neighbours of one type, such as passed and visual, would still compile and put
    // each count under the other's name. Here requirements is a number, while the PRD uses the
    // same key for a list.
    Fields<ReliabilityRunSummary> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"request"_s), f.opt<QString>(u"think"_s),
        f.opt<qint64>(u"complexity"_s), f.opt<qint64>(u"task_id"_s), f.opt<QString>(u"status"_s),
        f.opt<qint64>(u"requirements"_s), f.opt<qint64>(u"passed"_s), f.opt<qint64>(u"visual"_s),
        f.opt<qint64>(u"data"_s), f.opt<qint64>(u"qa_rows"_s), f.opt<double>(u"created_at"_s),
        f.opt<double>(u"updated_at"_s)};
}

ReliabilityRunPayload::Requirement ReliabilityRunPayload::Requirement::decode(const Json &json)
{
    Fields<Requirement> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"title"_s), f.opt<QString>(u"detail"_s),
        f.opt<QString>(u"qa"_s), f.opt<QString>(u"check"_s)};
}

ReliabilityRunPayload::PRD ReliabilityRunPayload::PRD::decode(const Json &json)
{
    Fields<PRD> f(json);
    return {f.opt<QString>(u"summary"_s), f.opt<QList<Requirement>>(u"requirements"_s),
        f.opt<qint64>(u"version"_s), f.opt<double>(u"written_at"_s)};
}

ReliabilityRunPayload::Shot ReliabilityRunPayload::Shot::decode(const Json &json)
{
    Fields<Shot> f(json);
    return {f.req<QString>(u"name"_s), f.opt<qint64>(u"bytes"_s)};
}

ReliabilityRunPayload::QA ReliabilityRunPayload::QA::decode(const Json &json)
{
    // An absent exit_code stays distinct from an exit_code of 0.
    Fields<QA> f(json);
    return {f.req<QString>(u"req"_s), f.opt<QString>(u"kind"_s), f.opt<QString>(u"result"_s),
        f.opt<QString>(u"steps"_s), f.opt<QString>(u"note"_s), f.opt<QList<Shot>>(u"screenshots"_s),
        f.opt<QString>(u"command"_s), f.opt<qint64>(u"exit_code"_s), f.opt<QString>(u"output"_s),
        f.opt<double>(u"at"_s)};
}

ReliabilityRunPayload::Event ReliabilityRunPayload::Event::decode(const Json &json)
{
    Fields<Event> f(json);
    return {f.opt<double>(u"at"_s), f.opt<QString>(u"kind"_s), f.opt<QString>(u"message"_s)};
}

ReliabilityRunPayload::Gate ReliabilityRunPayload::Gate::decode(const Json &json)
{
    Fields<Gate> f(json);
    return {f.opt<bool>(u"ok"_s), f.opt<QString>(u"reason"_s)};
}

ReliabilityRunPayload::Run ReliabilityRunPayload::Run::decode(const Json &json)
{
    // Only id is required here, so a run can decode before it has a PRD or QA rows.
    Fields<Run> f(json);
    return {f.req<QString>(u"id"_s), f.opt<QString>(u"request"_s), f.opt<QString>(u"think"_s),
        f.opt<qint64>(u"complexity"_s), f.opt<qint64>(u"task_id"_s), f.opt<QString>(u"status"_s),
        f.opt<PRD>(u"prd"_s), f.opt<QList<QA>>(u"qa"_s), f.opt<QList<Event>>(u"events"_s),
        f.opt<Gate>(u"gate_now"_s)};
}

ReliabilityRunPayload ReliabilityRunPayload::decode(const Json &json)
{
    Fields<ReliabilityRunPayload> f(json);
    return {f.req<Run>(u"run"_s)};
}

// A shot without bytes feeds in false and 0, one of zero bytes true and 0. Equal shots must hash
// equal, so a member that equality ignores must stay out of this hash.
size_t qHash(const ReliabilityRunPayload::Shot &shot, size_t seed) noexcept
{
    // An absent size hashes apart from every present one, 0 included.
    return qHashMulti(seed, shot.name, shot.bytes.has_value(), shot.bytes.value_or(0));
}
