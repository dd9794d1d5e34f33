/*
 * Builds the fine-tunes record from JSON, from the whole reply down to single texts. Each decode()
 * reads its keys through Fields and returns a braced list that fills the struct by position, while
 * nested records are named as the type to read, which brings in their own decode(). Words::text()
 * is applied later, when a text is needed, so a decoded payload holds all the languages and
 * survives a language switch.
 */
#include "decisions/records/fine_tunes_records.h"

#include "core/lang.h"

using namespace Qt::StringLiterals;

QString FineTunesPayload::Words::text() const
{
    // Bound by reference, so only the form that is returned gets copied. A language other than
    // Hebrew or Russian reads the English one.
    const std::optional<QString> &own = L::current() == L::Language::He ? he
        : L::current() == L::Language::Ru                               ? ru
                                                                        : en;
    // Tests presence, not content: in Russian, an absent ru with en "Fast" gives "Fast", but a ru
    // of "" gives "".
    if (own)
        return *own;
    return en.value_or(QString());
}

FineTunesPayload::Words FineTunesPayload::Words::decode(const Json &json)
{
    Fields<Words> f(json);
    return {f.opt<QString>(u"he"_s), f.opt<QString>(u"en"_s), f.opt<QString>(u"ru"_s)};
}

FineTunesPayload::Metric FineTunesPayload::Metric::decode(const Json &json)
{
    Fields<Metric> f(json);
    return {f.req<Words>(u"label"_s), f.opt<QString>(u"ours"_s), f.opt<QString>(u"rux"_s),
        f.opt<Words>(u"note"_s)};
}

FineTunesPayload::Progress FineTunesPayload::Progress::decode(const Json &json)
{
    Fields<Progress> f(json);
    return {f.req<qint64>(u"done"_s), f.req<qint64>(u"needed"_s)};
}

FineTunesPayload::Model FineTunesPayload::Model::decode(const Json &json)
{
    Fields<Model> f(json);
    // Many neighbours are strings, so two swapped entries would still compile and fill the wrong
    // fields; keep the order of the struct.
    return {f.req<QString>(u"id"_s), f.req<QString>(u"name"_s), f.opt<Words>(u"decides"_s),
        f.opt<QString>(u"base"_s), f.opt<QString>(u"label"_s), f.opt<bool>(u"rux_labels"_s),
        f.opt<Words>(u"learned_from"_s), f.req<QString>(u"status"_s), f.opt<QString>(u"trained"_s),
        f.opt<QString>(u"link"_s), f.opt<QList<Metric>>(u"metrics"_s), f.opt<QList<Words>>(u"activity"_s),
        f.opt<Progress>(u"progress"_s), f.opt<Words>(u"next"_s)};
}

FineTunesPayload::Counts FineTunesPayload::Counts::decode(const Json &json)
{
    Fields<Counts> f(json);
    return {f.opt<qint64>(u"models"_s), f.opt<qint64>(u"serving"_s), f.opt<qint64>(u"outcome_or_public"_s),
        f.opt<qint64>(u"rux_labels"_s)};
}

FineTunesPayload FineTunesPayload::decode(const Json &json)
{
    Fields<FineTunesPayload> f(json);
    return {f.opt<Words>(u"rule"_s), f.req<QList<Model>>(u"models"_s), f.opt<Counts>(u"counts"_s)};
}
