/*
 * Decodes a JSON reply into the aggregate by position, so the reads must keep the struct's field
 * order.
 */
#include "chat/store/voice_reply.h"

using namespace Qt::StringLiterals;

VoiceReply VoiceReply::decode(const Json &json)
{
    Fields<VoiceReply> f(json);
    return {f.lax<bool>(u"ok"_s), f.opt<QString>(u"text"_s), f.opt<QString>(u"run_id"_s),
        f.opt<qint64>(u"user_seq"_s), f.opt<QString>(u"error"_s), f.opt<bool>(u"processing"_s)};
}
