/*
 * Turns the manual's JSON into nested records, payload to sections to rules, passing the values in
 * the order the fields are declared.
 */
#include "decisions/records/rux_manual_records.h"

using namespace Qt::StringLiterals;

QString RuxManualPayload::Rule::id() const
{
    // Number 3 with the title "Scope" gives "3-Scope"; two unnumbered rules with equal titles
    // share one id.
    return QString::number(n.value_or(0)) + u'-' + title;
}

RuxManualPayload::Rule RuxManualPayload::Rule::decode(const Json &json)
{
    Fields<Rule> f(json);
    return {f.opt<qint64>(u"n"_s), f.req<QString>(u"title"_s), f.req<QString>(u"body"_s)};
}

RuxManualPayload::Section RuxManualPayload::Section::decode(const Json &json)
{
    Fields<Section> f(json);
    return {f.req<QString>(u"title"_s), f.req<QList<Rule>>(u"rules"_s)};
}

RuxManualPayload RuxManualPayload::decode(const Json &json)
{
    Fields<RuxManualPayload> f(json);
    return {f.opt<QString>(u"title"_s), f.opt<QString>(u"intro"_s), f.opt<QString>(u"updated"_s),
        f.opt<QList<Section>>(u"sections"_s), f.opt<QStringList>(u"checklist"_s)};
}
