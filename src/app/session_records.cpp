/*
 * Turns the service's JSON replies and the stored offline profile into plain structs, and writes
 * the profile back out as compact JSON. Each decode() wraps the JSON in Fields and returns a
 * braced list that fills the struct by position, so the order of the reads must follow the order
 * of the members in the header. Only SessionProfile goes both ways, and its two methods must agree
 * on the key names.
 */
#include "session_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

SessionMe SessionMe::decode(const Json &json)
{
    Fields<SessionMe> f(json);
    return {f.lax<bool>(u"ok"_s), f.lax<bool>(u"authenticated"_s), f.opt<QString>(u"user"_s),
        f.opt<QString>(u"role"_s), f.opt<QList<QString>>(u"pages"_s), f.opt<bool>(u"voice_live"_s),
        f.opt<QMap<QString, QString>>(u"workspace"_s)};
}

SessionCredits SessionCredits::decode(const Json &json)
{
    Fields<SessionCredits> f(json);
    return {f.req<qint64>(u"used"_s), f.opt<qint64>(u"limit"_s)};
}

SessionEntitlements SessionEntitlements::decode(const Json &json)
{
    Fields<SessionEntitlements> f(json);
    return {f.opt<QString>(u"plan"_s), f.opt<QString>(u"label"_s), f.opt<SessionCredits>(u"credits"_s),
        f.opt<SessionCredits>(u"daily"_s), f.opt<QString>(u"email"_s)};
}

SessionPrefs SessionPrefs::decode(const Json &json)
{
    Fields<SessionPrefs> f(json);
    return {f.opt<QMap<QString, QString>>(u"prefs"_s)};
}

SessionProfile SessionProfile::decode(const Json &json)
{
    Fields<SessionProfile> f(json);
    return {f.req<QString>(u"sessionHash"_s), f.req<QString>(u"user"_s), f.req<QString>(u"role"_s),
        f.req<QList<QString>>(u"pages"_s), f.req<bool>(u"voiceLive"_s),
        f.req<QMap<QString, QString>>(u"prefs"_s), f.opt<QString>(u"workspace"_s),
        f.opt<QMap<QString, QString>>(u"waitingPrefs"_s)};
}

QByteArray SessionProfile::encode() const
{
    // A profile without a workspace gets an empty string here, so the key is present in each
    // profile written.
    QJsonObject object {{u"sessionHash"_s, sessionHash}, {u"user"_s, user}, {u"role"_s, role},
        {u"pages"_s, Coder<QList<QString>>::encode(pages)}, {u"voiceLive"_s, voiceLive},
        {u"prefs"_s, Coder<QMap<QString, QString>>::encode(prefs)},
        {u"workspace"_s, workspace.value_or(QString())}};
    // Nothing waiting is stored as an absent key, never as an empty map.
    if (waitingPrefs && !waitingPrefs->isEmpty())
        object.insert(u"waitingPrefs"_s, Coder<QMap<QString, QString>>::encode(*waitingPrefs));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
