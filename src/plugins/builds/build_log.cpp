/*
 * Decodes the service's build log from JSON into the payload, its builds and their changes, and
 * words the texts shared by the log and a build's page. Decoding nests: the payload reads its list
 * of builds, and each build its list of changes.
 */
#include "plugins/builds/build_log.h"

#include "core/lang.h"
#include "core/numbers.h"
#include "net/api.h"

using namespace Qt::StringLiterals;

QString BuildChange::id() const
{
    return QString::number(taskId.value_or(-1)) + u'-' + Numbers::shortestDouble(at.value_or(0.0));
}

BuildChange BuildChange::decode(const Json &json)
{
    Fields<BuildChange> f(json);
    // Filled by position, in the order the struct declares its members. Headline, report and
    // request have the same type, so swapping two of them would still compile and mix up the
    // texts.
    return {f.opt<qint64>(u"task_id"_s), f.opt<QString>(u"headline"_s), f.opt<QString>(u"report"_s),
        f.opt<QString>(u"request"_s), f.opt<double>(u"at"_s)};
}

std::optional<QString> BuildEntry::firstLabel() const
{
    // Looks at the first label only: "" followed by "beta" gives nothing.
    if (!labels || labels->isEmpty() || labels->first().isEmpty())
        return std::nullopt;
    return labels->first();
}

BuildEntry BuildEntry::decode(const Json &json)
{
    Fields<BuildEntry> f(json);
    // The build number is the one required field, since rows are keyed by it.
    return {f.req<qint64>(u"build"_s), f.opt<double>(u"shipped_at"_s), f.opt<QStringList>(u"labels"_s),
        f.opt<QString>(u"url"_s), f.opt<QList<qint64>>(u"task_ids"_s),
        f.opt<QList<BuildChange>>(u"changes"_s)};
}

BuildLogPayload BuildLogPayload::decode(const Json &json)
{
    Fields<BuildLogPayload> f(json);
    return {f.opt<qint64>(u"count"_s), f.opt<qint64>(u"latest"_s), f.opt<QList<BuildEntry>>(u"builds"_s)};
}

namespace BuildText {

QString title()
{
    return L::t(u"יומן גרסאות"_s, u"Build log"_s, u"Журнал сборок"_s);
}

QString build(qint64 number)
{
    const QString n = QString::number(number);
    return L::t(u"גרסה "_s + n, u"Build "_s + n, u"Сборка "_s + n);
}

QString onThisPhone()
{
    return L::t(u"מותקנת אצלך"_s, u"On this phone"_s, u"На этом телефоне"_s);
}

QString noReport()
{
    return L::t(u"לא נשמר דוח לגרסה הזו."_s, u"No report was saved for this build."_s,
        u"Для этой сборки отчёт не сохранился."_s);
}

qint64 installed()
{
    return parsedBuild(API::build());
}

qint64 parsedBuild(const QString &text)
{
    // The fallback 0 doubles as "not known" for installed().
    return Numbers::decimal(text).value_or(0);
}

QString more(qsizetype hidden)
{
    const QString k = QString::number(hidden);
    return L::t(u"\u200Fועוד "_s + k, u"and "_s + k + u" more"_s, u"и ещё "_s + k);
}

} // namespace BuildText
