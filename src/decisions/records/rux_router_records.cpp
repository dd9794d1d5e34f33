/*
 * Reads the plugin's JSON reply into plain nested records and picks the display form of a
 * two-language text. Decoding goes from the payload down: a decode opens a reader on its own
 * object, asks it for key after key, and names the nested record type where a value is itself an
 * object or a list of them. The results are aggregates filled by position, so the order of the
 * reads must follow the order of the members in the header; two swapped fields of the same type
 * would still compile.
 */
#include "decisions/records/rux_router_records.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

QString RuxRouterPlugin::Words::shown() const
{
    // Each language borrows the other's text when its own is absent, so with `he` absent and `en`
    // "Fast" both arguments are "Fast". With neither present both are empty.
    const QString hebrew = he ? *he : en.value_or(QString());
    const QString english = en ? *en : he.value_or(QString());
    return L::t(hebrew, english);
}

RuxRouterPlugin::Words RuxRouterPlugin::Words::decode(const Json &json)
{
    Fields<Words> f(json);
    return {f.opt<QString>(u"he"_s), f.opt<QString>(u"en"_s)};
}

RuxRouterPlugin::Step RuxRouterPlugin::Step::decode(const Json &json)
{
    Fields<Step> f(json);
    return {f.opt<Words>(u"title"_s), f.opt<Words>(u"detail"_s)};
}

RuxRouterPlugin::Review RuxRouterPlugin::Review::decode(const Json &json)
{
    Fields<Review> f(json);
    return {f.opt<qint64>(u"routes"_s), f.opt<qint64>(u"wrong"_s), f.opt<QString>(u"summary"_s)};
}

RuxRouterPlugin::Pass RuxRouterPlugin::Pass::decode(const Json &json)
{
    Fields<Pass> f(json);
    return {f.opt<QString>(u"at"_s), f.opt<QString>(u"outcome"_s), f.opt<QString>(u"score"_s),
        f.opt<QString>(u"candidate_score"_s), f.opt<QString>(u"rubric"_s), f.opt<bool>(u"promoted"_s),
        f.opt<QStringList>(u"cases_kept"_s), f.opt<qint64>(u"cases_dropped"_s), f.opt<QString>(u"notes"_s),
        f.opt<Review>(u"review"_s), f.opt<qint64>(u"votes_up"_s), f.opt<qint64>(u"votes_down"_s),
        f.opt<QString>(u"trigger"_s), f.opt<QString>(u"effort"_s), f.opt<AppErrorPayload>(u"error"_s),
        f.opt<QString>(u"brain"_s), f.opt<QStringList>(u"fallback"_s)};
}

RuxRouterPlugin::Vote RuxRouterPlugin::Vote::decode(const Json &json)
{
    Fields<Vote> f(json);
    // `seq` is the one read here that must succeed, since it is the vote's identity. The key
    // "case" is a C++ keyword and so cannot name a member; being read eleventh, it lands in the
    // eleventh member, `routeCase`.
    return {f.req<qint64>(u"seq"_s), f.opt<QString>(u"vote"_s), f.opt<QString>(u"want"_s),
        f.opt<QString>(u"lane"_s), f.opt<qint64>(u"task"_s), f.opt<QString>(u"message"_s),
        f.opt<bool>(u"learned"_s), f.opt<QString>(u"effort"_s), f.opt<QString>(u"level"_s),
        f.opt<QString>(u"note"_s), f.opt<QString>(u"case"_s), f.opt<QMap<QString, QString>>(u"aspects"_s),
        f.opt<qint64>(u"parts"_s), f.opt<qint64>(u"parts_ran"_s), f.opt<QString>(u"parts_note"_s),
        f.opt<qint64>(u"continue_task"_s)};
}

RuxRouterPlugin::Learning::Votes RuxRouterPlugin::Learning::Votes::decode(const Json &json)
{
    Fields<Votes> f(json);
    return {f.opt<qint64>(u"up"_s), f.opt<qint64>(u"down"_s), f.opt<qint64>(u"waiting"_s)};
}

RuxRouterPlugin::Learning RuxRouterPlugin::Learning::decode(const Json &json)
{
    Fields<Learning> f(json);
    // "votes" is an object of three counts, while the votes themselves come as a list under
    // "recent_votes".
    return {f.opt<qint64>(u"every_days"_s), f.opt<QString>(u"next_pass"_s),
        f.opt<qint64>(u"votes_per_pass"_s), f.opt<QString>(u"vote_pass_effort"_s),
        f.opt<qint64>(u"votes_toward_pass"_s), f.opt<Votes>(u"votes"_s), f.opt<QList<Pass>>(u"passes"_s),
        f.opt<QList<Vote>>(u"recent_votes"_s)};
}

RuxRouterPlugin RuxRouterPlugin::decode(const Json &json)
{
    Fields<RuxRouterPlugin> f(json);
    return {f.opt<QString>(u"name"_s), f.opt<Words>(u"title"_s), f.opt<Words>(u"summary"_s),
        f.opt<QList<Words>>(u"features"_s), f.opt<QList<Step>>(u"process"_s), f.opt<Learning>(u"learning"_s)};
}

RuxRouterPluginPayload RuxRouterPluginPayload::decode(const Json &json)
{
    Fields<RuxRouterPluginPayload> f(json);
    return {f.req<RuxRouterPlugin>(u"plugin"_s)};
}
