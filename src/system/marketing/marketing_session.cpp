/*
 * Decodes one work-history entry by position into a MarketingSession and supplies its text id, its
 * equality and its hash.
 */
#include "system/marketing/marketing_session.h"

#include "system/marketing/marketing_equality.h"

using namespace Qt::StringLiterals;

MarketingSession MarketingSession::decode(const Json &json)
{
    Fields<MarketingSession> f(json);
    return {f.lax<QString>(u"kind"_s), f.lax<QString>(u"owner"_s), f.lax<qint64>(u"started"_s),
        f.lax<qint64>(u"ended"_s), f.lax<bool>(u"open"_s), f.lax<QString>(u"purpose"_s),
        f.lax<QString>(u"first"_s), f.lax<QString>(u"last"_s), f.lax<QString>(u"reason"_s),
        f.lax<qint64>(u"actions"_s), f.lax<QString>(u"automation_name"_s),
        f.opt<QString>(u"automation_name_he"_s), f.opt<QString>(u"purpose_he"_s),
        f.lax<qint64>(u"dropped"_s)};
}

QString MarketingSession::id() const
{
    // Since the end time is part of the id, an entry does not keep its id when that time changes:
    // kind "a", owner "b", started 100 gives "a-b-100-0" with ended 0 and "a-b-100-160" with ended
    // 160.
    return kind + u'-' + owner + u'-' + QString::number(started) + u'-' + QString::number(ended);
}

bool MarketingSession::operator==(const MarketingSession &other) const
{
    return MarketingEquality::same(*this, other);
}

size_t qHash(const MarketingSession &session, size_t seed)
{
    return MarketingEquality::mix(seed, session);
}
