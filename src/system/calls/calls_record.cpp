/*
 * Builds the calls reply from JSON, with CallsPayload::decode reaching Row and Dialer through the
 * types of its fields.
 */
#include "system/calls/calls_record.h"

using namespace Qt::StringLiterals;

CallsPayload::Row CallsPayload::Row::decode(const Json &json)
{
    Fields<Row> f(json);
    // The values fill the struct by position, so their order must be that of the members in the
    // header. Most are QStrings, and swapping two of those would still compile and put the text in
    // the wrong field.
    return {
        f.req<QString>(u"id"_s),
        f.lax<QString>(u"at"_s),
        f.lax<QString>(u"direction"_s),
        f.lax<QString>(u"other"_s),
        f.lax<QString>(u"outcome"_s),
        f.lax<qint64>(u"seconds"_s),
        f.lax<QString>(u"recording"_s),
        f.lax<bool>(u"voicemail"_s),
        f.lax<QString>(u"status"_s),
        f.lax<QString>(u"transcript"_s),
        f.lax<QString>(u"summary"_s),
        f.lax<QString>(u"error"_s),
        f.lax<QString>(u"retry"_s),
    };
}

CallsPayload::Dialer CallsPayload::Dialer::decode(const Json &json)
{
    Fields<Dialer> f(json);
    return {
        f.lax<QString>(u"to"_s),
        f.lax<QString>(u"brief"_s),
        f.lax<double>(u"updated_at"_s),
        f.lax<QString>(u"by"_s),
        f.lax<QString>(u"placed_to"_s),
        f.lax<double>(u"placed_at"_s),
    };
}

CallsPayload CallsPayload::decode(const Json &json)
{
    // The dialer is read with opt into a std::optional, which keeps an absent form distinct from
    // one whose fields are empty.
    Fields<CallsPayload> f(json);
    return {
        f.lax<QList<Row>>(u"calls"_s),
        f.lax<QString>(u"number"_s),
        f.lax<QString>(u"caller_id"_s),
        f.lax<qint64>(u"agent_project_id"_s),
        f.opt<Dialer>(u"agent_dialer"_s),
    };
}
